// Component types from the parameter and pin groups of the design library.
#include "simulation/simulator/par_group.h"

#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "simulation/common/netnames.h"
#include "simulation/simulator/component_type.h"

namespace {

// A reading of one group: the decoder, and on failure what was being read.
struct GroupReader {
    LibDecoder& d;
    std::string* error;

    // The decoder's message says where it stands ("... at record r, column c").
    bool fail(const std::string& what) {
        // The decoder's own message follows the name of the value, and nothing is written when the
        // caller passed no error string.
        if (error) *error = what + ": " + d.error;
        return false;
    }
    // A fault of a value that did read: where it ends.
    bool fault(const std::string& what, const std::string& why) {
        // The decoder's record number is shown counting from 1 and its column as it stands. The
        // decoder's message is replaced, so that fail reports this fault rather than a reading
        // one.
        d.error = text_format("%s at record %d, column %d", why.c_str(), static_cast<int>(d.rec + 1), d.col);
        return fail(what);
    }
    bool count(const char* what, int lo, int hi, int* value) {
        int32_t v = 0;
        if (!dec_int(d, v)) return fail(what);
        // A value read but out of range fails with its bounds. For example, 300 inputs gives "300
        // is outside 0..255".
        if (v < lo || v > hi) return fault(what, text_format("%d is outside %d..%d", static_cast<int>(v), lo, hi));
        *value = v;
        return true;
    }
    bool real(const std::string& what, float* value) {
        return dec_real(d, *value) ? true : fail(what);
    }
    // A 32-bit word, written signed or unsigned.
    bool word(const std::string& what, uint32_t* value) {
        // The word is read as text so that both signed and unsigned spellings fit. Anything from
        // -2147483648 to 4294967295 is accepted, and a negative value wraps on the cast: "-1"
        // becomes 4294967295.
        std::string field;
        if (!dec_string(d, field)) return fail(what);
        char* end = nullptr;
        bool negative = !field.empty() && field[0] == '-';
        long long v = std::strtoll(field.c_str(), &end, 10);
        // strtoll skips leading blanks, so the first character must itself be a sign or a digit. A
        // lone sign leaves end at the start, so it fails as trailing text.
        if (field.empty() || *end != '\0' || v > 4294967295LL || v < -2147483648LL ||
            (!negative && field[0] != '+' && (field[0] < '0' || field[0] > '9'))) {
            return fault(what, "whole number of 32 bits expected, not \"" + field + "\"");
        }
        *value = static_cast<uint32_t>(v);
        return true;
    }
    // The five reals of a delay entry: the fourth and fifth are kept.
    bool entry(const std::string& what, float* mean, float* second) {
        // All five reals must read, even though the first three are dropped.
        float f[5];
        for (float& x : f) {
            if (!real(what, &x)) return false;
        }
        *mean = f[3];
        *second = f[4];
        return true;
    }
};

// Selector -1 takes the low coefficient, 1 takes the high one, and any other value gives 1. With
// sign -1 (voltage), selector 1 and a high coefficient of 0.1, the factor is 0.9.
float factor(int selector, float low, float high, float sign) {
    if (selector == -1) return 1.0f + sign * low;
    if (selector == 1) return 1.0f + sign * high;
    return 1.0f;
}

}  // namespace

ComponentType* ctype_read_group(LibDecoder& d, int temperature, int voltage, std::string* error) {
    GroupReader g{d, error};
    int inputs, outputs, constraints, rows, columns, values, tables;
    // The counts are read in this order, and the first one that fails stops the reading (the ||
    // short-circuits).
    if (!g.count("inputs", 0, 255, &inputs) || !g.count("outputs", 0, 511, &outputs) ||
        !g.count("constraint words", 0, 30000, &constraints) ||
        !g.count("delay rows", 1, CTYPE_MAX_ROWS, &rows) || !g.count("delay columns", 1, CTYPE_MAX_COLUMNS, &columns) ||
        !g.count("timing values", 0, 30000, &values) || !g.count("tables flag", 0, 1, &tables)) {
        return nullptr;
    }
    ComponentType* t = ctype_new(inputs, outputs, constraints, rows, columns, values, tables);
    if (!t) {
        if (error) *error = "not enough memory for the type";
        return nullptr;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::string what = text_format("delay row %d column %d", r, c);
            // The delay tables are row-major. With 3 columns, row 1 column 2 lands at 5.
            int at = r * columns + c;
            if (!g.entry(what, &t->mean_table[at], &t->deviation_table[at])) return nullptr;
            // This check runs after the entry has been read, so the place reported is just past
            // it.
            if (t->deviation_table[at] < 0.0f) {
                g.fault(what, "negative deviation");
                return nullptr;
            }
        }
    }
    if (tables) {
        // Condition words are read from the highest input down to input 1 and stored at that
        // input's index.
        for (int i = inputs; i >= 1; --i) {
            if (!g.word(text_format("condition word of input %d", i), &t->condition_words[i])) return nullptr;
        }
        // There are two words per output. k = 2 is word 1 of output 2, and k = 3 is word 2 of
        // output 2.
        for (int k = 0; k < 2 * outputs; ++k) {
            if (!g.word(text_format("output word %d of output %d", k % 2 + 1, k / 2 + 1), &t->output_words[k])) {
                return nullptr;
            }
        }
    }
    float a[8];
    for (int k = 0; k < 8; ++k) {
        if (!g.real(text_format("derating a%d", k + 1), &a[k])) return nullptr;
    }
    // Even coefficients (a1, a3, a5, a7) derate falling delays, and odd ones derate rising delays.
    // For example, temperature -1 with a1 = 0.2 and voltage 0 gives a falling factor of 1.2.
    t->falling_factor = factor(temperature, a[0], a[2], 1.0f) * factor(voltage, a[4], a[6], -1.0f);
    t->rising_factor = factor(temperature, a[1], a[3], 1.0f) * factor(voltage, a[5], a[7], -1.0f);
    if (!g.real("falling c0", &t->falling_c0) || !g.real("rising c0", &t->rising_c0) ||
        !g.real("falling c1", &t->falling_c1) || !g.real("rising c1", &t->rising_c1)) {
        return nullptr;
    }
    // These are the ten entries of the upper triangle of a symmetric 4x4 matrix. Each one is
    // mirrored below the diagonal, and the diagonal is written twice with the same value.
    static const int order[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1},
                                      {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
    for (const auto& rc : order) {
        float v = 0.0f;
        if (!g.real(text_format("correlation (%d,%d)", rc[0], rc[1]), &v)) return nullptr;
        t->timing_matrix[rc[0] * 4 + rc[1]] = v;
        t->timing_matrix[rc[1] * 4 + rc[0]] = v;
    }
    for (int k = 0; k < constraints; ++k) {
        if (!g.word(text_format("constraint word %d", k + 1), &t->constraint_table[k])) return nullptr;
    }
    // Limits are stored from index 1 to values; index 0 of both rows is not written here.
    for (int k = 1; k <= values; ++k) {
        std::string what = text_format("limit pair %d", k);
        if (!g.real(what, &t->extra[0][k]) || !g.real(what, &t->extra[1][k])) return nullptr;
    }
    if (values > 0) {
        // The value block: whole records for people, not parsed. The rest of the record
        // that holds the last limit is not read either.
        std::string text;
        for (int k = 0; k < values; ++k) {
            if (!dec_take_record(d, text)) {
                g.fail(text_format("value block record %d", k + 1));
                return nullptr;
            }
            // This is taken once, after the first record of the block.
            if (k == 0) t->value_block_record = d.rec - 2;
        }
    }
    // Each of these is a five-real entry like a delay entry, keeping its fourth and fifth values.
    if (!g.entry("minimum pulse width", &t->min_pulse_width, &t->min_pulse_variance) ||
        !g.entry("race margin", &t->race_margin, &t->race_margin_variance)) {
        return nullptr;
    }
    // A type that reads fine is still refused when ctype_check returns a message.
    if (const char* fault = ctype_check(t)) {
        if (error) *error = fault;
        return nullptr;
    }
    return t;
}

bool ctype_read_pins(ComponentType* t, const LibPinTypeEntry& pins, std::string* error) {
    std::vector<int32_t> numbers;
    std::vector<int32_t> values;
    for (const LibPinRecord& p : pins.pins) {
        numbers.push_back(p.number);
        values.push_back(p.value);
    }
    // The model pins come back in the same order as pins.pins, one per definition.
    std::vector<int16_t> model = sim_model_pins(numbers, values);
    int inputs = 0;
    int outputs = 0;
    for (size_t k = 0; k < pins.pins.size(); ++k) {
        const LibPinRecord& p = pins.pins[k];
        int m = model[k];
        auto fail = [&](const std::string& why) {
            if (error) *error = text_format("pin %d: %s", static_cast<int>(p.number), why.c_str());
            return false;
        };
        if (m == 0) return fail("no model pin");
        if (m < -t->inputs || m > t->outputs) {
            return fail(text_format("model pin %d outside the type's %d inputs and %d outputs", m, t->inputs,
                                    t->outputs));
        }
        (m < 0 ? inputs : outputs) += 1;
        // Model pins -inputs..outputs map onto slots 0..inputs+outputs. With 3 inputs, pin -3 goes
        // to slot 0 and output 2 to slot 5; slot inputs is never filled, since m is not 0.
        int slot = t->inputs + m;
        if (!text_assign(&t->pin_names[slot], p.texts[0].c_str())) return fail("not enough memory");
        const std::string& level = p.texts[3];
        // An empty level fails, since it is neither '#' nor a single character 0-3.
        if (level.empty() || level[0] != '#') {
            if (level.size() != 1 || level[0] < '0' || level[0] > '3') return fail("level \"" + level + "\" is not 0-3");
            t->pin_levels[slot] = static_cast<int16_t>(level[0] - '0');
        }
        const std::string& load = p.texts[9];
        if (load.empty() || load[0] != '#') {
            char* end = nullptr;
            // The load is read in base 10 and must be the whole text. An empty text fails because
            // it has no '#'.
            long v = std::strtol(load.c_str(), &end, 10);
            if (load.empty() || *end != '\0' || v < 0 || v > 32767) return fail("load \"" + load + "\" is not 0-32767");
            // Input loads are indexed by -m and output loads by m, so both are counted from 1.
            if (m < 0) {
                t->input_loads[-m] = static_cast<int16_t>(v);
            } else {
                t->output_loads[m] = static_cast<int16_t>(v);
            }
        }
    }
    // The totals must match the type's counts for the pins to be accepted.
    if (inputs != t->inputs || outputs != t->outputs) {
        if (error) {
            *error = text_format("%d input and %d output pins for a type of %d inputs and %d outputs", inputs, outputs,
                                 t->inputs, t->outputs);
        }
        return false;
    }
    return true;
}
