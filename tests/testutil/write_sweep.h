// Write-failure sweeps: a save is run once to count its file writes, then once for every n up
// to that count with the n-th write failing as on a full disk (plat_write_fail_after). Each
// run must leave the files as a user may rely on them: the old file whole (or the new one
// whole, when the failing write was not one of the file's), no temporary file beside them,
// and the failure told. The checks of a run are the caller's; the sweep checks that the
// chosen write was made.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace testutil {

// prepare() sets the files and the state up for a save (its writes are not counted nor
// failed); run(n) then carries the save out with write n failing (0: none fails) and checks
// what it left. Returns the number of writes of the clean run.
template <class Prepare, class Run>
int64_t sweep_write_failures(Prepare prepare, Run run) {
    prepare();
    plat_write_fail_after(0);
    run(0);
    const int64_t writes = plat_write_calls();
    EXPECT_GT(writes, 0) << "the save wrote nothing";
    for (int64_t n = 1; n <= writes && !testing::Test::HasFatalFailure(); ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        prepare();
        plat_write_fail_after(n);
        run(n);
        EXPECT_FALSE(plat_write_failure_pending()) << "write " << n << " was never made";
        plat_write_fail_after(0);
    }
    return writes;
}

// Whole-program sweeps: run(n) runs the program in a fresh directory with the environment
// variable CAE_WRITE_FAIL_AFTER=n, checks what it left and returns its result. The program
// notes "injected write failure" on stderr when the n-th write came; the sweep goes on
// (n = 1, 2, ...) until a run no longer reaches its n-th write, so every write of the run is
// failed once. Returns the number of writes swept. Each run costs a program start: keep the
// session short.
template <class Run>
int sweep_program_write_failures(Run run, int limit = 100) {
    int n = 1;
    for (; n <= limit && !testing::Test::HasFatalFailure(); ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        const auto result = run(n);
        if (result.err.find("injected write failure") == std::string::npos) break;
    }
    EXPECT_LE(n, limit) << "the run still writes after " << limit << " writes";
    EXPECT_GT(n, 1) << "the run wrote nothing";
    return n - 1;
}

// The names of the entries of a directory, sorted (to show that no temporary file is left).
inline std::vector<std::string> directory_names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testutil
