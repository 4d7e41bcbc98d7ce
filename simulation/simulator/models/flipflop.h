// FLIPFLOP: any number of D, J-K or master-slave stages with a common input (an output
// enable or a forcing input), asynchronous set and reset and latch or edge clocks, on the
// register engine (flipflop_engine.h). MCEFLIPFLOP: the same flip-flop whose outputs have
// load delays of their own, from per-output coefficients and a partner output whose load
// also counts.
//
// Pins, inputs from -1 down: the common input (when there is one), the data inputs (J and K
// of a stage next to each other, J first), the set inputs, the reset inputs, the clocks.
// Outputs 1 .. n the stages, n + 1 .. n + k the inverted outputs of stages 1 .. k.
// The model group is laid out in docs/simulator-parameter-layout.md ("FLIPFLOP").
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/flipflop_engine.h"

// The load coefficients of an MCEFLIPFLOP, by output pin (index 1 .. outputs).
struct MceLoads {
    float* falling;
    float* rising;
    int16_t* partner;           // an output whose load also counts; 0: none
};

struct FlipFlop : Element {
    FfFunction* function;       // null until the model group is read
    FfState state;
    uint8_t* work;              // state_size levels
    uint8_t* data;              // the data inputs' levels
    MceLoads* loads;            // MCEFLIPFLOP only
};

// Constructors of the model factory. Fatal when memory is exhausted.
Element* flipflop_new();
Element* mceflipflop_new();

// The load delay of an MCEFLIPFLOP output: the mean scaled by the type's factor of the kind,
// plus (load count of the output's net) x its coefficient and the partner's load count x the
// partner's coefficient; the load term (0.14 of the addition) is kept for the deviation.
double mce_load_delay(Element* e, double mean, int pin, int kind);
