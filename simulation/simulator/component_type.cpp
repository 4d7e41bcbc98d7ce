// Component types: the timing and pin records of parameter groups, their checks and release.
#include "simulation/simulator/component_type.h"

#include "base/mem.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Zero-filled table of count elements; a zero count still asks for one element, so a null result
// from here can only mean the allocation failed.
template <class T>
T* table(size_t count) {
    return static_cast<T*>(mem_alloc_zeroed((count ? count : 1) * sizeof(T)));
}

// Releases each pin name, then every table, then the record. Pin names run from 0 to inputs +
// outputs, the same pins + 1 entries that ctype_new allocates.
void free_type(ComponentType* t) {
    if (t->pin_names) {
        for (int i = 0; i <= t->inputs + t->outputs; ++i) mem_dispose(t->pin_names[i]);
    }
    mem_dispose(t->condition_words);
    mem_dispose(t->output_words);
    mem_dispose(t->input_loads);
    mem_dispose(t->output_loads);
    mem_dispose(t->pin_levels);
    mem_dispose(t->constraint_table);
    mem_dispose(t->pin_names);
    mem_dispose(t->mean_table);
    mem_dispose(t->deviation_table);
    mem_dispose(t->extra[0]);
    mem_dispose(t->extra[1]);
    mem_dispose(t);
}

// Counts the non-zero pin bytes from byte 0 and stops at the first zero. For example, 0x00000503
// has bytes 3 and 5, then 0, so it gives 2.
int condition_pin_count(uint32_t word) {
    int n = 0;
    while (n < 3 && ((word >> (8 * n)) & COND_PIN_MASK) != 0) ++n;
    return n;
}

}  // namespace

ComponentType* ctype_new(int inputs, int outputs, int constraints, int delay_rows,
                         int delay_columns, int timing_values, int tables) {
    // Rows and columns are capped by the result record's field limits. Negative counts are refused
    // before they reach the size_t arithmetic below.
    if (inputs < 0 || outputs < 0 || constraints < 0 || delay_rows < 0 || delay_columns < 0 ||
        timing_values < 0 || inputs > 255 || outputs > 511 || delay_rows > CTYPE_MAX_ROWS ||
        delay_columns > CTYPE_MAX_COLUMNS || constraints > 30000 || timing_values > 30000) {
        return nullptr;
    }
    // The record is zero-filled, so every field not set below starts at 0.
    ComponentType* t = table<ComponentType>(1);
    if (!t) return nullptr;
    t->inputs = static_cast<int16_t>(inputs);
    t->outputs = static_cast<int16_t>(outputs);
    t->constraints = static_cast<int16_t>(constraints);
    t->timing_values = static_cast<int16_t>(timing_values);
    t->delay_rows = static_cast<int16_t>(delay_rows);
    t->delay_columns = static_cast<int16_t>(delay_columns);
    t->tables = tables ? 1 : 0;
    // Pin-indexed tables are read at inputs + pin, so they need one entry beyond inputs + outputs.
    size_t pins = static_cast<size_t>(inputs) + outputs + 1;
    size_t cells = static_cast<size_t>(delay_rows) * delay_columns;
    t->condition_words = table<uint32_t>(inputs + 1);
    // Two words per output with no unused entry 0, so a type without outputs asks for zero words.
    t->output_words = table<uint32_t>(2 * static_cast<size_t>(outputs));
    t->input_loads = table<int16_t>(inputs + 1);
    t->output_loads = table<int16_t>(outputs + 1);
    t->pin_levels = table<int16_t>(pins);
    t->constraint_table = table<uint32_t>(constraints);
    t->pin_names = table<char*>(pins);
    t->mean_table = table<float>(cells);
    t->deviation_table = table<float>(cells);
    t->extra[0] = table<float>(timing_values + 1);
    t->extra[1] = table<float>(timing_values + 1);
    // On any failed table, everything allocated so far is released and nothing joins the run's
    // list.
    if (!t->condition_words || !t->output_words || !t->input_loads || !t->output_loads ||
        !t->pin_levels || !t->constraint_table || !t->pin_names || !t->mean_table ||
        !t->deviation_table || !t->extra[0] || !t->extra[1]) {
        free_type(t);
        return nullptr;
    }
    for (int i = 1; i <= inputs; ++i) t->input_loads[i] = 5;
    for (int o = 1; o <= outputs; ++o) t->output_loads[o] = 15;
    // Entries 0 to inputs - 1 get level 2. Output entries keep the zero from allocation.
    for (int i = 0; i < inputs; ++i) t->pin_levels[i] = 2;
    t->falling_factor = 1.0f;
    t->rising_factor = 1.0f;
    SimRun& run = sim_run();
    // New types are pushed onto the front of the run's list; ctype_free_all releases them.
    t->next_type = run.types;
    run.types = t;
    return t;
}

const char* ctype_check(const ComponentType* t) {
    if (t->delay_rows < 1 || t->delay_columns < 1) return "empty delay table";
    if (t->tables) {
        for (int i = 1; i <= t->inputs; ++i) {
            uint32_t w = t->condition_words[i];
            int n = condition_pin_count(w);
            for (int k = 0; k < n; ++k) {
                int pin = static_cast<int>((w >> (8 * k)) & COND_PIN_MASK);
                if (pin > t->inputs) return "condition pin is not an input";
            }
            // Bit 31 lies above the 7-bit band field and must stay clear.
            if (((w >> 24) & 0x80u) != 0) return "condition word bit 31 set";
            int rows = 1;
            // Each condition pin has three levels, so n pins select 3^n rows. For example, two
            // pins with band 100 need at least 109 delay rows.
            for (int k = 0; k < n; ++k) rows *= 3;
            int band = static_cast<int>((w >> COND_BAND_SHIFT) & COND_BAND_MASK);
            if (band + rows > t->delay_rows) return "condition rows outside the delay table";
        }
        for (int o = 1; o <= t->outputs; ++o) {
            uint32_t first = t->output_words[2 * (o - 1)];
            uint32_t second = t->output_words[2 * (o - 1) + 1];
            // Only bits 0-21 of the second word are used: offsets in 0-15 and the base column in
            // 16-21.
            if ((second >> 22) != 0) return "output word bits 22-31 set";
            int base = static_cast<int>((second >> OUT_BASE_SHIFT) & OUT_BASE_MASK);
            for (int kind = 0; kind < 12; ++kind) {
                // Kinds 0-7 come from the first word's nibbles and kinds 8-11 from the second's.
                // For example, base 10 with offset 15 needs more than 25 columns.
                uint32_t offset = kind < 8 ? (first >> (4 * kind)) & 0xF : (second >> (4 * (kind - 8))) & 0xF;
                if (base + static_cast<int>(offset) >= t->delay_columns) {
                    return "output column outside the delay table";
                }
            }
        }
    }
    // Adjacent pairs are compared as unsigned values; zero or one constraint always passes.
    for (int i = 1; i < t->constraints; ++i) {
        if (t->constraint_table[i - 1] > t->constraint_table[i]) return "constraint words not sorted";
    }
    return nullptr;
}

void ctype_free_all() {
    SimRun& run = sim_run();
    while (run.types) {
        // The next link is read before the record is freed.
        ComponentType* next = run.types->next_type;
        free_type(run.types);
        run.types = next;
    }
}
