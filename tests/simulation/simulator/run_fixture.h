// Designs for whole runs of the simulator: the library of tests/fixtures/simulation/simulator
// (an inverter INV and a NAND2), one of its networks, a stimuli program compiled from the
// signals given and a parameter block, written into a directory.
#pragma once

#include <string>
#include <vector>

#include "simulation/common/sif_codec.h"
#include "simulation/common/sysblock.h"

namespace simrun {

// The parameter block of the runs: total time 200, k = 2.0, connection delay 1.0, queue
// length 50, race calculations and correlation on, corrections, warnings and notes on.
SystemParameters run_block();

// The stimuli of the three networks (deviation 0.5 each).
extern const std::vector<SifSignal> kPulse;   // IN: 0 at 0, 1 at 100, 0 at 102
extern const std::vector<SifSignal> kRace;    // A: 0 at 0, 1 at 100; B: 1 at 0, 0 at 102
extern const std::vector<SifSignal> kFirst;   // IN: 1 at 0

// Writes <name>.par, .pin, .xr, .et, .sif and .sys and a local cae.lgn naming the program
// of key "B" "simulator" into dir. False when the stimuli cannot be compiled.
bool write_design(const std::string& dir, const std::string& name, const std::vector<SifSignal>& signals,
                  const SystemParameters& block = run_block());

}  // namespace simrun
