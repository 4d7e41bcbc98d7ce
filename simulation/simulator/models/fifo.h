// FIFO: a shift-register first-in first-out buffer with fall-through. Pins: -1 master
// reset (active 0), -2 shift in with -4 its companion, -3 shift out with -5 its companion,
// -6 .. -(5 + w) the data inputs; outputs 1 input ready, 2 output ready, 3 .. w + 2 the
// data outputs. The model group gives depth, width and the clear-at-reset flag.
//
// A word shifted into an empty queue falls through to the outputs with the delay of the
// type's table from the shift-in pin to the data and output-ready outputs. Input ready
// goes to 0 when a shift in begins and returns to 1 when it ends with room left; output
// ready goes to 0 when a shift out begins, and when it ends the first word leaves and the
// next one, if any, is shown with output ready at 1.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

// The shape shared by the ICs of a model entry.
struct FifoShape {
    int32_t depth;
    int32_t width;
    uint8_t clear_outputs;     // 1: master reset clears the data outputs
};

struct Fifo : Element {
    const FifoShape* shape;
    uint8_t* words;            // depth x width levels, a ring from `head`
    uint8_t* saved;            // the queue before the last master reset, for undoing it
    int32_t head, count;
    int32_t saved_head, saved_count;
    uint8_t shift_in;          // strobe levels: the AND of each shift pin and its companion
    uint8_t shift_out;
    uint8_t in_taken;          // the shift under way was accepted: 1 defined, 2 undefined
    uint8_t out_taken;
    uint8_t input_ready;       // the levels last driven (LEVEL_X before the first reset)
    uint8_t output_ready;
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* fifo_new();
