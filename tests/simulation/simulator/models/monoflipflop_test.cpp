// MONOFLIPFLOP: the pulse from the wired resistor and capacitor with their tolerances, the
// pulse standing in for a negative delay, triggers, retriggers, the clear, the recovery check
// that drives the outputs to X, and the refusal of bad groups.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/models/monoflipflop.h"
#include "simulation/simulator/models/passive.h"

namespace {

using modeltest::ModelBench;

constexpr int X = LEVEL_X;

// One unit: -1 A, -2 B, -3 CLR, -4 the resistor pin, -5 the capacitor pin; outputs Q, QN.
// The array reads A, B, CLR, Q, QN; its trigger condition is A low, B high and CLR high
// (term 592), its clear condition CLR low (term 32); OR rows: term 1 to output 1, term 2
// to output 2 (2151677952 = 0x80400000). Then the unit mode and Ri tR Ci tC K1 K2 K3 K4.
std::string group(int mode, const char* reals) {
    return "1 7\n1 7 0 2 1\n2 592 32\n1 2151677952\n0\n5 2\n" + std::to_string(mode) + "\n" + reals + "\n";
}
// K1 1.0 gives 0.001 ns per ohm and picofarad.
const char* const kWired = "0 0 0 0 1.0 0 0 0";

// Row 0 (A, B): Q rises after 20, QN falls after 20; Q's fall and QN's rise are the pulse
// (-1). Row 1 (CLR): 15 everywhere. Q's columns: 0 for the kinds to 1 and to X, 1 for those
// to 0; QN's: 2 for those to 1, 3 for those to 0 and to X. Recovery: B may rise only more
// than 10.0 after CLR rose (25231652 = 0x01810124).
const char* const kTiming =
    "5 2 1 2 4 1 1\n"
    "0 0 0 20.0 0.0 0 0 0 -1.0 0.0 0 0 0 -1.0 0.0 0 0 0 20.0 0.0\n"
    "0 0 0 15.0 0.0 0 0 0 15.0 0.0 0 0 0 15.0 0.0 0 0 0 15.0 0.0\n"
    "0 0 16777216 0 0\n"
    "16781312 16\n"
    "16846864 131088\n"
    "0 0 0 0 0 0 0 0\n"
    "0 0 0 0\n"
    "1 0 0 0 1 0 0 1 0 1\n"
    "25231652\n"
    "10.0 0.0\n"
    "RECOVERY CLR BEFORE B\n"
    "0 0 0 0.0 0.0\n"
    "0 0 0 0.0 0.0\n";

void refused_to_stderr() { dup2(2, 1); }

// The radicand's terms for a 10 kOhm 5 % resistor and 100 pF with a spread of 10 %:
// sigma R = 10000 x 0.05 / 3 = 166.667, sigma C = 100 x 0.1 / 3 = 3.3333.
TEST(MonoPulse, LengthAndDeviationFromTheFormulas) {
    struct Case {
        const char* name;
        double r, sr, c, sc, k1, k2;
        double length, deviation;
    };
    const double sr = 10000.0 * 0.05 / 3.0, sc = 100.0 * 0.1 / 3.0;
    const Case cases[] = {
        // 1e6 x (1/3600 + 1/900 + 1/3240000) = 1389.1975
        {"10k 100p", 10000.0, sr, 100.0, sc, 0.001, 0.0, 1000.0, 37.271940},
        // (0.0277778 + 3600) x 10011.1111 - 6000^2 = 40278.086
        {"10k 100p with K2 50", 10000.0, sr, 100.0, sc, 0.001, 50.0, 6000.0, 200.694012},
        // 5000 ohm with sigma 50 alone: 250000 x (1e-4 + 1/900 + 1e-4/900) = 302.806
        {"internal 5k", 5000.0, 50.0, 100.0, sc, 0.001, 0.0, 500.0, 17.401309},
        {"no spread", 10000.0, 0.0, 100.0, 0.0, 0.001, 0.0, 1000.0, 0.0},
        {"no resistor", -1.0, -1.0, 100.0, sc, 0.001, 0.0, MONO_ENDLESS, 0.0},
    };
    for (const Case& c : cases) {
        MonoPulse p = mono_pulse(c.r, c.sr, c.c, c.sc, c.k1, c.k2);
        EXPECT_NEAR(p.length, c.length, 1e-9 * c.length) << c.name;
        EXPECT_NEAR(p.deviation, c.deviation, 1e-5) << c.name;
    }
}

// With both tolerances 0 rounding can leave the radicand just below 0: K1 = 0.45 / 1000 as
// the group stores it, 12 kOhm and 220 pF.
TEST(MonoPulse, ARoundedNegativeRadicandGivesDeviationZero) {
    const double k1 = static_cast<float>(0.45f / 1000.0);
    const double length = k1 * 12000.0 * 220.0;
    const double naive = (k1 * k1 * (12000.0 * 12000.0 + 0.0) + 0.0) * (220.0 * 220.0 + 0.0) - length * length;
    ASSERT_LT(naive, 0.0);   // the case shows the fault
    MonoPulse p = mono_pulse(12000.0, 0.0, 220.0, 0.0, k1, 0.0);
    EXPECT_EQ(p.deviation, 0.0);
    EXPECT_DOUBLE_EQ(p.length, length);
}

class MonoTest : public ModelBench {
protected:
    // M (1); sources A, B, CLR (2-4); resistor P (5) from the net VCC (6) to the net RT (7)
    // on M's resistor pin; the net CT (8) on its capacitor pin with 100 pF, spread 0.1; a
    // sink (9) for Q and QN. Without `resistor` the resistor pin stays open.
    // With `q_load` Q and QN drive sinks of their own (9 and 10), Q's of that total load.
    MonoFlipFlop* build(int mode, const char* reals, bool resistor = true, int q_load = 0) {
        run_of(q_load ? 10 : 9);
        Element* m = device("MONOFLIPFLOP", 1, 5, 2, "M");
        m->component_type = simtest::read_group(kTiming);
        EXPECT_NE(m->component_type, nullptr);
        for (int k = 1; k <= 3; ++k) simtest::link(source(k + 1, 1), 1, m, -k);
        if (resistor) {
            auto* p = static_cast<Passive*>(device("RESISTOR", 5, 2, 2, "P"));
            Element* vcc = device("ZWTTL", 6, 1, 1, "VCC");
            Element* rt = device("ZWTTL", 7, 1, 2, "RT");
            simtest::link(p, 2, vcc, -1);
            simtest::link(vcc, 1, p, -1);
            simtest::link(p, 1, rt, -1);
            simtest::link(rt, 1, p, -2);
            simtest::link(rt, 2, m, -4);
            p->value = 10000.0f;
            p->tolerance = 0.05f;
        }
        Element* ct = device("ZWTTL", 8, 0, 1, "CT");
        simtest::link(ct, 1, m, -5);
        ct->total_load = 100;
        ct->load_spread = 0.1f;
        if (q_load) {
            Element* kq = sink(9, 1, "KQ");
            Element* kn = sink(10, 1, "KN");
            simtest::link(m, 1, kq, -1);
            simtest::link(m, 2, kn, -1);
            kq->total_load = q_load;
            kn->total_load = 15;
        } else {
            Element* k = sink(9, 2);
            simtest::link(m, 1, k, -1);
            simtest::link(m, 2, k, -2);
        }
        read_model_group(m, group(mode, reals));
        sim_run().current_pin = 0;
        m->cls->initial_evaluation(m);
        sim_run().start_time = 0.5;
        // At rest: A 0, B 0, CLR 1.
        apply({{-1, 0}, {-2, 0}, {-3, 1}});
        return static_cast<MonoFlipFlop*>(m);
    }
    // Each change is driven `gap` after the one before and lands 1.0 after it is driven.
    void apply(const std::vector<std::pair<int, int>>& changes, double gap = 20.0) {
        for (const auto& [pin, level] : changes) {
            simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
            simtest::run_until(sqs_now() + gap);
        }
    }
    // The times at which output `pin` went to `level` after settling.
    static std::vector<double> times(int pin, int level) {
        std::vector<double> t;
        for (const QueueRecord& r : simtest::records_of(1, pin)) {
            if (r.level == level && r.time > 1.0) t.push_back(r.time);
        }
        return t;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

// The wired 10 kOhm / 100 pF network gives the pulse of 1000.0 with the deviation 37.27194;
// B rises at 61.0 (driven at 60.0): Q is 1 from 81.0 to 1061.0, QN 0 over the same time.
TEST_F(MonoTest, TheWiredNetworkSetsThePulse) {
    MonoFlipFlop* m = build(1, kWired);
    EXPECT_NEAR(m->pulse[0].length, 1000.0, 1e-3);
    EXPECT_NEAR(m->pulse[0].deviation, 37.27194, 1e-4);
    EXPECT_EQ(newest_level(m, 1), 0);
    EXPECT_EQ(newest_level(m, 2), 1);
    apply({{-2, 1}}, 2000.0);
    ASSERT_EQ(times(1, 1).size(), 1u);
    EXPECT_NEAR(times(1, 1)[0], 81.0, 1e-6);
    ASSERT_EQ(times(1, 0).size(), 1u);
    EXPECT_NEAR(times(1, 0)[0], 1061.0, 1e-3);
    ASSERT_EQ(times(2, 0).size(), 1u);
    EXPECT_NEAR(times(2, 0)[0], 81.0, 1e-6);
    ASSERT_EQ(times(2, 1).size(), 1u);
    EXPECT_NEAR(times(2, 1)[0], 1061.0, 1e-3);
    // The pulse end carries the pulse's deviation (the table's is 0 there), the rise none.
    for (const QueueRecord& r : simtest::records_of(1, 1)) {
        if (r.time > 1.0) {
            EXPECT_NEAR(r.delay_deviation, r.level == 0 ? 37.27194 : 0.0, 1e-4) << r.time;
        }
    }
}

// An open resistor pin: the internal 5 kOhm with 3 % alone (sigma 50), pulse 500.0 with the
// deviation 17.401309; with no internal resistance either, the pulse never ends.
TEST_F(MonoTest, AnOpenResistorPinTakesTheInternalResistance) {
    MonoFlipFlop* m = build(1, "5000 0.03 0 0 1.0 0 0 0", false);
    EXPECT_NEAR(m->pulse[0].length, 500.0, 1e-4);
    EXPECT_NEAR(m->pulse[0].deviation, 17.401309, 1e-4);
    sim_reset_for_tests();
    m = build(1, "-1 0.03 0 0 1.0 0 0 0", false);
    EXPECT_EQ(m->pulse[0].length, MONO_ENDLESS);
    EXPECT_EQ(m->pulse[0].deviation, 0.0);
    apply({{-2, 1}}, 5000.0);
    EXPECT_EQ(newest_level(m, 1), 0);   // the pulse end is scheduled ...
    EXPECT_EQ(times(1, 0).size(), 0u);  // ... and never comes
    EXPECT_EQ(times(1, 1).size(), 1u);
    EXPECT_FALSE(std::isnan(elem_newest(m, 1)->variance));
}

// Q drives a load of 25 (own load 15: n = 2, 2 x 2.0 = 4.0 more on every Q delay), QN its
// own load only. Q rises at 61 + 20 + 4 = 85; its end, while that rise is pending, is the
// pulse plus Q's load term plus its own load: 61 + 1000 + 4 + 4 = 1069. QN's edges carry no
// load: 81 and 61 + 1000 = 1061; Q's load must not lengthen QN's pulse.
TEST_F(MonoTest, ThePulseEndAddsTheLoadTermOfItsOwnOutput) {
    MonoFlipFlop* m = build(1, kWired, true, 25);
    m->component_type->rising_c0 = m->component_type->falling_c0 = 2.0f;
    apply({{-2, 1}}, 2000.0);
    ASSERT_EQ(times(1, 1).size(), 1u);
    EXPECT_NEAR(times(1, 1)[0], 85.0, 1e-6);
    ASSERT_EQ(times(1, 0).size(), 1u);
    EXPECT_NEAR(times(1, 0)[0], 1069.0, 1e-3);
    ASSERT_EQ(times(2, 0).size(), 1u);
    EXPECT_NEAR(times(2, 0)[0], 81.0, 1e-6);
    ASSERT_EQ(times(2, 1).size(), 1u);
    EXPECT_NEAR(times(2, 1)[0], 1061.0, 1e-3);
}

// A second trigger 300 into the pulse: not retriggerable, it warns and the pulse ends at
// 1061.0; retriggerable, the end moves to 361.0 + 1000.0.
TEST_F(MonoTest, TriggersDuringThePulse) {
    MonoFlipFlop* m = build(1, kWired);
    apply({{-2, 1}, {-2, 0}}, 150.0);
    apply({{-2, 1}}, 2000.0);
    EXPECT_EQ(count(simtest::messages(), "** WARNING **  TRIGG - pulse during output pulse (not retriggerable)"), 1);
    // The reason passes 40 characters: the time line goes on after 13 blanks.
    EXPECT_NE(simtest::messages().find("(not retriggerable)\n             time="), std::string::npos);
    ASSERT_EQ(times(1, 0).size(), 1u);
    EXPECT_NEAR(times(1, 0)[0], 1061.0, 1e-3);
    (void)m;
    sim_reset_for_tests();

    m = build(3, kWired);
    apply({{-2, 1}, {-2, 0}}, 150.0);
    apply({{-2, 1}}, 2000.0);
    EXPECT_EQ(count(simtest::messages(), "TRIGG"), 0);
    ASSERT_EQ(times(1, 1).size(), 1u);
    ASSERT_EQ(times(1, 0).size(), 1u);
    EXPECT_NEAR(times(1, 0)[0], 361.0 + 1000.0, 1e-3);
    ASSERT_EQ(times(2, 1).size(), 1u);
    EXPECT_NEAR(times(2, 1)[0], 361.0 + 1000.0, 1e-3);
}

// CLR low at 161.0 ends the pulse after the clear row's 15: Q 0 and QN 1 at 176.0, and the
// scheduled end does not come. CLR at X warns and drives both outputs to X.
TEST_F(MonoTest, TheClearEndsThePulse) {
    MonoFlipFlop* m = build(1, kWired);
    apply({{-2, 1}, {-3, 0}}, 100.0);
    simtest::run_until(2000.0);
    ASSERT_EQ(times(1, 0).size(), 1u);
    EXPECT_NEAR(times(1, 0)[0], 176.0, 1e-6);
    ASSERT_EQ(times(2, 1).size(), 1u);
    EXPECT_NEAR(times(2, 1)[0], 176.0, 1e-6);
    apply({{-3, X}});
    EXPECT_EQ(newest_level(m, 1), X);
    EXPECT_EQ(newest_level(m, 2), X);
    EXPECT_EQ(count(simtest::messages(), "** WARNING **  Pulse at CLEAR input to undefined"), 1);
}

// B rising 5.0 after CLR rose violates the recovery of 10.0: both outputs go to X; 20.0
// after, the pulse comes clean.
TEST_F(MonoTest, ATriggerTooSoonAfterTheClearGivesX) {
    struct Case {
        double gap;
        int q;
        size_t pulses;
    };
    for (const Case& c : {Case{5.0, X, 0}, Case{20.0, 1, 1}}) {
        MonoFlipFlop* m = build(1, kWired);
        apply({{-3, 0}});
        apply({{-3, 1}}, c.gap);   // CLR rises at 81.0, B at 81.0 + gap
        apply({{-2, 1}}, 30.0);
        EXPECT_EQ(newest_level(m, 1), c.q == X ? X : 0) << c.gap;
        EXPECT_EQ(times(1, 1).size(), c.pulses) << c.gap;
        EXPECT_EQ(count(simtest::messages(), "Recovery time violation") > 0, c.q == X) << c.gap;
        sim_reset_for_tests();
    }
}

TEST_F(MonoTest, BadGroupsAreRefused) {
    struct Case {
        const char* name;
        std::string values;
        int inputs;
        const char* detail;
    };
    const Case cases[] = {
        // A clear condition asked for from an array with a single output.
        {"one condition", "1 7\n1 7 0 2 1\n2 592 32\n1 2151677952\n0\n5 1\n1\n0 0 0 0 1 0 0 0\n", 5,
         "the last array gives 1 conditions, the units need 2"},
        {"pins", group(1, kWired), 4, "the IC has 4 inputs and 2 outputs, the model needs 5 and 2"},
        {"no units", "0 7\n", 5, "units"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                refused_to_stderr();
                run_of(2);
                Element* m = device("MONOFLIPFLOP", 1, c.inputs, 2, "M");
                read_model_group(m, c.values);
            },
            ::testing::ExitedWithCode(1), std::string("TVK626  Bad model group !!!!!\" for: M\\. .*") + c.detail)
            << c.name;
    }
}

}  // namespace
