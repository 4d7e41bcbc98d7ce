// The network builder on a small hand-built design (tests/fixtures/simulation/network):
// two inverters U1 and U3 of type INV (!!!!!") and a NAND U2 of type NAND2 (!!!!!#), all
// of the GATE model; nets IN (driven by the stimuli, received by U1 and U2), W
// (wired: U1 and U3 drive it, nothing receives it), OUT (U2 drives it) and the supplies
// VCC (to U2's second input) and GND (to U3's input).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/mem.h"
#include "harness.h"
#include "simulation/common/result_file.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/models/gate.h"
#include "simulation/simulator/models/models.h"
#include "stimuli_fixture.h"
#include "testutil/testutil.h"

namespace {

const char* const kFiles[] = {"nets.xr", "nets.par", "nets.pin", "nets.et", "nets.ed"};

std::string g_console;
// Records that the run read back from its result file, from memory or from the file.
int g_read_backs = 0;
int (*g_read_result)(void*, int32_t, ResultHistory*) = nullptr;
int counted_read(void* context, int32_t record, ResultHistory* out) {
    ++g_read_backs;
    return g_read_result(context, record, out);
}
void capture_console(const char* text) { g_console += text; }
void control_waits(Process*) { sqs_hold(1e12); }
void stdout_to_stderr() { dup2(2, 1); }

class NetworkBuild : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kFiles) {
            testutil::write_file(name, testutil::read_file(testutil::fixture(std::string("simulation/network/") + name)));
        }
        start_run();
        sim_models_install();
    }
    void TearDown() override {
        sim_reset_for_tests();
    }

    static void start_run() {
        sim_reset_for_tests();
        SimParameters& p = sim_run().params;
        p.total_time = 400.0;
        p.confidence = 2.0;
        p.connection_delay = 1.0;
        p.queue_length = 50;
        sim_derive_parameters(p);
        sim_run().hooks.console = capture_console;
        g_console.clear();
        tim_init();
        simtest::forget_stopper();
        sim_set_design("nets");
    }

    static void build() {
        XrParsed xr;
        nbld_open_network(&xr);
        nbld_build_network(&xr, control_waits);
    }

    // Replaces the first `from` in a file of the design.
    static void edit(const char* name, const std::string& from, const std::string& to) {
        std::string text = testutil::read_file(name);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        testutil::write_file(name, text);
    }

    // Settles, starts the stimuli at 500, runs to 900 and ends the run's output as the run
    // control does.
    static void run_design(ResForm form, bool unmark_loop_free = false) {
        sim_result_create(form);
        sim_message_file_open();
        sim_statistics_create();
        build();
        if (unmark_loop_free) {
            for (int32_t i = 1; i <= sim_run().element_count + 1; ++i) sim_element(i)->loop_free = 0;
        }
        g_read_backs = 0;
        g_read_result = sim_run().hooks.read_result;
        sim_run().hooks.read_result = counted_read;
        elem_write_result_header(RES_STATUS_INITIAL);
        simtest::run_until(500.0);
        sim_run().start_time = sqs_now();
        elem_write_result_header(RES_STATUS_SETTLED);
        sim_run().current_pin = 0;
        elem_evaluate(sim_element(sim_run().element_count + 1));
        simtest::run_until(900.0);
        elem_write_statistics();
        sim_result_close();
    }

    testutil::TempDir dir_{true};
};

void expect_link(Element* a, int pin_a, Element* b, int pin_b) {
    ASSERT_TRUE(elem_has_pin(a, pin_a));
    EXPECT_EQ(a->peer_element[elem_pin_index(a, pin_a)], b) << a->instance_name << " " << pin_a;
    EXPECT_EQ(a->peer_pin[elem_pin_index(a, pin_a)], pin_b) << a->instance_name << " " << pin_a;
    if (!b) return;
    EXPECT_EQ(b->peer_element[elem_pin_index(b, pin_b)], a) << b->instance_name << " " << pin_b;
    EXPECT_EQ(b->peer_pin[elem_pin_index(b, pin_b)], pin_a) << b->instance_name << " " << pin_b;
}

TEST_F(NetworkBuild, BuildsEveryElementPinAndParameter) {
    build();
    EXPECT_EQ(g_console, "Building network (OK)\n");
    SimRun& run = sim_run();
    EXPECT_EQ(run.element_count, 8);
    EXPECT_EQ(run.connection_count, 5);
    EXPECT_EQ(run.ic_count, 3);
    EXPECT_EQ(run.network_stamped, 1);
    EXPECT_STREQ(run.network_stamp, "1991-10-08,13:50:00");
    EXPECT_STREQ(run.stimuli_stamp, "1991-10-08,13:45:00");

    struct Expected {
        const char* instance;
        const char* type;
        const char* model;
        int inputs;
        int outputs;
        int net_code;
    };
    const Expected expected[] = {
        {"U1", "INV", "GATE", 1, 1, 0},         {"U2", "NAND2", "GATE", 2, 1, 0},
        {"U3", "INV", "GATE", 1, 1, 0},         {"IN", "CONNECTION", "ZTTL", 1, 2, 1},
        {"W", "CONNECTION", "ZWTTL", 2, 1, 3},  {"OUT", "CONNECTION", "ZTTL", 1, 1, 1},
        {"VCC", "CONNECTION", "ZTTL", 0, 1, 3}, {"GND", "CONNECTION", "ZTTL", 0, 1, 3},
        {"GEN", "GEN", "STIMGEN", 0, 1, 0},
    };
    Element* e[10] = {};
    for (int i = 1; i <= 9; ++i) {
        const Expected& x = expected[i - 1];
        e[i] = sim_element(i);
        ASSERT_NE(e[i], nullptr) << i;
        EXPECT_EQ(e[i]->number, i);
        EXPECT_STREQ(e[i]->instance_name, x.instance);
        EXPECT_STREQ(e[i]->type_name, x.type);
        EXPECT_STREQ(e[i]->cls->model_name, x.model);
        EXPECT_EQ(e[i]->inputs, x.inputs) << x.instance;
        EXPECT_EQ(e[i]->outputs, x.outputs) << x.instance;
        EXPECT_EQ(e[i]->net_code, x.net_code) << x.instance;
        EXPECT_EQ(e[i]->net_cmos, 0);
    }
    // Links: drivers on the connections' negative pins, receivers on the positive ones;
    // the stimulus of IN is linked by the stimuli element to IN's free driver pin.
    expect_link(e[4], -1, e[9], 1);
    expect_link(e[4], 1, e[1], -1);
    expect_link(e[4], 2, e[2], -1);
    expect_link(e[5], -1, e[1], 1);
    expect_link(e[5], -2, e[3], 1);
    expect_link(e[5], 1, nullptr, 0);   // a connection without receivers keeps a pin 1
    expect_link(e[6], -1, e[2], 1);
    expect_link(e[7], 1, e[2], -2);
    expect_link(e[8], 1, e[3], -1);

    // Types from the parameter and pin groups.
    ComponentType* inv = e[1]->component_type;
    ComponentType* nand = e[2]->component_type;
    ASSERT_NE(inv, nullptr);
    ASSERT_NE(nand, nullptr);
    EXPECT_EQ(e[3]->component_type, inv);
    EXPECT_EQ(inv->delay_rows, 1);
    EXPECT_EQ(inv->delay_columns, 2);
    EXPECT_FLOAT_EQ(inv->mean_table[0], 9.0f);
    EXPECT_FLOAT_EQ(inv->mean_table[1], 10.0f);
    EXPECT_FLOAT_EQ(inv->deviation_table[0], 1.5f);
    EXPECT_FLOAT_EQ(inv->deviation_table[1], 1.25f);
    EXPECT_FLOAT_EQ(inv->rising_c0, 0.4f);
    EXPECT_FLOAT_EQ(inv->falling_c1, 0.01f);
    EXPECT_FLOAT_EQ(inv->timing_matrix[0 * 4 + 1], 0.5f);
    EXPECT_FLOAT_EQ(inv->timing_matrix[1 * 4 + 0], 0.5f);
    EXPECT_FLOAT_EQ(inv->min_pulse_width, 5.0f);
    EXPECT_FLOAT_EQ(inv->min_pulse_variance, 0.5f);
    EXPECT_FLOAT_EQ(inv->race_margin, 1.0f);
    EXPECT_FLOAT_EQ(inv->falling_factor, 1.0f);
    EXPECT_STREQ(inv->pin_names[inv->inputs - 1], "A");
    EXPECT_STREQ(inv->pin_names[inv->inputs + 1], "Y");
    EXPECT_EQ(inv->input_loads[1], 7);
    EXPECT_EQ(inv->output_loads[1], 20);
    EXPECT_EQ(e[1]->cls->open_input_level(e[1], -1), 1);
    EXPECT_EQ(e[1]->cls->output_type(e[1], 1), 1);
    EXPECT_FLOAT_EQ(nand->mean_table[0], 12.0f);
    EXPECT_FLOAT_EQ(nand->deviation_table[1], 1.0f);
    EXPECT_STREQ(nand->pin_names[nand->inputs - 2], "B");
    EXPECT_EQ(nand->input_loads[2], 5);
    EXPECT_EQ(nand->output_loads[1], 15);
    EXPECT_EQ(e[2]->cls->output_type(e[2], 1), 0);

    // Model parameters: U1's entry names U3 too, which shares U1's gate function.
    auto* u1 = static_cast<Gate*>(e[1]);
    const GateFunction* inverter = u1->function;
    ASSERT_NE(inverter, nullptr);
    EXPECT_EQ(static_cast<Gate*>(e[3])->function, inverter);
    EXPECT_EQ(inverter->outputs, 1);
    EXPECT_EQ(inverter->output_inverted, 1);
    EXPECT_EQ(inverter->logic_count[0], 1);
    EXPECT_EQ(inverter->rows[0], 1);
    EXPECT_EQ(inverter->rows[1], -1);
    const GateFunction* nand2 = static_cast<Gate*>(e[2])->function;
    ASSERT_NE(nand2, nullptr);
    EXPECT_NE(nand2, inverter);
    EXPECT_EQ(nand2->logic_count[0], 2);
    EXPECT_EQ(nand2->rows[2], -2);

    // Driver type of the wired net: both drivers' output type 1 (wired AND); its strengths.
    auto* w = static_cast<NetElement*>(e[5]);
    EXPECT_EQ(w->driver_type, 1);
    EXPECT_EQ(w->has_drivers, 1);
    EXPECT_EQ(w->strength[1], 2);
    EXPECT_EQ(w->strength[2], 2);

    // Loads: IN receives U1 (7) and U2 (5); spread sqrt((0.1 x 7)^2 + (0.1 x 5)^2) / 12.
    EXPECT_EQ(e[4]->total_load, 12);
    EXPECT_NEAR(e[4]->load_spread, std::sqrt(0.49 + 0.25) / 12.0, 1e-6);
    EXPECT_EQ(e[7]->total_load, 5);
    EXPECT_NEAR(e[7]->load_spread, 0.1, 1e-6);
    EXPECT_EQ(e[8]->total_load, 7);
    EXPECT_EQ(e[5]->total_load, 0);
    EXPECT_EQ(e[5]->load_spread, 0.0f);

    // The supplies have their levels scheduled at 0.01 on pin 0, as transitions of their own.
    simtest::run_until(0.5);
    EXPECT_EQ(elem_pin_level(e[7], 0), LEVEL_HIGH);
    EXPECT_EQ(elem_pin_level(e[8], 0), LEVEL_LOW);
    // Two initial transitions and the two they start on the supply nets' pin 1.
    EXPECT_EQ(run.transition_counter, 4u);
    simtest::run_until(2.0);
    EXPECT_EQ(elem_pin_level(e[2], -2), LEVEL_HIGH);
    EXPECT_EQ(elem_pin_level(e[3], -1), LEVEL_LOW);
}

// An open input starts at its type's open-input level: U1's input A has level 1 in the pin
// file; with IN unlinked from it, U1 drives W from that level.
TEST_F(NetworkBuild, OpenInputsStartAtTheirTypesLevel) {
    edit("nets.xr", " 4 0 0 1 -1 2 -1", " 4 0 0 2 -1 0 0");
    build();
    Element* u1 = sim_element(1);
    expect_link(u1, -1, nullptr, 0);
    simtest::run_until(0.5);
    EXPECT_EQ(elem_pin_level(u1, -1), LEVEL_HIGH);
}

// Library files and a network file written without the "LAST ACCESS: " record: the pin
// file's entries then have no count of entry records, and the network's first line is its
// stamp as it stands.
TEST_F(NetworkBuild, FilesWithoutTheStampRecordBuildToo) {
    auto record = [](const std::string& text) {
        std::string r = text;
        r.resize(80, ' ');
        return r + "\r\n";
    };
    testutil::write_file("nets.pin",
                         record(" 3 9") + record("!!!!!\" 4") + record("!!!!!# 6") + record("%!!!!!\"") +
                             record(" 1 1 0 0 1 1 # TTL  -1 0 A 1 # 1 # #, # # # 7 #; 1 0 Y 2 # 1 # #, # # # 20 #;") +
                             record("%!!!!!#") +
                             record(" 2 1 0 0 2 1 # TTL  -1 0 A 1 # # # #, # # # # #; -2 0 B 2 # # # #, # # # # #;") +
                             record(" 3 0 Y 3 # # # #, # # # # #;") + record("%&"));
    edit("nets.xr", "LAST ACCESS: 1991-10-08,13:50:00", "  NETWORK OF 1986  ");
    build();
    EXPECT_EQ(sim_run().network_stamped, 0);
    EXPECT_STREQ(sim_run().network_stamp, "NETWORK OF 1986");
    ComponentType* nand = sim_element(2)->component_type;
    ASSERT_NE(nand, nullptr);
    EXPECT_STREQ(nand->pin_names[nand->inputs - 2], "B");
    EXPECT_EQ(sim_element(1)->component_type->input_loads[1], 7);
}

// The stimuli input is the one the stimuli connection file's model names, whatever else
// lies beside it: STIMGEN takes the .ed, STIMULI the .sif.
TEST_F(NetworkBuild, StimuliInputIsTheOneTheConnectionFileNames) {
    testutil::write_file("nets.sif", "not a stimuli program");
    build();
    EXPECT_STREQ(sim_element(9)->cls->model_name, "STIMGEN");

    start_run();
    testutil::write_file("nets.ed", "not a description\r\nO9 9\r\n");
    testutil::write_file("nets.et", "1991-10-08,13:45:00\r\n%STIMULI DATA\r\nSTIMULI GEN 0 1\r\n"
                                    "%STIMULI CONNECTIONS\r\n0 1\r\n1 IN x\r\n");
    stimtest::write_bytes("nets.sif", stimtest::program({stimtest::signal("IN", 1.5f, 1)},
                                                        {stimtest::procedure("STIMULI", {stimtest::assign("IN", "1", "0", 2)})}));
    build();
    Element* stimuli = sim_element(9);
    EXPECT_STREQ(stimuli->cls->model_name, "STIMULI");
    expect_link(sim_element(4), -1, stimuli, 1);
}

const char* const kStatistics =
    "LAST ACCESS: 1991-10-08,13:53:39 TALVEK 2.0\r\n"
    "Statistics about this simulation run\r\n"
    "Number of IC = 3\r\n"
    "Number of connections = 5\r\n"
    "All connections initiated.\r\n"
    "Number of transitions = 12\r\n"
    "None of these  went to an undefined X-state.\r\n"
    "No error messages.\r\n"
    "No warnings.\r\n"
    "No corrections.\r\n"
    "No notes.\r\n";

// The run worked by hand (connection delay 1.0): supplies at 0.01 and their nets at 1.01;
// U3 goes to 1 at 1.01 + 9.0 - 4 x ((-4 + 8) x 0.02 + 0.4) = 8.09 (its wired net W has no
// receivers, so the load term of its own load 20 shortens the delay). The stimuli drive IN
// to 0 at 500, 1 at 610, 0 at 710; IN follows 1.0 later; U1 follows with 7.08 (rising) or
// 9.04 (falling), U2 with 10.32 or 10.01; W and OUT 1.0 after them. Twelve transitions are
// counted (those of ICs, the stimuli and the initial levels, not of connections); 23
// records follow the 5 header records.
TEST_F(NetworkBuild, RunWritesTheHandWorkedResultAndStatistics) {
    testutil::ScopedEnv clock("CAE_CLOCK", testutil::kFixedClock);
    run_design(RES_FORM_TEXT);
    EXPECT_EQ(testutil::read_file("nets.sta"), kStatistics);
    EXPECT_FALSE(testutil::file_exists("nets.mes"));   // nothing to report

    ResultFile f;
    ASSERT_EQ(res_file_open(f, "nets.sir"), RES_OPENED);
    EXPECT_EQ(f.form, RES_FORM_TEXT);
    ResultHeader h;
    ASSERT_TRUE(res_file_header(f, &h));
    EXPECT_EQ(h.status, RES_STATUS_COMPLETE);
    EXPECT_EQ(h.records, 28);
    EXPECT_EQ(h.transitions, 12);
    EXPECT_EQ(h.to_x, 0);
    EXPECT_EQ(h.connections, 5);
    EXPECT_EQ(h.connection_delay, 1);
    EXPECT_DOUBLE_EQ(h.start_time, 500.0);
    EXPECT_DOUBLE_EQ(h.current_time, 900.0);
    EXPECT_EQ(h.design, "nets");
    EXPECT_EQ(h.network_stamp, "1991-10-08,13:50:00");
    EXPECT_EQ(h.stimuli_stamp, "1991-10-08,13:45:00");
    // The trailer after the last record: five connections.
    std::string trailer;
    ASSERT_TRUE(res_file_read_raw(f, 29, &trailer));
    EXPECT_EQ(trailer, " 0 0 0 0 0" + std::string(70, ' '));

    struct Row {
        int32_t record;
        int32_t cause;
        int32_t element;
        int pin;
        int trigger;
        int level;
        int previous;
        double time;
    };
    const Row rows[] = {
        {6, 0, 0, 0, 0, 1, 2, 0.01},          // VCC's level on its pin 0
        {7, 0, 0, 0, 0, 0, 2, 0.01},          // GND's
        {8, 0, 7, 1, 0, 1, 2, 1.01},          // VCC to U2
        {9, 0, 8, 1, 0, 0, 2, 1.01},          // GND to U3
        {10, 9, 3, 1, -1, 1, 2, 8.09},        // U3 drives W
        {11, 0, 9, 1, 0, 0, 2, 500.0},        // the stimuli drive IN to 0
        {12, 11, 4, 1, -1, 0, 2, 501.0},      // IN reaches U1 and U2
        {13, 12, 1, 1, -1, 1, 2, 508.08},     // U1
        {14, 13, 5, 1, -1, 1, 2, 509.08},     // W: both drivers 1
        {15, 12, 2, 1, -1, 1, 2, 511.32},     // U2
        {16, 15, 6, 1, -1, 1, 2, 512.32},     // OUT
        {17, 0, 9, 1, 0, 1, 0, 610.0},
        {18, 17, 4, 1, -1, 1, 0, 611.0},
        {19, 18, 1, 1, -1, 0, 1, 620.04},
        {20, 18, 2, 1, -1, 0, 1, 621.01},
        {21, 19, 5, 1, -1, 0, 1, 621.04},     // W: 0 wins (wired AND)
        {22, 20, 6, 1, -1, 0, 1, 622.01},
        {28, 27, 6, 1, -1, 1, 0, 722.32},
    };
    for (const Row& r : rows) {
        QueueRecord q{};
        ASSERT_EQ(res_file_read(f, r.record, &q), RES_DECODED) << r.record;
        EXPECT_EQ(q.cause, r.cause) << r.record;
        EXPECT_EQ(q.element, r.element) << r.record;
        EXPECT_EQ(q.output_pin, r.pin) << r.record;
        EXPECT_EQ(q.trigger_pin, r.trigger) << r.record;
        EXPECT_EQ(q.level, r.level) << r.record;
        EXPECT_EQ(q.previous_level, r.previous) << r.record;
        EXPECT_NEAR(q.time, r.time, 1e-4) << r.record;
        EXPECT_EQ(static_cast<uint32_t>(q.record_word) & 0x7FFFFu, static_cast<uint32_t>(r.record)) << r.record;
    }
    // U1's transition at 508.08: its delay's deviation 1.5 and the variance of IN's (the
    // stimuli start with a deviation of sqrt(0.001)) added to its square.
    QueueRecord u1{};
    ASSERT_EQ(res_file_read(f, 13, &u1), RES_DECODED);
    EXPECT_FLOAT_EQ(u1.delay_deviation, 1.5f);
    EXPECT_NEAR(u1.variance, 2.251f, 1e-5);
    res_file_close(f);
}

// The same run in the binary form gives the same records, field for field (the text form
// rounds its reals to the printed decimals).
TEST_F(NetworkBuild, BinaryRunGivesTheSameRecords) {
    run_design(RES_FORM_TEXT);
    ResultFile text;
    ASSERT_EQ(res_file_open(text, "nets.sir"), RES_OPENED);
    std::vector<QueueRecord> from_text;
    for (int32_t n = RES_TEXT_FIRST_TRANSITION; n <= 28; ++n) {
        QueueRecord q{};
        ASSERT_EQ(res_file_read(text, n, &q), RES_DECODED);
        from_text.push_back(q);
    }
    res_file_close(text);

    start_run();
    run_design(RES_FORM_BINARY);
    ResultFile binary;
    ASSERT_EQ(res_file_open(binary, "nets.sir"), RES_OPENED);
    EXPECT_EQ(binary.form, RES_FORM_BINARY);
    EXPECT_EQ(binary.records, 24);   // the header and 23 transitions; no trailer
    ResultHeader h;
    ASSERT_TRUE(res_file_header(binary, &h));
    EXPECT_EQ(h.records, 24);
    EXPECT_EQ(h.transitions, 12);
    for (size_t k = 0; k < from_text.size(); ++k) {
        QueueRecord q{};
        int32_t n = RES_BINARY_FIRST_TRANSITION + static_cast<int32_t>(k);
        ASSERT_EQ(res_file_read(binary, n, &q), RES_DECODED);
        const QueueRecord& t = from_text[k];
        // Cause numbers count the header records of each form.
        EXPECT_EQ(q.cause == 0 ? 0 : q.cause + 4, t.cause) << n;
        EXPECT_EQ(q.source_word, t.source_word) << n;
        EXPECT_EQ(q.level_word, t.level_word) << n;
        EXPECT_EQ(q.element, t.element) << n;
        EXPECT_EQ(q.output_pin, t.output_pin) << n;
        EXPECT_EQ(q.trigger_pin, t.trigger_pin) << n;
        EXPECT_EQ(q.level, t.level) << n;
        EXPECT_EQ(q.previous_level, t.previous_level) << n;
        EXPECT_NEAR(q.time, t.time, 1e-4) << n;
        EXPECT_NEAR(q.variance, t.variance, 1e-4) << n;
        EXPECT_NEAR(q.delay_deviation, t.delay_deviation, 1e-5) << n;
    }
    res_file_close(binary);
}

// Nothing in the network leads back to where it started, so with chip design off no
// correlated delay finds a delay of its own element in its history: the builder marks every
// element so, and the run reads no history back. With a queue length of 2 the chains are
// cut, and a run whose marks are taken away walks them through the result file; it writes
// the same file byte for byte.
TEST_F(NetworkBuild, LoopFreeNetworkReadsNoHistoryBackAndWritesTheSameResult) {
    testutil::ScopedEnv clock("CAE_CLOCK", testutil::kFixedClock);
    sim_run().params.queue_length = 2;
    run_design(RES_FORM_TEXT, true);
    EXPECT_GT(g_read_backs, 0);
    std::string walked = testutil::read_file("nets.sir");

    start_run();
    sim_run().params.queue_length = 2;
    run_design(RES_FORM_TEXT);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(sim_element(i)->loop_free, 1) << i;
    EXPECT_EQ(g_read_backs, 0);
    EXPECT_EQ(testutil::read_file("nets.sir"), walked);
    EXPECT_EQ(walked.size(), 29u * 82u);   // 28 records and the trailer
}

// Each bad input of the table stops the build with its message naming the place.
TEST_F(NetworkBuild, BadInputsStopTheBuildWithTheirMessage) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"nets.xr", " 8 5  U1", " x 5  U1", "TVK606  Bad XR file nets.xr. element count: a number expected"},
        {"nets.xr", " 8 5  U1", " 8 9  U1", "TVK606  Bad XR file nets.xr. connection count: 9 is outside 0..8"},
        {"nets.xr", " 8 5  U1", " 99999999 5  U1", "element count: 99999999 is outside 0..8388606"},
        {"nets.xr", "U2 NAND2 GATE 2 1", "U2 NAND2 GATE 2 x", "element 2 \\(U2\\) outputs: a number expected"},
        {"nets.xr", "U2 NAND2 GATE 2 1", "U2 NAND2 GATE 256 1", "element 2 \\(U2\\) inputs: 256 is outside 0..255"},
        {"nets.xr", "U2 NAND2 GATE 2 1", "U2 NAND2 GATE 2 512", "element 2 \\(U2\\) outputs: 512 is outside 0..511"},
        {"nets.xr", "U3 INV GATE 1 1", "U3 INV GATE -1 1", "element 3 \\(U3\\) inputs: -1 is outside 0..255"},
        {"nets.xr", "U2 NAND2 GATE 2 1", "U2 NAND2 GATEX 2 1", "TVK607 No model for: GATEX"},
        {"nets.xr", "U2 NAND2 GATE 2 1", "U2 NAND2 gate 2 1", "TVK607 No model for: gate"},
        {"nets.xr", "W CONNECTION ZWTTL", "W CONNECTION WTTL", "TVK607 No model for: WTTL"},
        {"nets.xr", "U2 NAND2 GATE 2 1", "U2 NAND2 ZTTL 2 1", "element 2 \\(U2\\): model ZTTL is no model of an IC"},
        {"nets.xr", "OUT CONNECTION ZTTL", "OUT CONNECTION GATE", "model GATE is no model of a connection"},
        {"nets.xr", "U3 INV GATE", "U3 INV STIMULI", "model STIMULI is no model of an IC"},
        {"nets.xr", " 4 0 0 1 -1 2 -1", " 4 0 0 9 -1 2 -1", "connection 4 \\(IN\\) pin 2: 9 is outside 0..3"},
        {"nets.xr", " 4 0 0 1 -1 2 -1", " 4 0 0 1 -2 2 -1", "connection 4 \\(IN\\): IC U1 has no pin -2"},
        {"nets.xr", " 8 3 -1", " 8 1 -1", "connection 8 \\(GND\\): pin -1 of IC U1 is linked twice"},
        {"nets.xr", " 6 2 1", " 6 1 1", "connection 6 \\(OUT\\): pin 1 of IC U1 is linked twice"},
        {"nets.xr", " 5 1 1 3 1", " 5 1 1 3 -1", "connection 5 \\(W\\): more receivers than its 0"},
        {"nets.xr", " 4 0 0 1 -1 2 -1", " 4 1 1 3 1 2 -1", "connection 4 \\(IN\\): more drivers than its 1"},
        {"nets.xr", " 8 3 -1", " 7 3 -1", "connection 7 is listed twice"},
        {"nets.xr", " 8 3 -1", " 3 3 -1", "connection block 5: 3 is outside 4..8"},
        {"nets.xr", " 8 3 -1", " 8 3 -1 2 1", "surplus \"2 1\" before %SYSTEM DEFINED PARAMETERS"},
        {"nets.xr", "%SYSTEM DEFINED PARAMETERS", "%SYSTEM PARAMETERS", "TVK622  Bad XR file. Missing: SYSTEM DEFINED PARAMETERS"},
        {"nets.xr", "%MODEL DEFINED", "%MODEL", "TVK600  nets.xr incomplete. Missing: MODEL DEFINED PARAMETERS"},
        {"nets.xr", "%USER DEFINED", "%USER", "TVK600 nets.xr incomplete. Missing: USER DEFINED PARAMETERS"},
        {"nets.xr", " 2 !!!!!\"  2 1 3", " 2 !!!!!\"  2 1 7", "SYSTEM DEFINED PARAMETERS !!!!!\": 7 is no IC of the network"},
        {"nets.xr", "!!!!!#  1 2\r\n%MODEL", "!!!!!#  1 1\r\n%MODEL", "IC U1 is given a second type"},
        {"nets.xr", " 2 !!!!!\"  2 1 3\r\n!!!!!#  1 2\r\n%MODEL", " 2 !!!!!\"  2 1 2\r\n!!!!!#  1 3\r\n%MODEL",
         "IC U2 has 2 inputs and 1 outputs, its type 1 and 1"},
        {"nets.xr", " 2 !!!!!\"  2 1 3", " 2 !!!!!%  2 1 3", "TVK623  Bad PAR file. System defined parameter group !!!!!% not found."},
        {"nets.xr", "%MODEL DEFINED PARAMETERS\r\n 2 !!!!!\"  2 1 3", "%MODEL DEFINED PARAMETERS\r\n 2 !!!!!\"  2 1 1",
         "MODEL DEFINED PARAMETERS !!!!!\": IC U1 is named twice"},
        {"nets.xr", "%MODEL DEFINED PARAMETERS\r\n 2 !!!!!\"  2 1 3", "%MODEL DEFINED PARAMETERS\r\n 2 !!!!!\"  2 1 2",
         "MODEL DEFINED PARAMETERS !!!!!\": IC U2 is not of this type"},
        {"nets.xr", "%MODEL DEFINED PARAMETERS\r\n 2 !!!!!\"  2 1 3\r\n!!!!!#  1 2",
         "%MODEL DEFINED PARAMETERS\r\n 2 !!!!!\"  2 1 3\r\n!!!!!#  1 9",
         "MODEL DEFINED PARAMETERS !!!!!#: 9 is no IC of the network"},
        {"nets.xr", "%USER DEFINED PARAMETERS\r\n 0", "%USER DEFINED PARAMETERS\r\n 1 !!!!!$ 2",
         "TVK621 Incomplete PAR file. User parameter group !!!!!\\$ not found."},
        {"nets.par", "!!!!!\" 5 13", "!!!!!\" 5 0", "TVK601 Incomplete PAR file. Model parameter group !!!!!\" not found."},
        {"nets.par", " 1 1 0 1 2 0 0", " 1 1 0 200 2 0 0",
         "TVK608  Bad PAR file nets.par. Group !!!!!\": delay rows: 200 is outside 1..128 at record 6, column 11"},
        {"nets.par", " 3.0 9.0 15.0 9.0 1.5 3.0", " 3.0 9.0 15.0 9.0 -1.5 3.0", "delay row 0 column 0: negative deviation"},
        {"nets.par", " 0.2 0.4 0.01 0.02", " 0.2 0.4 0.01", "Group !!!!!\": race margin: real expected at record 13, column 1\n"},
        {"nets.pin", " 1 0 Y 2 # 1 # #, # # # 20 #;", " 1 0 Y 2 # 7 # #, # # # 20 #;",
         "TVK609  Bad PIN file nets.pin. Group !!!!!\": pin 1: level \"7\" is not 0-3"},
        {"nets.pin", " 1 0 Y 2 # 1 # #, # # # 20 #;", " 1 2 Y 2 # 1 # #, # # # 20 #;", "pin 1: model pin 2 outside the type's 1 inputs and 1 outputs"},
        {"nets.pin", "!!!!!# 7", "!!!!!$ 7", "TVK611  nets.pin incomplete. Parameter group not found."},
        {"nets.pin", " 2 1 0 0 0 2 1 # TTL", " 2 1 0 0 0 2 x # TTL", "TVK609  Bad PIN file nets.pin. Group !!!!!#: integer expected"},
    };
    for (const Case& c : cases) {
        start_run();
        for (const char* name : kFiles) {
            testutil::write_file(name, testutil::read_file(testutil::fixture(std::string("simulation/network/") + name)));
        }
        edit(c.file, c.from, c.to);
        EXPECT_EXIT((stdout_to_stderr(), build()), ::testing::ExitedWithCode(1), c.message) << c.from << " -> " << c.to;
    }
}

TEST_F(NetworkBuild, MissingFilesStopTheBuild) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"nets.xr", "nets.xr could not be found"},
        {"nets.par", "TVK603  Can't open nets.par"},
        {"nets.pin", "TVK604  Can't open nets.pin"},
        {"nets.et", "TVK629  Error in stimuli file nets.et."},
        {"nets.ed", "TVK605 can't open nets.ed"},
    };
    for (const Case& c : cases) {
        start_run();
        for (const char* name : kFiles) {
            testutil::write_file(name, testutil::read_file(testutil::fixture(std::string("simulation/network/") + name)));
        }
        std::remove(c.file);
        EXPECT_EXIT((stdout_to_stderr(), build()), ::testing::ExitedWithCode(1), c.message) << c.file;
    }
}

// IC count x 2000 + connection count x 1500 + 5000 bytes is worked out in 64 bits: with
// 2147484 ICs it is 2^32 + 7704, which 32 bits would take for 7704 bytes.
TEST_F(NetworkBuild, MemoryProbeOfAHugeNetworkDoesNotWrap) {
    testutil::write_file("nets.xr", "LAST ACCESS: 1991-10-08,13:50:00\r\n%NETWORK DEFINITION\r\n 2147484 0\r\n");
    testutil::ScopedEnv limit("CAE_HEAP_LIMIT", "200000000");
    EXPECT_EXIT((stdout_to_stderr(), mem_reset_for_tests(), mem_enable_warnings(0), build()), ::testing::ExitedWithCode(1),
                "Not enough memory. Cannot proceed.");
}

TEST_F(NetworkBuild, DesignNamesAreBoundedLikeSimulationControls) {
    EXPECT_EXIT((stdout_to_stderr(), sim_set_design(std::string(47, 'd').c_str())), ::testing::ExitedWithCode(1),
                "TVK618 Illegal design name: d{47}");
    EXPECT_EXIT((stdout_to_stderr(), sim_set_design("a;rm")), ::testing::ExitedWithCode(1),
                "TVK618 Illegal design name: a;rm");
    sim_set_design(std::string(46, 'd').c_str());
    EXPECT_EQ(std::string(sim_run().design), std::string(46, 'd'));
}

TEST(ModelFactory, KnowsEveryModelNameOfTheSuite) {
    const char* const built[] = {"TTL", "ECL", "MIX", "CMOS", "ZTTL", "ZECL", "ZMIX", "ZCMOS",
                                 "ZWTTL", "ZWECL", "ZWMIX", "ZWCMOS"};
    for (const char* name : built) EXPECT_EQ(nbld_model_kind(name), MODEL_CONNECTION) << name;
    for (const char* name : {"WTTL", "WECL", "WMIX", "WCMOS"}) EXPECT_EQ(nbld_model_kind(name), MODEL_CONNECTION);
    EXPECT_EQ(nbld_model_kind("STIMULI"), MODEL_STIMULI);
    EXPECT_EQ(nbld_model_kind("STIMGEN"), MODEL_STIMULI);
    const char* const devices[] = {"GATE", "EDGE", "TGATE", "TRANSCEIVER", "RESISTOR", "CAPACITOR", "PAL",
                                   "PAL22V10", "PLA", "GAL", "MUDEM", "FLIPFLOP", "MCEFLIPFLOP", "MONOFLIPFLOP",
                                   "SHIFTCOUNT", "LS593", "PROM", "RPROM", "STATRAM", "DYNRAM", "DPDRAM", "FIFO",
                                   "RAMFIFO", "AMDPORT", "AM2910", "AM29520", "AM29C983", "8251A", "8254", "82284",
                                   "I8259A", "I82288"};
    for (const char* name : devices) EXPECT_EQ(nbld_model_kind(name), MODEL_DEVICE) << name;
    EXPECT_EQ(std::size(built) + 4 + 2 + std::size(devices), 50u);
    for (const char* name : {"GATE ", "gate", "", "ZTTLX"}) EXPECT_EQ(nbld_model_kind(name), MODEL_UNKNOWN) << name;
    EXPECT_FALSE(nbld_register_model("ZTTL", nullptr));
    EXPECT_FALSE(nbld_register_model("NAND", nullptr));
}

TEST(ModelFactory, ModelsNotBuiltStopTheBuildByName) {
    sim_reset_for_tests();
    sim_create_element_table(2, 0);
    // Device models are not built in the core: without their constructors (which an earlier
    // test of this process may have installed) they stop the build like a connection model
    // that no program builds.
    for (const char* name : {"FLIPFLOP", "I82288"}) ASSERT_TRUE(nbld_register_model(name, nullptr)) << name;
    for (const char* name : {"FLIPFLOP", "I82288", "WCMOS"}) {
        EXPECT_EXIT((stdout_to_stderr(), nbld_create_element(name, 1, 1, 1)), ::testing::ExitedWithCode(1),
                    std::string("TVK607 No model for: ") + name);
    }
    sim_models_install();
    sim_reset_for_tests();
}

}  // namespace
