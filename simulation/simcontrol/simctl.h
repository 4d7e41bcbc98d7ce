// State of the simulation-control program that its parts share: the design being worked
// on, the error flag that a failed step sets, and where texts go.
#pragma once

#include <string>

// Where the program's texts go. Every hook may stay null.
struct SimControlHooks {
    void (*show)(const char* text);     // the dialogue window (null: the console)
    void (*report)(const char* text);   // logged and shown (null: the error log)
    void (*fatal)(const char* text);    // shown with the bell (null: the console and its bell)
};

struct SimControlState {
    std::string design = "<unspec>";   // the design buffer
    int error = 0;                     // set to 1 by a step that failed
    SimControlHooks hooks{};
};

SimControlState& simctl_state();
// Back to the start values (tests).
void simctl_reset();

// Send a text through the hooks.
void simctl_show(const std::string& text);
void simctl_report(const std::string& text);
void simctl_fatal(const std::string& text);
