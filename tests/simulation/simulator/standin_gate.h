// A small stand-in for the GATE device model, for the builder's tests and the benchmarks
// until the device models are built: AND/OR-type functions of up to 8 logic inputs with
// a controlling value, output inversion and inverted inputs, read from the GATE model
// group (docs/simulator-parameter-layout.md section 7; no enables, one pin per output).
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct StandinGate : Element {
    static constexpr int kFunctions = 16;
    static constexpr int kLogic = 8;
    int8_t functions;
    uint8_t controlling;
    uint8_t invert;
    uint8_t inverted_count;
    int8_t logic_count[kFunctions];
    int16_t output[kFunctions];
    int16_t logic[kFunctions][kLogic];
    int16_t inverted[kFunctions * kLogic];
};

// Installs the stand-in as the factory's GATE, or removes it again.
void standin_gate_register();
void standin_gate_unregister();
