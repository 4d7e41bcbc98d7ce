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

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "simulation/simulator/element.h"

#include "simulation/common/result_file.h"
#include "run_fixture.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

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
    void design(const std::string& name, const std::vector<SifSignal>& signals,
                SystemParameters block = simrun::run_block()) {
        ASSERT_TRUE(simrun::write_design(dir_.path(), name, signals, block));
    }

    testutil::RunResult run(const std::vector<std::string>& args, const std::string& input = "",
                            const std::map<std::string, std::string>& env = {}) {
        testutil::RunOptions o;
        o.cwd = dir_.path();
        o.env = env;
        o.env["CAE_CLOCK"] = testutil::kFixedClock;
        o.input = input;
        return testutil::run_program("simulator", args, o);
    }

    bool exists(const std::string& name) const { return file_exists(dir_.file(name)); }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }

    testutil::TempDir dir_;
};

using simrun::kFirst;
using simrun::kPulse;
using simrun::kRace;
using simrun::run_block;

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

// The same run with each of its writes failing once, as on a full disk: the result, the
// statistics and the message file (its note) among them. A run whose write fails ends with
// CXE006 naming the file it could not write and exit code 1; one that ends as a complete run
// leaves the three files exactly as the run without a failure does.
TEST_F(SimulatorProgram, AFailedWriteOfTheStatisticsOrTheMessagesIsTold) {
    design("pulse", kPulse);
    ASSERT_EQ(run({"pulse", "YES"}).exit_code, 0);
    const std::vector<std::string> names = {"pulse.sir", "pulse.sta", "pulse.mes"};
    std::map<std::string, std::string> whole;
    for (const std::string& name : names) whole[name] = file(name);
    std::map<std::string, int> told;
    testutil::sweep_program_write_failures([&](int n) {
        for (const std::string& name : names) std::remove(dir_.file(name).c_str());
        design("pulse", kPulse);
        auto r = run({"pulse", "YES"}, "", {{"CAE_WRITE_FAIL_AFTER", std::to_string(n)}});
        std::string named;
        for (const std::string& name : names)
            if (r.out.find("CXE006 - Can't write complete record for " + name) != std::string::npos) named = name;
        if (!named.empty()) {
            EXPECT_EQ(r.exit_code, 1) << "write " << n << r.out;
            told[named] += 1;
        } else {
            for (const std::string& name : names)
                EXPECT_EQ(file(name), whole[name]) << "write " << n << " failed unsaid: " << name << "\n" << r.out << r.err;
        }
        return r;
    });
    EXPECT_GT(told["pulse.sta"], 0);
    EXPECT_GT(told["pulse.mes"], 0);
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

// Every record of a result file after its header, decoded.
std::vector<QueueRecord> transitions_of(const std::string& name, ResultHeader* h) {
    ResultFile f;
    std::vector<QueueRecord> out;
    EXPECT_EQ(res_file_open(f, name.c_str()), RES_OPENED) << name;
    EXPECT_TRUE(res_file_header(f, h)) << name;
    int32_t first = f.form == RES_FORM_TEXT ? RES_TEXT_FIRST_TRANSITION : RES_BINARY_FIRST_TRANSITION;
    for (int32_t n = first; n <= h->records; ++n) {
        QueueRecord q{};
        EXPECT_EQ(res_file_read(f, n, &q), RES_DECODED) << name << " " << n;
        out.push_back(q);
    }
    res_file_close(f);
    return out;
}

// The same runs in the binary form ("NO", and the answers that choose it): one header record,
// then the transitions, which decode to the fields of the text form's records; record numbers
// (the causes and the low bits of the record words) count one header record instead of five.
TEST_F(SimulatorProgram, TheBinaryFormDecodesToTheSameFields) {
    struct Case {
        const char* design;
        const std::vector<SifSignal>* signals;
        const char* answer;
    };
    const Case cases[] = {{"pulse", &kPulse, "NO"}, {"race", &kRace, "n"}, {"first", &kFirst, "No thanks"}};
    for (const Case& c : cases) {
        std::string d = c.design;
        design(d, *c.signals);
        ASSERT_EQ(run({d, "YES"}).exit_code, 0) << d;
        ResultHeader text_header;
        std::vector<QueueRecord> text = transitions_of(dir_.file(d + ".sir"), &text_header);
        write_file(dir_.file(d + ".sys"), sys_block_encode(run_block()));
        ASSERT_EQ(run({d, c.answer}).exit_code, 0) << d;
        ResultHeader h;
        std::vector<QueueRecord> binary = transitions_of(dir_.file(d + ".sir"), &h);
        EXPECT_EQ(std::string(file(d + ".sir"), 0, 10).find("Simulation"), std::string::npos) << d;
        EXPECT_EQ(file(d + ".sir").size(), (text.size() + 1) * 42u) << d;
        EXPECT_EQ(h.status, RES_STATUS_COMPLETE) << d;
        EXPECT_EQ(h.records, text_header.records - 4) << d;
        EXPECT_EQ(h.transitions, text_header.transitions) << d;
        EXPECT_EQ(h.to_x, text_header.to_x) << d;
        EXPECT_EQ(h.connections, text_header.connections) << d;
        EXPECT_EQ(h.errors, 0) << d;
        EXPECT_EQ(h.connection_delay, 1) << d;
        EXPECT_FLOAT_EQ(static_cast<float>(h.confidence_percent), 97.72499f) << d;
        EXPECT_DOUBLE_EQ(h.start_time, text_header.start_time) << d;
        EXPECT_DOUBLE_EQ(h.current_time, text_header.current_time) << d;
        ASSERT_EQ(binary.size(), text.size()) << d;
        for (size_t k = 0; k < text.size(); ++k) {
            const QueueRecord& t = text[k];
            const QueueRecord& b = binary[k];
            EXPECT_EQ(b.cause == 0 ? 0 : b.cause + 4, t.cause) << d << " " << k;
            EXPECT_EQ(b.source_word, t.source_word) << d << " " << k;
            EXPECT_EQ(b.level_word, t.level_word) << d << " " << k;
            EXPECT_EQ(b.record_word + 4, t.record_word) << d << " " << k;
            EXPECT_EQ(b.trigger_pin, t.trigger_pin) << d << " " << k;
            EXPECT_EQ(b.output_pin, t.output_pin) << d << " " << k;
            EXPECT_EQ(b.level, t.level) << d << " " << k;
            EXPECT_EQ(b.previous_level, t.previous_level) << d << " " << k;
            EXPECT_EQ(b.element, t.element) << d << " " << k;
            EXPECT_FLOAT_EQ(b.variance, t.variance) << d << " " << k;
            EXPECT_FLOAT_EQ(b.delay_deviation, t.delay_deviation) << d << " " << k;
            EXPECT_NEAR(b.time, t.time, 1e-4) << d << " " << k;
        }
    }
}

// Without arguments the program asks for the design and the result form on the console.
TEST_F(SimulatorProgram, MissingArgumentsAreAskedFor) {
    struct Case {
        std::vector<std::string> args;
        const char* input;
        const char* prompts;
        bool text;
    };
    const Case cases[] = {
        {{}, "pulse\nn\n", "Design name: ASCII queue file (y): ", false},
        {{}, "pulse\n\n", "Design name: ASCII queue file (y): ", true},
        {{"pulse"}, "Nope\n", "ASCII queue file (y): ", false},
        {{"pulse"}, "y\n", "ASCII queue file (y): ", true},
        {{"pulse", "yes"}, "", "", true},
    };
    for (const Case& c : cases) {
        design("pulse", kPulse);
        auto r = run(c.args, c.input);
        EXPECT_EQ(r.exit_code, 0) << c.input << r.out;
        EXPECT_EQ(r.out.substr(0, 15 + std::string(c.prompts).size()), std::string("\nsimulator 2.0\n") + c.prompts)
            << c.input;
        EXPECT_EQ(file("pulse.sir").compare(0, 10, "Simulation") == 0, c.text) << c.input;
    }
}

// Inputs the program refuses: each stops it with exit code 1 and its message, before any
// simulated transition; a refused parameter block is kept.
TEST_F(SimulatorProgram, RefusedInputsEndWithTheirMessageAndExitCode1) {
    auto block_bytes = [](void (*change)(std::string&)) {
        std::string b = sys_block_encode(run_block());
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        const char* file;        // removed, written with bytes, or edited from -> to
        bool remove;
        std::string bytes;
        const char* from;
        const char* to;
        std::vector<std::string> args;
        const char* message;
    };
    // A heading is found only with a line after it: a file that ends with it has none.
    std::string network = read_file(testutil::fixture("simulation/simulator/pulse.xr"));
    network.erase(network.find("%NETWORK DEFINITION\r\n") + 21);
    const Case cases[] = {
        {"no network", "pulse.xr", true, "", nullptr, nullptr, {"pulse"}, "Message: pulse.xr could not be found\n"},
        {"no network heading", "pulse.xr", false, "", "%NETWORK DEFINITION", "%NETWORK", {"pulse"},
         "Message: Incomplete XR file. Can't find NETWORK DEFINITION\n"},
        {"a network file that ends with its network heading", "pulse.xr", false, network, nullptr, nullptr, {"pulse"},
         "Message: Incomplete XR file. Can't find NETWORK DEFINITION\n"},
        {"no parameter block", "pulse.sys", true, "", nullptr, nullptr, {"pulse"},
         "Message: TVK602  pulse.sys could not be found\n"},
        {"a short block", "pulse.sys", false, std::string(100, '\0'), nullptr, nullptr, {"pulse"},
         "Message: TVK630  Bad parameter block pulse.sys: 164 bytes expected, 100 found\n"},
        {"a checkpoint name without end", "pulse.sys", false,
         block_bytes([](std::string& b) { b.replace(82, 82, 82, 'c'); }), nullptr, nullptr, {"pulse"},
         "Message: TVK630  Bad parameter block pulse.sys: the checkpoint name has no end\n"},
        {"a time that is no number", "pulse.sys", false,
         block_bytes([](std::string& b) { b.replace(0, 8, 8, '\xff'); }), nullptr, nullptr, {"pulse"},
         "Message: TVK630  Bad parameter block pulse.sys: the simulated time is no number\n"},
        {"a negative time", "pulse.sys", false, block_bytes([](std::string& b) { b[7] = '\xc0'; }), nullptr, nullptr,
         {"pulse"}, "Message: TVK630  Bad parameter block pulse.sys: the simulated time is negative\n"},
        {"an infinite quantile", "pulse.sys", false,
         block_bytes([](std::string& b) { b.replace(8, 8, std::string("\0\0\0\0\0\0\xf0\x7f", 8)); }), nullptr,
         nullptr, {"pulse"}, "Message: TVK630  Bad parameter block pulse.sys: the quality quantile is no number\n"},
        {"queue length 0", "pulse.sys", false, block_bytes([](std::string& b) { b[32] = b[33] = 0; }), nullptr,
         nullptr, {"pulse"}, "Message: TVK630  Bad parameter block pulse.sys: the queue length 0 is below 1\n"},
        {"a design name with a path", nullptr, false, "", nullptr, nullptr, {"../pulse"},
         "Message: TVK618 Illegal design name: ../pulse\n"},
        {"no design name", nullptr, false, "", nullptr, nullptr, {""}, "Message: TVK618 Illegal design name: \n"},
        {"a gate pin the IC lacks", "pulse.par", false, "", " 1 -1  ", " 1 -2  ", {"pulse"},
         "Message: TVK608  Bad PAR file pulse.par. Group !!!!!\": GATE output 1: pin -2 is no input of U1 (1 inputs, 1 "
         "outputs)\n"},
        {"a gate function too large", "pulse.par", false, "", " 1 2 0 0 1 0 1 1 0", " 300 2 0 0 1 0 1 1 0", {"pulse"},
         "Message: \nINV Too large or complicated, can't handle\n"},
        {"a model's pin counts", "pulse.xr", false, "", "U1 INV GATE", "U1 INV TGATE", {"pulse"},
         "Message: TVK606  Bad XR file pulse.xr. element 1 (U1): model TGATE has 1 inputs and 1 outputs, it needs 4 "
         "and 2\n"},
        {"a gate without model parameters", "pulse.xr", false, "", "%MODEL DEFINED PARAMETERS\r\n 1 !!!!!\"  1 1",
         "%MODEL DEFINED PARAMETERS\r\n 0", {"pulse"},
         "Message: TVK606  Bad XR file pulse.xr. GATE U1 has no model parameters\n"},
    };
    for (const Case& c : cases) {
        design("pulse", kPulse);
        std::string name = c.file ? c.file : "";
        if (c.remove) {
            std::remove(dir_.file(name).c_str());
        } else if (!c.bytes.empty()) {
            write_file(dir_.file(name), c.bytes);
        } else if (c.from) {
            std::string text = file(name);
            size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, std::string(c.from).size(), c.to);
            write_file(dir_.file(name), text);
        }
        auto r = run(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_NE(r.out.find("\nExecution terminated due to call of error procedure\n"), std::string::npos) << c.what;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        if (name == "pulse.sys" && !c.remove) {
            EXPECT_TRUE(exists("pulse.sys")) << c.what;
        }
        EXPECT_FALSE(exists("pulse.sta") && file("pulse.sta").find("Number of transitions") != std::string::npos)
            << c.what;
    }
}

// A network file that is not whole or holds a field of the wrong kind stops the run with the
// message that names the field; a count written as a real is read as its whole number.
TEST_F(SimulatorProgram, AMalformedNetworkFileStopsTheRunWithItsMessage) {
    struct Case {
        const char* what;
        const char* from;       // in pulse.xr; to null: the file is cut where from begins
        const char* to;
        const char* message;    // after "Message: TVK606  Bad XR file pulse.xr. " unless numbered
    };
    const Case cases[] = {
        {"a word for the element count", " 3 2  U1", " three 2  U1", "element count: a number expected"},
        {"the file cut in the pin connections", " 3 1 1\r\n", nullptr, "connection block 2: a number expected"},
        {"the file cut in a connection's record", " CONNECTION ZTTL 1 1", nullptr, "element 2 missing"},
        {"an IC's output count beyond its pins", "U1 INV GATE 1 1", "U1 INV GATE 1 512",
         "element 1 (U1) outputs: 512 is outside 0..511"},
        {"a connection's driver count as a word", "IN CONNECTION ZTTL 1 1", "IN CONNECTION ZTTL one 1",
         "element 2 (IN) inputs: a number expected"},
        {"a word for a pin number", " 2 0 0 1 -1", " 2 0 0 1 x", "connection 2 (IN) pin 2: a number expected"},
        {"an IC beyond the network before a word for its pin", " 2 0 0 1 -1", " 2 0 0 5 x",
         "connection 2 (IN) pin 2: 5 is outside 0..1"},
        {"a number left before the system section", " 3 1 1\r\n", " 3 1 1 9\r\n",
         "surplus \"9\" before %SYSTEM DEFINED PARAMETERS"},
        {"a heading's mark left on the last line of the system section", " 1 1\r\n%MODEL", " 1 1 %X\r\n%MODEL",
         "surplus \"%X\" before %MODEL DEFINED PARAMETERS"},
        {"another heading before the model section", "%MODEL DEFINED", "%OTHER\r\n%MODEL DEFINED",
         "\nTVK600  pulse.xr incomplete. Missing: MODEL DEFINED PARAMETERS\n"},
        {"a user entry without its IC", "%USER DEFINED PARAMETERS\r\n 0", "%USER DEFINED PARAMETERS\r\n 1 K",
         "USER DEFINED PARAMETERS K: a number expected"},
        {"more user entries than ICs, none given", "%USER DEFINED PARAMETERS\r\n 0", "%USER DEFINED PARAMETERS\r\n 5",
         "USER DEFINED PARAMETERS count: 5 is outside 0..1"},
    };
    for (const Case& c : cases) {
        design("pulse", kPulse);
        std::string text = file("pulse.xr");
        ASSERT_TRUE(testutil::replace_or_cut(text, c.from, c.to)) << c.what;
        write_file(dir_.file("pulse.xr"), text);
        auto r = run({"pulse", "YES"});
        EXPECT_EQ(r.exit_code, 1) << c.what;
        std::string message = c.message[0] == '\n' ? std::string("Message: ") + c.message
                                                    : std::string("Message: TVK606  Bad XR file pulse.xr. ") + c.message + "\n";
        EXPECT_NE(r.out.find(message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(r.out.find("Building network (OK)"), std::string::npos) << c.what;
    }

    design("pulse", kPulse);
    std::string text = file("pulse.xr");
    text.replace(text.find(" 3 2  U1"), 8, " 3.0 2e0  U1");
    write_file(dir_.file("pulse.xr"), text);
    auto r = run({"pulse", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Building network (OK)"), std::string::npos) << r.out;
}

// The limit of transitions to X ends the run at once when it is reached: the race run with a
// limit of 1 ends at 613 with U1's transition to X, the last record written (record 16),
// the statistics and the final header, and exit code 0.
TEST_F(SimulatorProgram, TheLimitOfTransitionsToXEndsTheRunAtOnce) {
    SystemParameters block = run_block();
    block.x_limit = 1;
    design("race", kRace, block);
    auto r = run({"race", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("200.000000\r113.000000\n"), std::string::npos) << r.out;
    ResultHeader h;
    std::vector<QueueRecord> records = transitions_of(dir_.file("race.sir"), &h);
    EXPECT_EQ(h.status, RES_STATUS_COMPLETE);
    EXPECT_EQ(h.records, 16);
    EXPECT_DOUBLE_EQ(h.current_time, 613.0);
    EXPECT_EQ(h.transitions, 6);
    EXPECT_EQ(h.to_x, 1);
    ASSERT_EQ(records.size(), 11u);
    EXPECT_EQ(records.back().level, LEVEL_X);
    EXPECT_NE(file("race.sta").find("Number of transitions = 6\r\nand of these 1 went"), std::string::npos);
}

// A checkpoint named in the parameter block is not kept by this system: the dump writes
// nothing and the statistics say that no restart is possible.
TEST_F(SimulatorProgram, ACheckpointThatCannotBeWrittenIsReportedAsADumpFailure) {
    SystemParameters block = run_block();
    block.checkpoint = "pulse.ckp";
    design("pulse", kPulse, block);
    auto r = run({"pulse", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(file("pulse.sta"), statistics(2, 4, "None of these ", "Number of notes given = 1") +
                                     "Dump failure, RESTART not possible.\r\n");
    EXPECT_FALSE(exists("pulse.ckp"));
}

// A run asked for a checkpoint closes its statistics with the dump's outcome, written after
// the statistics themselves. With each write of that run failing once, the closing line too:
// a run whose write fails ends with CXE006 naming the file and exit code 1; one that ends as a
// complete run leaves the statistics exactly as the run without a failure does.
TEST_F(SimulatorProgram, AFailedWriteOfTheStatisticsClosingLineIsTold) {
    SystemParameters block = run_block();
    block.checkpoint = "pulse.ckp";
    design("pulse", kPulse, block);
    ASSERT_EQ(run({"pulse", "YES"}).exit_code, 0);
    const std::string whole = file("pulse.sta");
    ASSERT_NE(whole.find("Dump failure, RESTART not possible.\r\n"), std::string::npos);
    int told = 0;
    testutil::sweep_program_write_failures([&](int n) {
        std::remove(dir_.file("pulse.sta").c_str());
        design("pulse", kPulse, block);
        auto r = run({"pulse", "YES"}, "", {{"CAE_WRITE_FAIL_AFTER", std::to_string(n)}});
        if (r.out.find("CXE006 - Can't write complete record for pulse.sta") != std::string::npos) {
            EXPECT_EQ(r.exit_code, 1) << "write " << n << r.out;
            ++told;
        } else if (r.out.find("CXE006 - Can't write complete record for") == std::string::npos) {
            EXPECT_EQ(file("pulse.sta"), whole) << "write " << n << " failed unsaid\n" << r.out << r.err;
        }
        return r;
    });
    EXPECT_GT(told, 0);
}

// A total time of 0 ends the run right after the stimuli's first evaluation and everything
// due at that moment: the stimulus at 500 is written, IN's reaction at 501 is not, so no
// connection was initiated.
TEST_F(SimulatorProgram, AZeroTotalTimeEndsRightAfterTheStimuliStart) {
    SystemParameters block = run_block();
    block.sim_time = 0.0;
    design("pulse", kPulse, block);
    auto r = run({"pulse", "YES"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    ResultHeader h;
    std::vector<QueueRecord> records = transitions_of(dir_.file("pulse.sir"), &h);
    EXPECT_DOUBLE_EQ(h.start_time, 500.0);
    EXPECT_DOUBLE_EQ(h.current_time, 500.0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].element, 4);
    EXPECT_NE(file("pulse.sta").find("Total of 2 were never initiated: IN  OUT  \r\n"), std::string::npos)
        << file("pulse.sta");
}

// A stimuli connection file that is not whole stops the run in the build, each fault with
// its own message, before any result is written.
TEST_F(SimulatorProgram, AStimuliConnectionFileThatIsNotWholeStopsTheBuild) {
    struct Case {
        const char* what;
        const char* from;       // replaced in pulse.et; null: the file is removed
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"no file", nullptr, nullptr, "Message: \nTVK629  Error in stimuli file pulse.et.\n\n"},
        {"no data line", "%STIMULI DATA", "%STIMULI", "Message: \nTVK610 pulse.et incomplete. Missing: STIMULI DATA\n"},
        {"an output count that is no number", "STIMULI STIMULI 0 1", "STIMULI STIMULI 0 one",
         "Message: \nTVK629  Error in stimuli file pulse.et.\n\n"},
        {"no identity", "STIMULI STIMULI 0 1 0 100 0.001 1 1", "STIMULI",
         "Message: \nTVK629  Error in stimuli file pulse.et.\n\n"},
        {"a model of no stimuli", "STIMULI STIMULI", "STIMULUS STIMULI", "Message: TVK607 No model for: STIMULUS\n"},
        {"more pins than a stimuli element has", "STIMULI STIMULI 0 1", "STIMULI STIMULI 0 9000",
         "Message: \nTVK629  Error in stimuli file pulse.et.\n\n"},
    };
    for (const Case& c : cases) {
        design("pulse", kPulse);
        if (!c.from) {
            std::remove(dir_.file("pulse.et").c_str());
        } else {
            std::string text = file("pulse.et");
            size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, std::string(c.from).size(), c.to);
            write_file(dir_.file("pulse.et"), text);
        }
        auto r = run({"pulse", "YES"});
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_NE(r.out.find("Building network\nExecution terminated due to call of error procedure\n" +
                             std::string(c.message)),
                  std::string::npos)
            << c.what << "\n" << r.out;
        EXPECT_EQ(file("pulse.sir").find("Simulation"), std::string::npos) << c.what;   // no header written
    }
}

// The simulator reads the numbers of the stimuli connection file as reals from the start of
// each field ("1.0", "1e0" and "1x" are all 1; a count or pin number must be whole), and its
// search for "%STIMULI DATA" begins on the first line, which is also the stamp. Files of
// both stimuli models written so build and run.
TEST_F(SimulatorProgram, StimuliConnectionNumbersReadAsRealsAndAHeadingOnTheFirstLineAreAccepted) {
    const char* const kGenerator = "STAMP 1991-10-08\r\nO0 1\r\n";
    struct Case {
        const char* what;
        const char* et;
        const char* ed;     // null: the stimuli program of the design
    };
    const Case cases[] = {
        {"the heading on the first line", "%STIMULI DATA\nSTIMULI STIMULI 0 1 0 100 0.001 1 1\n"
                                          "%STIMULI CONNECTIONS\n0 1\n1 1 IN\n", nullptr},
        {"counts written as reals", "1991-10-08,13:45:00\n%STIMULI DATA\nSTIMULI STIMULI 0.0 1e0 0 100 0.001 1 1\n"
                                    "%STIMULI CONNECTIONS\n0 1\n1 1 IN\n", nullptr},
        {"a generator's counts and pin written as reals",
         "1991-10-08,13:45:00\n%STIMULI DATA\nSTIMGEN GEN 0 1.0 0 100 0 0.5\n%STIMULI CONNECTIONS\n0.0 1e0\n1.0 IN x\n",
         kGenerator},
        {"a generator's numbers followed by letters",
         "1991-10-08,13:45:00\n%STIMULI DATA\nSTIMGEN GEN 0 1 0ns 100 0 0.5ns\n%STIMULI CONNECTIONS\n0 1\n1st IN x\n",
         kGenerator},
    };
    for (const Case& c : cases) {
        design("pulse", kPulse);
        write_file(dir_.file("pulse.et"), c.et);
        std::remove(dir_.file("pulse.ed").c_str());
        if (c.ed) write_file(dir_.file("pulse.ed"), c.ed);
        auto r = run({"pulse", "YES"});
        EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find("Building network (OK)\nSimulating\n"), std::string::npos) << c.what << "\n" << r.out;
    }
}

}  // namespace
