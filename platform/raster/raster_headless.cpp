// The headless driver: no window; input comes from the script named by $CAE_INPUT and time
// from a virtual clock, so that runs are reproducible and can never wait for a user.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/process.h"
#include "platform/raster/raster_driver.h"

namespace {

constexpr int64_t kDefaultGapMs = 500;

struct HeadlessState {
    std::vector<std::string> lines;
    size_t next_line = 0;
    int64_t now = 0;            // virtual clock
    int64_t anchor = 0;         // clock when the last event was taken
    int64_t pending_wait = 0;   // waits read since the last event line
    bool waited = false;        // a wait line came since the last event line
    bool taken_any = false;     // an event has been taken
    std::deque<RasEvent> queue; // read ahead, stamped with the time they happen
};

HeadlessState g_hl;

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

void complain(size_t line_no, const std::string& text) {
    std::fprintf(stderr, "input script line %zu: cannot read \"%s\"\n", line_no, text.c_str());
}

bool parse_int(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

// Key names of "key NAME"; a single character stands for itself.
int key_code(const std::string& name) {
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    struct Named { const char* name; int code; };
    static const Named named[] = {{"ENTER", 13}, {"CR", 13},  {"LF", 10},  {"BS", 8},
                                  {"DEL", 127},  {"ESC", 27}, {"TAB", 9},  {"SPACE", 32}};
    std::string up = ascii_upper_copy(name);
    for (const Named& n : named)
        if (up == n.name) return n.code;
    if (up.size() == 6 && up.compare(0, 5, "CTRL-") == 0 && up[5] >= 'A' && up[5] <= 'Z') return up[5] - 'A' + 1;
    return -1;
}

void push(int kind, int x, int y, int buttons, int key) {
    RasEvent ev{};
    ev.kind = kind;
    ev.x = x;
    ev.y = y;
    ev.buttons = buttons;
    ev.key = key;
    // Without a wait line an input comes a moment after the one before it, so that two
    // picks in a row are two picks; "wait 0" makes them simultaneous (a chord).
    int64_t gap = g_hl.waited ? g_hl.pending_wait : (g_hl.taken_any ? kDefaultGapMs : 0);
    ev.time_ms = g_hl.anchor + gap;
    g_hl.pending_wait = 0;
    g_hl.waited = false;
    g_hl.queue.push_back(ev);
}

// Reads script lines until an event is queued. A "snap" line is a barrier: it is carried out
// only when the program really waits (allow_snap), never by a look-ahead.
void read_ahead(bool allow_snap) {
    while (g_hl.queue.empty() && g_hl.next_line < g_hl.lines.size()) {
        size_t line_no = g_hl.next_line + 1;
        std::string line = trim(g_hl.lines[g_hl.next_line]);
        if (line.empty() || line[0] == '#') {
            ++g_hl.next_line;
            continue;
        }
        size_t blank = line.find_first_of(" \t");
        std::string word = line.substr(0, blank);
        std::string rest = blank == std::string::npos ? std::string() : trim(line.substr(blank));
        if (word == "snap") {
            if (!allow_snap) return;
            ++g_hl.next_line;
            ras_present();
            if (rest.empty() || !ras_write_png(rest.c_str()))
                std::fprintf(stderr, "input script line %zu: cannot write \"%s\"\n", line_no, rest.c_str());
            continue;
        }
        ++g_hl.next_line;
        if (word == "wait") {
            long ms = 0;
            if (!parse_int(rest, &ms) || ms < 0) complain(line_no, line);
            else {
                g_hl.pending_wait += ms;
                g_hl.waited = true;
            }
        } else if (word == "pick" || word == "move") {
            char xs[32] = "", ys[32] = "", bs[32] = "";
            int n = std::sscanf(rest.c_str(), "%31s %31s %31s", xs, ys, bs);
            long x = 0, y = 0;
            int button = RAS_BUTTON_LEFT;
            bool ok = n >= 2 && parse_int(xs, &x) && parse_int(ys, &y) && (word == "pick" || n == 2);
            if (ok && n == 3) {
                if (std::strcmp(bs, "left") == 0) button = RAS_BUTTON_LEFT;
                else if (std::strcmp(bs, "middle") == 0) button = RAS_BUTTON_MIDDLE;
                else if (std::strcmp(bs, "right") == 0) button = RAS_BUTTON_RIGHT;
                else ok = false;
            }
            if (!ok) complain(line_no, line);
            else if (word == "pick") push(RAS_EVENT_BUTTON, static_cast<int>(x), static_cast<int>(y), button, 0);
            else push(RAS_EVENT_MOVE, static_cast<int>(x), static_cast<int>(y), 0, 0);
        } else if (word == "close" && rest.empty()) {
            push(RAS_EVENT_QUIT, 0, 0, 0, 0);
        } else if (word == "key") {
            int code = key_code(rest);
            if (code < 0) complain(line_no, line);
            else push(RAS_EVENT_KEY, 0, 0, 0, code);
        } else if (word == "type") {
            // The text after "type " as written, inner blanks included.
            std::string text = g_hl.lines[g_hl.next_line - 1];
            size_t at = text.find("type");
            text = text.substr(at + 4);
            if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.erase(0, 1);
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
            for (char c : text) push(RAS_EVENT_KEY, 0, 0, 0, static_cast<unsigned char>(c));
            push(RAS_EVENT_KEY, 0, 0, 0, 13);
            // The keys of one line come together.
            for (size_t i = g_hl.queue.size() - text.size() - 1; i < g_hl.queue.size(); ++i)
                g_hl.queue[i].time_ms = g_hl.queue[g_hl.queue.size() - text.size() - 1].time_ms;
        } else {
            complain(line_no, line);
        }
    }
}

void script_ended() {
    std::fflush(stdout);
    std::fprintf(stderr, "input script ended\n");
    std::fflush(stderr);
    plat_exit(3);
}

bool hl_open(int* width, int* height) {
    g_hl = HeadlessState();
    const char* path = std::getenv("CAE_INPUT");
    if (path && *path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read the input script %s\n", path);
        } else {
            std::string line;
            while (std::getline(in, line)) g_hl.lines.push_back(line);
        }
    }
    *width = RAS_HEADLESS_WIDTH;
    *height = RAS_HEADLESS_HEIGHT;
    return true;
}

void hl_close() { g_hl = HeadlessState(); }
void hl_present() {}

void take_front(RasEvent* ev) {
    *ev = g_hl.queue.front();
    g_hl.queue.pop_front();
    if (ev->time_ms > g_hl.now) g_hl.now = ev->time_ms;
    g_hl.anchor = g_hl.now;
    g_hl.taken_any = true;
    ev->time_ms = g_hl.now;
}

bool hl_wait_event(RasEvent* ev, int timeout_ms) {
    read_ahead(true);
    if (g_hl.queue.empty()) script_ended();
    if (timeout_ms >= 0 && g_hl.queue.front().time_ms > g_hl.now + timeout_ms) {
        g_hl.now += timeout_ms;
        return false;
    }
    take_front(ev);
    return true;
}

bool hl_peek_event(RasEvent* ev) {
    read_ahead(false);
    if (g_hl.queue.empty() || g_hl.queue.front().time_ms > g_hl.now) return false;
    *ev = g_hl.queue.front();
    return true;
}

void hl_take_event() {
    if (g_hl.queue.empty()) return;
    RasEvent ev;
    take_front(&ev);
}

// A key counts as waiting however far ahead the script placed it, since a busy program
// does not move the virtual clock.
bool hl_key_waiting() {
    read_ahead(false);
    return !g_hl.queue.empty() && g_hl.queue.front().kind == RAS_EVENT_KEY;
}

void hl_warp(int, int) {}
int hl_held_buttons() { return 0; }
int64_t hl_clock_ms() { return g_hl.now; }
void hl_sleep_ms(int ms) { g_hl.now += ms; }

}  // namespace

const RasDriver ras_headless_driver = {
    "headless", hl_open,  hl_close, hl_present,       hl_wait_event, hl_peek_event, hl_take_event,
    hl_key_waiting, hl_warp, hl_held_buttons, hl_clock_ms, hl_sleep_ms, nullptr,
};
