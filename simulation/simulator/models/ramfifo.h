// RAMFIFO: a RAM-based first-in first-out buffer with depth expansion, retransmit and
// threshold flags. Pins: -1 .. -w data inputs, -(w+1) read R, -(w+2) write W, -(w+3) reset
// RS (all active 0), -(w+4) expansion in XI, -(w+5) first load / retransmit FL/RT, -(w+6)
// read enable, -(w+7) write enable; outputs 1 .. w data, w+1 empty (0 = empty), w+2 full
// (0 = full), w+3 expansion out or half full, w+4 .. w+3+k one flag per threshold.
//
// The model group: an optional "#n" (ignored), k, depth, w, then the k thresholds; one
// shape shared by the ICs of the entry. A data-input hold violation after a write makes X
// the bit of the word just written (every stored level while the write pointer is
// undefined).
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct RamFifoShape {
    int32_t thresholds;        // k
    int32_t depth;
    int32_t width;             // w
    int32_t* threshold;        // k values
};

struct RamFifo : Element {
    const RamFifoShape* shape;
    uint32_t* store;           // 3 bits per level, 30 used bits per word
    uint8_t* out;              // output value of each data output
    int32_t wp, rp;            // write and read pointers, -1 when undefined
    uint8_t write_token, read_token;
    uint8_t write_state, read_state;   // expansion: 0 holding, 1 passing, 2 waiting, 3 received
    uint8_t next_is_read;      // which token the next pulse at XI passes
    uint8_t expanded;
    uint8_t empty, full;
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* ramfifo_new();

// The packed stored level of bit b (1 .. w) of word n, and its setting.
int ramfifo_level(const RamFifo* f, int32_t n, int b);
void ramfifo_set_level(RamFifo* f, int32_t n, int b, int level);
