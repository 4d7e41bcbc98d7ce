// Configuration text: lines, headings and tokens of the suite's configuration files.
#include "base/cfg.h"

#include <cstring>

#include "base/text.h"

int cfg_read_line(char* buf, size_t cap, TextStream* s) {
    if (!buf || cap < 2 || !s) return 0;
    if (!plat_stream_gets(buf, cap, s)) {
        buf[0] = '\0';
        return 0;
    }
    size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') --n;
    while (n > 0 && (buf[n - 1] == ' ' || buf[n - 1] == '\t' || buf[n - 1] == '\r')) --n;
    buf[n] = '\0';
    return 1;
}

int cfg_find_heading(TextStream* s, char* buf, size_t cap, const char* heading) {
    if (!s || !buf || cap < 2 || !heading || !*heading) return 0;
    size_t hlen = std::strlen(heading);
    auto matches = [&](const char* line) {
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r')) --n;
        // Trims like cfg_read_line does, so a heading line with trailing blanks still matches.
        return n == hlen && std::strncmp(line, heading, hlen) == 0;
    };
    // The line already in buf is tested first only when its untrimmed length equals the heading's,
    // so a caller already holding the heading line does not read past it.
    bool found = std::strlen(buf) == hlen && matches(buf);
    while (!found) {
        if (!cfg_read_line(buf, cap, s)) return 0;
        found = matches(buf);
    }
    // A heading on the last line gives 0, as no line follows it.
    return cfg_read_line(buf, cap, s);
}

char* cfg_next_token(char* dest, size_t dest_cap, char* line, size_t line_cap, int* column, TextStream* s) {
    if (!dest || dest_cap == 0) return dest;
    dest[0] = '\0';
    if (!line || !column) return dest;
    if (*column < 1) *column = 1;
    for (;;) {
        size_t len = std::strlen(line);
        size_t i = static_cast<size_t>(*column - 1);
        while (i < len && text_is_blank_char(line[i], TEXT_BLANKS_SPACE_TAB)) ++i;
        if (i < len && line[i] != '\n' && line[i] != '\r') {
            size_t start = i;
            while (i < len && !text_is_blank_char(line[i], TEXT_BLANKS_SPACE_TAB) && line[i] != '\n' && line[i] != '\r') ++i;
            // text_substring takes a 1-based start, hence start + 1. *column becomes one past the
            // token. Example: "ab cd" from column 1 gives "ab" and column 3; the next call skips
            // the blank and gives "cd" and column 6.
            text_substring(dest, dest_cap, line, static_cast<int>(start) + 1, static_cast<int>(i - start));
            *column = static_cast<int>(i) + 1;
            return dest;
        }
        // The line is used up: go on with the next one.
        if (!s || !cfg_read_line(line, line_cap, s)) {
            *column = static_cast<int>(len) + 1;
            return dest;
        }
        *column = 1;
    }
}
