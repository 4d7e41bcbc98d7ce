// Reader and writer of the stimuli program file (.sif) container: 16-bit words, counted
// strings, record images, declarations and statements with their nested parts, the
// delay and time texts that the stimuli editor writes, and the compiled program of a
// stimuli (the editor's writer).
//
// The reader checks what it reads before using it: a string's length and its NUL, a
// node kind and the statement code of its image, counts, the kind repeated in a
// declaration's image, and the nesting depth. The first fault ends the reading; the
// reader keeps its reason and the byte offset where it was found. Nothing it reads is
// used as a size before it is checked against what the file still holds.
//
// Numbers in texts are written and read in the C locale, whatever the program's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/endian.h"
#include "simulation/common/sif_format.h"

struct BufferedFile;

// A counted string of the file: no value for a missing string (length 0).
using SifText = std::optional<std::string>;

struct SifDeclaration {
    int16_t kind = 0;
    std::vector<uint8_t> image;           // 21 bytes for a group, otherwise 58
    SifText name;
    std::vector<SifText> members;         // a group: the names of its items
    SifText value;                        // other kinds: the value text,
    std::vector<SifText> value_list;      // the value list,
    std::vector<uint8_t> table;           // the value table (8 bytes per entry),
    SifText procedure;                    // and the procedure name ("#" = none)
};

struct SifStatement {
    int16_t kind = 0;
    std::vector<uint8_t> image;           // SIF_NODE_SIZE[kind] bytes
    std::vector<SifText> texts;           // the 'S', 'N' and 'P' parts in file order
    std::vector<SifDeclaration> declarations;   // the 'D' part
    std::vector<std::vector<SifStatement>> lists;   // the 'L' parts in file order
    std::vector<SifText> values;          // the 'V' part
};

// ---- Record images ----------------------------------------------------------------------

// Floats of the record images, little-endian IEEE.
float sif_get_float(const uint8_t* p);
void sif_put_float(uint8_t* p, float v);
double sif_get_double(const uint8_t* p);

// Head fields of a statement image.
inline int sif_statement_code(const SifStatement& s) {
    return static_cast<int16_t>(le_get16(s.image.data() + SIF_HEAD_CODE));
}
inline int sif_statement_line(const SifStatement& s) {
    return static_cast<int16_t>(le_get16(s.image.data() + SIF_HEAD_LINE));
}

// A zeroed image of a node kind with its head: flag 0, the line and the statement code.
std::vector<uint8_t> sif_node_image(int kind, int code, int line);
// The image of a signal declaration as the stimuli editor writes it: kind 6 at offset 9,
// value restriction 0, value-table count 0, the default deviation at offset 49 and the
// output number at offset 54.
std::vector<uint8_t> sif_signal_image(float deviation, int output);

// ---- Texts --------------------------------------------------------------------------------

// A number formed as "%f" does in the C locale (six decimals).
std::string sif_format_fixed(double value);
// The delay expression of an assignment: a mean 0 with the deviation, in tokens:
// 0x8A "0" 0x92 <deviation as "%f"> 0x8B.
std::string sif_delay_expression(double deviation);
// Reads a decimal number (optional sign, digits, '.', exponent) at the start of text in
// the C locale. Returns the characters used, 0 when there is no number there.
size_t sif_parse_number(const char* text, size_t length, double* value);

// ---- Reading -----------------------------------------------------------------------------

// Deepest nesting of statement lists and declaration scopes the reader accepts.
constexpr int SIF_MAX_DEPTH = 64;

struct SifReader {
    BufferedFile* file = nullptr;   // reading a file, or
    const uint8_t* data = nullptr;  // a block of memory
    size_t size = 0;
    size_t offset = 0;              // bytes read so far
    bool failed = false;
    std::string reason;             // the first fault
    size_t fault_offset = 0;        // where it was found
};

// A reader over a block of memory (kept by the caller while reading).
void sif_reader_memory(SifReader* r, const uint8_t* data, size_t size);
// Opens a file for binary reading; false when it cannot be opened.
bool sif_reader_open(SifReader* r, const char* name);
// Closes the file of a reader (nothing for memory); the reader can be opened again.
void sif_reader_close(SifReader* r);
// Records a fault (the first one is kept) and returns false.
bool sif_fail(SifReader* r, const char* reason);
// True when every byte has been read (a further read would meet the end).
bool sif_at_end(SifReader* r);

// The parts of the container; each returns false after a fault (and reads nothing more).
bool sif_read_u16(SifReader* r, uint16_t* value);
// A 16-bit count: 0 .. 32767.
bool sif_read_count(SifReader* r, int* count);
bool sif_read_text(SifReader* r, SifText* text);
bool sif_read_declaration(SifReader* r, SifDeclaration* d);
// A declaration count and that many declarations (the 'D' part).
bool sif_read_declarations(SifReader* r, std::vector<SifDeclaration>* out, int depth);
// A node kind and its image, checked against each other; the parts are not read.
bool sif_read_statement_head(SifReader* r, SifStatement* s);
// A whole statement with its nested parts.
bool sif_read_statement(SifReader* r, SifStatement* s, int depth = 0);
// A statement count and the statements (the 'L' part).
bool sif_read_list(SifReader* r, std::vector<SifStatement>* out, int depth = 0);
// The value list of a declaration or a call: a count and that many strings.
bool sif_read_value_list(SifReader* r, std::vector<SifText>* out);

// ---- Writing ------------------------------------------------------------------------------

struct SifWriter {
    std::vector<uint8_t> bytes;
};

// A 16-bit word (the low 16 bits of value).
void sif_write_u16(SifWriter* w, int value);
// A counted string with its NUL, or a 16-bit 0 for a missing one.
void sif_write_text(SifWriter* w, const SifText& text);
// A declaration: its kind, its image, its name and the parts of its kind.
void sif_write_declaration(SifWriter* w, const SifDeclaration& d);
// A whole statement: its kind, its image and its parts in the order of its kind.
void sif_write_statement(SifWriter* w, const SifStatement& s);
// A statement count and the statements.
void sif_write_list(SifWriter* w, const std::vector<SifStatement>& list);
// Overwrites the 16-bit word at a byte offset written earlier.
void sif_patch_u16(SifWriter* w, size_t offset, int value);

// ---- The compiled program of a stimuli --------------------------------------------------

struct SifTransition {
    int value;          // 0 "0", 1 "1", 2 "X", 3 "Z"
    float mean;         // ns
    float deviation;    // ns
};

struct SifSignal {
    std::string name;
    float deviation;    // default of its transitions
    std::vector<SifTransition> transitions;   // in time order
};

// Most statements (and declarations) a program may hold: its counts are 16-bit.
constexpr int SIF_MAX_STATEMENTS = 32767;

// Writes the program the stimuli editor compiles from a stimuli into w: one procedure
// block named block_name ("<stimuli>.sif") with a signal declaration per signal (output
// numbers 1 .. n in the order given) and the procedure STIMULI, whose body assigns each
// transition at its mean time (in time order, signals in the order given at equal times)
// with waits between the times. Transitions later than max_time are left out; the body
// ends when no signal has a transition left at or before max_time. False (w left empty)
// when more than SIF_MAX_STATEMENTS statements or signals would be needed.
bool sif_compile_stimuli(SifWriter* w, const std::string& block_name,
                        const std::vector<SifSignal>& signals, float max_time);
