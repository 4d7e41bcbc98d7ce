// Commands of the stimuli editor left half way: at a second pick, after a refused or empty
// answer, with CANCEL or QUIT on a form, with ESC at a pick. Each run leaves with a pick on the
// STIMULI title; the editor must come back to its command loop at that pick, show the drawing
// area as REDRAW draws it, and have said the command's complaint exactly once.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels.h"
#include "simulation/walk_batch.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace sepx;
using testutil::PixelBox;

// Each call yields two pick lines: the submenu's title row in the main menu, then the item's row
// in that submenu, both at the default x of 2800.
std::string open(double submenu, double item) { return menu(submenu) + menu(item); }

// The WORKING DEFAULTS form stands lower left of the generators' forms.
std::string defaults_row(int r) { return form_row(r, 0.27, 0.45); }

// One row of the table below; rows are matched to jobs and runs by their position alone.
struct Leave {
    const char* name;
    std::string script;        // from the loaded demo up to the pick that leaves
    // Left empty for commands that leave without a complaint (an empty name, a QUIT line, ESC); no
    // count is checked for them.
    std::string said = "";     // said exactly once on the way
};

TEST(StimeditLeave, ACommandLeftHalfWayLeavesWhatRedrawDrawsAndSaysItsComplaintOnce) {
    const std::vector<Leave> table = {
        {"WORKING DEFAULTS cancelled after a change of mode",
         menu(kWorking) + defaults_row(0) + form_quit(3, 0.27, 0.45)},
        {"WORKING DEFAULTS refusing a deviation",
         menu(kWorking) + defaults_row(1) + "type 0\ntype\n" + form_quit(3, 0.27, 0.45),
         "\nSorry, must be between 0.001000 and 100000000.000000"},
        {"Load with an empty name", open(kStimuli, kLoad) + "type\n"},
        {"Select left on its QUIT line", open(kStimuli, kSelect) + list_line(0)},
        {"Select of a BRAND NEW name taken", open(kStimuli, kSelect) + list_line(1) + "type demo\ntype\n",
         "\ndemo already exists!"},
        {"Copy to a name taken", open(kStimuli, kCopy) + "type demo\n", "\ndemo already exists!"},
        {"Delete of the current stimuli", open(kStimuli, kDeleteStimuli) + list_line(1),
         "\ndemo is selected. Can't delete it."},
        {"Delete of a name not found", open(kStimuli, kDeleteStimuli) + message_area() + "type zz\n",
         "\nzz does not exist!"},
        {"Rename with an empty name", open(kStimuli, kRenameStimuli) + list_line(0) + "type\n"},
        {"Save all with an empty name", open(kStimuli, kSaveAll) + "type\n"},
        {"Add of a name twice", open(kSignal, kAdd) + message_area() + "type a b a\ntype\n", "\nA already added"},
        {"Move at its second pick", open(kSignal, kMoveSignal) + names(band(2))},
        {"Rename of a signal to a name taken", open(kSignal, kRenameSignal) + names(band(2)) + "type en\ntype\n",
         "\nEN already exists"},
        {"St. dev. refusing a value", open(kSignal, kDeviation) + names(band(2)) + "type x\ntype\n",
         "\nA floating-point number, please"},
        {"Toggle at ESC", open(kTransition, kToggle) + "key ESC\n"},
        {"Delete_grp at its second corner", open(kTransition, kDeleteGroup) + clk(150)},
        {"Clock of a signal not found", open(kTransition, kClock) + form_row(0) + "type zz\n" + form_quit(7),
         "\nZZ does not exist."},
        {"Counter without signals", open(kTransition, kCounter) + form_ok(7) + form_quit(7),
         "\nSelect signals, please."},
        {"Modify refusing a mean time", open(kTransition, kModify) + clk(100) + form_row(1) + "type x\ntype\n" +
                                            form_quit(3),
         "\nIllegal value."},
        {"Move group at its reference", open(kTransition, kMoveGroup) + clk(80) + en(220)},
        {"Measure time at its second point", open(kUtilities, kMeasure) + clk(100)},
        {"Time_origin with the time display off", open(kUtilities, kTimeOrigin),
         "\nThis command disabled because time display is OFF."},
        {"Pitch refusing a value", open(kGrid, kPitch) + "type x\ntype\n", "\nIllegal value!"},
        {"Align refusing an origin", open(kGrid, kAlign) + message_area() + "type -5\ntype\n", "\nIllegal value!"},
        {"the maximum time refusing a value", "pick 500 12\ntype x\ntype\n", "\nA floating-point number, please."},
        {"an end of the window refusing a value", "pick 300 104\ntype -5\ntype\n", "\nA positive number, please."},
    };
    // The demo is read once here and written into every run's own directory.
    const std::string demo = testutil::read_file(testutil::fixture("simulation/stimedit/demo.gsd"));
    // Answers NO to the backup question, then loads the demo, so each script begins with CLK and
    // EN on screen over 0 .. 500 ns.
    const std::string start = backup_no() + menu(kStimuli) + menu(kLoad) + "type demo\n";
    // A pick on the STIMULI title only opens that submenu, so it runs no further command: it is
    // the point where the editor must already be back in its command loop.
    const std::string leave = menu(kStimuli);
    // Row 2300 is REDRAW's, which makes the second snapshot the screen to compare against.
    const std::string redraw = menu(2300);
    // The directories sit in unique_ptrs so each stays where it is while the vector grows and
    // lives until its snapshots are read after all runs have ended.
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Leave& l : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        testutil::write_file(d.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n");
        testutil::write_file(d.file("demo.gsd"), demo);
        // Both snapshots come from the same session: left.png just after leaving, redrawn.png
        // after REDRAW.
        jobs.push_back({d.path(), "stimedit", {},
                        start + l.script + leave + "snap left.png\n" + redraw + "snap redrawn.png\n"});
    }
    // The loop below reads runs[k] as the outcome of table[k] and jobs[k].
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);

    // The drawing area left of the menu without the dialogue strip (y 696 .. 740).
    const PixelBox drawing{0, 0, 862, 767};
    // Masked out of the comparison, since its lines hold what was said, which the said check
    // covers instead.
    const PixelBox dialogue_strip{0, 696, 862, 740};
    for (size_t k = 0; k < runs.size(); ++k) {
        const Leave& l = table[k];
        // The count of events up to and including the leaving pick; an empty answer from
        // walk_failure is taken as the run having got that far.
        const long left_at = testutil::script_events(start + l.script + leave);
        EXPECT_EQ(testutil::walk_failure(runs[k], left_at), "") << l.name;
        if (!l.said.empty()) {
            // Exactly one: a complaint that is missing or said twice both fail, and the whole
            // dialogue is printed to show which.
            EXPECT_EQ(testutil::said_count(runs[k].dialogue, l.said), 1u) << l.name << " said " << l.said << "\n" << runs[k].dialogue;
        }
        std::vector<uint8_t> left = testutil::read_png_rgb(dirs[k]->file("left.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(dirs[k]->file("redrawn.png"));
        // An ASSERT inside the loop returns from the whole test, so rows after a missing snapshot
        // go unchecked.
        ASSERT_FALSE(left.empty() || redrawn.empty()) << l.name;
        // Counts the differing pixels inside drawing, skipping the strip, and gives the first of
        // them as x, y; 0 means the left screen is exactly REDRAW's.
        testutil::ScreenDiff d = testutil::screen_diff(left, redrawn, drawing, {dialogue_strip});
        EXPECT_EQ(d.count, 0) << l.name << ": " << d.count << " pixels differ from REDRAW's, the first at " << d.x
                              << ", " << d.y;
    }
}

}  // namespace
