// Runs of designs drawn with parts of caestd: the design is saved, compiled into a network
// file and run by the simulator program in a temporary directory; the transitions of one
// element are read back from the text result for comparison with values worked by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "simulation/common/result_file.h"
#include "simulation/common/sif_codec.h"
#include "testutil/testutil.h"

namespace caestd_run {

// One transition of an element's output: pin, new and previous level, time.
struct Change {
    int pin;
    int level;
    int previous;
    double time;
    bool operator<(const Change& o) const { return std::tie(time, pin) < std::tie(o.time, o.pin); }
};

// What a run left in its result file.
struct RunResult {
    ResultHeader header{};
    std::vector<Change> changes;          // of the element asked for, from the time asked, by time
    std::vector<QueueRecord> before;      // every record before that time
};

// Fixture: simulation control and the network compiler reset around each test, their
// messages collected, the test's files in a directory of its own.
class CaestdRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles the saved design into its network file and returns the file's text; a
    // compiler error fails the test with its message.
    void compile(const std::string& design, std::string* xr);
    // Writes the stimuli file of `signals`, the run's parameter block (the simulator's own
    // block with a connection delay of 1.0 and `sim_time`) and a cae.lgn naming the
    // simulator, and runs it on the design; a non-zero exit fails the test.
    void simulate(const std::string& design, const std::vector<SifSignal>& signals, double sim_time);
    // Reads the design's text result: the header, the transitions of `element` at `from` or
    // later sorted by time and pin, and every record before `from`.
    void read_result(const std::string& design, int32_t element, double from, RunResult* run);

    testutil::TempDir dir{true};
};

// Compares transitions with the expected ones, times within 1e-3.
void expect_changes(const std::vector<Change>& got, const std::vector<Change>& expected);

}  // namespace caestd_run
