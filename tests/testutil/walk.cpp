// The command walk's script runs, checks and screen comparison.
#include "testutil/walk.h"

#include <cstdio>
#include <sstream>

namespace testutil {

namespace {

// Splits off the first word at space, tab or CR; rest loses exactly one separator and any trailing
// CR or LF, so further leading spaces stay part of the typed text.
std::string first_word(const std::string& line, std::string* rest) {
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = line.find_first_of(" \t\r", b);
    std::string word = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (rest) {
        *rest = e == std::string::npos ? "" : line.substr(e);
        if (!rest->empty() && (rest->front() == ' ' || rest->front() == '\t')) rest->erase(0, 1);
        while (!rest->empty() && (rest->back() == '\r' || rest->back() == '\n')) rest->pop_back();
    }
    return word;
}

}  // namespace

long script_events(const std::string& script) {
    std::istringstream in(script);
    std::string line;
    long n = 0;
    while (std::getline(in, line)) {
        std::string rest;
        std::string word = first_word(line, &rest);
        // For "type ab" rest is "ab", giving 2 characters plus Enter = 3 events; "type  ab" with
        // two spaces gives 4, the second space being typed.
        if (word == "pick" || word == "move" || word == "key" || word == "close") ++n;
        else if (word == "type") n += static_cast<long>(rest.size()) + 1;
    }
    return n;
}

std::vector<long> loop_marks(const std::string& loop_log) {
    std::vector<long> marks;
    std::istringstream in(loop_log);
    std::string line;
    const std::string prefix = "command loop ";
    // std::stol throws when a marked line has no number after the prefix.
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) marks.push_back(std::stol(line.substr(prefix.size())));
    return marks;
}

WalkRun run_walk(const TempDir& dir, const std::string& program, const std::vector<std::string>& args,
                 const std::string& script, std::map<std::string, std::string> env, int timeout_seconds) {
    write_file(dir.file("walk.script"), script);
    // Old logs are removed so that a run which writes none reads back as empty, not as a previous
    // run's.
    std::remove(dir.file("loop.log").c_str());
    std::remove(dir.file("dialogue.log").c_str());
    RunOptions o;
    o.cwd = dir.path();
    o.env = std::move(env);
    // These are set after the caller's env is taken over, so they win over the same names passed
    // in.
    o.env["FG_DISPLAY"] = "headless";
    o.env["CAE_INPUT"] = dir.file("walk.script");
    o.env["CAE_CLOCK"] = kFixedClock;
    o.env["CAE_DIALOGUE_LOG"] = dir.file("dialogue.log");
    o.env["CAE_LOOP_LOG"] = dir.file("loop.log");
    o.timeout_seconds = timeout_seconds;
    WalkRun w;
    w.run = run_program(program, args, o);
    w.dialogue = read_file(dir.file("dialogue.log"));
    w.marks = loop_marks(read_file(dir.file("loop.log")));
    return w;
}

std::string walk_failure(const WalkRun& w, long leave_event, size_t max_dialogue) {
    std::ostringstream why;
    bool back = false;
    // Any mark at or after leave_event counts: marks 0 4 9 pass for leave_event 9 but fail for 10.
    for (long m : w.marks)
        if (m >= leave_event) back = true;
    if (!back) {
        why << "not back in the command loop after event " << leave_event << " (loop marks:";
        for (long m : w.marks) why << ' ' << m;
        why << "); ";
    }
    if (w.dialogue.size() > max_dialogue) why << "dialogue grew to " << w.dialogue.size() << " bytes; ";
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
        if (w.run.err.find(report) != std::string::npos) why << "sanitizer report (" << report << "); ";
    // Both exit code 3 and the message are needed; either alone fails.
    if (w.run.exit_code != 3 || w.run.err.find("input script ended") == std::string::npos)
        why << "ended with exit code " << w.run.exit_code << " without \"input script ended\"; ";
    std::string text = why.str();
    // The first 2000 bytes of stderr are added only when something failed, so success stays an
    // empty string.
    if (!text.empty()) text += "stderr: " + w.run.err.substr(0, 2000);
    return text;
}

ScreenDiff screen_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, PixelBox area,
                       const std::vector<PixelBox>& excluded) {
    ScreenDiff d;
    const size_t size = 1024u * 768u * 3u;
    // Both screens must be exactly 1024 * 768 * 3 = 2359296 bytes; otherwise count -1 tells that
    // no comparison was made.
    if (a.size() != size || b.size() != size) {
        d.count = -1;
        return d;
    }
    // The scan rises in y, so the first pixel reported is the lowest differing one, leftmost in
    // its row; parts of area off the screen are skipped.
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x) {
            if (x < 0 || x > 1023 || y < 0 || y > 767) continue;
            bool skip = false;
            for (const PixelBox& e : excluded)
                if (x >= e.x1 && x <= e.x2 && y >= e.y1 && y <= e.y2) skip = true;
            if (skip) continue;
            // Same flip as screen_rgb: (1, 0) is at (767 * 1024 + 1) * 3 = 2356227.
            const size_t at = (static_cast<size_t>(767 - y) * 1024 + x) * 3;
            if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2]) {
                if (d.count == 0) {
                    d.x = x;
                    d.y = y;
                }
                ++d.count;
            }
        }
    return d;
}

size_t said_count(const std::string& dialogue, const std::string& part) {
    size_t n = 0;
    // An empty part would match at every position without the search moving on.
    if (part.empty()) return 0;
    // Each search starts after the end of the last match, so "aa" is found once in "aaa".
    for (size_t at = dialogue.find(part); at != std::string::npos; at = dialogue.find(part, at + part.size())) ++n;
    return n;
}

std::string first_missing_in_order(const std::string& dialogue, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        // Each entry is looked for from the end of the one before, so a message wanted twice must
        // appear twice.
        at = dialogue.find(w, at);
        if (at == std::string::npos) return w;
        at += w.size();
    }
    return std::string();
}

}  // namespace testutil
