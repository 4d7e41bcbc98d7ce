// Allocation-failure sweeps: an operation is run once to count its allocation calls, then
// once for every n up to that count with the n-th call failing as an exhausted heap would
// (mem_fail_after). Each run must end cleanly: the operation refuses or succeeds, and what
// it allocated through the memory manager is given back (checked here; LeakSanitizer checks
// the rest at the end of the test program).
//
// Low-memory warnings are turned off, so no run waits for Enter. The cost grows with the
// square of the allocations: sweep small fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "base/mem.h"

namespace testutil {

// Bytes the memory manager has handed out, the reserves left out (a failed call gives
// them up).
inline size_t mem_live_bytes() {
    size_t bytes = mem_bytes_in_use();
    for (void* r : mem_state().reserve)
        if (r) bytes -= 8192;
    return bytes;
}

// run(n) carries the operation out and frees what it made (a first, unchecked run may
// leave what a program keeps once made, such as fonts read on first use); n is the failing call (0: none
// fails) so that the operation can check a success against a clean run. Returns the number
// of allocation calls of the clean run.
template <class Run>
int64_t sweep_allocation_failures(Run run) {
    auto once = [&](int64_t n) {
        mem_reset_for_tests();
        mem_enable_warnings(0);
        size_t before = mem_live_bytes();
        mem_fail_after(n);
        run(n);
        EXPECT_FALSE(mem_failure_pending() && n > 0) << "call " << n << " was never made";
        mem_fail_after(0);
        EXPECT_EQ(mem_live_bytes(), before) << "bytes kept after failing call " << n;
    };
    // A first run fills what the program keeps once made (fonts read on first use).
    mem_reset_for_tests();
    mem_enable_warnings(0);
    run(0);
    once(0);
    int64_t calls = mem_allocation_calls();
    for (int64_t n = 1; n <= calls && !testing::Test::HasFatalFailure(); ++n) {
        SCOPED_TRACE("failing allocation call " + std::to_string(n));
        once(n);
    }
    mem_reset_for_tests();
    return calls;
}

}  // namespace testutil
