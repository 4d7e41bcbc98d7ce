// Reading a component type from the design library: its parameter group (the values after
// the type's '%' record in <design>.par) and its pin group (its entry in <design>.pin), in
// the order and with the limits of docs/simulator-parameter-layout.md (sections 1-6, 8, 9).
#pragma once

#include <string>

#include "schematic/library/libcodec.h"

struct ComponentType;

// Reads a parameter group from the decoder (positioned on the group's first value) into a
// new type, with the delay factors of the run's temperature and supply-voltage selectors
// (each -1, 0 or 1). Null, with *error naming the value and where it stands (record and
// column of the file), when a value is missing or not a number, a count is outside its
// limits, a deviation is negative, or the tables select rows, columns or inputs that the
// type does not have (ctype_check). A type made before the failure stays on the run's list.
ComponentType* ctype_read_group(LibDecoder& d, int temperature, int voltage, std::string* error);

// Gives the type its pins from its pin group: per pin definition the model pin (section 9)
// selects the slot of the name, the level (open-input level or output type; "#" keeps the
// default) and the load ("#" keeps 5 for an input, 15 for an output). False, with *error,
// when a definition has no model pin or one outside the type's inputs and outputs, when
// the definitions do not give every input and output of the type exactly once, or when a
// level is not 0-3 or a load not 0-32767.
bool ctype_read_pins(ComponentType* t, const LibPinTypeEntry& pins, std::string* error);
