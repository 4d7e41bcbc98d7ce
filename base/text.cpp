// String, configuration-text, file and number helpers.
#include "base/text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/mem.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copies at most cap - 1 bytes of n and terminates; a null or empty destination is left alone.
void copy_bounded(char* dest, size_t cap, const char* src, size_t n) {
    if (!dest || cap == 0) return;
    if (n > cap - 1) n = cap - 1;
    if (n > 0) std::memmove(dest, src, n);
    dest[n] = '\0';
}

}  // namespace

// ---- Strings -------------------------------------------------------------------------

std::string text_format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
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
    va_end(ap);
    return out;
}

char* text_copy(char* dest, size_t dest_cap, const char* source) {
    copy_bounded(dest, dest_cap, source ? source : "", source ? std::strlen(source) : 0);
    return dest;
}

char* text_trim(char* dest, size_t dest_cap, const char* source, int mode, char fill) {
    if (!dest || dest_cap == 0) return nullptr;
    if (!source) source = "";
    const char* begin = source;
    if (mode == 2 || mode == 3)
        while (*begin == fill && *begin) ++begin;
    size_t n = std::strlen(begin);
    if (n > 0 && begin[n - 1] == '\n') {
        copy_bounded(dest, dest_cap, begin, n - 1);
        return nullptr;
    }
    if (mode == 1 || mode == 3)
        while (n > 0 && begin[n - 1] == fill) --n;
    copy_bounded(dest, dest_cap, begin, n);
    return dest;
}

char* text_lower(char* s) {
    if (!s) return s;
    for (char* p = s; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return s;
}

char* text_upper(char* s) {
    if (!s) return s;
    for (char* p = s; *p; ++p) *p = text_upper_char(*p);
    return s;
}

char text_upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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

bool text_is_number_char(char c) { return c == '"' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// ---- Configuration text --------------------------------------------------------------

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
        return n == hlen && std::strncmp(line, heading, hlen) == 0;
    };
    bool found = std::strlen(buf) == hlen && matches(buf);
    while (!found) {
        if (!cfg_read_line(buf, cap, s)) return 0;
        found = matches(buf);
    }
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
        while (i < len && is_blank(line[i])) ++i;
        if (i < len && line[i] != '\n' && line[i] != '\r') {
            size_t start = i;
            while (i < len && !is_blank(line[i]) && line[i] != '\n' && line[i] != '\r') ++i;
            copy_bounded(dest, dest_cap, line + start, i - start);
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

// ---- Files ---------------------------------------------------------------------------

int fs_file_exists(const char* name) {
    if (!name || !*name) return 0;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return plat_exists(lower.c_str()) ? 1 : 0;
}

int fs_copy_file(const char* source, const char* destination) {
    if (!source || !destination || !*source || !*destination) return 1;
    int in = plat_open(source, PLAT_READ);
    if (in < 0) return 1;
    // The copy goes to a new file that replaces the destination only when it is complete,
    // so a failed copy leaves an existing destination as it was.
    std::string target = plat_resolve_create(destination);
    std::string temp = plat_temp_name_beside(destination);
    int out = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    if (out < 0) {
        plat_close(in);
        return 1;
    }
    size_t size = 16384;
    char* buffer = nullptr;
    while (!buffer && size >= 128) {
        buffer = static_cast<char*>(mem_alloc(size));
        if (!buffer) size /= 2;
    }
    bool ok = buffer != nullptr;
    while (ok) {
        long n = plat_read(in, buffer, size);
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (plat_write(out, buffer, static_cast<size_t>(n)) != n) ok = false;
    }
    mem_dispose(buffer);
    plat_close(in);
    if (plat_close(out) != 0) ok = false;
    if (ok && plat_rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        plat_remove(temp.c_str());
        return 1;
    }
    return -1;
}

int fs_move_file(const char* source, const char* destination) {
    if (!source || !destination || !*source || !*destination) return 1;
    if (plat_rename(source, destination) == 0) return -1;
    // The source goes only once its copy is complete.
    if (fs_copy_file(source, destination) != -1) return 1;
    plat_remove(source);
    return -1;
}

// ---- Numbers -------------------------------------------------------------------------

double num_round(double x) {
    double f = std::floor(x), c = std::ceil(x);
    return (x - f < c - x) ? f : c;
}

int32_t num_round_to_long(double x) {
    double r = num_round(x);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

double num_lerp(double a, double b, double t) { return a + (b - a) * t; }

double num_safe_multiply(double a, double b) {
    if (a == 0.0 || b == 0.0) return 0.0;
    if (std::log10(std::fabs(a)) + std::log10(std::fabs(b)) > 37.0) return ((a > 0) == (b > 0)) ? 1.0e37 : -1.0e37;
    return a * b;
}

double num_safe_divide(double a, double b) {
    if (b == 0.0) return a < 0 ? -1.0e37 : 1.0e37;
    if (a == 0.0) return b > 0 ? 0.0 : -1.0e-37;
    if (std::log10(std::fabs(a)) - std::log10(std::fabs(b)) > 37.0) return ((a > 0) == (b > 0)) ? 1.0e37 : -1.0e37;
    return a / b;
}

double num_normalise_angle(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

double num_direction(double dx, double dy) {
    // A nearly vertical vector counts as vertical, so rounding does not tilt it.
    if (std::fabs(dx) <= 0.001) return dy < 0 ? 270.0 : 90.0;
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    return num_normalise_angle(std::atan2(dy, dx) * kDegrees);
}

double num_vertex_angle(NumPoint p1, NumPoint p2, NumPoint p3) {
    double d23 = num_direction(p3.x - p2.x, p3.y - p2.y);
    if (p1.x == p2.x && p1.y == p2.y) return num_normalise_angle(d23);
    double d12 = num_direction(p2.x - p1.x, p2.y - p1.y);
    double a = num_normalise_angle(d23 + 180.0 - d12);
    return a > 180.0 ? num_normalise_angle(-a) : a;
}

int num_sign_int(int v) { return (v > 0) - (v < 0); }
int num_sign_float(float v) { return (v > 0.0f) - (v < 0.0f); }
int num_sign_real(double v) { return (v > 0.0) - (v < 0.0); }

void num_order_longs(int32_t* a, int32_t* b) {
    if (a && b && *a > *b) num_swap_longs(a, b);
}

void num_swap_longs(int32_t* a, int32_t* b) {
    if (!a || !b) return;
    int32_t t = *a;
    *a = *b;
    *b = t;
}
