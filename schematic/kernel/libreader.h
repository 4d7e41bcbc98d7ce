// The design-library reader: entries of a design library or of a source library turned into
// records of the drawing database (component types with their pins and symbols, macro levels
// with their components, signals and pages), and the parameter entry that uses a type's
// special data.
//
// Every entry is decoded through the design-library codec. What a library gives is checked
// before it is used (component numbers, func parts, pin numbers, counts); what cannot be used
// is reported and left out, and the reader goes on with what it could read.
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"

struct LibDecoder;

// True while the Libraries switch of the status panel stands on LOCK.
bool lib_libraries_locked();

struct LibReaderState {
    Library* library;                 // the library being searched
    CompType* type;                   // the type being built
    std::vector<PartOwner*> slots;    // the macro being read: its level (0), its components
    Placement* special_last;          // the part given special data last in this command
};
LibReaderState& lib_reader_state();
void lib_reader_reset();

// Positions a decoder on the data of a type's entry in file k of a library: at the record
// stored in the type when that record still begins with the entry's key, else where the index
// finds it ("\nTVK030 Warning, slow access to data in file %s" when a stored record was stale;
// the type keeps the record found). False when the library has no such file or entry.
bool lib_seek_keyed_record(int k, CompType* type, Library* library, LibDecoder& d);

// Reads a component type of that name from a library, or from each unlocked library of the
// list in order: its ".lib" entry (found by name or alias), its ".pin" entry (no type without
// one: "\nTVK025 No PIN parameters for %s in library %s") and its symbols. When library_name
// is given and the entry names another source library, the search ends with none. A type read
// from the design library while the libraries are locked is reported ("\nTVK015 WARNING %s taken
// from design library"). The new type is appended to the types list and the macro pick list is
// rebuilt. Null when no library has the type.
CompType* lib_read_component(const std::string& name, const std::string& library_name, Library* library);

// Reads a type's ".sym" entry into symbols of its func parts (a shared symbol gives every part
// the same symbol and, to each pin, the pin line of the first part's pin in the same place).
// False when the entry is missing or bad (the parts keep no symbol).
bool lib_read_type_parts(CompType* type);

// Reads a macro type's ".mac" and ".sch" entries from its library into a new level appended to
// the levels list and linked to the type (see macroreader.cpp for the messages). Null, with
// "\nTVK031  Missing netlist for macro %s in %s", when the ".mac" entry is missing or bad, and
// null without a message of its own when memory runs out before the level is made.
Level* lib_read_macro(CompType* type);

// Reads the type of the ".lib" entry of the design's root "*#*ROOT*#*" from a library into a
// new root type (not on the types list). Null when the library has no such entry (found, when
// given, false) or when memory runs out (found true).
CompType* lib_read_root_type(Library* library, bool* found = nullptr);

// The special-data set of that name: from the special-data list, else read from the ".spc"
// file of the library and appended to the list. Null when neither has it.
SpecialData* lib_find_special_data(const std::string& name, Library* library);

// True when the type asks for parameter values through its special data: its library gives it
// a ".spc" record, or a ".spc" key that is neither "#" nor empty. A special-data name alone
// (a connector's EDGE, which only names its model) asks for nothing.
bool lib_type_has_special_data(const CompType* type);

// The results of lib_read_special_data.
enum LibSpecialResult : int {
    LIB_SPECIAL_FAILED = 0,     // no special data found
    LIB_SPECIAL_CANCELLED = 1,  // an empty answer: nothing stored
    LIB_SPECIAL_STORED = 2,     // values stored (copied from another part or entered)
};
// Asks for the parameter values of a placed part by its type's special data (or takes them
// from answers, one per row) and stores them with the parameter text. A value of kind 'I' or
// 'R' may end in a unit letter (lib_scale_unit_value); kind 'F' must name an existing file.
LibSpecialResult lib_read_special_data(Placement* placement, const std::vector<std::string>* answers);
// Forgets the part handled last (a command that places or edits parts calls it when it starts).
void lib_special_data_begin_command();

// A typed value with an optional unit letter at its end, scaled for the type: for
// "RESISTOR" M gives 10^6 and K 10^3; for other types P 10^0, N 10^3, U 10^6 and M 10^9. The
// number is written as plain digits (the point moved right, zeros filled in). Without a
// unit letter the text is checked only. integer asks for a whole number (kind 'I'). False when
// the text is no number.
bool lib_scale_unit_value(const std::string& text, const std::string& type_name, bool integer,
                          std::string* out);
