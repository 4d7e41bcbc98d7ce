// EDGE, TGATE and TRANSCEIVER.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "model_bench.h"

namespace {

using modeltest::ModelBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z;

void stdout_to_stderr() { dup2(2, 1); }

// ---- EDGE ----

// At its initial evaluation EDGE drives every linked output to Z at once; it never reacts
// to its inputs and says so by its element flag.
TEST_F(ModelBench, EdgeDrivesItsOutputsToZOnceAndIgnoresItsInputs) {
    run_of(3);
    Element* e = device("EDGE", 1, 1, 2, "J1");
    Element* k = sink(2, 2);
    simtest::link(e, 1, k, -1);
    simtest::link(e, 2, k, -2);
    simtest::link(source(3, 1), 1, e, -1);
    EXPECT_EQ(e->element_flag, 1);
    e->cls->initial_evaluation(e);
    simtest::run_until(1.0);
    for (int pin : {-1, -2}) {
        SignalProcess* s = elem_newest(k, pin);
        ASSERT_NE(s, nullptr) << pin;
        EXPECT_EQ(sig_level(s), Z);
        EXPECT_DOUBLE_EQ(s->time, 0.0);
        EXPECT_EQ(s->transition->source_element, 1);
        EXPECT_EQ(s->transition->delay_deviation, 0.0f);
    }
    simtest::drive(sim_element(3), 1, 1, 1.0, 0.0);
    simtest::run_until(5.0);
    EXPECT_EQ(simtest::records_of(1, 1).size(), 1u);
    EXPECT_EQ(simtest::records_of(1, 2).size(), 1u);
}

TEST_F(ModelBench, EdgeInitialisedLateStopsTheRun) {
    run_of(1);
    Element* e = device("EDGE", 1, 0, 1, "J1");
    simtest::run_until(200.0);
    sim_run().start_time = 50.0;
    EXPECT_EXIT((stdout_to_stderr(), e->cls->initial_evaluation(e)), ::testing::ExitedWithCode(1),
                "Message: ERROR IN EDGE:012.");
}

// ---- TGATE ----

// T (1) between the wired nets A (2) and B (3); D (4) drives A, E (5) drives B, C (6)
// drives the controls -3 and -4. Output 1 stands on B and carries what A's other drivers
// give; output 2 stands on A and carries B's.
class TgateTest : public ModelBench {
protected:
    void SetUp() override {
        ModelBench::SetUp();
        run_of(6);
        t_ = device("TGATE", 1, 4, 2, "T");
        Element* a = device("ZWTTL", 2, 2, 1, "A");
        Element* b = device("ZWTTL", 3, 2, 1, "B");
        simtest::link(source(4, 1, "D"), 1, a, -1);
        simtest::link(t_, 2, a, -2);
        simtest::link(a, 1, t_, -1);
        simtest::link(t_, 1, b, -1);
        simtest::link(source(5, 1, "E"), 1, b, -2);
        simtest::link(b, 1, t_, -2);
        Element* c = source(6, 2, "C");
        simtest::link(c, 1, t_, -3);
        simtest::link(c, 2, t_, -4);
        a->cls->set_driver_type(a, 0);
        b->cls->set_driver_type(b, 0);
    }
    void set(int source, int pin, int level) {
        simtest::drive(sim_element(source), pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + 2.0);
    }
    Element* t_ = nullptr;
};

TEST_F(TgateTest, TheSwitchPassesEachSideOrIsOff) {
    // D and E at Z: the nets stay X (T's own outputs are not driven yet), so T is not reached.
    set(5, 1, Z);
    set(4, 1, Z);
    EXPECT_EQ(newest_level(t_, 1), -1);
    struct Step {
        int source, pin, level;
        int out1, out2;
    };
    const Step steps[] = {
        {6, 1, 0, Z, Z},     // control -3 at 0, -4 still X: on; no other driver on either side
        {6, 2, 1, Z, Z},     // on
        {4, 1, 1, 1, Z},     // D drives A to 1: passed to B
        {4, 1, 0, 0, Z},
        {4, 1, X, X, Z},     // a side that resolves to X
        {4, 1, 1, 1, Z},
        {6, 1, 1, 1, Z},     // -3 at 1 but -4 at 1: still on
        {6, 2, 0, Z, Z},     // -3 at 1 and -4 at 0: off
        {4, 1, 0, Z, Z},     // a change while off passes nothing
        {6, 1, X, 0, Z},     // both controls X counts as on
        {6, 2, X, 0, Z},
        {5, 1, 1, 0, 1},     // E drives B: passed to A, where it meets D's 0 (X by the net, not the switch)
    };
    for (const Step& s : steps) {
        set(s.source, s.pin, s.level);
        EXPECT_EQ(newest_level(t_, 1), s.out1) << s.source << " " << s.pin << " " << s.level;
        EXPECT_EQ(newest_level(t_, 2), s.out2) << s.source << " " << s.pin << " " << s.level;
    }
}

// ---- TRANSCEIVER ----

// X (1): A side inputs -1 .. -8 from source 2, B side -9 .. -16 from source 3, direction
// -17 and enable -18 from source 4; its outputs 1 .. 16 go to a sink.
class TransceiverTest : public ModelBench {
protected:
    void build(const char* group) {
        run_of(5);
        x_ = device("TRANSCEIVER", 1, 18, 16, "X");
        Element* a = source(2, 8, "A");
        Element* b = source(3, 8, "B");
        Element* c = source(4, 2, "C");
        Element* k = sink(5, 16);
        for (int i = 1; i <= 8; ++i) {
            simtest::link(a, i, x_, -i);
            simtest::link(b, i, x_, -8 - i);
        }
        simtest::link(c, 1, x_, -17);
        simtest::link(c, 2, x_, -18);
        for (int p = 1; p <= 16; ++p) simtest::link(x_, p, k, -p);
        read_model_group(x_, group);
    }
    void set(int source, int pin, int level) {
        simtest::drive(sim_element(source), pin, level, 1.0, 0.0);
        simtest::run_until(sqs_now() + 2.0);
    }
    // A side 10101010, B side 11110000.
    void data() {
        for (int i = 1; i <= 8; ++i) {
            set(2, i, i % 2);
            set(3, i, i <= 4 ? 1 : 0);
        }
    }
    // Outputs 1 .. 16 as "01XZ" characters ('-' for none).
    std::string outputs() const {
        std::string s;
        for (int p = 1; p <= 16; ++p) {
            int level = newest_level(x_, p);
            s += level < 0 ? '-' : "01XZ"[level];
        }
        return s;
    }
    Element* x_ = nullptr;
};

TEST_F(TransceiverTest, DirectionAndEnableChooseWhatPasses) {
    build("0 0");
    data();
    EXPECT_EQ(outputs(), "----------------");   // no control has changed yet
    struct Step {
        int source, pin, level;
        const char* outputs;
    };
    const Step steps[] = {
        // Direction 1 while the enable is X: the A to B half X (which outputs never driven have
        // already), the other half off.
        {4, 1, 1, "--------ZZZZZZZZ"},
        {4, 2, 0, "10101010ZZZZZZZZ"},   // enabled (active level 0): A to B
        {2, 3, 0, "10001010ZZZZZZZZ"},   // a change at A's input 3 passes
        {3, 3, 0, "10001010ZZZZZZZZ"},   // one at B's does not
        {4, 1, 0, "ZZZZZZZZ11010000"},   // direction 0: B to A
        {2, 5, 0, "ZZZZZZZZ11010000"},
        {4, 1, X, "XXXXXXXXXXXXXXXX"},   // direction X
        {4, 1, 0, "ZZZZZZZZ11010000"},
        {4, 2, 1, "ZZZZZZZZZZZZZZZZ"},   // disabled
        {3, 1, 0, "ZZZZZZZZZZZZZZZZ"},
        {4, 2, X, "ZZZZZZZZXXXXXXXX"},   // enable X, direction 0: the B to A half X
    };
    for (const Step& s : steps) {
        set(s.source, s.pin, s.level);
        EXPECT_EQ(outputs(), s.outputs) << s.source << " " << s.pin << " " << s.level;
    }
}

TEST_F(TransceiverTest, AnInvertingTransceiverWithAnActiveHighEnable) {
    build("1 1");
    data();
    set(4, 1, 1);
    set(4, 2, 1);
    EXPECT_EQ(outputs(), "01010101ZZZZZZZZ");
    set(4, 2, 0);
    EXPECT_EQ(outputs(), "ZZZZZZZZZZZZZZZZ");
}

TEST_F(TransceiverTest, AnEnableLevelOtherThan0Or1IsRefused) {
    EXPECT_EXIT((stdout_to_stderr(), build("0 2")), ::testing::ExitedWithCode(1),
                "TRANSCEIVER: the active enable level is not 0 or 1");
}

}  // namespace
