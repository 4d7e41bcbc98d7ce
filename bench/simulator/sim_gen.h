// Generators of the simulator's inputs for the benchmarks: inverter chains, fanout trees of
// inverters and trees of alternating NAND and NOR levels, with the network file, the design
// library's parameter and pin files, the stimuli files and the parameter block written in
// the current directory, and the same network as structural Verilog for a comparison with
// an event-driven Verilog simulator. Every gate is of the GATE model with whole-numbered
// mean delays and no load or derating terms, every net a single-driver connection with a
// delay of 1, so both descriptions switch at the same times. One stimulus drives the
// network's input IN: 0 at the start of the stimuli (after the 500 of settling), then a
// change every 100 from 600 on.
#pragma once

#include <string>

enum SimGenKind {
    SIMGEN_CHAIN,      // size n: n inverters in a row from IN to OUT
    SIMGEN_FANOUT,     // size d: a tree of depth d, every inverter driving two more
    SIMGEN_NAND_NOR,   // size d: 2^d - 1 two-input gates, NAND on even levels from the
                       // leaves, NOR on odd ones; the leaves take both inputs from IN
};

// What was written: the number of gates and of gate levels from IN to the last output.
struct SimGenDesign {
    int gates = 0;
    int depth = 0;
};

// Spreads the inverters of the networks written next over `types` inverter types with
// real-numbered delays (1, the default, keeps the single INV with whole-numbered delays): a
// wave then reaches its gates at thousands of distinct times.
void simgen_set_inverter_types(int types);

// Writes <design>.xr, .par, .pin, .et and .ed for `toggles` changes of IN, and returns the
// network's size.
SimGenDesign simgen_write(const std::string& design, SimGenKind kind, int size, int toggles);

// Writes <design>.v: the same gates with the same rise and fall delays, every net with a
// delay of 1, IN driven with the same changes, and a VCD dump of every net into
// <design>.vcd until every wave has ended.
void simgen_write_verilog(const std::string& design, SimGenKind kind, int size, int toggles);

// Writes <design>.sys, the parameter block of a run to the end of the waves: confidence
// factor 2, connection delay 1, queue length 50, corrections, warnings and notes on, race
// calculations and correlation on or (with `off`) both off.
void simgen_write_block(const std::string& design, const SimGenDesign& d, int toggles, bool off);

// The time (after settling) by which the stimuli and the waves they start are over.
double simgen_run_time(const SimGenDesign& d, int toggles);
