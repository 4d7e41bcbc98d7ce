// The simulation-control program: start-up and the form loop.
#pragma once

// The program's entry. Arguments: the device file (empty or missing: "device.ini") and the
// instance number (default "1"). Reads the program table, the device file (missing:
// "TVK223 Can't find the initialization file, <name>." and exit code 1), the design of the
// hand-over file "def<instance>.tmp" and its defaults, draws the form and dispatches picks
// until QUIT or a started run ends the program.
int sc_main(int argc, char** argv);

// Looks up the programs of the run in "%PROGRAMS" and sets them in the state: the title
// from the program's own name (key "E", as written; the key itself when missing) and the
// simulator of key "B", translated through the logical names. A key "B" that names no
// program leaves the simulator empty (a run then stops) rather than the main menu program.
void sc_find_programs();
