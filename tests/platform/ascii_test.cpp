// The ASCII primitives: only A-Z and a-z change case; hexadecimal digits of either case.
#include <gtest/gtest.h>

#include "platform/ascii.h"

namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
    struct Case {
        int code;
        int lower;
        int upper;
    } cases[] = {
        {'A', 'a', 'A'}, {'Z', 'z', 'Z'}, {'a', 'a', 'A'}, {'z', 'z', 'Z'}, {'M', 'm', 'M'},
        {'@', '@', '@'},  // the code before A
        {'[', '[', '['},  // the code after Z
        {'`', '`', '`'},  // before a
        {'{', '{', '{'},  // after z
        {'5', '5', '5'}, {0, 0, 0}, {0xC4, 0xC4, 0xC4}, {0xE4, 0xE4, 0xE4},
        {0x148, 0x148, 0x148},  // an extended key (Up) is no letter
        {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii_lower(c.code), c.lower) << c.code;
        EXPECT_EQ(ascii_upper(c.code), c.upper) << c.code;
    }
    // A char above 127 is negative where char is signed; it stays the same byte.
    EXPECT_EQ(ascii_lower(static_cast<char>(0xC4)), static_cast<char>(0xC4));
    EXPECT_EQ(ascii_upper('q'), 'Q');
    EXPECT_EQ(ascii_lower_copy("Lpt1.PRN \xC4"), "lpt1.prn \xC4");
    EXPECT_EQ(ascii_upper_copy("ctrl-u"), "CTRL-U");
    EXPECT_TRUE(ascii_is_letter('q'));
    EXPECT_FALSE(ascii_is_letter('1'));
}

TEST(Ascii, TextsCompareWithoutCaseOnlyWhenEqualInLength) {
    EXPECT_TRUE(ascii_equal_nocase("KORVIN", "korvin"));
    EXPECT_TRUE(ascii_equal_nocase("", ""));
    EXPECT_FALSE(ascii_equal_nocase("korvin", "korvin2"));
    EXPECT_FALSE(ascii_equal_nocase("a[", "A{"));
    EXPECT_FALSE(ascii_equal_nocase("\xC4", "\xE4"));   // no folding beyond ASCII
}

TEST(Ascii, HexDigitsOfEitherCase) {
    const char digits[] = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i + 1 < sizeof digits; ++i) EXPECT_EQ(ascii_hex_digit(digits[i]), values[i]) << digits[i];
    for (int c : {int{'g'}, int{'G'}, int{'/'}, int{':'}, int{'@'}, int{'`'}, int{' '}, 0, 0x130}) EXPECT_EQ(ascii_hex_digit(c), -1) << c;
}

}  // namespace
