// 8254: the programmable counter/timer with three counters. Control words and counts are
// written through the data bus, counts read back through it; a counter counts down on the
// falling edges of its clock in mode 0, the only mode modelled, and its OUT pin goes to 1
// when the count reaches 0.
//
// Pins: data inputs -1 .. -8 (D0 .. D7), clocks -9 .. -11 (counters 0 .. 2), gates
// -12 .. -14, RD -15, WR -16, A0 -17, A1 -18, CS -19; outputs 1 .. 8 the data bus,
// 9 .. 11 OUT0 .. OUT2.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/peripheral.h"

constexpr int TIMER8254_INPUTS = 19;
constexpr int TIMER8254_OUTPUTS = 11;
constexpr int TIMER8254_COUNTERS = 3;

// Mode of a counter: 0 .. 5 as programmed (codes 6 and 7 are modes 2 and 3), or one of:
enum : int8_t {
    TIMER_MODE_NONE = -1,       // no control word written since the start
    TIMER_MODE_UNDEFINED = -2,  // a control word with X bits, or a write that went astray
};

// Read/write bits of a counter's control word: the byte order of its count.
enum : int8_t {
    TIMER_RW_UNDEFINED = 0,     // not programmed, or X bits
    TIMER_RW_LSB = 1,
    TIMER_RW_MSB = 2,
    TIMER_RW_BOTH = 3,          // least significant byte, then most significant byte
};

struct Timer8254Counter {
    int32_t count;              // the counting element, 0 .. 0xFFFF; -1 undefined
    int8_t mode;
    int8_t rw;
    uint8_t bcd;                // level of the control word's BCD bit
    uint8_t loaded;             // 1 when the count register has been written completely
    uint8_t write_msb;          // the next count byte written is the most significant
    uint8_t read_msb;           // the next count byte read is the most significant
    XByte low_written;          // least significant byte waiting for its partner
    XByte control;              // bits 5 .. 0 of the control word, for the status byte
    XByte latch_low;            // read-back latches of the count
    XByte latch_high;
    uint8_t latch_held;         // a latch command holds the latches until they are read
    XByte status;
    uint8_t status_held;        // a read-back command latched the status byte
};

// The write in progress: WR fell while CS was 0.
enum : int8_t {
    TIMER_NO_WRITE = -2,
    TIMER_ADDRESS_X = -1,       // the address (A1 A0) had an X bit
};

struct Timer8254 : Element {
    Timer8254Counter counters[TIMER8254_COUNTERS];
    int8_t write_address;       // 0 .. 3 while a write is in progress, or TIMER_NO_WRITE,
                                // TIMER_ADDRESS_X
    uint8_t undefined_outs;     // counters (bit c) made undefined by the write in progress
};

// The constructor of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* timer8254_new();
