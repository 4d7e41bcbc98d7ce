// PLA: a programmable logic array with programmable AND and OR arrays. Its arrays come from
// the model group (the logic-array block and the content layout), its content from the
// file its user group names; inputs whose type pin name is "12321" have no fuses in a JEDEC
// map. Input pin -i is input i of array 1; output pin k the last array's output k.
#pragma once

#include <cstdint>

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/logic_array.h"
#include "simulation/simulator/models/pla_content.h"

struct Pla : Element {
    LogicArray* array;        // its own copy
    ContentLayout* layout;    // shared by the entry until its content is loaded
    uint8_t loaded;           // 1 once the content file has been read
};

// The type pin name of an input without fuses in a JEDEC map.
#define PLA_NO_FUSE_PIN "12321"

// The constructor of the model factory. Fatal when memory is exhausted.
Element* pla_new();
