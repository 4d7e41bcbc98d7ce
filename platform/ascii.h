// ASCII character primitives: case folding of the letters A-Z and a-z, and hexadecimal
// digits. Only those letters change; every other code (bytes above 127, keys above 255)
// is left as it is, whatever the C locale. Every module folds case and reads hex digits
// through these.
#pragma once

#include <string>
#include <string_view>

// The small letter of a capital A-Z; any other code unchanged.
constexpr int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
// The capital of a small letter a-z; any other code unchanged.
constexpr int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr char ascii_lower(char c) { return static_cast<char>(ascii_lower(static_cast<int>(c))); }
constexpr char ascii_upper(char c) { return static_cast<char>(ascii_upper(static_cast<int>(c))); }
// True for A-Z and a-z.
constexpr bool ascii_is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A copy of the text with its letters small (capital).
inline std::string ascii_lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}
inline std::string ascii_upper_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

// True when the texts are equal but for the case of their letters.
constexpr bool ascii_equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// The value 0-15 of a hexadecimal digit (either case), or -1 for any other code.
constexpr int ascii_hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
