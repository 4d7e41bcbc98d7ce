// Source libraries of the layout editor: design libraries from which components can be
// placed that are not in the fetched design. They are named in the "%LIBRARY INSERT"
// section of the logical-names file and kept on the netlist's ring of libraries, each
// with its nine file names translated through the logical names.
#pragma once

#include <string>

#include "pcb/netlist/dlib.h"

struct PlibState {
    LibraryFiles* current;   // the current source library, or null
};
PlibState& plib_state();

// The design's netlist and the source libraries: one per program.
DesignNetlist& pcb_netlist();

// Frees the netlist and forgets the current library (for start-up and tests).
void plib_reset();

// A descriptor for the source library of name, appended to the netlist's libraries, its
// file names translated through the logical names (no file is opened). Null when memory ran
// out.
LibraryFiles* plib_new_library(const std::string& name);

// Reads the "%LIBRARY INSERT" section of the logical-names file "cae.lgn" (translated
// through the logical names; nothing happens when it cannot be opened): shows "\nLoading
// source libraries", makes a descriptor of every line of the section (lower-cased, blanks
// around it removed, empty lines skipped) up to the next line beginning with '%' or the
// end of the file, makes the first the current library and opens its ".lib" file, then
// shows " (OK)".
void plib_load_source_libraries();
