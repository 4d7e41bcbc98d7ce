// String helpers: bounded copies, trimming, case, comparison, positions, substrings.
#include "base/text.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "platform/ascii.h"

namespace {

// Copies at most cap - 1 bytes of n and terminates; a null or empty destination is left alone.
void copy_bounded(char* dest, size_t cap, const char* src, size_t n) {
    if (!dest || cap == 0) return;
    if (n > cap - 1) n = cap - 1;
    if (n > 0) std::memmove(dest, src, n);
    dest[n] = '\0';
}

}  // namespace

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
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap);
        out.resize(static_cast<size_t>(n));
    }
    return out;
}

char* text_copy(char* dest, size_t dest_cap, const char* source) {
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
    if (*field && std::strlen(*field) >= n) {
        std::memmove(*field, text, n + 1);
        return *field;
    }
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
        signed char ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
        if (ca == 0 && cb == 0) return 0;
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
    return hit ? static_cast<int>(hit - s) + 1 : 0;
}

char* text_substring(char* dest, size_t dest_cap, const char* source, int start, int length) {
    if (!dest || dest_cap == 0) return dest;
    if (!source || length <= 0) {
        dest[0] = '\0';
        return dest;
    }
    size_t len = std::strlen(source);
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
    const char* dot = std::strchr(name, '.');
    copy_bounded(dest, dest_cap, name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    return dest;
}

std::vector<std::string> text_split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t j = bytes.find_first_of("\r\n", i);
        if (j == std::string::npos) j = bytes.size();
        lines.push_back(bytes.substr(i, j - i));
        if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    return lines;
}

bool text_is_number(const char* s, bool integer_only) {
    if (!s) return false;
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
        if (n > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return false;
    *v = static_cast<int32_t>(n);
    return true;
}

std::vector<std::string> text_split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool text_is_number_char(char c) { return c == '"' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
