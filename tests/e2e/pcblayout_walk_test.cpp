// The command walk of the layout program: every item of its own menu table (a submenu item
// after a pick on the item that opens its menu) is run headless on a small board of
// components, tracks and a plane, given one answer of each kind it may ask for (a pick on the
// board, a typed value, a yes) and left as every command is left, with a pick on REDRAW. Each
// run must come back to the command loop, keep its dialogue bounded, end at the script's end
// without a sanitizer report, and leave a board picture equal to the one REDRAW rebuilds from
// the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pcb/commands/ptable.h"
#include "pcblayout_script.h"
#include "tests/pcb/netlist/libbuild.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace pcbscript;
using testutil::PixelBox;

// The board: allkinds.pcb (components IC1, U5 and U7, an edge connector, track T1 from IC1's
// pad 1 to a via, texts and the plane G1 over nearly all of it) on the 4000 x 3000 board. The
// design "walk" adds two unplaced parts: U1 of a footprint of no known kind (ODD) and U2 of
// DIL8, both from the footprint library fplib.
constexpr double kBoardW = 4000, kBoardH = 3000;

std::string on_board(double x, double y) { return board_pick(x, y, kBoardW, kBoardH); }

// One answer of each kind: a pick on IC1's pad 1 (an element of nearly every kind lies there:
// the pad, the track's end, the plane), a typed value, and a yes.
const std::string kAnswers = on_board(1000, 1000) + "type 0.5\n" + "key Y\n";

// Items whose walk differs from the rest, and why.
struct Rule {
    const char* label;      // the item's label without trailing blanks
    int code;               // with the label, names the item
    std::string answers;    // in place of kAnswers
    bool run = true;        // false: the item is not walked
    std::vector<PixelBox> kept;   // board pixels the command may leave unlike a redraw
    const char* why;
};

// Place's choice area shows U1 (ODD, 100 x 100 with its margin) in the top left slot.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> r = {
        {"EXIT", 1, "", false, {}, "ends the program; its questions are walked by the files tests"},
        {"Place", 213, "key Y\n" + choice_pick(89, 14961) + choice_pick(89, 14961), true, {},
         "a pick on a slot of the choice area places that part (U1's footprint has no known kind)"},
    };
    return r;
}

const Rule* rule_for(const MenuItem& item) {
    std::string label = item.label ? item.label : "";
    while (!label.empty() && label.back() == ' ') label.pop_back();
    for (const Rule& r : rules())
        if (label == r.label && item.code == r.code) return &r;
    return nullptr;
}

std::string trimmed(const char* label) {
    std::string s = label ? label : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The drawing area of the screen (README, "The layout editor's screen").
constexpr PixelBox kDrawing = {0, 64, 862, 664};

class PcblayoutWalk : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(template_.path());
        write_footprint_design("walk", {{"ODDT", {"ODD"}}, {"DIPT", {"DIL8"}}}, "fplib");
        std::filesystem::current_path(here);
        std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), template_.file("fplib.pcs"));
        testutil::write_file(template_.file("walk.pcb"), testutil::read_file(testutil::fixture("pcb/allkinds.pcb")));
        testutil::write_file(template_.file("def1.tmp"), handover("walk"));
        testutil::write_file(template_.file("cae.lgn"), local_names());
    }
    // A fresh working directory with the design and the board.
    void lay_out(const testutil::TempDir& dir) const {
        for (const auto& entry : std::filesystem::directory_iterator(template_.path()))
            std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    }
    testutil::TempDir template_;
};

TEST_F(PcblayoutWalk, EveryMenuItemIsReachedAnsweredAndLeft) {
    const MenuItem* items = pcb_menu_items();
    const MenuRange* ranges = pcb_menu_ranges();
    // The main item that opens each submenu.
    std::map<int, const MenuItem*> opener;
    for (int i = ranges[0].first; i <= ranges[0].last; ++i)
        if (items[i].code >= 2 && items[i].code <= PCB_MENUS && items[i].code != 7) opener[items[i].code] = &items[i];
    const MenuItem& redraw = items[2];
    ASSERT_EQ(trimmed(redraw.label), "REDRAW");

    int walked = 0;
    for (int m = 1; m <= PCB_MENUS; ++m) {
        const MenuRange range = ranges[m - 1];
        if (m > 1 && range.first == 0 && range.last == 0) continue;   // an empty menu
        for (int i = range.first; i <= range.last; ++i) {
            const MenuItem& it = items[i];
            const std::string label = trimmed(it.label);
            if (it.code <= 0 || label.empty() || &it == &redraw) continue;
            const Rule* rule = rule_for(it);
            if (rule && !rule->run) continue;
            SCOPED_TRACE("item " + std::to_string(i) + " \"" + label + "\" (" + std::to_string(it.code) + ")");
            std::string script = kBackupNo;
            if (m > 1) {
                ASSERT_TRUE(opener.count(m)) << "no item opens menu " << m;
                script += item(opener[m]->row, opener[m]->column);
            }
            script += item(it.row, it.column);
            script += rule && !rule->answers.empty() ? rule->answers : kAnswers;
            script += "snap after.png\n";
            script += item(redraw.row, redraw.column);
            const long leave = testutil::script_events(script);
            script += "snap redraw.png\n";

            testutil::TempDir dir;
            lay_out(dir);
            const testutil::WalkRun w = testutil::run_walk(dir, "pcblayout", {}, script, {}, 30);
            ++walked;
            const std::string failure = testutil::walk_failure(w, leave);
            EXPECT_EQ(failure, "") << "dialogue tail: " << w.dialogue.substr(w.dialogue.size() > 600 ? w.dialogue.size() - 600 : 0);
            if (!failure.empty()) continue;
            const std::vector<uint8_t> after = testutil::read_png_rgb(dir.file("after.png"));
            const std::vector<uint8_t> rebuilt = testutil::read_png_rgb(dir.file("redraw.png"));
            const testutil::ScreenDiff d =
                testutil::screen_diff(after, rebuilt, kDrawing, rule ? rule->kept : std::vector<PixelBox>{});
            EXPECT_EQ(d.count, 0) << "the board after the command differs from its redraw at (" << d.x << ", " << d.y
                                  << ")";
        }
    }
    // Every item of the table but the title, REDRAW and those the rules leave out was walked.
    int items_with_labels = 0;
    for (int i = 0; i < PCB_MENU_ITEMS; ++i)
        if (items[i].code > 0 && !trimmed(items[i].label).empty()) ++items_with_labels;
    int left_out = 1;   // REDRAW, the leaving pick of every run
    for (const Rule& r : rules())
        if (!r.run) ++left_out;
    EXPECT_EQ(walked, items_with_labels - left_out);
}

}  // namespace
