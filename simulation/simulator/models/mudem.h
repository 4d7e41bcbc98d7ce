// MUDEM: a multiplexer or demultiplexer over the logic-array engine. The arrays, with their
// terms and OR rows, all come from the model group and are shared by the ICs of the entry;
// the last B outputs of the last array are not pins. Input pin -i is input i of array 1.
#pragma once

#include "simulation/simulator/element.h"
#include "simulation/simulator/models/logic_array.h"

struct Mudem : Element {
    LogicArray* array;        // shared by the ICs of the entry
};

// The constructor of the model factory. Fatal when memory is exhausted.
Element* mudem_new();
