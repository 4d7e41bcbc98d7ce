// The command walk of the stimuli editor: every item of its own menu tables (the submenus'
// after their menu is opened) reached in a run of its own on the demo stimuli (CLK and EN),
// answered once in each way it asks (picks, typed values, yes/no, form rows), and left with
// a pick on REDRAW. Each run must come back to the command loop at that pick with a bounded
// dialogue, no sanitizer report and the script's end reported; and the drawing area shown
// right after the command must be what REDRAW draws from the data.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/editor/menu.h"
#include "pixels.h"
#include "simulation/stimedit/commands.h"
#include "simulation/walk_batch.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace sepx;
using testutil::PixelBox;


// A pick on an item of the table: on its label, 10 units right of its left edge.
std::string item_pick(const MenuItem& item) { return menu(item.row, item.column + 10); }

// What a run does besides picking its item: before the item (a state the command needs)
// and after it (its answers).
struct Walk {
    std::string before;
    std::string answers;
    // What the command's own dialogue shows on the way (its prompt or answer), or a file
    // it writes: the answers reached it.
    std::string said;
    std::string wrote;
    // Parts of the drawing area that differ with reason right after the command (device
    // pixels): a list or the XOR curve the command shows while it waits.
    std::vector<PixelBox> kept;
    const char* why_kept = "";
};

// The list of the stimuli while Select, Delete or Rename waits: from NDC (0.14, 0.66) down
// 0.025 a line (five at most here) and 0.13 across.
const PixelBox kListBox{140, 520, 290, 680};

std::map<int, Walk> walks() {
    const MenuItem* items = se_menu_items();
    std::map<int, Walk> w;
    auto set = [&w](int i, std::string answers, std::string said) {
        w[i].answers = std::move(answers);
        w[i].said = std::move(said);
    };
    // WORKING DEFAULTS: the mode toggled, a deviation typed, the initial value stepped, OK.
    set(3, form_row(0, 0.27, 0.45) + form_row(1, 0.27, 0.45) + "type 2\n" + form_row(2, 0.27, 0.45) +
               form_ok(3, 0.27, 0.45),
        "\nStandard deviation = ");
    // EXIT with the stimuli modified (a new maximum time): no to saving it, no to leaving
    // (its questions stand in boxes, not in the dialogue window).
    w[4].before = "pick 500 12\ntype 2000\n";
    w[4].answers = "key N\nkey N\n";
    // STIMULI
    set(10, "type ab\n", "\nStimuli = \nStimuli = ");
    w[11] = {"", list_line(1) + "type fresh\n", "\nSelect stimuli!\nStimuli = ", "", {kListBox},
             "the list of the stimuli stands while Select waits"};
    set(12, "type copied\n", "\nNew stimuli identity = ");
    w[13] = {"", list_line(0), "\nSelect stimuli!\nSelect stimuli!", "", {kListBox},
             "the list of the stimuli stands while Delete waits"};
    w[14] = {"", list_line(0) + "type renamed\n", "\nPick stimuli\nNew name = ", "", {kListBox},
             "the list of the stimuli stands while Rename waits"};
    w[15].wrote = "demo.sif";
    set(16, "type one\n", "\n<1>: Stimuli name = ");
    w[16].wrote = "one.sif";
    // SIGNAL
    set(17, message_area() + "type C\n", "\nSignal name(s) = ");
    set(18, names(band(4)), "\nPick signal to delete\nPick signal to delete");
    set(19, names(band(2)) + names(band(8)), "\nPick new position\nPick signal to move");
    set(20, names(band(2)) + "type CK\n", "\nSignal name = ");
    set(22, names(band(2)), "\nPick signal to hide\nPick signal to hide");
    // Display: CLK hidden first.
    w[23].before = item_pick(items[6]) + item_pick(items[22]) + names(band(2));
    set(23, names(band(2)), "\nPick signal to display\nPick signal to display");
    set(24, names(band(2)) + "type 2\nkey Y\n", "\nCurrent standard deviation = 1.000000, New = ");
    // TRANSITION
    for (int i = 25; i <= 29; ++i) set(i, clk(450), "\nPick position for the transition\nPick position");
    set(30, clk(300), "\nPick transition to delete\nPick transition to delete");
    set(31, en(250), "\nPick signal\nPick signal");
    set(32, clk(150) + en(350), "\nDigitize the opposite corner.\nDigitize the first corner");
    set(33, form_row(0) + "type CLK\n" + form_row(1) + "type 3\n" + form_row(3) + form_ok(7),
        "\nTotal number of clock periods (max 5000) = ");
    set(34, form_row(0) + names(band(2)) + names(band(4)) + form_row(2) + "type 10\n" + form_row(3) + "type 4\n" +
                form_ok(7),
        "\nTotal number of count steps (max 5000) = ");
    set(35, form_row(0) + names(band(2)) + names(band(4)) + form_row(2) + "type 10\n" + form_row(3) + "type 4\n" +
                form_row(5) + form_ok(6),
        "\nTotal number of shifts (max 5000) = ");
    set(36, clk(100), "\nTransition 0 -> 1,  Time = 100.000000,  St. dev = 1.000000");
    set(37, clk(100) + form_row(0) + form_row(1) + "type 120\n" + form_ok(3), "\nMean time = ");
    set(38, clk(100) + clk(150), "\nPick transition\nPick transition");
    set(39, clk(80) + en(220) + clk(100) + clk(120), "\nPick reference transition\nDigitize the first corner");
    set(40, clk(100) + clk(150), "\nPick transition\nPick transition");
    set(41, clk(150) + en(150) + clk(200) + clk(220), "\nPick reference transition\nDigitize the first signal");
    set(42, clk(80) + clk(220) + clk(100) + clk(350), "\nPick reference transition\nDigitize the first corner");
    w[43] = {"", clk(100), "\nPick transition\nPick transition", "", {{265, 645, 290, 676}},
             "Show distribution keeps its XOR curve while it waits"};
    // UTILITIES: Time_origin asks for its pick only while the time display is on.
    set(44, clk(100) + clk(300), "\nDelta t = 200.000000 ns");
    set(45, clk(100), "\nTime = 100.000000 ns");
    w[48].before = item_pick(items[8]) + item_pick(items[46]);
    set(48, clk(150), "\nDigitise the new origin!\nDigitise the new origin!");
    // GRID
    set(49, "type 50\n", "\nCurrent grid pitch = 50.000000\nNew = ");
    set(50, clk(100) + message_area() + "type 20\n", "\nCurrent grid origin = 100.000000\nNew = ");
    return w;
}

// The menu (1 the main menu, 2 to SE_MENUS the submenus) whose range holds an item.
int menu_of(int index) {
    const MenuRange* ranges = se_menu_ranges();
    for (int m = 1; m <= SE_MENUS; ++m)
        if (index >= ranges[m - 1].first && index <= ranges[m - 1].last) return m;
    return 0;
}

// The opener of the submenu that holds an item (0 for the main menu's items).
int opener_of(int index) {
    const MenuItem* items = se_menu_items();
    const MenuRange* ranges = se_menu_ranges();
    int m = menu_of(index);
    if (m < 2) return 0;
    for (int i = ranges[0].first; i <= ranges[0].last; ++i)
        if (items[i].code == m) return i;
    return 0;
}

struct Prepared {
    int index;
    std::unique_ptr<testutil::TempDir> dir;
    long leave_event;
};

// The walk over the items of the menus first_menu .. last_menu: one table for all, run in
// two parts so that each stays short on a busy machine.
void walk_menus(int first_menu, int last_menu) {
    const MenuItem* items = se_menu_items();
    const std::map<int, Walk> table = walks();
    const std::string demo = testutil::read_file(testutil::fixture("simulation/stimedit/demo.gsd"));
    const std::string ab = testutil::read_file(testutil::fixture("simulation/stimedit/ab.gsd"));
    const MenuItem& redraw = items[1];
    const std::string start = backup_no() + item_pick(items[5]) + item_pick(items[10]) + "type demo\n";

    std::vector<Prepared> prepared;
    std::vector<walkbatch::Job> jobs;
    for (int i = 1; i < SE_MENU_ITEMS; ++i) {
        const MenuItem& it = items[i];
        if (it.code <= 0) continue;
        const int m = menu_of(i);
        EXPECT_NE(m, 0) << "item " << i << " \"" << it.label << "\" lies in no menu's range";
        if (m < first_menu || m > last_menu) continue;
        auto found = table.find(i);
        Walk w = found == table.end() ? Walk{} : found->second;
        std::string reach = w.before;
        if (int opener = opener_of(i)) reach += item_pick(items[opener]);
        reach += item_pick(it);
        std::string command = start + reach + w.answers;
        std::string script = command + "snap command.png\n" + item_pick(redraw);
        Prepared p{i, std::make_unique<testutil::TempDir>(), testutil::script_events(script)};
        testutil::write_file(p.dir->file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n");
        testutil::write_file(p.dir->file("demo.gsd"), demo);
        testutil::write_file(p.dir->file("ab.gsd"), ab);
        // The item's own dialogue is short: the loop is back within 20 events of its pick.
        EXPECT_LE(testutil::script_events(w.answers + item_pick(redraw)), 20) << it.label;
        jobs.push_back({p.dir->path(), "stimedit", {}, script + "snap redrawn.png\n"});
        prepared.push_back(std::move(p));
    }
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs);

    // The drawing area left of the menu: the signal areas, axes and name box below the
    // dialogue strip (y 0 .. 695), and the control panel above it (y 741 .. 767).
    const PixelBox drawing{0, 0, 862, 767};
    const PixelBox dialogue_strip{0, 696, 862, 740};
    for (size_t k = 0; k < runs.size(); ++k) {
        const Prepared& p = prepared[k];
        const MenuItem& it = items[p.index];
        std::string why = testutil::walk_failure(runs[k], p.leave_event);
        EXPECT_EQ(why, "") << "item " << p.index << " \"" << it.label << "\"";
        auto found = table.find(p.index);
        if (found != table.end()) {
            const Walk& w = found->second;
            EXPECT_NE(runs[k].dialogue.find(w.said), std::string::npos)
                << "item " << p.index << " \"" << it.label << "\" did not say " << w.said << "\n" << runs[k].dialogue;
            if (!w.wrote.empty()) {
                EXPECT_TRUE(testutil::file_exists(p.dir->file(w.wrote))) << it.label << ": " << w.wrote;
            }
        }
        std::vector<uint8_t> command = testutil::read_png_rgb(p.dir->file("command.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(p.dir->file("redrawn.png"));
        std::vector<PixelBox> excluded = {dialogue_strip};
        if (found != table.end())
            for (const PixelBox& b : found->second.kept) excluded.push_back(b);
        testutil::ScreenDiff d = testutil::screen_diff(command, redrawn, drawing, excluded);
        EXPECT_EQ(d.count, 0) << "item " << p.index << " \"" << it.label << "\": " << d.count
                              << " pixels differ from REDRAW's, the first at " << d.x << ", " << d.y
                              << (found != table.end() && *found->second.why_kept
                                      ? std::string(" (kept: ") + found->second.why_kept + ")"
                                      : std::string());
    }
}

TEST(StimeditWalk, EveryItemOfTheMainStimuliAndSignalMenusIsReachedAnsweredAndLeft) { walk_menus(1, 3); }

TEST(StimeditWalk, EveryItemOfTheTransitionUtilitiesAndGridMenusIsReachedAnsweredAndLeft) { walk_menus(4, SE_MENUS); }

}  // namespace
