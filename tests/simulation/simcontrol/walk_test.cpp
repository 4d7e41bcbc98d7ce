// The walk of the simulation control's form: every field of its own layout table picked in
// a run of its own, answered once as it asks (a typed value; toggles, sliders and buttons
// ask nothing), and left the way the form is left: a pick on the next field (a button that
// does nothing), or QUIT, which ends the program. Then the field's help pages, each of them
// with "More info?" answered yes, and the next field again. Each run must come back to the
// form's loop at both leaving picks with a bounded dialogue, no sanitizer report and the
// script's end reported; and the form shown after the field must be what the form's full
// redraw after the help pages shows.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/simcontrol/scform.h"
#include "simulation/walk_batch.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using testutil::PixelBox;

// A world point of the form (3200 x 2400 units over the 1024 x 768 screen) as a pick.
std::string pick_at(double x, double y) {
    return "pick " + std::to_string(std::lround(x * 1023.0 / 3200.0)) + " " +
           std::to_string(std::lround(y * 767.0 / 2400.0)) + "\n";
}
// A pick in the middle of a field's box; a slider is picked near its right end, which moves
// its marker from Normal to High.
std::string pick(int item) {
    const float* b = sc_field_layout(item).box;
    bool slider = item == SC_TEMPERATURE || item == SC_SUPPLY;
    return pick_at(slider ? b[2] - 20 : (b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
}
std::string help(int item) {
    const ScFieldLayout& l = sc_field_layout(item);
    return pick_at(l.strip_x + 10, l.strip_y + 20);
}

// The typed answers of the fields that ask; the others ask nothing.
std::map<int, std::string> answers() {
    return {{SC_DESIGN, "type demo\n"}, {SC_SIM_TIME, "type 700\n"}, {SC_QUALITY, "type 95\n"},
            {SC_QUEUE, "type 120\n"},   {SC_X_LIMIT, "type 5\n"},    {SC_WIRE, "type 10\n"}};
}

// The help pages of a topic in the installation: "EXE<n>" is exe<n>.p1, .p2, ...
int pages_of(int item) {
    int n = 0;
    while (testutil::file_exists(testutil::korvin_dir() + "/doc/simcontrol/exe" + std::to_string(item) + ".p" +
                                 std::to_string(n + 1)))
        ++n;
    return n;
}

// The first of the buttons below QUIT that do nothing ("Normal start" of ACTIONS).
constexpr int kIdleButton = SC_QUIT + 1;

bool back_at(const testutil::WalkRun& w, long event) {
    for (long m : w.marks)
        if (m == event) return true;
    return false;
}

struct Prepared {
    int item;
    std::unique_ptr<testutil::TempDir> dir;
    long first_leave, last_leave;
};

// The walk over the fields first .. last: one table for all, run in two parts so that each
// stays short on a busy machine.
void walk_fields(int first, int last) {
    const std::map<int, std::string> typed = answers();
    std::vector<Prepared> prepared;
    std::vector<walkbatch::Job> jobs;
    for (int item = first; item <= last; ++item) {
        // The next field: a button of the form that does nothing.
        const int next = item == kIdleButton ? kIdleButton + 1 : kIdleButton;
        auto found = typed.find(item);
        std::string field = pick(item) + (found == typed.end() ? "" : found->second);
        EXPECT_LE(testutil::script_events(field + pick(next)), 20) << item;
        std::string script = field + pick(next);
        Prepared p{item, std::make_unique<testutil::TempDir>(), testutil::script_events(script), 0};
        script += "snap field.png\n";
        // The help pages of the field (QUIT's for the buttons without help): the form is drawn
        // again afterwards.
        const int topic = sc_field_layout(item).help ? item : SC_QUIT;
        int pages = pages_of(topic);
        EXPECT_GE(pages, 1) << "topic EXE" << topic;
        script += help(topic);
        for (int k = 0; k < pages; ++k) script += "key Y\n";
        script += "snap redrawn.png\n" + pick(next);
        p.last_leave = testutil::script_events(script);
        testutil::write_file(p.dir->file("cae.lgn"),
                             "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\ncadmenu M\r\nsimcontrol E\r\nsimulator B\r\n%&\r\n");
        jobs.push_back({p.dir->path(), "simcontrol", {}, script});
        prepared.push_back(std::move(p));
    }
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);

    // The dialogue window stands at the top left (NDC 0.004, 0.658 and up) over the form.
    const std::vector<PixelBox> dialogue = {{0, 665, 660, 767}};
    for (size_t k = 0; k < runs.size(); ++k) {
        const Prepared& p = prepared[k];
        const ScFieldLayout& l = sc_field_layout(p.item);
        std::string name = std::to_string(p.item) + " " + (l.label ? l.label : "");
        if (p.item == SC_QUIT) {
            // QUIT hands the design on and ends the program at its pick.
            EXPECT_EQ(runs[k].run.exit_code, 0) << name << runs[k].run.err;
            EXPECT_TRUE(testutil::file_exists(p.dir->file("def1.tmp"))) << name;
            continue;
        }
        EXPECT_EQ(testutil::walk_failure(runs[k], p.last_leave), "") << name;
        EXPECT_TRUE(back_at(runs[k], p.first_leave)) << name << ": not back in the form's loop after the next field";
        std::vector<uint8_t> field = testutil::read_png_rgb(p.dir->file("field.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(p.dir->file("redrawn.png"));
        testutil::ScreenDiff d = testutil::screen_diff(field, redrawn, {0, 0, 1023, 767}, dialogue);
        EXPECT_EQ(d.count, 0) << name << ": " << d.count << " pixels differ from the redrawn form's, the first at " << d.x
                              << ", " << d.y;
    }
}

// The design, the run's time and quality, and the batch parameters.
TEST(SimcontrolWalk, EveryFieldBeforeTheTogglesAndItsHelpPagesAreReachedAnsweredAndLeft) {
    walk_fields(SC_DESIGN, SC_RACE - 1);
}

// The toggles, sliders and the buttons.
TEST(SimcontrolWalk, EveryFieldFromTheTogglesOnAndItsHelpPagesAreReachedAnsweredAndLeft) {
    walk_fields(SC_RACE, SC_ITEMS - 1);
}


// The window's close box is QUIT at once also where a field's handler waits: at a checked
// field's typed value and at the "More info?" question of a help page. More input is left
// after the close; the program must end with exit code 0 without reaching it, the design
// handed on as it was.
TEST(SimcontrolWalk, TheCloseBoxIsQuitAtOnceWhereAFieldWaits) {
    struct Wait {
        const char* name;
        std::string reach;
    };
    const Wait waits[] = {
        {"the typed value of Simulated time", pick(SC_SIM_TIME)},
        {"More info? of the help pages", help(SC_DESIGN)},
    };
    const std::string handover = "%DESIGN\r\ndemo\r\n%&\r\n";
    for (const Wait& w : waits) {
        testutil::TempDir dir;
        testutil::write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\r\ncad cadmenu\r\n%PROGRAMS\r\ncadmenu M\r\n%&\r\n");
        testutil::write_file(dir.file("def1.tmp"), handover);
        const std::string before = w.reach + "close\n";
        testutil::WalkRun r = testutil::run_walk(dir, "simcontrol", {}, before + "type 700\nkey Y\n" + pick(SC_DESIGN));
        EXPECT_EQ(r.run.exit_code, 0) << w.name << ": " << r.run.err;
        EXPECT_EQ(r.run.err.find("input script ended"), std::string::npos) << w.name;
        for (long mark : r.marks) EXPECT_LT(mark, testutil::script_events(before)) << w.name;
        EXPECT_EQ(testutil::read_file(dir.file("def1.tmp")), handover) << w.name;
    }
}

}  // namespace
