// The footprints of component types, as Place and Define use them: which library holds a
// type's footprints, the circle of its alternative footprints, reading the footprint in use
// and asking for its adjustable dimensions.
//
// A type names its footprints in its PCB parameters "PACKAGE", one a parameter, in the order
// they are tried; they are entries of the ".pcs" file of the type's source library (the
// library its ".lib" entry names; a type of the design itself looks in the design's library).
// The footprint record is pcb/netlist/footprint.h's.
#pragma once

#include <string>

#include "pcb/netlist/dlib.h"
#include "pcb/netlist/footprint.h"

// The library whose ".pcs" file holds the type's footprints: its source library, found on
// the netlist's ring of libraries by name (case aside) or added to it through the logical
// names; the type's own library for "<unspec>". Null without a type.
LibraryFiles* psym_library(DlibComponentType* type);

// The footprint of the type in use: the circle of its "PACKAGE" parameters is made on first
// use. Null when the type names none.
DlibPcbSymbol* psym_current(DlibComponentType* type);
// Makes the next footprint of the circle the one in use (after the last, the first again).
void psym_next(DlibComponentType* type);

// What psym_read found.
enum PsymRead : int {
    PSYM_OK = 0,
    PSYM_NONE = 1,     // the type names no footprint
    PSYM_MISSING = 2,  // the library file or the entry cannot be found
    PSYM_BAD = 3,      // the record breaks a rule ("\nIllegal pcb symbol %s: %s" shown)
};
// Reads the footprint in use of the type into fp and keeps its unit and outline in the
// type's entry (for the choice area).
PsymRead psym_read(DlibComponentType* type, Footprint& fp);

// Asks for the adjustable dimensions of a footprint in reading order: "%s /%s/ %s = " with the
// label, the library's value in the display unit and the unit text. An empty answer keeps the
// value; a non-number gives "\nIllegal value.", one outside the limits "\nIllegal value, must
// be " and "< %s" (the upper limit) or "> %s" (the lower), and the question again. False when
// the input ended.
bool psym_ask_dimensions(Footprint& fp);
