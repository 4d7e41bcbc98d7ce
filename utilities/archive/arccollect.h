// The design library files that a version of a design stores beside the design's own
// files, found through the design library of the design:
// - a component of a macro (".mac") whose parameter values name files, when the special
//   data (".spc") of the component's type (".lib") marks the value's row with 'F': the
//   value is a file name;
// - every parameter text of a type in ".lib" other than "#": the file "<design>.<text>".
#pragma once

#include <string>
#include <vector>

struct ArcCollection {
    std::vector<std::string> files;      // in the order found, each name once
    std::vector<std::string> messages;   // what could not be read, each ending in "\n"
};

// Collects the files of the design (the name as the archive uses it, upper-cased, without
// extension). A missing ".mac", ".lib" or ".spc" file gives "Can't find <name>\n" and ends
// the collection with the files marked so far; a component type that the ".lib" index does
// not hold gives "Can't find <type> in <name>\n" and contributes no file.
ArcCollection arc_collect_library_files(const std::string& design);
