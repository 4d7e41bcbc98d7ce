// The passive parts RESISTOR and CAPACITOR. Each has two pins, each of them both an input
// and an output: input -1 and output 2 stand on one net, input -2 and output 1 on the
// other, so that output 1 carries the level of input -1's net to the far side and output 2
// that of input -2's net. They drive weakly (pin kind 1, below an ordinary output's 2).
//
// A side tied to "VCC" or "+5V" makes the part a pull-up (reference kind 1), one tied to
// "GND" or a net whose name begins "ZERO-REF" a pull-down (kind 2); otherwise the resistor
// is a series resistor and the capacitor a coupling capacitor (kind 0).
//
// Their values come from the user group of the component: two integers, then the value
// (ohms, or picofarads) and the tolerance in percent. A value may end in K (x 1000) or M
// (x 1 000 000), a tolerance in '%'.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/simulator/element.h"

enum PassiveKind : uint8_t {
    PASSIVE_SERIES = 0,       // between two signal nets
    PASSIVE_PULL_UP = 1,
    PASSIVE_PULL_DOWN = 2,
};

struct Passive : Element {
    float value;              // ohms or picofarads
    float tolerance;          // relative: the percentage / 100
    PassiveKind kind;
    uint8_t settled;          // the kind, the side levels and the deviations are worked out
    uint8_t visiting;         // the resistance walk passes through this resistor
    uint8_t side_level[2];    // resistor: the level found at side -1 and side -2
    int16_t current_side;     // resistor: the output side of the last delay_mean (0 or 1)
    float deviation[2];       // resistor: the delay deviation of output 1 and output 2
};

// Constructors of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* resistor_new();
Element* capacitor_new();

// The constant of the RC delay: the time in which the charge reaches 60 % of the step is
// ln 2.5 x R x C, and ohms x picofarads x 10^-3 give the time unit.
constexpr double PASSIVE_RC_FACTOR = 0.0009162907;

// A value of the user group: a real, optionally signed; with units, a K or M after it
// multiplies it. Whatever else follows the number is not read (a tolerance's '%').
// False when the text does not begin with a number or the result is not finite.
enum PassiveUnits : int { PASSIVE_PLAIN = 0, PASSIVE_WITH_UNITS = 1 };
bool passive_parse_value(const std::string& text, PassiveUnits units, double* value);
