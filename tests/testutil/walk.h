// The command walk of the graphic programs: one scripted run per menu item that reaches the
// item, answers what it asks and leaves it with a pick on another main item, with the checks
// every such run must pass (back in the command loop, no runaway dialogue, no sanitizer
// report, the script's end reported) and a comparison of the screen a command leaves with the
// screen after a full redraw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testutil/testutil.h"

namespace testutil {

// The input events a headless script gives: one for each pick, move, key and close line,
// the characters plus Enter for a type line; wait, snap, blank and comment lines give none.
long script_events(const std::string& script);

// The event counts of the "command loop <n>" lines of a loop log ($CAE_LOOP_LOG), in order.
std::vector<long> loop_marks(const std::string& loop_log);

// One run of a graphic program for the walk, headless in dir with the clock fixed, the
// dialogue transcript in dir/dialogue.log and the loop log in dir/loop.log.
struct WalkRun {
    RunResult run;
    std::string dialogue;       // the dialogue transcript
    std::vector<long> marks;    // loop_marks of the loop log
};
WalkRun run_walk(const TempDir& dir, const std::string& program, const std::vector<std::string>& args,
                 const std::string& script, std::map<std::string, std::string> env = {},
                 int timeout_seconds = 60);

// What a walk run must show once the script has given `leave_event` events (the pick that
// leaves the command being the last of them): the program came back to its command loop at
// or after that event, the dialogue transcript stayed under max_dialogue bytes, nothing was
// reported by a sanitizer, and the script's end was reported with exit code 3. Empty when
// all holds, else what failed (for the test's message).
std::string walk_failure(const WalkRun& w, long leave_event, size_t max_dialogue = 16384);

// The first of wanted that the dialogue transcript does not show in order (each looked for
// after the end of the one before); empty when it shows them all.
std::string first_missing_in_order(const std::string& dialogue, const std::vector<std::string>& wanted);

// How many times the dialogue transcript shows part (not overlapping): a message said once
// is found once.
size_t said_count(const std::string& dialogue, const std::string& part);

// A box of device pixels (inclusive, origin lower left).
struct PixelBox {
    int x1, y1, x2, y2;
};

// Pixels of area that differ between two screens read by read_png_rgb (1024 x 768), outside
// every excluded box: their number and the first found (x, y), -1 when none.
struct ScreenDiff {
    long count = 0;
    int x = -1, y = -1;
};
ScreenDiff screen_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, PixelBox area,
                       const std::vector<PixelBox>& excluded = {});

}  // namespace testutil
