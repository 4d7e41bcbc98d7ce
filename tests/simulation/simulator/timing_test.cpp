// Statistical timing: output propagation, races, pulses, corrections, covariances and checks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/mem.h"
#include "harness.h"
#include "simulation/common/normal.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_result.h"
#include "testutil/testutil.h"

namespace {

using namespace simtest;

// Every suite runs the core and frees it afterwards.
class OutputPropagation : public RunTest {};
class ProbabilityTest : public RunTest {};
class Covariance : public RunTest {};
class Correlation : public RunTest {};
class RecordNumbers : public RunTest {};
class TimingChecks : public RunTest {};
class ResolveRace : public RunTest {};
class Memory : public RunTest {};
class Transitions : public RunTest {};

const std::string kSeparator(78, '*');

// "level@time" of every result record of an output, in the order written.
std::string history(int element, int pin) {
    std::string out;
    for (const QueueRecord& r : records_of(element, pin)) {
        char item[48];
        std::snprintf(item, sizeof item, "%c@%g", "01XZ"[r.level & 3], r.time);
        if (!out.empty()) out += " ";
        out += item;
    }
    return out;
}

void set_confidence(double k) {
    sim_run().params.confidence = k;
    sim_derive_parameters(sim_run().params);
}

ComponentType* simple_type(int inputs, int outputs, float mean, float deviation) {
    ComponentType* t = ctype_new(inputs, outputs, 0, 1, 1, 0, 0);
    t->mean_table[0] = mean;
    t->deviation_table[0] = deviation;
    for (float& v : t->timing_matrix) v = 1.0f;
    return t;
}

Element* sink(int number, const char* name) {
    Element* r = make_element("SINK", number, 1, 0, true, nullptr, name, "SINK");
    r->total_load = 15;   // as much as the driver's own load: no load delay
    return r;
}

// ---- An AND gate fed by a source, driving a sink ----

void and_evaluate(Element* e) {
    int a = elem_pin_level(e, -1);
    int b = elem_pin_level(e, -2);
    int y = (a == 0 || b == 0) ? 0 : (a == 1 && b == 1) ? 1 : LEVEL_X;
    e->cls->drive_output(e, 1, y);
}

struct GateBench {
    Element* s;
    Element* g;
    Element* r;
    ComponentType* type;

    // Delay 10 without deviation; minimum pulse width w, race margin r.
    GateBench(double w, double margin) {
        fresh_run(3, 0);
        s = make_element("SOURCE", 1, 0, 2, true, nullptr, "S1", "SRC");
        g = make_element("AND", 2, 2, 1, true, and_evaluate, "G1", "AND2");
        r = sink(3, "R1");
        link(s, 1, g, -1);
        link(s, 2, g, -2);
        link(g, 1, r, -1);
        type = simple_type(2, 1, 10.0f, 0.0f);
        type->min_pulse_width = static_cast<float>(w);
        type->race_margin = static_cast<float>(margin);
        name_pins(type, {"B", "A"}, {"Y"});
        g->component_type = type;
    }

    // A = a, B = b from time 0; Y settles at 10; the run proper starts at 20.
    void settle(int a, int b, bool start = true) {
        drive(s, 1, a, 0.0, 0.0);
        drive(s, 2, b, 0.0, 0.0);
        run_until(20.0);
        if (start) sim_run().start_time = 20.0;
    }
};

struct RaceCase {
    const char* what;
    bool after_settling;
    int race_off;
    double k;
    double d;          // B falls d after A rose at 30
    double vx;         // variance of A's edge
    double vt;         // variance of B's edge
    const char* y;     // history of Y
    int notes;
    bool race;
};

// A rises at 30, so Y would rise at 40; B falls at 30 + d. The would-be pulse of Y has the
// length d; with w = 3 and r = 1: a = d - 1, b = d - 3, v = vx + vt.
TEST_F(OutputPropagation, PulsesAndRacesAreDecidedByTheProbabilityRule) {
    const RaceCase cases[] = {
        // b = -2, no spread: surely too short.
        {"surely too short", true, 0, 2.0, 1.0, 0.0, 0.0, "0@10", 1, false},
        // b^2 = 4 > k^2 v = 1 * 2.
        {"too short at k = 1", true, 0, 1.0, 1.0, 1.0, 1.0, "0@10", 1, false},
        // 4 > 4 * 2 fails, a = 0: uncertain; N becomes X, then Y falls at 41.
        {"uncertain at k = 2", true, 0, 2.0, 1.0, 1.0, 1.0, "0@10 X@40 0@41", 0, true},
        // a = 4: 16 >= 4 * 2.
        {"surely long enough", true, 0, 2.0, 5.0, 1.0, 1.0, "0@10 1@40 0@45", 0, false},
        // a = 1.5: 2.25 >= 4 * 0.5.
        {"long enough with a small spread", true, 0, 2.0, 2.5, 0.25, 0.25, "0@10 1@40 0@42.5", 0, false},
        // 2.25 >= 8 fails, b = -0.5: 0.25 > 8 fails: uncertain.
        {"uncertain pulse of 2.5", true, 0, 2.0, 2.5, 1.0, 1.0, "0@10 X@40 0@42.5", 0, true},
        // Settling: 31 + 10 - 3 < 40 deletes without analysis and without a note.
        {"settling", false, 0, 2.0, 1.0, 1.0, 1.0, "0@10", 0, false},
        // Race calculations off: deleted all the same.
        {"race calculations off", true, 1, 2.0, 1.0, 1.0, 1.0, "0@10", 1, false},
    };
    for (const RaceCase& c : cases) {
        GateBench bench(3.0, 1.0);
        set_confidence(c.k);
        sim_run().params.race_off = static_cast<uint8_t>(c.race_off);
        bench.settle(0, 1, c.after_settling);
        drive(bench.s, 1, 1, 10.0, c.vx);
        drive(bench.s, 2, 0, 10.0 + c.d, c.vt);
        run_until(100.0);
        EXPECT_EQ(history(2, 1), c.y) << c.what;
        EXPECT_EQ(sim_run().counters.notes, c.notes) << c.what;
        EXPECT_EQ(messages().find("* Race") != std::string::npos, c.race) << c.what;
        EXPECT_EQ(messages().find("nan"), std::string::npos) << c.what;
    }
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, TheRaceReportGivesTheProbabilities) {
    struct {
        double d;
        const char* text;
    } cases[] = {
        // No pulse: Phi(2 / sqrt 2) = 0.9214; accepted: Phi(0) = 0.5; 1 -+ 2 sqrt 2.
        {1.0, "* No pulse at output with probability  92 %\n"
              "* Accepted pulse with probability      50 %\n"
              "* Length of output 'pulse': mean=       1.0 st.dev.=    1.4\n"
              "* For  97% min=      -1.8 max=       3.8\n"},
        // Phi(0.5 / sqrt 2) = 0.6382; Phi(1.5 / sqrt 2) = 0.8556.
        {2.5, "* No pulse at output with probability  63 %\n"
              "* Accepted pulse with probability      85 %\n"
              "* Length of output 'pulse': mean=       2.5 st.dev.=    1.4\n"
              "* For  97% min=      -0.3 max=       5.3\n"},
    };
    for (const auto& c : cases) {
        GateBench bench(3.0, 1.0);
        bench.settle(0, 1);
        drive(bench.s, 1, 1, 10.0, 1.0);
        drive(bench.s, 2, 0, 10.0 + c.d, 1.0);
        run_until(100.0);
        EXPECT_EQ(messages(), "\n" + kSeparator +
                                  "\n* Race between pins: A and B to output: Y ic = G1 type = AND2\n" + c.text);
        // Y: 0 at 10 and 41 or 42.5 from G, X at 40; A and B twice each from S.
        EXPECT_EQ(sim_run().counters.transitions, 7);
        EXPECT_EQ(sim_run().counters.to_x, 1);
    }
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, ARaceAtOneInputNamesThatPin) {
    GateBench bench(3.0, 1.0);
    bench.settle(0, 1);
    drive(bench.s, 1, 1, 10.0, 1.0);
    drive(bench.s, 1, 0, 11.0, 1.0);
    run_until(100.0);
    EXPECT_EQ(history(2, 1), "0@10 X@40 0@41");
    EXPECT_NE(messages().find("* Race at pin: A to output: Y ic = G1 type = AND2\n"), std::string::npos);
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, ADeletedPulseLeavesANote) {
    GateBench bench(3.0, 1.0);
    bench.settle(0, 1);
    drive(bench.s, 1, 1, 10.0, 0.0);
    drive(bench.s, 2, 0, 11.0, 0.0);
    run_until(100.0);
    EXPECT_EQ(history(2, 1), "0@10");
    EXPECT_EQ(messages(),
              "**NOTE**  pulse at: G1 pin: Y deleted (too short).\n"
              "          The inputs are pin: A at time: 10.0 and pin: B at time: 11.0\n");
    sim_reset_for_tests();
}

// Two edges of zero deviation at the same time: the pulse between them has the length 0
// exactly, which no minimum width can make longer. The decision is made, not left to a
// normal distribution evaluated at 0 / 0.
TEST_F(OutputPropagation, SimultaneousEdgesWithoutSpreadAreDecided) {
    GateBench bench(0.0, 0.0);
    bench.settle(0, 1);
    drive(bench.s, 1, 1, 10.0, 0.0);
    drive(bench.s, 2, 0, 10.0, 0.0);
    run_until(100.0);
    EXPECT_EQ(history(2, 1), "0@10");
    EXPECT_EQ(messages().find("* Race"), std::string::npos);
    EXPECT_NE(messages().find("A at time: 10.0 and pin: B at time: 10.0\n"), std::string::npos);
    sim_reset_for_tests();
}

TEST_F(ProbabilityTest, DecidesWithoutSpreadAndNeverDividesZeroByZero) {
    fresh_run(0, 0);
    float p = -1.0f;
    EXPECT_EQ(tim_order_test(0.0, 0.0, &p), -1);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(tim_order_test(0.5, 0.0, &p), 1);
    EXPECT_EQ(p, 1.0f);
    EXPECT_EQ(tim_order_test(-0.5, 0.0, &p), -1);
    EXPECT_EQ(tim_order_test(3.0, 1.0, &p), 1);            // 9 > 4
    EXPECT_EQ(tim_order_test(-3.0, 1.0, &p), -1);
    EXPECT_EQ(tim_order_test(1.0, 1.0, &p), 0);            // 1 > 4 fails
    EXPECT_EQ(p, prob_normal_cdf(1.0));
    EXPECT_EQ(tim_probability(0.0, -1.0), 0.0f);
    EXPECT_EQ(tim_probability(std::nan(""), 1.0), 0.5f);
    // A variance of at most 0.0001 is used without the square root.
    EXPECT_EQ(tim_probability(0.00005, 0.0001), prob_normal_cdf(0.5));
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, AfterATransitionHasTakenPlaceItIsCorrected) {
    GateBench bench(3.0, 1.0);
    bench.settle(0, 1);
    // B falls at 41, after Y rose at 40: d = 11, a = 10, b = 8, v = 40: 100 >= 160 fails.
    drive(bench.s, 1, 1, 10.0, 20.0);
    drive(bench.s, 2, 0, 21.0, 20.0);
    run_until(100.0);
    EXPECT_EQ(history(2, 1), "0@10 1@40 X@41 0@51");
    EXPECT_EQ(sim_run().counters.corrections, 1);
    // "mean time =" ends in column 53 of the first line.
    std::string pad44(44, ' ');
    std::string expected = "\n" + kSeparator +
                           "\n* Race between pins: A and B to output: Y ic = G1 type = AND2\n"
                           "* No pulse at output with probability  10 %\n"
                           "* Accepted pulse with probability      94 %\n"
                           "* Length of output 'pulse': mean=      11.0 st.dev.=    6.3\n"
                           "* For  97% min=      -1.6 max=      23.6\n"
                           "\n**CORRECTION**   transition to  1  at Y , mean time =      20.0\n" +
                           pad44 + "st. dev =       4.5\n" + std::string(17, ' ') +
                           "Should have occurred at:\n" + std::string(42, ' ') + "mean time =      21.0\n" +
                           pad44 + "st. dev =       4.5\n";
    EXPECT_EQ(messages(), expected);
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, AnEarlierTransitionDeletesThePendingOne) {
    GateBench bench(0.0, 0.0);
    // A triggers through row 0 (delay 20), B through row 1 (delay 5).
    ComponentType* t = ctype_new(2, 1, 0, 2, 1, 0, 1);
    t->mean_table[0] = 20.0f;
    t->mean_table[1] = 5.0f;
    t->condition_words[1] = 0;
    t->condition_words[2] = 1u << 24;
    name_pins(t, {"B", "A"}, {"Y"});
    ASSERT_EQ(ctype_check(t), nullptr);
    bench.g->component_type = t;
    drive(bench.s, 1, 0, 0.0, 0.0);
    drive(bench.s, 2, 1, 0.0, 0.0);
    run_until(30.0);
    sim_run().start_time = 30.0;
    drive(bench.s, 1, 1, 10.0, 0.0);   // Y would rise at 60
    drive(bench.s, 2, 0, 11.0, 0.0);   // Y falls at 46: before
    run_until(100.0);
    EXPECT_EQ(history(2, 1), "0@20");
    EXPECT_EQ(sim_run().counters.notes, 1);
    EXPECT_EQ(messages(),
              "**NOTE**  pulse at: G1 pin: Y deleted (too short).\n"
              "          The inputs are pin: A at time: 10.0 and pin: B at time: 11.0\n");
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, OnlyTheFirstDeletionOfAPropagationIsNoted) {
    GateBench bench(3.0, 1.0);
    bench.settle(0, 1);
    drive(bench.s, 1, 1, 10.0, 0.0);
    drive(bench.s, 1, 0, 20.0, 0.0);
    EXPECT_EQ(tim_delete_pending_output(bench.s, 1), 1);
    EXPECT_EQ(tim_delete_pending_output(bench.s, 1), 0);
    EXPECT_EQ(tim_delete_pending_output(bench.s, 1), 0);   // nothing pending any more
    EXPECT_EQ(sim_run().counters.notes, 1);
    EXPECT_EQ(messages().rfind("**NOTE**  pulse at: S1 pin: 1 deleted (too short).\n", 0), 0u);
    run_until(100.0);
    EXPECT_EQ(history(1, 1), "0@0");
    EXPECT_EQ(history(2, 1), "0@10");
    sim_reset_for_tests();
}

TEST_F(OutputPropagation, TheLimitOfTransitionsToXEndsTheRun) {
    static int ended = 0;
    ended = 0;
    GateBench bench(3.0, 1.0);
    sim_run().params.x_limit = 1;
    sim_run().hooks.end_run = [] { ++ended; };
    bench.settle(0, 1);
    drive(bench.s, 1, 1, 10.0, 1.0);
    drive(bench.s, 2, 0, 11.0, 1.0);
    run_until(100.0);
    EXPECT_EQ(ended, 1);
    sim_reset_for_tests();
}

// ---- Fan-out through a connection without delay ----

void buffer_evaluate(Element* e) { e->cls->drive_output(e, 1, elem_pin_level(e, -1)); }

struct FanOut {
    Element* s;
    Element* b1;
    Element* b2;
    Element* n;

    FanOut() {
        fresh_run(6, 1);
        sim_run().params.connection_delay = 0.0;
        s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
        b1 = make_element("BUF", 2, 1, 1, true, buffer_evaluate, "B1", "BUF");
        b2 = make_element("BUF", 3, 1, 1, true, buffer_evaluate, "B2", "BUF");
        Element* r1 = sink(4, "R1");
        Element* r2 = sink(5, "R2");
        n = make_element("ZTTL", 6, 1, 2, false, nullptr, "N1", "CONNECTION");
        n->net_code = 1;
        link(s, 1, n, -1);
        link(n, 1, b1, -1);
        link(n, 2, b2, -1);
        link(b1, 1, r1, -1);
        link(b2, 1, r2, -1);
        ComponentType* t = simple_type(1, 1, 10.0f, 1.0f);
        t->timing_matrix[0 * 4 + 1] = t->timing_matrix[1 * 4 + 0] = 0.5f;
        b1->component_type = t;
        b2->component_type = t;
    }
};

TEST_F(Covariance, SharedHistoryGivesTheVarianceOfTheCommonTransition) {
    FanOut f;
    drive(f.s, 1, 1, 5.0, 4.0);
    run_until(20.0);
    TransitionRecord* a = f.b1->newest[elem_pin_index(f.b1, 1)]->transition;
    TransitionRecord* b = f.b2->newest[elem_pin_index(f.b2, 1)]->transition;
    // Both buffers rose from the source's transition: one transition number for all.
    EXPECT_EQ(a->transition_number, 1u);
    EXPECT_EQ(b->transition_number, 1u);
    EXPECT_EQ(history(2, 1), "1@15");
    EXPECT_EQ(history(3, 1), "1@15");
    EXPECT_EQ(tim_transition_covariance(f.b1, -1, a, b), 2.0 * 4.0);
    EXPECT_FALSE(tim_shared_output());
    EXPECT_EQ(tim_transition_covariance(f.s, -1, a, b), 2.0 * 4.0);
    EXPECT_TRUE(tim_shared_output());     // the common transition came from the source
    sim_run().params.correlation_off = 1;
    EXPECT_EQ(tim_transition_covariance(f.b1, -1, a, b), 2.0 * 4.0);
    sim_run().params.race_off = 1;
    EXPECT_EQ(tim_transition_covariance(f.b1, -1, a, b), 0.0);
    EXPECT_EQ(tim_transition_covariance(f.b1, -1, a, nullptr), 0.0);

    // The source and the buffers count; the connection's own transition does not.
    EXPECT_EQ(sim_run().counters.transitions, 3);
    drive(f.n, 1, 0, 1.0, 0.0);
    run_until(40.0);
    EXPECT_EQ(history(2, 1), "1@15 0@31");
    EXPECT_EQ(sim_run().counters.transitions, 5);
    sim_reset_for_tests();
}

TEST_F(Covariance, DelaysOfTheSameElementAreCorrelated) {
    FanOut f;
    drive(f.s, 1, 1, 5.0, 0.0, 1.0);
    drive(f.s, 1, 0, 50.0, 0.0, 1.0);
    run_until(100.0);
    SignalProcess* late = f.b1->newest[elem_pin_index(f.b1, 1)];
    ASSERT_NE(late->previous, nullptr);
    TransitionRecord* a = late->previous->transition;   // B1 rose at 15
    TransitionRecord* b = late->transition;             // B1 fell at 60
    EXPECT_EQ(a->transition_number, 1u);
    EXPECT_EQ(b->transition_number, 2u);
    // No common history. B1's two delays (deviation 1 each) ending high and low are
    // correlated by 0.5; the source has no correlation matrix.
    EXPECT_EQ(tim_transition_covariance(f.b1, -1, a, b), 2.0 * 0.5);
    // Delays of different chips only with the chip-design switch: B1 at 15 with the source
    // at 50, the source at 5 with B1 at 60, each 1 * 1 * 0.5.
    EXPECT_EQ(tim_scratch_covariance(f.b1, -1, a), 0.0);
    sim_run().params.chip_design = 1;
    EXPECT_EQ(tim_scratch_covariance(f.b1, -1, a), 2.0 * (0.5 + 0.5));
    sim_run().params.correlation_off = 1;
    EXPECT_EQ(tim_transition_covariance(f.b1, -1, a, b), 0.0);
    EXPECT_EQ(tim_scratch_covariance(f.b1, -1, a), 0.0);
    sim_reset_for_tests();
}

// ---- Covariance along a loop-free chain ----

// S drives B1 .. B4 in a row (buffers of delay 10 and deviation `deviation`, delays ending
// high and low correlated by 0.5), B4 a sink. S rises at 5 and falls at 50, so each buffer
// rises at 5 + 10k and falls at 50 + 10k, with different transition numbers. The queue
// length 3 keeps a transition's cause and the cause's cause in memory while the next buffer
// has not switched; then the link below the cause is cut and that part is read back.
struct BufferChain {
    Element* s;
    Element* b[5];

    explicit BufferChain(float deviation, int (*write_hook)(void*, int32_t, const QueueRecord&) = nullptr,
                         int (*read_hook)(void*, int32_t, ResultHistory*) = nullptr) {
        fresh_run(6, 0);
        SimRun& run = sim_run();
        run.params.queue_length = 3;
        run.params.connection_delay = 0.0;
        if (write_hook) run.hooks.write_result = write_hook;
        if (read_hook) run.hooks.read_result = read_hook;
        s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
        ComponentType* t = simple_type(1, 1, 10.0f, deviation);
        t->timing_matrix[0 * 4 + 1] = t->timing_matrix[1 * 4 + 0] = 0.5f;
        Element* from = s;
        for (int k = 1; k <= 4; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "B%d", k);
            b[k] = make_element("BUF", k + 1, 1, 1, true, buffer_evaluate, name, "BUF");
            b[k]->component_type = t;
            link(from, 1, b[k], -1);
            from = b[k];
        }
        link(from, 1, sink(6, "R1"), -1);
        nbld_find_loops();
        drive(s, 1, 1, 5.0, 0.0);
        drive(s, 1, 0, 50.0, 0.0);
    }
    TransitionRecord* rise(int k) { return b[k]->newest[elem_pin_index(b[k], 1)]->previous->transition; }
    TransitionRecord* fall(int k) { return b[k]->newest[elem_pin_index(b[k], 1)]->transition; }
    double covariance(int k) { return tim_transition_covariance(b[k], -1, rise(k), fall(k)); }
};

// Each buffer's rise and fall pair up, with a term of 1 * 1 * 0.5: twice the sum over B1 .. Bk
// is k, whichever order the buffers are asked in. Asked from B1 down, B3 and B4 (whose link
// to the buffer before is kept) find the sum of that buffer and read nothing back; asked at
// B4 first, the whole walk reads the cut part of the chain back.
TEST_F(Covariance, ALoopFreeChainSumsTheSameElementsOfBothPaths) {
    {
        BufferChain chain(1.0f);
        run_until(200.0);
        for (int k = 1; k <= 4; ++k) EXPECT_TRUE(chain.b[k]->loop_free) << k;
        for (int k = 1; k <= 4; ++k) {
            reads().clear();
            EXPECT_EQ(chain.covariance(k), static_cast<double>(k)) << "B" << k;
            if (k > 2) {
                EXPECT_TRUE(reads().empty()) << "B" << k;
            }
            EXPECT_FALSE(tim_shared_output());
        }
        EXPECT_EQ(chain.covariance(4), 4.0);   // again, from its own kept sum
    }
    sim_reset_for_tests();
    {
        BufferChain chain(1.0f);
        run_until(200.0);
        reads().clear();
        EXPECT_EQ(chain.covariance(4), 4.0);
        EXPECT_FALSE(reads().empty());
        EXPECT_EQ(chain.covariance(3), 3.0);
        EXPECT_EQ(chain.covariance(2), 2.0);
    }
    sim_reset_for_tests();
}

// The history of the run's result file kept in memory for the last records only (one), so
// that the cut part of each walk comes from the records as written: the chain's covariances
// are those of a history that holds every record, in both forms.
int (*g_history_read)(void*, int32_t, ResultHistory*) = nullptr;
std::vector<int32_t> g_history_asked;
int asked_history(void* context, int32_t record, ResultHistory* out) {
    g_history_asked.push_back(record);
    return g_history_read(context, record, out);
}
TEST_F(Covariance, AChainReadBackBeyondTheHistoryInMemoryGivesTheSameSums) {
    testutil::TempDir dir(true);
    for (ResForm form : {RES_FORM_TEXT, RES_FORM_BINARY}) {
        for (size_t limit : {size_t{0}, size_t{1}}) {
            SCOPED_TRACE((form == RES_FORM_TEXT ? "text, history " : "binary, history ") + std::to_string(limit));
            BufferChain chain(1.0f);
            sim_set_design("chain");
            if (limit) sim_result_limit_history(limit);
            sim_result_create(form);
            g_history_read = sim_run().hooks.read_result;
            sim_run().hooks.read_result = asked_history;
            g_history_asked.clear();
            run_until(200.0);
            EXPECT_EQ(chain.covariance(4), 4.0);
            ASSERT_FALSE(g_history_asked.empty());
            if (limit) {
                EXPECT_LT(g_history_asked.front(), sim_run().counters.records) << "not the newest record";
            }
            EXPECT_EQ(chain.covariance(3), 3.0);
            EXPECT_EQ(chain.covariance(2), 2.0);
            EXPECT_EQ(chain.covariance(1), 1.0);
            sim_run().hooks.read_result = g_history_read;
            sim_result_close();
            sim_reset_for_tests();
        }
    }
}

// A result file that gives the deviation back rounded to three decimals, as the text form
// does: its write tells whether the record reads back unchanged.
float rounded(float deviation) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(deviation));
    return static_cast<float>(std::strtod(text, nullptr));
}
int rounding_write(void*, int32_t record, const QueueRecord& r) {
    results()[record] = r;
    return rounded(r.delay_deviation) == r.delay_deviation ? 1 : 0;
}
int rounding_read(void*, int32_t record, ResultHistory* out) {
    auto it = results().find(record);
    if (it == results().end()) return 0;
    const QueueRecord& q = it->second;
    *out = ResultHistory{q.cause, q.element, q.variance, rounded(q.delay_deviation), q.output_pin, q.level};
    return 1;
}

// Records read back from such a file carry the rounded deviation F = 0.333, those still in
// memory their own M = 0.3333; the terms are summed from the oldest. B2 asked at 75 has
// B1's rise only in the file (cut when B3 rose) and B1's fall still in memory; at the end
// B1's fall is in the file too, so B3 must not build on what B2 gave at 75.
TEST_F(Covariance, RecordsThatTheFileRoundsAreReadBackEachTime) {
    const double M = static_cast<double>(0.3333f);
    const double F = static_cast<double>(0.333f);
    BufferChain chain(0.3333f, rounding_write, rounding_read);
    run_until(75.0);
    EXPECT_EQ(chain.covariance(2), 2.0 * (F * M * 0.5 + M * M * 0.5));
    run_until(200.0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(chain.rise(k)->file_exact, 0) << k;
    EXPECT_EQ(chain.covariance(3), 2.0 * ((F * F * 0.5 + M * M * 0.5) + M * M * 0.5));
    EXPECT_EQ(chain.covariance(4), 2.0 * (((F * F * 0.5 + M * M * 0.5) + M * M * 0.5) + M * M * 0.5));
    sim_reset_for_tests();
}

// A pair asked while a record of its walk is still in memory, with a value the file gives
// back otherwise, keeps nothing for later: asked again once that record is read from the
// file, B2 gives the file's figure. At 75 B1's fall is in memory (M), at 200 it is read back
// (F); the walk at 75 met B2's own records, which the file rounds too.
TEST_F(Covariance, APairAskedAgainAfterARoundedRecordLeftMemoryGivesTheFilesFigure) {
    const double M = static_cast<double>(0.3333f);
    const double F = static_cast<double>(0.333f);
    BufferChain chain(0.3333f, rounding_write, rounding_read);
    run_until(75.0);
    TransitionRecord* rise = chain.rise(2);
    TransitionRecord* fall = chain.fall(2);
    ASSERT_GT(fall->record, 0);
    EXPECT_EQ(chain.covariance(2), 2.0 * (F * M * 0.5 + M * M * 0.5));
    run_until(200.0);
    ASSERT_EQ(chain.rise(2), rise);
    ASSERT_EQ(chain.fall(2), fall);
    EXPECT_EQ(chain.covariance(2), 2.0 * (F * F * 0.5 + M * M * 0.5));
    sim_reset_for_tests();
}

// ---- The kept sums against the whole walk ----

// Every pair of written transitions around an element being evaluated, asked once as the run
// asks (kept sums allowed) and once with every step refused (the whole walk), must agree to
// the bit.
int g_pairs_compared = 0;
void compare_kept_with_whole_walk(Element* e) {
    std::vector<std::pair<int, TransitionRecord*>> written;
    for (int pin = -e->inputs; pin <= e->outputs; ++pin) {
        if (pin == 0) continue;
        SignalProcess* s = elem_newest(e, pin);
        for (int k = 0; s && k < 2; ++k, s = s->previous) {
            if (s->transition && s->transition->record > 0) written.emplace_back(pin, s->transition);
        }
    }
    for (auto& [pin_a, a] : written) {
        for (auto& [pin_b, b] : written) {
            if (a == b) continue;
            double kept = tim_transition_covariance(e, pin_a, a, b);
            bool kept_shared = tim_shared_output();
            tim_set_links_reversed();
            double whole = tim_transition_covariance(e, pin_a, a, b);
            bool whole_shared = tim_shared_output();
            tim_covariance_reset_for_tests();
            EXPECT_EQ(kept, whole) << e->instance_name << " records " << a->record << " and " << b->record;
            EXPECT_EQ(kept_shared, whole_shared);
            ++g_pairs_compared;
        }
    }
}

// D: out 1 = A and B, out 2 = A or B; G: its two outputs anded.
void and_or_evaluate(Element* e) {
    int a = elem_pin_level(e, -1);
    int b = elem_pin_level(e, -2);
    e->cls->drive_output(e, 1, (a == 0 || b == 0) ? 0 : (a == 1 && b == 1) ? 1 : LEVEL_X);
    e->cls->drive_output(e, 2, (a == 1 || b == 1) ? 1 : (a == 0 && b == 0) ? 0 : LEVEL_X);
    compare_kept_with_whole_walk(e);
}
void checked_and_evaluate(Element* e) {
    and_evaluate(e);
    compare_kept_with_whole_walk(e);
}
void checked_buffer_evaluate(Element* e) {
    buffer_evaluate(e);
    compare_kept_with_whole_walk(e);
}

// S drives D's two inputs, D's two outputs drive G, G drives a chain of two buffers; the
// inputs change at irregular times, often close together, so that the races and pulses of
// the run ask for covariances of transitions with causes on different inputs, on the same
// cause, and on one cause and an ancestor of the other.
TEST_F(Covariance, KeptSumsGiveWhatTheWholeWalkGives) {
    for (int16_t queue_length : {3, 100}) {
        fresh_run(7, 0);
        SimRun& run = sim_run();
        run.params.queue_length = queue_length;
        run.params.connection_delay = 0.0;
        Element* s = make_element("SOURCE", 1, 0, 2, true, nullptr, "S1", "SRC");
        Element* d = make_element("ANDOR", 2, 2, 2, true, and_or_evaluate, "D1", "ANDOR");
        Element* g = make_element("AND", 3, 2, 1, true, checked_and_evaluate, "G1", "AND");
        Element* b1 = make_element("BUF", 4, 1, 1, true, checked_buffer_evaluate, "B1", "BUF");
        Element* b2 = make_element("BUF", 5, 1, 1, true, checked_buffer_evaluate, "B2", "BUF");
        ComponentType* t2 = simple_type(2, 2, 10.0f, 1.7f);
        ComponentType* t1 = simple_type(2, 1, 7.0f, 1.3f);
        ComponentType* tb = simple_type(1, 1, 5.0f, 0.9f);
        for (ComponentType* t : {t2, t1, tb}) {
            for (int i = 0; i < 16; ++i) t->timing_matrix[i] = 0.1f + 0.05f * static_cast<float>(i);
            t->min_pulse_width = 2.0f;
            t->race_margin = 1.0f;
        }
        d->component_type = t2;
        g->component_type = t1;
        b1->component_type = tb;
        b2->component_type = tb;
        for (Element* e : {d, g, b1, b2}) e->race_check = 1;
        link(s, 1, d, -1);
        link(s, 2, d, -2);
        link(d, 1, g, -1);
        link(d, 2, g, -2);
        link(g, 1, b1, -1);
        link(b1, 1, b2, -1);
        link(b2, 1, sink(6, "R1"), -1);
        nbld_find_loops();
        for (Element* e : {d, g, b1, b2}) ASSERT_TRUE(e->loop_free);
        drive(s, 1, 0, 0.0, 1.0);
        drive(s, 2, 0, 0.0, 1.0);
        run_until(50.0);
        run.start_time = 50.0;
        g_pairs_compared = 0;
        uint32_t seed = 12345;
        double now = 50.0;
        int levels[3] = {0, 0, 0};
        for (int step = 0; step < 300; ++step) {
            seed = seed * 1103515245u + 12345u;
            int pin = 1 + static_cast<int>((seed >> 16) & 1u);
            double gap = 0.5 + static_cast<double>((seed >> 8) % 23u);
            now += gap;
            run_until(now);
            levels[pin] ^= 1;
            drive(s, pin, levels[pin], 0.0, 1.0 + static_cast<double>(step % 3));
        }
        run_until(now + 200.0);
        EXPECT_GT(g_pairs_compared, 1000) << queue_length;
        sim_reset_for_tests();
    }
}

// ---- Correlation terms of a new transition ----

double g_probe_deviation = 0.0;
int g_probe_level = 0;
bool g_probe_done = false;

void probe_evaluate(Element* e) {
    if (g_probe_done) return;
    g_probe_done = true;
    tim_set_last_row_column(5, 3);
    tim_drive_connection(e, 1, g_probe_level, 0.0, g_probe_deviation, 5.0, TIM_WITH_CORRELATION);
}

struct ThresholdCase {
    const char* what;
    double deviation;
    int level;
    double variance;
};

TEST_F(Correlation, ProductsAtTheThresholdAddNothing) {
    const double thr = SIM_CORRELATION_THRESHOLD;
    const ThresholdCase cases[] = {
        {"exactly the threshold", thr, 0, 0.0},
        {"exactly the threshold, same level", thr, 1, 0.0},
        // 2 * c * timing value 0.5 for another end level.
        {"twice the threshold", 2.0 * thr, 0, 2.0 * (2.0 * thr) * 0.5},
        // 2 * c for the same pin and level.
        {"twice the threshold, same level", 2.0 * thr, 1, 2.0 * (2.0 * thr)},
    };
    for (const ThresholdCase& c : cases) {
        fresh_run(1, 0);
        Element* p = make_element("PROBE", 1, 1, 1, true, probe_evaluate, "P1", "PROBE");
        ComponentType* t = simple_type(1, 1, 5.0f, 0.0f);
        for (float& v : t->timing_matrix) v = 0.5f;
        p->component_type = t;
        link(p, 1, p, -1);
        g_probe_deviation = c.deviation;
        g_probe_level = c.level;
        g_probe_done = false;
        drive(p, 1, 1, 0.0, 0.0, 1.0);   // a delay deviation of 1 from P itself
        run_until(1.0);
        SignalProcess* s = p->newest[elem_pin_index(p, 1)];
        ASSERT_TRUE(g_probe_done);
        EXPECT_EQ(s->variance, static_cast<float>(c.variance)) << c.what;
        // The delay's row and column go to the record word with the cause's record number.
        uint32_t word = tim_record_word(s->transition);
        EXPECT_EQ(word >> 25, 5u);
        EXPECT_EQ((word >> 19) & 0x3Fu, 3u);
        EXPECT_EQ(word & 0x7FFFFu, 1u);
    }
    sim_reset_for_tests();
}

// ---- Record and transition numbers beyond the widths of the result record ----

TEST_F(RecordNumbers, CauseWalksUseFullNumbersPastTheRecordWordWidth) {
    fresh_run(5, 0);
    SimRun& run = sim_run();
    run.params.queue_length = 2;
    sim_derive_parameters(run.params);
    run.counters.records = 524300;   // the next record is 524301 = 0x8000D
    Element* s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
    Element* g[3];
    for (int i = 0; i < 3; ++i) {
        g[i] = make_element("BUF", 2 + i, 1, 1, true, buffer_evaluate, "G", "BUF");
        g[i]->component_type = simple_type(1, 1, 10.0f, 1.0f);
    }
    Element* r = sink(5, "R");
    link(s, 1, g[0], -1);
    link(g[0], 1, g[1], -1);
    link(g[1], 1, g[2], -1);
    link(g[2], 1, r, -1);
    // A decoy where a walk by the cut number 524301 & 0x7FFFF = 13 would land.
    QueueRecord decoy{};
    decoy.element = 1;
    decoy.output_pin = 1;
    decoy.level = 1;
    decoy.delay_deviation = 100.0f;
    results()[13] = decoy;

    drive(s, 1, 1, 5.0, 4.0, 2.0);
    run_until(20.0);                  // S at 5 (record 524301), G1 at 15 (524302)
    run.params.chip_design = 1;       // G3's transition, scheduled at 25, correlates chips
    run_until(40.0);                  // G2 at 25 (524303), G3 at 35 (524304)

    const QueueRecord& g1 = results().at(524302);
    EXPECT_EQ(g1.cause, 524301);
    EXPECT_EQ(static_cast<uint32_t>(g1.record_word) & 0x7FFFFu, 524302u & 0x7FFFFu);
    EXPECT_EQ(g1.level_word & 0xFFFFF, 1);
    EXPECT_EQ(g1.source_word, (1 << 23) | 2);
    EXPECT_EQ(g1.trigger_pin, -1);
    EXPECT_EQ(g1.variance, 5.0f);                  // 1 + 4
    EXPECT_EQ(results().at(524303).variance, 6.0f);  // 1 + 5
    // G3: 1 + 6, and 2 * 1 * 1 for G2 and G1 in memory, 2 * 1 * 2 for the source read back
    // from the result file by its full number.
    const QueueRecord& g3 = results().at(524304);
    EXPECT_EQ(g3.cause, 524303);
    EXPECT_EQ(g3.variance, 15.0f);
    EXPECT_EQ(reads(), std::vector<int32_t>{524301});

    // At most queue-length records of the chain stay in memory.
    SignalProcess* last = g[2]->newest[elem_pin_index(g[2], 1)];
    ASSERT_NE(last->transition->cause, nullptr);
    EXPECT_EQ(last->transition->cause->cause, nullptr);
    // The source's transition is still found on the chain, through the file.
    SignalProcess* first = s->newest[elem_pin_index(s, 1)];
    EXPECT_EQ(elem_is_cause_of(first, last), 1);
    EXPECT_EQ(elem_is_cause_of(last, first), 0);
    // G1's cause link was cut; its cause is still recognised by its record number.
    SignalProcess* g1_out = g[0]->newest[elem_pin_index(g[0], 1)];
    EXPECT_EQ(g1_out->transition->cause, nullptr);
    EXPECT_EQ(tim_is_cause(g[0], first, 1), 1);
    sim_reset_for_tests();
}

TEST_F(RecordNumbers, TransitionNumbersAreCutOnlyInTheLevelWord) {
    GateBench bench(3.0, 1.0);
    sim_run().transition_counter = 1u << 20;
    drive(bench.s, 1, 1, 1.0, 0.0);
    SignalProcess* p = bench.s->newest[elem_pin_index(bench.s, 1)];
    EXPECT_EQ(p->transition->transition_number, (1u << 20) + 1u);
    EXPECT_EQ(tim_level_word(p->transition), (1u << 28) | 1u);
    sim_reset_for_tests();
}

// ---- Timing checks on a D flip-flop ----

void dff_evaluate(Element* e) {
    int pin = sim_run().current_pin;
    if (pin == -1 && elem_pin_level(e, -1) == 1 && elem_previous_pin_level(e, -1) == 0) {
        if (tim_check_timing(e, -2, -1, "Set-up time violation")) {
            elem_drive_undefined(e, 1);
            elem_drive_undefined(e, 2);
            return;
        }
        int d = elem_pin_level(e, -2);
        e->cls->drive_output(e, 1, d);
        e->cls->drive_output(e, 2, d == 0 ? 1 : d == 1 ? 0 : LEVEL_X);
    } else if (pin == -2) {
        if (tim_check_timing(e, -1, -2, "Hold time violation")) {
            elem_drive_undefined(e, 1);
            elem_drive_undefined(e, 2);
        }
    }
}

struct FlipFlopBench {
    Element* s;
    Element* ff;

    explicit FlipFlopBench(int race_off) {
        fresh_run(4, 0);
        sim_run().params.corrections = 0;
        sim_run().params.race_off = static_cast<uint8_t>(race_off);
        s = make_element("SOURCE", 1, 0, 3, true, nullptr, "S1", "SRC");
        ff = make_element("DFF", 2, 3, 2, true, dff_evaluate, "FF1", "DFF");
        link(s, 1, ff, -1);
        link(s, 2, ff, -2);
        link(s, 3, ff, -3);
        link(ff, 1, sink(3, "RQ"), -1);
        link(ff, 2, sink(4, "RQN"), -1);
        ComponentType* t = read_group_fixture("dff.group");
        name_pins(t, {"CLR", "D", "CLK"}, {"Q", "QN"});
        ff->component_type = t;
    }

    void run_pattern() {
        drive(s, 1, 0, 0.0, 0.0);
        drive(s, 2, 0, 0.0, 0.0);
        drive(s, 3, 1, 0.0, 0.0);
        run_until(20.0);
        sim_run().start_time = 20.0;
        drive(s, 2, 1, 10.0, 1.0);   // D rises at 30
        drive(s, 1, 1, 20.0, 1.0);   // CLK rises at 40: set-up 10
        drive(s, 1, 0, 40.0, 1.0);   // CLK falls at 60
        drive(s, 2, 0, 42.0, 1.0);   // D falls at 62
        drive(s, 1, 1, 45.0, 1.0);   // CLK rises at 65: set-up 3 < 5
        drive(s, 1, 0, 50.0, 1.0);   // CLK falls at 70
        drive(s, 1, 1, 60.0, 1.0);   // CLK rises at 80: set-up 18
        drive(s, 2, 1, 61.0, 1.0);   // D rises at 81: hold 1 < 2
        run_until(200.0);
    }
};

TEST_F(TimingChecks, SetUpAndHoldViolationsDriveTheOutputsToX) {
    FlipFlopBench bench(0);
    bench.run_pattern();
    // Q rose at 40 + 12 (X to 1, CLK row, rise column); the set-up violation at 65 corrects
    // it to X; at 80 Q would fall at 90 and QN rise at 93, but the hold violation at 81
    // turns both pending transitions into X.
    EXPECT_EQ(history(2, 1), "1@52 X@65 X@90");
    EXPECT_EQ(history(2, 2), "0@51 X@65 X@93");
    EXPECT_EQ(sim_run().counters.errors, 2);
    EXPECT_EQ(sim_run().counters.corrections, 2);
    // Set-up: interval 65 - 62 = 3, deviation sqrt 2; violated with Phi(2 / sqrt 2) = 0.9214.
    // Hold: interval 81 - 80 = 1; violated with Phi(1 / sqrt 2) = 0.7602.
    EXPECT_EQ(messages(),
              "\nSet-up time violation\n"
              "* More than:  5.00 required\n"
              "* Ic = FF1, type = DFF, pin(s) = D and CLK\n"
              "* Probability =  92 % <-      3.0 /    1.4->\n"
              "* Mean time:        42.0                 45.0\n"
              "* St. dev:           1.0                  1.0\n"
              "\nHold time violation\n"
              "* More than:  2.00 required\n"
              "* Ic = FF1, type = DFF, pin(s) = CLK and D\n"
              "* Probability =  76 % <-      1.0 /    1.4->\n"
              "* Mean time:        60.0                 61.0\n"
              "* St. dev:           1.0                  1.0\n");
    sim_reset_for_tests();
}

TEST_F(TimingChecks, NoChecksWithRaceCalculationsOff) {
    FlipFlopBench bench(1);
    bench.run_pattern();
    // Q follows D at every rising clock: 1 at 40 + 12, 0 at 65 + 10; QN 0 at 51, 1 at 78.
    EXPECT_EQ(history(2, 1), "1@52 0@75");
    EXPECT_EQ(history(2, 2), "0@51 1@78");
    EXPECT_EQ(sim_run().counters.errors, 0);
    EXPECT_EQ(messages(), "");
    sim_reset_for_tests();
}

// ---- A race merged into a pending output ----

TimRaceForm g_form = TIM_RACE_MAXIMUM;

void merge_evaluate(Element* e) {
    if (sim_run().current_pin == -1) {
        e->cls->drive_output(e, 1, elem_pin_level(e, -1));
    } else {
        tim_resolve_race(e, 1, -2, g_form);
    }
}

struct MergeCase {
    const char* what;
    TimRaceForm form;
    double b_delay;
    double time;
    double variance;
};

// A and B rise with variance 1 each; through delay 10 without deviation the output's time is
// the maximum (or minimum) of two normal times 40 with variance 1: 40 +- sqrt(2) * 0.398942284,
// variance 1 - 1 / pi.
TEST_F(ResolveRace, MergesTheTwoTimesIntoTheirMaximumOrMinimum) {
    const MergeCase cases[] = {
        {"maximum", TIM_RACE_MAXIMUM, 10.0, 40.0 + std::sqrt(2.0) * 0.398942284, 1.0 - 1.0 / M_PI},
        {"minimum", TIM_RACE_MINIMUM, 10.0, 40.0 - std::sqrt(2.0) * 0.398942284, 1.0 - 1.0 / M_PI},
        // 45 - 40 = 5: 25 >= 4 * 2, the order is clear and nothing changes.
        {"ordered", TIM_RACE_MAXIMUM, 15.0, 40.0, 1.0},
    };
    for (const MergeCase& c : cases) {
        fresh_run(4, 0);
        g_form = c.form;
        Element* s1 = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
        Element* s2 = make_element("SOURCE", 2, 0, 1, true, nullptr, "S2", "SRC");
        Element* g = make_element("MERGE", 3, 2, 1, true, merge_evaluate, "G1", "OR2");
        g->component_type = simple_type(2, 1, 10.0f, 0.0f);
        link(s1, 1, g, -1);
        link(s2, 1, g, -2);
        link(g, 1, sink(4, "R"), -1);
        run_until(20.0);
        sim_run().start_time = 20.0;
        drive(s1, 1, 1, 10.0, 1.0);
        drive(s2, 1, 1, c.b_delay, 1.0);
        run_until(100.0);
        std::vector<QueueRecord> y = records_of(3, 1);
        ASSERT_EQ(y.size(), 1u) << c.what;
        EXPECT_NEAR(y[0].time, c.time, 1e-5) << c.what;
        EXPECT_NEAR(y[0].variance, c.variance, 1e-6) << c.what;
    }
    sim_reset_for_tests();
}

// ---- Bounded memory ----

void inverter_evaluate(Element* e) { e->cls->drive_output(e, 1, elem_pin_level(e, -1) == 1 ? 0 : 1); }

TEST_F(Memory, AnOscillatorRunsInBoundedMemory) {
    fresh_run(1, 0);
    Element* p = make_element("INV", 1, 1, 1, true, inverter_evaluate, "OSC", "INV");
    p->component_type = simple_type(1, 1, 10.0f, 0.0f);
    link(p, 1, p, -1);
    drive(p, 1, 0, 0.0, 0.0);
    run_until(2000.0);
    size_t early = mem_bytes_in_use();
    run_until(20000.0);
    size_t late = mem_bytes_in_use();
    EXPECT_EQ(records_of(1, 1).size(), 2000u);   // 0, 10, ... 19990
    EXPECT_LE(late, early + 1024);
    int depth = 0;
    for (TransitionRecord* r = p->newest[elem_pin_index(p, 1)]->transition; r && r != tim_root(); r = r->cause) {
        ++depth;
    }
    EXPECT_LE(depth, sim_run().params.queue_length);
    sim_reset_for_tests();
}

// ---- Pin 0 of a connection ----

int g_pin0_calls = 0;
int g_pin0_current = 99;
int g_pin0_level = -1;

void note_pin0(Element* e) {
    g_pin0_calls += 1;
    g_pin0_current = sim_run().current_pin;
    g_pin0_level = elem_pin_level_with_z(e, 0);
}

// A supply net gets its constant level as a transition at pin 0 (not a real pin): the
// transition is stored there and the connection evaluated, so that the level can replace
// what its drivers give.
TEST_F(Transitions, ALevelPlacedOnPinZeroOfAConnectionIsAppliedThere) {
    fresh_run(1, 1);
    g_pin0_calls = 0;
    g_pin0_current = 99;
    g_pin0_level = -1;
    Element* vcc = make_element("ZTTL", 1, 1, 2, false, note_pin0, "VCC", "CONNECTION");
    vcc->net_code = 3;
    SignalProcess* s = tim_new_signal_process();
    s->signal = LEVEL_X << 3 | LEVEL_HIGH;   // pin 0, previous level X
    s->element = vcc;
    s->references = 1;
    s->time = 0.01;
    sqs_schedule(s, 0.01);
    run_until(1.0);
    EXPECT_EQ(g_pin0_calls, 1);
    EXPECT_EQ(g_pin0_current, 0);
    EXPECT_EQ(g_pin0_level, LEVEL_HIGH);
    EXPECT_EQ(vcc->newest[elem_pin_index(vcc, 0)], s);
    EXPECT_EQ(elem_pin_level(vcc, 0), LEVEL_HIGH);
    EXPECT_EQ(elem_previous_pin_level(vcc, 0), LEVEL_X);
    EXPECT_EQ(elem_last_transition_time(vcc, 0), 0.01);
    // Pins 1 and 2 have no transition of their own.
    EXPECT_EQ(elem_pin_level(vcc, 1), LEVEL_X);
    sim_reset_for_tests();
}

// ---- Row and column of the delay in the record word ----

void z_connection_evaluate(Element* e) {
    // As a connection forwards a driver's level: its own delay, no table behind it.
    tim_drive_connection(e, 1, elem_pin_level(e, -1), 1.0, 0.0, 2.0, TIM_NO_CORRELATION);
}

// An IC's delay chose row 5, column 3 in an earlier evaluation; a connection's transition,
// whose delay comes from no table, must not carry that row and column into its record.
TEST_F(Transitions, ADelayFromNoTableLeavesRowAndColumnZero) {
    fresh_run(3, 1);
    Element* s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
    Element* r = sink(2, "R1");
    Element* n = make_element("ZTTL", 3, 1, 1, false, z_connection_evaluate, "N1", "CONNECTION");
    n->net_code = 1;
    sim_run().params.connection_delay = 2.0;
    link(s, 1, n, -1);
    link(n, 1, r, -1);
    drive(s, 1, 1, 1.0, 1.0);
    tim_set_last_row_column(5, 3);
    run_until(10.0);
    std::vector<QueueRecord> net = records_of(3, 1);
    ASSERT_EQ(net.size(), 1u);
    EXPECT_EQ(net[0].trigger_pin, -1);
    EXPECT_EQ(static_cast<uint32_t>(net[0].record_word) >> 19, 0u);
    EXPECT_EQ(net[0].time, 3.0);
    sim_reset_for_tests();
}

// ---- Pins beyond the byte of the signal word ----

// A wired net with 300 drivers: the transition of the last driver reaches the net's pin
// -300, not the pin that the low byte of its number names.
TEST_F(Transitions, ATransitionReachesADriverSlotBeyond255) {
    fresh_run(2, 1);
    Element* s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
    Element* n = make_element("ZWTTL", 2, 300, 1, false, nullptr, "BUS", "CONNECTION");
    n->net_code = 3;
    link(s, 1, n, -300);
    drive(s, 1, 1, 1.0, 0.0);
    run_until(5.0);
    EXPECT_EQ(elem_pin_level(n, -300), LEVEL_HIGH);
    EXPECT_EQ(elem_pin_level(n, -44), LEVEL_X);
    EXPECT_EQ(sig_pin(n->newest[elem_pin_index(n, -300)]), -300);
    sim_reset_for_tests();
}

// ---- The target of a scheduled transition ----

// A scheduled transition names its target and the target's pin arrays, which the scheduler's
// look-ahead asks for before it runs: a driver's transition goes to the net it drives (or
// straight on to its receivers), a net's own to the net; and every one reaches its pins.
TEST_F(Transitions, AScheduledTransitionNamesItsTargetsPinArrays) {
    struct Case {
        const char* name;
        double connection_delay;
        bool from_net;   // the net drives; otherwise the source does
    };
    const Case cases[] = {
        {"a driver with no connection delay", 0.0, false},
        {"a driver with a connection delay", 2.0, false},
        {"the net itself", 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run(3, 1);
        Element* src = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
        Element* r = sink(2, "R1");
        Element* n = make_element("ZTTL", 3, 1, 1, false, nullptr, "N1", "CONNECTION");
        n->net_code = 1;
        sim_run().params.connection_delay = c.connection_delay;
        link(src, 1, n, -1);
        link(n, 1, r, -1);
        Element* from = c.from_net ? n : src;
        drive(from, 1, LEVEL_HIGH, 1.0, 1.0, 0.0);
        SignalProcess* s = from->newest[elem_pin_index(from, 1)];
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(tim_is_pending(s));
        bool to_receivers = c.from_net || c.connection_delay == 0.0;
        EXPECT_EQ(s->element, n);   // the net, in every case
        EXPECT_EQ(s->pins, static_cast<const void*>(n->newest));
        EXPECT_EQ(s->state, to_receivers ? SIGNAL_ALL_RECEIVERS : SIGNAL_ONE_PIN);
        run_until(10.0);
        // The level has come to the receiver, or to the net's input where the net has a
        // delay of its own (its evaluation, none here, would pass it on).
        if (to_receivers) {
            EXPECT_EQ(elem_pin_level(r, -1), LEVEL_HIGH);
        } else {
            EXPECT_EQ(elem_pin_level(n, -1), LEVEL_HIGH);
            EXPECT_EQ(elem_pin_level(r, -1), LEVEL_X);
        }
        sim_reset_for_tests();
    }
}

}  // namespace
