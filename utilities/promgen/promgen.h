// The PROM data generator: creates and edits the content of a PROM as a text file.
//
// PROM file: record a + 1 (a = 0 .. N - 1) holds the word at address a as exactly B
// characters '0' or '1', most significant bit first, then CR LF; record N + 1 is "%&"
// blank-padded to B characters, then CR LF. The word at address a starts at byte
// a x (B + 2). Nothing follows the end record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bfile.h"
#include "base/rfile.h"
#include "utilities/console/text_dialogue.h"
#include "utilities/promgen/prom_file.h"

// Limits of the sizes a user may type.
constexpr int32_t PROM_MIN_BITS = 2;
constexpr int32_t PROM_MAX_BITS = 64;
constexpr int32_t PROM_MAX_WORDS = 16777216;
// Largest bits per word of hexadecimal data.
constexpr int32_t PROM_MAX_HEX_BITS = 29;

// The line buffer of promgen_read_line and the length from which a line is too long.
constexpr size_t PROM_LINE_BUFFER = 150;
constexpr size_t PROM_TOO_LONG = 80;

enum PromLineStatus {
    PROM_LINE_VALID = 1,     // a non-empty line shorter than 80 characters
    PROM_LINE_INVALID = 0,   // an empty or too long line
    PROM_LINE_END = -1,      // end of input: the caller quits
};

// Reads a line of single bytes: CR ignored, LF ends it, '\' removes the last character.
// The line is lower-cased into answer (PROM_LINE_BUFFER bytes). A line of 80 or more
// characters gives the answer "Too long input line.". A line cut short by the end of the
// input is not an answer: PROM_LINE_END.
PromLineStatus promgen_read_line(char* answer, BufferedFile* in);

// Recognises a PROM file: every word line is exactly B binary digits followed by CR LF,
// and a line beginning "%&" ends the words. A file beginning with "%&" holds 0 words of
// 0 bits. Returns 1 with the word count and bits per word, else 0 (no PROM file).
int promgen_recognise(const char* file_name, int32_t* words, int32_t* bits);

// Bits that a hexadecimal text needs, counted from the text: 1, 2, 3 or 4 for its first
// digit (0-1, 2-3, 4-7, 8-f) and 4 for every further digit. -1 when the text is empty or
// holds a character that is no hexadecimal digit.
int promgen_hex_bits(const char* text);
// Valid data values: exactly bits characters '0' or '1'; hexadecimal digits needing at
// most bits bits.
bool promgen_valid_binary(const char* text, int32_t bits);
bool promgen_valid_hex(const char* text, int32_t bits);
// A valid address: a non-empty text of hexadecimal (hex set) or decimal digits.
bool promgen_valid_address(const char* text, bool hex);
// The value of a valid address; values beyond the 32-bit range stay at 0xFFFFFFFF.
uint32_t promgen_address_value(const char* text, bool hex);
// A typed size: a non-empty text of decimal digits (no sign) whose value is at most limit.
// Returns the value, or -1 when refused.
int64_t promgen_size_value(const char* text, int64_t limit);

// The values of one run of the program.
struct PromgenState {
    BufferedFile* in;             // console streams
    BufferedFile* out;
    TxdProgramStart start;        // device file (then terminal type), instance, hand-over, title
    char design[128];
    char file_name[PROM_LINE_BUFFER];
    bool existing;
    int32_t existing_words;       // L
    int32_t words;                // N
    int32_t bits;                 // B
    bool hex_address;
    bool hex_data;
    int32_t address;
    bool error;                   // the last editor answer was refused
    RecordFile* file;
    char* record;
};
PromgenState& promgen_state();
void promgen_reset_for_tests();

// The questions in their order, up to "Number of bits = ". Returns 1 when answered, 0 when
// the input ended (nothing has been written then).
int promgen_dialogue(PromgenState& s);
// Fills the new words of the PROM file with ones and opens it for the editor. A new or
// grown file is written beside the old one and renamed over it, so a failure changes
// nothing. Returns 1, or 0 when the file cannot be opened or written (reported).
int promgen_prepare_file(PromgenState& s);
// The word editor, until "exi" or the end of the input. Returns 1, or 0 after a record of
// the file could not be read (reported).
int promgen_edit(PromgenState& s);
// Closes the PROM file; "PROM content saved in file = " follows only a successful close.
// Returns 1 when saved.
int promgen_close_file(PromgenState& s);

// The whole program; ends the process through the hand-over.
[[noreturn]] void promgen_main(int argc, char** argv);
