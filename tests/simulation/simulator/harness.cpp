// The simulation bench of the core tests: runs, elements, links, result and message files.
#include "harness.h"
#include "run_until.h"


#include "base/mem.h"
#include "base/text.h"
#include "schematic/library/libcodec.h"
#include "simulation/simulator/par_group.h"
#include "testutil/testutil.h"

namespace simtest {

namespace {

// This buffer collects all text from the message hook in order, with nothing added between writes;
// fresh_run empties it.
std::string g_messages;
// This is the in-memory result file, keyed by record number. Writing a number twice keeps only the
// last record.
std::map<int32_t, QueueRecord> g_results;
// Every record number requested is logged here, including numbers that were never written.
std::vector<int32_t> g_reads;

// The hold of 1e12 lies far past the run's total_time of 1000, so the control process never wakes
// during a test.
void control_actions(Process*) {
    // The control process of the bench only waits far in the future.
    sqs_hold(1e12);
}

void capture_message(void*, const char* text) { g_messages += text; }

// write_result always reports success.
int write_result(void*, int32_t record, const QueueRecord& r) {
    g_results[record] = r;
    return 1;
}

// read_result returns 0 for a record never written and leaves out untouched. Otherwise it copies
// the six history fields from the stored record.
int read_result(void*, int32_t record, ResultHistory* out) {
    g_reads.push_back(record);
    auto it = g_results.find(record);
    if (it == g_results.end()) return 0;
    const QueueRecord& q = it->second;
    *out = ResultHistory{q.cause, q.element, q.variance, q.delay_deviation, q.output_pin, q.level};
    return 1;
}

void quiet_console(const char*) {}

}  // namespace

// The reset frees the previous run before anything new is set up. The raw parameters are then set
// before sim_derive_parameters, and the hooks are installed before the timing and scheduler setup
// and the element table.
void fresh_run(int element_count, int connection_count) {
    sim_reset_for_tests();
    // The scheduler is rebuilt below, so the process run_until kept from the last run has to be
    // forgotten.
    simstep::forget();
    g_messages.clear();
    g_results.clear();
    g_reads.clear();
    SimRun& run = sim_run();
    SimParameters& p = run.params;
    p.total_time = 1000.0;
    p.confidence = 2.0;
    p.queue_length = 50;
    p.corrections = 1;
    p.notes = 1;
    p.warnings = 1;
    sim_derive_parameters(p);
    run.hooks.message = capture_message;
    run.hooks.write_result = write_result;
    run.hooks.read_result = read_result;
    run.hooks.console = quiet_console;
    tim_init();
    sqs_init(control_actions);
    sim_create_element_table(element_count, connection_count);
}

std::string& messages() { return g_messages; }
std::map<int32_t, QueueRecord>& results() { return g_results; }
std::vector<int32_t>& reads() { return g_reads; }

// Because the map is ordered, matches come out in ascending record number.
std::vector<QueueRecord> records_of(int element, int pin) {
    std::vector<QueueRecord> out;
    for (auto& [number, r] : g_results) {
        if (r.element == element && r.output_pin == pin) out.push_back(r);
    }
    return out;
}

// An IC element gets ic_init_class and any other gets elem_init_base, always after the build
// fields are set. A given evaluate fills the slot only while it is empty, so the first build of a
// model decides it for every later build.
Element* make_element(const char* model, int number, int inputs, int outputs, bool ic,
                      void (*evaluate)(Element*), const char* instance, const char* type) {
    SimRun& run = sim_run();
    run.build_model = model;
    run.build_number = number;
    run.build_inputs = static_cast<int16_t>(inputs);
    run.build_outputs = static_cast<int16_t>(outputs);
    Element* e = mem_new<Element>();
    if (ic) {
        ic_init_class(e);
    } else {
        elem_init_base(e);
    }
    if (evaluate && !e->cls->evaluate) e->cls->evaluate = evaluate;
    e->race_check = 1;
    text_assign(&e->instance_name, instance);
    text_assign(&e->type_name, type);
    run.elements[number] = e;
    return e;
}

void link(Element* x, int a, Element* y, int b) { elem_link(x, a, y, b); }

void forget_stopper() { simstep::forget(); }

void run_until(double time) { simstep::run_until(time); }

// current_pin is held at 0 during the drive and restored afterwards. Note that
// tim_drive_connection takes variance, deviation and then delay, which is a different order from
// drive's own parameters.
void drive(Element* source, int pin, int level, double delay, double variance, double deviation) {
    int saved = sim_run().current_pin;
    sim_run().current_pin = 0;
    tim_drive_connection(source, pin, level, variance, deviation, delay, TIM_NO_CORRELATION);
    sim_run().current_pin = saved;
}

ComponentType* read_group(const std::string& text, int temperature, int voltage) {
    // The group as records of a parameter file, read by the simulator's own reader.
    LibRecords records;
    for (std::string line : text_split_lines(text)) {
        // resize both pads short lines with spaces and cuts long ones, so every record is exactly
        // LIB_RECORD_LENGTH long.
        line.resize(LIB_RECORD_LENGTH, ' ');
        records.push_back(line);
    }
    LibDecoder d;
    dec_init(d, records, 0, static_cast<int32_t>(records.size()));
    std::string error;
    // The error text is dropped; a caller sees only the returned pointer.
    return ctype_read_group(d, temperature, voltage, &error);
}

ComponentType* read_group_fixture(const std::string& name, int temperature, int voltage) {
    return read_group(testutil::read_file(testutil::fixture("simulation/" + name)), temperature, voltage);
}

// Inputs fill indices 0 onward in the order given, and outputs start at inputs + 1. For example,
// with two inputs {"B","A"} and output {"Y"}, B sits at 0, A at 1 and Y at 3, leaving index 2
// unnamed.
void name_pins(ComponentType* t, const std::vector<std::string>& inputs_last_first,
               const std::vector<std::string>& outputs) {
    int index = 0;
    for (const std::string& n : inputs_last_first) text_assign(&t->pin_names[index++], n.c_str());
    index = t->inputs + 1;
    for (const std::string& n : outputs) text_assign(&t->pin_names[index++], n.c_str());
}

SignalProcess* put_level(Element* e, int pin, int level, double time, int previous_level) {
    SignalProcess* s = tim_new_signal_process();
    // Only the low three bits of each level are kept, enough to hold LEVEL_X and LEVEL_Z as well
    // as 0 and 1.
    s->signal = static_cast<uint32_t>(level & 7);
    s->time = time;
    s->references = 1;
    if (previous_level >= 0) {
        SignalProcess* p = tim_new_signal_process();
        p->signal = static_cast<uint32_t>(previous_level & 7);
        p->time = time - 1.0;
        p->references = 1;
        s->previous = p;
    }
    // The process becomes the pin's newest through elem_pin_index, replacing whatever was there.
    e->newest[elem_pin_index(e, pin)] = s;
    return s;
}

}  // namespace simtest
