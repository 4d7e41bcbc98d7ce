// Designs for the network compiler's tests, drawn in the schematic's database and saved
// by the design library writer, with the types of the installation's library caestd.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "schematic/kernel/sdb.h"

namespace ndesign {

// A clean database with the writer's hooks and caestd copied into the working directory
// and registered as a source library.
void start();
void finish();

// Types of caestd as its pin file has them (keys of its ".par" and ".pcs" entries).
CompType* ls00();
CompType* ls04();
CompType* conn4();
CompType* resistor();
// A type of the design itself: one func part with the pins (number, name), negative
// numbers first; with_level gives it a macro level.
CompType* own_type(const std::string& name, const std::vector<std::pair<int, std::string>>& pins,
                   bool with_level);

Component* add(Level* level, CompType* type, const std::string& label);
// A pin of a component (part, pin number), or of the level's own macro when component is
// null.
struct PinOf {
    Component* component;
    int part;
    int pin;
};
// Appends a signal with the pins to a level.
Signal* net(Level* level, const std::string& name, const std::vector<PinOf>& pins, uint8_t flags = 0);

// Saves the design library of name (1 on success).
int save(const std::string& name);
// A stimuli connection file with the connections (d, name) and an empty "<name>.sif".
void stimuli(const std::string& name, const std::vector<std::pair<int, std::string>>& connections);

// The demo design "DEMO": a NAND gate U1 (74LS00) whose inputs A and B are driven by the
// stimuli, followed by an inverter U2 (74LS04) from net N1 to Y. Saves its design library
// and writes its stimuli connection file; 1 on success.
int demo_design();

}  // namespace ndesign
