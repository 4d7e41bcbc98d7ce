// The window's close box met at the waits of the result analysis's commands: a pick, a typed
// answer after which the command asks again, a typed answer that ends its command, a yes/no
// question of a file. Each run closes the window there and has more input left: the close
// must end the analysis at once (the display defaults written, the exit code 0) without
// reaching that input.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resscript.h"
#include "ressupport.h"
#include "simulation/walk_batch.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace restest;

// The rows of A, B, N1 and Y: pitch 80, bases 2760, 2600, 2440, 2280.
double row_middle(int k) { return 2920 - 160 * k + 40; }

struct Close {
    const char* name;
    std::string reach;   // from the diagram to the wait the close meets
};

TEST(SimresultClose, TheCloseBoxEndsTheAnalysisAtEveryKindOfWait) {
    const std::vector<Close> table = {
        {"the pick of Show time", kLogicTiming + kShowTime},
        // Insert signal asks for a place again after its names, an empty answer too.
        {"the names of Insert signal", kSelectSignals + kInsertSignal + pick(2000, row_middle(2))},
        {"a bit of Insert bus", kSelectSignals + kInsertBus + pick(2000, row_middle(2)) + "type bus\ntype 2\n"},
        {"the typed window of Zoom", kEditScreen + kZoom + pick(2000, 700)},
        {"the question of Save diagram", kSpecial + kSaveDiagram + "type old.pic\n"},
    };
    Scratch fixture;
    // What a run still has after the close: keys that would bring the script to its end.
    const std::string left = "key ESC\nkey ESC\nkey ESC\n";
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Close& c : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        for (int f = 0; kFixtureFiles[f]; ++f) testutil::write_file(d.file(kFixtureFiles[f]), fixture.read(kFixtureFiles[f]));
        testutil::write_file(d.file("cae.lgn"), kLocalNames);
        testutil::write_file(d.file("demo.tx"), "DEFAULT VALUES 1\n0 1000 0 1000 0 1000 1 942 5\n0 A\n0 B\n0 N1\n0 Y\n");
        testutil::write_file(d.file("old.pic"), "old\n");
        jobs.push_back({d.path(), "simresult", {}, "type demo\ntype\n" + c.reach + "close\n" + left});
    }
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);
    for (size_t k = 0; k < runs.size(); ++k) {
        const testutil::WalkRun& r = runs[k];
        EXPECT_EQ(r.run.exit_code, 0) << "closed at " << table[k].name << ": " << r.run.err << "\n" << r.dialogue;
        EXPECT_EQ(r.run.err.find("input script ended"), std::string::npos) << "closed at " << table[k].name;
        // The display defaults are written again on the way out (in the program's own form, not
        // the one the run started from): the four testpoints stay, the window is unchanged.
        EXPECT_EQ(testutil::read_file(dirs[k]->file("demo.tx")),
                  "DEFAULT VALUES 1\n0.000000 1000.000000 0.000000 1000.000000 0.000000 1000.000000 1 942 5\n"
                  "0 A\n0 B\n0 N1\n0 Y\n")
            << "closed at " << table[k].name;
    }
}

}  // namespace
