// Source libraries of the layout editor: design libraries from which components can be
// placed that are not in the fetched design. They are named in the "%LIBRARY INSERT"
// section of the logical-names file and kept on the netlist's ring of libraries, each
// with its nine file names translated through the logical names.
#pragma once

#include <string>
#include <vector>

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

// ---- The LIBRARY menu and COMPONENT Define ----------------------------------------------------

// Bit 7 of a descriptor's flag byte: the library was removed from the source libraries (the
// descriptor stays on the ring, so that types already read keep their library).
constexpr uint8_t PLIB_REMOVED = 0x80;

// The descriptor of a library on the ring, the case of the name aside (removed ones too);
// null when there is none.
LibraryFiles* plib_find_library(const std::string& name);
// The design's own library (the one the fetched design was loaded from), or null.
LibraryFiles* plib_design_library();

// The type names of a library's ".lib" index, in index order, the design root's entry left
// out (it is no component). The index is read through the file's count record, which follows
// the "LAST ACCESS: " record or, without it, opens the file; a count that runs past the "%&"
// record or the file makes the index unreadable. False (names empty) when the ".lib" file
// cannot be opened or its index is unreadable.
bool plib_content_names(LibraryFiles* library, std::vector<std::string>* names);

// "Add" (1101): "\nLibrary name = " (upper-cased; empty: nothing). A name already on the ring
// reuses its descriptor (and takes back a removed one); a new one must have a readable ".lib"
// file, else "\n%s not found." and nothing changes. Without a current library the added one
// becomes current.
void plib_add_library();
// "Remove" (1102): "\nLibrary name = " until an empty answer. A name not on the ring (or
// already removed): "\n%s not found."; the design's own library: "\nSorry, %s is the design's
// library."; otherwise the library's files are closed (TVK003 logged when the count of open
// files does not return to 0), it is marked removed and, when it was current, the next library
// not removed becomes current (none: no current library).
void plib_remove_library();
// "LIST-all" (1103): the library names of the logical-names files in a list window until the
// next menu pick; none: "\nNo libraries specified in the LGN file".
void plib_list_libraries();
// "-content" (1104): the current library's type names in a list window until the next menu
// pick; without one "\nSorry, you have no source library."; an unreadable ".lib":
// "\n%s not found.".
void plib_list_content();

// The type of the name from the library: a type already read is taken again; otherwise its
// ".lib" and ".pin" entries and its PCB parameters are read. Null when the library has no
// such entry.
DlibComponentType* plib_find_library_type(const std::string& name, LibraryFiles* library);
// Makes the next library of the ring that is not removed the current one (the ring searched
// once from the current library) and opens its ".lib" file; nothing changes when there is
// none other. Define's form calls it when its library name is picked.
void plib_next_library();
// "Define" (201): see pcb/commands/pdefine.cpp.
void plib_define_component();
