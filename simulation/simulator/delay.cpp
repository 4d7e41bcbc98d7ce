// The delay model of the IC defaults: transition kinds, mean delays, load, deviations.
#include "simulation/simulator/delay.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "simulation/simulator/component_type.h"
#include "simulation/simulator/element.h"

// One instance for the whole program: every mean delay overwrites it, so a caller must read
// tim_last_row and tim_last_column before asking the next delay.
TimLastDelay tim_last_delay;

namespace {

// The kinds that use the rising coefficients, 0, 1, 2, 7 and 8, as bits of one mask.
inline bool kind_is_rising(int kind) { return kind >= 0 && ((0x187u >> kind) & 1u) != 0; }

}  // namespace

// The diagonal is -1 (no change), and every other pair has its own kind; for example from 0 to 1
// gives 0, and from 3 to 0 gives 9.
int tim_transition_kind(int from, int to) {
    static const int kinds[4][4] = {
        {-1, 0, 1, 2},
        {3, -1, 4, 5},
        {6, 7, -1, 8},
        {9, 10, 11, -1},
    };
    // Out-of-range codes are read as X before indexing, so from 7 to 0 reads kinds[2][0] and gives
    // 6.
    if (from < 0 || from > 3) from = LEVEL_X;
    if (to < 0 || to > 3) to = LEVEL_X;
    return kinds[from][to];
}

bool tim_kind_is_rising(int kind) { return kind_is_rising(kind); }

namespace {

// The load terms of an output pin for both directions, as ic_load_delay adds them.
void work_out_load_terms(Element* e, const ComponentType* t, int pin, const Element* connection,
                         uint32_t spread_bits) {
    // The receivers' load apart from this output's own is counted in whole units of 5 as n. For
    // total_load 25 and own 5, n is 4 and own*2/5 is 2, so added is 4*(6*c1 + c0). The deviation
    // term is total_load*load_spread/3 scaled by c0/5 + c1/25.
    auto& k = e->load_terms;
    int own = t->output_loads[pin];
    int n = 0;
    double term = 0.0;
    if (connection) {
        // Integer division truncates: a remaining load of 12 gives n = 2, and one below 5 gives 0,
        // so no load is added.
        n = (connection->total_load - own) / 5;
        term = connection->total_load * static_cast<double>(connection->load_spread) / 3.0;
    }
    for (int rising = 0; rising <= 1; ++rising) {
        double c0 = rising ? t->rising_c0 : t->falling_c0;
        double c1 = rising ? t->rising_c1 : t->falling_c1;
        // own*2/5 is integer arithmetic as well: own 3 gives 1 and own 2 gives 0.
        k.added[rising] = n * ((n + own * 2 / 5) * c1 + c0);
        k.term[rising] = static_cast<float>(term * (c0 / 5.0 + c1 / 25.0));
    }
    // Lets load_delay_of skip the addition when the receivers count no load.
    k.adds = n != 0 ? 1 : 0;
    k.connection = connection;
    k.type = t;
    k.total_load = connection ? connection->total_load : 0;
    // These five keys are compared by load_delay_of before reusing the terms.
    k.spread_bits = spread_bits;
    k.pin = static_cast<int16_t>(pin);
}

// ic_load_delay for a type and an output pin of it.
[[gnu::always_inline]] inline double load_delay_of(Element* e, const ComponentType* t, double mean, int pin,
                                                   int kind) {
    // Cleared first, so the early returns below leave no load term, and the deviation is then the
    // bare table entry.
    e->load_delay_term = 0.0f;
    if (mean == 0.0) return 0.0;
    if (!elem_has_pin(e, pin)) return mean;
    const Element* connection = e->peer_element[elem_pin_index(e, pin)];
    uint32_t spread_bits = 0;
    int32_t total = 0;
    if (connection) {
        // The spread is copied as raw bits so the cache key compares exactly, bit for bit.
        std::memcpy(&spread_bits, &connection->load_spread, sizeof spread_bits);
        total = connection->total_load;
    }
    const auto& k = e->load_terms;
    // Pin 0, set by elem_init_base, never equals an output pin, so the first call for an element
    // always works the terms out.
    if (k.pin != pin || k.connection != connection || k.type != t || k.total_load != total ||
        k.spread_bits != spread_bits) {
        work_out_load_terms(e, t, pin, connection, spread_bits);
    }
    int rising = kind_is_rising(kind) ? 1 : 0;
    double f = rising ? t->rising_factor : t->falling_factor;
    // The temperature and voltage factor scales the table mean first, and the load is added after:
    // mean*f + added.
    if (f != 1.0) mean *= f;
    if (k.adds) mean += k.added[rising];
    e->load_delay_term = k.term[rising];
    return mean;
}

}  // namespace

double ic_load_delay(Element* e, double mean, int pin, int kind) {
    ComponentType* t = e->component_type;
    // Without a type, or for a pin that is no output, the mean passes through unscaled and without
    // a load term.
    if (!t || pin < 1 || pin > t->outputs) {
        e->load_delay_term = 0.0f;
        return mean == 0.0 ? 0.0 : mean;
    }
    return load_delay_of(e, t, mean, pin, kind);
}

namespace {

// The deviation table's entry at a row and column, 0 outside the table.
inline float deviation_entry(const ComponentType* t, int row, int column) {
    if (row >= 0 && column >= 0 && row < t->delay_rows && column < t->delay_columns) {
        return t->deviation_table[row * t->delay_columns + column];
    }
    return 0.0f;
}

// ic_delay_mean for an element with a type, inline where the mean and its deviation are
// asked together: `entry`, when given, receives the deviation table's entry at the row and
// column chosen (as deviation_entry reads it).
[[gnu::always_inline]] inline double delay_mean_of(Element* e, ComponentType* t, int pin, int from, int to,
                                                   int trigger, int trigger_level, float* entry) {
    // Reset first, so the early return for a pin that is no output leaves row 0 and column 0.
    tim_set_last_row_column(0, 0);
    if (pin < 1 || pin > t->outputs) {
        if (entry) *entry = deviation_entry(t, 0, 0);
        return 0.0;
    }
    int kind = tim_transition_kind(from, to);
    bool rising = kind_is_rising(kind);
    int row = 0;
    int column = 0;
    // With tables, the column comes from packed per-pin words and the row from the trigger's
    // condition. Without them, there is a rising and a falling column per output, or one pair
    // shared by all outputs, or column 0.
    if (t->tables) {
        uint32_t first = t->output_words[2 * (pin - 1)];
        uint32_t second = t->output_words[2 * (pin - 1) + 1];
        uint32_t offset = 0;
        // Each kind has a 4-bit offset: kinds 0 to 7 use the nibbles of the first word, and kinds
        // 8 to 11 the low nibbles of the second. Kind 9 reads (second >> 4) & 0xF, and kind -1
        // adds nothing.
        if (kind >= 0) offset = kind < 8 ? (first >> (4 * kind)) & 0xFu : (second >> (4 * (kind - 8))) & 0xFu;
        column = static_cast<int>(((second >> OUT_BASE_SHIFT) & OUT_BASE_MASK) + offset);
        // Only a trigger that is one of the element's inputs has a condition word; otherwise band
        // 0 and index 0 choose the row.
        uint32_t condition = (trigger < 0 && -trigger <= t->inputs) ? t->condition_words[-trigger] : 0u;
        int index = 0;
        int weight = 1;
        // Up to three condition pins, one per byte, stop at a zero byte. Their levels count in
        // base 3 (low 0, high 1, else 2), so first low and second high give index 3.
        for (int k = 0; k < 3; ++k) {
            int c = static_cast<int>((condition >> (8 * k)) & COND_PIN_MASK);
            if (c == 0) break;
            // The triggering pin is read at trigger_level, not at its pin's newest level.
            int level = (-c == trigger) ? trigger_level : elem_pin_level(e, -c);
            int code = level == LEVEL_LOW ? 0 : level == LEVEL_HIGH ? 1 : 2;
            index += code * weight;
            weight *= 3;
        }
        row = static_cast<int>((condition >> COND_BAND_SHIFT) & COND_BAND_MASK) + index;
    } else if (t->delay_columns >= 2 * t->outputs) {
        column = 2 * (pin - 1) + (rising ? 0 : 1);
    } else if (t->delay_columns >= 2) {
        column = rising ? 0 : 1;
    }
    // Clamped before being stored; a row or column still beyond the type's table gives mean 0 and
    // entry 0.
    if (row >= CTYPE_MAX_ROWS) row = CTYPE_MAX_ROWS - 1;
    if (column >= CTYPE_MAX_COLUMNS) column = CTYPE_MAX_COLUMNS - 1;
    tim_set_last_row_column(row, column);
    double mean = 0.0;
    if (row < t->delay_rows && column < t->delay_columns) {
        int at = row * t->delay_columns + column;
        mean = t->mean_table[at];
        if (entry) *entry = t->deviation_table[at];
    } else if (entry) {
        *entry = 0.0f;
    }
    // When the class keeps the IC default, the inline copy is called directly. Another slot-21
    // procedure is called through the pointer, and a null slot leaves the table mean as it is.
    auto* load_delay = e->cls->load_delay;
    if (load_delay == ic_load_delay) {
        mean = load_delay_of(e, t, mean, pin, kind);   // the common case, inline
    } else if (load_delay) {
        mean = load_delay(e, mean, pin, kind);
    }
    return mean;
}

// A table entry of the deviation combined with the element's last load term.
inline double with_load_term(const Element* e, float entry) {
    // Combined as the root of the sum of squares, so entry 3 and term 4 give 5; terms at or below
    // 0.0001 are ignored.
    double term = e->load_delay_term;
    if (term > 0.0001) return std::sqrt(static_cast<double>(entry) * entry + term * term);
    return entry;
}

}  // namespace

double ic_delay_mean(Element* e, int pin, int from, int to, int trigger, int trigger_level) {
    ComponentType* t = e->component_type;
    // Without a type there is no element default here: the mean is 0.0.
    if (!t) {
        tim_set_last_row_column(0, 0);
        return 0.0;
    }
    return delay_mean_of(e, t, pin, from, to, trigger, trigger_level, nullptr);
}

double ic_delay_deviation(Element* e, int row, int column) {
    ComponentType* t = e->component_type;
    if (!t) return elem_default_delay_deviation(e, row, column);
    return with_load_term(e, deviation_entry(t, row, column));
}

double ic_delay_mean_and_deviation(Element* e, int pin, int from, int to, int trigger, int trigger_level,
                                   double* deviation) {
    ComponentType* t = e->component_type;
    if (!t) {
        tim_set_last_row_column(0, 0);
        *deviation = elem_default_delay_deviation(e, 0, 0);
        return 0.0;
    }
    float entry = 0.0f;
    // The deviation must come after the mean, since with_load_term reads the load_delay_term that
    // delay_mean_of has just set.
    double mean = delay_mean_of(e, t, pin, from, to, trigger, trigger_level, &entry);
    *deviation = with_load_term(e, entry);
    return mean;
}

double ic_timing_value(Element* e, int row, int column) {
    ComponentType* t = e->component_type;
    // A row-major 4 by 4 matrix; any index outside 0 to 3 gives 0.0.
    if (!t || row < 0 || row > 3 || column < 0 || column > 3) return 0.0;
    return t->timing_matrix[row * 4 + column];
}

void tim_delay_reset_for_tests() { tim_last_delay = TimLastDelay{}; }
