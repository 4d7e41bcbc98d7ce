// The simulator program run on hand-built designs (tests/fixtures/simulation/simulator: a
// library of an inverter INV and a NAND2, and three networks), with its parameter block and
// stimuli program written here. The result, statistics and message files are compared
// with what the timing rules give, worked out by hand below.
//
// The library: INV rises in 10.0 and falls in 12.0 (deviation 1.0 each), minimum pulse
// width 5.0, race margin 1.0; NAND2 rises in 10.0 (1.0) and falls in 12.0 (1.5), minimum
// pulse width 1.0, race margin 4.0. No derating and no load terms. The run: total time 200,
// confidence factor k = 2.0 (Phi(2) = 97.725 %), connection delay 1.0, queue length 50,
// race calculations and correlation on, corrections, warnings and notes on. Stimuli have a
// deviation of 0.5 (variance 0.25); a run without initial transitions settles at once and
// starts at 500.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/common/result_file.h"
#include "simulation/common/sif_codec.h"
#include "simulation/common/sysblock.h"
#include "testutil/testutil.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

const char* const kNames = "%PROGRAMS\r\nsimulator B\r\n%&\r\n";

std::string record(const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\n"; }

// The header records of a complete run of `design` (text form, status 2).
std::string header(const std::string& design, const std::string& times, const std::string& counts) {
    return record("Simulation done:     1991-10-08,13:53:39              by TALVEK-B C1.0") +
           record("Based on: " + design + ".xr  1991-10-08,13:50:00 ") +
           record("          " + design + ".sti 1991-10-08,13:45:00 ") + record(times) + record(counts);
}

std::string message_header(const std::string& design) {
    return "File created by simulator 2.0\r\n\r\nSimulation done: 1991-10-08,13:53:39\r\nBased on: " + design +
           ".xr 1991-10-08,13:50:00\r\n          " + design + ".sti 1991-10-08,13:45:00\r\n\r\n";
}

std::string statistics(int connections, int transitions, const std::string& to_x, const std::string& notes) {
    return "LAST ACCESS: 1991-10-08,13:53:39 simulator 2.0\r\n"
           "Statistics about this simulation run\r\n"
           "Number of IC = 1\r\n"
           "Number of connections = " + std::to_string(connections) + "\r\n"
           "All connections initiated.\r\n"
           "Number of transitions = " + std::to_string(transitions) + "\r\n" + to_x +
           " went to an undefined X-state.\r\n"
           "No error messages.\r\n"
           "No warnings.\r\n"
           "No corrections.\r\n" + notes + "\r\n";
}

class SimulatorProgram : public ::testing::Test {
protected:
    // The design's files: the library, the network, the stimuli connection file, the
    // stimuli program of the signals and the parameter block.
    void design(const std::string& name, const std::vector<SifSignal>& signals, SystemParameters block = run_block()) {
        std::string fixtures = testutil::fixture("simulation/simulator/");
        write_file(dir_.file(name + ".par"), read_file(fixtures + "gates.par"));
        write_file(dir_.file(name + ".pin"), read_file(fixtures + "gates.pin"));
        write_file(dir_.file(name + ".xr"), read_file(fixtures + name + ".xr"));
        write_file(dir_.file(name + ".et"), read_file(fixtures + name + ".et"));
        SifWriter w;
        ASSERT_TRUE(sif_compile_stimuli(&w, name + ".sif", signals, 1000.0f));
        write_file(dir_.file(name + ".sif"), std::string(w.bytes.begin(), w.bytes.end()));
        write_file(dir_.file(name + ".sys"), sys_block_encode(block));
        write_file(dir_.file("cae.lgn"), kNames);
    }

    static SystemParameters run_block() {
        SystemParameters b;
        b.sim_time = 200.0;
        b.quality = 2.0;
        b.wire_delay = 1.0;
        b.queue_length = 50;
        b.corrections = b.warnings = b.notes = 1;
        return b;
    }

    testutil::RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        o.input = input;
        return testutil::run_program("simulator", args, o);
    }

    bool exists(const std::string& name) const { return file_exists(dir_.file(name)); }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }

    testutil::TempDir dir_;
};

const std::vector<SifSignal> kPulse = {{"IN", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}, {0, 102.0f, 0.5f}}}};
const std::vector<SifSignal> kRace = {{"A", 0.5f, {{0, 0.0f, 0.5f}, {1, 100.0f, 0.5f}}},
                                      {"B", 0.5f, {{1, 0.0f, 0.5f}, {0, 102.0f, 0.5f}}}};
const std::vector<SifSignal> kFirst = {{"IN", 0.5f, {{1, 0.0f, 0.5f}}}};

// An inverter U1 (element 1) between IN (2, driven by the stimuli element 4) and OUT (3).
// IN goes 0 at 500, 1 at 600, 0 at 602; each reaches U1 1.0 later. U1 rises at 501 + 10 =
// 511 (variance 1.0^2 + 0.25) and OUT follows at 512. The fall that IN's 1 at 601 schedules
// for 613 is deleted at 603: the would-be pulse is d = 603 - 601 = 2 long, b = d - 5 = -3
// and b^2 = 9 > k^2 x (0.25 + 0.25) = 2, so it is surely shorter than the minimum width; a
// note names both inputs (101.0 and 103.0 after the start) and nothing more is scheduled.
// Records 6-13: four counted transitions (the stimuli and U1), none of the connections.
TEST_F(SimulatorProgram, APulseShorterThanTheMinimumWidthIsDeletedWithItsNote) {
    design("pulse", kPulse);
    auto r = run({"pulse", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "\nsimulator 2.0\nInitializing (OK)\nBuilding network (OK)\nSimulating\n.\n"
                     "\nCurrent time                        Total time\n============                        ==========\n\n"
                     "0.0                                 200.000000\r200.000000\n");
    EXPECT_FALSE(exists("pulse.sys"));   // read once and deleted
    EXPECT_EQ(file("pulse.sir"),
              header("pulse", "         700.000         500.000              13          97.725               4",
                     "               0               2               0               1               6") +
                  record("      0   8388612         1         6  0  102   4   0.25000   0.50000 500.00000") +
                  record("      6   8388610   1048577         7 -1  102   2   0.25000   0.00000 501.00000") +
                  record("      7   8388609 269484033         8 -1  112   1   1.25000   1.00000 511.00000") +
                  record("      8   8388611 269484033         9 -1  112   3   1.25000   0.00000 512.00000") +
                  record("      0   8388612 268435458        10  0  110   4   0.25000   0.50000 600.00000") +
                  record("     10   8388610 269484034        11 -1  110   2   0.25000   0.00000 601.00000") +
                  record("      0   8388612         3        12  0  101   4   0.25000   0.50000 602.00000") +
                  record("     12   8388610   1048579        13 -1  101   2   0.25000   0.00000 603.00000") +
                  record(" 0 0"));
    EXPECT_EQ(file("pulse.sta"), statistics(2, 4, "None of these ", "Number of notes given = 1"));
    EXPECT_EQ(file("pulse.mes"), message_header("pulse") +
                                     "**NOTE**  pulse at: U1 pin: Y deleted (too short).\r\n"
                                     "          The inputs are pin: A at time: 101.0 and pin: A at time: 103.0\r\n");
}

// A NAND2 U1 (1) with A (2) on input -1 and B (3) on input -2, both driven by the stimuli
// element (5), and OUT (4). A 0 and B 1 at 500 make U1 rise at 501 + 10 = 511. A's 1 at 601
// schedules the fall N for 601 + 12 = 613 (variance 1.5^2 + 0.25 = 2.5). B's 0 at 603 would
// bring the output back to 1 at 613: the output pulse N made by A would be d = 2 long;
// a = d - 4 = -2 <= 0 and b = d - 1 = 1 > 0, so the order of A and B is uncertain and the
// race is reported: no pulse with Phi(-1 / sqrt(0.5)) = 7 %, an accepted pulse with
// Phi(-2 / sqrt(0.5)) = 0 %, length 2.0 with deviation sqrt(0.5) = 0.7 and the interval
// 2.0 -+ 2 x 0.7. N becomes a transition to X at 613 (record 16, row 0 column 1, its level
// word 2 x 2^28 + 1 x 2^20 + 3) and the new rise follows at 613 from B (record 17, trigger
// -2, transition number 4, after X: previous level 2). OUT follows each 1.0 later.
TEST_F(SimulatorProgram, ARaceOfTwoInputsIsDecidedByTheProbabilityRule) {
    design("race", kRace);
    auto r = run({"race", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(file("race.sir"),
              header("race", "         700.000         500.000              19          97.725               7",
                     "               1               3               0               1               6") +
                  record("      0   8388613         1         6  0  102   5   0.25000   0.50000 500.00000") +
                  record("      0  16777221 268435458         7  0  212   5   0.25000   0.50000 500.00000") +
                  record("      6   8388610   1048577         8 -1  102   2   0.25000   0.00000 501.00000") +
                  record("      7   8388611 269484034         9 -1  112   3   0.25000   0.00000 501.00000") +
                  record("      8   8388609 269484033        10 -1  112   1   1.25000   1.00000 511.00000") +
                  record("     10   8388612 269484033        11 -1  112   4   1.25000   0.00000 512.00000") +
                  record("      0   8388613 268435459        12  0  110   5   0.25000   0.50000 600.00000") +
                  record("     12   8388610 269484035        13 -1  110   2   0.25000   0.00000 601.00000") +
                  record("      0  16777221         4        14  0  201   5   0.25000   0.50000 602.00000") +
                  record("     14   8388611   1048580        15 -1  101   3   0.25000   0.00000 603.00000") +
                  record("     13   8388609 537919491    524304 -1  121   1   2.50000   1.50000 613.00000") +
                  record("     15   8388609 270532612        17 -2  112   1   1.25000   1.00000 613.00000") +
                  record("     16   8388612 537919491        18 -1  121   4   2.50000   0.00000 614.00000") +
                  record("     17   8388612 269484036        19 -1  112   4   1.25000   0.00000 614.00000") +
                  record(" 0 0 0"));
    EXPECT_EQ(file("race.sta"), statistics(3, 7, "and of these 1", "No notes."));
    EXPECT_EQ(file("race.mes"), message_header("race") + "\r\n" + std::string(78, '*') +
                                    "\r\n* Race between pins: A and B to output: Y ic = U1 type = NAND2\r\n"
                                    "* No pulse at output with probability   7 %\r\n"
                                    "* Accepted pulse with probability       0 %\r\n"
                                    "* Length of output 'pulse': mean=       2.0 st.dev.=    0.7\r\n"
                                    "* For  97% min=       0.6 max=       3.4\r\n");
}

// A NAND2 U1 (1) with VCC (2) on input -1 and IN (3) on input -2, OUT (4). VCC's level 1 is
// placed on its pin 0 at 0.01 (variance 50, a transition of its own, counted) and reaches
// U1 at 1.01 (a new transition number, as it has no triggering input); U1 computes X and
// drives nothing. Settling ends at 50 (nothing pending), so the run starts at 550. IN's 1
// at 551 gives U1's first computed level, 0, which is driven although the output has never
// been driven: U1 falls at 551 + 12 = 563 (variance 1.5^2 + 0.25, row 0 column 1), OUT at
// 564. Merging with VCC's change is out of the question (far apart), and no message is
// written, so the message file is never made.
TEST_F(SimulatorProgram, AGateWhoseFirstComputedLevelIsZeroDrivesIt) {
    design("first", kFirst);
    auto r = run({"first", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(file("first.sir"),
              header("first", "         750.000         550.000              11          97.725               3",
                     "               0               3               0               1               6") +
                  record("      0         0 268435457         6  0  012   0  50.00000   0.00000   0.01000") +
                  record("      0   8388610 268435458         7  0  112   2  50.00000   0.00000   1.01000") +
                  record("      0   8388613 268435459         8  0  112   5   0.25000   0.50000 550.00000") +
                  record("      8   8388611 269484035         9 -1  112   3   0.25000   0.00000 551.00000") +
                  record("      9   8388609   2097155    524298 -2  102   1   2.50000   1.50000 563.00000") +
                  record("     10   8388612   1048579        11 -1  102   4   2.50000   0.00000 564.00000") +
                  record(" 0 0 0"));
    EXPECT_EQ(file("first.sta"), statistics(3, 3, "None of these ", "No notes."));
    EXPECT_FALSE(exists("first.mes"));
}

}  // namespace
