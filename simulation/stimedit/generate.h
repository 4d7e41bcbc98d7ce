// The waveform generators of the TRANSITION menu as edits of transition rings: a clock on
// one signal, a counter or a shift register over several, and the arithmetic of their
// forms (the clock's frequency, the count patterns). The forms and their settings are in
// gencmds.h.
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/stimedit/transitions.h"

// Generators make at most this many periods, count steps or shifts.
constexpr long SE_MAX_GENERATOR_STEPS = 5000;
// A counter or a shift register spans at most this many signals (bits of a 32-bit count).
constexpr int SE_MAX_COUNTER_SIGNALS = 32;

enum SeCountMode : int { SE_COUNT_BINARY, SE_COUNT_GRAY, SE_COUNT_PING_PONG };
// What a shift register shifts in: a value (0, 1, 2 "X", 3 "Z") or its own last cell.
enum SeShiftIn : int { SE_SHIFT_IN_0, SE_SHIFT_IN_1, SE_SHIFT_IN_X, SE_SHIFT_IN_Z, SE_SHIFT_IN_FEEDBACK };

// ---- Clock ---------------------------------------------------------------------------------

// Frequency units: 0 "Hz", 1 "kHz", 2 "MHz", 3 "GHz".
const char* se_frequency_unit(int unit);
struct SeFrequency {
    double value;   // in the unit
    int unit;
};
// The frequency of half-periods h1 and h2 (ns, their sum above 0): f = 1e9 / (h1 + h2) Hz,
// shown in the unit trunc(trunc(log10 f) / 3), kept to the table (0 to 3).
SeFrequency se_clock_frequency(double h1, double h2);
// A new frequency (value above 0, in the unit given) sets the period; both half-periods keep
// their ratio.
void se_set_clock_frequency(double value, int unit, double* h1, double* h2);

// A clock on a signal from the start time: `periods` periods of the first half-period at
// start_level (0 or 1) and the second at the other level. The transitions it passes up to
// its end are replaced. SE_EDIT_REFUSED when its end would lie beyond single precision.
SeEdit se_generate_clock(StimuliSignal* signal, long periods, double start, int start_level, double h1, double h2);

// ---- Counter and shift register ------------------------------------------------------------

// The pattern of a count for n signals (1 to 32), bit j for signal j: BINARY the count;
// GRAY bit j = c(j) ^ c(j+1), the top bit c(n-1); PING-PONG bit j = c(j+1) ^ c(0), the top
// bit c(0).
uint32_t se_counter_pattern(uint32_t count, int n, SeCountMode mode);
// The count after c: c + 1 (modulo 2^32), or 0 when a maximum is set (not 0) and c is it.
uint32_t se_counter_next(uint32_t count, uint32_t max);

// A counter over signals (bit 0 the first) from the start time: steps + 1 patterns, one every
// increment, from the initial count. Each signal changes only where its bit does; the
// transitions passed up to the end (the time after the last pattern) are replaced.
SeEdit se_generate_counter(const std::vector<StimuliSignal*>& signals, double start, double increment, long steps,
                           uint32_t initial, uint32_t max, SeCountMode mode);
// A shift register over signals: cell j holds bit j of the initial value, the cell behind
// the last holds the shift-in value; steps + 1 times every signal takes its cell, then the
// cells shift one signal on (FEEDBACK first copies the last signal's cell into the
// shift-in cell) and the shift-in cell enters at the first signal.
SeEdit se_generate_shift(const std::vector<StimuliSignal*>& signals, double start, double increment, long steps,
                         uint32_t initial, SeShiftIn shift_in);
