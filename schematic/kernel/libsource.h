// Source libraries: the libraries list in search order, registering a library by name,
// locking, the file images that types are read from, and the names the LIBRARY menu lists.
//
// A library's files are read whole into memory the first time a reader needs them
// (lib_library_image) and closed again at once, so the run holds no library file open
// between reads and the limit on open files that record files had to observe does not arise;
// lib_close_library forgets the images (the files changed on disk). The flag bit
// LIB_FLAG_MACROS is kept as the mark that a macro was read from the library.
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"

struct LibImage;
struct ListWindow;

constexpr uint8_t LIB_FLAG_MACROS = 0x40;   // a macro was read from the library
constexpr uint8_t LIB_FLAG_LOCKED = 0x80;   // skipped by searches and the pick list

// A library's file image, read on first use (null when the library has no such file or it
// cannot be read).
LibImage* lib_library_image(Library* library, int file);
// Forgets the images a library holds.
void lib_close_library(Library* library);

// Where lib_add_source_library places a library in the search order.
enum LibPlace : int {
    LIB_FIRST = 0,             // at the front
    LIB_BEHIND = 1,            // behind the reference (at the front without one)
    LIB_IN_FRONT_OF = 2,       // in front of the reference (at the front without one)
};
// Registers a source library by name: an already listed library (the case of the name
// ignored) is unlocked and moved to `place`; otherwise its nine file names "%s%s" are
// translated through the logical names, the ".lib" file must exist and carry a readable
// count record, and the new library is inserted there. 1 or 0.
int lib_add_source_library(LibPlace place, Library* reference, const std::string& name);

bool lib_is_locked(const Library* library);
void lib_set_locked(Library* library, bool locked);
// The n-th (0-based) library of the list that is not locked, or null.
Library* lib_unlocked_library(int n);

// The type names of a library's ".lib" index in index order, the design's own root type left
// out. False (names empty) when the ".lib" file cannot be read or its head is bad.
bool lib_library_type_names(Library* library, std::vector<std::string>* names);
// The names that the logical-names files (the local one, then the system one) mark as library
// files "(lib)", each cut at its first '.' and listed once, in the order met.
std::vector<std::string> lib_logical_library_names();

// A list window of 12 rows of 12 characters over the page showing names (the texts stay in
// names, which must outlive the window), not modal; null when there is nothing to show.
ListWindow* lib_show_name_list(std::vector<std::string>& names, std::vector<char*>& entries);
// The list window of the types of the n-th unlocked library (lib_library_type_names), shown;
// null when there is no such library or it has no types. The texts are kept in names/entries.
ListWindow* lib_list_library_types(int n, std::vector<std::string>& names, std::vector<char*>& entries);
