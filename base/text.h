// String helpers: bounded copies, trimming, case, comparison, positions, substrings.
//
// Positions and columns are 1-based; 0 means "not found".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Which characters count as blanks for a trim or a blank test.
enum TextBlanks : int {
    TEXT_BLANKS_SPACE = 0,         // ' ' only: the padding of fixed-length records
    TEXT_BLANKS_SPACE_TAB = 1,     // ' ' and '\t'
    TEXT_BLANKS_SPACE_TAB_CR = 2,  // ' ', '\t' and the '\r' a DOS line end leaves behind
    TEXT_BLANKS_WHITE = 3,         // every white-space character of the C library (isspace)
};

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
// True when c is a blank of the set.
bool text_is_blank_char(char c, TextBlanks blanks);
// True when the text holds nothing but blanks of the set (an empty text is blank).
bool text_is_blank(std::string_view s, TextBlanks blanks);
// The text without the blanks of the set at the ends that mode names.
std::string text_trimmed(std::string_view s, TextTrim mode, TextBlanks blanks);

// How a typed number is written.
enum TextNumberForm : int {
    // Optional sign, digits and, for a real, at most one '.': no blanks, no exponent (the
    // form of text_is_number).
    TEXT_FORM_PLAIN = 0,
    // What strtol / strtod take: leading white space, sign, digits; for a real also an
    // exponent, hexadecimal, "inf" and "nan".
    TEXT_FORM_STRTO = 1,
    // What scanf's "%d" / "%lf" take. For a real it differs from strtod at the edges: an
    // exponent without digits ("1e") is read and ignored, and "0x" alone is no number.
    TEXT_FORM_SCANF = 2,
};
// What may follow the number.
enum TextNumberTail : int {
    TEXT_TAIL_NONE = 0,    // nothing: the number is the whole text
    TEXT_TAIL_BLANKS = 1,  // blanks of the rules' tail_blanks set only
    TEXT_TAIL_ANY = 2,     // anything: the number is read from the start, *used says how far
};
enum TextNumberResult : int {
    TEXT_NUMBER_OK = 0,
    TEXT_NUMBER_NONE = 1,          // no number of the form (also: empty, too long, a sign refused)
    TEXT_NUMBER_OUT_OF_RANGE = 2,  // a number, but outside low..high (or beyond 64 bits)
};
// The refusal rules of a typed whole number. The defaults take any 64-bit number written
// as strtol takes it, with nothing after it.
struct TextIntegerRules {
    TextNumberForm form = TEXT_FORM_STRTO;
    TextNumberTail tail = TEXT_TAIL_NONE;
    TextBlanks tail_blanks = TEXT_BLANKS_SPACE_TAB;
    bool minus = true;     // false: a leading '-' is no number
    size_t max_chars = 0;  // a longer text is no number (0: no limit)
    int64_t low = INT64_MIN;
    int64_t high = INT64_MAX;
};
// How a typed real is read and kept.
enum TextRealSize : int {
    TEXT_REAL_DOUBLE = 0,       // read as a double (strtod, "%lf")
    TEXT_REAL_FLOAT_RANGE = 1,  // read as a double, but finite only within a float's range
    TEXT_REAL_FLOAT = 2,        // read as a float (strtof, "%f")
};
// The refusal rules of a typed real number; the defaults take any finite double written as
// strtod takes it, with nothing after it.
struct TextRealRules {
    TextNumberForm form = TEXT_FORM_STRTO;
    TextNumberTail tail = TEXT_TAIL_NONE;
    TextBlanks tail_blanks = TEXT_BLANKS_SPACE_TAB;
    bool minus = true;
    size_t max_chars = 0;
    bool point = true;     // false: the plain form takes no '.' (a whole number read as a real)
    TextRealSize size = TEXT_REAL_DOUBLE;
    bool finite = true;    // false: "inf", "nan" and overflow are taken as they read
    double low = -std::numeric_limits<double>::infinity();  // outside low..high is out of range;
    double high = std::numeric_limits<double>::infinity();  // NaN never is
};
// Reads the typed whole number text into *value by the rules; *value is left alone unless
// the result is TEXT_NUMBER_OK. *used (when given) receives the characters the number took,
// leading blanks included. A null text is no number.
TextNumberResult text_parse_integer(const char* text, const TextIntegerRules& rules, int64_t* value,
                                    size_t* used = nullptr);
// The same for a real number.
TextNumberResult text_parse_real(const char* text, const TextRealRules& rules, double* value,
                                 size_t* used = nullptr);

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
// The same lines as views of bytes (valid while bytes lives and is not changed): a long file
// read in place, its lines not copied.
std::vector<std::string_view> text_split_line_views(const std::string& bytes);
// The words of a line: the runs of characters between blanks and tabs.
std::vector<std::string> text_split_words(const std::string& line);
// Optional sign, digits, at most one '.' (none with integer_only).
bool text_is_number(const char* s, bool integer_only);
// A whole number (optional sign, digits) that 32 bits hold, into *v; false (v unchanged)
// for any other text.
bool text_to_int32(const char* s, int32_t* v);
// True for '"', '-', '.' and the digits.
bool text_is_number_char(char c);
