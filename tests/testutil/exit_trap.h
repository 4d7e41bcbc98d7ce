// Trapping the end of a program inside a test or fuzz harness: while a trap is set,
// plat_exit throws ProgramEnded instead of ending the process, so that code whose
// intended end is fatal (a script that ran out, a fatal record-file error, the
// simulator's error procedure) hands control back to the harness.
//
// The exception belongs to the harness: no library code catches it, and in the programs
// no hook is set, so it never occurs there.
#pragma once

#include <optional>
#include <utility>

#include "platform/process.h"

namespace testutil {

struct ProgramEnded {
    int code;
};

[[noreturn]] inline void throw_program_ended(int code) { throw ProgramEnded{code}; }

// Sets the trap for its lifetime and puts the previous hook back.
class ExitTrap {
public:
    ExitTrap() : previous_(plat_set_exit_hook(throw_program_ended)) {}
    ~ExitTrap() { plat_set_exit_hook(previous_); }
    ExitTrap(const ExitTrap&) = delete;
    ExitTrap& operator=(const ExitTrap&) = delete;

private:
    PlatExitHook previous_;
};

// Runs body with the trap set. The exit code when the body ended the program, else none.
template <class Body>
std::optional<int> run_until_exit(Body&& body) {
    ExitTrap trap;
    try {
        std::forward<Body>(body)();
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    return std::nullopt;
}

}  // namespace testutil
