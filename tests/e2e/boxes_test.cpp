// What comes and goes over the screens of the editors, met through the programs: the red
// "BUSY" of their menus is hidden whenever they wait for input (in a list's scroll, in the
// help viewer, in a command's own picks), and leaves the version label under it whole; boxes
// that pass (a list, the dialogue window growing and shrinking) put back what lay under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using testutil::PixelBox;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

// Runs a program headless in dir with a script; its snaps land in dir.
testutil::RunResult run(const TempDir& dir, const char* program, const std::string& script) {
    write_file(dir.file("script"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
    return testutil::run_program(program, {}, o);
}

std::vector<uint8_t> screen(const TempDir& dir, const char* name) { return testutil::read_png_rgb(dir.file(name)); }

// The place of "BUSY" in the editors' menu column (world 3050 - 3200, 2335 - 2400) with the
// end of the version label under it.
constexpr PixelBox kBusyBox{975, 745, 1023, 767};

// While the program waits inside a list's scroll, in the help viewer or in a command's own
// picks, the place of "BUSY" shows what it shows while the command loop waits: no mark, and
// the label under it whole.
TEST(Boxes, BusyIsHiddenWheneverTheProgramWaits) {
    struct Case {
        const char* what;
        const char* program;
        const char* names;
        std::string script;   // ends with the program waiting; "loop.png" and "waiting.png" snapped
    };
    const Case cases[] = {
        // Backup NO; LIBRARY, LIST-content, the library caestd: its type list; a pick on the
        // list's scroll bar waits for the second pick of the scroll.
        {"schematic, a list's scroll", "schematic", "%LOGICAL NAMES\n%&\n",
         "pick 761 454\nsnap loop.png\npick 892 596\npick 965 436\npick 600 445\npick 496 400\nsnap waiting.png\n"},
        // The help strip beside EXIT: the help viewer's list of pages waits.
        {"schematic, the help viewer", "schematic", "%LOGICAL NAMES\n%&\n",
         "pick 761 454\nsnap loop.png\npick 870 692\nsnap waiting.png\n"},
        // Backup NO; REDRAW (a first command); SIGNAL, Add: the command waits for a pick in
        // the names.
        {"stimedit, a signal command", "stimedit", "%LOGICAL NAMES\n%&\n",
         "pick 706 421\npick 895 743\nsnap loop.png\npick 895 647\npick 895 535\nsnap waiting.png\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("cae.lgn"), c.names);
        testutil::RunResult r = run(dir, c.program, c.script);
        EXPECT_EQ(r.exit_code, 3) << c.what << ": " << r.err;
        const auto loop = screen(dir, "loop.png"), waiting = screen(dir, "waiting.png");
        ASSERT_FALSE(loop.empty() || waiting.empty()) << c.what;
        EXPECT_GT(testutil::screen_diff(loop, waiting, {0, 0, 1023, 767}).count, 0) << c.what << ": the wait shows more";
        testutil::ScreenDiff d = testutil::screen_diff(loop, waiting, kBusyBox);
        EXPECT_EQ(d.count, 0) << c.what << ": first difference at " << d.x << "," << d.y;
    }
}

// A box that passes gives back what it covered: COMPONENT Define shows the schematic's list of
// types (over the page's frame and its "MAIN SHEET") and its list of libraries while it waits
// for a type, and a pick in the menus closes them; the stimuli editor's dialogue window,
// widened by a long message under the control panel, is cleared again by REDRAW.
TEST(Boxes, APassingBoxGivesBackWhatItCovered) {
    struct Case {
        const char* what;
        const char* program;
        std::string script;   // snaps before.png, shown.png (the box up) and after.png
        PixelBox area;        // where the box lay
    };
    const Case cases[] = {
        // Backup NO; COMPONENT, Define; LIBRARY ends it.
        {"the schematic's lists", "schematic",
         "pick 761 454\nsnap before.png\npick 892 644\npick 892 452\nsnap shown.png\npick 892 596\nsnap after.png\n",
         {0, 0, 862, 640}},
        // Backup NO; STIMULI, Load of a name that is no file: the message widens the window;
        // REDRAW clears it. The area: the control panel (X 10 - 853, Y 741 - 767).
        {"the stimuli editor's dialogue window", "stimedit",
         "pick 706 421\nsnap before.png\npick 895 663\npick 895 535\ntype nosuchstimulusfile\nsnap shown.png\n"
         "pick 895 743\nsnap after.png\n",
         {10, 741, 853, 767}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%&\n");
        testutil::RunResult r = run(dir, c.program, c.script);
        EXPECT_EQ(r.exit_code, 3) << c.what << ": " << r.err;
        const auto before = screen(dir, "before.png"), shown = screen(dir, "shown.png"), after = screen(dir, "after.png");
        EXPECT_GT(testutil::screen_diff(before, shown, {0, 0, 1023, 767}).count, 0) << c.what << ": the box was shown";
        testutil::ScreenDiff d = testutil::screen_diff(before, after, c.area);
        EXPECT_EQ(d.count, 0) << c.what << ": first difference at " << d.x << "," << d.y;
    }
}

}  // namespace
