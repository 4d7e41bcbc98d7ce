// Cause chains of a long run: at most the queue length of them stays in memory, the rest is
// reached through the result file, with and without correlation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

#include <unistd.h>

#include "base/mem.h"
#include "harness.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_control.h"
#include "simulation/common/sysblock.h"
#include "run_fixture.h"
#include "platform/files.h"
#include "testutil/testutil.h"

namespace {

using namespace simtest;

// An inverter whose output comes back to its input through a net: every transition is
// caused by the one before, so its cause chain grows with the run.
void oscillate_with(Element* e, double variance, double deviation) {
    SignalProcess* in = elem_newest(e, -1);
    int level = elem_pin_level(e, -1) == LEVEL_LOW ? LEVEL_HIGH : LEVEL_LOW;
    tim_drive_connection(e, 1, level, static_cast<double>(in ? in->variance : 0.0f) + variance, deviation, 1.0,
                         TIM_WITH_CORRELATION);
}

void oscillate(Element* e) { oscillate_with(e, 0.25, 0.5); }

// One whose delay deviation the text result file cannot hold exactly: read back, a record of
// it gives a (slightly) different correlation term than the record in memory.
void oscillate_finely(Element* e) { oscillate_with(e, 0.1234567 * 0.1234567, 0.1234567); }

// Every field of a result record, floats by their bits: two records are the same when these
// are (a record's padding is not part of it).
std::string fields_of(const QueueRecord& q) {
    return testing::PrintToString(std::vector<int64_t>{
        q.cause, q.source_word, q.level_word, q.record_word, q.trigger_pin, q.output_pin, q.level,
        q.previous_level, q.element, std::bit_cast<uint32_t>(q.variance), std::bit_cast<uint32_t>(q.delay_deviation),
        std::bit_cast<int64_t>(q.time)});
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
        Element* inv = build_oscillator(queue_length, correlation_off);
        drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
        run_until(until);
        return inv;
    }
    // The oscillator U1 with its net (element 2), not yet started.
    static Element* build_oscillator(int16_t queue_length, bool correlation_off,
                                     void (*model)(Element*) = oscillate) {
        fresh_run(2, 1);
        SimRun& run = sim_run();
        run.params.queue_length = queue_length;
        run.params.correlation_off = correlation_off ? 1 : 0;
        run.params.connection_delay = 1.0;
        net_install_hooks();
        Element* inv = make_element("OSC", 1, 1, 1, true, model, "U1", "OSC");
        Element* net = nbld_create_element("ZTTL", 2, 1, 1);
        run.elements[2] = net;
        link(inv, 1, net, -1);
        link(net, 1, inv, -1);
        return inv;
    }
    // The result file of the oscillator (queue length 50, delays the text form cannot hold
    // exactly) run to 200 with race calculations off, or on with correlation off (so that
    // neither adds terms there), then on with correlation to 300.
    static std::string switched_on_run(bool race_off, bool checkpointed, ResForm form, double connection_delay) {
        testutil::TempDir dir(true);
        Element* inv = build_oscillator(50, !race_off, oscillate_finely);
        SimRun& run = sim_run();
        run.params.connection_delay = connection_delay;
        run.params.checkpointed = checkpointed ? 1 : 0;
        run.params.race_off = race_off ? 1 : 0;
        sim_set_design("osc");
        sim_result_create(form);
        drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
        run_until(200.0);
        // Without a checkpoint named the processes made while race calculations are off
        // keep their records.
        EXPECT_EQ(tim_owns_record(elem_newest(inv, 1)), race_off && !checkpointed);
        run.params.race_off = 0;
        run.params.correlation_off = 0;
        run_until(300.0);
        EXPECT_GT(run.counters.records, 250);
        sim_result_close();
        std::string file;
        EXPECT_EQ(plat_read_file("osc.sir", file), 0);
        return file;
    }
    // Two result files hold the same records, each of `stride` bytes.
    static void expect_same_records(const std::string& a, const std::string& b, size_t stride) {
        ASSERT_GT(a.size(), 0u);
        ASSERT_EQ(a.size(), b.size());
        for (size_t at = 0; at < a.size(); at += stride) {
            ASSERT_EQ(a.substr(at, stride), b.substr(at, stride)) << "record " << at / stride + 1;
        }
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

// With race calculations off nothing reads a chain past a record's own: each process keeps
// its own record, which links to no cause, whatever the queue length, and the record pool
// holds none; the records written are those of a run that keeps the queue length
// (correlation off, the oscillator's variances do not depend on its chain). Switched on in
// the middle of the run, the chain grows back to the queue length. A run whose parameter
// block names a checkpoint keeps the queue length (see below). The result module is told
// once, at the first cut with race calculations on, that records may be read back from
// then on.
int g_history_begun = 0;

TEST_F(Chains, WithRaceCalculationsOffEachProcessKeepsItsOwnRecordAlone) {
    struct Case {
        const char* name;
        bool off_at_start;
        bool off_at_end;
        bool checkpointed;
    };
    const Case cases[] = {{"on", false, false, false},
                          {"off", true, true, false},
                          {"off, then on", true, false, false},
                          {"off, with a checkpoint named", true, true, true}};
    std::vector<QueueRecord> written[4];
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element* inv = build_oscillator(50, true);
        sim_run().params.race_off = c.off_at_start ? 1 : 0;
        sim_run().params.checkpointed = c.checkpointed ? 1 : 0;
        g_history_begun = 0;
        sim_run().hooks.begin_history = [](void*) { ++g_history_begun; };
        drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
        run_until(20.0);
        EXPECT_EQ(g_history_begun, 0);   // no chain holds the queue length yet
        run_until(200.0);
        sim_run().params.race_off = c.off_at_end ? 1 : 0;
        bool short_chain = c.off_at_end && !c.checkpointed;
        // From the switch on, the newest record's chain never holds more than its bound says,
        // nor more than the chain may keep: a chain grown back is cut at the queue length.
        int longest = 0;
        for (double t = 201.0; t <= 400.0; t += 1.0) {
            run_until(t);
            TransitionRecord* r = elem_newest(inv, 1)->transition;
            int held = chain_in_memory(r);
            longest = std::max(longest, held);
            ASSERT_LE(held, r->depth) << "at " << t;
        }
        EXPECT_EQ(longest, short_chain ? 1 : 50);
        EXPECT_EQ(g_history_begun, c.off_at_end ? 0 : 1);
        SignalProcess* newest = elem_newest(inv, 1);
        ASSERT_NE(newest, nullptr);
        EXPECT_EQ(chain_in_memory(newest->transition), short_chain ? 1 : 50);
        EXPECT_EQ(tim_owns_record(newest), short_chain);
        if (short_chain) {
            EXPECT_EQ(tim_pool_use().records, 0);
        } else {
            EXPECT_LE(tim_pool_use().records, 52);
        }
        written[k++] = records_of(1, 1);
    }
    EXPECT_GT(written[0].size(), 150u);
    for (int j = 1; j < 4; ++j) {
        SCOPED_TRACE(cases[j].name);
        ASSERT_EQ(written[j].size(), written[0].size());
        for (size_t i = 0; i < written[0].size(); ++i) {
            EXPECT_EQ(fields_of(written[j][i]), fields_of(written[0][i])) << "record " << i;
        }
    }
}

// A run that names a checkpoint may go on from it under another parameter block, with the
// race calculations switched on. The part of a chain written while they were off is then
// walked as it would have been had they been on from the start: in memory up to the queue
// length, through the result file beyond. So the result file equals that of a run that had
// them on (with correlation off) before the switch.
TEST_F(Chains, SwitchingRaceCalculationsOnWalksTheChainsAsARunThatHadThemOn) {
    std::string on = switched_on_run(false, true, RES_FORM_TEXT, 1.0);
    std::string off = switched_on_run(true, true, RES_FORM_TEXT, 1.0);
    expect_same_records(on, off, RES_TEXT_COLUMNS + 2);
}

// Without a checkpoint named, the records made while race calculations were off are the
// processes' own and link to nothing: switched on (as only a test's run can), the first
// chains reach them through the result file, from their records' cause numbers (here the
// inverter's first record after the switch has its own last one as cause). In the
// binary form the file gives every value back as it was made, so the correlation terms,
// and with them the whole file, are those of a run that had race calculations on (with
// correlation off) before the switch.
TEST_F(Chains, SwitchedOnWithoutACheckpointTheChainsGoOnInTheResultFile) {
    // The net hands each transition straight back: the inverter's own is its cause.
    std::string on = switched_on_run(false, false, RES_FORM_BINARY, 0.0);
    std::string off = switched_on_run(true, false, RES_FORM_BINARY, 0.0);
    expect_same_records(on, off, RES_BINARY_BYTES);
}

// The parameter block tells whether the run names a checkpoint.
TEST_F(Chains, TheParameterBlockTellsWhetherACheckpointIsNamed) {
    for (const char* checkpoint : {"", "osc1"}) {
        SCOPED_TRACE(checkpoint);
        testutil::TempDir dir(true);
        fresh_run(2, 1);
        sim_set_design("osc");
        SystemParameters block = simrun::run_block();
        block.race = 1;
        block.checkpoint = checkpoint;
        testutil::write_file("osc.sys", sys_block_encode(block));
        sim_read_system_parameters();
        EXPECT_EQ(sim_run().params.race_off, 1);
        EXPECT_EQ(sim_run().params.checkpointed, *checkpoint ? 1 : 0);
    }
}

// Every process and record that a transition leaves behind goes back to its pool once
// nothing refers to it: a run ten times as long ends with no more of them in use.
TEST_F(Chains, ALongerRunKeepsNoMoreProcessesOrRecordsInUse) {
    for (bool correlation_off : {false, true}) {
        run_oscillator(5, correlation_off, 400.0);
        TimPoolUse short_run = tim_pool_use();
        run_oscillator(5, correlation_off, 4000.0);
        TimPoolUse long_run = tim_pool_use();
        SCOPED_TRACE(correlation_off ? "correlation off" : "correlation on");
        EXPECT_GT(short_run.processes, 0);
        EXPECT_GT(short_run.records, 0);
        EXPECT_EQ(long_run.processes, short_run.processes);
        EXPECT_EQ(long_run.records, short_run.records);
    }
}

// The records of the run still in use are exactly those that the processes left at the
// pins reach through their causes: a reference dropped by the last transitions (whose count
// goes down a while after the drop) has gone back to the pool by the time the pools are
// looked at, whether the run ended early or late in its ring of dropped references.
TEST_F(Chains, RecordsInUseAreThoseTheProcessesLeftReach) {
    for (double until : {40.0, 41.0, 42.0, 43.0, 47.0, 400.0}) {
        for (bool correlation_off : {false, true}) {
            Element* inv = run_oscillator(5, correlation_off, until);
            Element* net = sim_run().elements[2];
            std::set<const TransitionRecord*> reached;
            std::set<const SignalProcess*> processes;
            for (Element* e : {inv, net}) {
                for (int pin = -e->inputs; pin <= e->outputs; ++pin) {
                    for (SignalProcess* s = elem_newest(e, pin); s; s = s->previous) {
                        processes.insert(s);
                        for (const TransitionRecord* r = s->transition; r && r != sim_run().root; r = r->cause) {
                            reached.insert(r);
                        }
                    }
                }
            }
            SCOPED_TRACE(testing::Message() << "until " << until << (correlation_off ? ", correlation off" : ""));
            TimPoolUse use = tim_pool_use();
            EXPECT_GE(reached.size(), 5u);
            EXPECT_EQ(use.records, static_cast<int32_t>(reached.size()));
            EXPECT_EQ(use.processes, static_cast<int32_t>(processes.size()));
        }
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

// The builder marks the elements that no chain of links leads back to: a line S > N1 > A >
// N2 > B is free of loops; C and its net N3 feed each other, and E's output is paired with
// its own input.
TEST_F(Chains, BuilderMarksTheElementsOutsideLoops) {
    fresh_run(8, 3);
    Element* s = make_element("SRC", 1, 0, 1, true, nullptr, "S");
    Element* a = make_element("INV", 2, 1, 1, true, oscillate, "A");
    Element* b = make_element("RCV", 3, 1, 0, true, nullptr, "B");
    Element* c = make_element("INV", 4, 1, 1, true, oscillate, "C");
    Element* e = make_element("INV", 5, 1, 1, true, oscillate, "E");
    Element* n1 = nbld_create_element("ZTTL", 6, 1, 1);
    Element* n2 = nbld_create_element("ZTTL", 7, 1, 1);
    Element* n3 = nbld_create_element("ZTTL", 8, 1, 1);
    sim_run().elements[6] = n1;
    sim_run().elements[7] = n2;
    sim_run().elements[8] = n3;
    link(s, 1, n1, -1);
    link(n1, 1, a, -1);
    link(a, 1, n2, -1);
    link(n2, 1, b, -1);
    link(c, 1, n3, -1);
    link(n3, 1, c, -1);
    link(e, 1, e, -1);
    for (Element* x : {s, a, b, c, e, n1, n2, n3}) EXPECT_EQ(x->loop_free, 0) << x->instance_name;
    nbld_find_loops();
    for (Element* x : {s, n1, a, n2, b}) EXPECT_EQ(x->loop_free, 1) << x->instance_name;
    for (Element* x : {c, n3, e}) EXPECT_EQ(x->loop_free, 0) << x->instance_name;
}

// An inverter line S > N1 > A > N2 > B > N3 > C: with chip design off the correlation of
// A's and B's delays comes only from their own earlier transitions, which their cause
// chains never hold; so once the builder has marked them, their chains are not walked for
// it (nothing is read back from the result file), and every record is as before.
class LoopFreeChains : public RunTest {
protected:
    static std::map<int32_t, QueueRecord> run_line(bool marked, bool chip_design, bool backward) {
        fresh_run(7, 3);
        SimRun& run = sim_run();
        run.params.queue_length = 2;
        run.params.connection_delay = 1.0;
        run.params.chip_design = chip_design ? 1 : 0;
        net_install_hooks();
        Element* s = make_element("SRC", 1, 0, 1, true, nullptr, "S");
        Element* a = make_element("INV", 2, 1, 1, true, oscillate, "A");
        Element* b = make_element("INV", 3, 1, 1, true, oscillate, "B");
        Element* c = make_element("RCV", 4, 1, 0, true, nullptr, "C");
        for (int k = 0; k < 3; ++k) {
            run.elements[5 + k] = nbld_create_element("ZTTL", 5 + k, 1, 1);
        }
        link(s, 1, sim_element(5), -1);
        link(sim_element(5), 1, a, -1);
        link(a, 1, sim_element(6), -1);
        link(sim_element(6), 1, b, -1);
        link(b, 1, sim_element(7), -1);
        link(sim_element(7), 1, c, -1);
        if (marked) nbld_find_loops();
        if (backward) {
            // A pin other than an output driven: transitions may then travel against the
            // links, and no chain is left unwalked.
            run.current_pin = 0;
            tim_drive_connection(c, -1, LEVEL_LOW, 0.0, 0.0, 0.5, TIM_NO_CORRELATION);
        }
        for (int k = 0; k < 6; ++k) drive(s, 1, k % 2 ? LEVEL_HIGH : LEVEL_LOW, 50.0 * k, 0.0, 0.25);
        run_until(400.0);
        return results();
    }
};

TEST_F(LoopFreeChains, MarkedElementsReadNothingBackAndGiveTheSameRecords) {
    std::map<int32_t, QueueRecord> walked = run_line(false, false, false);
    EXPECT_FALSE(reads().empty()) << "unmarked, the chains are walked through the file";
    std::map<int32_t, QueueRecord> marked = run_line(true, false, false);
    EXPECT_TRUE(reads().empty());
    ASSERT_EQ(marked.size(), walked.size());
    EXPECT_GT(marked.size(), 20u);
    for (const auto& [number, r] : walked) {
        const QueueRecord& m = marked[number];
        EXPECT_EQ(m.cause, r.cause) << number;
        EXPECT_EQ(m.element, r.element) << number;
        EXPECT_EQ(m.level, r.level) << number;
        EXPECT_EQ(m.time, r.time) << number;
        EXPECT_EQ(m.variance, r.variance) << number;
        EXPECT_EQ(m.delay_deviation, r.delay_deviation) << number;
    }
}

TEST_F(LoopFreeChains, ChipDesignOrABackwardDriveWalkTheChainsAgain) {
    run_line(true, true, false);
    EXPECT_FALSE(reads().empty()) << "chip design: every delay on the chain counts";
    run_line(true, false, true);
    EXPECT_FALSE(reads().empty()) << "a pin driven against its link";
}

// The oscillator lies in a loop: each transition is among the causes of the next, so two
// neighbours have the earlier one as their latest common transition and nothing else
// (twice its variance), however many such pairs were asked before. A walk that took the
// pair for the pair of its causes plus a term would give the variance of an older one.
TEST_F(Chains, NeighboursInALoopHaveTheEarlierAsTheirCommonTransition) {
    Element* inv = build_oscillator(100, false);   // the whole run stays in memory
    Element* net = sim_element(2);
    SimRun& run = sim_run();
    nbld_find_loops();
    EXPECT_FALSE(inv->loop_free);
    EXPECT_FALSE(net->loop_free);
    drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
    int pairs = 0;
    for (double until = 10.0; until <= 60.0; until += 2.0) {
        run_until(until);
        // The newest output transition still waits; the one before it and the output
        // transition that caused it (through the net) have been written.
        SignalProcess* newest = elem_newest(inv, 1);
        ASSERT_NE(newest, nullptr);
        ASSERT_NE(newest->previous, nullptr);
        TransitionRecord* later = newest->previous->transition;
        ASSERT_NE(later->cause, nullptr);
        TransitionRecord* earlier = later->cause->cause;
        if (!earlier || earlier == run.root) continue;
        ASSERT_EQ(earlier->source_element, 1);
        ASSERT_GT(earlier->record, 0);
        ASSERT_GT(later->record, 0);
        EXPECT_EQ(tim_transition_covariance(inv, 1, earlier, later), 2.0 * static_cast<double>(earlier->variance))
            << "at " << until;
        EXPECT_TRUE(tim_shared_output());
        ++pairs;
    }
    EXPECT_GT(pairs, 15);
}

// Race calculations switched off and on in turn (as only a test's run can without a
// checkpoint): the processes made while they are off keep their records, the others take
// theirs from the record pool, and each goes back to the pool it came from. At the end of
// every stretch the processes and records in use are those that the pins reach; the places
// of the processes are handed out again, so a run of 1200 units uses a handful of them;
// and the records written are those of a run that had race calculations on throughout
// (correlation off: the oscillator's variances do not depend on its chain).
TEST_F(Chains, SwitchedOffAndOnEachProcessGoesBackToItsPoolAndIsHandedOutAgain) {
    std::vector<QueueRecord> written[3];
    const char* switches[3] = {"nnnnnn", "nfnfnf", "ffnnff"};   // n: on, f: off, 200 units each
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(switches[k]);
        Element* inv = build_oscillator(5, true);
        SimRun& run = sim_run();
        Element* net = run.elements[2];
        std::set<const SignalProcess*> places;
        drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
        for (int stretch = 0; stretch < 6; ++stretch) {
            SCOPED_TRACE(testing::Message() << "stretch " << stretch);
            run.params.race_off = switches[k][stretch] == 'f' ? 1 : 0;
            for (double t = 200.0 * stretch + 1.0; t <= 200.0 * (stretch + 1); t += 1.0) {
                run_until(t);
                for (Element* e : {inv, net}) {
                    for (int pin = -e->inputs; pin <= e->outputs; ++pin) {
                        for (SignalProcess* s = elem_newest(e, pin); s; s = s->previous) places.insert(s);
                    }
                }
            }
            std::set<const SignalProcess*> processes;
            std::set<const TransitionRecord*> records;
            for (Element* e : {inv, net}) {
                for (int pin = -e->inputs; pin <= e->outputs; ++pin) {
                    for (SignalProcess* s = elem_newest(e, pin); s; s = s->previous) {
                        processes.insert(s);
                        for (const TransitionRecord* r = s->transition; r && r != run.root; r = r->cause) {
                            if (!tim_owns_record(s) || r != s->transition) records.insert(r);
                        }
                    }
                }
            }
            TimPoolUse use = tim_pool_use();
            EXPECT_EQ(use.processes, static_cast<int32_t>(processes.size()));
            EXPECT_EQ(use.records, static_cast<int32_t>(records.size()));
            EXPECT_EQ(tim_owns_record(elem_newest(inv, 1)), run.params.race_off != 0);
        }
        EXPECT_LE(places.size(), 12u);
        written[k] = records_of(1, 1);
    }
    ASSERT_GT(written[0].size(), 500u);
    for (int j = 1; j < 3; ++j) {
        SCOPED_TRACE(switches[j]);
        ASSERT_EQ(written[j].size(), written[0].size());
        for (size_t i = 0; i < written[0].size(); ++i) {
            ASSERT_EQ(fields_of(written[j][i]), fields_of(written[0][i])) << "record " << i;
        }
    }
}

// A run short of memory stops with the simulator's message, whichever of its allocations
// finds the heap exhausted: the pools' chunks, the tables by slot that grow with the
// records alive, the scheduler's index.
void stdout_to_stderr() { dup2(2, 1); }

TEST_F(Chains, ARunShortOfMemoryStopsWithItsMessageWhereverItRunsShort) {
    Element* inv = build_oscillator(50, false);
    int64_t before = mem_allocation_calls();
    drive(inv, 1, LEVEL_LOW, 0.0, 0.0);
    run_until(200.0);
    int64_t calls = mem_allocation_calls() - before;
    ASSERT_GE(calls, 10) << "the tables by slot grow several times";
    for (int64_t n = 1; n <= calls; ++n) {
        inv = build_oscillator(50, false);
        EXPECT_EXIT((stdout_to_stderr(), mem_enable_warnings(0), mem_fail_after(n), drive(inv, 1, LEVEL_LOW, 0.0, 0.0),
                     run_until(200.0)),
                    ::testing::ExitedWithCode(1), "Not enough memory. Cannot proceed.")
            << "the allocation call " << n << " of " << calls;
    }
}

}  // namespace
