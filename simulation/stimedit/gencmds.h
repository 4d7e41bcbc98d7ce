// The generators of the TRANSITION menu in their forms (Clock, Counter, Shift) and Show
// distribution. The forms keep their settings from one use to the next within a run; their
// rows lie at NDC (0.53, 0.66) down (see stimform.h).
#pragma once

#include <cstdint>
#include <string>

#include "simulation/stimedit/generate.h"

// The generators' settings. Signals are kept by name, so that a signal deleted or a stimuli
// changed since leaves the setting unset rather than pointing at nothing.
struct SeGeneratorSettings {
    struct {
        std::string signal;
        long long periods = 1;
        double start = 0.0;
        int level = 0;
        double half1 = 100.0, half2 = 100.0;
    } clock;
    struct {
        std::string first;      // the first selected signal
        int count = 0;          // the number of signals from it on
        double start = 0.0, increment = 0.0;
        long long steps = 0;
        long long initial = 0, max = 0;   // as typed (-2^31 to 2^32 - 1), used modulo 2^32
        SeCountMode mode = SE_COUNT_BINARY;
        SeShiftIn shift_in = SE_SHIFT_IN_0;
    } counter, shift;
};

SeGeneratorSettings& se_generator_settings();
// The settings of a fresh start (for tests).
void se_reset_generator_settings();

// Clock, Counter and Shift: the forms; OK generates.
void se_clock();
void se_counter();
void se_shift();
// Show distribution: the bell curve of the picked transition's timing over its signal.
void se_show_distribution();
