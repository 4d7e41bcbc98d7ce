// String helpers: bounded copies, trimming, case, comparison, positions, substrings.
//
// Positions and columns are 1-based; 0 means "not found".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which ends of a text lose their fill characters.
enum TextTrim : int {
    TEXT_TRIM_NONE = 0,
    TEXT_TRIM_TRAILING = 1,
    TEXT_TRIM_LEADING = 2,
    TEXT_TRIM_BOTH = 3,
};
// Copies source to dest (dest_cap bytes, always terminated). LEADING or BOTH removes leading
// fill characters; then a text ending in a line feed loses the line feed and null is
// returned (no trailing trim); otherwise TRAILING or BOTH removes trailing fill characters
// and dest is returned.
char* text_trim(char* dest, size_t dest_cap, const char* source, TextTrim mode, char fill);
// The text that printf would write for the format and the arguments.
std::string text_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for an argument list (which the call uses up).
std::string text_vformat(const char* format, va_list ap);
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
// The words of a line: the runs of characters between blanks and tabs.
std::vector<std::string> text_split_words(const std::string& line);
// Optional sign, digits, at most one '.' (none with integer_only).
bool text_is_number(const char* s, bool integer_only);
// A whole number (optional sign, digits) that 32 bits hold, into *v; false (v unchanged)
// for any other text.
bool text_to_int32(const char* s, int32_t* v);
// True for '"', '-', '.' and the digits.
bool text_is_number_char(char c);
