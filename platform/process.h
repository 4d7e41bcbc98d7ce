// Process services: environment, exit, running other programs.
#pragma once

#include <string>
#include <vector>

// The value of an environment variable, or null.
const char* plat_getenv(const char* name);

// Registers a function run by plat_exit (and at normal exit) in reverse order of
// registration, e.g. to restore the terminal.
void plat_at_exit(void (*fn)());

// Ends the process with the exit code after the registered functions ran and stdout was
// flushed.
[[noreturn]] void plat_exit(int code);

// Runs a program with arguments directly (no shell), searching PATH when the name has no
// '/', and waits for it. Returns its exit code, 128 + signal when killed, or -1 when it
// could not be started.
int plat_run(const std::string& program, const std::vector<std::string>& args);
