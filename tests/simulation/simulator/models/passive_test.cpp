// RESISTOR and CAPACITOR: their values, reference kinds, weak drives, RC delays and
// deviations, the resistance seen towards the supply, and the coupling capacitor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "base/text.h"
#include "model_bench.h"
#include "simulation/simulator/models/passive.h"

namespace {

using modeltest::ModelBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z;

void stdout_to_stderr() { dup2(2, 1); }

// A part P (1) of the model between the wired nets S1 (2), on its side -1 with output 2, and
// S2 (3), on its side -2 with output 1; sources D1 (4) and D2 (5) drive S1 and S2.
class PassiveTest : public ModelBench {
protected:
    Passive* build(const char* model, const char* side1, const char* side2, const char* values) {
        run_of(5);
        Element* p = device(model, 1, 2, 2, "P");
        Element* s1 = device("ZWTTL", 2, 2, 1, side1);
        Element* s2 = device("ZWTTL", 3, 2, 1, side2);
        simtest::link(source(4, 1, "D1"), 1, s1, -1);
        simtest::link(p, 2, s1, -2);
        simtest::link(s1, 1, p, -1);
        simtest::link(p, 1, s2, -1);
        simtest::link(source(5, 1, "D2"), 1, s2, -2);
        simtest::link(s2, 1, p, -2);
        s1->cls->set_driver_type(s1, 0);
        s2->cls->set_driver_type(s2, 0);
        read_user_group(p, values);
        return static_cast<Passive*>(p);
    }
    static void start(Element* p) {
        sim_run().current_pin = 0;
        p->cls->initial_evaluation(p);
        sim_run().current_pin = 0;
    }
    static void set(int source, int level, double variance = 0.0) {
        simtest::drive(sim_element(source), 1, level, 1.0, variance);
        simtest::run_until(sqs_now() + 2.0);
    }
};

// Values and tolerances of the user group: K and M multiply a value; a '%' after the
// tolerance is not read.
TEST_F(PassiveTest, UserValuesAreRealsWithUnits) {
    struct Case {
        const char* values;
        float value;
        float tolerance;
    };
    const Case cases[] = {{"1 1 10K 5%", 10000.0f, 0.05f}, {"1 1 4.7 10", 4.7f, 0.1f},
                          {"1 1 2M2 1%", 2.0e6f, 0.01f},    {"1 1 47k 20%", 47000.0f, 0.2f},
                          {"1 1 1e3 0", 1000.0f, 0.0f},     {"1 1 +330 2.5%", 330.0f, 0.025f}};
    for (const Case& c : cases) {
        Passive* p = build("RESISTOR", "A", "B", c.values);
        EXPECT_FLOAT_EQ(p->value, c.value) << c.values;
        EXPECT_FLOAT_EQ(p->tolerance, c.tolerance) << c.values;
        sim_reset_for_tests();
    }
    EXPECT_EXIT((stdout_to_stderr(), build("RESISTOR", "A", "B", "1 1 abc 5%")), ::testing::ExitedWithCode(1),
                "Group !!!!!\": RESISTOR: value \"abc\" is no number");
    EXPECT_EXIT((stdout_to_stderr(), build("CAPACITOR", "A", "B", "1 1 47 %")), ::testing::ExitedWithCode(1),
                "Group !!!!!\": CAPACITOR: tolerance \"%\" is no number");
}

// A pull-up of 1000 ohms (5 %) from VCC to a net of 50 pF with a load spread of 0.3: output 2
// pulls that net up after 1000 x 0.0009162907 x 50 = 45.814535, with the deviation
// 0.9162907 x sqrt(1000^2 x 50^2 x 1e-6 x (t^2 + s^2 + t^2 s^2)) = 4.6452766 (t = 0.05 / 3,
// s = 0.3 / 3); output 1, on VCC's net without load, goes to Z at once. It never reacts, and
// it answers its own resistance.
TEST_F(PassiveTest, APullUpDrivesTheFarNetToOne) {
    Passive* p = build("RESISTOR", "P", "VCC", "1 1 1000 5%");
    sim_element(2)->total_load = 50;
    sim_element(2)->load_spread = 0.3f;
    start(p);
    EXPECT_EQ(p->kind, PASSIVE_PULL_UP);
    EXPECT_NEAR(p->deviation[1], 4.6452766, 1e-5);
    EXPECT_FLOAT_EQ(p->deviation[0], 0.0f);
    SignalProcess* up = elem_newest(p, 2);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(sig_level(up), 1);
    EXPECT_NEAR(up->time, 45.814535, 1e-6);
    SignalProcess* far = elem_newest(p, 1);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(sig_level(far), Z);
    EXPECT_DOUBLE_EQ(far->time, 0.0);
    EXPECT_EQ(p->cls->pin_kind(p, 1), 1);
    EXPECT_EQ(p->cls->pin_kind(p, -2), 1);
    EXPECT_EQ(p->cls->input_load(p, -1), 0);

    simtest::run_until(50.0);
    set(4, 0);
    EXPECT_EQ(simtest::records_of(1, 1).size(), 1u);
    EXPECT_EQ(simtest::records_of(1, 2).size(), 1u);
    double deviation = 0.0;
    EXPECT_DOUBLE_EQ(p->cls->pin_resistance(p, -1, &deviation), 1000.0);
    EXPECT_NEAR(deviation, 1000.0 * 0.05 / 3.0, 1e-4);
}

// Reference names: VCC and +5V pull up, GND and names beginning ZERO-REF pull down; the
// resistor keeps the last side that matched, the capacitor the first.
TEST_F(PassiveTest, ReferenceKindsFromTheNetNames) {
    struct Case {
        const char* model;
        const char* side1;
        const char* side2;
        PassiveKind kind;
        int out1;   // RESISTOR: the level found on side -1, driven on output 1
        int out2;
    };
    const Case cases[] = {
        {"RESISTOR", "P", "+5V", PASSIVE_PULL_UP, Z, 1},
        {"RESISTOR", "GND", "P", PASSIVE_PULL_DOWN, 0, Z},
        {"RESISTOR", "P", "ZERO-REF-A", PASSIVE_PULL_DOWN, Z, 0},
        {"RESISTOR", "P", "ZERO-RE", PASSIVE_SERIES, Z, Z},
        {"RESISTOR", "P", "VSS", PASSIVE_SERIES, Z, Z},
        {"RESISTOR", "VCC", "GND", PASSIVE_PULL_DOWN, 1, 0},
        {"CAPACITOR", "VCC", "GND", PASSIVE_PULL_UP, Z, Z},
        {"CAPACITOR", "P", "ZERO-REF", PASSIVE_PULL_DOWN, Z, Z},
    };
    for (const Case& c : cases) {
        Passive* p = build(c.model, c.side1, c.side2, "1 1 100 1");
        start(p);
        std::string what = std::string(c.model) + " " + c.side1 + " " + c.side2;
        EXPECT_EQ(p->kind, c.kind) << what;
        EXPECT_EQ(newest_level(p, 1), c.out1) << what;
        EXPECT_EQ(newest_level(p, 2), c.out2) << what;
        sim_reset_for_tests();
    }
}

// A series resistor passes a level to the far side after R x 0.0009162907 x C, with the
// far side's deviation (here 0.9162907 x 1000 x 100 x 1e-3 x 0.05 / 3 = 1.5271512, no
// spread) added to the input's variance; a load above 32767 (40000) is taken whole.
TEST_F(PassiveTest, ASeriesResistorPassesLevelsWithItsRCDelay) {
    Passive* p = build("RESISTOR", "P", "Q", "1 1 1000 5%");
    sim_element(3)->total_load = 100;
    start(p);
    EXPECT_EQ(p->kind, PASSIVE_SERIES);
    EXPECT_NEAR(p->deviation[0], 1.5271512, 1e-6);
    simtest::run_until(10.0);
    simtest::drive(sim_element(4), 1, 1, 1.0, 0.25);
    simtest::run_until(11.5);
    SignalProcess* s = elem_newest(p, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sig_level(s), 1);
    EXPECT_NEAR(s->time, 11.0 + 91.62907, 1e-6);
    EXPECT_NEAR(s->variance, 1.5271512 * 1.5271512 + 0.25, 1e-5);
    EXPECT_NEAR(s->transition->delay_deviation, 1.5271512, 1e-6);

    sim_element(3)->total_load = 40000;
    EXPECT_NEAR(p->cls->delay_mean(p, 1, X, 1, 0, X), 36651.628, 1e-3);
    EXPECT_NEAR(p->cls->delay_deviation(p, 0, 0), 1.5271512, 1e-6);
}

// Resistance towards the supply: a series resistor adds what lies beyond its far side; a
// pull-down answers none, and so does a loop of resistors, which ends instead of going
// round for ever. R1 (1) lies between P (3) and Q (4), R2 (2) between Q and N (5).
class ResistanceTest : public ModelBench {
protected:
    void build(const char* n_name, bool loop) {
        run_of(5);
        r1_ = static_cast<Passive*>(device("RESISTOR", 1, 2, 2, "R1"));
        r2_ = static_cast<Passive*>(device("RESISTOR", 2, 2, 2, "R2"));
        Element* p = device("ZWTTL", 3, 2, 2, "P");
        Element* q = device("ZWTTL", 4, 2, 2, "Q");
        Element* n = loop ? p : device("ZWTTL", 5, 1, 1, n_name);
        simtest::link(r1_, 2, p, -1);
        simtest::link(p, 1, r1_, -1);
        simtest::link(r1_, 1, q, -1);
        simtest::link(q, 1, r1_, -2);
        simtest::link(r2_, 2, q, -2);
        simtest::link(q, 2, r2_, -1);
        simtest::link(r2_, 1, n, loop ? -2 : -1);
        simtest::link(n, loop ? 2 : 1, r2_, -2);
        r1_->value = 500.0f;
        r2_->value = 1000.0f;
        r1_->tolerance = r2_->tolerance = 0.05f;
    }
    Passive* r1_ = nullptr;
    Passive* r2_ = nullptr;
};

TEST_F(ResistanceTest, ResistorsInSeriesAddUp) {
    build("VCC", false);
    double deviation = 0.0;
    EXPECT_DOUBLE_EQ(r1_->cls->pin_resistance(r1_, -1, &deviation), 1500.0);
    EXPECT_NEAR(deviation, std::sqrt(std::pow(500.0 * 0.05 / 3.0, 2) + std::pow(1000.0 * 0.05 / 3.0, 2)), 1e-4);
    EXPECT_EQ(r1_->kind, PASSIVE_SERIES);   // its kind was worked out on the way
    EXPECT_EQ(r2_->kind, PASSIVE_PULL_UP);
}

TEST_F(ResistanceTest, APullDownAnswersNone) {
    build("GND", false);
    double deviation = 0.0;
    EXPECT_DOUBLE_EQ(r1_->cls->pin_resistance(r1_, -1, &deviation), -1.0);
    EXPECT_DOUBLE_EQ(deviation, -1.0);
    EXPECT_DOUBLE_EQ(r2_->cls->pin_resistance(r2_, 1, &deviation), -1.0);
}

TEST_F(ResistanceTest, ALoopOfResistorsAnswersNone) {
    build("", true);
    double deviation = 0.0;
    EXPECT_DOUBLE_EQ(r1_->cls->pin_resistance(r1_, -1, &deviation), -1.0);
    EXPECT_DOUBLE_EQ(deviation, -1.0);
    EXPECT_DOUBLE_EQ(r2_->cls->pin_resistance(r2_, 2, &deviation), -1.0);
    EXPECT_EQ(r1_->visiting, 0);
    EXPECT_EQ(r2_->visiting, 0);
}

// A coupling capacitor passes every change at once, with the arriving variance; its load
// is its capacitance in whole picofarads, with its tolerance as the load factor.
TEST_F(PassiveTest, ACouplingCapacitorPassesChangesAtOnce) {
    Passive* c = build("CAPACITOR", "P", "Q", "1 1 47.9 20%");
    EXPECT_EQ(c->cls->input_load(c, -1), 47);
    EXPECT_DOUBLE_EQ(c->cls->load_factor(c, -2), 0.2f);
    start(c);
    EXPECT_EQ(newest_level(c, 1), Z);
    EXPECT_EQ(newest_level(c, 2), Z);
    simtest::run_until(10.0);
    simtest::drive(sim_element(4), 1, 1, 1.0, 0.25);
    simtest::run_until(11.5);
    SignalProcess* s = elem_newest(c, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sig_level(s), 1);
    EXPECT_DOUBLE_EQ(s->time, 11.0);
    EXPECT_FLOAT_EQ(s->variance, 0.25f);
    EXPECT_EQ(s->transition->delay_deviation, 0.0f);
    set(5, 0);
    EXPECT_EQ(newest_level(c, 2), 0);
}

TEST_F(PassiveTest, AReferenceCapacitorDoesNotCouple) {
    Passive* c = build("CAPACITOR", "P", "GND", "1 1 100 10");
    start(c);
    simtest::run_until(10.0);
    set(4, 1);
    EXPECT_EQ(simtest::records_of(1, 1).size(), 1u);   // its Z from the start only
}

}  // namespace
