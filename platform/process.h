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
// flushed. Every intended end of a program inside the libraries goes through here.
[[noreturn]] void plat_exit(int code);

// A test harness that runs program code in its own process takes the end over: plat_exit
// calls the hook (after the registered functions ran) instead of ending the process, and
// the hook must not return (it unwinds to the harness, e.g. by throwing an exception of
// the harness's own that no library code catches). Null, as in every program: the process
// ends. Returns the hook set before.
using PlatExitHook = void (*)(int code);
PlatExitHook plat_set_exit_hook(PlatExitHook hook);

// Runs a program with arguments directly (no shell), searching PATH when the name has no
// '/', and waits for it. Returns its exit code, 128 + signal when killed, or -1 when it
// could not be started. A termination signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) that
// reaches the caller meanwhile, and that would end it, is passed on to the program; once the
// program has ended the caller ends by that signal and this function does not return.
int plat_run(const std::string& program, const std::vector<std::string>& args);
