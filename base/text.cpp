// String helpers: bounded copies, trimming, case, comparison, positions, substrings.
#include "base/text.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "platform/ascii.h"

namespace {

// Copies at most cap - 1 bytes of n and terminates; a null or empty destination is left alone.
void copy_bounded(char* dest, size_t cap, const char* src, size_t n) {
    if (!dest || cap == 0) return;
    // A cap of 1 leaves room only for the terminator, so dest becomes ""; memmove lets source
    // overlap dest.
    if (n > cap - 1) n = cap - 1;
    if (n > 0) std::memmove(dest, src, n);
    dest[n] = '\0';
}

// The cast keeps a negative char from reaching isspace, which takes only unsigned char values and
// EOF.
bool c_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The end of the plain form at text (sign, digits, one '.' for a real); null when no digit came.
const char* plain_end(const char* text, bool real) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    bool point = false;
    // Example with real: "-12.5x" skips the sign, counts three digits and one point, and stops at
    // 'x'. A second '.' ends the form, and "-." gives null because no digit came.
    for (;; ++p) {
        if (digit(*p)) ++digits;
        else if (*p == '.' && real && !point) point = true;
        else break;
    }
    return digits > 0 ? p : nullptr;
}

// True when what follows the number is allowed.
bool tail_ok(const char* end, TextNumberTail tail, TextBlanks blanks) {
    switch (tail) {
        case TEXT_TAIL_NONE: return *end == '\0';
        case TEXT_TAIL_BLANKS: return text_is_blank(end, blanks);
        case TEXT_TAIL_ANY: return true;
    }
    return false;
}

// The sign the number opens with, after leading white space when the form skips it.
char leading_sign(const char* text, TextNumberForm form) {
    // Only the plain form skips no white space, so the minus test sees the character the parsers
    // begin at.
    if (form != TEXT_FORM_PLAIN)
        while (c_space(*text)) ++text;
    return *text;
}

}  // namespace

bool text_is_blank_char(char c, TextBlanks blanks) {
    switch (blanks) {
        case TEXT_BLANKS_SPACE: return c == ' ';
        case TEXT_BLANKS_SPACE_TAB: return c == ' ' || c == '\t';
        case TEXT_BLANKS_SPACE_TAB_CR: return c == ' ' || c == '\t' || c == '\r';
        case TEXT_BLANKS_WHITE: return c_space(c);
    }
    return false;
}

bool text_is_blank(std::string_view s, TextBlanks blanks) {
    for (char c : s)
        if (!text_is_blank_char(c, blanks)) return false;
    return true;
}

std::string text_trimmed(std::string_view s, TextTrim mode, TextBlanks blanks) {
    size_t a = 0, b = s.size();
    if (mode == TEXT_TRIM_LEADING || mode == TEXT_TRIM_BOTH)
        while (a < b && text_is_blank_char(s[a], blanks)) ++a;
    if (mode == TEXT_TRIM_TRAILING || mode == TEXT_TRIM_BOTH)
        while (b > a && text_is_blank_char(s[b - 1], blanks)) --b;
    return std::string(s.substr(a, b - a));
}

TextNumberResult text_parse_integer(const char* text, const TextIntegerRules& rules, int64_t* value, size_t* used) {
    // max_chars counts the whole text, leading blanks and tail included.
    if (!text || (rules.max_chars > 0 && std::strlen(text) > rules.max_chars)) return TEXT_NUMBER_NONE;
    const char* p = text;
    // In the plain form a leading blank leaves no digit at p, so the text is no number.
    if (rules.form != TEXT_FORM_PLAIN)
        while (c_space(*p)) ++p;
    const char* end = plain_end(p, false);
    if (!end) return TEXT_NUMBER_NONE;
    const bool negative = *p == '-';
    if (negative && !rules.minus) return TEXT_NUMBER_NONE;
    if (!tail_ok(end, rules.tail, rules.tail_blanks)) return TEXT_NUMBER_NONE;
    // *used is set before the range checks, so an out-of-range number still reports its length.
    if (used) *used = static_cast<size_t>(end - text);
    if (*p == '+' || *p == '-') ++p;
    // The magnitude is gathered negative, where 64 bits reach one further.
    int64_t v = 0;
    for (; p < end; ++p) {
        const int d = *p - '0';
        // This keeps v * 10 - d at or above INT64_MIN. Example, last digit 8 of
        // 9223372036854775808: v = -922337203685477580 equals (INT64_MIN + 8) / 10, so it passes
        // and v becomes INT64_MIN.
        if (v < (INT64_MIN + d) / 10) return TEXT_NUMBER_OUT_OF_RANGE;
        v = v * 10 - d;
    }
    if (!negative) {
        // "9223372036854775808" reaches INT64_MIN, whose negation 64 bits cannot hold, so it is
        // out of range, while "-9223372036854775808" is kept.
        if (v == INT64_MIN) return TEXT_NUMBER_OUT_OF_RANGE;
        v = -v;
    }
    if (v < rules.low || v > rules.high) return TEXT_NUMBER_OUT_OF_RANGE;
    *value = v;
    return TEXT_NUMBER_OK;
}

TextNumberResult text_parse_real(const char* text, const TextRealRules& rules, double* value, size_t* used) {
    if (!text || (rules.max_chars > 0 && std::strlen(text) > rules.max_chars)) return TEXT_NUMBER_NONE;
    // Minus is refused on the raw text before any conversion, so "-0" is refused as well.
    if (leading_sign(text, rules.form) == '-' && !rules.minus) return TEXT_NUMBER_NONE;
    const bool single = rules.size == TEXT_REAL_FLOAT;
    double v = 0;
    const char* end = nullptr;
    switch (rules.form) {
        case TEXT_FORM_PLAIN: {
            end = plain_end(text, rules.point);
            if (!end) return TEXT_NUMBER_NONE;
            // Converted alone, so that no exponent after the plain form is taken into it.
            const std::string number(text, end);
            // Example: "1.5e3" in the plain form converts only "1.5"; the tail rule then decides
            // whether "e3" may follow.
            v = single ? std::strtof(number.c_str(), nullptr) : std::strtod(number.c_str(), nullptr);
            break;
        }
        case TEXT_FORM_STRTO: {
            char* stop = nullptr;
            v = single ? std::strtof(text, &stop) : std::strtod(text, &stop);
            // strtod and strtof leave stop at text when nothing could be converted.
            if (stop == text) return TEXT_NUMBER_NONE;
            end = stop;
            break;
        }
        case TEXT_FORM_SCANF: {
            int n = 0;
            if (single) {
                float f = 0;
                // %n counts the characters consumed, leading white space included, which gives
                // end.
                if (std::sscanf(text, "%f%n", &f, &n) != 1) return TEXT_NUMBER_NONE;
                v = f;
            } else if (std::sscanf(text, "%lf%n", &v, &n) != 1) {
                return TEXT_NUMBER_NONE;
            }
            end = text + n;
            break;
        }
    }
    // For TEXT_REAL_FLOAT_RANGE the double is narrowed only for this test. 1e39 is a finite double
    // but infinite as a float, so it is refused as no number. The value kept is still the double.
    if (rules.finite && !std::isfinite(rules.size == TEXT_REAL_DOUBLE ? v : static_cast<float>(v)))
        return TEXT_NUMBER_NONE;
    if (!tail_ok(end, rules.tail, rules.tail_blanks)) return TEXT_NUMBER_NONE;
    if (used) *used = static_cast<size_t>(end - text);
    // NaN compares false with both bounds, so with finite off it is never out of range.
    if (v < rules.low || v > rules.high) return TEXT_NUMBER_OUT_OF_RANGE;
    *value = v;
    return TEXT_NUMBER_OK;
}

std::string text_format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string out = text_vformat(format, ap);
    va_end(ap);
    return out;
}

std::string text_vformat(const char* format, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    // The first call only measures. It works on a copy because a va_list can be walked only once.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // n is 0 for empty output and negative on a format error; both give an empty string.
    if (n > 0) {
        // The extra byte takes the terminator vsnprintf writes, and the next resize drops it.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap);
        out.resize(static_cast<size_t>(n));
    }
    return out;
}

char* text_copy(char* dest, size_t dest_cap, const char* source) {
    // A null source copies "", emptying dest.
    copy_bounded(dest, dest_cap, source ? source : "", source ? std::strlen(source) : 0);
    return dest;
}

char* text_trim(char* dest, size_t dest_cap, const char* source, TextTrim mode, char fill) {
    if (!dest || dest_cap == 0) return nullptr;
    if (!source) source = "";
    const char* begin = source;
    if (mode == TEXT_TRIM_LEADING || mode == TEXT_TRIM_BOTH)
        while (*begin == fill && *begin) ++begin;
    size_t n = std::strlen(begin);
    // Example: "  ab\n" with BOTH and fill ' ' loses its leading blanks, then the line feed. dest
    // gets "ab" and null is returned, so a blank before the line feed would stay.
    if (n > 0 && begin[n - 1] == '\n') {
        copy_bounded(dest, dest_cap, begin, n - 1);
        return nullptr;
    }
    if (mode == TEXT_TRIM_TRAILING || mode == TEXT_TRIM_BOTH)
        while (n > 0 && begin[n - 1] == fill) --n;
    copy_bounded(dest, dest_cap, begin, n);
    return dest;
}

char* text_lower(char* s) {
    if (!s) return s;
    for (char* p = s; *p; ++p) *p = ascii_lower(*p);
    return s;
}

char* text_upper(char* s) {
    if (!s) return s;
    for (char* p = s; *p; ++p) *p = text_upper_char(*p);
    return s;
}

char text_upper_char(char c) { return ascii_upper(c); }

char* text_assign(char** field, const char* text) {
    if (!field) return nullptr;
    if (!text) {
        if (*field) (*field)[0] = '\0';
        return *field;
    }
    size_t n = std::strlen(text);
    // The buffer is reused only when its current string length, not its allocated size, is at
    // least n; memmove lets text lie inside *field.
    if (*field && std::strlen(*field) >= n) {
        std::memmove(*field, text, n + 1);
        return *field;
    }
    // The old buffer is disposed even when this allocation fails, which leaves *field null.
    char* fresh = static_cast<char*>(mem_alloc(n + 1));
    if (fresh) std::memcpy(fresh, text, n + 1);
    mem_dispose(*field);
    *field = fresh;
    return fresh;
}

int text_compare(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        // Bytes from 0x80 up compare below ASCII here, while strcmp compares them as unsigned
        // char.
        signed char ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
        if (ca == 0 && cb == 0) return 0;
        // The terminators are checked before the codes, so "ab" sorts before "abc" and before "ab"
        // followed by any byte.
        if (ca == 0) return -1;
        if (cb == 0) return 1;
        if (ca < cb) return -1;
        if (ca > cb) return 1;
    }
}

int text_compare_nullable(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

int text_position(const char* s, const char* pattern) {
    if (!s || !pattern || !*pattern) return 0;
    const char* hit = std::strstr(s, pattern);
    // Example: "abcabc" and "ca" match at offset 2, giving position 3.
    return hit ? static_cast<int>(hit - s) + 1 : 0;
}

char* text_substring(char* dest, size_t dest_cap, const char* source, int start, int length) {
    if (!dest || dest_cap == 0) return dest;
    if (!source || length <= 0) {
        dest[0] = '\0';
        return dest;
    }
    size_t len = std::strlen(source);
    // A start below 1 counts as 1. Example: "abcdef", start 3, length 10 gives from = 2 and n = 4,
    // so dest is "cdef".
    size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
    if (from >= len) {
        dest[0] = '\0';
        return dest;
    }
    size_t n = len - from;
    if (static_cast<size_t>(length) < n) n = static_cast<size_t>(length);
    copy_bounded(dest, dest_cap, source + from, n);
    return dest;
}

char* text_strip_extension(char* dest, size_t dest_cap, const char* name) {
    if (!dest || dest_cap == 0) return dest;
    if (!name) name = "";
    // The first dot is taken, so "a.b.c" becomes "a".
    const char* dot = std::strchr(name, '.');
    copy_bounded(dest, dest_cap, name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    return dest;
}

std::vector<std::string_view> text_split_line_views(const std::string& bytes) {
    std::vector<std::string_view> lines;
    const char* text = bytes.data();
    size_t i = 0;
    while (i < bytes.size()) {
        // A plain scan: find_first_of looks each byte up in its set of two.
        size_t j = i;
        while (j < bytes.size() && text[j] != '\r' && text[j] != '\n') ++j;
        lines.emplace_back(text + i, j - i);
        // CR LF is one line end, so "a\r\n\r\nb" gives "a", "", "b". For "a\n", i reaches the
        // size, so no empty last line is added.
        if (j < bytes.size() && text[j] == '\r' && j + 1 < bytes.size() && text[j + 1] == '\n') ++j;
        i = j + 1;
    }
    return lines;
}

std::vector<std::string> text_split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::string_view line : text_split_line_views(bytes)) lines.emplace_back(line);
    return lines;
}

bool text_is_number(const char* s, bool integer_only) {
    if (!s) return false;
    // A lone sign leaves no digit and is no number.
    if (*s == '+' || *s == '-') ++s;
    int digits = 0, points = 0;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9') ++digits;
        else if (*s == '.' && !integer_only && points == 0) ++points;
        else return false;
    }
    return digits > 0;
}

bool text_to_int32(const char* s, int32_t* v) {
    if (!text_is_number(s, true)) return false;
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    int64_t n = 0;
    for (; *s; ++s) {
        n = n * 10 + (*s - '0');
        // Growth stops once the magnitude passes 2147483648, so a long digit string cannot
        // overflow 64 bits; 2147483648 itself passes because -2147483648 fits.
        if (n > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) n = -n;
    // An unsigned "2147483648" passes the loop but fails here.
    if (n > INT32_MAX || n < INT32_MIN) return false;
    *v = static_cast<int32_t>(n);
    return true;
}

std::vector<std::string> text_split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Runs of blanks and tabs are skipped before each word, so repeated separators yield no
        // empty words.
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool text_is_number_char(char c) { return c == '"' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
