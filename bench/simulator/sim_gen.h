// Generators of the simulator's inputs: the network file, the design library's parameter
// and pin files and the stimuli files of inverter chains and NAND trees, written in the
// current directory. Every gate is of the stand-in GATE model; one stimulus drives the
// network's input, toggling every 100.
#pragma once

#include <string>

// A chain of n inverters from IN to OUT.
void simgen_inverter_chain(const std::string& design, int n, int toggles);
// A tree of 2^depth - 1 two-input NANDs: the 2^(depth-1) leaves take both inputs from IN,
// every other NAND the outputs of two NANDs of the level below; the root drives OUT.
void simgen_nand_tree(const std::string& design, int depth, int toggles);
// The time at which the stimuli and the waves they start are over.
double simgen_end_time(int depth_of_network, int toggles);
