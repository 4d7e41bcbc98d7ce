// The window's close box met at every kind of wait of the stimuli editor: a command's pick,
// a typed answer, a form, a field's typed value, the list of the stimuli, a yes/no box and
// the questions and drags of the input routine. Each run closes the window there and has more
// input left: the close must end what waits at once and run EXIT, which ends the program when
// nothing is modified and asks first when something is; the input after the close is never
// reached.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels.h"
#include "simulation/walk_batch.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace sepx;


std::string open(double submenu, double item) { return menu(submenu) + menu(item); }

struct Close {
    const char* name;
    std::string reach;         // from the loaded demo to the wait the close meets
    std::string answers = "";  // EXIT's questions after the close, when something is modified
    const char* wrote = "";    // a file those answers save
};

std::vector<Close> closes() {
    const std::string defaults = menu(kWorking);
    return {
        // Waits of commands that ended at a close before, kept as the ones that show the rest.
        {"a command's pick", open(kSignal, kAdd)},
        {"a form", defaults},
        {"a typed answer that ends its command", open(kStimuli, kLoad)},
        // A typed answer after which the command asks again.
        {"the deviation of St. dev.", open(kSignal, kDeviation) + names(band(2))},
        {"the mean time of Modify", open(kTransition, kModify) + clk(100) + form_row(1)},
        {"the form of Modify", open(kTransition, kModify) + clk(100)},
        {"the typed grid origin", open(kGrid, kAlign) + message_area()},
        // A form's typed field and its picks.
        {"a typed field of WORKING DEFAULTS", defaults + form_row(1, 0.27, 0.45)},
        {"the signal of Clock", open(kTransition, kClock) + form_row(0)},
        {"the signal picks of Counter", open(kTransition, kCounter) + form_row(0)},
        // The list of the stimuli and the names typed beside it.
        {"a new name under Select", open(kStimuli, kSelect) + list_line(1)},
        {"a typed name under Delete", open(kStimuli, kDeleteStimuli) + message_area()},
        {"a new name under Rename", open(kStimuli, kRenameStimuli) + list_line(0)},
        // The input routine's own questions and drags, met from the command loop.
        {"the maximum time", "pick 500 12\n"},
        {"an end of the time window", "pick 300 104\n"},
        {"the drag of the splitter", "pick 124 400\n"},
        // A yes/no box of a command after a change: EXIT asks to save, and saving is answered.
        {"the question of St. dev.", open(kSignal, kDeviation) + names(band(2)) + "type 2\n", "key Y\n", "demo.sif"},
    };
}

TEST(StimeditClose, TheCloseBoxEndsWhatWaitsAndRunsExitAtOnce) {
    const std::string demo = testutil::read_file(testutil::fixture("simulation/stimedit/demo.gsd"));
    const std::string start = backup_no() + menu(kStimuli) + menu(kLoad) + "type demo\n";
    // What a run still has after the close: keys that would bring the script to its end.
    const std::string left = "key ESC\nkey ESC\nkey ESC\n";
    const std::vector<Close> table = closes();
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Close& c : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        testutil::write_file(d.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n");
        testutil::write_file(d.file("demo.gsd"), demo);
        jobs.push_back({d.path(), "stimedit", {}, start + c.reach + "close\n" + c.answers + left});
    }
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);
    for (size_t k = 0; k < runs.size(); ++k) {
        const Close& c = table[k];
        const testutil::WalkRun& r = runs[k];
        EXPECT_EQ(r.run.exit_code, 0) << "closed at " << c.name << ": " << r.run.err << "\n" << r.dialogue;
        EXPECT_EQ(r.run.err.find("input script ended"), std::string::npos) << "closed at " << c.name;
        EXPECT_EQ(r.run.err.find("window closed again"), std::string::npos) << "closed at " << c.name;
        if (*c.wrote) {
            EXPECT_TRUE(testutil::file_exists(dirs[k]->file(c.wrote))) << "closed at " << c.name << ": " << c.wrote;
        }
    }
}

}  // namespace
