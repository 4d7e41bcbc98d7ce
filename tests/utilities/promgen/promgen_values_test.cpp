// The PROM generator's values: recognising PROM files, data and address checks, line input.
#include <gtest/gtest.h>

#include <string>

#include "testutil/testutil.h"
#include "utilities/console/text_dialogue.h"
#include "utilities/promgen/promgen.h"

using testutil::fixture;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// promgen_recognise returns 1 and sets words and bits for equal-length lines of 0 and 1, each
// ended by CR LF, followed by %&; the cases with 0 show what breaks it: LF-only lines, unequal
// lengths, a stray CR, other characters, or no end record.
TEST(PromgenRecognise, OnlyFilesOfEqualCrLfWordLinesArePromFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
        int32_t words;
        int32_t bits;
    } cases[] = {
        {"new-4x8", read_file(fixture("promgen/new-4x8.prm")), 1, 4, 8},
        {"count-16x8", read_file(fixture("promgen/count-16x8.prm")), 1, 16, 8},
        {"two-bit", read_file(fixture("promgen/two-bit.prm")), 1, 2, 2},
        {"begins with %&", "%&\r\n", 1, 0, 0},
        {"bare %&", "%&", 1, 0, 0},
        {"one-bit", "1\r\n0\r\n%&\r\n", 1, 2, 1},
        {"short end record", "0101\r\n%&\r\n", 1, 1, 4},
        {"lf lines", "1010\n0101\n%&\n", 0, 0, 0},
        {"ragged", "1010\r\n010\r\n%&\r\n", 0, 0, 0},
        {"stray cr", "10\r10\r\n%&\r\n", 0, 0, 0},
        {"digits then end", "1010%&", 0, 0, 0},
        {"no end record", "1010\r\n0101\r\n", 0, 0, 0},
        {"ctrl-z before end", "1010\r\n\x1a%&\r\n", 0, 0, 0},
        {"percent not end", "1010\r\n%x\r\n", 0, 0, 0},
        {"other digit", "1012\r\n%&\r\n", 0, 0, 0},
        {"text", "hello\r\n", 0, 0, 0},
        {"empty file", "", 0, 0, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir.file("f.prm"), c.bytes);
        // -7 shows whether recognise set the outputs; they are compared only for files it accepts.
        int32_t words = -7, bits = -7;
        int result = promgen_recognise(dir.file("f.prm").c_str(), &words, &bits);
        EXPECT_EQ(result, c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(words, c.words) << c.name;
            EXPECT_EQ(bits, c.bits) << c.name;
        }
    }
    int32_t words = 0, bits = 0;
    // A file that does not exist is not a PROM file.
    EXPECT_EQ(promgen_recognise(dir.file("missing.prm").c_str(), &words, &bits), 0);
}

// promgen_hex_bits counts the leading digit's own bits plus 4 for each further digit, leading
// zeros included: "0f" is 1 + 4 = 5, "00f" is 1 + 4 + 4 = 9, "100" is 1 + 8 = 9. Empty text or a
// non-hex character gives -1.
TEST(PromgenValues, HexadecimalBitsAreCountedFromTheText) {
    struct Case {
        const char* text;
        int bits;
    } cases[] = {
        {"0", 1},   {"1", 1},   {"2", 2},   {"3", 2},     {"4", 3},    {"7", 3},
        {"8", 4},   {"f", 4},   {"ff", 8},  {"0f", 5},    {"1ff", 9},  {"100", 9},
        {"00f", 9}, {"F0", 8},  {"", -1},   {"g", -1},    {"1 2", -1}, {"-1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(promgen_hex_bits(c.text), c.bits) << c.text;
    // Eight bits: ff and 0f fit, 1ff, 100 and 00f need nine.
    EXPECT_TRUE(promgen_valid_hex("ff", 8));
    EXPECT_TRUE(promgen_valid_hex("0f", 8));
    EXPECT_FALSE(promgen_valid_hex("1ff", 8));
    EXPECT_FALSE(promgen_valid_hex("100", 8));
    EXPECT_FALSE(promgen_valid_hex("00f", 8));
    // A 300-digit string is refused at 29 bits.
    EXPECT_FALSE(promgen_valid_hex(std::string(300, 'f').c_str(), 29));
}

// Binary data needs exactly width characters, all 0 or 1; shorter, longer or empty text is
// refused.
TEST(PromgenValues, BinaryDataHasExactlyTheWordWidth) {
    EXPECT_TRUE(promgen_valid_binary("00001111", 8));
    EXPECT_FALSE(promgen_valid_binary("1010", 8));
    EXPECT_FALSE(promgen_valid_binary("000011110", 8));
    EXPECT_FALSE(promgen_valid_binary("0000111x", 8));
    EXPECT_FALSE(promgen_valid_binary("", 8));
    EXPECT_TRUE(promgen_valid_binary("01", 2));
}

// Without hex only decimal digits form an address; promgen_address_value saturates at UINT32_MAX
// when the number is too large for 32 bits.
TEST(PromgenValues, AddressesAndSizes) {
    EXPECT_TRUE(promgen_valid_address("19", false));
    EXPECT_FALSE(promgen_valid_address("1a", false));
    EXPECT_TRUE(promgen_valid_address("1a", true));
    EXPECT_FALSE(promgen_valid_address("", true));
    EXPECT_FALSE(promgen_valid_address("-1", false));
    EXPECT_EQ(promgen_address_value("1a", true), 26u);
    EXPECT_EQ(promgen_address_value("26", false), 26u);
    EXPECT_EQ(promgen_address_value("99999999999999999999", false), UINT32_MAX);
    EXPECT_EQ(promgen_address_value("fffffffff", true), UINT32_MAX);

    // promgen_size_value gives -1 unless the text is plain decimal digits within the limit; the
    // limit itself is accepted (16777216 words, 64 bits), one more is not.
    struct Case {
        const char* text;
        int64_t limit;
        int64_t value;
    } cases[] = {
        {"16777216", PROM_MAX_WORDS, 16777216}, {"16777217", PROM_MAX_WORDS, -1},
        {"0", PROM_MAX_WORDS, 0},               {"", PROM_MAX_WORDS, -1},
        {"+5", PROM_MAX_WORDS, -1},             {"-5", PROM_MAX_WORDS, -1},
        {"5 ", PROM_MAX_WORDS, -1},             {"1.5", PROM_MAX_WORDS, -1},
        {"64", PROM_MAX_BITS, 64},              {"65", PROM_MAX_BITS, -1},
        {"99999999999999999999999", PROM_MAX_WORDS, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(promgen_size_value(c.text, c.limit), c.value) << c.text;
}

// promgen_read_line on keys from a file.
class PromgenLine : public ::testing::Test {
protected:
    TempDir dir_;
    BufferedFile* in_ = nullptr;
    // Dialogue state is reset before and after each test, so txd_input_ended reflects only this
    // test's keys.
    void SetUp() override { txt_reset_for_tests(); }
    void TearDown() override {
        if (in_) bf_close(in_);
        txt_reset_for_tests();
    }
    void keys(const std::string& bytes) {
        write_file(dir_.file("keys"), bytes);
        // The 128-byte buffer is shorter than the 400-byte line, so reading that line crosses
        // buffer refills.
        in_ = bf_open(dir_.file("keys").c_str(), BF_READ | BF_BINARY, 128);
        ASSERT_NE(in_, nullptr);
    }
};

TEST_F(PromgenLine, LinesAreEditedLowerCasedAndChecked) {
    // Traced: "ab\c" gives "ac", "\\x" gives "x", "ABC" with CR LF gives "abc", an empty line is
    // invalid, 79 characters pass and 80 do not; the 400 b's stay too long although three
    // backslashes follow them.
    keys("ab\\c\n\\\\x\nABC\r\nj 1F\n\n" + std::string(79, 'a') + "\n" + std::string(80, 'a') +
         "\n" + std::string(400, 'b') + "\\\\\\\n" + "last");
    struct Expect {
        PromLineStatus status;
        std::string answer;
    } expected[] = {
        {PROM_LINE_VALID, "ac"},
        {PROM_LINE_VALID, "x"},
        {PROM_LINE_VALID, "abc"},
        {PROM_LINE_VALID, "j 1f"},
        {PROM_LINE_INVALID, ""},
        {PROM_LINE_VALID, std::string(79, 'a')},
        {PROM_LINE_INVALID, "Too long input line."},
        {PROM_LINE_INVALID, "Too long input line."},
        {PROM_LINE_END, ""},   // "last" was never ended by a line feed
        {PROM_LINE_END, ""},
    };
    for (const Expect& e : expected) {
        char answer[PROM_LINE_BUFFER];
        // Each call reads one line into answer; on a refusal answer holds the message to show, or
        // stays empty.
        EXPECT_EQ(promgen_read_line(answer, in_), e.status) << e.answer;
        EXPECT_EQ(std::string(answer), e.answer);
    }
    // Reaching the end of the keys is recorded in the dialogue state.
    EXPECT_TRUE(txd_input_ended());
}

}  // namespace
