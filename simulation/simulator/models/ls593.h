// LS593: an eight-bit up-counter with an input register. Pins: data -1 .. -8 (bits 1 .. 8),
// -9 counter load (active 0), -10 counter clear (active 0), -11 counter clock, -12 and -13
// counter clock enables (active 0 and active 1), -14 register clock, -15 register enable
// (active 0); outputs 1 .. 8 the counter bits.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

constexpr int LS593_INPUTS = 15;
constexpr int LS593_OUTPUTS = 8;

struct Ls593 : Element {
    uint8_t reg[8];             // the input register, bit 1 first
    uint8_t count[8];           // the counter
    uint8_t at_clear[8];        // the counter when the clear last began
    uint8_t at_load[8];         // the counter when the load last began
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* ls593_new();

// The counter plus one, modulo 256, bit 1 first: a bit is X when it or the carry into it is X.
void ls593_increment(const uint8_t* from, uint8_t* to);
