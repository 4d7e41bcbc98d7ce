// Input scripts for the schematic program: the device pixels of its menu items, forms, lists
// and questions on the 1024 x 768 headless screen, worked out from the views the README gives;
// and a run of the program in a working directory.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "base/lgn.h"
#include "schematic/library/libcodec.h"
#include "design_fixture.h"
#include "testutil/testutil.h"

namespace schscript {

// A device pixel of an NDC point (the 1024 x 768 headless screen: NDC 1.0 x 0.75).
inline std::string pick_ndc(double x, double y) {
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// A world point of a window shown in a viewport, as a pick.
inline std::string pick_in(const double* window, const double* viewport, double x, double y) {
    double nx = viewport[0] + (x - window[0]) * (viewport[2] - viewport[0]) / (window[2] - window[0]);
    double ny = viewport[1] + (y - window[1]) * (viewport[3] - viewport[1]) / (window[3] - window[1]);
    return pick_ndc(nx, ny);
}

inline const double kMenuWindow[4] = {2700, 550, 3200, 2400};
inline const double kMenuViewport[4] = {0.84375, 0.171875, 1.0, 0.75};
inline const double kPageViewport[4] = {0.0, 0.0, 0.84375, 0.59662};

// A menu item: a point a little inside its label.
inline std::string menu(double row, double column = 2750) {
    return pick_in(kMenuWindow, kMenuViewport, column + 40, row + 15);
}
inline const std::string kExit = menu(2150);
inline const std::string kRedraw = menu(2250);
inline const std::string kRegenerate = menu(2250, 2976.64);
inline const std::string kWorkingDefaults = menu(2200);
inline const std::string kFormat = menu(1600);
inline const std::string kFetch = menu(2300);
inline const std::string kComponent = menu(2000);
inline const std::string kConnection = menu(1950);
inline const std::string kDefine = menu(1400);

// The continuous-backup form over the page area (form units 40 x 9).
inline const double kBackupWindow[4] = {0, 0, 40, 9};
inline const std::string kBackupYes = pick_in(kBackupWindow, kPageViewport, 29.25, 6.7);
inline const std::string kBackupNo = pick_in(kBackupWindow, kPageViewport, 35.25, 6.7);
inline const std::string kBackupQuit = pick_in(kBackupWindow, kPageViewport, 32.25, 1.7);

// A pick in the answer field above the page: the commands then read a typed name.
inline const std::string kAnswerArea = pick_ndc(0.4, 0.62);

// Entry k of a list window of n entries (rows shown: n, at most max_rows) with its box in
// NDC, laid out as list windows lay out their cells.
inline std::string list_entry(const double* box, int width, int n, int max_rows, int k) {
    int rows = std::min(n, max_rows);
    double cw = (box[2] - box[0] - 0.01) / width, rh = (box[3] - box[1] - 0.02) / rows;
    double fx = 1.0, fy = rows - 1 - k + 0.5;
    return pick_ndc(box[0] + (fx + 0.005 / cw) * cw, box[1] + (fy + 0.005 / rh) * rh);
}

// The FORMAT list: two formats (A3, A4), 16 characters wide, rows of 0.03 from 0.50 down.
inline std::string format_entry(int k) {
    const double box[4] = {0.30, 0.50 - 2 * 0.03, 0.52, 0.50};
    return list_entry(box, 16, 2, 8, k);
}

// The list of FETCH DESIGN: "<QUIT>", "<other>" and the designs, 20 characters wide, rows of
// 0.03 from 0.56 down.
inline std::string design_entry(int n, int k) {
    const double box[4] = {0.30, 0.56 - std::min(n, 16) * 0.03, 0.54, 0.56};
    return list_entry(box, 20, n, 16, k);
}
// The page chooser: up to ten rows of 0.036 from 0.56 down, 20 characters wide.
inline std::string page_entry(int n, int k) {
    const double box[4] = {0.30, 0.56 - std::min(n, 10) * 0.036, 0.54, 0.56};
    return list_entry(box, 20, n, 10, k);
}

// The PAGE menu's page list: the box in NDC from which its rows of 0.036 hang.
inline std::string page_list_entry(int n, int k) {
    const double box[4] = {0.30, 0.56 - n * 0.036, 0.54, 0.56};
    return list_entry(box, 20, n, 10, k);
}
// Entry k of Show config's list of n entries (rows of 0.03 from NDC 0.56 down).
inline std::string config_entry(int n, int k) {
    const double box[4] = {0.30, 0.56 - n * 0.03, 0.54, 0.56};
    return list_entry(box, 20, n, 17, k);
}

// The WORKING DEFAULTS form: row i's value field, and the OK and CANCEL buttons.
inline const double kDefaultsWindow[4] = {0, 0, 36, 40};
inline const double kDefaultsViewport[4] = {0.20, 0.08, 0.62, 0.55};
inline std::string defaults_row(int i) { return pick_in(kDefaultsWindow, kDefaultsViewport, 25, 34.4 - 3.4 * i); }
inline const std::string kDefaultsOk = pick_in(kDefaultsWindow, kDefaultsViewport, 10, 2.2);
inline const std::string kDefaultsCancel = pick_in(kDefaultsWindow, kDefaultsViewport, 26, 2.2);

// The status panel's Grid field (the panel: 24 x 6 units on NDC 0.64, 0.646 - 0.84, 0.706).
inline const std::string kStatusGrid = pick_ndc(0.64 + 6 * 0.2 / 24, 0.646 + 4.5 * 0.01);
// Its Libraries field (the fourth: right, lower row).
inline const std::string kStatusLibraries = pick_ndc(0.64 + 18 * 0.2 / 24, 0.646 + 1.5 * 0.01);

// A pick of a page point (row, column) of the A3 page shown whole.
inline std::string page(double row, double column) { return schtest::demo_page_pick(row, column); }

// FETCH DESIGN of the design DEMO, the only design of the working directory (the third entry
// of the list, after "<QUIT>" and "<other>"), and its first page of the three entries of the
// page chooser ("BRAND NEW", "1", "2").
inline const std::string kFetchDemo = kFetch + design_entry(3, 2) + page_entry(3, 1);

// The local logical names of a run: the installation's own sections.
inline const char* kLocalNames = "%LOGICAL NAMES\n%&\n";

// Saves the design DEMO of the kernel tests' fixture in dir, as the installation on PATH gives
// its library. False when it could not be written.
inline bool write_demo(const testutil::TempDir& dir) {
    testutil::ScopedEnv env;
    const char* path = std::getenv("PATH");
    env.set("PATH", testutil::bin_dir() + ":" + (path ? path : "/usr/bin:/bin"));
    env.set("CAE_CLOCK", testutil::kFixedClock);
    lgn_reset_for_tests();
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const bool written = schtest::write_demo_design();
    std::filesystem::current_path(cwd);
    lgn_reset_for_tests();
    return written;
}

// Runs the schematic headless in dir with the script, the clock fixed and the dialogue
// transcript in dir/dialogue.log (the caller writes the local logical names, kLocalNames);
// env adds to the environment.
inline testutil::RunResult run_schematic(const testutil::TempDir& dir, const std::string& script,
                                         const std::vector<std::string>& args = {},
                                         const std::map<std::string, std::string>& env = {}) {
    testutil::write_file(dir.file("input.txt"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"CAE_CLOCK", testutil::kFixedClock},
             {"FG_DISPLAY", "headless"},
             {"CAE_INPUT", dir.file("input.txt")},
             {"CAE_DIALOGUE_LOG", dir.file("dialogue.log")}};
    o.env.insert(env.begin(), env.end());
    return testutil::run_program("schematic", args, o);
}

// The files of the saved design DEMO in dir, by name with their bytes (the design library's
// files that exist), to be laid into each session's own directory.
inline std::vector<std::pair<std::string, std::string>> demo_design_files(const testutil::TempDir& dir) {
    std::vector<std::pair<std::string, std::string>> design;
    for (int k = 0; k < LIB_FILES; ++k) {
        const std::string name = schtest::design_file("DEMO", k);
        if (testutil::file_exists(dir.file(name))) design.push_back({name, testutil::read_file(dir.file(name))});
    }
    return design;
}

}  // namespace schscript
