// CONNECTION "Rats nest": the links the schematic netlist still wants on the board, stored as
// one-segment tracks marked as rats-nest links (mode "A", word 27 = 1), the shortest first, and
// the ties of supply networks to voltage layers and surface rails (docs/layout-editing.md,
// "Cleanup and rats nest").
#pragma once

#include <cstdint>
#include <string>

// Which networks a run takes and how it links them (the answers of the command's questions).
struct RatsOptions {
    bool all = true;               // every network
    bool voltage_only = false;     // only supply networks ...
    bool single_voltage = false;   // ... of this voltage
    int32_t voltage = 0;
    std::string single;            // only this network (when not all and not voltage-only)
    bool allow_internal = false;   // ties of supply pads to a voltage layer
    bool double_sided = false;     // links steeper than the board's diagonal go on side C
};

// What a run did, as its closing message tells.
struct RatsResult {
    int32_t networks = 0;   // networks processed
    int32_t internal = 0;   // internal supply connections made
    int32_t links = 0;      // new links stored
    int32_t floating = 0;   // track ends lying on an element without being tied to it
    int32_t aborted = 0;    // networks stopped by a conflict (their links dropped)
    bool not_found = false; // the single network named is none
};

// The voltage a supply network's name spells: "P5V", "+5V", "5V" and "VCC" give 5, "P-12V" -12,
// "0V", "P0V" and "GND" 0. PCMD_NO_VOLTAGE for a name that spells none.
int32_t pchk_supply_voltage(const std::string& name);

// Runs the rats nest over the netlist of the editor with the options given (no questions): the
// networks are collected, the copper on the board walked (labels given, conflicts reported on
// the dialogue line), the missing links stored, the quick repair pass run, and the closing
// message shown. A network stopped by a conflict keeps none of its links; the others keep theirs.
RatsResult pchk_run_rats_nest(const RatsOptions& options);

// The handler of CONNECTION "Rats nest" (320): "\nNo connections from schematic drawing." without
// a netlist; else the questions, then pchk_run_rats_nest.
void pchk_rats_nest();
