// 82284: the clock generator with its reset and ready logic. The clock source's edges give
// the processor clock (output 2) and a clock of half its frequency (output 4); at the
// falling edges of the processor clock phase (-12) the reset output follows the reset
// input, released three phases late, and the ready output follows the ready inputs.
//
// Pins: -1 reset input (active 0), -4 clock source, -8 and -9 ready inputs, -10 and -11
// their enables (active 0), -12 the processor clock phase, -13 the ready qualifier; the
// other inputs have no effect. Outputs 1 reset, 2 clock, 3 ready, 4 half-frequency clock.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/peripheral.h"

constexpr int CLOCK82284_INPUTS = 13;
constexpr int CLOCK82284_OUTPUTS = 4;

// The reset-release counter: the phases counted since the reset input was last seen at 0.
enum : int8_t {
    CLOCK_NO_RESET_YET = -1,    // before the first reset
    CLOCK_IN_RESET = 0,         // reset input at 0 at the last phase
    CLOCK_RELEASED_3 = 3,       // reset and ready released; nothing more happens
};

struct Clock82284 : Element {
    uint8_t half;               // level of the half-frequency clock (LEVEL_X at the start)
    int8_t release;             // CLOCK_NO_RESET_YET, CLOCK_IN_RESET, 1, 2, CLOCK_RELEASED_3
};

// The constructor of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* clock82284_new();
