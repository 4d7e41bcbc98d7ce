// Little-endian 16-, 32- and 64-bit words and IEEE doubles in byte buffers: the byte order
// of every binary file of the suite. Reads give the unsigned value (cast to int16_t or
// int32_t for a signed word); writes take the low 16 or 32 bits of the value.
#pragma once

#include <bit>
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
// The 64-bit word at p[0..7] (p[0] the lowest byte), and its write.
constexpr uint64_t le_get64(const unsigned char* p) {
    return static_cast<uint64_t>(le_get32(p)) | (static_cast<uint64_t>(le_get32(p + 4)) << 32);
}
constexpr void le_put64(unsigned char* p, uint64_t v) {
    le_put32(p, static_cast<uint32_t>(v & 0xFFFFFFFFu));
    le_put32(p + 4, static_cast<uint32_t>(v >> 32));
}
// An IEEE double (8 bytes) as the DOS machine stored it: its bit pattern, low byte first.
constexpr double le_get_double(const unsigned char* p) { return std::bit_cast<double>(le_get64(p)); }
constexpr void le_put_double(unsigned char* p, double v) { le_put64(p, std::bit_cast<uint64_t>(v)); }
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
