// STATRAM: a static RAM of 2^a words of w levels whose output stage is a logic array. Pins:
// address inputs -1 ... -a (-1 the least significant bit), enables -(a + 1) ... -(a + e), the
// write enable -(a + e + 1), data inputs -(a + e + 2) ... -(a + e + 1 + w), then x extra pins
// read by the output logic; outputs 1 ... w. The group layout is in
// docs/simulator-parameter-layout.md ("Memories").
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/logic_array.h"

// Most 32-bit storage words one STATRAM may take (16 MiB).
constexpr int32_t STATRAM_MAX_STORAGE = 1 << 22;

// The record of a model entry, shared by its ICs.
struct StatramShape {
    int16_t address_bits;     // a
    int16_t width;            // w
    int16_t enables;          // e
    int16_t extras;           // x
    uint8_t mode;             // output mode m
    uint8_t disabling;        // disabling level of the enables
    uint8_t checks;           // 1: timing checks on
    uint8_t enable_test;      // 0: an enable change of a disabled part is tested too
    int32_t access_mode;      // 2 or more: no data before the access time
    int32_t storage;          // 32-bit storage words per IC
    LogicArray* logic;        // the output stage
};

struct Statram : Element {
    StatramShape* shape;
    uint32_t* store;          // ten levels of three bits to a word, each word on its own
    uint8_t* values;          // the w output values fed to the output logic
    int32_t address;          // -1: undefined
    int32_t previous_address;
    int16_t last_pin;         // the input that changed last without a violation
    int16_t last_enable_pin;
    uint8_t enable;           // the combined enable of the last evaluation
    double data_valid;
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* statram_new();
