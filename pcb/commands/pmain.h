// The layout program: its command line, the start-up steps and the command loop.
#pragma once

#include <cstddef>

#include "base/handover.h"

// The version shown after the program's name in its banner.
constexpr char PCB_VERSION[] = "2.2.4";
// Longest device-file name and instance accepted on the command line (the instance goes
// into the names of the hand-over file, the backup journal and the working store).
constexpr size_t PCB_MAX_DEVICE = 31;
constexpr size_t PCB_MAX_INSTANCE = HO_MAX_INSTANCE;

enum PcbArgumentResult : int {
    PCB_ARGUMENTS_OK = 0,
    PCB_DEVICE_TOO_LONG = 1,    // the device-file name does not fit the terminal-type buffer
    PCB_BAD_INSTANCE = 2,       // empty, too long, or a character other than a letter, a digit,
                                // '-' or '_' (so no path can be named through it)
};

struct PcbArguments {
    char device[PCB_MAX_DEVICE + 1];      // "" means "device.ini"
    char instance[PCB_MAX_INSTANCE + 1];  // "1" unless a second argument names one
    bool old_board;                       // the second argument was "-old"
};

// Argument 1 is the device-file name, argument 2 "-old" or the instance. Fills out and
// returns PCB_ARGUMENTS_OK, or says why the command line is refused (out then unchanged).
PcbArgumentResult pcb_parse_arguments(int argc, const char* const* argv, PcbArguments* out);

// Runs the program: the start-up steps, then the command loop until EXIT. Returns the exit
// code when the loop ends; most endings leave the process through the hand-over to the main
// menu program. A refused command line, or a device file that cannot be read, ends it with
// exit code 1 (no hand-over).
int pcb_main(int argc, char** argv);
