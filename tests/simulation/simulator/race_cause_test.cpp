// The cause of an output's newest transition as the race check finds it: the output's
// process carries its record's trigger pin and cause number, and every process its own
// record's number once written.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace simtest;

class RaceCause : public RunTest {};

void and_evaluate(Element* e) {
    int a = elem_pin_level(e, -1);
    int b = elem_pin_level(e, -2);
    int y = (a == 0 || b == 0) ? 0 : (a == 1 && b == 1) ? 1 : LEVEL_X;
    e->cls->drive_output(e, 1, y);
}

// Source S drives A (pin -1) and B (pin -2) of an AND gate G (delay 10, no spread), whose
// output Y goes to a sink.
struct AndBench {
    Element* s;
    Element* g;
    Element* r;

    AndBench() {
        fresh_run(3, 0);
        s = make_element("SOURCE", 1, 0, 2, true, nullptr, "S1", "SRC");
        g = make_element("AND", 2, 2, 1, true, and_evaluate, "G1", "AND2");
        r = make_element("SINK", 3, 1, 0, true, nullptr, "R1", "SINK");
        r->total_load = 15;
        link(s, 1, g, -1);
        link(s, 2, g, -2);
        link(g, 1, r, -1);
        ComponentType* t = ctype_new(2, 1, 0, 1, 1, 0, 0);
        t->mean_table[0] = 10.0f;
        t->deviation_table[0] = 0.0f;
        for (float& v : t->timing_matrix) v = 1.0f;
        name_pins(t, {"B", "A"}, {"Y"});
        g->component_type = t;
    }
};

// Every pending transition of Y, and the source's own, carries what its record says: the
// input that triggered it and the number of the input transition that caused it (none for
// a transition made without a cause).
TEST_F(RaceCause, AnOutputsProcessCarriesItsRecordsTriggerPinAndCause) {
    struct Step {
        const char* what;
        int pin;          // the source's output driven (A = 1, B = 2)
        int level;
        double at;        // when the source's transition takes place
        int trigger;      // the pin of G that triggers Y's transition
    };
    const Step steps[] = {
        {"A falls: Y goes to 0", 1, 0, 0.0, -1},
        {"A rises: Y rises", 1, 1, 30.0, -1},
        {"B falls: Y falls", 2, 0, 60.0, -2},
    };
    AndBench bench;
    drive(bench.s, 2, 1, 0.0, 0.0);   // B high from the start
    run_until(0.0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        drive(bench.s, step.pin, step.level, step.at - sqs_now(), 1.0);
        SignalProcess* source = bench.s->newest[elem_pin_index(bench.s, step.pin)];
        ASSERT_NE(source, nullptr);
        ASSERT_NE(source->transition, nullptr);
        EXPECT_EQ(source->trigger_pin, 0);
        EXPECT_EQ(source->cause_record, 0);
        EXPECT_EQ(source->record, 0);   // not written yet
        run_until(step.at + 5.0);   // the source's transition has run, Y's is pending
        EXPECT_GT(source->record, 0);
        EXPECT_EQ(source->record, source->transition->record);
        SignalProcess* y = bench.g->newest[elem_pin_index(bench.g, 1)];
        ASSERT_NE(y, nullptr);
        ASSERT_TRUE(tim_is_pending(y));
        ASSERT_NE(y->transition, nullptr);
        EXPECT_EQ(y->trigger_pin, step.trigger);
        EXPECT_EQ(y->trigger_pin, y->transition->trigger_pin);
        EXPECT_EQ(y->cause_record, y->transition->cause_record);
        EXPECT_EQ(y->cause_record, source->transition->record);
        EXPECT_GT(y->cause_record, 0);
        EXPECT_EQ(y->record, 0);
    }
}

// An output transition whose cause had no record number yet when it was made (an input
// pin driven from the element's side, still pending) is told by its cause record itself:
// the note of a pulse deleted then names that input transition's own time, neither the time
// of the input's last transition that has taken place nor that of a later one still pending.
TEST_F(RaceCause, ACauseWithoutANumberIsFoundByItsRecord) {
    AndBench bench;
    sim_run().params.notes = 1;
    drive(bench.s, 1, 1, 0.0, 0.0);
    drive(bench.s, 2, 1, 0.0, 0.0);
    run_until(20.0);   // A and B high at 0, Y high at 10
    sim_run().start_time = 20.0;
    // A falls from G's side at 25: a pending transition of G's input, not written yet.
    sim_run().current_pin = 0;
    tim_drive_connection(bench.g, -1, 0, 1.0, 0.0, 5.0, TIM_NO_CORRELATION);
    SignalProcess* a = bench.g->newest[elem_pin_index(bench.g, -1)];
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(tim_is_pending(a));
    ASSERT_EQ(a->record, 0);
    // Y falls at 30, caused by it.
    sim_run().current_pin = -1;
    tim_drive_connection(bench.g, 1, 0, 1.0, 0.0, 10.0, TIM_WITH_CORRELATION);
    SignalProcess* y = bench.g->newest[elem_pin_index(bench.g, 1)];
    ASSERT_NE(y, nullptr);
    ASSERT_NE(y->transition, nullptr);
    EXPECT_EQ(y->trigger_pin, -1);
    EXPECT_EQ(y->cause_record, 0);
    EXPECT_EQ(y->transition->cause, a->transition);
    // A rises again from G's side at 27: the newest of the input, also without a number,
    // but not Y's cause.
    sim_run().current_pin = 0;
    tim_drive_connection(bench.g, -1, 1, 1.0, 0.0, 7.0, TIM_NO_CORRELATION);
    SignalProcess* again = bench.g->newest[elem_pin_index(bench.g, -1)];
    ASSERT_NE(again, a);
    ASSERT_EQ(again->previous, a);
    ASSERT_EQ(again->record, 0);
    // B's transition deletes Y's pending one: the note names A at 25.
    sim_run().current_pin = -2;
    messages().clear();
    EXPECT_EQ(tim_delete_pending_output(bench.g, 1), 1);
    EXPECT_EQ(messages(),
              "**NOTE**  pulse at: G1 pin: Y deleted (too short).\n"
              "          The inputs are pin: A at time: 5.0 and pin: B at time: 0.0\n");
    sim_run().current_pin = 0;
}

// A process taken again from the pool carries nothing of the transition it had before.
TEST_F(RaceCause, AProcessTakenAgainStartsWithoutACause) {
    AndBench bench;
    drive(bench.s, 2, 1, 0.0, 0.0);
    drive(bench.s, 1, 1, 1.0, 0.0);
    run_until(100.0);   // Y rose at 11, caused by A; its processes have all run
    for (int i = 0; i < 8; ++i) {
        SignalProcess* s = tim_new_signal_process();
        EXPECT_EQ(s->trigger_pin, 0);
        EXPECT_EQ(s->cause_record, 0);
        EXPECT_EQ(s->record, 0);
        s->trigger_pin = -1;   // as a transition would set them
        s->cause_record = 7;
        s->record = 9;
        s->references = 1;
        tim_release_process(s);   // its last reference: back to the pool
    }
}

}  // namespace
