// GATE: gate functions from model groups, the logic and enable groups with their
// controlling values and inversions, complementary outputs, the first computed level, races
// merged into a pending output, and the checks of a gate function against the IC.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/models/gate.h"

namespace {

using modeltest::ModelBench;

const char* const kNand2 = "1 3 0\n0 1 0 1 1 0\n2\n1 -1 -2";
const char* const kNor2 = "1 3 0\n0 1 1 1 1 0\n2\n1 -1 -2";
const char* const kAnd2 = "1 3 0\n0 1 0 0 1 0\n2\n1 -1 -2";
const char* const kAnd2InvertedA = "1 3 1\n0 1 0 0 1 0\n2\n1 -1 -2\n-1";
const char* const kOr3 = "1 4 0\n0 1 1 0 1 0\n3\n1 -1 -2 -3";
// A one-input NAND of A listed as inverted: the inversions cancel, a buffer.
const char* const kNand1InvertedA = "1 2 1\n0 1 0 1 1 0\n1\n1 -1\n-1";
// A one-input OR of A without inversion: a buffer as well.
const char* const kOr1 = "1 2 0\n0 1 1 0 1 0\n1\n1 -1";
// A buffer from -1 with one enable -2 (controlling value 1, not inverted): Z while it is 1.
const char* const kBufferWithEnable = "1 3 0\n1 1 1 0 1 0\n1\n1 -2 -1";
// A NAND of -1 and -2 with a complementary output 2 and the enable -3.
const char* const kNandWithComplement = "1 5 0\n1 2 0 1 1 0\n2\n1 2 -3 -1 -2";

constexpr int X = LEVEL_X, Z = LEVEL_Z, NONE = -1;

class GateTest : public ModelBench {
protected:
    // G (element 1) with the gate function, one source per input (elements 2 ..) and a sink
    // for the outputs.
    // With a type group, G has the delays of that group (read into the new run).
    Element* build(const char* function, int inputs, int outputs, const char* type_group = nullptr) {
        run_of(inputs + 2);
        Element* g = device("GATE", 1, inputs, outputs, "G");
        if (type_group) {
            g->component_type = simtest::read_group(type_group);
            EXPECT_NE(g->component_type, nullptr);
        }
        for (int k = 1; k <= inputs; ++k) simtest::link(source(k + 1, 1), 1, g, -k);
        Element* k = sink(inputs + 2, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(g, p, k, -p);
        read_model_group(g, function);
        g->cls->initial_evaluation(g);
        return g;
    }
    // Each input change one time unit after the one before (pin, level); then the run goes on.
    void apply(Element* g, const std::vector<std::pair<int, int>>& changes) {
        for (const auto& [pin, level] : changes) {
            simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
            simtest::run_until(sqs_now() + 1.5);
        }
        (void)g;
    }
};

TEST_F(GateTest, GroupsGiveTheControlledResultTheOtherValueOrX) {
    struct Case {
        const char* name;
        const char* function;
        int inputs;
        std::vector<std::pair<int, int>> changes;
        int output;   // the output's newest level, NONE when nothing was driven
    };
    const Case cases[] = {
        {"NAND 1 1", kNand2, 2, {{-1, 1}, {-2, 1}}, 0},
        {"NAND 0 1", kNand2, 2, {{-1, 0}, {-2, 1}}, 1},
        {"NAND X then 0", kNand2, 2, {{-1, X}, {-2, 0}}, 1},
        {"NAND 1 then X: X, the output's first level, is not driven", kNand2, 2, {{-1, 1}, {-2, X}}, NONE},
        {"NAND 1 1, then one input X", kNand2, 2, {{-1, 1}, {-2, 1}, {-1, X}}, X},
        {"NAND 1 1, then one input Z (read as X)", kNand2, 2, {{-1, 1}, {-2, 1}, {-1, Z}}, X},
        {"NOR 0 0", kNor2, 2, {{-1, 0}, {-2, 0}}, 1},
        {"NOR 1 X", kNor2, 2, {{-1, 1}, {-2, X}}, 0},
        {"NOR 0 0, then X", kNor2, 2, {{-1, 0}, {-2, 0}, {-2, X}}, X},
        {"AND: a first level 0 is driven", kAnd2, 2, {{-1, 0}}, 0},
        {"AND with A inverted: A 1 counts as 0", kAnd2InvertedA, 2, {{-1, 1}, {-2, 1}}, 0},
        {"AND with A inverted: A 0 counts as 1", kAnd2InvertedA, 2, {{-1, 0}, {-2, 1}}, 1},
        {"AND with A inverted: A rising acts as a falling input", kAnd2InvertedA, 2, {{-1, 0}, {-2, 1}, {-1, 1}}, 0},
        {"OR: X X 1 is 1", kOr3, 3, {{-1, X}, {-2, X}, {-3, 1}}, 1},
        // An input that goes to X or Z (an open driver) decides nothing while another input
        // holds the controlling value; the other inputs must be read.
        {"NAND 0 1, then the 1 goes X: the 0 keeps 1", kNand2, 2, {{-1, 0}, {-2, 1}, {-2, X}}, 1},
        {"NOR 1 0, then the 0 goes Z: the 1 keeps 0", kNor2, 2, {{-1, 1}, {-2, 0}, {-2, Z}}, 0},
        {"AND with A inverted: A 1 keeps 0 when B goes X", kAnd2InvertedA, 2, {{-1, 1}, {-2, 1}, {-2, X}}, 0},
        {"NAND 1 0, A goes X, then B goes 1: X", kNand2, 2, {{-1, 1}, {-2, 0}, {-1, X}, {-2, 1}}, X},
        {"one input, inverted twice: 1 gives 1", kNand1InvertedA, 1, {{-1, 1}}, 1},
        {"one input, inverted twice: 1 then 0 gives 0", kNand1InvertedA, 1, {{-1, 1}, {-1, 0}}, 0},
        {"one input, inverted twice: Z reads X", kNand1InvertedA, 1, {{-1, 1}, {-1, Z}}, X},
        {"one input, no inversion: 0 then 1 gives 1", kOr1, 1, {{-1, 0}, {-1, 1}}, 1},
    };
    for (const Case& c : cases) {
        Element* g = build(c.function, c.inputs, 1);
        apply(g, c.changes);
        EXPECT_EQ(newest_level(g, 1), c.output) << c.name;
        sim_reset_for_tests();
    }
}

// One enable with controlling value 1: Z while it is 1, X while it is X, the logic while it
// is 0; a logic input that changes while the output is disabled drives nothing.
TEST_F(GateTest, AnEnableGivesZXOrTheLogic) {
    Element* g = build(kBufferWithEnable, 2, 1);
    struct Step {
        int pin;
        int level;
        int output;
        size_t records;   // transitions of the output so far
    };
    const Step steps[] = {{-1, 1, NONE, 0}, {-2, 0, 1, 1}, {-2, 1, Z, 2}, {-2, X, X, 3},
                          {-2, 0, 1, 4},    {-2, 1, Z, 5}, {-1, 0, Z, 5}, {-2, 0, 0, 6}};
    for (const Step& s : steps) {
        apply(g, {{s.pin, s.level}});
        EXPECT_EQ(newest_level(g, 1), s.output) << s.pin << " " << s.level;
        EXPECT_EQ(simtest::records_of(1, 1).size(), s.records) << s.pin << " " << s.level;
    }
}

// The complementary output carries the inverted level; a disabled gate takes both to Z.
TEST_F(GateTest, AComplementaryOutputIsTheInverse) {
    Element* g = build(kNandWithComplement, 3, 2);
    apply(g, {{-3, 0}, {-1, 1}, {-2, 1}});
    EXPECT_EQ(newest_level(g, 1), 0);
    EXPECT_EQ(newest_level(g, 2), 1);
    apply(g, {{-2, 0}});
    EXPECT_EQ(newest_level(g, 1), 1);
    EXPECT_EQ(newest_level(g, 2), 0);
    apply(g, {{-3, 1}});
    EXPECT_EQ(newest_level(g, 1), Z);
    EXPECT_EQ(newest_level(g, 2), Z);
}

// A package of n inverters, output p from input -p: each output keeps its own level and
// waits, whether the gate holds the outputs' states in itself (up to GATE_OWN_STATES) or in a
// block beside it.
std::string inverters(int n) {
    std::string f = std::to_string(n) + " 2 0\n0 1 0 1 1 0\n";
    for (int p = 1; p <= n; ++p) f += "1 ";
    for (int p = 1; p <= n; ++p) f += "\n" + std::to_string(p) + " -" + std::to_string(p);
    return f;
}

TEST_F(GateTest, EveryOutputKeepsItsOwnState) {
    for (int n : {1, GATE_OWN_STATES, GATE_OWN_STATES + 1, 9}) {
        const std::string function = inverters(n);
        Element* g = build(function.c_str(), n, n);
        auto* gate = static_cast<Gate*>(g);
        bool own = gate->state == gate->own_state;
        EXPECT_EQ(own, n <= GATE_OWN_STATES) << n;
        std::vector<std::pair<int, int>> all_high;
        for (int p = 1; p <= n; ++p) all_high.emplace_back(-p, 1);
        apply(g, all_high);
        for (int p = 1; p <= n; ++p) EXPECT_EQ(newest_level(g, p), 0) << n << " outputs, output " << p;
        // One input after the other falls: its output alone rises, the others stay low.
        for (int k = 1; k <= n; ++k) {
            apply(g, {{-k, 0}});
            for (int p = 1; p <= n; ++p) {
                EXPECT_EQ(newest_level(g, p), p <= k ? 1 : 0) << n << " outputs, input " << k << ", output " << p;
                EXPECT_EQ(gate->state[p - 1].level, p <= k ? 1 : 0) << n << " outputs, input " << k << ", output " << p;
            }
        }
        sim_reset_for_tests();
    }
}

// Races merged into the pending output, with a NAND2 that rises in 10.0 and falls in 12.0
// (deviation 1.0 each). Inputs change at 100 with variance 0.25, after the run proper began
// at 50. Both merges have d = 0 and v = (0.25 + 1.0) + (1.0 + 0.25) - 2 x 1.0 x 1.0 = 0.5,
// so s = sqrt(0.5), Phi(0) = 0.5 and theta-phi = s x 0.398942284 = 0.28209479: the mean
// moves by that much.
class GateRace : public GateTest {
protected:
    Element* build_nand(const char* function = kNand2) {
        return build(function, 2, 1,
                     " 2 1 0 1 2 0 0\n 0 0 0 10.0 1.0 0 0 0 12.0 1.0\n 0 0 0 0 0 0 0 0\n 0 0 0 0\n"
                     " 1 0 0 0 1 0 0 1 0 1\n 0 0 0 1.0 0.0\n 0 0 0 4.0 0.0");
    }
    static void start_the_run() {
        simtest::run_until(50.0);
        sim_run().start_time = 50.0;
    }
    static void both_at_100(int a, int b) {
        simtest::drive(sim_element(2), 1, a, 100.0 - sqs_now(), 0.25);
        simtest::drive(sim_element(3), 1, b, 100.0 - sqs_now(), 0.25);
        simtest::run_until(100.5);
    }
};

// Both inputs fall to the controlling value together: A's change schedules the rise for 110;
// B's, which would rise at 110 too, is merged in the minimum form: 110 - 0.28209479.
TEST_F(GateRace, TheFirstControllingInputDecides) {
    Element* g = build_nand();
    apply(g, {{-1, 1}, {-2, 1}});
    start_the_run();
    both_at_100(0, 0);
    SignalProcess* n = elem_newest(g, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(sig_level(n), 1);
    EXPECT_NEAR(n->time, 110.0 - 0.28209479, 1e-6);
}

// Both inputs rise to the other value together: A's change only makes the output wait, B's
// schedules the fall for 112, which is merged with A's in the maximum form: 112 + 0.28209479.
TEST_F(GateRace, TheLastInputDecides) {
    Element* g = build_nand();
    apply(g, {{-1, 0}, {-2, 0}});
    start_the_run();
    both_at_100(1, 1);
    SignalProcess* n = elem_newest(g, 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(sig_level(n), 0);
    EXPECT_NEAR(n->time, 112.0 + 0.28209479, 1e-6);
}

// With A inverted, A's change counts as the opposite change: A rising is the first
// controlling input (minimum form), A falling only makes the output wait (maximum form).
TEST_F(GateRace, AnInvertedInputDecidesByTheLevelItsGroupSees) {
    const char* const nand_inverted_a = "1 3 1\n0 1 0 1 1 0\n2\n1 -1 -2\n-1";
    struct Case {
        const char* name;
        int a_before, b_before, a, b;
        int level;
        double time;
    };
    const Case cases[] = {
        {"A rises, B falls: both controlling", 0, 1, 1, 0, 1, 110.0 - 0.28209479},
        {"A falls, B rises: B is the last", 1, 0, 0, 1, 0, 112.0 + 0.28209479},
    };
    for (const Case& c : cases) {
        Element* g = build_nand(nand_inverted_a);
        apply(g, {{-1, c.a_before}, {-2, c.b_before}});
        start_the_run();
        both_at_100(c.a, c.b);
        SignalProcess* n = elem_newest(g, 1);
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(sig_level(n), c.level) << c.name;
        EXPECT_NEAR(n->time, c.time, 1e-6) << c.name;
        sim_reset_for_tests();
    }
}

// Before the run proper (start time 0) nothing is merged: the first input's time stands.
TEST_F(GateRace, NothingIsMergedWhileSettling) {
    Element* g = build_nand();
    apply(g, {{-1, 1}, {-2, 1}});
    both_at_100(0, 0);
    EXPECT_NEAR(elem_newest(g, 1)->time, 110.0, 1e-9);
}

void stdout_to_stderr() { dup2(2, 1); }

// A gate function that does not fit the IC, or the model, stops the build with its message.
TEST_F(GateTest, FunctionsThatDoNotFitAreRefused) {
    struct Case {
        const char* function;
        const char* message;
    };
    const Case cases[] = {
        {"0 3 0\n0 1 0 1 1 0", "Group !!!!!\": GATE: 0 outputs, rows of 3 pins and 0 inverted inputs"},
        {"1 3 0\n0 3 0 1 1 0", "GATE: 0 enables, 3 pins per output, controlling values 0 and 1"},
        {"1 3 0\n0 1 2 1 1 0", "GATE: 0 enables, 1 pins per output, controlling values 2 and 1"},
        {"1 2 0\n1 1 0 1 1 0", "GATE: rows of 2 pins hold no logic input after 1 outputs and 1 enables"},
        {"1 3 0\n0 1 0 1 1 0\n0", "GATE output 1 has 0 logic inputs"},
        {"1 2 0\n0 1 0 1 1 0\n2", "GATE output 1: 3 pins do not fit a row of 2"},
        {"1 3 0\n0 1 0 1 1 0\n2\n1 -1 -3", "GATE output 1: pin -3 is no input of G \\(2 inputs, 1 outputs\\)"},
        {"1 3 0\n0 1 0 1 1 0\n2\n2 -1 -2", "GATE output 1: pin 2 is no output of G \\(2 inputs, 1 outputs\\)"},
        {"1 3 1\n0 1 0 1 1 0\n2\n1 -1 -2\n-5", "GATE inverted pin -5 is no input of G \\(2 inputs\\)"},
        {"1 3 0\n0 1 0 1 1 0\n2\n1 -1", "Group !!!!!\": integer"},
        {"256 3 0", "\nT Too large or complicated, can't handle"},
        {"1 300 0", "\nT Too large or complicated, can't handle"},
    };
    for (const Case& c : cases) {
        run_of(3);
        Element* g = device("GATE", 1, 2, 1, "G");
        EXPECT_EXIT((stdout_to_stderr(), read_model_group(g, c.function)), ::testing::ExitedWithCode(1), c.message)
            << c.function;
        sim_reset_for_tests();
    }
}

// A GATE that no model entry gave a function cannot run.
TEST_F(GateTest, AGateWithoutAFunctionStopsTheRun) {
    run_of(1);
    Element* g = device("GATE", 1, 2, 1, "G");
    EXPECT_EXIT((stdout_to_stderr(), g->cls->initial_evaluation(g)), ::testing::ExitedWithCode(1),
                "GATE G has no model parameters");
}

}  // namespace
