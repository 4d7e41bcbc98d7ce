// Commands of the result analysis left half way: at a pick on no row, at ESC, at a second
// pick, after a refused or empty answer. Each run leaves with a pick on the title "Edit
// screen"; the analysis must come back to its command loop at that pick, show the diagram as
// Redraw screen draws it, and have said the command's complaint exactly once.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resscript.h"
#include "ressupport.h"
#include "simulation/walk_batch.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace restest;

// The rows of A, B, N1 and Y: pitch 80, bases 2760, 2600, 2440, 2280.
double row_middle(int k) { return 2920 - 160 * k + 40; }
double time_x(double t) { return 340 + t * 3.655; }
// Below the rows and above the overview axis: a pick on no row.
const std::string kNoRow = pick(2000, 1500);

struct Leave {
    const char* name;
    std::string script;     // from the diagram up to the pick that leaves
    std::string said = "";  // said exactly once on the way
};

TEST(SimresultLeave, ACommandLeftHalfWayLeavesWhatRedrawDrawsAndSaysItsComplaintOnce) {
    const char* const kNoAction = "No action......select new command.\n";
    const std::vector<Leave> table = {
        {"Show time at a pick on no row", kLogicTiming + kShowTime + kNoRow},
        {"Trace event at ESC", kLogicTiming + kTraceEvent + "key ESC\n"},
        {"Insert signal of a name not found", kSelectSignals + kInsertSignal + pick(2000, row_middle(2)) + "type zz\n",
         "ZZ not found"},
        {"Insert bus with an empty bit", kSelectSignals + kInsertBus + pick(2000, row_middle(2)) +
                                             "type bus\ntype 2\ntype a\ntype\n",
         kNoAction},
        {"Swap signal at its second pick", kSelectSignals + kSwapSignal + pick(2000, row_middle(1))},
        {"Zoom refusing a typed window", kEditScreen + kZoom + pick(2000, 700) + "type x\ntype\n",
         "\nIllegal start or stop time\n"},
        {"Zoom refusing a window of no width", kEditScreen + kZoom + pick(2000, 700) + "type 100, 100\ntype\n",
         "\nNot a zero window, please\n"},
        {"Zoom at its second pick", kEditScreen + kZoom + pick(time_x(100), 400)},
        {"Pan at a pick above the axis", kEditScreen + kPan + pick(2000, 1500)},
        {"Save diagram with an empty name", kSpecial + kSaveDiagram + "type\n", kNoAction},
        {"Make stimuli with an empty name", kSpecial + kMakeStimuli + "type\n", kNoAction},
        {"Read testpoint of a file not found", kSpecial + kReadTestpoint + "type nofile\n",
         "\nCan't open nofile.Try another file name.\n"},
    };
    Scratch fixture;
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    const std::string start = "type demo\ntype\n";
    for (const Leave& l : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        for (int f = 0; kFixtureFiles[f]; ++f) testutil::write_file(d.file(kFixtureFiles[f]), fixture.read(kFixtureFiles[f]));
        testutil::write_file(d.file("cae.lgn"), kLocalNames);
        // The four signals shown over the whole run, the diagram's lower edge at 942.
        testutil::write_file(d.file("demo.tx"), "DEFAULT VALUES 1\n0 1000 0 1000 0 1000 1 942 5\n0 A\n0 B\n0 N1\n0 Y\n");
        jobs.push_back({d.path(), "simresult", {},
                        start + l.script + kEditScreen + "snap left.png\n" + kRedrawScreen + "snap redrawn.png\n"});
    }
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);
    for (size_t k = 0; k < runs.size(); ++k) {
        const Leave& l = table[k];
        EXPECT_EQ(testutil::walk_failure(runs[k], testutil::script_events(start + l.script + kEditScreen)), "")
            << l.name;
        if (!l.said.empty()) {
            EXPECT_EQ(testutil::said_count(runs[k].dialogue, l.said), 1u) << l.name << " said " << l.said << "\n" << runs[k].dialogue;
        }
        std::vector<uint8_t> left = testutil::read_png_rgb(dirs[k]->file("left.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(dirs[k]->file("redrawn.png"));
        ASSERT_FALSE(left.empty() || redrawn.empty()) << l.name;
        // The diagram above its lower edge; the dialogue lines and the command strip lie below.
        testutil::ScreenDiff d = testutil::screen_diff(left, redrawn, {0, static_cast<int>(py(942)) + 1, 1023, 767});
        EXPECT_EQ(d.count, 0) << l.name << ": " << d.count << " pixels differ from Redraw screen's, the first at "
                              << d.x << ", " << d.y;
    }
}

}  // namespace
