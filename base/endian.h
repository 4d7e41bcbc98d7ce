// Little-endian 16- and 32-bit words in byte buffers: the byte order of every binary file
// of the suite. Reads give the unsigned value (cast to int16_t or int32_t for a signed
// word); writes take the low 16 or 32 bits of the value.
#pragma once

#include <cstdint>

// The word at p[0..1] (p[0] the low byte).
constexpr uint16_t le_get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// The word at p[0..3] (p[0] the lowest byte).
constexpr uint32_t le_get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Writes the low 16 (32) bits of v at p, low byte first.
constexpr void le_put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
constexpr void le_put32(unsigned char* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>((v >> (8 * k)) & 0xFF);
}
// Appends the low 16 (32) bits of v, low byte first, to a byte container (a vector of
// bytes or a std::string).
template <class Bytes>
void le_append16(Bytes& out, uint32_t v) {
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(v & 0xFF));
    out.push_back(static_cast<Byte>((v >> 8) & 0xFF));
}
template <class Bytes>
void le_append32(Bytes& out, uint32_t v) {
    using Byte = typename Bytes::value_type;
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<Byte>((v >> (8 * k)) & 0xFF));
}
