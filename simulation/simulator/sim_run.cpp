#include "simulation/simulator/sim_run.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "platform/console.h"
#include "platform/process.h"
#include "simulation/common/normal.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/timing.h"

namespace {

SimRun g_run{};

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

SimRun& sim_run() { return g_run; }

void sim_derive_parameters(SimParameters& p) {
    p.confidence_squared = p.confidence * p.confidence;
    p.confidence_probability = prob_normal_cdf(static_cast<float>(p.confidence));
    p.confidence_percent = p.confidence_probability * 100.0;
    int32_t cap = 10 * static_cast<int32_t>(p.queue_length);
    p.free_list_cap = cap < 100 ? 100 : cap;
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

Element* sim_element(int32_t number) {
    if (!g_run.elements || number < 1 || number > g_run.element_count + 1) return nullptr;
    return g_run.elements[number];
}

bool sim_is_connection_number(int32_t number) {
    return number > g_run.ic_count && number <= g_run.element_count;
}

void sim_message(const char* format, ...) {
    if (!g_run.hooks.message) return;
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    g_run.hooks.message(g_run.hooks.message_context, text.c_str());
}

void sim_console(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    if (g_run.hooks.console) {
        g_run.hooks.console(text.c_str());
    } else {
        plat_console_write(text.data(), text.size());
    }
}

void sim_error_procedure(const char* message) {
    if (message && message[0]) {
        std::string text = "\nExecution terminated due to call of error procedure\n";
        text += "Message: ";
        text += message;
        text += "\n";
        plat_console_write(text.data(), text.size());
    }
    plat_exit(1);
}

namespace {

void free_element(Element* e) {
    if (!e) return;
    mem_dispose(e->peer_pin);
    mem_dispose(e->peer_element);
    mem_dispose(e->newest);
    mem_dispose(e->instance_name);
    mem_dispose(e->type_name);
    mem_dispose(e);
}

}  // namespace

void sim_reset_for_tests() {
    tim_reset_for_tests();
    if (g_run.elements) {
        for (int32_t i = 0; i <= g_run.element_count + 1; ++i) free_element(g_run.elements[i]);
        mem_dispose(g_run.elements);
    }
    RingNode* descriptors = elem_descriptors();
    for (RingNode* n = ring_first(descriptors); n;) {
        RingNode* next = ring_first(n);
        auto* c = static_cast<ClassDescriptor*>(n);
        ring_unlink(c);
        mem_dispose(c->model_name);
        mem_dispose(c);
        n = next;
    }
    ctype_free_all();
    sqs_reset_for_tests();
    g_run = SimRun{};
}
