// I8259A: the programmable interrupt controller, modelled as a single master in the
// 8086 acknowledge form. Initialisation words ICW1 .. ICW4 and operation words OCW1 ..
// OCW3 are written through the data bus; rising interrupt requests set request bits and
// raise INT; two INTA cycles put the highest-priority request in service and present its
// vector; a non-specific end of interrupt takes it out of service again.
//
// Pins: data inputs -1 .. -8 (D0 .. D7), IR0 .. IR7 -9 .. -16, RD -17, WR -18, A0 -19,
// CS -20, SP/EN -21, INTA -22; outputs 1 .. 8 the data bus, 9 .. 11 CAS0 .. CAS2, 12 SP/EN,
// 13 INT.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/peripheral.h"

constexpr int PIC8259A_INPUTS = 22;
constexpr int PIC8259A_OUTPUTS = 13;

// Where the initialisation sequence stands: the word that the next write with A0 = 1 is.
enum : int8_t {
    PIC_STEP_UNDEFINED = -1,
    PIC_OPERATIONAL = 0,        // OCW1, the mask
    PIC_EXPECT_ICW2 = 2,
    PIC_EXPECT_ICW3 = 3,
    PIC_EXPECT_ICW4 = 4,
};

// Edges of INTA counted in the acknowledge sequence: 0 none, 1 after the first falling
// edge, 2 after the first rising edge, 3 after the second falling edge (the vector is
// on the bus); PIC_INTA_UNDEFINED after a violation or INTA at X.
constexpr int8_t PIC_INTA_UNDEFINED = -1;

struct Pic8259a : Element {
    XByte irr;                  // request register
    XByte isr;                  // in-service register
    XByte imr;                  // mask register
    XByte icw1, icw2, icw3, icw4;   // XBYTE_UNDEFINED until written
    XByte ocw3;
    int8_t step;
    int8_t inta_edges;
};

// The constructor of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* pic8259a_new();
