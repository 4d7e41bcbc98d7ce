// The boundary element EDGE, the transmission gate TGATE and the bus TRANSCEIVER.
//
// EDGE stands for a part of the design without a model (a connector, a symbol): it drives
// its outputs to Z once and never reacts to its inputs.
//
// TGATE: sides -1 and -2, controls -3 and -4, outputs 1 and 2. Output 1 stands on the net of
// side -2 and carries the level of side -1's net across, output 2 the reverse. The switch is
// off (both outputs Z) only while control -3 is 1 and control -4 is 0; otherwise each output
// takes the level that the other drivers of the far side's net give (net_level_without).
//
// TRANSCEIVER: eight bits, A side inputs -1 .. -8 and B side inputs -9 .. -16, direction
// -17, enable -18, outputs 1 .. 16. Direction 1 drives output k from input -k (k = 1 .. 8,
// A to B), direction 0 output 8 + k from input -(8 + k) (B to A); the outputs of the other
// direction are Z. The model group gives the inversion byte (non-zero: the data are
// inverted) and the enable's active level.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct Transceiver : Element {
    uint8_t inverting;          // 1: levels pass inverted
    uint8_t active_enable;      // the enable level that lets data pass
};

// Constructors of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* edge_new();
Element* tgate_new();
Element* transceiver_new();
