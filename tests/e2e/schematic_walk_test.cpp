// The command walk of the schematic: every item of the program's own menu tables reached from
// its menu, answered once in each way it asks (a pick on the page, a typed value, a yes/no),
// and left as every command is left, by a pick on REDRAW. Each item must bring the program
// back to its command loop at that pick, with its dialogue bounded, no sanitizer report and the
// script's end reported; and what it drew as it went must be what a full Redraw builds from the
// data, on the page area of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/commands/commands.h"
#include "schematic/library/libfiles.h"
#include "schematic_script.h"
#include "testutil/png_read.h"
#include "testutil/walk.h"

namespace {

using namespace schscript;
using testutil::PixelBox;

// ---- What the walk picks ---------------------------------------------------------------------
//
// The fixture is the kernel tests' design DEMO, its page 1 shown whole on the A3 format. Page
// points (row, column) of its parts, connections and texts:
const std::string kR1 = page(40.4, 31);          // R1, RESISTOR, at (40, 30)
const std::string kR1Pin1 = page(40.5, 29.6);    // R1's pin 1, from (40.5, 30) to (40.5, 29)
const std::string kR1Type = page(39.1, 31);      // R1's type text under its body
const std::string kU1 = page(51, 51.5);          // U1, the design's macro BLOCK, at (50, 50)
const std::string kIc1 = page(11, 21);           // IC1/1, a 74LS00 gate, at (10, 20)
const std::string kJ1 = page(11, 60.5);          // J1, CONN4, at (10, 60)
const std::string kOut = page(44.5, 40);         // a line of the connection OUT
const std::string kOutPin = page(51, 54);        // the end of U1's pin OUT, on OUT
const std::string kClkCorner = page(15.5, 26.5); // a corner of CLK's route
const std::string kOutName = page(46.3, 58);     // OUT's identity text
const std::string kClk = page(15.5, 60);         // a line of CLK
const std::string kBus = page(11, 64.5);         // the bus DBUS's line
const std::string kBreakout = page(10.5, 64.5);  // the outer end of DBUS's breakout to J1 pin 1
const std::string kText = page(75.5, 7);         // the page text "DEMO BOARD"
const std::string kNumbered = page(82.5, 6);     // page 1's page-numbered text "MAIN SHEET"
const std::string kFree = page(30, 90);          // empty places
const std::string kFree2 = page(65, 20);
const std::string kYes = "key Y\n";
const std::string kNo = "key N\n";
std::string typed(const std::string& text) { return "type " + text + "\n"; }
std::string answered(const std::string& text) { return kAnswerArea + typed(text); }

// A box of the page (rows and columns) on the screen.
PixelBox page_box(double row0, double column0, double row1, double column1) {
    return PixelBox{static_cast<int>(14.4 + 7.193 * column0), static_cast<int>(7.191 * row0),
                    static_cast<int>(14.4 + 7.193 * column1 + 1), static_cast<int>(7.191 * row1 + 1)};
}

// The screen: the page area, and what some commands show over it while they wait.
const PixelBox kPageArea{0, 0, 862, 609};
const PixelBox kMacroList{41, 480, 818, 598};
const PixelBox kLibraryList{563, 348, 818, 465};
const PixelBox kPageList{307, 204, 552, 573};
const PixelBox kConfigList{307, 481, 552, 573};
const PixelBox kLibraryNames{307, 123, 552, 573};
const char* kListsWait = "the command shows its pick lists while it waits";
// The cursor readout of SET XY_Monitor: at the page's upper right, and where XY_display put it.
const PixelBox kReadout{740, 575, 820, 592};
const PixelBox kReadoutMoved{170, 462, 240, 480};
const char* kReadoutFollows = "the cursor readout shows the cursor's place while the program waits for a pick";
const std::string kSet = menu(1550);
const std::string kSymbolEditor = menu(1650);

// One item of the walk: found in the command table by its code and label (trailing blanks
// dropped). The walk runs the items in the table's order, several in one run of the program
// from the fixture, each started afresh where it asks for it.
struct WalkEntry {
    int code;
    std::string label;
    std::string answers;                 // after the item is picked
    std::string setup;                   // before its menu is opened
    bool fresh = false;                  // begins a run of its own from the fixture
    std::vector<PixelBox> excluded;      // screen differences that are intended...
    std::string why;                     // ...and why
    bool holes = false;                  // undrawing in the background colour leaves holes

    WalkEntry(int c, const char* l, std::string a = "") : code(c), label(l), answers(std::move(a)) {}
    WalkEntry&& before(std::string s) && {
        setup = std::move(s);
        return std::move(*this);
    }
    WalkEntry&& new_run() && {
        fresh = true;
        return std::move(*this);
    }
    WalkEntry&& except(std::vector<PixelBox> boxes, const char* reason) && {
        excluded = std::move(boxes);
        why = reason;
        return std::move(*this);
    }
    // A part or connection drawn anew is first undrawn in the background colour, and with it
    // the pixels of others it covered (wire ends at pins, crossings of wires): small holes
    // until those are drawn again.
    WalkEntry&& undraws() && {
        holes = true;
        return std::move(*this);
    }
};

const std::vector<WalkEntry>& walk_table() {
    static const std::vector<WalkEntry> table = {
        // ---- The main menu.
        WalkEntry(1, ""),               // the banner: a hit that runs nothing
        WalkEntry(1, "FETCH DESIGN"),   // a design is being edited: refused with a message
        WalkEntry(1, "REDRAW"),
        WalkEntry(1, "Redraw"),
        WalkEntry(1, "WORKING DEFAULTS", defaults_row(0) + kDefaultsOk),
        // A modified design (R1's identity switched off first) asks: not saved, and not sure
        // either.
        WalkEntry(1, "EXIT", kNo + kNo).before(kComponent + menu(800, 3077.4) + kR1).undraws(),
        WalkEntry(2, "COMPONENT"),
        WalkEntry(4, "CONNECTION"),
        WalkEntry(3, "BUS"),
        WalkEntry(5, "LIBRARY"),
        WalkEntry(6, "MACRO"),
        WalkEntry(7, "PAGE").except({kPageList}, kListsWait),
        WalkEntry(12, "TEXT & LINES"),
        WalkEntry(8, "SET"),
        WalkEntry(11, "INPUT / OUTPUT"),
        WalkEntry(10, "FORMAT", format_entry(1)),

        // ---- COMPONENT: 74LS00's four gates lined up, the first picked and dropped.
        WalkEntry(201, "Define", answered("74LS00") + kYes + page(71, 112) + kFree)
            .new_run().except({kMacroList, kLibraryList}, kListsWait),
        WalkEntry(223, "Redefine", kR1 + typed("RESISTOR") + answered("R1") + typed("RESISTOR")).undraws(),
        WalkEntry(206, "Reallocate", kIc1 + typed("R1") + kIc1 + typed("IC1")),
        WalkEntry(207, "Rename", kR1 + typed("R9") + answered("R9") + typed("R1")).undraws(),
        WalkEntry(209, "Change parameter", kIc1 + typed("FAST")).undraws(),
        WalkEntry(210, "Highlight", kR1 + answered("IC2") + answered("R1")),
        WalkEntry(211, "Identity-ON", kR1).undraws(),
        WalkEntry(212, "-OFF", kR1).undraws(),
        WalkEntry(213, "Type-ON", kR1).undraws(),
        WalkEntry(214, "-OFF", kR1).undraws(),
        WalkEntry(215, "Parameter-ON", kR1).undraws(),
        WalkEntry(216, "-OFF", kR1).undraws(),
        // Each part turned by one of these turns alike in all four directions only about its
        // origin: the next turn takes another part.
        WalkEntry(204, "Move", kR1 + kFree).undraws(),
        WalkEntry(205, "Move group", kIc1 + page(8, 17) + page(8, 25) + page(24, 25) + page(24, 17) + page(8, 17) +
                                         kFree2)
            .undraws(),
        WalkEntry(202, "Erase", kU1).undraws(),

        WalkEntry(208, "Mirror", kR1).new_run().undraws(),
        WalkEntry(217, "Rot+90", kIc1).undraws(),
        WalkEntry(218, "Rot-90", kJ1).undraws(),
        WalkEntry(219, "Rotate-n", kU1 + typed("400") + typed("45")).undraws(),
        WalkEntry(220, "+1", kU1).undraws(),
        WalkEntry(221, "-1", kU1).undraws(),
        WalkEntry(222, "Scale", kU1 + typed("0") + typed("2")).undraws(),
        // ---- CONNECTION: OUT (picked by a line or by U1's pin OUT, which stays where routes
        // change), CLK, and the pins of IC1. Re-routing all comes last.
        WalkEntry(429, "Route-aut").new_run(),
        WalkEntry(430, "Man"),
        WalkEntry(431, "OFF"),
        WalkEntry(423, "Fix references"),
        WalkEntry(409, "Highlight", kOutPin + answered("NOSUCH") + answered("CLK")),
        WalkEntry(434, "Pageref-ON", kClk),
        WalkEntry(435, "-OFF", kClk),
        WalkEntry(411, "<--", kOutPin).undraws(),
        WalkEntry(412, "-->", kOutPin).undraws(),
        WalkEntry(413, "Int.", kOutPin).undraws(),
        WalkEntry(421, "Rls.", kOutPin).undraws(),
        WalkEntry(408, "Route-1", kOutPin).undraws(),
        WalkEntry(420, "-line", kOut + page(46.5, 40)).new_run().undraws(),
        WalkEntry(415, "Move-point", kClkCorner + page(17, 30)).undraws(),
        WalkEntry(422, "Make-point", kClk + page(17, 60)).undraws(),
        WalkEntry(427, "Unroute-1", kBus + page(48, 55.5)).undraws(),
        WalkEntry(433, "Clean-up", page(46.5, 40) + kNo).undraws(),
        WalkEntry(424, "Identity ON/OFF", kOutPin + kOutPin + page(48, 40)).undraws(),
        WalkEntry(425, "Name-add", kOutPin + page(48, 45)).undraws(),
        WalkEntry(426, "-erase", page(48.3, 45.5)).undraws(),
        WalkEntry(428, "-all", kOutPin).undraws(),
        WalkEntry(432, "Route manually", kOutPin + page(53, 54) + page(53, 58) + kAnswerArea).undraws(),
        WalkEntry(401, "Make", kAnswerArea + page(11.5, 19) + page(22.5, 19) + kAnswerArea + kYes).undraws(),
        WalkEntry(406, "Rename", kOutPin + typed("NEWOUT") + answered("NEWOUT") + typed("OUT")).undraws(),
        WalkEntry(405, "Merge", kClk + kClk + answered("IN") + answered("OUT")).undraws(),
        WalkEntry(403, "Disconnect-1", kFree + page(10.5, 19)).undraws(),
        WalkEntry(402, "-all", kFree + kClk).undraws(),
        WalkEntry(416, "-all").undraws(),
        WalkEntry(407, "-ALL", kYes).undraws(),

        // ---- BUS: DBUS, its breakouts to J1 and its members D0 and D1.
        WalkEntry(303, "FLIP-1", kBreakout).new_run().undraws(),
        WalkEntry(304, "-all", kBreakout).undraws(),
        WalkEntry(309, "Autoroute", kOut + kBus).undraws(),
        WalkEntry(311, "Identity ON/OFF", kBus + kBus + page(20, 70)).undraws(),
        WalkEntry(312, "NAME-add", kBus + page(25, 70)).undraws(),
        WalkEntry(313, "-erase", kOutName + page(25.3, 70.5)).undraws(),
        WalkEntry(317, "Show config", kOut + kBus + config_entry(3, 1) + typed("x") + typed("5") + kFree)
            .except({kConfigList}, kListsWait),
        WalkEntry(305, "MOVE-1", kBreakout + page(10.5, 66)).undraws(),
        WalkEntry(306, "-all", kBreakout + page(10.5, 67)).undraws(),
        WalkEntry(314, "MOVE-point", page(12.5, 64.5) + page(14, 64.5)).undraws(),
        WalkEntry(315, "-line", kBus + page(11, 66)).undraws(),
        WalkEntry(316, "Make-point", kBus + page(11, 67)).undraws(),
        WalkEntry(307, "UNDO-1", kBus).undraws(),
        WalkEntry(308, "-all", kOut + kBus)
            .new_run()
            .undraws()
            .except({page_box(8, 60, 14, 75)}, "UNDO -all leaves the bus unrouted, for Manual; a full redraw routes it"),
        // The route ends with a pick in the answer field.
        WalkEntry(310, "Manual", kBus + page(12.5, 64.5) + page(20, 64.5) + page(20, 70) + kAnswerArea).undraws(),
        WalkEntry(302, "Un-make", kOut + kBus).undraws(),
        WalkEntry(301, "Make", kOut + kClk + kAnswerArea + "key ENTER\n" + typed("ABUS")).undraws(),

        // ---- MACRO: U1 is an instance of the design's macro BLOCK.
        WalkEntry(601, "Create new", typed("NEWMAC")).new_run(),
        WalkEntry(602, "Copy", kR1 + kU1 + typed("BLOCK2")),
        WalkEntry(613, "Exp.", kU1).except({kMacroList}, kListsWait),
        WalkEntry(614, "Noexp.", kU1).except({kMacroList}, kListsWait),
        WalkEntry(615, "D.C.", kU1).except({kMacroList}, kListsWait),
        WalkEntry(608, "Inspect", kU1).except({kMacroList}, kListsWait),
        WalkEntry(610, "Up"),
        WalkEntry(611, "Top"),
        WalkEntry(609, "Expand", kR1 + kU1).undraws(),
        WalkEntry(612, "Erase", answered("BLOCK")).except({kMacroList}, kListsWait),
        WalkEntry(606, "Define partial", page(37, 26) + page(37, 36) + page(45, 36) + page(45, 26) + page(37, 26) +
                                             typed("PART") + kYes + kR1)
            .new_run()
            .undraws(),
        WalkEntry(605, "Define everything", typed("TOPMAC")),

        // ---- LIBRARY, SET, INPUT / OUTPUT and PAGE, one run.
        WalkEntry(501, "Add", typed("caestd")).new_run().except({kLibraryList}, kListsWait),
        WalkEntry(503, "LIST-all").except({kLibraryNames}, kListsWait),
        WalkEntry(504, "-content", kFree).except({kLibraryList}, kListsWait),
        WalkEntry(502, "Remove", kFree).except({kLibraryList}, kListsWait),

        // ---- SET.
        WalkEntry(829, "XY_Monitor"),
        WalkEntry(830, "ON").except({kReadout}, kReadoutFollows),
        WalkEntry(832, "XY_origin", kFree).except({kReadout}, kReadoutFollows),
        WalkEntry(833, "XY_display", kFree2).except({kReadout, kReadoutMoved}, kReadoutFollows),
        WalkEntry(831, "OFF"),

        // ---- INPUT / OUTPUT.
        WalkEntry(1101, "Dump current page", kYes + typed("page1.mf")),
        WalkEntry(1106, "Dump all pages", kYes),
        WalkEntry(1103, "Testpoints", kOut + kClk + kAnswerArea),
        // DEMO.IRP does not exist; then no other file is named.
        WalkEntry(1104, "Back annotation", kYes + kNo + "key ENTER\n"),
        WalkEntry(1105, "Read netlist", typed("none.tnl") + typed("")),

        // ---- PAGE (its page list stays shown while the menu is open).
        WalkEntry(703, "Rename", page_list_entry(2, 1) + typed("TWO")).except({kPageList}, kListsWait),
        WalkEntry(702, "New", typed("3")).except({kPageList}, kListsWait),
        WalkEntry(704, "Erase", page_list_entry(3, 2) + kYes).except({kPageList}, kListsWait),

        // ---- TEXT & LINES on page 1: a polyline drawn first, then edited with the rest.
        WalkEntry(1206, "Polyline", page(60, 30) + page(60, 40) + page(60, 40)).new_run(),
        WalkEntry(1209, "Linwid", typed("2") + page(60, 35)),
        WalkEntry(1210, "1", page(60, 35)),
        WalkEntry(1211, "2", page(60, 35)),
        WalkEntry(1212, "3", page(60, 35)),
        WalkEntry(1213, "4", page(60, 35)),
        WalkEntry(1214, "n", typed("x") + typed("3") + page(60, 35)),
        WalkEntry(1215, "Lintyp", page(60, 35)),
        WalkEntry(1216, "-", page(60, 35)),
        WalkEntry(1217, "--", page(60, 35)),
        WalkEntry(1218, "..", page(60, 35)),
        WalkEntry(1219, ".-", page(60, 35)),
        WalkEntry(1220, "Copy", page(60, 35) + page(62, 35)),
        WalkEntry(1207, "Circle", page(60, 50) + page(60, 53)).new_run(),
        WalkEntry(1208, "Arc", page(55, 60) + page(57, 62) + page(55, 64)),
        WalkEntry(1228, "Spline", page(50, 70) + page(52, 72) + page(50, 74) + page(50, 74) + kYes),
        // The circle enclosed, moved by its centre; then copied.
        WalkEntry(1225, "GrpMove", page(55, 45) + page(65, 56) + page(60, 50) + page(67, 50)),
        WalkEntry(1226, "GrpCopy", page(62, 45) + page(72, 56) + page(67, 50) + page(74, 30)),
        // Texts of their own for the turns, each of which moves what the next would pick.
        WalkEntry(1201, "TEXT-new", typed("HELLO") + page(65, 5) + typed("T2") + page(67, 5) + typed("T3") +
                                        page(69, 5) + typed("T4") + page(71, 5) + "key ENTER\n"),
        WalkEntry(1224, "-global", kText + kNumbered + typed("FIRST SHEET")),
        WalkEntry(1204, "TEXT-size", kText + typed("x") + kText + typed("3 2 1")),
        WalkEntry(1205, "-space", kText + typed("3 2 0.5")),
        WalkEntry(1223, "TEXT-align", kText + page(65.5, 6)),
        WalkEntry(1221, "TEXTrot+90", page(67.5, 6)),
        WalkEntry(1222, "rot-90", page(69.5, 6)),
        WalkEntry(1227, "TEXTrot-n", page(71.5, 6) + typed("400") + typed("30")),
        WalkEntry(1228, "+1", kText),
        WalkEntry(1229, "-1", kText),
        WalkEntry(1203, "Move", kText + page(75, 40)),
        WalkEntry(1202, "Erase", page(75.5, 42) + kFree),

        // ---- SYMBOL editor, R1's symbol edited (the menu's main item picks R1 each time).
        // The SYMBOL editor's menu covers the main items from COMPONENT down.
        WalkEntry(9, "SYMBOL editor", kR1).new_run(),
        WalkEntry(901, "SELECT", kR1),
        WalkEntry(905, "Border", page(40, 30) + page(42, 34)),
        WalkEntry(906, "ON"),
        WalkEntry(907, "OFF"),
        WalkEntry(942, "Snap grid", typed("0.5 0.5")),
        WalkEntry(908, "PIN-make", page(41.5, 31) + page(43.5, 31)),
        WalkEntry(904, "PIN-move", kR1Pin1 + page(40.5, 28)),
        WalkEntry(941, "-redef.", page(40.5, 28.5) + page(40.5, 31)),
        WalkEntry(910, "PIN-ring", page(42.5, 31)),
        WalkEntry(911, "-param.", page(42.5, 31) + typed("1") + typed("7") + typed("A") + typed("N")),
        WalkEntry(909, "-erase", page(42.5, 31)),
        // Texts of their own for the turns, each of which moves what the next would pick.
        WalkEntry(938, "TEXT-new", typed("NOTE") + page(43, 31) + typed("N2") + page(45, 31) + typed("N3") +
                                       page(47, 31) + typed("N4") + page(49, 31) + typed("N5") + page(51, 31) +
                                       "key ENTER\n"),
        WalkEntry(903, "-modify", page(43.2, 31.5) + typed("NOTE2")),
        WalkEntry(935, "TEXT-size", page(43.2, 31.5) + typed("3 2 1")),
        WalkEntry(936, "-space", page(43.2, 31.5) + typed("3 2 0.5")),
        WalkEntry(937, "TEXT-align", kR1Type + page(43.2, 31.5)),
        WalkEntry(939, "TEXTrot+90", page(45.2, 31.5)),
        WalkEntry(940, "rot-90", page(47.2, 31.5)),
        WalkEntry(943, "TEXTrot-n", page(49.2, 31.5) + typed("30")),
        WalkEntry(944, "+1", page(51.2, 31.5)),
        WalkEntry(945, "-1", page(51.2, 31.5)),
        WalkEntry(927, "Move", page(51.2, 31.5) + page(53, 31)),
        WalkEntry(926, "Erase", page(53.2, 31.5)),
        WalkEntry(912, "Polyline", page(42, 30) + page(42, 32) + page(42, 32)).new_run(),
        WalkEntry(913, "Circle", page(43, 31) + page(43, 32)),
        WalkEntry(914, "Arc", page(44, 30) + page(45, 31) + page(44, 32)),
        WalkEntry(915, "Linwid", typed("2") + page(42, 31)),
        WalkEntry(916, "1", page(42, 31)),
        WalkEntry(917, "2", page(42, 31)),
        WalkEntry(918, "3", page(42, 31)),
        WalkEntry(919, "4", page(42, 31)),
        WalkEntry(920, "n", typed("3") + page(42, 31)),
        WalkEntry(921, "Lintyp", page(42, 31)),
        WalkEntry(922, "-", page(42, 31)),
        WalkEntry(923, "--", page(42, 31)),
        WalkEntry(924, "..", page(42, 31)),
        WalkEntry(925, ".-", page(42, 31)),
        WalkEntry(931, "Mirror", page(42, 31)),
        WalkEntry(932, "YES", page(42, 31)),
        WalkEntry(933, "NO", page(42, 31)),
        WalkEntry(934, "&Copy", page(42, 31) + page(44, 31)),
        WalkEntry(928, "Split"),
        WalkEntry(929, "Lock"),
        WalkEntry(930, "Unlock"),
        WalkEntry(902, "UNSELECT"),
    };
    return table;
}

// ---- The walk's runs ---------------------------------------------------------------------------

std::string trimmed(const char* label) {
    std::string s = label ? label : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A pick on an item's label.
std::string item_pick(const MenuItem& item) {
    const double width = 25.181816 * std::string(item.label ? item.label : "").size();
    return menu(item.row, item.column + std::min(40.0, width / 2) - 40);
}

// The menu an item is reached in: 1 for the main menu (and the banner), else its submenu.
int menu_of(const SchCommandTable& t, int index) {
    for (int m = 1; m <= t.menu_count; ++m) {
        const MenuRange& r = t.ranges[m - 1];
        if (index >= r.first && index <= r.last) return m;
    }
    return 0;
}

// The picks that open menu m: its main item; the SYMBOL editor's asks for the part whose
// symbol is edited (R1). Its menu, once open, covers the main items from COMPONENT down and
// stays open for the next items of the run (open set).
std::string opening(const SchCommandTable& t, int m, bool open) {
    if (m <= 1 || (m == 9 && open)) return "";
    const MenuRange& main = t.ranges[0];
    for (int i = main.first; i <= main.last; ++i)
        if (t.items[i].code == m) return item_pick(t.items[i]) + (m == 9 ? kR1 : "");
    return "";
}

struct Planned {
    int index;                 // in the command table
    const WalkEntry* entry;
    std::string segment;       // its script up to the leaving pick
    long leave_event = 0;      // the event count of that pick within the run
    long pick_event = 0;       // the event count of the item's own pick within the run
};

std::string describe(const SchCommandTable& t, const Planned& p) {
    return "item " + std::to_string(p.index) + " \"" + trimmed(t.items[p.index].label) + "\" (" +
           std::to_string(t.items[p.index].code) + ")";
}

// The RGB of device pixel (x, y) of a screen read by read_png_rgb, as one number.
uint32_t rgb_at(const std::vector<uint8_t>& screen, int x, int y) {
    const size_t at = (static_cast<size_t>(767 - y) * 1024 + x) * 3;
    return at + 2 < screen.size() ? (uint32_t{screen[at]} << 16) | (uint32_t{screen[at + 1]} << 8) | screen[at + 2] : 0;
}

// The holes that undrawing in the background colour leaves in a screen: groups of differing
// pixels, each less than 6 wide and high, that are background in `done` and drawn in `redrawn`.
std::vector<PixelBox> undrawn_holes(const std::vector<uint8_t>& done, const std::vector<uint8_t>& redrawn) {
    // The background: the colour most pixels of the page area have.
    std::map<uint32_t, int> count;
    for (int y = kPageArea.y1; y <= kPageArea.y2; y += 7)
        for (int x = kPageArea.x1; x <= kPageArea.x2; x += 7) ++count[rgb_at(redrawn, x, y)];
    const uint32_t bg =
        std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    struct Group {
        PixelBox box;
        bool hole;
    };
    std::vector<Group> groups;
    for (int y = kPageArea.y1; y <= kPageArea.y2; ++y)
        for (int x = kPageArea.x1; x <= kPageArea.x2; ++x) {
            const uint32_t a = rgb_at(done, x, y), b = rgb_at(redrawn, x, y);
            if (a == b) continue;
            const bool hole = a == bg && b != bg;
            Group* in = nullptr;
            for (Group& g : groups)
                if (x >= g.box.x1 - 2 && x <= g.box.x2 + 2 && y >= g.box.y1 - 2 && y <= g.box.y2 + 2) in = &g;
            if (!in) {
                groups.push_back({{x, y, x, y}, hole});
                continue;
            }
            in->box = {std::min(in->box.x1, x), std::min(in->box.y1, y), std::max(in->box.x2, x), std::max(in->box.y2, y)};
            in->hole = in->hole && hole;
        }
    std::vector<PixelBox> holes;
    for (const Group& g : groups)
        if (g.hole && g.box.x2 - g.box.x1 < 6 && g.box.y2 - g.box.y1 < 6) holes.push_back(g.box);
    return holes;
}

// ---- The plan: the table's entries matched with the menu items, cut into runs and slices -----

// The walk's runs in the table's order: a new one where an entry asks for it, or after 24 items;
// with what the matching found wrong (an item without an entry, an entry naming no item).
struct WalkPlan {
    std::vector<std::vector<Planned>> runs;
    std::vector<std::string> failures;
};

WalkPlan plan_walk(const SchCommandTable& t) {
    const std::vector<WalkEntry>& table = walk_table();
    WalkPlan plan;
    // Every item a menu reaches, once: its entry in the walk's table.
    std::map<const WalkEntry*, int> reached;
    std::set<int> seen;
    for (int m = 1; m <= t.menu_count; ++m) {
        const MenuRange& r = t.ranges[m - 1];
        for (int i = r.first; i <= r.last; ++i) {
            if (t.items[i].code <= 0 || !seen.insert(i).second) continue;
            const WalkEntry* entry = nullptr;
            for (const WalkEntry& e : table)
                if (e.code == t.items[i].code && trimmed(t.items[i].label) == e.label) entry = &e;
            if (entry) reached[entry] = i;
            else
                plan.failures.push_back("item " + std::to_string(i) + " \"" + trimmed(t.items[i].label) + "\" (" +
                                        std::to_string(t.items[i].code) + ") has no entry in the walk's table");
        }
    }
    constexpr size_t kPerRun = 24;
    std::vector<Planned> batch;
    for (const WalkEntry& e : table) {
        auto at = reached.find(&e);
        if (at == reached.end()) {
            plan.failures.push_back("the walk's entry \"" + e.label + "\" (" + std::to_string(e.code) +
                                    ") names no item a menu reaches");
            continue;
        }
        Planned p{at->second, &e, ""};
        if (!batch.empty() && (e.fresh || batch.size() >= kPerRun)) {
            plan.runs.push_back(std::move(batch));
            batch.clear();
        }
        const bool symbol_menu_open =
            !batch.empty() && (menu_of(t, batch.back().index) == 9 || t.items[batch.back().index].code == 9);
        p.segment = e.setup + opening(t, menu_of(t, p.index), symbol_menu_open) + item_pick(t.items[p.index]) + e.answers;
        batch.push_back(p);
    }
    if (!batch.empty()) plan.runs.push_back(std::move(batch));
    return plan;
}

// The walk is run in slices, each a ctest entry of its own, so that they share the machine's
// cores: slice s takes the whole runs from the one whose items begin past s / kSlices of all
// items up to the next slice's first.
constexpr int kSlices = 4;

std::vector<size_t> runs_of_slice(const WalkPlan& plan, int s) {
    size_t total = 0;
    for (const auto& run : plan.runs) total += run.size();
    std::vector<size_t> runs;
    size_t before = 0;
    for (size_t r = 0; r < plan.runs.size(); ++r) {
        // The slice a run falls in: by the share of the items before it.
        const int slice = static_cast<int>(before * kSlices / std::max<size_t>(total, 1));
        if (slice == s) runs.push_back(r);
        before += plan.runs[r].size();
    }
    return runs;
}

class SchematicWalk : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::write_file(fixture_.file("cae.lgn"), kLocalNames);
        ASSERT_TRUE(write_demo(fixture_));
        for (int k = 0; k < LIB_FILES; ++k) {
            std::string name = schtest::design_file("DEMO", k);
            if (testutil::file_exists(fixture_.file(name))) design_[name] = testutil::read_file(fixture_.file(name));
        }
    }
    // One run of the items from the fixture; what fails is added to `failures`.
    void run_items(const SchCommandTable& t, std::vector<Planned>& items, std::vector<std::string>& failures);

    testutil::TempDir fixture_;
    std::map<std::string, std::string> design_;   // the fixture's files by name
};

class SchematicWalkSlice : public SchematicWalk, public ::testing::WithParamInterface<int> {};

void SchematicWalk::run_items(const SchCommandTable& t, std::vector<Planned>& items, std::vector<std::string>& failures) {
    testutil::TempDir dir;
    testutil::write_file(dir.file("cae.lgn"), kLocalNames);
    for (const auto& [name, bytes] : design_) testutil::write_file(dir.file(name), bytes);
    std::string script = kBackupNo + kFetchDemo;
    for (size_t k = 0; k < items.size(); ++k) {
        // The command's screen is taken while it still waits, right before the pick that leaves
        // it; the full redraw's after REDRAW and Redraw.
        const std::string n = std::to_string(k);
        const std::string& segment = items[k].segment;
        items[k].pick_event =
            testutil::script_events(script + segment.substr(0, segment.size() - items[k].entry->answers.size()));
        script += segment + "snap done" + n + ".png\n" + kRedraw;
        items[k].leave_event = testutil::script_events(script);
        script += kRegenerate + "snap redrawn" + n + ".png\n";
    }
    testutil::WalkRun w = testutil::run_walk(dir, "schematic", {}, script, {}, 120);
    const std::string run_failure = testutil::walk_failure(w, items.back().leave_event, 8192 * items.size());
    if (!run_failure.empty()) {
        std::string names;
        for (const Planned& p : items) names += " " + describe(t, p) + ";";
        failures.push_back("the run of" + names + " " + run_failure);
    }
    for (size_t k = 0; k < items.size(); ++k) {
        const Planned& p = items[k];
        // Back in the command loop at the leaving pick itself, within a bounded dialogue.
        if (std::find(w.marks.begin(), w.marks.end(), p.leave_event) == w.marks.end()) {
            std::ostringstream why;
            why << describe(t, p) << ": not back in the command loop at its leaving pick (event " << p.leave_event
                << "; loop marks:";
            for (long m : w.marks) why << ' ' << m;
            why << ")";
            failures.push_back(why.str());
            continue;
        }
        // The item's answers went to its command: the command loop did not wait from the item's
        // pick until its last answer was taken (a pick that reached no command, or a command that
        // ended at once, would leave its answers to the loop, which drops them).
        if (!p.entry->answers.empty())
            for (long m : w.marks)
                if (m >= p.pick_event && m < p.leave_event - 1) {
                    failures.push_back(describe(t, p) + ": the command loop took its answers (it waited at event " +
                                       std::to_string(m) + ", after the item's pick at event " +
                                       std::to_string(p.pick_event) + ")");
                    break;
                }
        const auto done = testutil::read_png_rgb(dir.file("done" + std::to_string(k) + ".png"));
        const auto redrawn = testutil::read_png_rgb(dir.file("redrawn" + std::to_string(k) + ".png"));
        std::vector<PixelBox> excluded = p.entry->excluded;
        testutil::ScreenDiff d = testutil::screen_diff(done, redrawn, kPageArea, excluded);
        if (d.count != 0 && p.entry->holes) {
            for (const PixelBox& b : undrawn_holes(done, redrawn)) excluded.push_back(b);
            d = testutil::screen_diff(done, redrawn, kPageArea, excluded);
        }
        if (d.count != 0)
            failures.push_back(describe(t, p) + ": the page it left differs from the page Redraw builds in " +
                               std::to_string(d.count) + " pixels, the first at (" + std::to_string(d.x) + ", " +
                               std::to_string(d.y) + ")");
    }
}

TEST_F(SchematicWalk, EveryMenuItemHasItsEntryAndTheSlicesTakeEachEntryOnce) {
    const SchCommandTable t = sch_command_table();
    const WalkPlan plan = plan_walk(t);
    for (const std::string& f : plan.failures) ADD_FAILURE() << f;
    // Each entry of the table in exactly one run of exactly one slice.
    std::map<const WalkEntry*, int> taken;
    std::set<size_t> runs_taken;
    for (int s = 0; s < kSlices; ++s) {
        const std::vector<size_t> runs = runs_of_slice(plan, s);
        EXPECT_FALSE(runs.empty()) << "slice " << s << " has no run";
        for (size_t r : runs) {
            EXPECT_TRUE(runs_taken.insert(r).second) << "run " << r << " in two slices";
            for (const Planned& p : plan.runs[r]) ++taken[p.entry];
        }
    }
    EXPECT_EQ(runs_taken.size(), plan.runs.size());
    for (const WalkEntry& e : walk_table())
        EXPECT_EQ(taken[&e], 1) << "the entry \"" << e.label << "\" (" << e.code << ")";
}

TEST_P(SchematicWalkSlice, EachItemIsReachedAnsweredAndLeftAndDrawsWhatTheDataHolds) {
    const SchCommandTable t = sch_command_table();
    WalkPlan plan = plan_walk(t);
    std::vector<std::string> failures;
    for (size_t r : runs_of_slice(plan, GetParam())) run_items(t, plan.runs[r], failures);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Slices, SchematicWalkSlice, ::testing::Range(0, kSlices));

}  // namespace
