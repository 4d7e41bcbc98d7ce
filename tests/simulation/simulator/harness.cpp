// The simulation bench of the core tests: runs, elements, links, result and message files.
#include "harness.h"

#include <sstream>

#include "base/mem.h"
#include "base/text.h"
#include "testutil/testutil.h"

namespace simtest {

namespace {

std::string g_messages;
std::map<int32_t, QueueRecord> g_results;
std::vector<int32_t> g_reads;
Process g_stopper;
bool g_stopped = false;

void control_actions(Process*) {
    // The control process of the bench only waits far in the future.
    sqs_hold(1e12);
}

// The stopper stays current when it has run, so that the clock stands at its time
// until the next run_until moves it on.
void stopper_actions(Process*) { g_stopped = true; }

void capture_message(void*, const char* text) { g_messages += text; }

void write_result(void*, int32_t record, const QueueRecord& r) { g_results[record] = r; }

int read_result(void*, int32_t record, QueueRecord* out) {
    g_reads.push_back(record);
    auto it = g_results.find(record);
    if (it == g_results.end()) return 0;
    *out = it->second;
    return 1;
}

void quiet_console(const char*) {}

}  // namespace

void fresh_run(int element_count, int connection_count) {
    sim_reset_for_tests();
    sqs_init_process(&g_stopper, stopper_actions, 5);
    g_messages.clear();
    g_results.clear();
    g_reads.clear();
    g_stopped = false;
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

std::vector<QueueRecord> records_of(int element, int pin) {
    std::vector<QueueRecord> out;
    for (auto& [number, r] : g_results) {
        if (r.element == element && r.output_pin == pin) out.push_back(r);
    }
    return out;
}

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

void link(Element* x, int a, Element* y, int b) {
    x->peer_element[elem_pin_index(x, a)] = y;
    x->peer_pin[elem_pin_index(x, a)] = static_cast<int16_t>(b);
    y->peer_element[elem_pin_index(y, b)] = x;
    y->peer_pin[elem_pin_index(y, b)] = static_cast<int16_t>(a);
}

void run_until(double time) {
    g_stopped = false;
    if (sqs_idle(&g_stopper)) {
        sqs_init_process(&g_stopper, stopper_actions, 5);
        sqs_schedule(&g_stopper, time);
    } else {
        sqs_activate(SQS_REACTIVATE, &g_stopper, SQS_AT, time, nullptr);
    }
    while (!g_stopped) sqs_step();
}

void drive(Element* source, int pin, int level, double delay, double variance, double deviation) {
    int saved = sim_run().current_pin;
    sim_run().current_pin = 0;
    tim_drive_connection(source, pin, level, variance, deviation, delay, TIM_NO_CORRELATION);
    sim_run().current_pin = saved;
}

ComponentType* read_group(const std::string& text, int temperature, int voltage) {
    // Numbers are read across lines; the value block after the limit pairs is a run of
    // whole lines (docs/simulator-parameter-layout.md), so the reader knows its line.
    std::vector<std::string> lines;
    std::istringstream all(text);
    for (std::string l; std::getline(all, l);) lines.push_back(l);
    size_t line = 0;
    std::istringstream in(lines.empty() ? std::string() : lines[0]);
    auto next = [&](double& v) {
        while (!(in >> v)) {
            if (++line >= lines.size()) return false;
            in.clear();
            in.str(lines[line]);
        }
        return true;
    };
    double v = 0;
    int counts[7];
    for (int& c : counts) {
        if (!next(v)) return nullptr;
        c = static_cast<int>(v);
    }
    ComponentType* t = ctype_new(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6]);
    if (!t) return nullptr;
    for (int r = 0; r < t->delay_rows; ++r) {
        for (int c = 0; c < t->delay_columns; ++c) {
            double f[5];
            for (double& x : f) {
                if (!next(x)) return nullptr;
            }
            t->mean_table[r * t->delay_columns + c] = static_cast<float>(f[3]);
            t->deviation_table[r * t->delay_columns + c] = static_cast<float>(f[4]);
        }
    }
    if (t->tables) {
        for (int i = t->inputs; i >= 1; --i) {
            if (!next(v)) return nullptr;
            t->condition_words[i] = static_cast<uint32_t>(static_cast<int64_t>(v));
        }
        for (int k = 0; k < 2 * t->outputs; ++k) {
            if (!next(v)) return nullptr;
            t->output_words[k] = static_cast<uint32_t>(static_cast<int64_t>(v));
        }
    }
    double a[9];
    for (int i = 1; i <= 8; ++i) {
        if (!next(a[i])) return nullptr;
    }
    double tf = temperature == -1 ? 1 + a[1] : temperature == 1 ? 1 + a[3] : 1;
    double sf = voltage == -1 ? 1 - a[5] : voltage == 1 ? 1 - a[7] : 1;
    double tr = temperature == -1 ? 1 + a[2] : temperature == 1 ? 1 + a[4] : 1;
    double sr = voltage == -1 ? 1 - a[6] : voltage == 1 ? 1 - a[8] : 1;
    t->falling_factor = static_cast<float>(tf * sf);
    t->rising_factor = static_cast<float>(tr * sr);
    double c[4];
    for (double& x : c) {
        if (!next(x)) return nullptr;
    }
    t->falling_c0 = static_cast<float>(c[0]);
    t->rising_c0 = static_cast<float>(c[1]);
    t->falling_c1 = static_cast<float>(c[2]);
    t->rising_c1 = static_cast<float>(c[3]);
    static const int order[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1},
                                      {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
    for (const auto& rc : order) {
        if (!next(v)) return nullptr;
        t->timing_matrix[rc[0] * 4 + rc[1]] = static_cast<float>(v);
        t->timing_matrix[rc[1] * 4 + rc[0]] = static_cast<float>(v);
    }
    for (int k = 0; k < t->constraints; ++k) {
        if (!next(v)) return nullptr;
        t->constraint_table[k] = static_cast<uint32_t>(static_cast<int64_t>(v));
    }
    for (int k = 1; k <= t->timing_values; ++k) {
        if (!next(v)) return nullptr;
        t->extra[0][k] = static_cast<float>(v);
        if (!next(v)) return nullptr;
        t->extra[1][k] = static_cast<float>(v);
    }
    if (t->timing_values > 0) {
        // The rest of the limit pairs' line is not read; the value block follows.
        line += 1 + static_cast<size_t>(t->timing_values);
        if (line >= lines.size()) return nullptr;
        in.clear();
        in.str(lines[line]);
    }
    double f[5];
    for (double& x : f) {
        if (!next(x)) return nullptr;
    }
    t->min_pulse_width = static_cast<float>(f[3]);
    t->min_pulse_variance = static_cast<float>(f[4]);
    for (double& x : f) {
        if (!next(x)) return nullptr;
    }
    t->race_margin = static_cast<float>(f[3]);
    t->race_margin_variance = static_cast<float>(f[4]);
    return t;
}

ComponentType* read_group_fixture(const std::string& name, int temperature, int voltage) {
    return read_group(testutil::read_file(testutil::fixture("simulation/" + name)), temperature, voltage);
}

void name_pins(ComponentType* t, const std::vector<std::string>& inputs_last_first,
               const std::vector<std::string>& outputs) {
    int index = 0;
    for (const std::string& n : inputs_last_first) text_assign(&t->pin_names[index++], n.c_str());
    index = t->inputs + 1;
    for (const std::string& n : outputs) text_assign(&t->pin_names[index++], n.c_str());
}

SignalProcess* put_level(Element* e, int pin, int level, double time, int previous_level) {
    SignalProcess* s = tim_new_signal_process();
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
    e->newest[elem_pin_index(e, pin)] = s;
    return s;
}

}  // namespace simtest
