// Cutting cause chains at the queue length when lines of descent branch: a chain followed
// by one line alone is cut without being walked, and a line that another has cut must
// not be taken for whole.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "harness.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_reset.h"

namespace {

using namespace simtest;

// Drives the inverse of input 1 at output 1 after `delay`.
void invert_after(Element* e, double delay) {
    SignalProcess* in = elem_newest(e, -1);
    int level = elem_pin_level(e, -1) == LEVEL_LOW ? LEVEL_HIGH : LEVEL_LOW;
    tim_drive_connection(e, 1, level, static_cast<double>(in ? in->variance : 0.0f) + 0.25, 0.5, delay,
                         TIM_WITH_CORRELATION);
}

// The oscillator: its transitions make one long line of descent.
void oscillate(Element* e) { invert_after(e, 1.0); }

// The side line's first inverter answers every third transition of the oscillator's net,
// so the line branches now and then; it and the next inverter are fast, so the side line
// runs ahead of the oscillator and cuts the chain they share before the oscillator does.
int g_side_calls = 0;
void sometimes(Element* e) {
    if (++g_side_calls % 3 == 0) invert_after(e, 0.1);
}
void quickly(Element* e) { invert_after(e, 0.1); }

int chain_in_memory(const TransitionRecord* r) {
    int n = 0;
    for (; r && r != sim_run().root; r = r->cause) ++n;
    return n;
}

// Builds the oscillator U1 (element 1) with its net N (element 5), which also feeds the side
// line V > N2 > W > N3 > R (elements 2, 6, 3, 7, 4), with the behaviours given, and starts the
// oscillator.
void build_branching_net(void (*oscillator)(Element*), void (*side)(Element*), void (*follower)(Element*)) {
    SimRun& run = sim_run();
    Element* u1 = make_element("OSC", 1, 1, 1, true, oscillator, "U1", "OSC");
    Element* v = make_element("SIDE", 2, 1, 1, true, side, "V", "SIDE");
    Element* w = make_element("FOLLOW", 3, 1, 1, true, follower, "W", "FOLLOW");
    Element* r = make_element("RCV", 4, 1, 0, true, nullptr, "R", "RCV");
    for (int k = 0; k < 3; ++k) run.elements[5 + k] = nbld_create_element("ZTTL", 5 + k, 1, k == 0 ? 2 : 1);
    Element* n = sim_element(5);
    link(u1, 1, n, -1);
    link(n, 1, u1, -1);
    link(n, 2, v, -1);
    link(v, 1, sim_element(6), -1);
    link(sim_element(6), 1, w, -1);
    link(w, 1, sim_element(7), -1);
    link(sim_element(7), 1, r, -1);
    drive(u1, 1, LEVEL_LOW, 0.0, 0.0);
}

// Visits each record of the chains still attached to a pin of the branching net's elements
// (their newest processes and those before them), each record once.
template <class Visit>
void for_each_attached_record(Visit visit) {
    const TransitionRecord* root = sim_run().root;
    std::set<const TransitionRecord*> seen;
    for (int number = 1; number <= 7; ++number) {
        Element* e = sim_element(number);
        for (int pin : {-1, 1, 2}) {
            if (!elem_has_slot(e, pin)) continue;
            for (SignalProcess* s = elem_newest(e, pin); s; s = s->previous) {
                for (const TransitionRecord* t = s->transition; t && t != root && seen.insert(t).second; t = t->cause) {
                    visit(t);
                }
            }
        }
    }
}

struct LineRun {
    std::map<int32_t, QueueRecord> records;
    int checked = 0;           // records whose chain was looked at
    int full = 0;              // ... that held the queue length
    int branched = 0;          // records seen that caused two or more
};

// The oscillator U1 with its net N (which also feeds the side line V > N2 > W > N3 > R),
// run to 300 in steps; after each step the chains of every record still attached to a pin
// are looked at.
LineRun run_branching_line(int16_t queue_length) {
    g_side_calls = 0;
    fresh_run(7, 3);
    SimRun& run = sim_run();
    run.params.queue_length = queue_length;
    run.params.correlation_off = 1;   // the oscillator's chains are then only cut, not summed
    run.params.connection_delay = 1.0;
    net_install_hooks();
    build_branching_net(oscillate, sometimes, quickly);

    LineRun out;
    for (double until = 5.0; until <= 300.0; until += 0.7) {
        run_until(until);
        for_each_attached_record([&](const TransitionRecord* t) {
            int length = chain_in_memory(t);
            EXPECT_LE(length, queue_length) << "record " << t->record << " at " << until;
            EXPECT_LE(length, t->depth) << "record " << t->record << " at " << until;
            out.checked += 1;
            if (length == queue_length) out.full += 1;
            if (t->kids > 1) out.branched += 1;
        });
    }
    out.records = results();
    return out;
}

class ChainCuts : public RunTest {};

TEST_F(ChainCuts, ABranchingLineIsCutAtTheQueueLengthAndGivesTheRecordsOfAnUncutRun) {
    LineRun cut = run_branching_line(4);
    EXPECT_GT(cut.checked, 500);
    EXPECT_GT(cut.full, 100) << "the oscillator's chains reach the queue length between branchings";
    EXPECT_GT(cut.branched, 20) << "the line branches";
    sim_reset_for_tests();
    LineRun whole = run_branching_line(2000);   // nothing is cut
    sim_reset_for_tests();
    ASSERT_EQ(cut.records.size(), whole.records.size());
    EXPECT_GT(cut.records.size(), 300u);
    for (const auto& [number, q] : whole.records) {
        const QueueRecord& c = cut.records[number];
        EXPECT_EQ(c.cause, q.cause) << number;
        EXPECT_EQ(c.element, q.element) << number;
        EXPECT_EQ(c.level, q.level) << number;
        EXPECT_EQ(c.time, q.time) << number;
        EXPECT_EQ(c.variance, q.variance) << number;
    }
}

// The same network run with correlation on and off: on, every transition of these elements
// walks its chain for its terms and cuts it where the walk finds the queue length; off, a
// line of descent is cut without a walk. The chains in memory must be the same in both,
// record for record, at every step: the same length and the same last record.
struct Shape {
    int16_t queue_length;
    int side_every;      // the side line answers every n-th transition of the oscillator
    double side_delay;   // fast: it cuts the shared chain first; slow: the oscillator does
    double osc_delay;
};

int g_side_every = 3;
double g_side_delay = 0.1;
double g_osc_delay = 1.0;
void oscillate_shaped(Element* e) { invert_after(e, g_osc_delay); }
void sometimes_shaped(Element* e) {
    if (++g_side_calls % g_side_every == 0) invert_after(e, g_side_delay);
}
void follow_shaped(Element* e) { invert_after(e, g_side_delay); }

struct ChainView {
    int32_t record;
    int length;
    int32_t last_record;
    uint32_t last_transition;
    bool operator==(const ChainView&) const = default;
};

struct ShapeRun {
    std::vector<std::vector<ChainView>> steps;
    int branched = 0;
    int full = 0;
};

ShapeRun run_shape(const Shape& shape, bool correlation) {
    g_side_calls = 0;
    g_side_every = shape.side_every;
    g_side_delay = shape.side_delay;
    g_osc_delay = shape.osc_delay;
    fresh_run(7, 3);
    SimRun& run = sim_run();
    run.params.queue_length = shape.queue_length;
    run.params.correlation_off = correlation ? 0 : 1;
    run.params.connection_delay = 0.0;   // the nets hand their driver's transitions straight on
    net_install_hooks();
    build_branching_net(oscillate_shaped, sometimes_shaped, follow_shaped);

    ShapeRun out;
    for (double until = 2.0; until <= 200.0; until += 0.45) {
        run_until(until);
        std::vector<ChainView> views;
        for_each_attached_record([&](const TransitionRecord* t) {
            const TransitionRecord* last = t;
            int length = 1;
            for (; last->cause && last->cause != run.root; last = last->cause) ++length;
            views.push_back({t->record, length, last->record, last->transition_number});
            if (t->kids > 1) out.branched += 1;
            if (length == shape.queue_length) out.full += 1;
        });
        out.steps.push_back(std::move(views));
    }
    return out;
}

TEST_F(ChainCuts, ALineCutWithoutAWalkKeepsTheRecordsThatTheWalkKeeps) {
    const Shape shapes[] = {
        {2, 3, 0.1, 1.0}, {3, 3, 0.1, 1.0}, {4, 2, 0.1, 1.0}, {9, 3, 0.1, 1.0},
        {2, 2, 3.5, 1.0}, {4, 3, 3.5, 1.0}, {7, 2, 2.2, 1.0}, {3, 4, 0.6, 0.7}, {40, 3, 0.1, 1.0},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << "queue length " << shape.queue_length << ", side line every "
                                        << shape.side_every << " after " << shape.side_delay);
        ShapeRun walked = run_shape(shape, true);
        sim_reset_for_tests();
        ShapeRun lined = run_shape(shape, false);
        sim_reset_for_tests();
        EXPECT_GT(walked.branched, 10) << "the line branches";
        EXPECT_GT(walked.full, 50) << "chains reach the queue length";
        ASSERT_EQ(walked.steps.size(), lined.steps.size());
        for (size_t i = 0; i < walked.steps.size(); ++i) {
            ASSERT_EQ(walked.steps[i].size(), lined.steps[i].size()) << "step " << i;
            for (size_t k = 0; k < walked.steps[i].size(); ++k) {
                const ChainView& a = walked.steps[i][k];
                const ChainView& b = lined.steps[i][k];
                ASSERT_EQ(a, b) << "step " << i << ", record " << a.record << " (" << b.record << "): length "
                                << a.length << " / " << b.length << ", last " << a.last_record << " / "
                                << b.last_record;
            }
        }
    }
}

// A run resumed with a new parameter block goes on with the chains it has: a queue length
// lowered then must cut them to the new length at the next transition of each line, as a
// walk does, although the lines were known whole at the old length.
TEST_F(ChainCuts, ALineIsCutToAQueueLengthLoweredDuringTheRun) {
    const std::pair<int16_t, int16_t> lowered[] = {{9, 3}, {6, 2}, {4, 3}};
    for (const auto& [before, after] : lowered) {
        SCOPED_TRACE(testing::Message() << "queue length " << before << ", then " << after);
        g_side_calls = 0;
        g_side_every = 1000000;   // the side line never answers: one line of descent
        g_side_delay = 0.1;
        g_osc_delay = 1.0;
        fresh_run(5, 1);
        SimRun& run = sim_run();
        run.params.queue_length = before;
        run.params.correlation_off = 1;
        net_install_hooks();
        Element* u1 = make_element("OSC", 1, 1, 1, true, oscillate_shaped, "U1", "OSC");
        Element* v = make_element("SIDE", 2, 1, 1, true, sometimes_shaped, "V", "SIDE");
        run.elements[5] = nbld_create_element("ZTTL", 5, 1, 2);
        link(u1, 1, sim_element(5), -1);
        link(sim_element(5), 1, u1, -1);
        link(sim_element(5), 2, v, -1);
        drive(u1, 1, LEVEL_LOW, 0.0, 0.0);
        run_until(40.0);
        ASSERT_EQ(chain_in_memory(elem_newest(u1, 1)->transition), before);
        run.params.queue_length = after;
        for (double until = 40.5; until <= 60.0; until += 0.5) {
            run_until(until);
            for (const TransitionRecord* t = elem_newest(u1, 1)->transition; t && t != run.root; t = t->cause) {
                EXPECT_LE(chain_in_memory(t), after) << "record " << t->record << " at " << until;
                EXPECT_LE(chain_in_memory(t), t->depth) << "record " << t->record << " at " << until;
            }
        }
        sim_reset_for_tests();
    }
}

}  // namespace
