// Commands of the layout editor left half way: at a drag, a next vertex, a second corner or
// point, a choice, after a refused or an empty answer, with CANCEL or QUIT on a form. Each run
// fetches the walk's design at start-up (or starts without one, for FETCH DESIGN and for the
// edge connectors, which find room only on the empty board) and leaves with a pick on the
// MEASURE item of the main menu (it only opens its submenu); the editor must come back to its
// command loop at that pick, show the drawing area as REDRAW draws it, and have said the
// command's complaint exactly once. A session that leaves one command after
// another by the next one's menu item must show each of them beginning, so that a pick lost in
// the middle of the chain is seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pcblayout_script.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace pcbscript;
using testutil::PixelBox;

// The board of the command walk: allkinds.pcb (IC1 with pad 1 at 1000, 1000, track T1 from it
// to a via, the plane G1 over nearly all of the 4000 x 3000 board) and the design "walk" with
// the unplaced parts U1 and U2.
std::string on_board(double x, double y) { return board_pick(x, y, 4000, 3000); }
// The empty board of a run without a design: the default format EURO, 6299 x 3937.
std::string on_euro(double x, double y) { return board_pick(x, y, 6299, 3937); }

const std::string kMessageStrip = "pick 700 690\n";
// WORKING DEFAULTS with "digitise by default" (row 13) turned on: Move drags at once.
const std::string kDigitise = kWorkingDefaults + form_field(15, false, 13) + form_ok();
// CONNECTION's View and COMPONENT's Power connect.
const std::string kView = item(750, 3027);
const std::string kPowerConnect = kComponent + item(750, 2750);
// COMPONENT's new footprints, with the label P1 (the form follows); CONNECTION's and GROUND
// PLANE's &Step.
const std::string kNewPad1 = kComponent + item(1000, 2750);
const std::string kNewPadN = kComponent + item(1000, 3102.545);
const std::string kFlatpack = kComponent + item(950, 2750);
const std::string kEdgeConnector = kComponent + item(900, 2750);
const std::string kNetStep = kConnection + item(1150, 3027);
const std::string kPlaneStep = kGroundPlane + item(1100, 3027);

struct Leave {
    const char* name;
    std::string script;      // after the backup form's NO, up to the pick that leaves
    const char* said = "";   // said exactly once on the way
    // For a session that leaves one command after another: the prompt of each command, in the
    // order they run. Each command must begin where the pick that left the one before put it.
    std::vector<std::string> begun = {};
    // Started without the hand-over file: no design is fetched, so FETCH DESIGN asks its name.
    bool unfetched = false;
};

std::vector<Leave> table() {
    return {
        // Without digitising by default, Move asks for typed coordinates and Copy for a label.
        {"Move given empty coordinates", kComponent + kMove + on_board(1000, 1000) + "type\n"},
        {"Move refusing coordinates", kComponent + kMove + on_board(1000, 1000) + "type 2.0\ntype\n",
         "\nTyping error. Syntax: <x-coord>, <y-coord>"},
        {"Move at its drag", kDigitise + kComponent + kMove + on_board(1000, 1000) + "move 500 300\n"},
        // IC1 dropped on the component at 2000, 2200: "Accept space violation" answered NO
        // takes up the drag again.
        {"Move refused for room, at its drag again",
         kDigitise + kComponent + kMove + on_board(1000, 1000) + on_board(2000, 2200) + "key N\n"},
        // Q at the same question abandons Move; a close there runs EXIT, whose Q goes back to
        // the command loop: either way IC1 stays where it was, under the plane's hatch.
        {"Move left by Q at its space question",
         kDigitise + kComponent + kMove + on_board(1000, 1000) + on_board(2000, 2200) + "key Q\n"},
        {"Move closed at its space question, EXIT left by Q",
         kDigitise + kComponent + kMove + on_board(1000, 1000) + on_board(2000, 2200) + "close\nkey Q\n"},
        {"Move refused for room at typed coordinates, then given empty ones",
         kComponent + kMove + on_board(1000, 1000) + "type 2.0, 2.2\n" + on_board(2000, 2200) + "key N\ntype\n"},
        {"Copy at its drag", kDigitise + kComponent + item(1200, 2750) + on_board(1000, 1000) + "type IC9\n" +
                                 "move 500 300\n"},
        {"Copy given an empty label", kComponent + item(1200, 2750) + on_board(1000, 1000) + "type\n"},
        {"a track at its next vertex", kConnection + item(1350, 2750) + on_board(1000, 1000) + on_board(1000, 2000)},
        {"a plane's outline at its fourth vertex",
         kGroundPlane + item(1350, 2750) + on_board(200, 2200) + on_board(600, 2200) + on_board(600, 2600)},
        {"MOVE-point of a track at its new place", kConnection + item(1250, 2750) + on_board(1000, 1000)},
        // T1 has one segment: both its ends lie on pads.
        {"MOVE-line refusing a track's end segment", kConnection + item(1250, 3027) + on_board(1250, 1000),
         "\nUse move - point to move a track end."},
        {"Make point of a track at its new place", kConnection + item(1200, 2750) + on_board(1250, 1000)},
        {"Unbend at its second point", kConnection + item(950, 3027) + on_board(1250, 1000)},
        {"Angle at its third point", kMeasure + item(1250, 2750) + on_board(900, 850) + on_board(1600, 1400)},
        {"a silk arc at its third point", kSilkScreen + item(1100, 3127.727) + on_board(500, 2000) + on_board(800, 2000)},
        {"Swap pins refusing a pad", kComponent + item(600, 2750) + on_board(1000, 1000),
         "\nNo logical connection to that pad."},
        {"Place refusing the part chosen", kComponent + kPlace + "key Y\n" + choice_pick(89, 14911),
         "Pcb symbol ODD is of an unknown kind (9)."},
        {"a silk polygon at its third point",
         kSilkScreen + item(1100, 2750) + on_board(500, 2000) + on_board(800, 2000) + on_board(800, 2300)},
        {"a silk circle at its second point", kSilkScreen + item(1100, 2951.455) + on_board(500, 2000)},
        {"Neck at its second point", kConnection + item(950, 2750) + on_board(1250, 1000)},
        {"Assign voltage refusing a voltage", kConnection + item(1300, 2750) + on_board(1250, 1000) + "type x\ntype\n"},
        {"Power connect refusing a voltage", kComponent + item(750, 2750) + "type x\ntype\n"},
        {"Hole size refusing a value", kComponent + item(850, 2750) + on_board(1000, 1000) + "type 9\ntype\n"},
        {"-group erase answered NO", kComponent + item(1150, 3001.818) + on_board(900, 850) + on_board(1600, 1400) +
                                         "key N\n"},
        {"ROUTE-part at its second corner", kConnection + item(600, 2750) + on_board(900, 850)},
        // The components and tracks it may erase are highlighted while it waits for picks.
        {"Auto erase of components at its picks", kComponent + item(1100, 2750)},
        {"Auto erase of tracks at its picks", kConnection + item(1050, 2750)},
        // IC1's net highlighted, then a net of no element typed: the first net's highlight goes.
        {"Highlight of a second net", kConnection + item(800, 2750) + on_board(1250, 1000) + kMessageStrip +
                                           "type NOSUCH\n"},
        {"a group box at its second corner", kComponent + item(1150, 3001.818) + on_board(900, 850)},
        {"Distance at its second point", kMeasure + item(1350, 2750) + on_board(900, 850)},
        {"Jumper at its second point", kConnection + item(1000, 3027) + on_board(1250, 1000)},
        {"Rename-1 refusing a label", kComponent + item(1050, 2750) + on_board(1000, 1000) + "type U5\ntype\n",
         "\nAmbiguous label."},
        {"Width-1 refusing a width", kConnection + item(900, 2750) + on_board(1250, 1000) + "type 9\ntype\n",
         "\nSorry, must be between 0.001000 and 0.250000"},
        {"TEXT-new refusing coordinates", kSilkScreen + item(1350, 2750) + kMessageStrip + "type 0.5\ntype x\ntype\n",
         "\nTyping error. Syntax: <x-coord>, <y-coord>"},
        // IC1's lands widened from 0.056 to 0.3 (no element in their way), then left at the
        // next pick: the plane's hatch stays over the new lands.
        {"Hole size given a larger land, at its next pick",
         kComponent + item(850, 2750) + on_board(1000, 1000) + "type 0.03\ntype 0.3\n"},
        {"Hole size with an empty value", kComponent + item(850, 2750) + on_board(1000, 1000) + "type\n"},
        {"FIND of an identity not found", kFind + "type NOSUCH\ntype\n", "\nNOSUCH not found."},
        {"Define of a name not found", kComponent + kDefine + on_board(1000, 1000) + "key N\ntype NOSUCH\n", "\nNOSUCH not found"},
        // Forms and lists left open: the leaving pick closes them.
        {"WORKING DEFAULTS at its form", kWorkingDefaults},
        {"FORMAT at its list", kFormat},
        {"LIST-all at its list", kLibrary + item(1300, 2750)},
        {"LIST-content at its list", kLibrary + item(1300, 2976.636)},
        {"POWER PLANES refusing a voltage, then CANCEL",
         kPowerPlanes + form_field(8, true, 3) + "type 99999\ntype\n" + form_cancel(),
         "\nSorry, must be between -32768 and 32767"},
        {"WORKING DEFAULTS refusing a grid, then CANCEL",
         kWorkingDefaults + form_field(15, false, 4) + "type 0.2501\ntype\n" + form_cancel(),
         "\nSorry, must be between 0.009000 and 0.250000"},
        // A via on IC1's pad: "Accept space violation" asks. Q there gives the command up, so
        // that it asks for no further position; NO asks for another.
        {"Via left by Q at its space question", kConnection + item(1350, 3102.545) + on_board(1000, 1000) + "key Q\n",
         "\nDigitize position of Via."},
        {"Via answered NO at its space question", kConnection + item(1350, 3102.545) + on_board(1000, 1000) + "key N\n"},
        {"Parallel after a missed end contact", kConnection + item(1350, 2875.909) + on_board(1000, 1000) +
                                                    on_board(1000, 2000), "\nYou missed"},
        {"Space outline at its second corner", kComponent + item(700, 2750) + on_board(1000, 1000) + on_board(800, 800)},
        {"Width -group at its second corner", kConnection + item(900, 3027) + on_board(900, 850)},
        {"FIX -group at its second corner", kConnection + item(650, 3027) + on_board(900, 850)},
        {"BLOCK-set at its fourth vertex",
         kConnection + item(700, 2750) + on_board(200, 2200) + on_board(600, 2200) + on_board(600, 2600)},
        // Slot is not implemented: the picks after it are the command loop's.
        {"Slot, then picks on the board",
         kGroundPlane + item(1350, 3052.182) + on_board(200, 2200) + on_board(600, 2200) + on_board(600, 2600),
         "\nThis command is not yet implemented"},
        {"silk Erase -group at its second corner", kSilkScreen + item(1300, 3027) + on_board(500, 2000)},
        {"MOVE entire of a plane at its drag", kGroundPlane + item(1150, 2750) + on_board(100, 1500) + "move 500 300\n"},
        {"GRPSAVE with an empty name", item(1950, 2750) + "type\n"},
        {"GRPRECALL with an empty name", item(1950, 2951.455) + "type\n"},
        {"BOARD IDENT at its form", kBoardIdent},
        {"LIBRARY Add with an empty name", kLibrary + item(1350, 2750) + "type\n"},
        {"LIBRARY Remove with an empty name", kLibrary + item(1350, 2976.636) + "type\n"},
        {"Copy of a net at its drag", kConnection + item(1150, 2750) + on_board(1250, 1000) + "move 500 300\n"},
        {"Rename of a net with an empty label", kConnection + item(850, 2750) + on_board(1250, 1000) + "type\n"},
        {"Line width refusing a value", kSilkScreen + item(1050, 2750) + "type x\ntype\n", "\nIllegal value."},
        {"Print report answered NO, then an empty name", kChecking + item(1050, 2750) + "key N\ntype\n"},
        // The erase commands ask "Are you sure" of the element picked; NO keeps it.
        {"Erase-1 of IC1 answered NO", kComponent + item(1150, 2750) + on_board(1000, 1000) + "key N\n"},
        {"Swap gates refusing a pad", kComponent + item(550, 2750) + on_board(1000, 1000),
         "\nNo logical connection to that pad."},
        {"Erase-1 of T1 answered NO", kConnection + item(1100, 2750) + on_board(1250, 1000) + "key N\n"},
        {"-net of T1's net answered NO", kConnection + item(1100, 2951.455) + on_board(1250, 1000) + "key N\n"},
        {"Rename -1 with an empty label", kConnection + item(850, 3027) + on_board(1250, 1000) + "type\n"},
        {"a plane's Hole at its third vertex",
         kGroundPlane + item(1350, 2901.091) + on_board(100, 1500) + on_board(200, 2200) + on_board(600, 2200),
         "\nDigitise hole"},
        // G1 erased: the next pick where it was finds no plane.
        {"Erase of the plane G1, then a pick where it was",
         kGroundPlane + item(1050, 2750) + on_board(100, 1500) + on_board(100, 1500), "\nYou missed."},
        {"Swap layer of a plane with an empty layer", kGroundPlane + item(1000, 2750) + on_board(100, 1500) + "type\n"},
        {"Rename of a network with an empty label", kGroundPlane + item(950, 2750) + on_board(1250, 1000) + "type\n",
         "\nOld label = CLOCK_SIGNAL_A, New Track label = "},
        {"Assign voltage of a plane refusing a voltage",
         kGroundPlane + item(900, 2750) + on_board(100, 1500) + "type x\ntype\n", "\nIllegal value."},
        {"Space violation with an empty choice", kChecking + item(1350, 2750) + "type\n"},
        {"Label changes answered NO, then an empty name", kChecking + item(1250, 2750) + "key N\ntype\n"},
        // No colour trace; no pad lies under a component, so no report file is asked for.
        // A first copy IC9 placed in free space; the number of further copies answered empty.
        {"&Step with no further copies", kDigitise + kComponent + item(1200, 3027) + on_board(1000, 1000) +
                                             "type IC9\n" + on_board(3000, 2400) + "type\n",
         "\nNumber of additional copies = "},
        // A further copy stepped by the same offset lands too close to the track there: no copy
        // is written, its box's highlight goes and the series ends.
        {"&Step refused for room at its further copy",
         kDigitise + kComponent + item(1200, 3027) + on_board(1000, 1000) + "type IC9\n" + on_board(1000, 1700) +
             "type 1\ntype IC10\n",
         "\nNo room."},
        // Commands that wait for a pick, each left by the pick on the next one's item.
        {"IDENTIFY, then COMPONENT's Swap, Polarity and Socket ON/OFF, each at its pick",
         item(2050, 2750) + kComponent + item(1250, 3027) + item(800, 2750) + item(650, 2750),
         "",
         {"\nPick object to identify.", "\nPick the component you want to swap",
          "\nPick the pad you want the polarity sign attached to/removed from",
          "\nPick the pad layout you want a socket installed/removed"}},
        {"CONNECTION's Swap, FIX-1 and -clear, each at its pick",
         kConnection + item(1000, 2750) + item(650, 2750) + item(700, 3027), "",
         {"\nPick the track you want to swap", "\nPick the track to fix", "\nPick the blocking area to remove"}},
        {"GROUND PLANE's Round corner, MOVE-point, -line, MAKE-point, SHOW-1, Connect-1 and Show connections, "
         "each at its pick",
         kGroundPlane + item(1300, 2750) + item(1250, 2750) + item(1250, 3027) + item(1200, 2750) + item(850, 2750) +
             item(800, 2750) + item(750, 2750),
         "",
         {"\nPick the ground plane corner.", "\nPick a vertex.", "\nPick a vector.", "\nPick a vector.",
          "\nPick the ground plane to hatch.", "\nPick the pads to connect.", "\nPick ground plane."}},
        {"SILK SCREEN's TEXT -modify, Move, Erase-1 and Swap, each at its pick",
         kSilkScreen + item(1350, 2975.636) + item(1250, 2750) + item(1300, 2750) + item(1200, 2750), "",
         {"\nPick text", "\nPick item to move", "\nPick item to erase", "\nPick item to swap"}},
        // XY_origin and XY_display want the monitor on.
        {"MEASURE's Show position, XY_origin and XY_display, each at its pick",
         kMeasure + item(1300, 2750) + item(1200, 3027) + item(1150, 2750) + item(1100, 2750),
         "\nGive me the new location of the XY-coordinate display.",
         {"\nDigitise point", "\nGive me the new origin.", "\nGive me the new location of the XY-coordinate display."}},
        {"Hidden pads with no colour trace", kChecking + item(1100, 2750) + "key N\n",
         "\nNo pads or vias under components."},
        {"Display report answered NO, then an empty name", kChecking + item(1000, 2750) + "key N\ntype\n"},
        // No colour trace, then the report file question answered NO and no name typed.
        {"Conn. status with no report file", kChecking + item(1200, 2750) + "key N\nkey N\ntype\n"},
        // A full check, then the "Pick track" mode.
        {"Cleanup at its track pick", kConnection + item(550, 2750) + "key Y\nkey N\n"},
        // View chooses which connections every redraw shows: left after a refused and an empty
        // answer, and after the rats nest alone was chosen.
        {"View refusing a choice, then an empty answer", kConnection + kView + "type 3\ntype\n",
         "\n0, 1 or 2, please."},
        {"View of the rats nest alone", kConnection + kView + "type 1\n"},
        // The board's one power layer, layer 7, carries 5 V.
        {"Power connect of a voltage no layer carries, then an empty one", kPowerConnect + "type 12\ntype\n",
         "\nNo such power layer"},
        {"Power connect of IC1's pad 1, at its next pick", kPowerConnect + "type 5\n" + on_board(1000, 1000),
         "\nIC1, pad 1 connected"},
        {"Power connect of IC1's pad 1 twice", kPowerConnect + "type 5\n" + on_board(1000, 1000) + on_board(1000, 1000),
         "\nIC1, pad 1 disconnected"},
        {"Power connect missing every pad", kPowerConnect + "type 5\n" + on_board(3000, 300), "\nYou missed."},
        // ---- FETCH DESIGN, started without a design
        {"FETCH DESIGN with an empty name", kFetch + "type\n", "\nNo action --- select new command.", {}, true},
        {"FETCH DESIGN refusing <unspec>", kFetch + "type <unspec>\n", "\n<unspec> is not a design name.",
         {"\nDesign = ", "\nNo action --- select new command."}, true},
        {"FETCH DESIGN of a design that does not exist", kFetch + "type nothing\n", "\nNew PCB design", {}, true},
        {"FETCH DESIGN of the walk's design", kFetch + "type walk\n", "\nDesign = ", {}, true},
        // ---- New footprints: the label, the form, the position
        {"NEW_pad-1 with an empty label", kNewPad1 + "type\n", "\nComponent label = "},
        {"NEW_pad-1 refusing a long label, a label placed already and one with a pcb symbol",
         kNewPad1 + "type abcdefg\ntype ic1\ntype u2\ntype\n", "\nMax. 6 characters, please.",
         {"\nMax. 6 characters, please.", "\nIC1 already placed on board.", "\nSorry, U2 already has a pcb symbol."}},
        {"NEW_pad-1 at its form, QUIT", kNewPad1 + "type p1\n" + form_cancel(), "\nComponent label = "},
        {"NEW_pad-1 refusing a hole diameter, then QUIT",
         kNewPad1 + "type p1\n" + form_field(4, false, 0) + "type 0.9\ntype\n" + form_cancel(),
         "\nSorry, must be between 0.000000 and 0.780000"},
        {"NEW_pad-1 given empty coordinates", kNewPad1 + "type p1\n" + form_ok() + "type\n", "\nCoordinates (x, y) = "},
        {"NEW_pad-1 at its drag", kDigitise + kNewPad1 + "type p1\n" + form_ok() + "move 500 300\n",
         "\nComponent label = "},
        // On IC1's pad 1: "Accept space violation" answered NO asks for coordinates again.
        {"NEW_pad-1 refused for room, then given empty coordinates",
         kNewPad1 + "type p1\n" + form_ok() + "type 1.0, 1.0\n" + on_board(1000, 1000) + "key N\ntype\n", "",
         {"\nCoordinates (x, y) = ", "\nCoordinates (x, y) = "}},
        // The question on 251 pins is asked in the yes/no box; its NO asks for the count again.
        {"NEW_pad-n refusing 2 pins, 251 pins answered NO, then QUIT",
         kNewPadN + "type p1\n" + form_field(9, false, 0) + "type 2\ntype 251\nkey N\ntype\n" + form_cancel(),
         "\nIllegal value.",
         {"\nTotal number of pins = ", "\nIllegal value.", "\nTotal number of pins = ", "\nTotal number of pins = "}},
        {"NEW_flatpack with an empty label", kFlatpack + "type\n", "\nComponent label = "},
        {"NEW_flatpack refusing a first row longer than the pins, then QUIT",
         kFlatpack + "type p1\n" + form_field(9, false, 2) + "type 30\ntype\n" + form_cancel(),
         "\nSorry, must be between 0 and 20"},
        {"NEW_flatpack given empty coordinates", kFlatpack + "type p1\n" + form_ok() + "type\n",
         "\nCoordinates (x, y) = "},
        {"NEW_edgeconnector with an empty label", kEdgeConnector + "type\n", "\nComponent label = "},
        {"NEW_edgeconnector refusing an odd count, then QUIT",
         kEdgeConnector + "type p1\n" + form_field(10, false, 0) + "type 21\ntype\n" + form_cancel(),
         "\nOnly even number of pins for this type of connector."},
        {"NEW_edgeconnector single sided, its type refused, then QUIT",
         kEdgeConnector + "type p1\n" + form_field(10, false, 4) + form_field(10, false, 5) + form_cancel(),
         "\nNot relevant for single sided connector."},
        {"NEW_edgeconnector at its position", kEdgeConnector + "type p1\n" + form_ok(),
         "\nDigitize the position of the edge connector (on the board outline)"},
        // The plane G1 leaves no room on the walk's board: the connectors go on the empty board
        // of a run without a design.
        {"NEW_edgeconnector missing the outline", kEdgeConnector + "type p1\n" + form_ok() + on_euro(3000, 2000),
         "\nYou missed", {}, true},
        {"NEW_edgeconnector at its second digitise", kEdgeConnector + "type p1\n" + form_ok() + on_euro(3000, 0),
         "\nDigitise the same location again to fix.", {}, true},
        {"NEW_edgeconnector typed at a place given twice, NO to its placement, then empty coordinates",
         kEdgeConnector + "type p1\n" + form_field(10, false, 8) + "type 3.0\ntype 0\n" + form_ok() + "key N\ntype\n", "",
         {"\nX coord = ", "\nY coord = ", "\nX coord = "}, true},
        // ---- &Step of a net (T1, from IC1's pad 1) and of a plane (G1)
        {"&Step of a net at its contact point", kNetStep + on_board(1250, 1000),
         "\nDigitise the contact point for the new network"},
        // T1 copied from IC1's pad 4 (1000, 1300); the series asks how many more copies.
        {"&Step of a net refusing a count, then none",
         kNetStep + on_board(1250, 1000) + on_board(1000, 1300) + "type x\ntype\n", "\nIllegal value.",
         {"\nDigitise the contact point for the new network", "\nNumber of additional copies = ", "\nIllegal value.",
          "\nNumber of additional copies = ", "\nPick a track on the net you want to copy"}},
        // The next copy would start 300 mils further up, where no pad is: the series ends.
        {"&Step of a net with one further copy", kNetStep + on_board(1250, 1000) + on_board(1000, 1300) + "type 1\n",
         "\nNumber of additional copies = "},
        // Layer 7 carries 5 V, and 9 is no copper layer: the plane stays on its own layer.
        {"&Step of a plane refusing layers, then at its new position",
         kPlaneStep + on_board(100, 1500) + "key Y\ntype 7\ntype 9\ntype\n", "",
         {"C, N or layer No. : ", "\nIllegal layer", "\nIllegal layer", "Digitise new position of Ground Plane.\n"}},
        {"&Step of a plane at its new position", kPlaneStep + on_board(100, 1500) + "key N\n",
         "Digitise new position of Ground Plane.\n"},
        // G1 stepped by 200 mils would leave the board: no copy, and a plane is asked for again.
        {"&Step of a plane with no room for its copy",
         kPlaneStep + on_board(100, 1500) + "key N\n" + on_board(300, 1500) + "type\n",
         "\nNo room for Ground Plane", {"Digitise new position of Ground Plane.\n", "\nLabel = ",
                                         "\nNo room for Ground Plane", "\nPick the ground plane to copy."}},
    };
}

constexpr size_t kShards = 3;

class PcblayoutLeave : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        lay_out_walk_board(template_);
    }
    testutil::TempDir template_;
};

TEST_P(PcblayoutLeave, ACommandLeftHalfWayLeavesWhatRedrawDrawsAndSaysItsComplaintOnce) {
    const std::vector<Leave> rows = table();
    // The drawing area (README, "The layout editor's screen").
    const PixelBox drawing{0, 64, 862, 664};
    for (size_t k = GetParam(); k < rows.size(); k += kShards) {
        const Leave& l = rows[k];
        testutil::TempDir dir;
        std::filesystem::copy(template_.path(), dir.path(), std::filesystem::copy_options::recursive);
        if (l.unfetched) std::filesystem::remove(dir.file("def1.tmp"));
        const std::string left = std::string(kBackupNo) + l.script + kMeasure;
        const testutil::WalkRun w =
            testutil::run_walk(dir, "pcblayout", {}, left + "snap left.png\n" + kRedraw + "snap redrawn.png\n", {}, 30);
        const std::string tail = w.dialogue.substr(w.dialogue.size() > 400 ? w.dialogue.size() - 400 : 0);
        EXPECT_EQ(testutil::walk_failure(w, testutil::script_events(left)), "") << l.name << "\n" << tail;
        if (*l.said) {
            EXPECT_EQ(testutil::said_count(w.dialogue, l.said), 1u) << l.name << " said " << l.said << "\n" << tail;
        }
        EXPECT_EQ(testutil::first_missing_in_order(w.dialogue, l.begun), "") << l.name << " never began\n" << tail;
        const std::vector<uint8_t> after = testutil::read_png_rgb(dir.file("left.png"));
        const std::vector<uint8_t> redrawn = testutil::read_png_rgb(dir.file("redrawn.png"));
        ASSERT_FALSE(after.empty() || redrawn.empty()) << l.name;
        const testutil::ScreenDiff d = testutil::screen_diff(after, redrawn, drawing);
        EXPECT_EQ(d.count, 0) << l.name << ": " << d.count << " pixels differ from REDRAW's, the first at " << d.x
                              << ", " << d.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, PcblayoutLeave, ::testing::Range<size_t>(0, kShards));

}  // namespace
