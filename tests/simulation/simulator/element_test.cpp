// Elements: descriptors in three layers, pin levels, error and warning reports, paired pins.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/mem.h"
#include "harness.h"

namespace {

using namespace simtest;

// Every test here starts from a fresh run with a table of six elements and one connection. The
// pin-level test also calls SetUp once per case, so each case gets a new element 1 and new
// processes.
class Elements : public RunTest {
protected:
    void SetUp() override { fresh_run(6, 1); }
};

// ---- A device model built the way the model constructors build theirs ----

int g_model_fills = 0;
// gate_evaluate does nothing. Only its address matters, because the descriptor test compares the
// evaluate slot against it.
void gate_evaluate(Element*) {}
// strong_pin returns 3 for every pin, so a pin_kind of 3 shows the answer came from the model's
// own layer.
int32_t strong_pin(Element*, int) { return 3; }

// build_gate sets the run's build fields before ic_init_class, the same order make_element keeps.
// The test then finds number, inputs and outputs copied from these fields onto the element.
Element* build_gate(int number) {
    SimRun& run = sim_run();
    run.build_model = "GATE2";
    run.build_number = number;
    run.build_inputs = 2;
    run.build_outputs = 1;
    Element* e = mem_new<Element>();
    ic_init_class(e);
    // The slots are filled only while evaluate is still empty. The second GATE2 build finds the
    // shared descriptor already filled, so g_model_fills stays at 1.
    if (!e->cls->evaluate) {   // the model fills its slots once
        e->cls->evaluate = gate_evaluate;
        e->cls->pin_kind = strong_pin;
        g_model_fills += 1;
    }
    run.elements[number] = e;
    return e;
}

int32_t g_integers_read = 0;
// count_integer is installed as the read_network_integer hook. Each call raises the count and
// returns it, so the test can see how many integers were consumed.
int32_t count_integer(void*) { return ++g_integers_read; }

TEST_F(Elements, DescriptorsAreSharedAndFilledInThreeLayers) {
    g_model_fills = 0;
    Element* g1 = build_gate(1);
    Element* g2 = build_gate(2);
    ComponentType* t = ctype_new(2, 1, 0, 1, 1, 0, 0);
    // Inputs are named last first: "B" lands at index 0, which is pin -2, and "A" at index 1,
    // which is pin -1. "Y" goes to index inputs + 1 = 3, which is output 1.
    name_pins(t, {"B", "A"}, {"Y"});
    // input_loads is indexed by the negated pin: index 1 serves pin -1 (load 7) and index 2 serves
    // pin -2 (load 9).
    t->input_loads[1] = 7;
    t->input_loads[2] = 9;
    // pin_levels uses the same layout as pin_names, inputs + pin. Index 0 (pin -2) is left unset,
    // so its open level reads LEVEL_X.
    t->pin_levels[t->inputs - 1] = 1;   // pin -1 open: high
    t->pin_levels[t->inputs + 1] = 3;   // output type of Y
    g1->component_type = t;
    g2->component_type = t;

    EXPECT_EQ(g1->cls, g2->cls);
    EXPECT_EQ(g_model_fills, 1);
    EXPECT_STREQ(g1->cls->model_name, "GATE2");
    ClassDescriptor* c = g1->cls;
    char buffer[32];
    // The model's own layer.
    EXPECT_EQ(c->evaluate, gate_evaluate);
    EXPECT_EQ(c->pin_kind(g2, -1), 3);
    // The IC layer, from the type.
    EXPECT_EQ(c->input_load(g2, -1), 7);
    EXPECT_EQ(c->input_load(g2, -2), 9);
    // An output pin has no input load and reads 0.
    EXPECT_EQ(c->input_load(g2, 1), 0);
    EXPECT_EQ(c->open_input_level(g2, -1), 1);
    EXPECT_EQ(c->open_input_level(g2, -2), LEVEL_X);
    EXPECT_EQ(c->output_type(g2, 1), 3);
    EXPECT_STREQ(c->pin_name(g2, buffer, sizeof buffer, -2), "B");
    EXPECT_STREQ(c->pin_name(g2, buffer, sizeof buffer, 1), "Y");
    // The IC layer installs the shared ic_ functions for driving, delay mean and load delay rather
    // than model-specific ones.
    EXPECT_EQ(c->drive_output, ic_drive_output);
    EXPECT_EQ(c->delay_mean, ic_delay_mean);
    EXPECT_EQ(c->load_delay, ic_load_delay);
    // The element layer underneath.
    EXPECT_EQ(c->stimuli_set(g2, 1, 2), 0);
    EXPECT_EQ(c->set_driver_type(g2, 3), 3);
    EXPECT_EQ(c->element_flag(g2), 0);
    EXPECT_EQ(c->load_factor(g2, 1), 0.1);
    EXPECT_EQ(c->read_user_parameters, nullptr);
    EXPECT_EQ(g1->number, 1);
    EXPECT_EQ(g2->number, 2);
    EXPECT_EQ(g2->inputs, 2);
    EXPECT_EQ(g2->outputs, 1);
}

TEST_F(Elements, ElementsWithoutTheIcLayerKeepTheElementDefaults) {
    SimRun& run = sim_run();
    run.params.connection_delay = 0.18;
    // With ic false only elem_init_base runs. Its descriptor therefore has empty evaluate and
    // load_delay slots, as checked below.
    Element* conn = make_element("ZTTL", 6, 2, 3, false, nullptr, "N1", "CONNECTION");
    Element* stim = make_element("STIMGEN", 7, 0, 2, false, nullptr, "ST", "ST");
    ClassDescriptor* c = conn->cls;
    // Each model name gets its own descriptor, so ZTTL and STIMGEN do not share one.
    EXPECT_NE(c, stim->cls);
    char buffer[32];
    EXPECT_EQ(c->evaluate, nullptr);
    EXPECT_EQ(c->load_delay, nullptr);
    EXPECT_EQ(c->input_load(conn, 1), 5);
    EXPECT_EQ(c->pin_kind(conn, -1), 2);
    EXPECT_EQ(c->open_input_level(conn, -1), LEVEL_X);
    EXPECT_EQ(c->output_type(conn, 1), 0);
    // With no component type, the base pin_name writes the pin number itself as the name.
    EXPECT_STREQ(c->pin_name(conn, buffer, sizeof buffer, -2), "-2");
    EXPECT_EQ(c->timing_value(conn, 1, 1), 0.0);
    EXPECT_EQ(c->delay_deviation(conn, 0, 0), 9.732215656029942e-06);
    // Connections take the connection delay; any other element 0.
    EXPECT_EQ(c->delay_mean(conn, 1, 0, 1, -1, 1), 0.18);
    EXPECT_EQ(stim->cls->delay_mean(stim, 1, 0, 1, 0, 2), 0.0);
    double deviation = 0.0;
    // The base pin_resistance reports -1 both as its result and through the deviation pointer.
    EXPECT_EQ(c->pin_resistance(conn, 1, &deviation), -1.0);
    EXPECT_EQ(deviation, -1.0);
    // A model's parameter count includes the count itself: count - 1 integers are skipped.
    g_integers_read = 0;
    run.hooks.read_network_integer = count_integer;
    c->read_model_parameters(conn, 4);
    EXPECT_EQ(g_integers_read, 3);
    // Calling an empty evaluate slot does nothing.
    elem_evaluate(conn);
}

// Each row is one pin state. newest -1 places no signal process at all, and previous -1 leaves the
// newest process without a predecessor.
struct LevelCase {
    const char* what;
    int pin;
    int newest;          // -1: no process
    int previous;        // -1: none
    int level;
    int level_with_z;
    int previous_level;
};

TEST_F(Elements, PinLevelsReadZAtAnInputAsX) {
    const LevelCase cases[] = {
        {"input without a process", -1, -1, -1, LEVEL_X, LEVEL_X, LEVEL_X},
        {"input low", -1, 0, -1, 0, 0, LEVEL_X},
        {"input high after low", -2, 1, 0, 1, 1, 0},
        {"input at Z", -1, LEVEL_Z, 1, LEVEL_X, LEVEL_Z, 1},
        {"input after Z", -2, 0, LEVEL_Z, 0, 0, LEVEL_X},
        {"output at Z", 1, LEVEL_Z, LEVEL_Z, LEVEL_Z, LEVEL_Z, LEVEL_Z},
        {"output at X", 2, LEVEL_X, 0, LEVEL_X, LEVEL_X, 0},
        {"output without a process", 1, -1, -1, LEVEL_X, LEVEL_X, LEVEL_X},
    };
    for (const LevelCase& c : cases) {
        SetUp();
        Element* e = make_element("GATE", 1, 2, 2, true, nullptr);
        // put_level stamps the newest level at time 7.0 and any predecessor one unit earlier, at
        // 6.0.
        if (c.newest >= 0) put_level(e, c.pin, c.newest, 7.0, c.previous);
        EXPECT_EQ(elem_pin_level(e, c.pin), c.level) << c.what;
        EXPECT_EQ(elem_pin_level_with_z(e, c.pin), c.level_with_z) << c.what;
        EXPECT_EQ(elem_previous_pin_level(e, c.pin), c.previous_level) << c.what;
        // A pin with no process reports -10000.0 as its last transition time.
        EXPECT_EQ(elem_last_transition_time(e, c.pin), c.newest >= 0 ? 7.0 : -10000.0) << c.what;
    }
}

TEST_F(Elements, ErrorsAreCountedAlwaysAndWrittenAfterSettling) {
    SimRun& run = sim_run();
    Element* e = make_element("GATE", 1, 2, 1, true, nullptr, "U7", "74LS00");
    run.current_pin = -2;
    // Before the run has settled the error still counts, but no text reaches the message file.
    elem_report_error(e, "Settling");
    EXPECT_EQ(run.counters.errors, 1);
    EXPECT_EQ(messages(), "");

    run_until(150.0);
    // Reported times are measured from start_time: 150 - 100 gives the time= 50.0 in the text
    // below.
    run.start_time = 100.0;
    elem_report_error(e, "Bad thing");
    // A short text is padded into a column ahead of time and IC. A text this long goes on its own
    // line, with time, IC and pin on the next.
    elem_report_error(e, "A text that is longer than thirty-nine c.");
    EXPECT_EQ(run.counters.errors, 3);
    EXPECT_EQ(messages(),
              "\n**ERROR**  Bad thing             time=         50.0 IC=U7 pin= -2\n"
              "\n**ERROR**  A text that is longer than thirty-nine c.\n"
              "             time=         50.0 IC=U7 pin= -2\n");
}

TEST_F(Elements, WarningsAreCountedEvenWhenTheSwitchIsOff) {
    SimRun& run = sim_run();
    Element* e = make_element("GATE", 1, 1, 1, true, nullptr, "U2", "74LS04");
    run_until(150.0);
    run.start_time = 100.0;
    // With the switch at 0 the text is suppressed but the warning counter still rises.
    run.params.warnings = 0;
    elem_report_warning(e, "Quiet");
    EXPECT_EQ(run.counters.warnings, 1);
    EXPECT_EQ(messages(), "");
    run.params.warnings = 1;
    run.current_pin = -1;
    elem_report_warning(e, "Loud");
    EXPECT_EQ(run.counters.warnings, 2);
    EXPECT_EQ(messages(), "\n**WARNING**  Loud             time=         50.0 IC=U2 pin= -1\n");
}

TEST_F(Elements, BidirectionalPinsArePairedWithTheirOwnOutput) {
    Element* e = make_element("TRANSCEIVER", 1, 3, 2, true, nullptr);
    Element* net = make_element("ZTTL", 6, 1, 1, false, nullptr);
    ComponentType* t = ctype_new(3, 2, 0, 1, 1, 0, 0);
    // On three inputs, IO2 is pin -3, A is pin -2 and IO1 is pin -1; the outputs are IO1 = 1 and
    // IO2 = 2.
    name_pins(t, {"IO2", "A", "IO1"}, {"IO1", "IO2"});
    e->component_type = t;
    link(e, 2, net, -1);   // output IO2 drives a net: it stays there
    // Pairing joins input and output pins of the same name in both directions: -1 with 1 here.
    // Output 2 already drives the net, so it keeps that peer and input -3 stays unpaired.
    ic_pair_pins(e);
    EXPECT_EQ(e->peer_element[elem_pin_index(e, -1)], e);
    EXPECT_EQ(e->peer_pin[elem_pin_index(e, -1)], 1);
    EXPECT_EQ(e->peer_element[elem_pin_index(e, 1)], e);
    EXPECT_EQ(e->peer_pin[elem_pin_index(e, 1)], -1);
    EXPECT_EQ(e->peer_element[elem_pin_index(e, -2)], nullptr);   // "A" has no output
    EXPECT_EQ(e->peer_element[elem_pin_index(e, -3)], nullptr);
    EXPECT_EQ(e->peer_element[elem_pin_index(e, 2)], net);
}

}  // namespace
