// Whether a written record reads back from the result file with the values it has in
// memory: only such records may carry the covariance sums kept for later walks.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace simtest;

class WrittenExact : public RunTest {};

// The result file keeps an output pin in 9 bits: a transition of a net's output beyond pin
// 511 is written with another pin than its record's, and must not be taken as exact. One of
// a low pin, written as it is, is exact; with race calculations off nothing is noted.
TEST_F(WrittenExact, ARecordIsExactOnlyWhenTheFileKeepsItsValues) {
    struct Case {
        const char* what;
        int pin;
        bool race_off;
        int exact;
    };
    const Case cases[] = {
        {"pin 1", 1, false, 1},
        {"pin 511, the last the file keeps", 511, false, 1},
        {"pin 520, cut to 8 in the file", 520, false, 0},
        {"pin 1 with race calculations off", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_run(2, 0);
        sim_run().params.race_off = c.race_off ? 1 : 0;
        Element* source = make_element("SOURCE", 1, 0, 520, true, nullptr, "S1", "SRC");
        Element* sink = make_element("SINK", 2, 1, 0, true, nullptr, "R1", "SINK");
        sink->total_load = 15;
        link(source, c.pin, sink, -1);
        drive(source, c.pin, LEVEL_HIGH, 1.0, 1.0);
        SignalProcess* s = source->newest[elem_pin_index(source, c.pin)];
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->transition, nullptr);
        run_until(10.0);
        ASSERT_GT(s->transition->record, 0);   // written
        EXPECT_EQ(s->transition->source_pin, c.pin);
        EXPECT_EQ(s->transition->file_exact, c.exact);
        sim_reset_for_tests();
    }
}

}  // namespace
