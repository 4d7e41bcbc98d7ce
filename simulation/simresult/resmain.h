// The result analysis program: start-up, the design prompt, the command loop and the end.
#pragma once

#include <string>

constexpr const char* RES_VERSION = "2.2.3";

struct ResProgram {
    std::string title;           // "<program of key T> 2.2.3"
    std::string instance = "1";
    std::string handover;        // "def<instance>.tmp"
    std::string terminal;        // the terminal type of the device file
    bool windowed = false;       // a windowed terminal: the program simply ends
};
ResProgram& res_program();

// The program (`res_main`). Arguments: the device file (empty or missing: "device.ini") and
// the instance number (default "1"). A device file that cannot be found gives "TVK021 Can't
// find the initialization file, <name>." and exit code 1. Asks for the design until a
// result loads (QUIT ends), shows its statistics, loads the display defaults and runs the
// command loop until QUIT or a close of the window, then ends the analysis (res_end).
int res_main(int argc, char** argv);

// The end of the analysis, which res_main alone calls: the result file is closed; when a result was loaded, the design
// is written to the hand-over file (not on a windowed terminal) and the display defaults
// are saved; the workstation is closed and the program hands over to the main menu
// program (exit code 0).
[[noreturn]] void res_end();

// The statistics screen of the loaded result (`res_statistics`), ended by a typed line;
// nothing when no result is loaded.
void res_statistics();
