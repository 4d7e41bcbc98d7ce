// Content files of the programmable parts: the content layout a model group gives (which
// arrays a content file fills, with how many terms and OR rows, and the architecture fuses
// of the registered parts), the readers of the three data types ("TALVEK" native, "PALASM"
// and "JEDEC" fuse maps) and the loading of a part's content from its user group with the
// messages TVK616, TVK617 and TVK619.
//
// The readers work on the whole text of a file and report failures as false; only
// pla_load_content turns a failure into the fatal message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/simulator/models/logic_array.h"

struct Element;

enum PlaDataType : int {
    PLA_DATA_UNKNOWN = 0,
    PLA_DATA_TALVEK = 1,
    PLA_DATA_PALASM = 2,
    PLA_DATA_JEDEC = 3,
};

// An entry of the AND or OR list: an array (from 1) and its terms or OR rows in the file.
struct PlaListEntry {
    int16_t array;
    int16_t count;
};

// The content layout of a model group, shared by the ICs of the entry until the last of
// them has loaded its content.
struct ContentLayout {
    int16_t and_entries;        // p
    int16_t or_entries;         // q
    PlaListEntry* and_list;     // p entries
    PlaListEntry* or_list;      // q entries
    int16_t extra_kind;         // 0 none; 1 architecture fuses
    int16_t first_extra;        // fuse number of the first architecture fuse in a JEDEC map
    int16_t extra_count;
    uint8_t* extra_fuses;       // extra_count fuse states (0 intact, 1 blown), from JEDEC
    int16_t users;              // ICs that have yet to load their content
};

// The data type of an upper-cased user field; PLA_DATA_UNKNOWN for any other text.
PlaDataType pla_data_type(const std::string& upper);

// Reads the counts p and q and the p and q pairs of the model group in hand for the array
// record la (refused unless every array number is 1 .. N, every AND entry's terms fit the
// array's term room and their OR rows its OR room, and every OR entry's rows fit the OR
// room). The extra-fuse kind, first fuse and count are the model's (0, 0, 0 for a PLA).
ContentLayout* pla_read_layout(const Element* e, const LogicArray* la, int extra_kind, int first_extra,
                               int extra_count);

// A cursor over the text of a content file.
struct ContentText {
    const std::string& bytes;
    size_t at = 0;
};

// Native terms: `count` lines of `inputs` significant characters each ("0" or "L", "1" or
// "H", "X" or "-", any case; blanks and line ends skipped before each), the rest of each line
// skipped; the end of the file ends a last line. False at any other character or an early end.
bool pla_read_native_terms(ContentText& c, uint32_t* terms, int inputs, int count);
// PALASM terms: per input two fuse characters, 'X' intact or '-' blown, the first after
// skipped blanks and line ends, the second directly after it; the rest of each line skipped.
bool pla_read_palasm_terms(ContentText& c, uint32_t* terms, int inputs, int count);
// Native OR rows: `rows` lines of one '1' or '0' per output (blanks and line ends skipped
// before a row), packed into the array's OR words.
bool pla_read_native_or_rows(ContentText& c, uint32_t* ors, int outputs, int rows);

// The fuse map of a JEDEC file: `size` fuse states (0 intact, 1 blown). Fuses that no L field
// sets take the F field's state, or 0 when there is none; states beyond the map are ignored.
// False, with *why, for a file without '*', a field without its '*', an L field without an
// address, with an address beyond 32 bits or a state that is not '0' or '1', and an F field
// whose state is not '0' or '1'.
bool pla_read_jedec(const std::string& text, size_t size, std::vector<uint8_t>& fuses, std::string* why);
// Terms from a fuse map, from fuse *next on: per term, per input that has fuses (no_fuses
// null, or no_fuses[i] 0), two fuses, true column then complement column; an intact true
// fuse makes the input a must-be-1, an intact complement a must-be-0. *next moves past them.
void pla_jedec_terms(const std::vector<uint8_t>& fuses, size_t* next, uint32_t* terms, int inputs, int count,
                     const uint8_t* no_fuses);
// Fuses of a map that the arrays of a layout take (array 1's inputs without fuses left out).
size_t pla_jedec_array_fuses(const ContentLayout* layout, const LogicArray* la, const uint8_t* no_fuses);

// Loads a part's content from the user group in hand: two integers (skipped), the file name
// (lower-cased), the data type; fills the arrays of the AND list (and, native, the OR rows of
// the OR list) of la and the layout's extra fuses. Fatal TVK619 for an unknown data type,
// TVK616 for a missing file, TVK617 for bad content. no_fuses: per input of array 1, 1 when
// the input has no fuses in a JEDEC map (may be null).
void pla_load_content(Element* e, LogicArray* la, ContentLayout* layout, const uint8_t* no_fuses);
