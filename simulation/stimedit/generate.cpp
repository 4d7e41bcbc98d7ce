// Clock, counter and shift-register waveforms written into transition rings.
#include "simulation/stimedit/generate.h"

#include <algorithm>
#include <cmath>

namespace {

// Deletes the transitions behind `from` whose time is not greater than limit (taken as a
// transition would hold it).
void clear_up_to(StimuliTransition* from, double limit) {
    float l = static_cast<float>(limit);
    for (StimuliTransition* n = se_next_transition(from); n && n->mean <= l; n = se_next_transition(from))
        se_transition_delete(n);
}

// Puts a value at time t behind the signal's current transition (the last one not after t)
// unless that one holds the value already; one standing at exactly t is replaced. Returns
// the new current transition, or null when memory is exhausted.
StimuliTransition* place(StimuliTransition* current, int value, double t, double deviation) {
    if (current->value == value) return current;
    StimuliTransition* n = se_transition_insert_after(current, value, t, deviation);
    if (!n) return nullptr;
    if (current->mean == static_cast<float>(t)) se_transition_delete(current);
    return n;
}

uint32_t bit(uint32_t v, int j) { return (v >> j) & 1u; }

// The steps of a pattern generator: at each of steps + 1 times, signal j takes value(k, j).
template <class Value>
SeEdit run_pattern(const std::vector<StimuliSignal*>& signals, double start, double increment, long steps,
                   Value value) {
    if (signals.empty()) return SE_EDIT_NONE;
    if (!se_time_ok(start) || !se_time_ok(start + (steps + 1) * increment)) return SE_EDIT_REFUSED;
    std::vector<StimuliTransition*> current;
    for (StimuliSignal* s : signals) current.push_back(se_transition_in_force(s, start));
    double t = start;
    for (long k = 0; k <= steps; ++k) {
        for (size_t j = 0; j < signals.size(); ++j) {
            if (!current[j]) continue;
            clear_up_to(current[j], t);
            StimuliTransition* c = place(current[j], value(k, static_cast<int>(j)), t, signals[j]->deviation);
            if (!c) return SE_EDIT_NO_MEMORY;
            current[j] = c;
        }
        t = start + (k + 1) * increment;
    }
    for (StimuliTransition* c : current)
        if (c) clear_up_to(c, t);
    return SE_EDIT_CHANGED;
}

}  // namespace

const char* se_frequency_unit(int unit) {
    static const char* const kUnits[4] = {"Hz", "kHz", "MHz", "GHz"};
    return kUnits[std::clamp(unit, 0, 3)];
}

SeFrequency se_clock_frequency(double h1, double h2) {
    double f = 1e9 / (h1 + h2);
    int unit = static_cast<int>(std::trunc(std::trunc(std::log10(f)) / 3.0));
    unit = std::clamp(unit, 0, 3);
    return SeFrequency{f / std::pow(10.0, 3 * unit), unit};
}

void se_set_clock_frequency(double value, int unit, double* h1, double* h2) {
    double f = value * std::pow(10.0, 3 * std::clamp(unit, 0, 3));
    double period = 1.0 / f;
    double sum = *h1 + *h2;
    *h1 = *h1 * period / sum * 1e9;
    *h2 = *h2 * period / sum * 1e9;
}

SeEdit se_generate_clock(StimuliSignal* signal, long periods, double start, int start_level, double h1, double h2) {
    StimuliTransition* current = se_transition_in_force(signal, start);
    if (!current || periods <= 0) return SE_EDIT_NONE;
    if (!se_time_ok(start) || !se_time_ok(start + periods * (h1 + h2))) return SE_EDIT_REFUSED;
    int v = start_level;
    double t = start;
    int k = 0;
    for (long i = 0; i < 2 * periods; ++i) {
        current = place(current, v, t, signal->deviation);
        if (!current) return SE_EDIT_NO_MEMORY;
        v = 1 - v;
        t += k == 0 ? h1 : h2;
        k = 1 - k;
        clear_up_to(current, t);
    }
    return SE_EDIT_CHANGED;
}

uint32_t se_counter_pattern(uint32_t c, int n, SeCountMode mode) {
    uint32_t p = 0;
    switch (mode) {
    case SE_COUNT_BINARY:
        return c;
    case SE_COUNT_GRAY:
        for (int j = 0; j < n - 1; ++j) p |= (bit(c, j) ^ bit(c, j + 1)) << j;
        return p | bit(c, n - 1) << (n - 1);
    case SE_COUNT_PING_PONG:
        for (int j = 0; j < n - 1; ++j) p |= (bit(c, j + 1) ^ bit(c, 0)) << j;
        return p | bit(c, 0) << (n - 1);
    }
    return c;
}

uint32_t se_counter_next(uint32_t count, uint32_t max) { return max != 0 && count == max ? 0u : count + 1u; }

SeEdit se_generate_counter(const std::vector<StimuliSignal*>& signals, double start, double increment, long steps,
                           uint32_t initial, uint32_t max, SeCountMode mode) {
    int n = static_cast<int>(signals.size());
    if (n > SE_MAX_COUNTER_SIGNALS) return SE_EDIT_REFUSED;
    uint32_t count = initial, pattern = 0;
    long at = -1;
    return run_pattern(signals, start, increment, steps, [&](long k, int j) {
        if (k != at) {
            // A new step: the count of step k (the first step shows the initial count).
            if (at >= 0) count = se_counter_next(count, max);
            pattern = se_counter_pattern(count, n, mode);
            at = k;
        }
        return static_cast<int>(bit(pattern, j));
    });
}

SeEdit se_generate_shift(const std::vector<StimuliSignal*>& signals, double start, double increment, long steps,
                         uint32_t initial, SeShiftIn shift_in) {
    int n = static_cast<int>(signals.size());
    if (n > SE_MAX_COUNTER_SIGNALS) return SE_EDIT_REFUSED;
    std::vector<int> cells(static_cast<size_t>(n) + 1);
    for (int j = 0; j < n; ++j) cells[j] = static_cast<int>(bit(initial, j));
    cells[n] = shift_in == SE_SHIFT_IN_FEEDBACK ? 0 : static_cast<int>(shift_in);
    long at = -1;
    return run_pattern(signals, start, increment, steps, [&](long k, int j) {
        if (k != at) {
            if (at >= 0) {
                // The register moves one signal on.
                if (shift_in == SE_SHIFT_IN_FEEDBACK) cells[n] = cells[n - 1];
                for (int i = n - 1; i >= 1; --i) cells[i] = cells[i - 1];
                cells[0] = cells[n];
            }
            at = k;
        }
        return cells[j];
    });
}
