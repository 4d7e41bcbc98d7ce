// Reading a PROM file as its users read it: word records line by line up to the end record.
//
// The PROM generator writes record a + 1 as the word at address a (B characters '0' or '1',
// most significant bit first, CR LF) and ends the file with a record beginning with
// PROM_END_MARK. Readers take what people may have edited by hand: carriage returns are
// dropped (LF-only files read the same), a Ctrl-Z ends the file, a last line without its
// line feed still counts, and a record may hold any characters (the caller decides what a
// character other than '0' or '1' means).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The record that ends the words of a PROM file.
#define PROM_END_MARK "%&"

// Largest word a file may hold and still be taken as a PROM file (a record of the file).
constexpr int32_t PROM_MAX_FILE_BITS = 32000;

// Bounds of what is kept of a file: characters of a record beyond PROM_MAX_FILE_BITS are
// dropped; words beyond PROM_READ_MAX_WORDS are not read.
constexpr int32_t PROM_READ_MAX_WORDS = 1 << 30;

// The word records of a PROM file, kept in one buffer.
struct PromWords {
    std::string text;                // the records one after another, without line ends
    std::vector<uint32_t> start;     // record w begins at start[w]; start[count] is the end
    bool ended = false;              // the end record was met

    int32_t count() const { return start.empty() ? 0 : static_cast<int32_t>(start.size() - 1); }
    // Record w (0-based): its characters and their number.
    const char* word(int32_t w) const { return text.data() + start[static_cast<size_t>(w)]; }
    int32_t length(int32_t w) const {
        return static_cast<int32_t>(start[static_cast<size_t>(w) + 1] - start[static_cast<size_t>(w)]);
    }
};

// Reads the word records of a PROM file into `out` (replacing what it held), at most
// max_words of them. Returns false when the file cannot be opened.
bool prom_read_words(const char* file_name, PromWords* out, int32_t max_words = PROM_READ_MAX_WORDS);
