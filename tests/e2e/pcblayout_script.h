// Input scripts for the layout program: the device pixels of its menu items, forms, lists and
// questions on the 1024 x 768 headless screen, worked out from the geometry the README gives.
#pragma once

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/endian.h"
#include "tests/pcb/netlist/libbuild.h"
#include "testutil/testutil.h"

namespace pcbscript {

// A world point (x, y) of the menu view (window 2700, 550 - 3200, 2400 on NDC 0.84375,
// 0.171875 - 1.0, 0.75) is the pixel (863.16 + (x - 2700) x 0.31969, 175.77 + (y - 550) x
// 0.31958).
inline std::string menu_pick(double x, double y) {
    const long px = std::lround(863.16 + (x - 2700.0) * 0.31969);
    const long py = std::lround(175.77 + (y - 550.0) * 0.31958);
    return "pick " + std::to_string(px) + " " + std::to_string(py) + "\n";
}
// A pick on an item's label (row, column of the table), or on the help strip beside it.
inline std::string item(double row, double column) { return menu_pick(column + 20.0, row + 15.0); }
inline std::string help_strip(double row) { return menu_pick(2725.0, row + 15.0); }

// A pick at an NDC point (1023 pixels across, 767 / 0.75 up per NDC unit).
inline std::string ndc_pick(double x, double y) {
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// The forms of WORKING DEFAULTS, BOARD IDENT and POWER PLANES: form units 0..40 across on
// NDC 0.1..0.55, 0.576 / 54 NDC a unit up from NDC 0.07; height 3 x rows + 9 units (+ 2.5
// with column headings); row i's field from x 24 to 39 and from its top (height - 6, or
// - 8.5, - 3i) 2.6 units down. The middle of a field, and of the buttons OK (x 4..14) and
// CANCEL (x 26..36), y 0.4..2.8.
inline std::string form_field(int rows, bool headings, int row) {
    const double height = 3.0 * rows + 9.0 + (headings ? 2.5 : 0.0);
    const double top = height - (headings ? 8.5 : 6.0) - 3.0 * row;
    return ndc_pick(0.1 + 31.5 * 0.45 / 40.0, 0.07 + (top - 1.3) * 0.576 / 54.0);
}
inline std::string form_ok() { return ndc_pick(0.1 + 9.0 * 0.45 / 40.0, 0.07 + 1.6 * 0.576 / 54.0); }
inline std::string form_cancel() { return ndc_pick(0.1 + 31.0 * 0.45 / 40.0, 0.07 + 1.6 * 0.576 / 54.0); }

// Entry k (from the top) of FORMAT's list of n formats (n up to 8): the list fills NDC x
// 0.30..0.52, y 0.55 - 0.03 n..0.55; rows of (0.03 n - 0.02) / n from 0.005 above its bottom;
// the entry's first characters start 0.005 from the left.
inline std::string format_entry(int n, int k) {
    const double row = (0.03 * n - 0.02) / n;
    return ndc_pick(0.30 + 0.005 + 0.02, 0.55 - 0.03 * n + 0.005 + (n - k - 0.5) * row);
}

inline const char* kBackupNo = "pick 705 420\n";   // the continuous-backup form's NO
inline const char* kHelpQuit = "pick 800 632\n";   // "<- QUIT ->" of the help pages' list

// Main items and the COMPONENT menu.
inline const std::string kFetch = item(2300, 2750);
inline const std::string kWorkingDefaults = item(2200, 2750);
inline const std::string kPowerPlanes = item(2150, 2750);
inline const std::string kBoardIdent = item(2100, 2750);
inline const std::string kExit = item(1900, 2750);
inline const std::string kComponent = item(1800, 2750);
inline const std::string kFormat = item(1500, 2750);
inline const std::string kPlace = item(1350, 2750);
inline const std::string kDefine = item(1300, 2750);
inline const std::string kMove = item(1250, 2750);
inline const std::string kEraseComponent = item(1150, 2750);
inline const std::string kConnection = item(1750, 2750);
inline const std::string kEraseTrack = item(1100, 2750);
inline const std::string kFind = item(2000, 2750);
inline const std::string kGroundPlane = item(1700, 2750);
inline const std::string kSilkScreen = item(1650, 2750);
inline const std::string kMeasure = item(1600, 2750);
inline const std::string kChecking = item(1550, 2750);
inline const std::string kLibrary = item(1450, 2750);
inline const std::string kRedraw = item(2250, 2750);

// A pick at a board point while the whole board of width w and height h is shown in the full
// drawing view (README, "The layout editor's screen").
inline std::string board_pick(double x, double y, double w, double h) {
    const double aspect = 0.84375 / 0.5875;
    double x1 = 0, x2 = w, y1 = 0, y2 = h;
    if (w / h < aspect) {
        x1 = w / 2 - h * aspect / 2;
        x2 = w / 2 + h * aspect / 2;
    } else {
        y1 = h / 2 - w / aspect / 2;
        y2 = h / 2 + w / aspect / 2;
    }
    const long px = std::lround(863.16 * (x - x1) / (x2 - x1));
    const long py = std::lround(63.92 + 600.82 * (y - y1) / (y2 - y1));
    return "pick " + std::to_string(px) + " " + std::to_string(py) + "\n";
}

// A pick at a point of Place's choice area while its window shows the top band (README).
inline std::string choice_pick(double x, double y) {
    return "pick " + std::to_string(std::lround(647.36 + 0.086316 * x)) + " " +
           std::to_string(std::lround(63.92 + 0.086288 * (y - 8037.0))) + "\n";
}
inline const std::string kRenameAll = item(1050, 3001.818);

// EXIT without saving: no to "The design is modified, save it?", yes to "Are you sure?".
inline const std::string kExitWithoutSaving = kExit + "key N\nkey Y\n";
// EXIT saving the design already named: yes, then yes to "Design = <name>".
inline const std::string kExitSaving = kExit + "key Y\nkey Y\n";

// The local logical names: its own sections, the help pages of the test, the source library
// of the suite, and further names.
inline std::string local_names(const std::string& more = "") {
    return "%LOGICAL NAMES\r\ncae.lgn cae.lgn\r\npcblayout_doc doc/\r\n" + more + "%LIBRARY INSERT\r\ncaestd\r\n";
}

// Runs pcblayout headless in dir with the script as its input, the clock fixed and the
// dialogue line's transcript in dir/dialogue.log (more_env adds to its environment).
inline testutil::RunResult run_pcblayout(const testutil::TempDir& dir, const std::string& script,
                                         const std::vector<std::string>& args = {},
                                         const std::map<std::string, std::string>& more_env = {}) {
    testutil::write_file(dir.file("script"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", "headless"},
             {"CAE_INPUT", dir.file("script")},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"CAE_DIALOGUE_LOG", dir.file("dialogue.log")}};
    for (const auto& [name, value] : more_env) o.env[name] = value;
    return testutil::run_program("pcblayout", args, o);
}

// Word `word` (0-31) of record `record` (from 1) of a saved board's bytes, sign-extended; 0
// beyond the end of the file.
inline int16_t board_word(const std::string& bytes, int record, int word) {
    const size_t at = static_cast<size_t>(record - 1) * 64 + 2 * static_cast<size_t>(word);
    if (at + 1 >= bytes.size()) return 0;
    return static_cast<int16_t>(le_get16(reinterpret_cast<const unsigned char*>(bytes.data()) + at));
}

// The hand-over file naming a design.
inline std::string handover(const std::string& design) { return "%DESIGN\r\n" + design + "\r\n%&\r\n"; }

// Lays the schematic fixtures' design library "board" and a board file of tests/fixtures/pcb
// (as board.pcb) into dir, with the hand-over file naming the design.
inline void lay_out_board_design(const testutil::TempDir& dir, const std::string& board_fixture) {
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"})
        std::filesystem::copy_file(testutil::fixture(std::string("schematic/board/board") + ext),
                                   dir.file(std::string("board") + ext));
    testutil::write_file(dir.file("board.pcb"), testutil::read_file(testutil::fixture("pcb/" + board_fixture)));
    testutil::write_file(dir.file("def1.tmp"), handover("board"));
}

// Lays the walks' board into dir: allkinds.pcb as walk.pcb (components IC1, U5 and U7, an edge
// connector, track T1 from IC1's pad 1 to a via, texts and the plane G1 over nearly all of the
// 4000 x 3000 board), the design "walk" adding two unplaced parts, U1 of a footprint of no known
// kind (ODD) and U2 of DIL8, both from the footprint library fplib, the hand-over file naming the
// design and the logical names.
inline void lay_out_walk_board(const testutil::TempDir& dir) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    write_footprint_design("walk", {{"ODDT", {"ODD"}}, {"DIPT", {"DIL8"}}}, "fplib");
    std::filesystem::current_path(here);
    std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), dir.file("fplib.pcs"));
    testutil::write_file(dir.file("walk.pcb"), testutil::read_file(testutil::fixture("pcb/allkinds.pcb")));
    testutil::write_file(dir.file("def1.tmp"), handover("walk"));
    testutil::write_file(dir.file("cae.lgn"), local_names());
}

}  // namespace pcbscript
