// I82288: the bus controller. At each falling edge of its clock a state machine walks the
// bus cycle that the status inputs announce (idle, status, command in two phases, end with
// wait states while READY is 1) and drives the address latch, data transceiver controls and
// the command strobes.
//
// Pins: -1 clock, -2 .. -4 status (S0, S1, M/IO), -5 .. -7 and -9 operating mode, -8 READY,
// -10 and -11 enables of outputs 3 and 4; outputs 1 .. 9: 1 address latch enable, 2 data
// direction, 3 and 4 the data enables, 5 .. 9 the command strobes (I/O write, I/O read,
// memory write, memory read, interrupt acknowledge; active 0).
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/peripheral.h"

constexpr int BUSCTL82288_INPUTS = 11;
constexpr int BUSCTL82288_OUTPUTS = 9;

enum : int8_t {
    BUS_IDLE = 0,
    BUS_STATUS = 1,
    BUS_COMMAND = 2,
    BUS_END = 3,
};

struct Busctl82288 : Element {
    int8_t state;               // BUS_IDLE .. BUS_END
    int8_t phase;               // 1 or 2 within the state
    int8_t kind;                // command kind 0 .. 5 of the cycle (0: none)
    uint8_t ready_sampled;      // READY was sampled in the current cycle
};

// The constructor of the model factory (number and pin counts of sim_run()). Fatal when
// memory is exhausted.
Element* busctl82288_new();
