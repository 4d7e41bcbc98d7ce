// AM29520: a multilevel pipeline register of four eight-bit registers (1 .. 4), one
// four-level pipeline or two two-level ones. Pins: -1 .. -8 data, -9 clock (rising edge),
// -10 I0, -11 I1, -12 S0, -13 S1, -14 output enable; outputs 1 .. 8. The model group is
// one value: 1 selects the variant in which loading the first register of a pair
// overwrites it without moving its contents on.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct Am29520 : Element {
    uint8_t reg[4][8];          // reg[0] is register 1
    int8_t code;                // 2 x I1 + I0, -1 when either is X
    int8_t previous;            // the code before the last instruction change
    int8_t clocked;             // the code at the last clock edge
    uint8_t overwrite;          // the variant
    uint8_t violated;           // a timing check failed in this evaluation
    uint8_t instruction_faults; // instruction checks failed at this clock edge
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* am29520_new();
