// DYNRAM: a 256K x 1 dynamic RAM with nibble mode and refresh supervision. Pins: -1 data
// input, -2 RAS, -3 CAS, -4 write enable, -5 ... -13 address inputs A0 ... A8; output 1 the
// data output. The row (A0 ... A7 at the falling RAS) and the column (A0 ... A7 at the
// falling CAS) choose a four-bit nibble; the two A8 bits choose its bit (2 x column A8 + row
// A8), and every further CAS cycle of one RAS cycle steps to the next bit. Its model group is
// eight reals that stand for the type's first eight timing values in the checks of nibble
// cycles (docs/simulator-parameter-layout.md, "Memories").
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/memory.h"

constexpr int DYNRAM_ROWS = 256;
constexpr int DYNRAM_COLUMNS = 256;

struct Dynram : Element {
    float nibble_values[8];   // timing values of nibble cycles (shared by the entry's ICs)
    MemDram store;
    int32_t row;              // latched at the falling RAS; -1 undefined
    int32_t column;           // latched at the first falling CAS; -1 undefined
    int32_t nibble;           // bit of the nibble, 0..3; -1 undefined
    int32_t cycle_row;        // the row whose deadline the rising RAS sets; -1 none
    int32_t refresh_counter;  // row of the next CAS-before-RAS refresh
    int16_t cas_cycles;       // CAS cycles of this RAS cycle
    uint8_t refresh_cycle;    // 1 in a CAS-before-RAS refresh cycle
    uint8_t nibble_register[4];
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* dynram_new();
