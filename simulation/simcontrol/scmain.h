// The simulation-control program: start-up and the form loop.
#pragma once

// The program's entry. Arguments: the device file (empty or missing: "device.ini") and the
// instance number (default "1"). Reads the program table, the device file (missing:
// "TVK223 Can't find the initialization file, <name>." and exit code 1), the design of the
// hand-over file "def<instance>.tmp" and its defaults, draws the form and dispatches picks
// until QUIT or a started run ends the program.
int sc_main(int argc, char** argv);
