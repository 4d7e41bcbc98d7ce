// AMDPORT: a 16-bit registered bus port of two bytes with output enables. Pins: -1 .. -16
// data (-1 .. -8 the low byte); low byte clock -17, clock enable -18, output enable -19;
// high byte clock -20, clock enable -21, output enable -22 (enables active at 0); outputs
// 1 .. 16, output k belonging to data input -k. The model group is one value: 1 shows the
// register on the outputs, any other value shows it inverted.
//
// Each data-input change is traced on the console, with the hold violations it causes.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct AmdPort : Element {
    uint8_t reg[16];
    uint8_t out[16];            // output values
    uint8_t refresh[2];         // per byte: drive the outputs at the end of the evaluation
    uint8_t invert;
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* amdport_new();
