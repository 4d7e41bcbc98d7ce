// Run state of the simulator: parameters, counters, the element table and the hooks.
#include "simulation/simulator/sim_run.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "base/mem.h"
#include "platform/console.h"
#include "base/text.h"
#include "simulation/common/normal.h"
#include "simulation/simulator/sim_error.h"

// The run's state; read through sim_run() and the lookups of sim_run.h, which the transitions
// call too often to pay for a call each.
SimRun sim_run_state{};

namespace {

SimRun& g_run = sim_run_state;

std::string format_text(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

void sim_set_design(const char* name) {
    if (!sim_design_name_ok(name)) {
        std::string message = text_format("TVK618 Illegal design name: %s", name ? name : "");
        sim_error_procedure(message.c_str());
    }
    text_copy(g_run.design, sizeof g_run.design, name);
}

const char* sim_banner() { return g_run.banner[0] ? g_run.banner : "TALVEK 2.0"; }

void sim_derive_parameters(SimParameters& p) {
    p.confidence_squared = p.confidence * p.confidence;
    p.confidence_probability = prob_normal_cdf(static_cast<float>(p.confidence));
    p.confidence_percent = p.confidence_probability * 100.0;
}

int sim_create_element_table(int32_t element_count, int32_t connection_count) {
    if (element_count < 0 || connection_count < 0 || connection_count > element_count) return 0;
    size_t entries = static_cast<size_t>(element_count) + 2;
    auto** table = static_cast<Element**>(mem_alloc_zeroed(entries * sizeof(Element*)));
    if (!table) return 0;
    if (g_run.elements) mem_dispose(g_run.elements);
    g_run.elements = table;
    g_run.element_count = element_count;
    g_run.connection_count = connection_count;
    g_run.ic_count = element_count - connection_count;
    return 1;
}

namespace {

// A model block: the link to the one before, then the block's bytes.
struct RunBlock {
    RunBlock* next;
    alignas(std::max_align_t) unsigned char bytes[1];
};

}  // namespace

void* sim_run_block(size_t size) {
    size_t total = offsetof(RunBlock, bytes) + (size > 0 ? size : 1);
    auto* b = static_cast<RunBlock*>(mem_alloc_zeroed(total));
    if (!b) sim_error_procedure("Not enough memory. Cannot proceed.");
    b->next = static_cast<RunBlock*>(g_run.blocks);
    g_run.blocks = b;
    return b->bytes;
}

void sim_run_free_blocks() {
    auto* b = static_cast<RunBlock*>(g_run.blocks);
    while (b) {
        RunBlock* next = b->next;
        mem_dispose(b);
        b = next;
    }
    g_run.blocks = nullptr;
}

int sim_end_exit_code() {
    return g_run.stimuli_status == SIM_STIMULI_FAILED ? SIM_EXIT_STIMULI_ERROR : 0;
}

std::string sim_stimuli_note() {
    if (g_run.stimuli_status != SIM_STIMULI_FAILED) return std::string();
    char text[160];
    std::snprintf(text, sizeof text,
                  "Stimuli error at line: %d ----- simulation ended at time: %1.1lf\n",
                  static_cast<int>(g_run.stimuli_error_line), g_run.stimuli_error_time);
    return text;
}

void sim_message(const char* format, ...) {
    if (!g_run.hooks.message) return;
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    g_run.hooks.message(g_run.hooks.message_context, text.c_str());
}

namespace {

// A progress text is transient: the next one overwrites it, so the screen need not be
// flushed for each (a fast run writes thousands a second).
void console_write(const char* text, size_t length, bool transient = false) {
    if (g_run.hooks.console) {
        g_run.hooks.console(text);
    } else if (transient) {
        plat_console_write_transient(text, length);
    } else {
        plat_console_write(text, length);
    }
}

}  // namespace

void sim_console(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    g_run.progress_text[0] = '\0';
    console_write(text.c_str(), text.size());
}

void sim_console_progress(double time) {
    if (g_run.progress_text[0] != '\0' && time == g_run.progress_time) return;
    // to_chars with a precision writes what printf's %.6f writes, without its format
    // parsing and stream set-up.
    char text[sizeof g_run.progress_text];
    text[0] = '\r';
    std::to_chars_result r = std::to_chars(text + 1, text + sizeof text - 1, time, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        sim_console("\r%lf", time);   // longer than any time a run reaches
        return;
    }
    *r.ptr = '\0';
    size_t length = static_cast<size_t>(r.ptr - text);
    g_run.progress_time = time;
    if (std::memcmp(text, g_run.progress_text, length + 1) == 0) return;
    std::memcpy(g_run.progress_text, text, length + 1);
    console_write(text, length, true);
}

bool sim_read_result(int32_t number, ResultHistory* out) {
    SimHooks& h = g_run.hooks;
    if (!h.read_result || number <= 0) return false;
    return h.read_result(h.result_context, number, out) != 0;
}

void sim_begin_history() {
    SimHooks& h = g_run.hooks;
    if (h.begin_history) h.begin_history(h.result_context);
}
