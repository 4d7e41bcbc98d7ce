// GAL: generic array logic with eight output macrocells in the simple, complex or registered
// mode that its SYN and AC0 architecture fuses choose, each macrocell with its own XOR
// (polarity) and AC1 fuse. Array 1 (16 or 20 inputs, two outputs per macrocell: its first
// product term and the OR of its others) reads the input pins in its even positions and
// the macrocells' feedback in its odd ones. With N input pins and d = 2 for a 20-input
// array (else 0): pin -N is the clock, pin -(N - 1 - d) the output enable of the registered
// mode, macrocell m drives output pin m + 1 and reads its I/O pin back as input pin
// -(N - 2 - d - m). The group is laid out in docs/simulator-parameter-layout.md ("PAL,
// PAL22V10 and GAL").
#pragma once

#include "simulation/simulator/element.h"

// The constructor of the model factory. Fatal when memory is exhausted.
Element* gal_new();
