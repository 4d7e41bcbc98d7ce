// Covariance sums kept as the transitions are written: along a line of buffers outside
// every loop, the sum of an output's two newest transitions follows from that of their
// causes, so a pulse check at the next buffer finds it ready and reads no history; it must
// be the sum that the whole walk of both chains gives, to the bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "simulation/simulator/nbld.h"

namespace {

using namespace simtest;

class RunningSums : public RunTest {};

void follow_input(Element* e) { e->cls->drive_output(e, 1, elem_pin_level(e, -1)); }
void exclusive_or(Element* e) {
    int a = elem_pin_level(e, -1);
    int b = elem_pin_level(e, -2);
    e->cls->drive_output(e, 1, a == LEVEL_X || b == LEVEL_X ? LEVEL_X : a ^ b);
}

// Low while pin -1 is low, else the inverse of pin -2.
void gated_inverter(Element* e) {
    int enable = elem_pin_level(e, -1);
    int level = elem_pin_level(e, -2);
    int out = enable == LEVEL_LOW ? LEVEL_LOW : enable == LEVEL_X || level == LEVEL_X ? LEVEL_X : 1 - level;
    e->cls->drive_output(e, 1, out);
}

// A buffer's delay 10 with a deviation of its own, and a rise correlated with a fall and a
// fall with a rise by factors of its own.
ComponentType* buffer_type(int k) {
    ComponentType* t = ctype_new(1, 1, 0, 1, 1, 0, 0);
    t->mean_table[0] = 10.0f;
    t->deviation_table[0] = 0.3f + 0.0137f * static_cast<float>(k);
    for (float& v : t->timing_matrix) v = 1.0f;
    t->timing_matrix[0 * 4 + 1] = 0.5f + 0.0113f * static_cast<float>(k);
    t->timing_matrix[1 * 4 + 0] = 0.6f + 0.0071f * static_cast<float>(k);
    t->min_pulse_width = 2.0f;
    t->race_margin = 1.0f;
    return t;
}

constexpr int kBuffers = 40;

// S drives B1 .. B40 in a row, B40 a sink. Each buffer has delay 10 and a deviation of its
// own, and correlates a rise with a fall and a fall with a rise by factors of its own, so
// that pairing the terms the other way round or summing them in another order gives
// another value. The queue length 3 cuts every chain far below its
// root. With races on, each buffer's pulse check pairs the two newest transitions of the
// buffer before it; their chains reach S, 2k entries for Bk, so the checks near the end of
// the line walk far the first time.
struct BufferLine {
    Element* s = nullptr;
    Element* b[kBuffers + 1] = {};

    // With `taps`: a second source S2 through C1 and C2, and an XOR of B40 and C2 in place
    // of the sink.
    Element* s2 = nullptr;
    Element* c[3] = {};
    Element* x = nullptr;

    explicit BufferLine(int queue_length = 3, bool taps = false) {
        fresh_run(kBuffers + (taps ? 6 : 2), 0);
        SimRun& run = sim_run();
        run.params.queue_length = queue_length;
        run.params.connection_delay = 0.0;
        s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
        Element* from = s;
        for (int k = 1; k <= kBuffers; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "B%d", k);
            b[k] = make_element("BUF", k + 1, 1, 1, true, follow_input, name, "BUF");
            b[k]->component_type = buffer_type(k);
            b[k]->race_check = 1;
            link(from, 1, b[k], -1);
            from = b[k];
        }
        if (!taps) {
            Element* r = make_element("SINK", kBuffers + 2, 1, 0, true, nullptr, "R1", "SINK");
            r->total_load = 15;
            link(from, 1, r, -1);
        } else {
            // An XOR's transitions caused through its two inputs in turn: the sum kept on
            // the cause of the second is that of another pair than the two causes.
            s2 = make_element("SOURCE", kBuffers + 2, 0, 1, true, nullptr, "S2", "SRC");
            Element* from2 = s2;
            for (int k = 1; k <= 2; ++k) {
                char name[8];
                std::snprintf(name, sizeof name, "C%d", k);
                c[k] = make_element("BUF", kBuffers + 2 + k, 1, 1, true, follow_input, name, "BUF");
                c[k]->component_type = buffer_type(kBuffers + k);
                link(from2, 1, c[k], -1);
                from2 = c[k];
            }
            x = make_element("XOR", kBuffers + 5, 2, 1, true, exclusive_or, "X1", "XOR");
            ComponentType* t = ctype_new(2, 1, 0, 1, 1, 0, 0);
            t->mean_table[0] = 7.0f;
            t->deviation_table[0] = 0.83f;
            for (float& v : t->timing_matrix) v = 1.0f;
            t->timing_matrix[0 * 4 + 1] = 0.37f;
            t->timing_matrix[1 * 4 + 0] = 0.91f;
            x->component_type = t;
            link(from, 1, x, -1);
            link(from2, 1, x, -2);
            Element* r = make_element("SINK", kBuffers + 6, 1, 0, true, nullptr, "R1", "SINK");
            r->total_load = 15;
            link(x, 1, r, -1);
        }
        nbld_find_loops();
    }
    TransitionRecord* older(int k) { return older_of(b[k]); }
    TransitionRecord* newer(int k) { return newer_of(b[k]); }
    static TransitionRecord* older_of(Element* e) { return e->newest[elem_pin_index(e, 1)]->previous->transition; }
    static TransitionRecord* newer_of(Element* e) { return e->newest[elem_pin_index(e, 1)]->transition; }
};

// Buffer k's two newest transitions: their sum is kept for the pair, reading it reads no
// history, and it equals, to the bit, the whole walk of both chains (with the links taken for
// reversed no kept sum is used).
void expect_kept_sum_of_whole_walk(BufferLine& line, int k) {
    TransitionRecord* x = line.older(k);
    TransitionRecord* y = line.newer(k);
    EXPECT_EQ(tim_kept_sum(y).owner, y->record) << "B" << k;
    EXPECT_EQ(tim_kept_sum(y).partner, x->record) << "B" << k;
    reads().clear();
    double kept = tim_transition_covariance(line.b[k + 1], -1, x, y);
    EXPECT_TRUE(reads().empty()) << "B" << k;
    tim_set_links_reversed();
    double whole = tim_transition_covariance(line.b[k + 1], -1, x, y);
    tim_covariance_reset_for_tests();
    EXPECT_FALSE(reads().empty()) << "B" << k << ": the whole walk reads the cut chains";
    EXPECT_GT(whole, 0.0) << "B" << k;
    EXPECT_EQ(kept, whole) << "B" << k;
}

// Three pulses 6 wide: the end of a pulse finds the buffer's output already switched,
// which is a pulse check, and with the spread grown along the line the check is not
// certain of the order before it takes the covariance of the two input transitions; the
// first checks walk both chains through the history, far enough that sums are kept from
// then on as the transitions are written. Then four pulses of the case's width: 6 again, or
// 45, so that a buffer's rise has run four buffers ahead, and its link to its cause is cut,
// before its fall is written: the sum of the two is kept all the same.
TEST_F(RunningSums, ALineOfBuffersKeepsTheSumsThatTheWholeWalkGives) {
    for (double width : {6.0, 45.0}) {
        SCOPED_TRACE("pulses " + std::to_string(width) + " wide");
        BufferLine line;
        for (int k = 1; k <= kBuffers; ++k) ASSERT_TRUE(line.b[k]->loop_free) << k;
        SimRun& run = sim_run();
        drive(line.s, 1, 0, 0.0, 0.0);
        run_until(450.0);
        run.start_time = 450.0;
        double now = 450.0;
        auto pulse = [&](double width) {
            drive(line.s, 1, 1, 0.0, 1.0);
            run_until(now + width);
            drive(line.s, 1, 0, 0.0, 1.0);
            now += 100.0;
            run_until(now);
        };
        for (int p = 0; p < 3; ++p) pulse(6.0);
        now += 500.0;
        run_until(now);
        ASSERT_FALSE(reads().empty()) << "the first checks walk the cut chains through the history";
        reads().clear();
        for (int p = 0; p < 4; ++p) pulse(width);
        run_until(now + 500.0);
        EXPECT_TRUE(reads().empty()) << "a check read " << reads().size() << " history records";

        // Each buffer's two newest transitions: their sum, as kept, and the whole walk of
        // both chains (with the links taken for reversed no sum is used).
        for (int k = 1; k < kBuffers; ++k) {
            TransitionRecord* x = line.older(k);
            TransitionRecord* y = line.newer(k);
            ASSERT_GT(x->record, 0) << k;
            ASSERT_GT(y->record, 0) << k;
            ASSERT_TRUE(y->has_kept_sum) << "B" << k;
            expect_kept_sum_of_whole_walk(line, k);
        }
        sim_reset_for_tests();
    }
}

// Pulses wide enough that every check along the line is certain of the order before it
// takes any covariance, so that nothing is walked: 16 wide, the checks past the middle of
// the line hold by less than twice the margin asked, and from then on the sums of each
// output's two newest transitions are kept as they are written, ready for the walks that
// a line growing its spread further would ask for, and equal to the whole walk's; 45 wide,
// every check holds by far and nothing is kept.
TEST_F(RunningSums, AChecksSmallMarginHasTheSumsKeptBeforeAnyWalk) {
    struct Case {
        double width;
        bool kept;
    };
    for (const Case& c : {Case{16.0, true}, Case{45.0, false}}) {
        SCOPED_TRACE("pulses " + std::to_string(c.width) + " wide");
        BufferLine line;
        SimRun& run = sim_run();
        drive(line.s, 1, 0, 0.0, 0.0);
        run_until(450.0);
        run.start_time = 450.0;
        double now = 450.0;
        reads().clear();
        for (int p = 0; p < 8; ++p) {
            drive(line.s, 1, 1, 0.0, 1.0);
            run_until(now + c.width);
            drive(line.s, 1, 0, 0.0, 1.0);
            now += 100.0;
            run_until(now);
        }
        run_until(now + 500.0);
        EXPECT_TRUE(reads().empty()) << "a check walked " << reads().size() << " history records";
        for (int k = 1; k < kBuffers; ++k) {
            TransitionRecord* x = line.older(k);
            TransitionRecord* y = line.newer(k);
            ASSERT_GT(x->record, 0) << k;
            ASSERT_GT(y->record, 0) << k;
            EXPECT_EQ(y->has_kept_sum != 0, c.kept) << "B" << k;
            if (!c.kept) continue;
            expect_kept_sum_of_whole_walk(line, k);
        }
        sim_reset_for_tests();
    }
}

// At the least queue length, at the line's, and at one that cuts no chain of the line, with
// the XOR's newest two transitions caused through its two inputs: each covariance read
// through the sums kept as the transitions were written is the whole walk's.
TEST_F(RunningSums, KeptSumsEqualTheWholeWalkAtEveryQueueLengthAndAcrossInputs) {
    for (int queue_length : {2, 3, 100}) {
        for (double width : {6.0, 45.0}) {
            SCOPED_TRACE("queue length " + std::to_string(queue_length) + ", pulses " + std::to_string(width) + " wide");
            BufferLine line(queue_length, true);
            drive(line.s2, 1, 0, 0.0, 0.0);
            drive(line.s, 1, 0, 0.0, 0.0);
            run_until(450.0);
            sim_run().start_time = 450.0;
            double now = 450.0;
            auto step = [&](Element* source, int level, double wait) {
                drive(source, 1, level, 0.0, 1.0, 0.2);
                now += wait;
                run_until(now);
            };
            for (int p = 0; p < 3; ++p) {
                step(line.s, 1, 6.0);
                step(line.s, 0, 94.0);
            }
            run_until(now += 500.0);
            for (int p = 0; p < 4; ++p) {
                step(line.s, 1, width);
                step(line.s, 0, 100.0 - width);
            }
            run_until(now += 500.0);
            // S2 up and down, then a rise along the line and S2 up again: the XOR's last two
            // transitions come from B40 and from C2.
            step(line.s2, 1, 100.0);
            step(line.s2, 0, 100.0);
            step(line.s, 1, 600.0);
            step(line.s2, 1, 100.0);
            TransitionRecord* x = BufferLine::older_of(line.x);
            TransitionRecord* y = BufferLine::newer_of(line.x);
            ASSERT_GT(x->record, 0);
            ASSERT_GT(y->record, 0);
            ASSERT_EQ(x->trigger_pin, -1);
            ASSERT_EQ(y->trigger_pin, -2);

            std::vector<Element*> outputs{line.x, line.c[1], line.c[2]};
            for (int k = 1; k < kBuffers; ++k) outputs.push_back(line.b[k]);
            // Where the queue length cuts the line's chains, the first checks walked far and
            // along both lines the sums were kept as the transitions were written. (A chain
            // whole in memory is stepped down to its first transitions, and nothing is walked
            // far.)
            for (size_t i = 1; queue_length < kBuffers && i < outputs.size(); ++i) {
                TransitionRecord* newer = BufferLine::newer_of(outputs[i]);
                ASSERT_TRUE(newer->has_kept_sum) << outputs[i]->instance_name;
                EXPECT_EQ(tim_kept_sum(newer).owner, newer->record) << outputs[i]->instance_name;
                EXPECT_EQ(tim_kept_sum(newer).partner, BufferLine::older_of(outputs[i])->record) << outputs[i]->instance_name;
            }
            std::vector<double> kept;
            for (Element* e : outputs) {
                kept.push_back(tim_transition_covariance(line.x, -1, BufferLine::older_of(e), BufferLine::newer_of(e)));
            }
            tim_set_links_reversed();   // no kept sum is read from here on
            for (size_t i = 0; i < outputs.size(); ++i) {
                Element* e = outputs[i];
                double whole = tim_transition_covariance(line.x, -1, BufferLine::older_of(e), BufferLine::newer_of(e));
                EXPECT_GT(whole, 0.0) << e->instance_name;
                EXPECT_EQ(kept[i], whole) << e->instance_name;
            }
            sim_reset_for_tests();
        }
    }
}

// A ring of a gated inverter and 20 buffers oscillates once enabled: each transition of a
// buffer has the one before it on the same output among its causes, so the sum of the two
// is not that of their causes plus their own term, even when the causes' sum is kept.
TEST_F(RunningSums, InALoopTheSumOfTwoTransitionsIsNotTakenFromTheirCauses) {
    constexpr int kRing = 20;
    fresh_run(kRing + 2, 0);
    sim_run().params.queue_length = 100;
    Element* s = make_element("SOURCE", 1, 0, 1, true, nullptr, "S1", "SRC");
    Element* g = make_element("GATE", 2, 2, 1, true, gated_inverter, "G1", "GATE");
    ComponentType* gate = ctype_new(2, 1, 0, 1, 1, 0, 0);
    gate->mean_table[0] = 7.0f;
    gate->deviation_table[0] = 0.45f;
    for (float& v : gate->timing_matrix) v = 1.0f;
    g->component_type = gate;
    link(s, 1, g, -1);
    Element* b[kRing + 1] = {};
    Element* from = g;
    for (int k = 1; k <= kRing; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "B%d", k);
        b[k] = make_element("BUF", k + 2, 1, 1, true, follow_input, name, "BUF");
        b[k]->component_type = buffer_type(k);
        link(from, 1, b[k], -1);
        from = b[k];
    }
    link(from, 1, g, -2);
    nbld_find_loops();
    ASSERT_FALSE(b[11]->loop_free);
    drive(s, 1, 0, 0.0, 0.0);
    run_until(450.0);
    sim_run().start_time = 450.0;
    drive(s, 1, 1, 0.0, 1.0, 0.2);
    // The gate switches at 457 and B10 100 later, every 207 after that; B11 10 after B10.
    double b10 = 457.0 + 100.0 + 4 * 207.0;
    run_until(b10 + 1.0);
    TransitionRecord* cx = BufferLine::older_of(b[10]);
    TransitionRecord* cy = BufferLine::newer_of(b[10]);
    ASSERT_GT(cx->record, 0);
    ASSERT_GT(cy->record, 0);
    // The walk of B10's two newest keeps their sum, and is long enough that sums are kept as
    // the transitions are written from now on.
    tim_transition_covariance(b[11], -1, cx, cy);
    ASSERT_TRUE(cy->has_kept_sum);
    run_until(b10 + 20.0);
    TransitionRecord* x = BufferLine::older_of(b[11]);
    TransitionRecord* y = BufferLine::newer_of(b[11]);
    ASSERT_EQ(y->cause, cy);
    ASSERT_EQ(x->cause_record, cx->record);
    double kept = tim_transition_covariance(b[12], -1, x, y);
    tim_set_links_reversed();
    double whole = tim_transition_covariance(b[12], -1, x, y);
    EXPECT_GT(whole, 0.0);
    EXPECT_EQ(kept, whole);
}

}  // namespace
