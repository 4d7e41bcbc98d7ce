// Element base: class descriptors with the element defaults, pin services and messages.
#include "simulation/simulator/element.h"

#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "base/text.h"
#include "simulation/simulator/signal_process.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace {

// The head of the descriptor ring, one descriptor per model name; created lazily by
// elem_descriptors.
RingNode* g_descriptors = nullptr;

// ---- Element defaults ----

void nothing(Element*) {}
// Slot 2 by default keeps the driver type asked for.
int returns_given_type(Element*, int type) { return type; }

// Reads and drops count - 1 integers through the network reader hook, so a count of 3 reads 2 and
// a count of 1 or less reads none. Without the hook nothing is read.
void discard_model_parameters(Element*, int count) {
    SimHooks& h = sim_run().hooks;
    if (!h.read_network_integer) return;
    for (int i = 1; i < count; ++i) h.read_network_integer(h.network_context);
}

int no_stimuli(Element*, int32_t, int32_t) { return 0; }
// Every pin is of kind 2 unless the model says otherwise.
int32_t pin_kind_2(Element*, int) { return 2; }
// Every input loads its net by 5 unless the model says otherwise.
int32_t input_load_5(Element*, int) { return 5; }
int open_input_x(Element*, int) { return LEVEL_X; }
int output_type_0(Element*, int) { return 0; }
uint8_t flag_0(Element*) { return 0; }

// Without the run's connection hook, driving an output does nothing.
void connection_drive(Element* e, int pin, int level) {
    if (sim_run().hooks.connection_drive) sim_run().hooks.connection_drive(e, pin, level);
}

double timing_value_0(Element*, int, int) { return 0.0; }

// Without the hook, both the resistance and its deviation are -1.0; the deviation pointer may be
// null.
double connection_resistance(Element* e, int pin, double* deviation) {
    if (sim_run().hooks.connection_resistance) {
        return sim_run().hooks.connection_resistance(e, pin, deviation);
    }
    if (deviation) *deviation = -1.0;
    return -1.0;
}

// A linear search by exact name, stepping with ring_first until it gives null; descriptors without
// a name never match.
ClassDescriptor* find_descriptor(const char* name) {
    for (RingNode* n = ring_first(elem_descriptors()); n; n = ring_first(n)) {
        auto* c = static_cast<ClassDescriptor*>(n);
        if (c->model_name && std::strcmp(c->model_name, name) == 0) return c;
    }
    return nullptr;
}

// The time is printed relative to the run's start, with an empty instance name when there is none
// and the current pin named through slot 13.
void message_time_line(Element* e) {
    SimRun& run = sim_run();
    char pin[64];
    elem_pin_name(e, pin, sizeof pin, run.current_pin);
    sim_message("%18s%13.1lf IC=%s pin= %s\n", "time=", sqs_now() - run.start_time,
                e->instance_name ? e->instance_name : "", pin);
}

}  // namespace

// False while start_time is 0 or less, and up to the moment it is reached.
bool elem_after_settling() {
    SimRun& run = sim_run();
    return run.start_time > 0.0 && sqs_now() > run.start_time;
}

double elem_default_load_factor(Element*, int) { return 0.1; }

// Every element gets the connection delay that sim_default_delay gives for its number.
double elem_default_delay_mean(Element* e, int, int, int, int, int) { return sim_default_delay(e->number); }

double elem_default_delay_deviation(Element*, int, int) { return SIM_CORRELATION_THRESHOLD; }

const char* elem_default_pin_name(Element*, char* buffer, size_t cap, int pin) {
    // snprintf truncates the number to cap bytes and always terminates the text.
    std::snprintf(buffer, cap, "%d", pin);
    return buffer;
}

RingNode* elem_descriptors() {
    if (!g_descriptors) {
        g_descriptors = ring_new();
        // A failed allocation is fatal, so callers never see a null ring.
        if (!g_descriptors) sim_error_procedure("Not enough memory. Cannot proceed.");
    }
    return g_descriptors;
}

void elem_install_element_defaults(ClassDescriptor* c) {
    c->final_report = nothing;
    c->set_driver_type = returns_given_type;
    c->initial_evaluation = nothing;
    c->resume = nothing;
    // Left null so that the IC defaults, installed only while this slot is empty, can still be
    // added.
    c->evaluate = nullptr;
    c->read_model_parameters = discard_model_parameters;
    c->read_user_parameters = nullptr;
    c->stimuli_set = no_stimuli;
    c->pin_kind = pin_kind_2;
    c->input_load = input_load_5;
    c->open_input_level = open_input_x;
    c->output_type = output_type_0;
    c->pin_name = elem_default_pin_name;
    c->element_flag = flag_0;
    c->drive_output = connection_drive;
    c->load_factor = elem_default_load_factor;
    c->delay_mean = elem_default_delay_mean;
    c->delay_deviation = elem_default_delay_deviation;
    c->timing_value = timing_value_0;
    c->pin_resistance = connection_resistance;
    c->load_delay = nullptr;
}

void elem_init_base(Element* e) {
    SimRun& run = sim_run();
    // A missing model name is read as an empty one, so all unnamed models share a single
    // descriptor.
    const char* model = run.build_model ? run.build_model : "";
    ClassDescriptor* c = find_descriptor(model);
    if (!c) {
        c = mem_new<ClassDescriptor>();
        if (!c || !text_assign(&c->model_name, model)) {
            sim_error_procedure("Not enough memory. Cannot proceed.");
        }
        elem_install_element_defaults(c);
        // A new descriptor joins the ring before its head, after its defaults are installed, so
        // find_descriptor finds it complete.
        ring_insert_before(c, elem_descriptors());
    }
    e->cls = c;
    e->number = run.build_number;
    // Negative pin counts are taken as 0.
    e->inputs = run.build_inputs < 0 ? 0 : run.build_inputs;
    e->outputs = run.build_outputs < 0 ? 0 : run.build_outputs;
    e->loop_free = 0;   // until the builder has looked at the links
    e->load_terms.pin = 0;
    // The three pin arrays in one block, the newest processes first: an evaluation reads
    // them together, and a small element has them in one or two cache lines.
    size_t pins = static_cast<size_t>(e->inputs) + e->outputs + 1;
    void* block = mem_alloc_zeroed(pins * (sizeof(SignalProcess*) + sizeof(Element*) + sizeof(int16_t)));
    if (!block) sim_error_procedure("Not enough memory. Cannot proceed.");
    e->newest = static_cast<SignalProcess**>(block);
    // The two pointer arrays come before the int16_t array, so neither is misaligned. The zeroed
    // block starts every pin with no process and no peer.
    e->peer_element = reinterpret_cast<Element**>(e->newest + pins);
    e->peer_pin = reinterpret_cast<int16_t*>(e->peer_element + pins);
}

void elem_link(Element* a, int pin_a, Element* b, int pin_b) {
    // Both ends are written, so either element can find the other from its own pin.
    a->peer_element[elem_pin_index(a, pin_a)] = b;
    a->peer_pin[elem_pin_index(a, pin_a)] = static_cast<int16_t>(pin_b);
    b->peer_element[elem_pin_index(b, pin_b)] = a;
    b->peer_pin[elem_pin_index(b, pin_b)] = static_cast<int16_t>(pin_a);
}

void ic_pair_pins(Element* e) {
    char input_name[64];
    char output_name[64];
    // Only inputs that have no peer yet are paired.
    for (int i = -1; i >= -e->inputs; --i) {
        int ii = elem_pin_index(e, i);
        if (e->peer_element[ii]) continue;
        elem_pin_name(e, input_name, sizeof input_name, i);
        for (int o = 1; o <= e->outputs; ++o) {
            int oi = elem_pin_index(e, o);
            // An output that already drives a net keeps it; wiring it to itself would cut
            // the net off.
            if (e->peer_element[oi]) continue;
            elem_pin_name(e, output_name, sizeof output_name, o);
            // Names must match exactly. The first free output that matches is paired, and the
            // break keeps it to one output per input.
            if (std::strcmp(input_name, output_name) != 0) continue;
            e->peer_element[ii] = e;
            e->peer_pin[ii] = static_cast<int16_t>(o);
            e->peer_element[oi] = e;
            e->peer_pin[oi] = static_cast<int16_t>(i);
            break;
        }
    }
}

double elem_last_transition_time(Element* e, int pin) {
    // Pin 0 passes this check, since a connection keeps a level there.
    if (!elem_has_slot(e, pin)) return -10000.0;
    SignalProcess* s = e->newest[elem_pin_index(e, pin)];
    // A pending newest process is stepped over once. If its predecessor is also pending, or
    // missing, there is no time.
    if (s && tim_is_pending(s)) s = s->previous;
    if (!s || tim_is_pending(s)) return -10000.0;
    return s->time;
}

char* elem_instance_name(Element* e, char* buffer, size_t cap) {
    // A null name gives an empty string.
    std::snprintf(buffer, cap, "%s", e->instance_name ? e->instance_name : "");
    return buffer;
}

char* elem_type_name(Element* e, char* buffer, size_t cap) {
    std::snprintf(buffer, cap, "%s", e->type_name ? e->type_name : "");
    return buffer;
}

const char* elem_pin_name(Element* e, char* buffer, size_t cap, int pin) {
    // Falls back to the pin number when the element has no descriptor or no slot 13.
    if (e->cls && e->cls->pin_name) return e->cls->pin_name(e, buffer, cap, pin);
    return elem_default_pin_name(e, buffer, cap, pin);
}

void elem_report_error(Element* e, const char* text) {
    // Every error is counted, even before settling, but it is written only after.
    sim_run().counters.errors += 1;
    if (!elem_after_settling()) return;
    sim_message("\n**ERROR**  %s", text);
    // Texts over 39 characters get a line of their own before the time line.
    if (std::strlen(text) > 39) sim_message("\n");
    message_time_line(e);
}

void elem_report_warning(Element* e, const char* text) {
    sim_run().counters.warnings += 1;
    // Warnings are counted always, and written only with the warnings switch on after settling.
    if (!sim_run().params.warnings || !elem_after_settling()) return;
    sim_message("\n**WARNING**  %s", text);
    if (std::strlen(text) > 39) sim_message("\n");
    message_time_line(e);
}
