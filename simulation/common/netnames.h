// Names that the simulation programs agree on: design names, supply nets and the numbering
// of model pins. The network compiler, the simulator and the result analysis call these,
// so that every program decides the same way (docs/simulator-parameter-layout.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Longest design name: the result file's header records hold it with the stamps.
constexpr int SIM_DESIGN_NAME_MAX = 46;

// True for a design name the simulation programs accept: 1 to 46 characters of
// [A-Za-z0-9_-], the first not '-'. Such a name is safe in file names and on the
// simulator's command line.
bool sim_design_name_ok(const char* name);

// Supply class of a net name: 'Z' for "GND", "0V", "ZERO-REF"; '+' for "VCC", "+5",
// "+5V"; '-' for "-5", "-5V"; ' ' for any other name ("VSS" and "VDD" are ordinary nets).
// Nets of a class other than ' ' are one net per name over the whole design.
char sim_supply_class(const std::string& name);
// The constant level of a supply net: 0 for class 'Z', 1 for class '+', -1 for none
// ("-5" and "-5V" are joined by name but carry no logic level).
int sim_supply_level(const std::string& name);
// The level that a net's name gives the passive parts (RESISTOR, CAPACITOR) as their
// reference: 1 for "VCC" and "+5V", 0 for "GND" and any name whose first eight characters
// are "ZERO-REF"; -1 for any other name.
int sim_reference_level(const std::string& name);

// Model pin numbers of one component type's pin definitions, given in file order as
// (pin number, value) pairs. A value other than 0 is the model pin itself; a value of 0
// gets the smallest of s, 2s, 3s, ... (s = -1 for a negatively numbered pin, a load, and
// +1 otherwise) that no pin of the type has yet. A value that lies outside 16 bits, whose
// sign differs from its pin's, or that an earlier pin of the type already has, gives 0:
// that pin cannot be simulated.
std::vector<int16_t> sim_model_pins(const std::vector<int32_t>& pin_numbers,
                                    const std::vector<int32_t>& values);
