// Little-endian words: the low byte first, signed words through a cast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/endian.h"

namespace {

TEST(Endian, WordsReadLowByteFirst) {
    const unsigned char bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12};
    // The first byte is the low one: 34 12 reads as 0x1234.
    EXPECT_EQ(le_get16(bytes), 0x1234u);
    EXPECT_EQ(le_get16(bytes + 2), 0xFFFEu);
    // Casting to int16_t gives the signed value, so 0xFFFE is -2.
    EXPECT_EQ(static_cast<int16_t>(le_get16(bytes + 2)), -2);
    EXPECT_EQ(le_get32(bytes + 4), 0x12345678u);
    // The four bytes combine 0x1234 as the low word and 0xFFFE as the high word.
    EXPECT_EQ(le_get32(bytes), 0xFFFE1234u);
    EXPECT_EQ(static_cast<int32_t>(le_get32(bytes)), -126412);   // 0xFFFE1234 - 2^32
}

TEST(Endian, WritesTakeTheLowBitsOfTheValue) {
    unsigned char out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // Only the low 16 bits, 0x5678, are stored, so the bytes after it are untouched.
    le_put16(out, 0x12345678u);   // only 0x5678
    // -2 as a 32-bit word is stored as FE FF FF FF.
    le_put32(out + 2, static_cast<uint32_t>(-2));
    const unsigned char expected[] = {0x78, 0x56, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<unsigned char>(out, out + 6), std::vector<unsigned char>(expected, expected + 6));

    std::vector<unsigned char> v;
    // The append forms add the same byte order to the end of a vector or a string.
    le_append16(v, 772);   // 0x0304
    le_append32(v, 6);
    EXPECT_EQ(v, (std::vector<unsigned char>{0x04, 0x03, 0x06, 0x00, 0x00, 0x00}));
    std::string s;
    // -1 keeps only its low 16 bits, FF FF.
    le_append16(s, static_cast<uint32_t>(-1));
    EXPECT_EQ(s, std::string("\xFF\xFF", 2));
}

TEST(Endian, DoublesAreTheirBitPatternLowByteFirst) {
    // 1000.0 is 0x408F400000000000, -0.5 is 0xBFE0000000000000.
    const unsigned char thousand[] = {0, 0, 0, 0, 0, 0x40, 0x8F, 0x40};
    EXPECT_EQ(le_get64(thousand), 0x408F400000000000ull);
    EXPECT_EQ(le_get_double(thousand), 1000.0);
    unsigned char out[9] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    le_put_double(out, -0.5);
    // The ninth byte stays 0xAA, so exactly eight bytes are written.
    const unsigned char expected[] = {0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0xAA};
    EXPECT_EQ(std::vector<unsigned char>(out, out + 9), std::vector<unsigned char>(expected, expected + 9));
    // le_put64 overwrites the same eight bytes with the lowest byte, 08, first.
    le_put64(out, 0x0102030405060708ull);
    const unsigned char words[] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(words, words + 8));
}

}  // namespace
