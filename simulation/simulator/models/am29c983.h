// AM29C983: a four-port nine-bit bus exchange with input and output latches; any port's
// output can show the input latch of any port. Pins: data -1 .. -36 (port p from 0, bit i
// at -(9p + i + 1)); for port p the selects -37 - 2p (S0) and -38 - 2p (S1), the input
// latch enable -45 - 2p and the output latch enable -46 - 2p (latches transparent at 1),
// the output enable -53 - p (Z at 1); outputs 1 .. 36 (port p, bit i at 9p + i + 1), paired
// with the inputs by pin name. No model group.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct Am29c983Port {
    uint8_t in[9];              // input latch
    uint8_t out[9];             // output register
    int8_t source;              // 2 x S1 + S0, -1 when either is X
    int8_t remembered;          // the source when a latch enable last closed
};

struct Am29c983 : Element {
    Am29c983Port port[4];
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* am29c983_new();
