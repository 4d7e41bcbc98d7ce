// SHIFTCOUNT: shift registers and counters whose next state is described by logic arrays
// on the register engine (flipflop_engine.h). Arrays 1 .. N - 1 are a cascade over the input
// pins and the stored register bits that gives the next value of every bit (two, J and K,
// in two-data mode); array N gives the output pins from the register bits and the entries
// of array 1's input vector that the output list names.
//
// Pins, inputs from -1 down: the mode and data inputs, the set inputs, the reset inputs, the
// clocks (array 1 reads every input pin, then the register bits). The model group is laid
// out in docs/simulator-parameter-layout.md ("SHIFTCOUNT").
#pragma once

#include <cstdint>
#include <string>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/flipflop_engine.h"
#include "simulation/simulator/models/logic_array.h"

// The function shared by the ICs of an entry.
struct ShiftCountFunction {
    FfFunction reg;             // the register: n stages, no common input, no inverted outputs
    int16_t next_values;        // outputs of array N - 1: n, or 2n in two-data mode
    int16_t list_length;        // L: entries of the output list
    int16_t* list;              // 1-based positions in array 1's input vector
    int16_t register_inputs;    // R: register bits after the input pins in array 1's vector
    char* clock_text;           // names the clock in a warning; empty: none
};

struct ShiftCount : Element {
    ShiftCountFunction* function;
    LogicArray* array;          // shared by the entry (evaluation never outlives a call)
    FfState state;
    uint8_t* work;              // the register's state
    uint8_t* inputs;            // array 1's input vector of the last evaluation
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* shiftcount_new();
