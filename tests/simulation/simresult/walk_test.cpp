// The command walk of the result analysis: every item of its own menu lists (a title's
// commands after the title is picked) reached in a run of its own on the demo's result
// with its four signals as testpoints, answered once in each way it asks (picks on rows
// and transitions, typed names and values, the questions of its files), and left with a
// pick on the title "Edit screen". Each run must come back to the command loop at that pick
// with a bounded dialogue, no sanitizer report and the script's end reported; and the
// diagram shown right after the command must be what Redraw screen draws from the data.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resscript.h"
#include "ressupport.h"
#include "simulation/simresult/resmenu.h"
#include "simulation/walk_batch.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace restest;
using testutil::PixelBox;

// The rows of A, B, N1 and Y: pitch 80, bases 2760, 2600, 2440, 2280. A rises at 100.5 ns
// and Y at 170.8 ns over the whole run of 1000 ns (x = 340 + t x 3.655).
double row_middle(int k) { return 2920 - 160 * k + 40; }
double time_x(double t) { return 340 + t * 3.655; }
const std::string kARise = pick(time_x(100.5), row_middle(1));
const std::string kYRise = pick(time_x(170.8), row_middle(4));

// A box of screen units as device pixels.
PixelBox pixels(double x1, double y1, double x2, double y2) {
    return {static_cast<int>(px(x1)), static_cast<int>(py(y1)), static_cast<int>(px(x2)), static_cast<int>(py(y2))};
}
// The arrow head that marks a picked transition over its row: tip 8 above the row's top,
// 16 high and wide to each side.
PixelBox mark_of(double t, int row) {
    double top = 2920 - 160 * row + 80;
    return pixels(time_x(t) - 20, top + 4, time_x(t) + 20, top + 28);
}

// The display defaults of the runs: the whole run shown, the diagram's lower edge where the
// first command puts it (942, with 5 dialogue lines), and the four signals.
const char* const kDefaults = "DEFAULT VALUES 1\n0 1000 0 1000 0 1000 1 942 5\n0 A\n0 B\n0 N1\n0 Y\n";

struct Walk {
    std::string answers;
    std::string said;                   // what its dialogue shows on the way
    std::vector<PixelBox> kept;         // marks the command leaves on the diagram
    const char* why_kept = "";
    bool compared = true;               // false: the screen is left as it is on purpose
    double bottom = 942;                // the diagram's lower edge afterwards
};

std::map<int, Walk> walks() {
    std::map<int, Walk> w;
    auto set = [&w](int code, std::string answers, std::string said) {
        w[code].answers = std::move(answers);
        w[code].said = std::move(said);
    };
    const char* marks = "a picked transition stays marked by its arrow head until the next redraw";
    set(101, kARise, "Mean time: 100.50    +/- : 0.51   (St.dev: 0.25)\n");
    w[101].kept = {mark_of(100.5, 1)};
    w[101].why_kept = marks;
    set(102, kARise + kYRise, "Time diff: ");
    w[102].kept = {mark_of(100.5, 1), mark_of(170.8, 4)};
    w[102].why_kept = marks;
    set(103, kYRise, "\n      The transition 0 -> 1  at U2 pin Y signal Y");
    w[103].kept = {mark_of(170.8, 4)};
    w[103].why_kept = marks;
    // The curve of the distribution is drawn over the row of the transition.
    set(104, kARise, "");
    w[104].kept = {pixels(time_x(100.5) - 24, 2760, time_x(100.5) + 24, 2840), mark_of(100.5, 1)};
    w[104].why_kept = "the density curve and the mark of the picked transition stay until the next redraw";
    // Select signals: a component output in front of B; a bus of two bits (then Enter ends
    // the command); a row deleted; two rows swapped.
    set(201, pick(2000, row_middle(2)) + "type u1.y\n", "Signal name(s):\n\n100.0 % of total simulated time displayed.");
    set(202, pick(2000, row_middle(2)) + "type bus\ntype 2\ntype a\ntype b\ntype\n", "Bit(0) = ");
    set(203, pick(2000, row_middle(2)), "");
    w[203].compared = false;
    w[203].why_kept = "a single deletion hatches the row's name and leaves the diagram until the next redraw";
    set(205, pick(2000, row_middle(1)) + pick(2000, row_middle(3)), "");
    // Edit screen: a typed window and a window by two picks on the overview; a pan; a new
    // lower edge.
    set(302, pick(2000, 700) + "type 100, 500\n" + pick(time_x(100), 400) + pick(time_x(400), 400),
        "Time window (Start time, Stop time) = ");
    set(303, pick(time_x(300), 400), "");
    set(304, pick(2000, 1200), "");
    w[304].bottom = 1200;
    // Calculations: a margin between two transitions; the coverage and its last question.
    set(401, kARise + kYRise + "type 5\n", "Time margin = ");
    w[401].kept = {mark_of(100.5, 1), mark_of(170.8, 4)};
    w[401].why_kept = marks;
    set(402, "type\n", "All signals visible. Type carriage return to continue.");
    // Special in/out: each file by name, over an old file of that name (superseded).
    set(501, "type diag.pic\ntype y\n", "\ndiag.pic already exists. Supersede it?\n\nProducing: diag.pic (OK)\n");
    set(502, "type out\ntype y\n", "\nout.sti already exists, supersede it?\n\nProducing out.sti (OK)\n");
    set(504, "type stored.lst\ntype y\n", "\nstored.lst already exists, supersede it?\n\nProducing stored.lst (OK)\n");
    set(505, "type more.lst\n", "A is already a testpoint\n");
    return w;
}

struct Prepared {
    const MenuItem* item;
    std::unique_ptr<testutil::TempDir> dir;
    long leave_event;
};

// The middle of an item's box.
std::string item_pick(const MenuItem* i) {
    ResBox b = resstrip_box(i);
    return pick((b.left + b.right) / 2, (b.bottom + b.top) / 2);
}

// Calls f for each item of a list of the menu (1 the titles).
template <typename F>
void for_each_item(int list, F f) {
    const MenuRange& r = res_menu_ranges()[list - 1];
    for (int n = r.first; n <= r.last; ++n) f(&res_menu_items()[n]);
}

// The walk over the items of the lists first_list .. last_list (1 the titles): one table for
// all, run in two parts so that each stays short on a busy machine.
void walk_lists(int first_list, int last_list) {
    const std::map<int, Walk> table = walks();
    Scratch fixture;
    const MenuItem* leave = nullptr;   // the title "Edit screen"
    const MenuItem* redraw = nullptr;  // its "Redraw screen"
    for (int k = 1; k <= RES_MENU_LISTS; ++k)
        for_each_item(k, [&](const MenuItem* i) {
            if (i->code == 4) leave = i;
            if (i->code == 301) redraw = i;
        });
    ASSERT_TRUE(leave && redraw);

    std::vector<Prepared> prepared;
    std::vector<walkbatch::Job> jobs;
    for (int k = first_list; k <= last_list; ++k)
        for_each_item(k, [&](const MenuItem* i) {
            // A command is reached through its title, whose code is the list's number.
            std::string reach;
            if (k > 1)
                for_each_item(1, [&](const MenuItem* t) {
                    if (t->code == k) reach = item_pick(t);
                });
            reach += item_pick(i);
            auto found = table.find(i->code);
            std::string answers = found == table.end() ? "" : found->second.answers;
            std::string script = "type demo\ntype\n" + reach + answers + item_pick(leave);
            Prepared p{i, std::make_unique<testutil::TempDir>(), testutil::script_events(script)};
            for (int f = 0; kFixtureFiles[f]; ++f)
                testutil::write_file(p.dir->file(kFixtureFiles[f]), fixture.read(kFixtureFiles[f]));
            testutil::write_file(p.dir->file("cae.lgn"), kLocalNames);
            // The testpoints, and the layout that the first command gives anyway.
            testutil::write_file(p.dir->file("demo.tx"), kDefaults);
            testutil::write_file(p.dir->file("more.lst"), "TESTPOINTS\n0 A\n");
            for (const char* old : {"diag.pic", "out.sti", "stored.lst"}) testutil::write_file(p.dir->file(old), "old\n");
            EXPECT_LE(testutil::script_events(answers + item_pick(leave)), 20) << resstrip_label(i);
            jobs.push_back({p.dir->path(), "simresult", {},
                            script + "snap command.png\n" + item_pick(redraw) + "snap redrawn.png\n"});
            prepared.push_back(std::move(p));
        });
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);

    for (size_t k = 0; k < runs.size(); ++k) {
        const Prepared& p = prepared[k];
        const std::string label = resstrip_label(p.item);
        auto found = table.find(p.item->code);
        Walk w = found == table.end() ? Walk{} : found->second;
        if (p.item->code == RES_CODE_QUIT) {
            // QUIT ends the analysis: the display defaults are written and nothing is left
            // for the script.
            EXPECT_EQ(runs[k].run.exit_code, 0) << runs[k].run.err;
            EXPECT_TRUE(testutil::file_exists(p.dir->file("demo.tx")));
            continue;
        }
        EXPECT_EQ(testutil::walk_failure(runs[k], p.leave_event), "") << label;
        EXPECT_NE(runs[k].dialogue.find(w.said), std::string::npos) << label << " did not say " << w.said << "\n"
                                                                    << runs[k].dialogue;
        if (!w.compared) continue;
        // The diagram above its lower edge; the dialogue lines and the command strip lie below.
        std::vector<uint8_t> command = testutil::read_png_rgb(p.dir->file("command.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(p.dir->file("redrawn.png"));
        testutil::ScreenDiff d =
            testutil::screen_diff(command, redrawn, {0, static_cast<int>(py(w.bottom)) + 1, 1023, 767}, w.kept);
        EXPECT_EQ(d.count, 0) << label << ": " << d.count << " pixels differ from Redraw screen's, the first at " << d.x
                              << ", " << d.y << (*w.why_kept ? std::string(" (kept: ") + w.why_kept + ")" : "");
    }
}

// The titles, "Logic & timing" and "Select signals".
TEST(SimresultWalk, EveryItemOfTheTitlesTimingAndSelectionListsIsReachedAnsweredAndLeft) { walk_lists(1, 3); }

// "Edit screen", "Calculations" and "Special in/out".
TEST(SimresultWalk, EveryItemOfTheScreenCalculationAndFileListsIsReachedAnsweredAndLeft) {
    walk_lists(4, RES_MENU_LISTS);
}

}  // namespace
