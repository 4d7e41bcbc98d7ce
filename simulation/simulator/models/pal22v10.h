// PAL22V10: up to ten output macrocells, each registered or combinational and of either
// polarity as its S1 and S0 architecture fuses say, with an asynchronous-reset and a
// synchronous-preset term. Pin -1 is the clock, pins -2 .. -22 the other inputs of array 1
// (the odd positions 1 .. 19 of a registered macrocell read its inverted register instead
// of the pin). Macrocell k drives output pin k + 1. The group is laid out in
// docs/simulator-parameter-layout.md ("PAL, PAL22V10 and GAL").
#pragma once

#include "simulation/simulator/element.h"

// The constructor of the model factory. Fatal when memory is exhausted.
Element* pal22v10_new();
