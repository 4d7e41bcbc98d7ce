// The design-library files of a run: the parameter file <design>.par, which stays open
// for the models while they read their parameters, and the pin file <design>.pin, read
// while the component types are made. Lookups, the stamp record and the groups follow
// docs/simulator-parameter-layout.md (section 0). Every failure is fatal through the
// error procedure and names the file, the group and, for a bad value, where it stands.
#pragma once

#include <cstdint>
#include <string>

struct ComponentType;
struct LibDecoder;

// Opens both files of the design and reads their heads. Fatal "\nTVK603  Can't open %s"
// or "\nTVK604  Can't open %s" when a file is missing, "TVK608  Bad PAR file %s. %s" or
// "TVK609  Bad PIN file %s. %s" when it cannot be read or its index is bad.
void simlib_open(const char* design);

// The component type of a parameter key: its parameter group, read with the run's
// temperature and voltage selectors, and its pin group. Fatal "TVK623  Bad PAR file.
// System defined parameter group %s not found." and "TVK611  <design>.pin incomplete.
// Parameter group not found." for missing groups, TVK608 and TVK609 for bad ones.
ComponentType* simlib_read_type(const std::string& key);

// Puts the value reader at the start of the key's model group (after its '&' record) or
// user group (after its '%' record). False when the group is missing.
bool simlib_seek_model(const std::string& key);
bool simlib_seek_user(const std::string& key);
// The reader of the group in hand and the group's key, for the models' own reading of their
// groups (simulation/simulator/models/model_group.h). Valid after a successful seek.
LibDecoder& simlib_cursor();
const std::string& simlib_group();

// The next value of the group in hand, read across records. Fatal "TVK608  Bad PAR file
// %s. Group %s: " and what is wrong at which record and column, when it is missing or is
// not one.
int32_t simlib_integer();
float simlib_real();
std::string simlib_text();

// Stops the program through the error procedure with "TVK608  Bad PAR file %s. Group %s: "
// and what: for models that find the values of the group in hand unfit.
[[noreturn]] void simlib_refuse(const std::string& what);

// Releases the pin file (the builder is done with it).
void simlib_close_pins();
// Releases both files.
void simlib_close();
