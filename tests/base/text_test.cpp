// Strings: trimming, blanks, bounded copies, case, comparison, positions, substrings, assignment,
// typed numbers.
#include "base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/mem.h"

namespace {

// null_result records whether text_trim is expected to return nullptr rather than out.
struct TrimCase {
    const char* source;
    TextTrim mode;
    char fill;
    const char* expected;
    bool null_result;
};

TEST(TextTrim, Modes) {
    // A source holding a line feed makes text_trim return nullptr; the output stops before the
    // line feed, and in the "ab \n" case the blank before it is not trimmed.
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
        // 32 bytes hold every source in the table, so no case is cut short by the size.
        char out[32];
        char* r = text_trim(out, sizeof out, c.source, c.mode, c.fill);
        EXPECT_STREQ(out, c.expected) << "source '" << c.source << "' mode " << c.mode;
        EXPECT_EQ(r == nullptr, c.null_result) << "source '" << c.source << "' mode " << c.mode;
    }
}

TEST(TextTrim, NeverWritesPastTheDestination) {
    char out[8];
    std::memset(out, 'Z', sizeof out);
    // A size of 4 leaves room for three characters and the terminator in out[3]; out[4] must keep
    // its 'Z'.
    text_trim(out, 4, "abcdefgh", TEXT_TRIM_NONE, ' ');
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], 'Z');
}

TEST(TextStrings, PositionCompareAndNumbers) {
    // Positions count from 1: "ca" starts at index 2 of "abcabc", so 3; 0 stands for no match and
    // is also the answer for an empty pattern.
    EXPECT_EQ(text_position("abcabc", "ca"), 3);
    EXPECT_EQ(text_position("abcabc", ""), 0);
    EXPECT_EQ(text_position("abcabc", "x"), 0);
    EXPECT_EQ(text_position("abcabc", "a"), 1);

    // The result is exactly -1, 0 or 1, and a prefix sorts before the longer text.
    EXPECT_EQ(text_compare("ab", "abc"), -1);
    EXPECT_EQ(text_compare("b", "abc"), 1);
    EXPECT_EQ(text_compare("abc", "abc"), 0);
    EXPECT_EQ(text_compare("", ""), 0);
    // Signed characters: a byte above 127 sorts before the letters.
    EXPECT_EQ(text_compare("\xE4", "a"), -1);

    // A null text compares equal to an empty one and before any non-empty one.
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
    // Per the table, a sign may lead and one point may appear anywhere, even first (".5"); a lone
    // sign, an empty text or a second point is refused, and integer_only refuses any point.
    for (const NumberCase& c : numbers)
        EXPECT_EQ(text_is_number(c.text, c.integer_only), c.expected) << "'" << c.text << "'";

    // The set of number characters includes the double quote but not '+', 'E', the blank or the
    // comma.
    for (char c : std::string("\"-.0123456789")) EXPECT_TRUE(text_is_number_char(c)) << c;
    for (char c : std::string("+ aE,")) EXPECT_FALSE(text_is_number_char(c)) << c;
}

TEST(TextStrings, CaseSubstringAndExtension) {
    char s[] = "Ab1-zZ";
    // The case calls work in place on s and return it, so text_upper sees the already lowered
    // text.
    EXPECT_STREQ(text_lower(s), "ab1-zz");
    EXPECT_STREQ(text_upper(s), "AB1-ZZ");
    EXPECT_EQ(text_upper_char('q'), 'Q');
    EXPECT_EQ(text_upper_char('?'), '?');

    char out[16];
    // Start counts from 1 and the length is clipped: start 5, length 10 of "abcdef" gives "ef"; a
    // start past the end gives ""; a size of 3 leaves room for only two characters, "ab".
    EXPECT_STREQ(text_substring(out, sizeof out, "abcdef", 2, 3), "bcd");
    EXPECT_STREQ(text_substring(out, sizeof out, "abcdef", 5, 10), "ef");
    EXPECT_STREQ(text_substring(out, sizeof out, "abcdef", 9, 2), "");
    EXPECT_STREQ(text_substring(out, 3, "abcdef", 1, 6), "ab");

    // The text is cut at the first point, not the last: "board.pcb.bak" becomes "board".
    EXPECT_STREQ(text_strip_extension(out, sizeof out, "board.pcb.bak"), "board");
    EXPECT_STREQ(text_strip_extension(out, sizeof out, "noext"), "noext");
}

TEST(TextStrings, LinesEndAtLfCrLfOrALoneCr) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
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
        {"a\r", {"a"}},
        {"a\r\r", {"a", ""}},
        {"a\n\n", {"a", ""}},
        {"\r", {""}},
        {"a\r\n\r", {"a", ""}},
        {std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string(1, '\0')}},
    };
    // LF, CR LF and a lone CR each end a line, a final terminator adds no empty line, and NUL
    // bytes stay inside lines: "a\n\r\n\rb" splits as "a", "", "", "b".
    for (const Case& c : cases) EXPECT_EQ(text_split_lines(c.bytes), c.lines) << c.bytes;
}

TEST(TextAssign, ReusesLongEnoughBuffers) {
    // A plain TEST has no fixture, so the allocator is reset here by hand.
    mem_reset_for_tests();
    char* field = nullptr;
    // With field null, text_assign allocates a buffer and stores it in field as well as returning
    // it.
    char* first = text_assign(&field, "hello");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(field, "hello");
    EXPECT_EQ(text_assign(&field, "hi"), first);  // shorter text: same buffer
    EXPECT_STREQ(field, "hi");
    // The current string is "hi" now, so a longer text needs a new buffer.
    char* second = text_assign(&field, "a longer text");
    EXPECT_STREQ(second, "a longer text");
    EXPECT_EQ(field, second);
    // A null text empties the string but keeps the buffer, so field stays owned and must still be
    // disposed.
    EXPECT_EQ(text_assign(&field, nullptr), second);
    EXPECT_STREQ(field, "");
    mem_dispose(field);
}

}  // namespace

namespace {

// ---- Blanks and trims over a set of blank characters ----------------------------------------

struct BlankCase {
    const char* text;
    TextBlanks blanks;
    bool blank;
};

TEST(TextBlank, WholeTextsBySet) {
    const BlankCase cases[] = {
        {"", TEXT_BLANKS_SPACE, true},
        {"   ", TEXT_BLANKS_SPACE, true},
        {" \t ", TEXT_BLANKS_SPACE, false},
        {" \t ", TEXT_BLANKS_SPACE_TAB, true},
        {" \t\r", TEXT_BLANKS_SPACE_TAB, false},
        {" \t\r", TEXT_BLANKS_SPACE_TAB_CR, true},
        {" \n", TEXT_BLANKS_SPACE_TAB_CR, false},
        {" \t\r\n\v\f", TEXT_BLANKS_WHITE, true},
        {"  x ", TEXT_BLANKS_WHITE, false},
        {"\0", TEXT_BLANKS_WHITE, true},  // the text ends at its terminator
    };
    // The sets grow in turn: SPACE, then tab, then CR, and WHITE adds LF, VT and FF; an empty text
    // counts as blank for every set.
    for (const BlankCase& c : cases)
        EXPECT_EQ(text_is_blank(c.text, c.blanks), c.blank) << "'" << c.text << "' set " << c.blanks;
    // A character of its own: the NUL inside a view is no blank of any set.
    EXPECT_FALSE(text_is_blank(std::string_view(" \0 ", 3), TEXT_BLANKS_WHITE));
    // A NUL is no blank character of any set, so a view that holds one is not blank.
    EXPECT_FALSE(text_is_blank_char('\0', TEXT_BLANKS_WHITE));
    EXPECT_TRUE(text_is_blank_char('\v', TEXT_BLANKS_WHITE));
    EXPECT_FALSE(text_is_blank_char('\v', TEXT_BLANKS_SPACE_TAB_CR));
}

struct TrimmedCase {
    const char* text;
    TextTrim mode;
    TextBlanks blanks;
    const char* expected;
};

TEST(TextTrimmed, EndsAndSets) {
    const TrimmedCase cases[] = {
        {"", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE, ""},
        {"    ", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE, ""},
        {"  a b  ", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE, "a b"},
        {"  a b  ", TEXT_TRIM_LEADING, TEXT_BLANKS_SPACE, "a b  "},
        {"  a b  ", TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE, "  a b"},
        {"  a b  ", TEXT_TRIM_NONE, TEXT_BLANKS_SPACE, "  a b  "},
        {"\t a \t", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE, "\t a \t"},
        {"\t a \t", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB, "a"},
        {" a \t\r", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB, "a \t\r"},
        {" a \t\r", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB_CR, "a"},
        {"\n a\r\n", TEXT_TRIM_BOTH, TEXT_BLANKS_SPACE_TAB_CR, "\n a\r\n"},
        {"\n a\r\n", TEXT_TRIM_BOTH, TEXT_BLANKS_WHITE, "a"},
    };
    // Only characters of the given set are removed from the chosen ends: "\n a\r\n" stays whole
    // under SPACE_TAB_CR because each end is a line feed, which that set lacks.
    for (const TrimmedCase& c : cases)
        EXPECT_EQ(text_trimmed(c.text, c.mode, c.blanks), c.expected)
            << "'" << c.text << "' mode " << c.mode << " set " << c.blanks;
}

// ---- Typed numbers --------------------------------------------------------------------------

template <typename Rules>
Rules rules_of(TextNumberForm form, TextNumberTail tail) {
    // Starts from the rules type's own defaults and sets just form and tail; the tests then change
    // single fields such as minus, max_chars, low and high.
    Rules r;
    r.form = form;
    r.tail = tail;
    return r;
}
TextIntegerRules integer_rules(TextNumberForm form, TextNumberTail tail) { return rules_of<TextIntegerRules>(form, tail); }
TextRealRules real_rules(TextNumberForm form, TextNumberTail tail) { return rules_of<TextRealRules>(form, tail); }

template <typename Rules, typename Value>
struct NumberCase {
    const char* text;
    Rules rules;
    TextNumberResult result;
    Value value;  // when OK; NaN for a NaN
    size_t used;  // when OK
};
using IntegerCase = NumberCase<TextIntegerRules, int64_t>;
using RealCase = NumberCase<TextRealRules, double>;

bool same_value(int64_t a, int64_t b) { return a == b; }
// NaN never equals itself, so an expected NaN matches any NaN read.
bool same_value(double a, double b) { return std::isnan(b) ? std::isnan(a) : a == b; }

// Overloaded on the rules type so that expect_cases picks the integer or the real parser from the
// case type.
TextNumberResult parse(const char* text, const TextIntegerRules& rules, int64_t* v, size_t* used) {
    return text_parse_integer(text, rules, v, used);
}
TextNumberResult parse(const char* text, const TextRealRules& rules, double* v, size_t* used) {
    return text_parse_real(text, rules, v, used);
}

// Each case's result; the value and the characters used when it is read, an untouched value
// when it is refused.
template <typename Case, size_t N>
void expect_cases(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        // Sentinels: a refused text must leave 12345 in the value; used is checked only on
        // success.
        decltype(c.value) v = 12345;
        size_t used = 999;
        EXPECT_EQ(parse(c.text, c.rules, &v, &used), c.result) << "'" << c.text << "'";
        if (c.result == TEXT_NUMBER_OK) {
            EXPECT_TRUE(same_value(v, c.value)) << "'" << c.text << "' read " << v;
            EXPECT_EQ(used, c.used) << "'" << c.text << "'";
        } else {
            EXPECT_EQ(v, 12345) << "'" << c.text << "' changed the value";
        }
    }
}

TEST(TextParseInteger, FormsTailsSignsAndRanges) {
    const TextIntegerRules plain = integer_rules(TEXT_FORM_PLAIN, TEXT_TAIL_NONE);
    const TextIntegerRules strto = integer_rules(TEXT_FORM_STRTO, TEXT_TAIL_NONE);
    const TextIntegerRules prefix = integer_rules(TEXT_FORM_STRTO, TEXT_TAIL_ANY);
    TextIntegerRules blanks = integer_rules(TEXT_FORM_STRTO, TEXT_TAIL_BLANKS);
    // TEXT_TAIL_BLANKS takes its tail set from tail_blanks; white widens it to WHITE so tabs and
    // line feeds may follow the digits.
    blanks.tail_blanks = TEXT_BLANKS_SPACE;
    TextIntegerRules white = blanks;
    white.tail_blanks = TEXT_BLANKS_WHITE;
    TextIntegerRules unsigned_short = plain;
    unsigned_short.minus = false;
    // max_chars counts the sign too: "+12345678" has nine characters and is read, "+123456789" has
    // ten and is refused as NONE, not OUT_OF_RANGE.
    unsigned_short.max_chars = 9;
    TextIntegerRules degrees = strto;
    degrees.low = -359;
    degrees.high = 359;
    // used counts skipped leading blanks and stops at the first character that ends the number: "
    // 42,7" reads 42 with used 4, and "0x10" reads 0 with used 1.
    const IntegerCase cases[] = {
        {"42", plain, TEXT_NUMBER_OK, 42, 2},
        {"+42", plain, TEXT_NUMBER_OK, 42, 3},
        {"-42", plain, TEXT_NUMBER_OK, -42, 3},
        {"", plain, TEXT_NUMBER_NONE, 0, 0},
        {"+", plain, TEXT_NUMBER_NONE, 0, 0},
        {"-", strto, TEXT_NUMBER_NONE, 0, 0},
        {" 42", plain, TEXT_NUMBER_NONE, 0, 0},     // the plain form takes no blank
        {" 42", strto, TEXT_NUMBER_OK, 42, 3},      // strtol skips leading white space
        {"\t-7", strto, TEXT_NUMBER_OK, -7, 3},
        {"42 ", plain, TEXT_NUMBER_NONE, 0, 0},
        {"42 ", strto, TEXT_NUMBER_NONE, 0, 0},
        {"42  ", blanks, TEXT_NUMBER_OK, 42, 2},
        {"42 \t", blanks, TEXT_NUMBER_NONE, 0, 0},   // a tab is no blank of that set
        {"42 \t\n", white, TEXT_NUMBER_OK, 42, 2},
        {"42x", blanks, TEXT_NUMBER_NONE, 0, 0},
        {"42x", prefix, TEXT_NUMBER_OK, 42, 2},
        {"  42,7", prefix, TEXT_NUMBER_OK, 42, 4},
        {"x42", prefix, TEXT_NUMBER_NONE, 0, 0},
        {"4.5", strto, TEXT_NUMBER_NONE, 0, 0},
        {"0x10", prefix, TEXT_NUMBER_OK, 0, 1},     // base ten: the 'x' ends it
        {"9223372036854775807", strto, TEXT_NUMBER_OK, INT64_MAX, 19},
        {"-9223372036854775808", strto, TEXT_NUMBER_OK, INT64_MIN, 20},
        {"9223372036854775808", strto, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"-9223372036854775809", strto, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"123456789012345678901234567890", plain, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"123456789", unsigned_short, TEXT_NUMBER_OK, 123456789, 9},
        {"+12345678", unsigned_short, TEXT_NUMBER_OK, 12345678, 9},
        {"1234567890", unsigned_short, TEXT_NUMBER_NONE, 0, 0},  // ten characters
        {"+123456789", unsigned_short, TEXT_NUMBER_NONE, 0, 0},
        {"-1", unsigned_short, TEXT_NUMBER_NONE, 0, 0},
        {"-0", unsigned_short, TEXT_NUMBER_NONE, 0, 0},
        {"359", degrees, TEXT_NUMBER_OK, 359, 3},
        {"-359", degrees, TEXT_NUMBER_OK, -359, 4},
        {"360", degrees, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"-360", degrees, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"4294967297", degrees, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},  // no wrap into 32 bits
        {"4294967297x", degrees, TEXT_NUMBER_NONE, 0, 0},         // the form is judged first
    };
    expect_cases(cases);
    int64_t v = 0;
    // A null text is refused as NONE, and the used pointer may be left out.
    EXPECT_EQ(text_parse_integer(nullptr, strto, &v), TEXT_NUMBER_NONE);
    EXPECT_EQ(text_parse_integer("17", strto, &v), TEXT_NUMBER_OK);  // used may be left out
    EXPECT_EQ(v, 17);
}

TEST(TextParseReal, FormsTailsSignsAndRanges) {
    const TextRealRules plain = real_rules(TEXT_FORM_PLAIN, TEXT_TAIL_NONE);
    const TextRealRules strto = real_rules(TEXT_FORM_STRTO, TEXT_TAIL_NONE);
    const TextRealRules strto_any = real_rules(TEXT_FORM_STRTO, TEXT_TAIL_ANY);
    const TextRealRules scanf_whole = real_rules(TEXT_FORM_SCANF, TEXT_TAIL_NONE);
    const TextRealRules scanf_any = real_rules(TEXT_FORM_SCANF, TEXT_TAIL_ANY);
    TextRealRules blanks = real_rules(TEXT_FORM_STRTO, TEXT_TAIL_BLANKS);
    TextRealRules any_value = strto;
    // finite false lets inf and nan through; with the default, overflow to infinity such as
    // "1e999" is refused.
    any_value.finite = false;
    TextRealRules single = scanf_any;
    // TEXT_REAL_FLOAT rounds the value to float, so "0.1" gives 0.1f widened back;
    // TEXT_REAL_FLOAT_RANGE only checks the float range and keeps the double.
    single.size = TEXT_REAL_FLOAT;
    TextRealRules float_range = scanf_any;
    float_range.size = TEXT_REAL_FLOAT_RANGE;
    TextRealRules whole = plain;
    whole.point = false;
    TextRealRules percent = plain;
    percent.low = 0;
    percent.high = 100;
    TextRealRules positive = plain;
    positive.minus = false;
    // Five characters at most: "12.50" passes, "12.500" is refused as NONE.
    positive.max_chars = 5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The strto and scanf forms differ on "1e" (strto reads one character, scanf reads two) and on
    // "0x" (strto reads the 0, scanf refuses).
    const RealCase cases[] = {
        {"2.5", plain, TEXT_NUMBER_OK, 2.5, 3},
        {"-.5", plain, TEXT_NUMBER_OK, -0.5, 3},
        {"+7.", plain, TEXT_NUMBER_OK, 7.0, 3},
        {"", plain, TEXT_NUMBER_NONE, 0, 0},
        {".", plain, TEXT_NUMBER_NONE, 0, 0},
        {"1.2.3", plain, TEXT_NUMBER_NONE, 0, 0},
        {"1e3", plain, TEXT_NUMBER_NONE, 0, 0},     // no exponent in the plain form
        {"1e3", strto, TEXT_NUMBER_OK, 1000.0, 3},
        {" 2.5", plain, TEXT_NUMBER_NONE, 0, 0},
        {" 2.5", strto, TEXT_NUMBER_OK, 2.5, 4},
        {"2.5 ", strto, TEXT_NUMBER_NONE, 0, 0},
        {"2.5 \t", blanks, TEXT_NUMBER_OK, 2.5, 3},
        {"2.5 x", blanks, TEXT_NUMBER_NONE, 0, 0},
        {"2.5 x", strto_any, TEXT_NUMBER_OK, 2.5, 3},
        {"abc", strto_any, TEXT_NUMBER_NONE, 0, 0},
        {"   ", scanf_any, TEXT_NUMBER_NONE, 0, 0},
        {"0x10", strto, TEXT_NUMBER_OK, 16.0, 4},
        // Where scanf and strtod part: an exponent without digits, and a bare "0x".
        {"1e", strto, TEXT_NUMBER_NONE, 0, 0},
        {"1e", strto_any, TEXT_NUMBER_OK, 1.0, 1},
        {"1e", scanf_whole, TEXT_NUMBER_OK, 1.0, 2},
        {"0x", strto_any, TEXT_NUMBER_OK, 0.0, 1},
        {"0x", scanf_any, TEXT_NUMBER_NONE, 0, 0},
        {"1e999", strto, TEXT_NUMBER_NONE, 0, 0},   // overflow is no finite number
        {"inf", strto, TEXT_NUMBER_NONE, 0, 0},
        {"nan", strto, TEXT_NUMBER_NONE, 0, 0},
        {"inf", any_value, TEXT_NUMBER_OK, inf, 3},
        {"nan", any_value, TEXT_NUMBER_OK, nan, 3},
        {"1e39", single, TEXT_NUMBER_NONE, 0, 0},    // beyond a float
        {"1e39", scanf_any, TEXT_NUMBER_OK, 1e39, 4},
        {"0.1", single, TEXT_NUMBER_OK, static_cast<double>(0.1f), 3},
        {"1e39", float_range, TEXT_NUMBER_NONE, 0, 0},
        {"0.1", float_range, TEXT_NUMBER_OK, 0.1, 3},  // kept in double precision
        {"12", whole, TEXT_NUMBER_OK, 12.0, 2},
        {"12.", whole, TEXT_NUMBER_NONE, 0, 0},
        {"123456789012345678901234567890", whole, TEXT_NUMBER_OK, 1.2345678901234568e29, 30},
        {"100", percent, TEXT_NUMBER_OK, 100.0, 3},
        {"100.01", percent, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"-0.01", percent, TEXT_NUMBER_OUT_OF_RANGE, 0, 0},
        {"12.50", positive, TEXT_NUMBER_OK, 12.5, 5},
        {"12.500", positive, TEXT_NUMBER_NONE, 0, 0},
        {"-1", positive, TEXT_NUMBER_NONE, 0, 0},
        {" -1", real_rules(TEXT_FORM_STRTO, TEXT_TAIL_NONE), TEXT_NUMBER_OK, -1.0, 3},
    };
    expect_cases(cases);
    TextRealRules no_minus = strto;
    no_minus.minus = false;
    double v = 0;
    // The minus is checked after the leading blanks are skipped, so "  -3" is refused with minus
    // off.
    EXPECT_EQ(text_parse_real("  -3", no_minus, &v), TEXT_NUMBER_NONE);  // seen past the blanks
    EXPECT_EQ(text_parse_real(nullptr, strto, &v), TEXT_NUMBER_NONE);
}

}  // namespace
