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

// Places d on the data of the entry `name` of file k of a library (the record after its
// first one), the file opened when needed ("\nToo many files. Can't open %s." when it cannot
// be). The record number kept in *cached (0: not known; null: none kept) is tried first; the
// entry's first record must read "%" and the name followed by a blank or the record's end.
// When the kept number does not lead there the file's index is asked, and finding the entry
// through it logs "\nTVK030 Warning, slow access to data in file %s"; only a number that
// leads to the entry is kept. With number, the first field of the data is read as an integer
// (none: 0, and d stays at the start of the data). 1 found, 0 not found.
int plib_seek_library_entry(LibraryFiles* library, int k, const std::string& name, int32_t* cached, LibDecoder& d,
                            int32_t* number = nullptr);
