// Strings: trimming, bounded copies, case, comparison, positions, substrings, assignment.
#include "base/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"

namespace {

struct TrimCase {
    const char* source;
    TextTrim mode;
    char fill;
    const char* expected;
    bool null_result;
};

TEST(TextTrim, Modes) {
    const TrimCase cases[] = {
        {"  ab  ", TEXT_TRIM_BOTH, ' ', "ab", false},
        {"ab \n", TEXT_TRIM_BOTH, ' ', "ab ", true},      // line feed removed, blank kept, null result
        {"  ab  ", TEXT_TRIM_TRAILING, ' ', "  ab", false},
        {"  ab  ", TEXT_TRIM_LEADING, ' ', "ab  ", false},
        {"  ab  ", TEXT_TRIM_NONE, ' ', "  ab  ", false},
        {"**x**", TEXT_TRIM_BOTH, '*', "x", false},
        {"  \n", TEXT_TRIM_LEADING, ' ', "", true},
        {"", TEXT_TRIM_BOTH, ' ', "", false},
    };
    for (const TrimCase& c : cases) {
        char out[32];
        char* r = text_trim(out, sizeof out, c.source, c.mode, c.fill);
        EXPECT_STREQ(out, c.expected) << "source '" << c.source << "' mode " << c.mode;
        EXPECT_EQ(r == nullptr, c.null_result) << "source '" << c.source << "' mode " << c.mode;
    }
}

TEST(TextTrim, NeverWritesPastTheDestination) {
    char out[8];
    std::memset(out, 'Z', sizeof out);
    text_trim(out, 4, "abcdefgh", TEXT_TRIM_NONE, ' ');
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'Z');
}

TEST(TextStrings, PositionCompareAndNumbers) {
    EXPECT_EQ(text_position("abcabc", "ca"), 3);
    EXPECT_EQ(text_position("abcabc", ""), 0);
    EXPECT_EQ(text_position("abcabc", "x"), 0);
    EXPECT_EQ(text_position("abcabc", "a"), 1);

    EXPECT_EQ(text_compare("ab", "abc"), -1);
    EXPECT_EQ(text_compare("b", "abc"), 1);
    EXPECT_EQ(text_compare("abc", "abc"), 0);
    EXPECT_EQ(text_compare("", ""), 0);
    // Signed characters: a byte above 127 sorts before the letters.
    EXPECT_EQ(text_compare("\xE4", "a"), -1);

    EXPECT_EQ(text_compare_nullable(nullptr, ""), 0);
    EXPECT_LT(text_compare_nullable(nullptr, "a"), 0);
    EXPECT_GT(text_compare_nullable("b", "a"), 0);

    struct NumberCase {
        const char* text;
        bool integer_only;
        bool expected;
    } numbers[] = {
        {"-12.5", false, true}, {"7", false, true},   {"1.2.3", false, false}, {"+", false, false},
        {"", false, false},     {"1.5", true, false}, {"-3", true, true},      {"12a", false, false},
        {".5", false, true},    {"-", true, false},
    };
    for (const NumberCase& c : numbers)
        EXPECT_EQ(text_is_number(c.text, c.integer_only), c.expected) << "'" << c.text << "'";

    for (char c : std::string("\"-.0123456789")) EXPECT_TRUE(text_is_number_char(c)) << c;
    for (char c : std::string("+ aE,")) EXPECT_FALSE(text_is_number_char(c)) << c;
}

TEST(TextStrings, CaseSubstringAndExtension) {
    char s[] = "Ab1-zZ";
    EXPECT_STREQ(text_lower(s), "ab1-zz");
    EXPECT_STREQ(text_upper(s), "AB1-ZZ");
    EXPECT_EQ(text_upper_char('q'), 'Q');
    EXPECT_EQ(text_upper_char('?'), '?');

    char out[16];
    EXPECT_STREQ(text_substring(out, sizeof out, "abcdef", 2, 3), "bcd");
    EXPECT_STREQ(text_substring(out, sizeof out, "abcdef", 5, 10), "ef");
    EXPECT_STREQ(text_substring(out, sizeof out, "abcdef", 9, 2), "");
    EXPECT_STREQ(text_substring(out, 3, "abcdef", 1, 6), "ab");

    EXPECT_STREQ(text_strip_extension(out, sizeof out, "board.pcb.bak"), "board");
    EXPECT_STREQ(text_strip_extension(out, sizeof out, "noext"), "noext");
}

TEST(TextStrings, LinesEndAtLfCrLfOrALoneCr) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\r\n\rb", {"a", "", "", "b"}},
        {"a  \r\r\n", {"a  ", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(text_split_lines(c.bytes), c.lines) << c.bytes;
}

TEST(TextAssign, ReusesLongEnoughBuffers) {
    mem_reset_for_tests();
    char* field = nullptr;
    char* first = text_assign(&field, "hello");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(field, "hello");
    EXPECT_EQ(text_assign(&field, "hi"), first);  // shorter text: same buffer
    EXPECT_STREQ(field, "hi");
    // The current string is "hi" now, so a longer text needs a new buffer.
    char* second = text_assign(&field, "a longer text");
    EXPECT_STREQ(second, "a longer text");
    EXPECT_EQ(field, second);
    EXPECT_EQ(text_assign(&field, nullptr), second);
    EXPECT_STREQ(field, "");
    mem_dispose(field);
}

}  // namespace
