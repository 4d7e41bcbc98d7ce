// The walk of artwork's pages: every field of every parameter page and drill-table page used
// as a user uses it (picked, its value typed when it asks for one) and left by the next
// field, then the pages left by their own buttons (the page turns, RESET, the unit, GO and
// QUIT). After each field the program is back in its page loop, the dialogue stays bounded,
// no sanitizer reports, and a script that runs out while the pages wait ends with exit code 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using testutil::file_exists;
using testutil::fixture;
using testutil::read_file;
using testutil::write_file;

// Page controls in device pixels (README: artwork pages).
const char* const kNext = "pick 100 48\n";
const char* const kPrev = "pick 260 48\n";
const char* const kGo = "pick 420 48\n";
const char* const kQuit = "pick 580 48\n";
const char* const kReset = "pick 740 48\n";
const char* const kUnit = "pick 900 48\n";
std::string row(int j) { return "pick 400 " + std::to_string(582 - 32 * j) + "\n"; }
// An answer for a row that asks (a length, or a drill category from its first character);
// at a row that asks nothing the page loop reads past its keys, none of them a pick.
const char* const kAnswer = "type 0.5\n";

struct Field {
    std::string input;   // the pick, and what the field is answered with
};

struct Case {
    const char* what;
    std::string reach;            // from the start to the page
    std::vector<Field> fields;    // used one after the other, each left by the next
    bool ends;                    // the last field leaves the pages for good (GO or QUIT)
    std::vector<const char*> written, not_written;
    // Away from the page and back, which draws it afresh: it must show what it showed.
    std::string turn = "";
};

// The rows 0 .. n-1 of a page, each picked and answered.
std::vector<Field> rows(int n) {
    std::vector<Field> f;
    for (int j = 0; j < n; ++j) f.push_back({row(j) + kAnswer});
    return f;
}

std::vector<Field> with(std::vector<Field> f, std::initializer_list<const char*> more) {
    for (const char* m : more) f.push_back({m});
    return f;
}

TEST(ArtworkWalk, EveryFieldAndPageComesBackToThePageLoop) {
    const std::string start = "type fourlayer\n";
    const std::string next = kNext;
    const Case cases[] = {
        // PREV on the first page and NEXT on the last stay where they are.
        {"parameter page 1", start, with(rows(16), {kReset, kUnit, kUnit, kPrev}), false, {}, {}, next + kPrev},
        {"parameter page 2", start + next, with(rows(16), {kReset, kUnit}), false, {}, {}, kPrev + next},
        {"parameter page 3", start + next + next, with(rows(16), {kReset, kUnit}), false, {}, {}, next + kPrev},
        {"parameter page 4", start + next + next + next, with(rows(1), {kReset, kNext, kUnit}), false, {}, {},
         kPrev + next},
        // The board has two drill sizes: four rows, one page; picks on the rows below them miss.
        {"drill-table page", start + kGo, with(rows(16), {kReset, kPrev, kNext}), false, {}, {}},
        // QUIT writes nothing; GO on the drill table writes what the parameters ask for (the
        // plans of inner layers 1 and 2).
        {"QUIT on a parameter page", start + next, with(rows(2), {kQuit}), true, {}, {"fourlayer.tr1"}},
        {"GO on the drill-table page", start + kGo, with(rows(2), {kGo}), true, {"fourlayer.tr1", "fourlayer.tr2"}, {}},
    };
    for (const Case& c : cases) {
        testutil::TempDir dir;
        write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%&\n");
        write_file(dir.file("fourlayer.pcb"), read_file(fixture("artwork/fourlayer.pcb")));
        write_file(dir.file("fourlayer.pba"), read_file(fixture("artwork/fourlayer.pba")));
        std::string script = c.reach;
        std::vector<long> left;   // the events given when each field was left
        for (const Field& f : c.fields) {
            script += f.input;
            left.push_back(testutil::script_events(script));
        }
        if (!c.turn.empty()) script += "snap " + dir.file("walked.png") + "\n" + c.turn + "snap " + dir.file("turned.png") + "\n";
        testutil::WalkRun w = testutil::run_walk(dir, "artwork", {}, script);
        const size_t checked = c.ends ? left.size() - 1 : left.size();
        for (size_t i = 0; i < checked; ++i)
            EXPECT_NE(std::find(w.marks.begin(), w.marks.end(), left[i]), w.marks.end())
                << c.what << ": field " << i << " did not come back to the page loop after event " << left[i];
        if (c.ends) {
            EXPECT_EQ(w.run.exit_code, 0) << c.what << ": " << w.run.err;
            for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
                EXPECT_EQ(w.run.err.find(report), std::string::npos) << c.what;
            EXPECT_LT(w.dialogue.size(), 16384u) << c.what;
            if (std::string(c.fields.back().input) == kQuit) {
                EXPECT_EQ(read_file(dir.file("fourlayer.pba")), read_file(fixture("artwork/fourlayer.pba"))) << c.what;
            }
        } else {
            EXPECT_EQ(testutil::walk_failure(w, testutil::script_events(script)), "") << c.what;
        }
        if (!c.turn.empty()) {
            // The page (the dialogue window above it aside): every value as the page drawn anew
            // shows it, none written over the one before.
            testutil::ScreenDiff d = testutil::screen_diff(testutil::read_png_rgb(dir.file("walked.png")),
                                                           testutil::read_png_rgb(dir.file("turned.png")),
                                                           {16, 16, 1007, 648});
            EXPECT_EQ(d.count, 0) << c.what << ": first difference at " << d.x << "," << d.y;
        }
        for (const char* f : c.written) EXPECT_TRUE(file_exists(dir.file(f))) << c.what << ": " << f;
        for (const char* f : c.not_written) EXPECT_FALSE(file_exists(dir.file(f))) << c.what << ": " << f;
    }
}


// The window's close box is QUIT at once at the waits no other run closes at: the typed design
// name, the drill table and a drill category typed on it. GO is left in the script after the
// close; it must not be reached: exit code 0 and no plan written.
TEST(ArtworkWalk, TheCloseBoxIsQuitAtOnceAtTheDesignPromptAndTheDrillTable) {
    struct Wait {
        const char* name;
        std::string reach;
    };
    const std::string start = "type fourlayer\n";
    const Wait waits[] = {
        {"the typed design name", ""},
        {"the drill table", start + kGo},
        {"a drill category typed", start + kGo + row(0)},
    };
    for (const Wait& c : waits) {
        testutil::TempDir dir;
        write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%&\n");
        write_file(dir.file("fourlayer.pcb"), read_file(fixture("artwork/fourlayer.pcb")));
        write_file(dir.file("fourlayer.pba"), read_file(fixture("artwork/fourlayer.pba")));
        const std::string before = c.reach + "close\n";
        testutil::WalkRun w = testutil::run_walk(dir, "artwork", {}, before + start + kGo + kGo);
        EXPECT_EQ(w.run.exit_code, 0) << c.name << ": " << w.run.err;
        EXPECT_EQ(w.run.err.find("input script ended"), std::string::npos) << c.name;
        for (long mark : w.marks) EXPECT_LT(mark, testutil::script_events(before)) << c.name;
        EXPECT_FALSE(file_exists(dir.file("fourlayer.tr1"))) << c.name;
    }
}

}  // namespace
