// FLIPFLOP and MCEFLIPFLOP: edge and latch stages, J-K toggling, the inverting flag, the
// common input, set and reset with their warnings, stimuli_set, the set-up check that drives
// the outputs to X, the MCEFLIPFLOP load delays, and the refusal of bad groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/models/flipflop.h"

namespace {

using modeltest::ModelBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z, NONE = -1;

// stages, vector, common level, forced, two-data, master-slave, inverted, clocks, clock mode,
// groups, set/reset.
// D flip-flop on the rising edge: -1 D, -2 CLK; outputs Q, QN.
const char* const kDRising = "1 8 2 0 0 0 1 1 3 1 6";
// Latches transparent at 1 and at 0: -1 D, -2 G; output Q.
const char* const kLatchHigh = "1 8 2 0 0 0 0 1 1 1 6";
const char* const kLatchLow = "1 8 2 0 0 0 0 1 0 1 6";
// J-K on the falling edge: -1 J, -2 K, -3 CLK; output Q.
const char* const kJkFalling = "1 8 2 0 1 0 0 1 2 1 6";
// A D flip-flop whose output shows the inverse of its stage: -1 D, -2 CLK; output 1.
const char* const kInverting = "1 8 2 0 0 0 -1 1 3 1 6";
// An active-low output enable forcing Z: -1 OE, -2 D, -3 CLK; output Q.
const char* const kEnabled = "1 8 0 3 0 0 0 1 3 1 6";
// Set and reset, both active low: -1 D, -2 S, -3 R, -4 CLK; outputs Q, QN.
const char* const kSetReset = "1 10 2 0 0 0 1 1 3 1 4";
// Reset active low only: -1 D, -2 R, -3 CLK; output Q.
const char* const kReset = "1 8 2 0 0 0 0 1 3 1 2";

// Timing of the D flip-flop kDRising: every delay 10 (deviation 1), set-up of D before the
// rising CLK more than 5.0, hold of D after it more than 2.0.
const char* const kDTiming =
    "2 2 2 1 4 2 0\n"
    "0 0 0 10.0 1.0 0 0 0 10.0 1.0 0 0 0 10.0 1.0 0 0 0 10.0 1.0\n"
    "0 0 0 0 0 0 0 0\n"
    "0 0 0 0\n"
    "1 0 0 0 1 0 0 1 0 1\n"
    "8454468 16810536\n"
    "5.0 0.0 2.0 0.0\n"
    "SET-UP D BEFORE CLK\n"
    "HOLD D AFTER CLK\n"
    "0 0 0 0.0 0.0\n"
    "0 0 0 0.0 0.0\n";

const char* const kRefusal = "TVK626  Bad model group !!!!!\" for: F. ";
// The error procedure writes to stdout; death tests read stderr.
void refused_to_stderr() { dup2(2, 1); }

class FlipFlopTest : public ModelBench {
protected:
    // F (element 1) of the model with the function, a source per input (elements 2 ..) and a
    // sink; settling ends at 0.5, so warnings and checks count from then on.
    Element* build(const char* function, int inputs, int outputs, const char* model = "FLIPFLOP",
                   const char* type_group = nullptr) {
        run_of(inputs + 2);
        Element* f = device(model, 1, inputs, outputs, "F");
        if (type_group) {
            f->component_type = simtest::read_group(type_group);
            EXPECT_NE(f->component_type, nullptr);
        }
        for (int k = 1; k <= inputs; ++k) simtest::link(source(k + 1, 1), 1, f, -k);
        Element* k = sink(inputs + 2, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(f, p, k, -p);
        read_model_group(f, function);
        f->cls->initial_evaluation(f);
        sim_run().start_time = 0.5;
        return f;
    }
    // Each change comes `gap` after the one before.
    void apply(const std::vector<std::pair<int, int>>& changes, double gap = 20.0) {
        for (const auto& [pin, level] : changes) {
            simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
            simtest::run_until(sqs_now() + gap);
        }
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(FlipFlopTest, StagesFollowTheirClocks) {
    struct Case {
        const char* name;
        const char* function;
        int inputs;
        int outputs;
        std::vector<std::pair<int, int>> changes;
        std::vector<int> levels;   // outputs 1, 2, ... afterwards
    };
    const Case cases[] = {
        {"no edge yet: nothing driven", kDRising, 2, 2, {{-1, 1}, {-2, 0}}, {NONE, NONE}},
        {"rising edge takes D", kDRising, 2, 2, {{-1, 1}, {-2, 0}, {-2, 1}}, {1, 0}},
        {"falling edge keeps it", kDRising, 2, 2, {{-1, 1}, {-2, 0}, {-2, 1}, {-1, 0}, {-2, 0}}, {1, 0}},
        {"second rising edge takes 0", kDRising, 2, 2, {{-1, 1}, {-2, 0}, {-2, 1}, {-1, 0}, {-2, 0}, {-2, 1}}, {0, 1}},
        {"an edge from no known clock gives X", kDRising, 2, 2, {{-1, 1}, {-2, 1}}, {NONE, NONE}},
        {"an edge from X gives X", kDRising, 2, 2, {{-1, 1}, {-2, 0}, {-2, 1}, {-2, X}, {-2, 1}}, {X, X}},
        {"D at X on the edge", kDRising, 2, 2, {{-1, 0}, {-2, 0}, {-2, 1}, {-2, 0}, {-1, X}, {-2, 1}}, {X, X}},
        {"latch high follows D", kLatchHigh, 2, 1, {{-2, 1}, {-1, 1}, {-1, 0}}, {0}},
        {"latch high holds at 0", kLatchHigh, 2, 1, {{-2, 1}, {-1, 1}, {-2, 0}, {-1, 0}}, {1}},
        {"latch low follows D at 0", kLatchLow, 2, 1, {{-2, 0}, {-1, 0}, {-1, 1}}, {1}},
        {"latch low holds at 1", kLatchLow, 2, 1, {{-2, 0}, {-1, 0}, {-2, 1}, {-1, 1}}, {0}},
        {"latch with the gate at X", kLatchHigh, 2, 1, {{-2, 1}, {-1, 1}, {-2, X}}, {X}},
        {"J-K: J 0 K 1 clears", kJkFalling, 3, 1, {{-1, 0}, {-2, 1}, {-3, 1}, {-3, 0}}, {0}},
        {"J-K: 1 1 toggles 0 to 1", kJkFalling, 3, 1, {{-1, 0}, {-2, 1}, {-3, 1}, {-3, 0}, {-1, 1}, {-3, 1}, {-3, 0}}, {1}},
        {"J-K: 1 1 toggles 1 to 0",
         kJkFalling, 3, 1, {{-1, 0}, {-2, 1}, {-3, 1}, {-3, 0}, {-1, 1}, {-3, 1}, {-3, 0}, {-3, 1}, {-3, 0}}, {0}},
        {"J-K: 1 1 on a stored X stays X", kJkFalling, 3, 1, {{-1, 1}, {-2, 1}, {-3, 1}, {-3, 0}}, {NONE}},
        {"J-K: 1 0 on a stored X sets", kJkFalling, 3, 1, {{-1, 1}, {-2, 0}, {-3, 1}, {-3, 0}}, {1}},
        {"inverting flag", kInverting, 2, 1, {{-1, 1}, {-2, 0}, {-2, 1}}, {0}},
    };
    for (const Case& c : cases) {
        Element* f = build(c.function, c.inputs, c.outputs);
        apply(c.changes);
        for (int p = 1; p <= c.outputs; ++p) EXPECT_EQ(newest_level(f, p), c.levels[p - 1]) << c.name << " output " << p;
        sim_reset_for_tests();
    }
}

// An output enable forcing Z: the stored value goes on changing under it and comes back.
TEST_F(FlipFlopTest, ACommonInputForcesZAndReleasesTheStoredValue) {
    Element* f = build(kEnabled, 3, 1);
    apply({{-1, 1}, {-2, 1}, {-3, 0}, {-3, 1}});
    EXPECT_EQ(newest_level(f, 1), 1);
    apply({{-1, 0}});
    EXPECT_EQ(newest_level(f, 1), Z);
    apply({{-3, 0}, {-2, 0}, {-3, 1}});
    EXPECT_EQ(newest_level(f, 1), Z);
    apply({{-1, 1}});
    EXPECT_EQ(newest_level(f, 1), 0);
    apply({{-1, X}});
    EXPECT_EQ(newest_level(f, 1), X);
}

TEST_F(FlipFlopTest, SetAndResetBothActiveGiveOnesAndAWarning) {
    Element* f = build(kSetReset, 4, 2);
    apply({{-2, 1}, {-3, 0}});
    EXPECT_EQ(newest_level(f, 1), 0);
    EXPECT_EQ(newest_level(f, 2), 1);
    apply({{-2, 0}});
    EXPECT_EQ(newest_level(f, 1), 1);
    EXPECT_EQ(newest_level(f, 2), 1);
    EXPECT_EQ(count(simtest::messages(), "** WARNING **  both set and reset active  "), 1);
    // Releasing reset leaves set: Q 1, QN 0.
    apply({{-3, 1}});
    EXPECT_EQ(newest_level(f, 1), 1);
    EXPECT_EQ(newest_level(f, 2), 0);
    // Set at X with reset inactive: both X, "set or reset undefined ".
    apply({{-2, X}});
    EXPECT_EQ(newest_level(f, 1), X);
    EXPECT_EQ(newest_level(f, 2), X);
    EXPECT_EQ(count(simtest::messages(), "** WARNING **  set or reset undefined "), 1);
}

// An undefined set or reset: one input active and the other at X is "set and/or reset", a
// lone input at X "set or reset". Pins -1 D, -2 S, -3 R (both active low), -4 CLK.
TEST_F(FlipFlopTest, UndefinedSetOrResetWarnings) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changes;
        int q, qn;
        int and_or, or_alone;
    };
    const Case cases[] = {
        {"set active, reset at X", {{-2, 1}, {-3, 1}, {-2, 0}, {-3, X}}, 1, X, 1, 0},
        {"reset active, set at X", {{-2, 1}, {-3, 1}, {-3, 0}, {-2, X}}, X, 1, 1, 0},
        {"set alone at X", {{-2, 1}, {-3, 1}, {-2, 0}, {-2, 1}, {-2, X}}, X, X, 0, 1},
        {"reset alone at X", {{-2, 1}, {-3, 1}, {-3, 0}, {-3, 1}, {-3, X}}, X, X, 0, 1},
    };
    for (const Case& c : cases) {
        Element* f = build(kSetReset, 4, 2);
        apply(c.changes);
        EXPECT_EQ(newest_level(f, 1), c.q) << c.name;
        EXPECT_EQ(newest_level(f, 2), c.qn) << c.name;
        EXPECT_EQ(count(simtest::messages(), "** WARNING **  set and/or reset undefined "), c.and_or) << c.name;
        EXPECT_EQ(count(simtest::messages(), "** WARNING **  set or reset undefined "), c.or_alone) << c.name;
        sim_reset_for_tests();
    }
}

// Every clock edge while reset holds the stage is reported; the output stays.
TEST_F(FlipFlopTest, EveryMaskedEdgeWarns) {
    Element* f = build(kReset, 3, 1);
    apply({{-1, 1}, {-2, 0}, {-3, 0}});
    EXPECT_EQ(newest_level(f, 1), 0);
    apply({{-3, 1}, {-3, 0}, {-3, 1}, {-3, 0}, {-3, 1}});
    EXPECT_EQ(newest_level(f, 1), 0);
    EXPECT_EQ(simtest::records_of(1, 1).size(), 1u);
    EXPECT_EQ(count(simtest::messages(), "clock - pulse masked by set or reset  "), 3);
    // Released, the next edge takes D.
    apply({{-2, 1}, {-3, 0}, {-3, 1}});
    EXPECT_EQ(newest_level(f, 1), 1);
    EXPECT_EQ(count(simtest::messages(), "clock - pulse masked"), 3);
}

// The warning lines: a reason of at most 40 characters keeps the time on its line, a longer
// one moves it to the next line after 13 blanks. Changes come at 1, 21, 41, ...; settling
// ended at 0.5.
TEST_F(FlipFlopTest, ALongReasonBreaksTheLine) {
    Element* f = build(kReset, 3, 1);
    apply({{-1, 1}, {-2, 1}, {-3, 0}, {-3, 1}});
    EXPECT_EQ(newest_level(f, 1), 1);
    simtest::messages().clear();
    apply({{-2, X}, {-3, 0}, {-3, 1}});
    // "set or reset undefined " has 23 characters, "clock - pulse masked because set or
    // reset undefined " 52.
    std::string expected =
        "\n** WARNING **  set or reset undefined time=         80.5 IC=F pin= -2\n"
        "\n** WARNING **  clock - pulse masked because set or reset undefined \n             "
        "time=        120.5 IC=F pin= -3\n";
    EXPECT_EQ(simtest::messages(), expected);
    EXPECT_EQ(newest_level(f, 1), X);
}

TEST_F(FlipFlopTest, StimuliSetLoadsTheState) {
    Element* f = build("4 20 2 0 0 0 0 1 3 1 6", 5, 4);
    auto* ff = static_cast<FlipFlop*>(f);
    EXPECT_EQ(f->cls->stimuli_set(f, 0, 5), 1);
    EXPECT_EQ(std::vector<int>(ff->state.level, ff->state.level + 4), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(f->cls->stimuli_set(f, 2, 3), 1);
    EXPECT_EQ(ff->state.level[1], 1);
    EXPECT_EQ(f->cls->stimuli_set(f, 5, 1), 0);
    EXPECT_EQ(f->cls->stimuli_set(f, -1, 1), 0);
    // Outputs follow at the next evaluation only.
    EXPECT_EQ(newest_level(f, 1), NONE);
    // A J-K stage loaded with 1 toggles to 0.
    sim_reset_for_tests();
    Element* jk = build(kJkFalling, 3, 1);
    EXPECT_EQ(jk->cls->stimuli_set(jk, 1, 1), 1);
    apply({{-1, 1}, {-2, 1}, {-3, 1}, {-3, 0}});
    EXPECT_EQ(newest_level(jk, 1), 0);
}

// D rises 2 before the clock (5 required): a set-up violation, reported, both outputs X.
// With D 10 before the clock the outputs are clean.
TEST_F(FlipFlopTest, ASetUpViolationDrivesTheOutputsToX) {
    struct Case {
        double lead;
        int q, qn;
        int reports;
    };
    const Case cases[] = {{2.0, X, X, 1}, {10.0, 1, 0, 0}};
    for (const Case& c : cases) {
        Element* f = build(kDRising, 2, 2, "FLIPFLOP", kDTiming);
        apply({{-1, 0}, {-2, 0}, {-2, 1}, {-2, 0}});
        simtest::drive(sim_element(2), 1, 1, 1.0, 0.25);
        simtest::drive(sim_element(3), 1, 1, 1.0 + c.lead, 0.25);
        simtest::run_until(sqs_now() + 40.0);
        EXPECT_EQ(newest_level(f, 1), c.q) << c.lead;
        EXPECT_EQ(newest_level(f, 2), c.qn) << c.lead;
        EXPECT_EQ(count(simtest::messages(), "Set-up time violation"), c.reports) << c.lead;
        EXPECT_EQ(sim_run().counters.errors, c.reports) << c.lead;
        sim_reset_for_tests();
    }
}

// D falls 1 after the rising clock (2 required) while Q's change to 1 (delay 10) is still
// pending: the hold violation turns that pending change into X, so Q never shows the 1 and
// no second X or race follows.
// Changes come at 1, 21, 41 (the edge that gives Q 0 and QN 1 at 51) and 61; then D rises at
// 81, the clock at 91 and D falls at 92.
TEST_F(FlipFlopTest, AHoldViolationTurnsThePendingOutputsToX) {
    Element* f = build(kDRising, 2, 2, "FLIPFLOP", kDTiming);
    apply({{-1, 0}, {-2, 0}, {-2, 1}, {-2, 0}});
    simtest::drive(sim_element(2), 1, 1, 1.0, 0.25);
    simtest::drive(sim_element(3), 1, 1, 11.0, 0.25);
    simtest::drive(sim_element(2), 1, 0, 12.0, 0.25);
    simtest::run_until(sqs_now() + 60.0);
    EXPECT_EQ(count(simtest::messages(), "Hold time violation"), 1);
    EXPECT_EQ(count(simtest::messages(), "* Race "), 0);
    EXPECT_EQ(newest_level(f, 1), X);
    auto levels = [](int pin) {
        std::vector<int> v;
        for (const QueueRecord& r : simtest::records_of(1, pin)) v.push_back(r.level);
        return v;
    };
    EXPECT_EQ(levels(1), (std::vector<int>{0, X}));
    EXPECT_EQ(levels(2), (std::vector<int>{1, X}));
    std::vector<QueueRecord> q = simtest::records_of(1, 1);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_DOUBLE_EQ(q[1].time, 101.0);
}

TEST_F(FlipFlopTest, BadGroupsAreRefused) {
    struct Case {
        const char* name;
        const char* function;
        int inputs, outputs;
        const char* detail;
    };
    const Case cases[] = {
        {"no stage", "0 8 2 0 0 0 0 1 3 1 6", 2, 1, "stages: 0 is outside 1..255"},
        {"vector too small", "1 3 2 0 0 0 1 1 3 1 6", 2, 2, "FLIPFLOP: vector size 3 is less than 2 inputs, 2 state and 2 outputs"},
        {"k beyond n", "1 8 2 0 0 0 2 1 3 1 6", 2, 3, "FLIPFLOP: more inverted outputs than stages"},
        {"clocks neither 1 nor n", "2 20 2 0 0 0 0 3 3 1 6", 5, 2, "FLIPFLOP: the clock inputs are neither 1 nor the stages"},
        {"groups neither 1 nor n", "2 20 2 0 0 0 0 1 3 3 2", 6, 2, "FLIPFLOP: the set/reset groups are neither 1 nor the stages"},
        {"negative state factor", "1 8 2 0 0 -1 0 1 3 1 6", 2, 1, "master-slave: -1 is outside 0..127"},
        {"pins differ", kDRising, 3, 2, "the IC has 3 inputs and 2 outputs, the model needs 2 and 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((refused_to_stderr(), build(c.function, c.inputs, c.outputs), _exit(0)),
                    testing::ExitedWithCode(1), testing::HasSubstr(std::string(kRefusal) + c.detail))
            << c.name;
    }
}

// An output driving a net of total load 25 with an own load of 15: n = 2, so the mean grows
// by 2 x the coefficient and 0.28 x the coefficient is kept; the partner output's net of
// load 12 adds 12 / 5 = 2 times its coefficient.
TEST_F(FlipFlopTest, MceLoadDelays) {
    const char* group = "1 8 2 0 0 0 1 1 3 1 6\n1.5 2.5 0.5 0.75\n0 1";
    Element* f = build(group, 2, 2, "MCEFLIPFLOP");
    Element net1{}, net2{};
    net1.total_load = 25;
    net2.total_load = 12;
    f->peer_element[elem_pin_index(f, 1)] = &net1;
    f->peer_element[elem_pin_index(f, 2)] = nullptr;
    // Output 1 alone (its partner 0): rising kind 0 uses 2.5, falling kind 3 uses 1.5.
    EXPECT_DOUBLE_EQ(f->cls->load_delay(f, 10.0, 1, 0), 10.0 + 2 * 2.5);
    EXPECT_FLOAT_EQ(f->load_delay_term, 0.14f * 5.0f);
    EXPECT_DOUBLE_EQ(f->cls->load_delay(f, 10.0, 1, 3), 10.0 + 2 * 1.5);
    // Output 2 has no net: nothing is added; its partner is output 1 but counts only with a net.
    EXPECT_DOUBLE_EQ(f->cls->load_delay(f, 10.0, 2, 0), 10.0);
    f->peer_element[elem_pin_index(f, 2)] = &net2;
    // Output 2's own net: (12 - 15) / 5 = 0; its partner 1's net: 25 / 5 = 5 x 2.5.
    EXPECT_DOUBLE_EQ(f->cls->load_delay(f, 10.0, 2, 0), 10.0 + 5 * 2.5);
    EXPECT_FLOAT_EQ(f->load_delay_term, static_cast<float>(5 * 2.5 * 0.14));
    f->peer_element[elem_pin_index(f, 1)] = nullptr;
    f->peer_element[elem_pin_index(f, 2)] = nullptr;
}

TEST_F(FlipFlopTest, AnMcePartnerOutsideTheOutputsIsRefused) {
    EXPECT_EXIT((refused_to_stderr(), build("1 8 2 0 0 0 1 1 3 1 6\n1 1 1 1\n0 3", 2, 2, "MCEFLIPFLOP"), _exit(0)),
                testing::ExitedWithCode(1), testing::HasSubstr(std::string(kRefusal) + "partner output: 3 is outside 0..2"));
}

}  // namespace
