// The command walk of the layout program: every item of its own menu table (a submenu item
// after a pick on the item that opens its menu) is run headless on a small board of
// components, tracks and a plane, given one answer of each kind it may ask for (a pick on the
// board, a typed value, a yes) and left as every command is left, with a pick on REDRAW. Each
// run must come back to the command loop, keep its dialogue bounded, end at the script's end
// without a sanitizer report, and leave a board picture equal to the one REDRAW rebuilds from
// the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pcb/commands/ptable.h"
#include "pcblayout_script.h"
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
// the pad, the track's end, the plane), a yes, a typed value and an empty line (it leaves a
// prompt that asks again after a value it refuses). Before each key the cursor moves off the
// board onto the message strip: the command loop puts the cursor back on the item last run, so
// a key typed there once the command is over would run it again.
const std::string kOffBoard = "move 700 690\n";
const std::string kAnswers =
    on_board(1000, 1000) + kOffBoard + "key Y\n" + kOffBoard + "type 0.5\n" + kOffBoard + "key ENTER\n";

// The same without the empty line, for commands where a key on the message strip asks for a
// net's name: the line would open that question again.
const std::string kAnswersNoEmptyLine = on_board(1000, 1000) + kOffBoard + "key Y\n" + kOffBoard + "type 0.5\n";
// A yes for each of n questions asked one after the other.
std::string yes_times(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key Y\n";
    return s;
}

// Two corners of a box around IC1, its track and the via, then a yes (to "Are you sure"), a
// value and an empty line: the group commands and the measures of two points.
const std::string kBox = on_board(900, 850) + on_board(1600, 1400) + kOffBoard + "key Y\n" + kOffBoard +
                         "type 0.5\n" + kOffBoard + "key ENTER\n";

// Items whose walk differs from the rest, and why.
struct Rule {
    const char* label;      // the item's label without trailing blanks
    int code;               // with the label, names the item
    std::string answers;    // in place of kAnswers (empty: kAnswers)
    bool run = true;        // false: the item is not walked
    std::vector<PixelBox> kept;   // board pixels the command may leave unlike a redraw
    const char* why;
};

// Screen boxes that a running command keeps over the drawing until the leaving pick closes
// them (forms and lists give back what lay under them when they close).
constexpr PixelBox kFormArea = {100, 70, 565, 663};     // the forms of the settings and footprints
constexpr PixelBox kNameList = {632, 120, 841, 575};    // LIBRARY's lists and Define's
constexpr PixelBox kFormatList = {305, 465, 535, 565};  // FORMAT's three formats
constexpr PixelBox kWholeDrawing = {0, 64, 862, 664};

const std::vector<Rule>& rules() {
    static const std::vector<Rule> r = {
        {"EXIT", 1, "", false, {}, "ends the program; its questions are walked by the files tests"},
        {"WORKING DEFAULTS", 1, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"POWER PLANES", 1, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"BOARD IDENT", 1, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"FORMAT", 7, "", true, {kFormatList}, "its list stays open until the leaving pick"},
        {"Place", 213, "key Y\n" + choice_pick(89, 14911) + choice_pick(89, 14911), true, {kWholeDrawing},
         "a pick on a slot of the choice area places that part (U1's footprint has no known kind); the drawing "
         "stays narrowed beside the choice area until the command ends"},
        {"Define", 201, on_board(1000, 1000) + "key N\ntype NOSUCH\n", true, {kFormArea, kNameList},
         "a key opens the prompt for a name; its form and list stay open until the leaving pick"},
        {"TEXT-new", 901,
         on_board(1000, 1000) + "pick 700 690\ntype 0.5\ntype 3.0, 1.0\n" + on_board(3000, 1000) + "key Y\n", true,
         {}, "a pick on the message strip asks for a free text, placed at typed coordinates"},
        {"NEW_pad-1", 220, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"-2", 221, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"-n", 222, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"NEW_flatpack", 223, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"NEW_edgeconnector", 226, "", true, {kFormArea}, "its form stays open until the leaving pick"},
        {"-all", 217, yes_times(4), true, {}, "four questions on the order of numbering"},
        {"-net", 309, kAnswersNoEmptyLine, true, {}, "a key asks for the net's label"},
        {"Rename", 319, kAnswersNoEmptyLine, true, {}, "a key asks for the old identity"},
        {"Highlight", 329, kAnswersNoEmptyLine, true, {}, "a key asks for the net's name"},
        {"Cleanup", 323, "key Y\nkey N\n" + on_board(1250, 1000), true, {},
         "a full check, then the \"Pick track\" mode, answered with a pick on the track"},
        {"Conn. status", 1002, "key N\nkey Y\n", true, {},
         "no to \"Colour trace\" (its colours show the report and go at a redraw), yes to the report file"},
        {"Power connections", 1006, "key N\nkey Y\n", true, {},
         "no to \"Colour trace\" (its colours show the report and go at a redraw), yes to the report file"},
        {"-group", 216, kBox, true, {}, "a box of two corners"},
        {"Auto erase", 228, "", true, {kWholeDrawing},
         "the components it may erase stay highlighted while it waits for picks"},
        {"-grp", 310, kBox, true, {}, "a box of two corners"},
        {"-group", 308, kBox, true, {}, "a box of two corners"},
        {"-group", 306, kBox, true, {}, "a box of two corners"},
        {"ROUTE-part", 330, kBox, true, {{208, 231, 354, 347}},
         "a box of two corners; the routing area stays marked in XOR while the command runs"},
        {"Polygon", 912,
         on_board(500, 2000) + on_board(800, 2000) + on_board(800, 2300) + kOffBoard + "key Y\n" + kOffBoard +
             "type 0.5\n" + kOffBoard + "key ENTER\n" + "move " + std::to_string(std::lround(863.16 * 974.26 / 4308.52)) +
             " " + std::to_string(std::lround(63.92 + 600.82 * 2320.0 / 3000.0)) + "\n",
         true, {{125, 458, 220, 535}},
         "three points; the line's edges and the rubber band to the cursor (moved next to the last point) are "
         "drawn in XOR until the leaving pick stores the line"},
        {"-group", 910, kBox, true, {}, "a box of two corners"},
        {"Distance", 601, kBox, true, {}, "two points"},
        {"Angle", 603, on_board(900, 850) + kBox, true, {}, "three points"},
        {"LIST-all", 1103, "", true, {kNameList}, "its list stays open until the leaving pick"},
        {"-content", 1104, "", true, {kNameList}, "its list stays open until the leaving pick"},
    };
    return r;
}

std::string trimmed(const char* label) {
    std::string s = label ? label : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const Rule* rule_for(const MenuItem& item) {
    const std::string label = trimmed(item.label);
    for (const Rule& r : rules())
        if (label == r.label && item.code == r.code) return &r;
    return nullptr;
}

// The item every walk leaves by.
constexpr int kRedrawItem = 2;

// The items of the table that the walk runs: every item with a label and a code, but REDRAW
// (the leaving pick of every run) and those the rules leave out, in table order.
std::vector<int> walked_items(int menu) {
    const MenuItem* items = pcb_menu_items();
    const MenuRange range = pcb_menu_ranges()[menu - 1];
    std::vector<int> out;
    if (menu > 1 && range.first == 0 && range.last == 0) return out;   // an empty menu
    for (int i = range.first; i <= range.last; ++i) {
        const MenuItem& it = items[i];
        if (it.code <= 0 || trimmed(it.label).empty() || i == kRedrawItem) continue;
        const Rule* rule = rule_for(it);
        if (rule && !rule->run) continue;
        out.push_back(i);
    }
    return out;
}

// The main item that opens menu m (2..PCB_MENUS), or -1. FORMAT carries the code 7 of an
// empty menu and opens none.
int opener_of(int menu) {
    const MenuItem* items = pcb_menu_items();
    const MenuRange main = pcb_menu_ranges()[0];
    for (int i = main.first; i <= main.last; ++i)
        if (items[i].code == menu && menu != 7) return i;
    return -1;
}

// One shard of the walk: the items of one menu, a long menu cut into parts of at most
// kShardItems items, so that ctest runs the parts side by side and each part stays short.
constexpr size_t kShardItems = 8;
struct Shard {
    std::string name;   // the menu's opener ("Main" for the main menu), with the part's number
    int menu;
    std::vector<int> items;
};

// How gtest (and ctest's list of tests) shows a shard: the table numbers of its items.
void PrintTo(const Shard& s, std::ostream* os) {
    *os << "items";
    for (int i : s.items) *os << ' ' << i;
}

std::string test_name(const std::string& label) {
    std::string out;
    for (char c : label) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

std::vector<Shard> shards() {
    std::vector<Shard> out;
    for (int m = 1; m <= PCB_MENUS; ++m) {
        const std::vector<int> items = walked_items(m);
        if (items.empty()) continue;
        const int opener = m == 1 ? -1 : opener_of(m);
        const std::string menu = m == 1 ? "Main" : opener < 0 ? "Menu" + std::to_string(m)
                                                              : test_name(trimmed(pcb_menu_items()[opener].label));
        const size_t parts = (items.size() + kShardItems - 1) / kShardItems;
        for (size_t p = 0; p < parts; ++p) {
            Shard s;
            s.name = parts == 1 ? menu : menu + "_" + std::to_string(p + 1);
            s.menu = m;
            // Parts of nearly equal size, in table order.
            for (size_t k = p * items.size() / parts; k < (p + 1) * items.size() / parts; ++k) s.items.push_back(items[k]);
            out.push_back(s);
        }
    }
    return out;
}

// The drawing area of the screen (README, "The layout editor's screen").
constexpr PixelBox kDrawing = {0, 64, 862, 664};

// A rule that excludes the whole drawing leaves nothing to compare: no snapshot is taken.
bool compares_screen(const Rule* rule) {
    if (!rule) return true;
    for (const PixelBox& b : rule->kept)
        if (b.x1 <= kDrawing.x1 && b.y1 <= kDrawing.y1 && b.x2 >= kDrawing.x2 && b.y2 >= kDrawing.y2) return false;
    return true;
}

class PcblayoutWalk : public ::testing::TestWithParam<Shard> {
protected:
    void SetUp() override {
        lay_out_walk_board(template_);
    }
    // A fresh working directory with the design and the board.
    void lay_out(const testutil::TempDir& dir) const {
        for (const auto& entry : std::filesystem::directory_iterator(template_.path()))
            std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    }
    testutil::TempDir template_;
};

TEST_P(PcblayoutWalk, EveryMenuItemIsReachedAnsweredAndLeft) {
    const Shard& shard = GetParam();
    const MenuItem* items = pcb_menu_items();
    const MenuItem& redraw = items[kRedrawItem];
    ASSERT_EQ(trimmed(redraw.label), "REDRAW");
    const int opener = shard.menu == 1 ? -1 : opener_of(shard.menu);
    ASSERT_TRUE(shard.menu == 1 || opener >= 0) << "no item opens menu " << shard.menu;

    // CAE_WALK_ITEMS="4,22" walks only those items of the table (while mending one).
    std::vector<int> only;
    if (const char* v = std::getenv("CAE_WALK_ITEMS")) {
        std::stringstream in(v);
        for (std::string n; std::getline(in, n, ',');) only.push_back(std::stoi(n));
    }
    for (int i : shard.items) {
        if (!only.empty() && std::find(only.begin(), only.end(), i) == only.end()) continue;
        const MenuItem& it = items[i];
        const Rule* rule = rule_for(it);
        SCOPED_TRACE("item " + std::to_string(i) + " \"" + trimmed(it.label) + "\" (" + std::to_string(it.code) + ")");
        const bool compare = compares_screen(rule);
        std::string script = kBackupNo;
        if (opener >= 0) script += item(items[opener].row, items[opener].column);
        script += item(it.row, it.column);
        script += rule && !rule->answers.empty() ? rule->answers : kAnswers;
        if (compare) script += "snap after.png\n";
        script += item(redraw.row, redraw.column);
        const long leave = testutil::script_events(script);
        if (compare) script += "snap redraw.png\n";

        testutil::TempDir dir;
        lay_out(dir);
        const testutil::WalkRun w = testutil::run_walk(dir, "pcblayout", {}, script, {}, 30);
        const std::string failure = testutil::walk_failure(w, leave);
        EXPECT_EQ(failure, "") << "dialogue tail: " << w.dialogue.substr(w.dialogue.size() > 600 ? w.dialogue.size() - 600 : 0);
        if (!failure.empty() || !compare) continue;
        const std::vector<uint8_t> after = testutil::read_png_rgb(dir.file("after.png"));
        const std::vector<uint8_t> rebuilt = testutil::read_png_rgb(dir.file("redraw.png"));
        const testutil::ScreenDiff d =
            testutil::screen_diff(after, rebuilt, kDrawing, rule ? rule->kept : std::vector<PixelBox>{});
        EXPECT_EQ(d.count, 0) << "the board after the command differs from its redraw at (" << d.x << ", " << d.y
                              << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, PcblayoutWalk, ::testing::ValuesIn(shards()),
                         [](const ::testing::TestParamInfo<Shard>& info) { return info.param.name; });

// The shards together take every item of the table once, but the title, REDRAW and the items
// the rules leave out; every rule names an item of the table.
TEST(PcblayoutWalkTable, ShardsTakeEveryItemOnceAndEveryRuleNamesAnItem) {
    const MenuItem* items = pcb_menu_items();
    std::vector<int> sharded;
    for (const Shard& s : shards()) {
        EXPECT_LE(s.items.size(), kShardItems) << s.name;
        sharded.insert(sharded.end(), s.items.begin(), s.items.end());
    }
    std::vector<int> expected;
    for (int i = 0; i < PCB_MENU_ITEMS; ++i) {
        if (items[i].code <= 0 || trimmed(items[i].label).empty() || i == kRedrawItem) continue;
        const Rule* rule = rule_for(items[i]);
        if (rule && !rule->run) continue;
        expected.push_back(i);
    }
    std::sort(sharded.begin(), sharded.end());
    EXPECT_EQ(sharded, expected);
    for (const Rule& r : rules()) {
        bool found = false;
        for (int i = 0; i < PCB_MENU_ITEMS; ++i)
            if (trimmed(items[i].label) == r.label && items[i].code == r.code) found = true;
        EXPECT_TRUE(found) << "no item \"" << r.label << "\" (" << r.code << ")";
    }
}

}  // namespace
