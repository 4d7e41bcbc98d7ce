// Commands of the schematic editor left half way: at a second pick, with a part, a route or a
// box following the cursor, at a typed answer left empty or refused, at a NO, at a form's
// CANCEL, after the middle button has panned the page. Each run fetches the design DEMO (or
// starts without it, for FETCH DESIGN), takes the command to its middle and leaves it with a
// pick on another menu item that waits for nothing (the banner, a hit that runs nothing, or a
// main item that opens its submenu); the editor must be back in its command loop at that pick,
// show the page as REDRAW and Redraw draw it (no echo, outline, list, line-up or ghost left
// over) and have said the command's complaint exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "schematic/library/libfiles.h"
#include "schematic_script.h"
#include "simulation/walk_batch.h"
#include "testutil/png_read.h"
#include "testutil/walk.h"

namespace {

using namespace schscript;
using testutil::PixelBox;

// Page points (row, column) of the design DEMO's page 1, as the command walk names them.
const std::string kR1 = page(40.4, 31);          // R1, RESISTOR, at (40, 30)
const std::string kR1Pin1 = page(40.5, 29.6);    // R1's pin 1
const std::string kU1 = page(51, 51.5);          // U1, the macro BLOCK
const std::string kIc1 = page(11, 21);           // IC1/1, a 74LS00 gate
const std::string kOut = page(44.5, 40);         // a line of the connection OUT
const std::string kOutPin = page(51, 54);        // the end of U1's pin OUT, on OUT
const std::string kClkCorner = page(15.5, 26.5); // a corner of CLK's route
const std::string kClk = page(15.5, 60);         // a line of CLK
const std::string kBus = page(11, 64.5);         // the bus DBUS's line
const std::string kText = page(75.5, 7);         // the page text "DEMO BOARD"
const std::string kFree = page(30, 90);          // an empty place

const std::string kYes = "key Y\n";
const std::string kNo = "key N\n";
const std::string kEmpty = "type\n";
std::string typed(const std::string& text) { return "type " + text + "\n"; }

// The cursor moved over the page (a drag follows it), and the middle button on the page.
std::string moved(double row, double column) {
    std::string p = page(row, column);
    return "move" + p.substr(4);
}
std::string middle(double row, double column) {
    std::string p = page(row, column);
    return p.substr(0, p.size() - 1) + " middle\n";
}

// A menu item by its row and the column of its label.
std::string item(double row, double column = 2750) { return menu(row, column); }
double col(int characters) { return 2750 + characters * 25.181816; }

// The menus that the rows open.
const std::string kBanner = item(2350);
const std::string kBusMenu = item(1900);
const std::string kMacroMenu = item(1800);
const std::string kPageMenu = item(1750);
const std::string kTextMenu = item(1700);
const std::string kSymbolMenu = item(1650) + kR1;   // R1's symbol edited
const std::string kIoMenu = item(1500);

// The cursor readout of SET XY_Monitor, at the page's upper right.
const PixelBox kReadout{740, 575, 820, 592};
// The PAGE menu's page list (shown while the menu is open).
const PixelBox kPageList{307, 204, 552, 573};

struct Leave {
    const char* name;
    std::string script;               // from the fetched design up to the pick that leaves
    std::string said = "";            // said exactly once on the way
    std::vector<PixelBox> kept = {};  // what stays on the screen on purpose after the leave
    std::string leave = kBanner;      // the pick that leaves: a menu item that waits for nothing
    bool unfetched = false;           // the run starts without the design fetched
};

const std::vector<Leave>& leave_table() {
    const std::string define = kComponent + item(1400) + kAnswerArea;
    const std::string gates = define + typed("74LS00") + kYes;
    const std::string group_box = page(8, 17) + page(8, 25) + page(24, 25) + page(24, 17) + page(8, 17);
    static const std::vector<Leave> table = {
        // ---- COMPONENT
        {"Define at its type number, answered empty", define + kEmpty},
        {"Define of a type in no library", define + typed("NOSUCH"), "\nNOSUCH not in library!"},
        {"Define at the line-up of a new 74LS00's gates", gates},
        {"Define with a gate following the cursor", gates + page(71, 112) + moved(30, 80)},
        {"Move with the part following the cursor", kComponent + item(1250) + kR1 + moved(30, 80)},
        {"Move with the part following, the page panned by the middle button",
         kComponent + item(1250) + kR1 + middle(30, 80) + moved(30, 70)},
        {"Move group at its box's second corner", kComponent + item(1200) + kIc1 + page(8, 17) + page(8, 25) +
                                                       moved(24, 25)},
        {"Move group with the group following the cursor",
         kComponent + item(1200) + kIc1 + group_box + moved(30, 80)},
        {"Move group with a box that holds no part",
         kComponent + item(1200) + kIc1 + page(28, 88) + page(28, 95) + page(33, 95) + page(28, 88),
         "\nNo symbols selected."},
        {"Rotate-n refusing 400, then an empty increment", kComponent + item(950) + kU1 + typed("400") + kEmpty,
         "\n-359 to +359 degrees, please"},
        {"Scale refusing 0, then an empty scale", kComponent + item(650) + kU1 + typed("0") + kEmpty,
         "\nIllegal value"},
        {"Rename with an empty new identity", kComponent + item(1100) + kR1 + kEmpty},
        {"Reallocate to an identity that does not exist", kComponent + item(1150) + kIc1 + typed("NOSUCH"),
         "\nNOSUCH does not exist!"},
        {"Highlight of a typed identity not found", kComponent + item(850) + kAnswerArea + typed("NOSUCH"),
         "\nNOSUCH not found!"},
        {"Redefine to a type in no library, then an empty type",
         kComponent + item(1350) + kR1 + typed("NOSUCH") + kEmpty, "\nNOSUCH not in library!"},
        {"Erase picking nothing", kComponent + item(1300) + kFree, "You did not hit any component."},
        // The right button is a pick like the left one.
        {"Erase picking nothing with the right button",
         kComponent + item(1300) + kFree.substr(0, kFree.size() - 1) + " right\n", "You did not hit any component."},
        {"Change parameter with an empty text", kComponent + item(900) + kIc1 + kEmpty},
        {"Define begun with ESC, then an empty type number", kComponent + item(1400) + "key ESC\n" + kEmpty},
        {"Move with the part following, left by a pick on CONNECTION", kComponent + item(1250) + kR1 + moved(30, 80),
         "", {}, kConnection},
        {"Move group at its box's second corner, the page panned by the middle button",
         kComponent + item(1200) + kIc1 + page(8, 17) + page(8, 25) + middle(40, 60) + moved(24, 25)},
        {"Define with a gate following the cursor, the page panned by the middle button",
         gates + page(71, 112) + middle(40, 60) + moved(30, 80)},
        {"Move group with the group following, the page panned by the middle button",
         kComponent + item(1200) + kIc1 + group_box + middle(40, 60) + moved(30, 80)},
        // A pick off the page takes the part to another page: the page chooser waits.
        {"Move with the part taken towards another page, left at the page chooser",
         kComponent + item(1250) + kR1 + kAnswerArea},
        {"Define of a type picked from the source library list", define.substr(0, define.size() - kAnswerArea.size()) +
                                                                     "pick 600 407\n"},
        {"Define with the identity declined, then none typed", define + typed("74LS00") + kNo + kEmpty},
        {"Redefine of a typed identity not found", kComponent + item(1350) + kAnswerArea + typed("NOSUCH"),
         "\nNOSUCH not found!"},
        {"Rename to an identity taken", kComponent + item(1100) + kR1 + typed("U1"), "\nU1 already exists!"},
        {"Change parameter refusing a text with a blank, then an empty text",
         kComponent + item(900) + kIc1 + typed("A B") + kEmpty, "\nSpace not allowed here."},

        // ---- CONNECTION
        {"Make with two pins picked", kConnection + item(1325) + page(11.5, 19) + page(22.5, 19)},
        {"Make at its name, answered NO and then empty",
         kConnection + item(1325) + page(11.5, 19) + page(22.5, 19) + kAnswerArea + kNo + kEmpty},
        {"Route manually with a leg on the rubber band",
         kConnection + item(925) + kOutPin + page(53, 54) + moved(53, 60)},
        {"Move-point with the corner following the cursor", kConnection + item(1075) + kClkCorner + moved(17, 30)},
        {"-line with the line following the cursor", kConnection + item(1075, col(12)) + kOut + moved(46.5, 40)},
        {"Make-point with the new corner following the cursor", kConnection + item(1025) + kClk + moved(17, 60)},
        {"Merge at its second connection", kConnection + item(1325, 2875) + kClk},
        {"Rename with an empty name", kConnection + item(1325, 3025) + kOutPin + kEmpty},
        {"Highlight of a typed name not found", kConnection + item(750) + kAnswerArea + typed("NOSUCH"),
         "\nNOSUCH not found."},
        {"Identity ON/OFF at the place of the name", kConnection + item(700) + kOutPin + kOutPin + moved(48, 40)},
        {"Name-add at the place of the name", kConnection + item(650) + kOutPin + moved(48, 45)},
        {"-ALL answered NO", kConnection + item(1200, 3075) + kNo},
        {"Disconnect-1 picking nothing", kConnection + item(1275) + kFree, "\nYou missed!"},
        {"Make with two pins picked, left by a pick on BUS", kConnection + item(1325) + page(11.5, 19) + page(22.5, 19),
         "", {}, kBusMenu},
        {"Route manually with a leg on the rubber band, the page panned by the middle button",
         kConnection + item(925) + kOutPin + page(53, 54) + middle(40, 60) + moved(53, 60)},
        {"Make in manual routing with two pins picked",
         kConnection + item(1400, 3000) + item(1325) + page(11.5, 19) + page(22.5, 19)},

        // ---- BUS
        {"Make with its members picked", kBusMenu + item(1400) + kOut + kClk},
        {"Make at its name, answered empty", kBusMenu + item(1400) + kOut + kClk + kAnswerArea + kEmpty + kEmpty},
        {"Make with a bus signal typed that does not exist",
         kBusMenu + item(1400) + kOut + kClk + kAnswerArea + typed("NOSUCH") + kEmpty,
         "\nNOSUCH not found. The rest of the line skipped"},
        {"Manual with a leg on the rubber band",
         kBusMenu + item(1200, col(10)) + kBus + page(12.5, 64.5) + page(20, 64.5) + moved(20, 70)},
        {"MOVE-1 picking no breakout", kBusMenu + item(1300) + kFree, "\nYou did not pick any breakout."},
        {"NAME-add at the place of the name", kBusMenu + item(1100) + kBus + moved(25, 70)},
        {"MOVE-point with the corner following the cursor",
         kBusMenu + item(1050) + page(12.5, 64.5) + moved(14, 64.5)},
        {"Show config with its list shown", kBusMenu + item(950) + kOut + kBus},
        {"Show config refusing a bit number", kBusMenu + item(950) + kOut + kBus + config_entry(3, 1) + typed("x") + kEmpty,
         "\nIllegal value."},

        // ---- TEXT & LINES
        {"TEXT-new with its text following the cursor", kTextMenu + item(1400) + typed("HELLO") + moved(65, 5)},
        {"Polyline at its third point", kTextMenu + item(1150) + page(60, 30) + page(60, 40) + moved(62, 45)},
        {"Circle at its radius", kTextMenu + item(1100) + page(60, 50) + moved(60, 53)},
        {"Arc at its third point", kTextMenu + item(1050) + page(55, 60) + page(57, 62) + moved(55, 64)},
        {"Spline answered NO, at the point to move",
         kTextMenu + item(1000) + page(50, 70) + page(52, 72) + page(50, 74) + page(50, 74) + kNo},
        {"GrpMove at its second corner", kTextMenu + item(750) + page(55, 45) + moved(65, 56)},
        {"GrpMove with the items following the cursor",
         kTextMenu + item(750) + page(73, 2) + page(78, 25) + kText + moved(70, 40)},
        {"Move with a text following the cursor", kTextMenu + item(800) + kText + moved(70, 40)},
        {"TEXT-size with too few values", kTextMenu + item(1350) + kText + typed("3"),
         "\nIncomplete parameters....ignored."},
        {"TEXTrot-n refusing 400, then an empty increment", kTextMenu + item(1200) + kText + typed("400") + kEmpty,
         "\n-359 to +359 degrees, please"},
        {"Polyline at its third point, the page panned by the middle button",
         kTextMenu + item(1150) + page(60, 30) + page(60, 40) + middle(40, 60) + moved(62, 45)},
        {"Spline with a control point following the cursor",
         kTextMenu + item(1000) + page(50, 70) + page(52, 72) + page(50, 74) + page(50, 74) + kNo + page(52, 72) +
             moved(53, 73)},
        {"Copy with a polyline following the cursor", kTextMenu + item(1150) + page(60, 30) + page(60, 40) +
                                                          page(60, 40) + item(800, col(9)) + page(60, 35) + moved(62, 35)},
        {"TEXT-new with its text following, the page panned by the middle button",
         kTextMenu + item(1400) + typed("HELLO") + middle(40, 60) + moved(65, 5)},
        {"GrpMove with the items following, the page panned by the middle button",
         kTextMenu + item(750) + page(73, 2) + page(78, 25) + kText + middle(40, 60) + moved(70, 40)},
        {"Move with a text taken towards another page, left at the page chooser",
         kTextMenu + item(800) + kText + kAnswerArea},
        {"Linwid n refusing a width, then an empty width", kTextMenu + item(950, col(15)) + typed("x") + kEmpty},
        {"TEXT-new with an empty text", kTextMenu + item(1400) + kEmpty},
        {"TEXT-align with its reference picked", kTextMenu + item(1300) + kText},
        {"-global with an empty value", kTextMenu + item(1400, 3000) + page(82.5, 6) + kEmpty},

        // ---- MACRO
        {"Define partial at its outline's third corner",
         kMacroMenu + item(1250) + page(37, 26) + page(37, 36) + page(45, 36) + moved(45, 26)},
        {"Define partial at its name, answered empty",
         kMacroMenu + item(1250) + page(37, 26) + page(37, 36) + page(45, 36) + page(45, 26) + page(37, 26) +
             kEmpty},
        {"Create new with an empty name", kMacroMenu + item(1400) + kEmpty},
        {"Copy at its new name, answered empty", kMacroMenu + item(1350) + kR1 + kU1 + kEmpty},
        {"Define partial at the pick of its pins", kMacroMenu + item(1250) + page(37, 26) + page(37, 36) + page(45, 36) +
                                                       page(45, 26) + page(37, 26) + typed("PART") + kYes},
        {"Inspect with the macro list shown", kMacroMenu + item(1200)},
        {"Erase at its name, answered empty", kMacroMenu + item(1100) + kAnswerArea + kEmpty},

        // ---- SYMBOL editor, R1's symbol
        {"Border at its second corner", kSymbolMenu + item(1950) + page(40, 30) + moved(42, 34)},
        {"PIN-make with the pin on the rubber band", kSymbolMenu + item(1900) + page(41.5, 31) + moved(43.5, 31)},
        {"PIN-move with the pin following the cursor", kSymbolMenu + item(1850) + kR1Pin1 + moved(40.5, 28)},
        {"Move of R1's type text following the cursor", kSymbolMenu + item(1150) + page(39.1, 31) + moved(36, 31)},
        {"SYMBOL editor at the pick of its part", item(1650)},
        {"Snap grid with an empty answer", kSymbolMenu + item(1000) + kEmpty},
        // Each of the pin's three values answered empty keeps it.
        {"-param. with its values answered empty", kSymbolMenu + item(1800, col(10)) + kR1Pin1 + kEmpty + kEmpty + kEmpty},
        {"Polyline of the symbol at its second point", kSymbolMenu + item(1500) + page(42, 30) + moved(42, 32)},

        // ---- PAGE, INPUT / OUTPUT, WORKING DEFAULTS
        {"PAGE Rename with an empty name", kPageMenu + item(1350) + page_list_entry(2, 1) + kEmpty, "", {kPageList}},
        {"PAGE New with an empty name", kPageMenu + item(1400) + kEmpty, "", {kPageList}},
        {"PAGE Erase answered NO", kPageMenu + item(1400, col(9)) + page_list_entry(2, 1) + kNo, "", {kPageList}},
        {"PAGE left with its page list by a pick on COMPONENT", kPageMenu, "", {}, kComponent},
        {"Testpoints with a signal picked", kIoMenu + item(1300) + kOut},
        {"Read netlist with an empty name", kIoMenu + item(1200) + kEmpty},
        {"WORKING DEFAULTS cancelled after a change", kWorkingDefaults + defaults_row(0) + kDefaultsCancel},
        {"WORKING DEFAULTS left by a menu pick", kWorkingDefaults + defaults_row(0)},
        {"WORKING DEFAULTS with a typed field answered empty, then cancelled",
         kWorkingDefaults + defaults_row(6) + kEmpty + kDefaultsCancel},
        {"LIBRARY Add with an empty name", item(1850) + item(1400) + kEmpty},
        // A library added (here one listed already, which moves to the front) leaves no pick
        // list over the page, where it would take the page's picks.
        {"LIBRARY Add of a library", item(1850) + item(1400) + typed("CAESTD")},
        {"LIBRARY -content with its library list shown", item(1850) + item(1350, col(9))},
        {"LIBRARY Remove with its library list shown", item(1850) + item(1400, col(9))},
        {"FORMAT left at its list by a menu pick", kFormat},
        {"EXIT of a modified design answered NO, and NO to going", kFormat + format_entry(1) + kExit + kNo + kNo},
        {"EXIT answered YES, the known name declined, an empty name",
         kFormat + format_entry(1) + kExit + kYes + kNo + kEmpty},
        {"Dump current page answered NO, then an empty file name", kIoMenu + item(1400) + kNo + kEmpty},
        {"Back annotation answered NO, then an empty file name", kIoMenu + item(1250) + kNo + kEmpty},
        // The cursor readout shows where the cursor was last.
        {"XY_origin at its pick, the readout on", item(1550) + item(1400, 3027) + item(1350), "", {kReadout}},

        // ---- FETCH DESIGN with no design fetched yet
        {"FETCH DESIGN at the design chooser, QUIT", kFetch + design_entry(3, 0), "", {}, kBanner, true},
        {"FETCH DESIGN of <other> with an empty name", kFetch + design_entry(3, 1) + kEmpty, "", {}, kBanner, true},
        {"FETCH DESIGN at the design chooser, left by a menu pick", kFetch, "", {}, kBanner, true},
        {"FETCH DESIGN at the page chooser, left by a menu pick", kFetch + design_entry(3, 2), "", {}, kBanner, true},

        // ---- Pick loops and drags not met above
        {"Mirror picking nothing", kComponent + item(1050) + kFree, "\nYou did not hit any component."},
        {"Identity-ON picking nothing", kComponent + item(800) + kFree, "\nYou did not hit any component."},
        {"Route-1 picking nothing", kConnection + item(1200) + kFree, "\nYou did not pick any connection!"},
        {"<-- picking nothing", kConnection + item(1150) + kFree, "\nYou did not pick any connection!"},
        {"Unroute-1 picking nothing", kConnection + item(975) + kFree, "\nYou did not pick any connection!"},
        {"Clean-up picking nothing", kConnection + item(825) + kFree, "\nYou did not pick any connection!"},
        {"-erase picking no name", kConnection + item(650, col(10)) + kFree, "\nYou did not pick any connection!"},
        {"Pageref-OFF picking nothing", kConnection + item(600, col(12)) + kFree, "\nYou did not pick any connection!"},
        {"BUS Un-make picking nothing", kBusMenu + item(1400, col(10)) + kFree, "\nYou missed!"},
        {"BUS FLIP-1 picking nothing", kBusMenu + item(1350) + kFree, "\nYou did not pick any breakout."},
        {"BUS UNDO-1 picking nothing", kBusMenu + item(1250) + kFree, "\nYou missed!"},
        {"BUS Autoroute picking nothing", kBusMenu + item(1200) + kFree, "\nYou missed!"},
        {"BUS Identity ON/OFF at the place of the name", kBusMenu + item(1150) + kBus + kBus + moved(25, 70),
         "\nDigitize the new location."},
        {"BUS -line with the line following the cursor", kBusMenu + item(1050, 3027) + kBus + moved(11, 70),
         "\nDigitize the new location."},
        {"BUS Make-point with the new corner following the cursor", kBusMenu + item(1000) + kBus + moved(14, 70),
         "\nDigitize the new location."},
        {"MACRO Expand picking nothing", kMacroMenu + item(1150) + kFree, "\nYou did not hit any component."},
        {"MACRO Exp. picking nothing", kMacroMenu + item(1050) + kFree, "\nYou did not hit any component."},
        {"SYMBOL Circle at its radius", kSymbolMenu + item(1450) + page(42, 30) + moved(42, 31),
         "\nDigitize a point on the circumference!"},
        {"SYMBOL Arc at its third point", kSymbolMenu + item(1400) + page(42, 30) + page(43, 31) + moved(42, 32)},
        {"SYMBOL TEXT-new with its text following the cursor", kSymbolMenu + item(1750) + typed("T") + moved(43, 31)},
        {"SYMBOL Erase picking nothing", kSymbolMenu + item(1200) + page(44, 36), "\nYou missed"},
        {"SYMBOL -erase picking no pin", kSymbolMenu + item(1900, col(10)) + page(44, 36), "\nYou missed!"},
        {"TEXT & LINES GrpCopy with the items following the cursor",
         kTextMenu + item(750, col(9)) + page(73, 2) + page(78, 25) + kText + moved(70, 40)},
        {"TEXT & LINES Erase picking nothing", kTextMenu + item(850) + kFree, "\nYou missed."},
        {"-space with too few values", kTextMenu + item(1350, 3025) + kText + typed("3"),
         "\nIncomplete parameters....ignored."},
        {"XY_display at its pick, the readout on", item(1550) + item(1400, 3027) + item(1300), "", {kReadout}},
        {"SYMBOL -modify with an empty text", kSymbolMenu + item(1750, col(10)) + page(39.1, 31) + kEmpty},
        {"SYMBOL TEXT-size with too few values", kSymbolMenu + item(1700) + page(39.1, 31) + typed("3"),
         "\nIncomplete parameters....ignored."},
        {"SYMBOL TEXTrot-n refusing 400, then an empty increment",
         kSymbolMenu + item(1550) + page(39.1, 31) + typed("400") + kEmpty, "\n-359 to +359 degrees, please"},
        {"SYMBOL &Copy picking nothing", kSymbolMenu + item(1150, col(10)) + page(44, 36)},
        {"LIBRARY LIST-all with its list shown", item(1850) + item(1350)},
        {"MACRO Define everything with an empty name", kMacroMenu + item(1300) + kEmpty},
        // ---- SYMBOL editor: re-defining a pin, its ring, a text's spacing and alignment
        {"-redef. with the pin's new start following the cursor",
         kSymbolMenu + item(1850, col(10)) + kR1Pin1 + moved(40.5, 28), "\nDigitize the new start point for the pin!"},
        {"-redef. picking no pin", kSymbolMenu + item(1850, col(10)) + page(44, 36), "\nYou missed!"},
        // R1's pin 1 is too short for a ring; a pin made longer takes one, and loses it again.
        {"PIN-ring refusing R1's short pin 1", kSymbolMenu + item(1800) + kR1Pin1, "\nToo short pin  ---  no action."},
        {"PIN-ring of a new pin, at its next pick",
         kSymbolMenu + item(1900) + page(41.5, 31) + page(45.5, 31) + item(1800) + page(43.5, 31)},
        {"PIN-ring of a new pin twice",
         kSymbolMenu + item(1900) + page(41.5, 31) + page(45.5, 31) + item(1800) + page(43.5, 31) + page(43.5, 31)},
        {"PIN-ring picking no pin", kSymbolMenu + item(1800) + page(44, 36), "\nYou missed!"},
        {"SYMBOL -space with too few values", kSymbolMenu + item(1700, col(10)) + page(39.1, 31) + typed("3"),
         "\nIncomplete parameters....ignored."},
        {"SYMBOL -space of R1's type text", kSymbolMenu + item(1700, col(10)) + page(39.1, 31) + typed("3 2 1")},
        {"SYMBOL -space with an empty answer", kSymbolMenu + item(1700, col(10)) + page(39.1, 31) + kEmpty},
        {"SYMBOL TEXT-align with its reference picked", kSymbolMenu + item(1650) + page(39.1, 31),
         "\nPick the text string you want to align."},
        {"SYMBOL TEXT-align picking no reference", kSymbolMenu + item(1650) + page(44, 36), "\nYou missed"},
        // ---- Items that share their handler with an item above but ask with their own prompt
        {"Rot+90 picking nothing", kComponent + item(1000) + kFree, "\nYou did not hit any component."},
        {"Rot-90 picking nothing", kComponent + item(1000, col(10)) + kFree, "\nYou did not hit any component."},
        {"Rotate +1 picking nothing", kComponent + item(950, col(10)) + kFree, "\nYou did not hit any component."},
        {"Rotate -1 picking nothing", kComponent + item(950, col(14)) + kFree, "\nYou did not hit any component."},
        {"Identity -OFF picking nothing", kComponent + item(800, col(13)) + kFree, "\nYou did not hit any component."},
        {"Type-ON picking nothing", kComponent + item(750) + kFree, "\nYou did not hit any component."},
        {"Type -OFF picking nothing", kComponent + item(750, col(13)) + kFree, "\nYou did not hit any component."},
        {"Parameter-ON picking nothing", kComponent + item(700) + kFree, "\nYou did not hit any component."},
        {"Parameter -OFF picking nothing", kComponent + item(700, col(13)) + kFree, "\nYou did not hit any component."},
        {"BUS FLIP -all picking nothing", kBusMenu + item(1350, col(10)) + kFree, "\nYou did not pick any breakout."},
        {"BUS MOVE -all picking nothing", kBusMenu + item(1300, col(10)) + kFree, "\nYou did not pick any breakout."},
        {"BUS UNDO -all picking a connection that is no bus", kBusMenu + item(1250, col(10)) + kOut,
         "\nOUT is not a bus!"},
        {"BUS NAME -erase picking nothing", kBusMenu + item(1100, col(10)) + kFree, "\nYou missed!"},
        {"--> picking nothing", kConnection + item(1150, col(14)) + kFree, "\nYou did not pick any connection!"},
        {"Int. picking nothing", kConnection + item(1150, col(4)) + kFree, "\nYou did not pick any connection!"},
        {"Rls. picking nothing", kConnection + item(1150, col(9)) + kFree, "\nYou did not pick any connection!"},
        {"Unroute -all picking nothing", kConnection + item(975, col(12)) + kFree, "\nYou did not pick any connection!"},
        {"Pageref-ON picking nothing", kConnection + item(600) + kFree, "\nYou did not pick any connection!"},
        {"MACRO Noexp. picking nothing", kMacroMenu + item(1050, 2900) + kFree, "\nYou did not hit any component."},
        {"MACRO D.C. picking nothing", kMacroMenu + item(1050, 3100) + kFree, "\nYou did not hit any component."},
        {"TEXTrot+90 picking nothing", kTextMenu + item(1250) + kFree, "\nYou missed."},
        {"rot-90 picking nothing", kTextMenu + item(1250, 3027) + kFree, "\nYou missed."},
        {"TEXTrot +1 picking nothing", kTextMenu + item(1200, col(10)) + kFree, "\nYou missed."},
        {"TEXTrot -1 picking nothing", kTextMenu + item(1200, col(14)) + kFree, "\nYou missed."},
        {"SYMBOL TEXTrot+90 picking nothing", kSymbolMenu + item(1600) + page(44, 36), "\nYou missed"},
        {"SYMBOL rot-90 picking nothing", kSymbolMenu + item(1600, 3027) + page(44, 36), "\nYou missed"},
        {"SYMBOL TEXTrot +1 picking nothing", kSymbolMenu + item(1550, col(10)) + page(44, 36), "\nYou missed"},
        {"SYMBOL TEXTrot -1 picking nothing", kSymbolMenu + item(1550, col(14)) + page(44, 36), "\nYou missed"},
    };
    return table;
}

class SchematicLeave : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::write_file(fixture_.file("cae.lgn"), kLocalNames);
        ASSERT_TRUE(write_demo(fixture_));
    }
    testutil::TempDir fixture_;
};

TEST_F(SchematicLeave, ACommandLeftHalfWayLeavesWhatRedrawDrawsAndSaysItsComplaintOnce) {
    const std::vector<Leave>& table = leave_table();
    const std::vector<std::pair<std::string, std::string>> design = demo_design_files(fixture_);
    const std::string fetched = kBackupNo + kFetchDemo;
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Leave& l : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        testutil::write_file(d.file("cae.lgn"), kLocalNames);
        for (const auto& [name, bytes] : design) testutil::write_file(d.file(name), bytes);
        const std::string start = l.unfetched ? kBackupNo : fetched;
        jobs.push_back({d.path(), "schematic", {},
                        start + l.script + l.leave + "snap left.png\n" + kRedraw + kRegenerate + "snap redrawn.png\n"});
    }
    const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 3u));
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs, parallel);

    // The page area of the screen.
    const PixelBox page_area{0, 0, 862, 609};
    for (size_t k = 0; k < runs.size(); ++k) {
        const Leave& l = table[k];
        const long left_at = testutil::script_events((l.unfetched ? kBackupNo : fetched) + l.script + l.leave);
        EXPECT_EQ(testutil::walk_failure(runs[k], left_at), "") << l.name;
        // Back in the command loop at the leaving pick itself.
        EXPECT_NE(std::find(runs[k].marks.begin(), runs[k].marks.end(), left_at), runs[k].marks.end())
            << l.name << ": not back in the command loop at the pick that leaves (event " << left_at << ")";
        if (!l.said.empty()) {
            EXPECT_EQ(testutil::said_count(runs[k].dialogue, l.said), 1u)
                << l.name << " said " << l.said << "\n" << runs[k].dialogue;
        }
        std::vector<uint8_t> left = testutil::read_png_rgb(dirs[k]->file("left.png"));
        std::vector<uint8_t> redrawn = testutil::read_png_rgb(dirs[k]->file("redrawn.png"));
        ASSERT_FALSE(left.empty() || redrawn.empty()) << l.name;
        testutil::ScreenDiff d = testutil::screen_diff(left, redrawn, page_area, l.kept);
        EXPECT_EQ(d.count, 0) << l.name << ": " << d.count << " pixels differ from the page REDRAW and Redraw draw, "
                              << "the first at " << d.x << ", " << d.y;
    }
}

// The outline and the route a command digitises are drawn on the page while it waits: the
// sides of an outline fixed so far where their points are, and after the middle button's pan
// (the whole page is shown, so the window stays) the page as it was, with no line from the
// screen's corner left by a rubber band anchored in another view.
TEST_F(SchematicLeave, AnOutlineOrRouteBeingDrawnLiesOnThePage) {
    const std::string outline = kComponent + item(1200) + kIc1 + page(8, 17) + page(8, 25) + page(24, 25);
    const std::string route = kConnection + item(925) + kOutPin + page(53, 54);
    const std::string hand = kConnection + item(1400, 3000) + item(1325) + page(11.5, 19);
    struct Drawn {
        const char* name;
        std::string script;   // after the fetched design, up to the snapshot
    };
    const std::vector<Drawn> table = {
        {"Move group's outline", outline + moved(24, 17)},
        {"Move group's outline after a pan", outline + middle(40, 60) + moved(24, 17)},
        {"Route manually's route", route + moved(53, 60)},
        {"Route manually's route after a pan", route + middle(40, 60) + moved(53, 60)},
        // In manual routing Make's route runs from the pins picked.
        {"Make's route in manual routing", hand + moved(13, 25)},
        {"Make's route in manual routing after a pan", hand + middle(40, 60) + moved(13, 25)},
    };
    const std::vector<std::pair<std::string, std::string>> design = demo_design_files(fixture_);
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Drawn& c : table) {
        dirs.push_back(std::make_unique<testutil::TempDir>());
        const testutil::TempDir& d = *dirs.back();
        testutil::write_file(d.file("cae.lgn"), kLocalNames);
        for (const auto& [name, bytes] : design) testutil::write_file(d.file(name), bytes);
        jobs.push_back({d.path(), "schematic", {}, kBackupNo + kFetchDemo + c.script + "snap drawn.png\n"});
    }
    const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 3u));
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs, parallel);
    std::vector<std::vector<uint8_t>> drawn;
    for (size_t k = 0; k < runs.size(); ++k) {
        drawn.push_back(testutil::read_png_rgb(dirs[k]->file("drawn.png")));
        ASSERT_FALSE(drawn.back().empty()) << table[k].name << "\n" << runs[k].run.err;
    }
    // The outline's first side, along page row 8 from column 17 to 25, where the page is
    // empty: its pixels are drawn (black is the page's background).
    const PixelBox side{140, 56, 190, 59};
    for (size_t k : {0u, 1u}) {
        long lit = 0;
        for (int y = side.y1; y <= side.y2; ++y)
            for (int x = side.x1; x <= side.x2; ++x) {
                const size_t at = (static_cast<size_t>(767 - y) * 1024 + x) * 3;
                lit += drawn[k][at] || drawn[k][at + 1] || drawn[k][at + 2];
            }
        EXPECT_GE(lit, side.x2 - side.x1 + 1) << table[k].name << ": its first side is not drawn on the page";
    }
    // The pan changes nothing on the screen, but that the redraw shows the outline's sides
    // highlighted, as it shows every scratch segment of the running command.
    const PixelBox page_area{0, 0, 862, 609};
    const std::vector<std::vector<PixelBox>> kept{{}, {{130, 50, 200, 180}}, {}, {}, {}, {}};
    for (size_t k : {1u, 3u, 5u}) {
        testutil::ScreenDiff d = testutil::screen_diff(drawn[k - 1], drawn[k], page_area, kept[k]);
        EXPECT_EQ(d.count, 0) << table[k].name << ": " << d.count << " pixels differ from the screen without the pan, "
                              << "the first at " << d.x << ", " << d.y;
    }
}

// A button or list that a command shows over the page stays on the screen after the middle
// button's pan (the whole page is shown, so the view stays and the screen must not change at
// all), and still takes its pick: the screen after the pick is the one the same pick gives
// without the pan. A pick on the banner then leaves the command.
TEST_F(SchematicLeave, AButtonOrListOverThePageStaysAfterAPan) {
    const double rip_up[4] = {0.005, 0.005, 0.085, 0.04};
    struct Shown {
        const char* name;
        std::string script;   // after the fetched design, up to the pan
        std::string cursor;   // where the cursor is then moved (a route follows it)
        std::string pick;     // the pick on the button or list, and what follows it
        std::string said = "";  // what the pick makes the command say
        std::string answers = "";  // what the command then asks, answered before the leave
    };
    const std::vector<Shown> table = {
        // Make in manual routing: the route's second point is taken back by RIP-UP.
        {"Make's RIP-UP in manual routing", kConnection + item(1400, 3000) + item(1325) + page(11.5, 19) + page(20, 19),
         moved(20, 30), list_entry(rip_up, 6, 1, 1, 0) + moved(13, 25)},
        // The PAGE menu's page list while the menu is open, picked for Rename.
        {"The PAGE menu's page list", kPageMenu, moved(30, 80), item(1350) + page_list_entry(2, 1) + kEmpty,
         "\nNew page identity = "},
        // Define's list of the source library's types, picked for the type number.
        {"Define's source library list", kComponent + item(1400), moved(30, 80), "pick 600 407\n" + moved(30, 80)},
        // The list of the library caestd's types over the source library list, picked for 74LS00
        // (the identity offered is declined and none typed).
        {"Define's list of a library's types", kComponent + item(1400) + "pick 600 407\n", moved(30, 80),
         "pick 350 432\n" + moved(30, 80), "", kNo + kEmpty},
    };
    const std::vector<std::pair<std::string, std::string>> design = demo_design_files(fixture_);
    // Each row twice: without the pan, then with it.
    std::vector<std::unique_ptr<testutil::TempDir>> dirs;
    std::vector<walkbatch::Job> jobs;
    for (const Shown& c : table)
        for (const std::string& pan : {std::string(), middle(40, 60)}) {
            dirs.push_back(std::make_unique<testutil::TempDir>());
            const testutil::TempDir& d = *dirs.back();
            testutil::write_file(d.file("cae.lgn"), kLocalNames);
            for (const auto& [name, bytes] : design) testutil::write_file(d.file(name), bytes);
            jobs.push_back({d.path(), "schematic", {},
                            kBackupNo + kFetchDemo + c.script + pan + c.cursor + "snap shown.png\n" + c.pick +
                                "snap picked.png\n" + c.answers + kBanner});
        }
    const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 3u));
    std::vector<testutil::WalkRun> runs = walkbatch::run_walks(jobs, parallel);
    const PixelBox screen{0, 0, 1023, 767};
    for (size_t k = 0; k < table.size(); ++k) {
        for (size_t r : {2 * k, 2 * k + 1})
            EXPECT_EQ(testutil::walk_failure(runs[r], testutil::script_events(jobs[r].script)), "") << table[k].name;
        if (!table[k].said.empty()) {
            EXPECT_EQ(testutil::said_count(runs[2 * k + 1].dialogue, table[k].said), 1u)
                << table[k].name << " said " << table[k].said << "\n" << runs[2 * k + 1].dialogue;
        }
        for (const char* snap : {"shown.png", "picked.png"}) {
            std::vector<uint8_t> still = testutil::read_png_rgb(dirs[2 * k]->file(snap));
            std::vector<uint8_t> panned = testutil::read_png_rgb(dirs[2 * k + 1]->file(snap));
            ASSERT_FALSE(still.empty() || panned.empty()) << table[k].name << " " << snap;
            testutil::ScreenDiff d = testutil::screen_diff(still, panned, screen, {});
            EXPECT_EQ(d.count, 0) << table[k].name << ", " << snap << ": " << d.count
                                  << " pixels differ from the screen without the pan, the first at " << d.x << ", " << d.y;
        }
    }
}

}  // namespace
