// Cause chains of a long run: at most the queue length of them stays in memory, the rest is
// reached through the result file, with and without correlation.
#include <gtest/gtest.h>

#include "harness.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/net.h"

namespace {

using namespace simtest;

// An inverter whose output comes back to its input through a net: every transition is
// caused by the one before, so its cause chain grows with the run.
void oscillate(Element* e) {
    SignalProcess* in = elem_newest(e, -1);
    int level = elem_pin_level(e, -1) == LEVEL_LOW ? LEVEL_HIGH : LEVEL_LOW;
    tim_drive_connection(e, 1, level, static_cast<double>(in ? in->variance : 0.0f) + 0.25, 0.5, 1.0,
                         TIM_WITH_CORRELATION);
}

int chain_in_memory(TransitionRecord* r) {
    int n = 0;
    for (; r && r != sim_run().root; r = r->cause) ++n;
    return n;
}

class Chains : public RunTest {
protected:
    // The oscillator U1 with its net, started at 0 and run to `until`.
    static Element* run_oscillator(int16_t queue_length, bool correlation_off, double until) {
        fresh_run(2, 1);
        SimRun& run = sim_run();
        run.params.queue_length = queue_length;
        run.params.correlation_off = correlation_off ? 1 : 0;
        run.params.connection_delay = 1.0;
        net_install_hooks();
        Element* inv = make_element("OSC", 1, 1, 1, true, oscillate, "U1", "OSC");
        Element* net = nbld_create_element("ZTTL", 2, 1, 1);
        run.elements[2] = net;
        link(inv, 1, net, -1);
        link(net, 1, inv, -1);
        drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
        run_until(until);
        return inv;
    }
};

TEST_F(Chains, LongChainsKeepTheQueueLengthInMemoryAndTheRestInTheFile) {
    for (bool correlation_off : {false, true}) {
        Element* inv = run_oscillator(5, correlation_off, 400.0);
        SimRun& run = sim_run();
        SignalProcess* newest = elem_newest(inv, 1);
        ASSERT_NE(newest, nullptr);
        TransitionRecord* r = newest->transition;
        EXPECT_EQ(chain_in_memory(r), 5) << "correlation off: " << correlation_off;
        EXPECT_LE(r->depth, 5);
        // Through the file the chain reaches back to the first transition of the run.
        int in_file = 0;
        for (int32_t n = r->cause_record; n > 0; n = results()[n].cause) ++in_file;
        EXPECT_GT(in_file, 350);
        EXPECT_EQ(run.transition_counter, 1u);   // one chain: every transition has a cause
    }
}

// The variance of a transition does not depend on where its chain was cut: with the queue
// length 3 and 300 the oscillator's variances are the same.
TEST_F(Chains, VarianceDoesNotDependOnTheQueueLength) {
    std::vector<float> variances[2];
    int k = 0;
    for (int16_t queue_length : {3, 300}) {
        run_oscillator(queue_length, false, 100.0);
        for (const QueueRecord& q : records_of(1, 1)) variances[k].push_back(q.variance);
        ++k;
    }
    EXPECT_EQ(variances[0], variances[1]);
    EXPECT_GT(variances[0].size(), 40u);
}

}  // namespace
