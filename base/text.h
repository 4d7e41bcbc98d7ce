// String, configuration-text, file and number helpers.
//
// Positions and columns are 1-based; 0 means "not found". Configuration files are text
// files of sections that start at a heading line beginning with '%'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

using TextStream = PlatStream;

// Size of a configuration line buffer: at most 81 characters and a NUL.
constexpr size_t CFG_LINE = 82;

// ---- Strings -------------------------------------------------------------------------

// Copies source to dest (dest_cap bytes, always terminated). Mode 2 or 3 removes leading
// fill characters; then a text ending in a line feed loses the line feed and null is
// returned (no trailing trim); otherwise mode 1 or 3 removes trailing fill characters and
// dest is returned.
char* text_trim(char* dest, size_t dest_cap, const char* source, int mode, char fill);
// The text that printf would write for the format and the arguments.
std::string text_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copies source into dest (dest_cap bytes): at most dest_cap - 1 characters, always
// terminated. Returns dest.
char* text_copy(char* dest, size_t dest_cap, const char* source);
char* text_lower(char* s);
char* text_upper(char* s);
char text_upper_char(char c);
// Copies text into the heap string *field (reusing its buffer when long enough); a null
// text empties it. Returns the buffer (null when memory is exhausted).
char* text_assign(char** field, const char* text);
// -1, 0 or 1 by signed character codes; a proper prefix sorts first.
int text_compare(const char* a, const char* b);
// As strcmp with null counting as "".
int text_compare_nullable(const char* a, const char* b);
// 1-based position of pattern in s; 0 when absent or the pattern is empty.
int text_position(const char* s, const char* pattern);
// Copies length characters from start (1-based) and terminates dest (dest_cap bytes);
// stops at the end of source.
char* text_substring(char* dest, size_t dest_cap, const char* source, int start, int length);
// Copies the name up to its first '.'.
char* text_strip_extension(char* dest, size_t dest_cap, const char* name);
// The lines of a text file's bytes: a line ends at LF, CR LF or a lone CR (the end is not
// kept); a last line without an end counts, and no empty line follows a final end.
std::vector<std::string> text_split_lines(const std::string& bytes);
// Optional sign, digits, at most one '.' (none with integer_only).
bool text_is_number(const char* s, bool integer_only);
// True for '"', '-', '.' and the digits.
bool text_is_number_char(char c);

// ---- Configuration text --------------------------------------------------------------

// Reads one line (at most cap - 1 characters; a longer physical line comes in pieces),
// removes the line end and trailing blanks. 1, or 0 at end of file.
int cfg_read_line(char* buf, size_t cap, TextStream* s);
// Scans lines until one equals heading after trailing blanks are trimmed (the line
// already in buf is tested first when it has the heading's length), then reads the line
// after the heading into buf. 1 when both were found, 0 at end of file or for an empty
// heading.
int cfg_find_heading(TextStream* s, char* buf, size_t cap, const char* heading);
// The next blank-separated token of line from *column on, reading following lines of the
// stream into line (line_cap bytes) when the current one is used up. At end of file dest
// is empty. The column is advanced behind the token; the token is cut at dest_cap - 1.
char* cfg_next_token(char* dest, size_t dest_cap, char* line, size_t line_cap, int* column,
                     TextStream* s);

// ---- Files ---------------------------------------------------------------------------

// 1 when the (lower-cased) name exists, 0 otherwise or for an empty name.
int fs_file_exists(const char* name);
// Byte-for-byte copy. -1 on success, 1 on failure (a partial destination is removed).
int fs_copy_file(const char* source, const char* destination);
// Rename, or copy then delete the source once the copy succeeded. -1 success, 1 failure.
int fs_move_file(const char* source, const char* destination);

// ---- Numbers -------------------------------------------------------------------------

struct NumPoint {
    double x;
    double y;
};

double num_round(double x);            // exact halves go up: 2.5 -> 3, -2.5 -> -2
int32_t num_round_to_long(double x);
double num_lerp(double a, double b, double t);
double num_safe_multiply(double a, double b);
double num_safe_divide(double a, double b);
// Angle at p2 between the legs to p1 and p3, 0..180 degrees.
double num_vertex_angle(NumPoint p1, NumPoint p2, NumPoint p3);
// Direction of the vector (dx, dy) in degrees, 0..360, and an angle normalised to 0..360;
// the board geometry uses the same two functions.
double num_direction(double dx, double dy);
double num_normalise_angle(double degrees);
int num_sign_int(int v);
int num_sign_float(float v);
int num_sign_real(double v);
void num_order_longs(int32_t* a, int32_t* b);
void num_swap_longs(int32_t* a, int32_t* b);
