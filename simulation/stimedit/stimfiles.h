// The three files of a stimuli as bytes: its description ".gsd" (binary, read back by the
// editor), the stimuli connection file ".et" (text with LF line ends) and the compiled
// stimuli program ".sif" (through the shared container codec of simulation/common).
//
// ".gsd" layout, little-endian, reals in IEEE single precision: a 208-byte header (title
// "STIMULI DESCRIPTION" and the date-time text of the save, each NUL-padded to 82 bytes;
// int16 version 1 and two int16 0; int32 signal count; at 174 the window's start time, 178
// its first row, 182 its end time, 186 its last row, 190 grid origin, 194 grid pitch, 198
// maximum time, 202 default deviation; int16 default value at 206), then per signal in
// display order: int16 name length n (with the NUL), int16 transition count t, the n bytes
// of the name, a hidden byte, the real deviation and the real row, and t transitions of
// 10 bytes (int16 value, real mean time, real deviation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Stimuli;

constexpr size_t SE_GSD_HEADER = 208;
constexpr const char* SE_GSD_TITLE = "STIMULI DESCRIPTION";
// The counts of a ".gsd" signal and of a ".sif" body are 16-bit.
constexpr int SE_MAX_COUNT = 32767;

enum SeFileResult : int {
    SE_FILE_OK = 0,
    SE_FILE_SHORT_HEADER,      // fewer than 208 bytes ("Can't read from file %s")
    SE_FILE_UNRECOGNIZED,      // a wrong title or a value the checks refuse
    SE_FILE_PREMATURE_END,     // the signals end before their counts and lengths say
    SE_FILE_NO_MEMORY,
    SE_FILE_TOO_MANY_TRANSITIONS,   // a signal holds more than SE_MAX_COUNT transitions
    SE_FILE_TOO_MANY_STATEMENTS,    // the program would need more than SE_MAX_COUNT statements
};

// The ".gsd" bytes of a stimuli saved at the date-time text given: the header as described
// (title, date, version 1, the signal count) and every signal. SE_FILE_OK, or
// SE_FILE_TOO_MANY_TRANSITIONS (out left empty) when a count or a name's length does not
// fit its 16 bits.
SeFileResult se_gsd_encode(const Stimuli* stimuli, const char* date_time, std::string* out);

// Reads ".gsd" bytes into an empty stimuli (its header and signals; name and flags stay
// the caller's). The header and every signal are checked before use: the title, the time
// window inside 0 to the maximum time with start < end, the first row 0 or more and below
// the last, finite reals, the default value 0 to 3; name lengths and counts within the
// file, names NUL-ended, not empty, without blanks or control characters and unique;
// values 0 to 3; transition times ascending from a first one at 0. On any result other
// than SE_FILE_OK the stimuli keeps no signal read.
SeFileResult se_gsd_decode(const void* bytes, size_t size, Stimuli* stimuli);

// The ".et" text: the date-time text, "%STIMULI DATA", "STIMULI STIMULI 0 n 0 100 0.001 1
// 1", "%STIMULI CONNECTIONS", "0 n" and a line "i i name" per signal, each ended by LF.
std::string se_et_text(const Stimuli* stimuli, const char* date_time);

// The ".sif" program of a stimuli named block_name ("<stimuli>.sif"). SE_FILE_OK, or
// SE_FILE_TOO_MANY_STATEMENTS (out left empty) when the body's statement count or the
// declaration count would pass SE_MAX_COUNT.
SeFileResult se_sif_encode(const Stimuli* stimuli, const std::string& block_name, std::vector<uint8_t>* out);
