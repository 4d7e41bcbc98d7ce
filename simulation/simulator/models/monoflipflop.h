// MONOFLIPFLOP: n monostable units per package. A unit's pulse length follows from the
// resistor wired to its resistor pin and the capacitance on its capacitor pin (with the
// internal resistance and capacitance and their tolerances); its trigger and clear
// conditions come from a logic array over the unit's inputs and present outputs.
//
// Pins of unit u (from 0), each unit taking m = inputs / n consecutive input pins from
// -(u m + 1) down: the trigger inputs, then the clear input (on units with one), then the
// timing-resistor pin and the timing-capacitor pin. Outputs 2u + 1 (true) and 2u + 2
// (inverted). The logic array reads the unit's trigger and clear inputs followed by its true
// and inverted output, so its first array has m inputs; its last array gives the trigger
// condition first and the clear condition second.
//
// The delay table chooses the delays as for any IC; a negative mean stands for the pulse:
// it is replaced by the unit's pulse length, so the table gives each output a column for
// the pulse end. The model group is laid out in docs/simulator-parameter-layout.md
// ("MONOFLIPFLOP").
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"

struct LogicArray;

// The record shared by the ICs of one parameter entry.
struct MonoFunction {
    int16_t units;              // n
    int16_t vector_size;
    LogicArray* array;          // trigger and clear conditions
    int16_t mode;               // odd: the units have a clear input; 2 or more: retriggerable
    int16_t unit_inputs;        // m
    float ri, tr;               // internal resistance and its relative tolerance
    float ci, tc;               // internal capacitance and its relative tolerance
    float k1, k2, k3, k4;       // pulse = (k1 R + k2) C; k3 and k4 are kept only
};

// The pulse of one unit: its length and standard deviation.
struct MonoPulse {
    double length;
    double deviation;
};

struct MonoFlipFlop : Element {
    MonoFunction* function;     // null until the model group is read
    MonoPulse* pulse;           // per unit
    int32_t* state;             // per output: mod 16 0 at rest, 1 running; / 16 the input
                                // (as a positive number) that started or cleared the pulse
    uint8_t* trigger_was;       // per unit: the last trigger condition
    uint8_t* clear_was;         // per unit: the last clear condition
    int16_t delay_unit;         // the unit of the last load_delay
    uint8_t pulse_delay;        // the last load_delay stood for a pulse
    double* load_term;          // per output: what the load added to its last delay that
                                // was not a pulse end (the pulse's start)
};

// Constructor of the model factory. Fatal when memory is exhausted.
Element* monoflipflop_new();

// The pulse of a unit from its timing resistance r (negative: none) with deviation sr, its
// capacitance c with deviation sc and the coefficients: (k1 r + k2) c, its deviation the
// standard deviation of that product of independent factors (never NaN: a radicand that
// rounding makes negative counts as 0). Without a resistance the pulse never ends: its
// length is MONO_ENDLESS and its deviation 0.
constexpr double MONO_ENDLESS = 9.999999933815813e+36;
MonoPulse mono_pulse(double r, double sr, double c, double sc, double k1, double k2);
