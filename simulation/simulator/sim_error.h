// The fatal stop of the simulator. Every module of the simulator, the scheduler first,
// ends through it; it depends on nothing else of the simulator.
#pragma once

// Writes "\nExecution terminated due to call of error procedure\n" and "Message: %s\n" to
// standard output (nothing for an empty message) and ends the program with exit code 1,
// so that the calling batch file sees the failure.
[[noreturn]] void sim_error_procedure(const char* message);
// The error procedure for an output file of the run that could not be written whole:
// "CXE006 - Can't write complete record for <name>".
[[noreturn]] void sim_write_failure(const char* name);
