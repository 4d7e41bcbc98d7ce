// The files of a run: the result file as the simulator writes and reads it back, and the
// statistics and message files with the end of a run's output.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/text.h"
#include "harness.h"
#include "simulation/common/result_file.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_result.h"
#include "testutil/testutil.h"

namespace {

using namespace simtest;

void stdout_to_stderr() { dup2(2, 1); }

QueueRecord record(int32_t cause, int32_t element, double time, float deviation) {
    QueueRecord q{};
    q.cause = cause;
    q.element = element;
    q.source_word = (1 << 23) | element;
    q.level_word = (1 << 28) | 3;
    q.output_pin = 1;
    q.level = 1;
    q.previous_level = 2;
    q.variance = deviation * deviation + 0.123456789f;
    q.delay_deviation = deviation;
    q.time = time;
    return q;
}

// Writes a transition as the timing does: the next record number, then the hook.
int32_t write(const QueueRecord& q) {
    SimRun& run = sim_run();
    run.counters.records += 1;
    run.hooks.write_result(run.hooks.result_context, run.counters.records, q);
    return run.counters.records;
}

// Writes `count` transitions in a line, each caused by the one before it (the first of an
// empty line by none), from three elements in turn, with times and deviations that vary by
// record; their numbers go to the end of `numbers`.
void write_line(std::vector<int32_t>& numbers, int count, float deviation_step = 0.00001f) {
    for (int k = 0; k < count; ++k) {
        numbers.push_back(write(record(numbers.empty() ? 0 : numbers.back(), 1 + k % 3, 10.0 + k * 1.3333333,
                                       0.7f + k * deviation_step)));
    }
}

// Writes `count` more transitions of element 2 after the line, at times far beyond it.
void write_after(std::vector<int32_t>& numbers, int count) {
    for (int k = 0; k < count; ++k) numbers.push_back(write(record(numbers.back(), 2, 99999.0 + k, 0.5f)));
}

// Asks for the history of each record numbered, in turn, into *held (each must be there).
void ask_history(const std::vector<int32_t>& numbers, std::vector<ResultHistory>* held) {
    for (int32_t n : numbers) {
        ResultHistory h{};
        ASSERT_TRUE(sim_result_history(n, &h)) << n;
        held->push_back(h);
    }
}

class RunFiles : public RunTest {
protected:
    void SetUp() override {
        fresh_run(3, 2);
        sim_set_design("demo");
        SimRun& run = sim_run();
        run.network_stamped = 1;
        text_copy(run.network_stamp, sizeof run.network_stamp, "1991-10-07,10:00:00");
        text_copy(run.stimuli_stamp, sizeof run.stimuli_stamp, "1991-10-06,09:30:15");
    }
    testutil::TempDir dir_{true};
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
};

TEST_F(RunFiles, NewResultFileHoldsItsBlankHeaderRecords) {
    testutil::write_file("demo.sir", std::string(5000, 'x'));   // an old result is emptied
    sim_result_create(RES_FORM_TEXT);
    EXPECT_EQ(sim_run().counters.records, 5);
    sim_result_close();
    EXPECT_EQ(testutil::read_file("demo.sir"), [] {
        std::string blank;
        for (int k = 0; k < 5; ++k) blank += std::string(80, ' ') + "\r\n";
        return blank;
    }());
    sim_result_create(RES_FORM_BINARY);
    EXPECT_EQ(sim_run().counters.records, 1);
    sim_result_close();
    EXPECT_EQ(testutil::read_file("demo.sir"), std::string(42, '\0'));
}

// Status 0 is written without a trailer; status 1 puts the trailer after the last record,
// and records written later take its place.
TEST_F(RunFiles, HeaderStatusAndTrailer) {
    sim_result_create(RES_FORM_TEXT);
    write(record(0, 1, 10.0, 1.0));
    elem_write_result_header(RES_STATUS_INITIAL);
    ResultFile f;
    ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
    EXPECT_EQ(f.records, 6);
    std::string first;
    ASSERT_TRUE(res_file_read_raw(f, 1, &first));
    EXPECT_EQ(first[79], '0');
    res_file_close(f);

    elem_write_result_header(RES_STATUS_SETTLED);
    ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
    EXPECT_EQ(f.records, 7);
    std::string trailer;
    ASSERT_TRUE(res_file_read_raw(f, 7, &trailer));
    EXPECT_EQ(trailer, " 0 0" + std::string(76, ' '));   // two connections
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    EXPECT_EQ(h.status, RES_STATUS_SETTLED);
    EXPECT_EQ(h.records, 6);
    EXPECT_EQ(h.connections, 2);
    res_file_close(f);

    write(record(6, 2, 20.0, 1.0));
    sim_result_close();
    ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
    QueueRecord q{};
    EXPECT_EQ(res_file_read(f, 7, &q), RES_DECODED);
    EXPECT_EQ(q.element, 2);
    res_file_close(f);
}

// The ring of the history begins small, at the first ask (no ring is kept before: most runs
// never read a record back). A walk that asks for an older record within the ring's limit
// widens it once: the records now in reach come back from the file in one pass, as the file
// holds them (the newest refilled and the oldest moved over included), and no later ask of
// them reads a record from the file.
TEST_F(RunFiles, HistoryWidensOnceForAnOlderRecordWithinItsLimit) {
    const int total = static_cast<int>(SIM_HISTORY_FIRST_RECORDS) + 5000;
    for (ResForm form : {RES_FORM_TEXT, RES_FORM_BINARY}) {
        SCOPED_TRACE(form == RES_FORM_TEXT ? "text" : "binary");
        fresh_run(3, 2);
        sim_set_design("demo");
        sim_result_limit_history(SIM_HISTORY_FIRST_RECORDS * 4);
        sim_result_create(form);
        std::vector<int32_t> numbers;
        write_line(numbers, total);
        EXPECT_EQ(sim_result_history_size(), 0u);
        const int oldest_kept = total - static_cast<int>(SIM_HISTORY_FIRST_RECORDS);
        std::vector<int32_t> asked = {numbers[4000], numbers[0], numbers[10], numbers[oldest_kept - 1],
                                      numbers[oldest_kept], numbers[total - 1]};
        std::vector<ResultHistory> back;
        ASSERT_NO_FATAL_FAILURE(ask_history(asked, &back));
        EXPECT_EQ(sim_result_history_refills(), 1);
        EXPECT_EQ(sim_result_history_size(), SIM_HISTORY_FIRST_RECORDS * 4);
        EXPECT_EQ(sim_result_file_reads(), 0);
        // Records written after the widening go into the wider ring beside the refilled ones.
        write_after(numbers, 3);
        asked.push_back(numbers.back());
        for (int32_t n : {asked[1], asked.back()}) {
            ResultHistory h{};
            ASSERT_TRUE(sim_result_history(n, &h)) << n;
            if (n == asked.back()) back.push_back(h);
        }
        EXPECT_EQ(sim_result_history_refills(), 1);
        EXPECT_EQ(sim_result_file_reads(), 0);
        elem_write_result_header(RES_STATUS_COMPLETE);
        sim_result_close();

        ResultFile f;
        ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
        ASSERT_EQ(back.size(), asked.size());
        for (size_t k = 0; k < asked.size(); ++k) {
            SCOPED_TRACE(asked[k]);
            QueueRecord q{};
            ASSERT_EQ(res_file_read(f, asked[k], &q), RES_DECODED);
            EXPECT_EQ(q.cause, back[k].cause);
            EXPECT_EQ(q.element, back[k].element);
            EXPECT_EQ(q.output_pin, back[k].output_pin);
            EXPECT_EQ(q.level, back[k].level);
            EXPECT_EQ(q.variance, back[k].variance);
            EXPECT_EQ(q.delay_deviation, back[k].delay_deviation);
        }
        res_file_close(f);
    }
}

// Begun when a chain is first cut, before any read, the ring holds the records written
// before as the file gives them back and keeps those written after: no read of them goes to
// the file.
TEST_F(RunFiles, HistoryBegunAtTheFirstCutHoldsTheRecordsWrittenBefore) {
    for (ResForm form : {RES_FORM_TEXT, RES_FORM_BINARY}) {
        SCOPED_TRACE(form == RES_FORM_TEXT ? "text" : "binary");
        fresh_run(3, 2);
        sim_set_design("demo");
        sim_result_create(form);
        std::vector<int32_t> numbers;
        write_line(numbers, 1000);
        EXPECT_EQ(sim_result_history_size(), 0u);
        sim_begin_history();
        EXPECT_EQ(sim_result_history_size(), SIM_HISTORY_FIRST_RECORDS);
        write_after(numbers, 10);
        const std::vector<int32_t> asked = {numbers.front(), numbers[999], numbers[1000], numbers.back()};
        std::vector<ResultHistory> held;
        ASSERT_NO_FATAL_FAILURE(ask_history(asked, &held));
        EXPECT_EQ(sim_result_file_reads(), 0);
        EXPECT_EQ(sim_result_history_refills(), 0);
        for (size_t k = 0; k < asked.size(); ++k) {
            SCOPED_TRACE(asked[k]);
            QueueRecord q{};
            ASSERT_TRUE(elem_read_queue_record(asked[k], &q));
            EXPECT_EQ(held[k].cause, q.cause);
            EXPECT_EQ(held[k].element, q.element);
            EXPECT_EQ(held[k].variance, q.variance);
            EXPECT_EQ(held[k].delay_deviation, q.delay_deviation);
        }
        sim_result_close();
    }
}

// Widened beyond four times at once (to hold the record asked for), then up to its limit,
// and wrapped round by the records written after each widening, the ring keeps giving what
// the file holds: across the seam between the records it moved over and those it read back,
// at its oldest and newest records, and past its limit record by record from the file.
TEST_F(RunFiles, WidenedHistoryWrapsRoundAndStaysEqualToTheFile) {
    const int64_t first = static_cast<int64_t>(SIM_HISTORY_FIRST_RECORDS);
    const int64_t limit = first * 16;
    struct Step {
        int64_t total;          // records written before the walk asks
        int64_t reach;          // how far back from the newest it asks
        int64_t size;           // the ring's size after the ask
        int64_t refills;        // widenings so far
        int64_t file_reads;     // records the ask takes from the file one by one
    };
    const Step steps[] = {
        {300000, 290000, first * 8, 1, 0},    // wider than four times: what the record needs
        {700000, 600000, limit, 2, 0},        // four times would pass the limit
        {1100000, limit, limit, 2, 0},        // the oldest record the full ring holds
        {1100000, limit + 1, limit, 2, 1},    // one older: from the file
    };
    auto same_as_file = [](int32_t number, const ResultHistory& h) {
        QueueRecord q{};
        ASSERT_TRUE(elem_read_queue_record(number, &q)) << number;
        EXPECT_EQ(q.cause, number - 1) << number;
        EXPECT_EQ(h.cause, q.cause) << number;
        EXPECT_EQ(h.element, q.element) << number;
        EXPECT_EQ(h.output_pin, q.output_pin) << number;
        EXPECT_EQ(h.level, q.level) << number;
        EXPECT_EQ(h.variance, q.variance) << number;
        EXPECT_EQ(h.delay_deviation, q.delay_deviation) << number;
    };
    for (ResForm form : {RES_FORM_TEXT, RES_FORM_BINARY}) {
        SCOPED_TRACE(form == RES_FORM_TEXT ? "text" : "binary");
        fresh_run(3, 2);
        sim_set_design("demo");
        sim_result_limit_history(static_cast<size_t>(limit));
        sim_result_create(form);
        const int32_t base = sim_run().counters.records;
        int32_t newest = base;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.reach);
            for (; newest - base < step.total; ++newest) {
                int k = newest - base;
                write(record(newest, 1 + k % 5, 10.0 + k * 0.37, 0.5f + static_cast<float>(k % 977) * 0.001f));
            }
            // A ring not begun yet begins at its first size, filled from the file.
            const int32_t before =
                static_cast<int32_t>(std::max(sim_result_history_size(), SIM_HISTORY_FIRST_RECORDS));
            const int64_t reads = sim_result_file_reads();
            const int32_t number = static_cast<int32_t>(newest - step.reach + 1);
            ResultHistory asked{};
            ASSERT_TRUE(sim_result_history(number, &asked));
            EXPECT_EQ(static_cast<int64_t>(sim_result_history_size()), step.size);
            EXPECT_EQ(sim_result_history_refills(), step.refills);
            EXPECT_EQ(sim_result_file_reads() - reads, step.file_reads);

            // Records the ring holds now: asked again with no file read, then set beside the file.
            const int32_t oldest = static_cast<int32_t>(std::max<int64_t>(base + 1, newest - step.size + 1));
            std::vector<int32_t> numbers = {oldest, newest};
            if (before < step.size) {   // where what was moved over meets what was read back
                numbers.push_back(newest - before);
                numbers.push_back(newest - before + 1);
            }
            if (step.file_reads == 0) numbers.push_back(number);
            for (int32_t n = oldest; n <= newest; n += 997) numbers.push_back(n);
            std::vector<ResultHistory> held;
            ASSERT_NO_FATAL_FAILURE(ask_history(numbers, &held));
            EXPECT_EQ(sim_result_history_refills(), step.refills);
            EXPECT_EQ(sim_result_file_reads() - reads, step.file_reads);
            same_as_file(number, asked);
            for (size_t k = 0; k < numbers.size(); ++k) same_as_file(numbers[k], held[k]);
        }
        sim_result_close();
    }
}

// The history read back is the record as the file holds it (the text form its printed
// precision), whether it comes from memory or from the file. A run with race calculations
// on keeps every record of this one in memory; with a history of 1024 records the older
// ones come from the file, each time they are asked for.
TEST_F(RunFiles, HistoryEqualsTheFileAndRecentRecordsNeedNoFileRead) {
    for (ResForm form : {RES_FORM_TEXT, RES_FORM_BINARY}) {
        for (size_t limit : {size_t{0}, size_t{1024}}) {
            SCOPED_TRACE(std::string(form == RES_FORM_TEXT ? "text " : "binary ") + std::to_string(limit));
            fresh_run(3, 2);
            sim_set_design("demo");
            if (limit) sim_result_limit_history(limit);
            sim_result_create(form);
            std::vector<int32_t> numbers;
            write_line(numbers, 3000, 0.001f);
            std::vector<int32_t> asked = {numbers[0], numbers[100], numbers[2500], numbers[2900], numbers[2999]};
            std::vector<ResultHistory> back;
            ASSERT_NO_FATAL_FAILURE(ask_history(asked, &back));
            EXPECT_EQ(sim_result_file_reads(), limit ? 2 : 0);
            ResultHistory again{};
            ASSERT_TRUE(sim_result_history(numbers[100], &again));
            EXPECT_EQ(sim_result_file_reads(), limit ? 3 : 0);
            ResultHistory none{};
            EXPECT_FALSE(sim_result_history(numbers.back() + 1, &none));
            EXPECT_FALSE(sim_result_history(1, &none));   // a header record
            elem_write_result_header(RES_STATUS_COMPLETE);
            sim_result_close();

            ResultFile f;
            ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
            for (size_t k = 0; k < asked.size(); ++k) {
                QueueRecord q{};
                ASSERT_EQ(res_file_read(f, asked[k], &q), RES_DECODED);
                EXPECT_EQ(q.cause, back[k].cause);
                EXPECT_EQ(q.element, back[k].element);
                EXPECT_EQ(q.output_pin, back[k].output_pin);
                EXPECT_EQ(q.level, back[k].level);
                EXPECT_EQ(q.variance, back[k].variance) << asked[k];
                EXPECT_EQ(q.delay_deviation, back[k].delay_deviation) << asked[k];
            }
            res_file_close(f);
        }
    }
}

// A run that a fatal error stops keeps what it wrote, under a header of status 0 or 1.
TEST_F(RunFiles, FatalEndLeavesTheRecordsWrittenSoFar) {
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            sim_result_create(RES_FORM_TEXT);
            write(record(0, 1, 10.0, 1.0));
            elem_write_result_header(RES_STATUS_SETTLED);
            write(record(6, 2, 20.0, 1.0));
            write(record(7, 3, 30.0, 1.0));
            sim_error_procedure("SQS Empty");
        },
        ::testing::ExitedWithCode(1), "SQS Empty");
    ResultFile f;
    ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    EXPECT_EQ(h.status, RES_STATUS_SETTLED);
    QueueRecord q{};
    EXPECT_EQ(res_file_read(f, 8, &q), RES_DECODED);
    EXPECT_EQ(q.element, 3);
    res_file_close(f);
}

const char* const kMessageHeader =
    "File created by TALVEK 2.0\r\n\r\n"
    "Simulation done: 1991-10-08,13:53:39\r\n"
    "Based on: demo.xr 1991-10-07,10:00:00\r\n"
    "          demo.sti 1991-10-06,09:30:15\r\n\r\n";

TEST_F(RunFiles, MessageFileIsCreatedWithItsHeaderOnTheFirstMessage) {
    sim_message_file_open();
    EXPECT_FALSE(testutil::file_exists("demo.mes"));
    sim_message("** WARNING **  Simulation started from an unstable state,\n");
    sim_message("%s", "               possibly due to open inputs.\n");
    sim_message_file_close();
    EXPECT_EQ(testutil::read_file("demo.mes"), std::string(kMessageHeader) +
                                                   "** WARNING **  Simulation started from an unstable state,\r\n"
                                                   "               possibly due to open inputs.\r\n");
    // A network file without the stamp names the old program.
    sim_run().network_stamped = 0;
    text_copy(sim_run().network_stamp, sizeof sim_run().network_stamp, "OLD NETWORK");
    sim_message_file_open();
    sim_message("x\n");
    sim_message_file_close();
    EXPECT_EQ(testutil::read_file("demo.mes").substr(0, 87),
              "File created by TALVEK vers II.4.0 1986-08-18\r\n\r\n"
              "Simulation done: 1991-10-08,13:53:39\r\n");
}

int g_final_reports = 0;
void final_report(Element* e) {
    ++g_final_reports;
    elem_report_warning(e, "final words");
}

// The end of the output: the final reports come first, so that what they write reaches
// the message file (which is then closed, not emptied) and what they count reaches the
// statistics; connections without a transition at their first receiver are named.
TEST_F(RunFiles, StatisticsComeAfterTheFinalReports) {
    SimRun& run = sim_run();
    Element* ic = make_element("REP", 1, 2, 0, true, nullptr, "U1", "T");
    ic->cls->final_report = final_report;
    Element* a = make_element("ZTTL", 2, 0, 1, false, nullptr, "A", "CONNECTION");
    Element* b = make_element("ZTTL", 3, 0, 1, false, nullptr, "B", "CONNECTION");
    link(a, 1, ic, -1);
    link(b, 1, ic, -2);
    drive(a, 1, LEVEL_HIGH, 5.0, 0.0);   // A reaches U1 at 5.0; B never does
    run.start_time = 100.0;
    run_until(200.0);
    run.counters.transitions = 7;
    run.counters.to_x = 3;
    run.counters.errors = 2;
    run.counters.corrections = 4;
    run.counters.notes = 5;
    run.stimuli_status = SIM_STIMULI_FAILED;
    run.stimuli_error_line = 12;
    run.stimuli_error_time = 250.5;
    g_final_reports = 0;
    sim_result_create(RES_FORM_TEXT);
    sim_message_file_open();
    sim_statistics_create();
    sim_message("\n**ERROR**  earlier\n");
    elem_write_statistics();
    EXPECT_EQ(g_final_reports, 1);
    EXPECT_EQ(testutil::read_file("demo.sta"),
              "LAST ACCESS: 1991-10-08,13:53:39 TALVEK 2.0\r\n"
              "Statistics about this simulation run\r\n"
              "Number of IC = 1\r\n"
              "Number of connections = 2\r\n"
              "Total of 1 were never initiated: B  \r\n"
              "Number of transitions = 7\r\n"
              "and of these 3 went to an undefined X-state.\r\n"
              "Number of error messages = 2\r\n"
              "Number of warnings = 1\r\n"
              "Number of corrections = 4\r\n"
              "Number of notes given = 5\r\n"
              "Stimuli error at line: 12 ----- simulation ended at time: 250.5\r\n");
    EXPECT_EQ(testutil::read_file("demo.mes"),
              std::string(kMessageHeader) + "\r\n**ERROR**  earlier\r\n\r\n**WARNING**  final words" +
                  "             time=        100.0 IC=U1 pin= 0\r\n");
    // A message after the end is added to the file, not written over it.
    sim_message("late\n");
    sim_message_file_close();
    std::string mes = testutil::read_file("demo.mes");
    EXPECT_EQ(mes.substr(mes.size() - 6), "late\r\n");
    EXPECT_EQ(mes.find("File created"), 0u);
    EXPECT_EQ(mes.find("File created", 1), std::string::npos);

    ResultFile f;
    ASSERT_EQ(res_file_open(f, "demo.sir"), RES_OPENED);
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    EXPECT_EQ(h.status, RES_STATUS_COMPLETE);
    EXPECT_EQ(h.transitions, 7);
    res_file_close(f);
}

// The rule for initiated connections: a transition of the net that has taken place at its
// pin 1 (towards the first receiver, or at the pin itself when it has none); a pending one
// does not count, nor does a transition at another receiver, and a net whose newest
// transition is still pending stays initiated by the one before.
TEST_F(RunFiles, ConnectionsInitiatedAtTheirPinOne) {
    fresh_run(6, 5);
    Element* ic = make_element("RCV", 1, 2, 0, true, nullptr, "U1", "T");
    Element* a = make_element("ZTTL", 2, 0, 1, false, nullptr, "A", "CONNECTION");
    Element* b = make_element("ZTTL", 3, 0, 2, false, nullptr, "B", "CONNECTION");
    Element* c = make_element("ZTTL", 4, 0, 1, false, nullptr, "C", "CONNECTION");
    Element* d = make_element("ZTTL", 5, 0, 1, false, nullptr, "D", "CONNECTION");
    Element* e = make_element("ZTTL", 6, 0, 1, false, nullptr, "E", "CONNECTION");
    for (Element* n : {a, b, c, d, e}) n->net_code = 1;
    link(a, 1, ic, -1);
    link(b, 2, ic, -2);                    // B's pin 1 has no receiver, its pin 2 has
    drive(a, 1, LEVEL_LOW, 1.0, 0.0);      // A: towards its receiver
    drive(b, 2, LEVEL_LOW, 1.0, 0.0);      // B: only at its second receiver
    drive(c, 1, LEVEL_HIGH, 1.0, 0.0);     // C: its own pin 1
    drive(d, 1, LEVEL_HIGH, 100.0, 0.0);   // D: still pending at the end
    drive(e, 1, LEVEL_HIGH, 1.0, 0.0);     // E: one taken place, the next one pending
    run_until(10.0);
    drive(e, 1, LEVEL_LOW, 100.0, 0.0);
    run_until(50.0);
    ASSERT_NE(elem_newest(e, 1), nullptr);
    EXPECT_TRUE(tim_is_pending(elem_newest(e, 1)));
    std::vector<std::string> names;
    EXPECT_EQ(sim_connections_not_initiated(&names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "D"}));
}

// A single-driver net without connection delay gets no transition of its own (its
// driver's is handed on to its receivers): it is initiated by its driver's output, unless
// it is CMOS, which sees every transition itself. With a connection delay, or as a wired
// net, only its own pin counts, and a driver's transition that has reached the net without
// being passed on yet does not.
TEST_F(RunFiles, ANetPassedStraightThroughIsInitiatedByItsDriver) {
    struct Case {
        const char* model;
        int net_code;
        bool cmos;
        double connection_delay;
        bool driver_moved;
        int expected;
    };
    const Case cases[] = {
        {"ZTTL", 1, false, 0.0, true, 0},  {"ZECL", 1, false, 0.0, true, 0},
        {"ZTTL", 1, false, 0.0, false, 1}, {"ZCMOS", 1, true, 0.0, true, 1},
        {"ZTTL", 1, false, 2.0, true, 1},  {"ZWTTL", 3, false, 0.0, true, 1},
    };
    for (const Case& k : cases) {
        fresh_run(2, 1);
        sim_run().params.connection_delay = k.connection_delay;
        Element* ic = make_element("DRV", 1, 0, 1, true, nullptr, "U1", "T");
        Element* n = make_element(k.model, 2, 1, 1, false, nullptr, "N", "CONNECTION");
        n->net_code = static_cast<int16_t>(k.net_code);
        n->net_cmos = k.cmos ? 1 : 0;
        link(ic, 1, n, -1);
        if (k.driver_moved) drive(ic, 1, LEVEL_HIGH, 1.0, 0.0);
        run_until(10.0);
        EXPECT_EQ(sim_connections_not_initiated(nullptr), k.expected) << k.model << " " << k.connection_delay;
        sim_reset_for_tests();
    }
}

}  // namespace
