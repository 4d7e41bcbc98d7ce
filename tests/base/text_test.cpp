#include "base/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "testutil/testutil.h"

using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

namespace {

// ---- Strings ---------------------------------------------------------------------------

struct TrimCase {
    const char* source;
    int mode;
    char fill;
    const char* expected;
    bool null_result;
};

TEST(TextTrim, Modes) {
    const TrimCase cases[] = {
        {"  ab  ", 3, ' ', "ab", false},
        {"ab \n", 3, ' ', "ab ", true},      // line feed removed, blank kept, null result
        {"  ab  ", 1, ' ', "  ab", false},
        {"  ab  ", 2, ' ', "ab  ", false},
        {"  ab  ", 0, ' ', "  ab  ", false},
        {"**x**", 3, '*', "x", false},
        {"  \n", 2, ' ', "", true},
        {"", 3, ' ', "", false},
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
    text_trim(out, 4, "abcdefgh", 0, ' ');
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

// ---- Numbers ---------------------------------------------------------------------------

TEST(Numbers, RoundingAndSafeArithmetic) {
    struct {
        double x, expected;
    } rounds[] = {{2.5, 3}, {-2.5, -2}, {2.4, 2}, {-2.6, -3}, {0.49999999999999994, 0}, {7, 7}};
    for (const auto& c : rounds) EXPECT_EQ(num_round(c.x), c.expected) << c.x;
    EXPECT_EQ(num_round_to_long(2.5), 3);
    EXPECT_EQ(num_round_to_long(-1e12), INT32_MIN);

    EXPECT_EQ(num_safe_divide(0, -2), -1.0e-37);
    EXPECT_EQ(num_safe_divide(0, 2), 0.0);
    EXPECT_EQ(num_safe_divide(1, 0), 1.0e37);
    EXPECT_EQ(num_safe_divide(-1, 0), -1.0e37);
    EXPECT_EQ(num_safe_divide(1e30, -1e-10), -1.0e37);
    EXPECT_EQ(num_safe_divide(6, 3), 2.0);
    EXPECT_EQ(num_safe_multiply(1e20, 1e20), 1.0e37);
    EXPECT_EQ(num_safe_multiply(1e20, -1e20), -1.0e37);
    EXPECT_EQ(num_safe_multiply(0, 1e300), 0.0);
    EXPECT_EQ(num_safe_multiply(-3, 4), -12.0);
    EXPECT_EQ(num_lerp(2, 6, 0.25), 3.0);
}

TEST(Numbers, Angles) {
    EXPECT_DOUBLE_EQ(num_vertex_angle({0, 0}, {1, 0}, {2, 0}), 180.0);   // collinear, in order
    EXPECT_DOUBLE_EQ(num_vertex_angle({0, 0}, {1, 0}, {1, 1}), 90.0);    // right angle
    EXPECT_DOUBLE_EQ(num_vertex_angle({0, 0}, {1, 0}, {1, -1}), 90.0);   // the other turn
    EXPECT_DOUBLE_EQ(num_vertex_angle({1, 1}, {1, 1}, {1, 3}), 90.0);    // p1 = p2: direction p2-p3
    EXPECT_DOUBLE_EQ(num_direction(0.0005, -5), 270.0);
    EXPECT_DOUBLE_EQ(num_direction(-1, 0), 180.0);
    EXPECT_DOUBLE_EQ(num_normalise_angle(-90), 270.0);
    EXPECT_DOUBLE_EQ(num_normalise_angle(720), 0.0);

    EXPECT_EQ(num_sign_int(-4), -1);
    EXPECT_EQ(num_sign_float(0.0f), 0);
    EXPECT_EQ(num_sign_real(3.5), 1);
    int32_t a = 9, b = 2;
    num_order_longs(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 9);
    num_order_longs(&a, &b);
    EXPECT_EQ(a, 2);
    num_swap_longs(&a, &b);
    EXPECT_EQ(a, 9);
}

// ---- Configuration text ----------------------------------------------------------------

TEST(ConfigText, LinesHeadingsAndTokens) {
    TempDir dir(true);
    write_file("cfg.txt",
               "first line   \r\n"
               "%PROGRAMS\r\n"
               "%RAM   \r\n"
               "N 9000 A000\r\n"
               "  alpha   beta\r\n"
               "\r\n"
               "gamma\n");
    TextStream* s = plat_stream_open("cfg.txt", "r");
    ASSERT_NE(s, nullptr);
    char line[CFG_LINE] = "";
    ASSERT_EQ(cfg_read_line(line, sizeof line, s), 1);
    EXPECT_STREQ(line, "first line");
    ASSERT_EQ(cfg_find_heading(s, line, sizeof line, "%RAM"), 1);
    EXPECT_STREQ(line, "N 9000 A000");

    char token[16];
    int column = 1;
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "N");
    EXPECT_EQ(column, 2);
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "9000");
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "A000");
    // The line is used up: tokens continue on the following lines, past the empty one.
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "alpha");
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "beta");
    EXPECT_EQ(column, 15);
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "gamma");
    EXPECT_STREQ(cfg_next_token(token, sizeof token, line, sizeof line, &column, s), "");
    EXPECT_EQ(plat_stream_close(s), 0);
}

TEST(ConfigText, HeadingAlreadyInBufferAndMissingHeadings) {
    TempDir dir(true);
    write_file("cfg.txt", "%A\nnext\n%B\n");
    TextStream* s = plat_stream_open("cfg.txt", "r");
    char line[CFG_LINE] = "%B";  // tested first: it has the heading's length
    EXPECT_EQ(cfg_find_heading(s, line, sizeof line, "%B"), 1);
    EXPECT_STREQ(line, "%A");
    // "%B" is the last line: a heading without a following line counts as not found.
    EXPECT_EQ(cfg_find_heading(s, line, sizeof line, "%B"), 0);
    EXPECT_EQ(cfg_find_heading(s, line, sizeof line, ""), 0);
    plat_stream_close(s);
}

TEST(ConfigText, LongLinesComeInPiecesOf81) {
    TempDir dir(true);
    std::string longline(100, 'x');
    std::string exact(80, 'y');
    write_file("cfg.txt", longline + "\r\n" + exact + "\r\nend\r\n");
    TextStream* s = plat_stream_open("cfg.txt", "r");
    char line[CFG_LINE];
    ASSERT_EQ(cfg_read_line(line, sizeof line, s), 1);
    EXPECT_EQ(std::string(line), std::string(81, 'x'));
    ASSERT_EQ(cfg_read_line(line, sizeof line, s), 1);
    EXPECT_EQ(std::string(line), std::string(19, 'x'));
    // An 80-character line with CR LF is one line, not a line and an empty one.
    ASSERT_EQ(cfg_read_line(line, sizeof line, s), 1);
    EXPECT_EQ(std::string(line), exact);
    ASSERT_EQ(cfg_read_line(line, sizeof line, s), 1);
    EXPECT_STREQ(line, "end");
    EXPECT_EQ(cfg_read_line(line, sizeof line, s), 0);
    plat_stream_close(s);
}

// ---- Files -----------------------------------------------------------------------------

TEST(Files, ExistsCopyAndMove) {
    TempDir dir(true);
    mem_reset_for_tests();
    write_file("source.txt", std::string("line 1\r\nline 2\0\x1A\n", 17));
    EXPECT_EQ(fs_file_exists("SOURCE.TXT"), 1);
    EXPECT_EQ(fs_file_exists(""), 0);
    EXPECT_EQ(fs_file_exists("missing.txt"), 0);

    EXPECT_EQ(fs_copy_file("missing.txt", "copy.txt"), 1);
    EXPECT_FALSE(testutil::file_exists(dir.file("copy.txt")));

    EXPECT_EQ(fs_copy_file("source.txt", "copy.txt"), -1);
    EXPECT_EQ(read_file(dir.file("copy.txt")), read_file(dir.file("source.txt")));
    struct stat st;
    ASSERT_EQ(stat(dir.file("copy.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    EXPECT_EQ(fs_move_file("copy.txt", "moved.txt"), -1);
    EXPECT_FALSE(testutil::file_exists(dir.file("copy.txt")));
    EXPECT_EQ(read_file(dir.file("moved.txt")), read_file(dir.file("source.txt")));
}

TEST(Files, LargeCopyIsExact) {
    TempDir dir(true);
    mem_reset_for_tests();
    std::string big;
    for (int i = 0; i < 50000; ++i) big += static_cast<char>(i * 7 % 256);
    write_file("big.bin", big);
    void* first = mem_alloc(1);  // sets up the reserves
    mem_dispose(first);
    size_t before = mem_bytes_in_use();
    EXPECT_EQ(fs_copy_file("big.bin", "big2.bin"), -1);
    EXPECT_EQ(read_file(dir.file("big2.bin")), big);
    EXPECT_EQ(mem_bytes_in_use(), before);  // the copy buffer went back
}

TEST(Files, FailedCopyKeepsTheOldDestination) {
    TempDir dir(true);
    mkdir("adir", 0755);
    write_file("old.txt", "old contents");
    // A directory cannot be read as a file: the copy fails and old.txt is untouched.
    EXPECT_EQ(fs_copy_file("adir", "old.txt"), 1);
    EXPECT_EQ(read_file(dir.file("old.txt")), "old contents");
}

TEST(Files, FailedMoveKeepsTheSource) {
    TempDir dir(true);
    write_file("keep.txt", "precious");
    mkdir("full", 0755);
    write_file("full/inside.txt", "x");
    // Neither renaming onto a directory nor copying over it can work: the source stays.
    EXPECT_EQ(fs_move_file("keep.txt", "full"), 1);
    EXPECT_EQ(read_file(dir.file("keep.txt")), "precious");
    EXPECT_EQ(read_file(dir.file("full/inside.txt")), "x");
}

TEST(Files, MoveAcrossFileSystemsCopiesThenDeletes) {
    struct stat tmp_st, shm_st;
    TempDir dir(true);
    if (stat("/dev/shm", &shm_st) != 0 || stat(dir.path().c_str(), &tmp_st) != 0 ||
        shm_st.st_dev == tmp_st.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    write_file("cross.txt", "across");
    std::string target = "/dev/shm/cae-move-" + std::to_string(getpid()) + ".txt";
    EXPECT_EQ(fs_move_file("cross.txt", target.c_str()), -1);
    EXPECT_FALSE(testutil::file_exists(dir.file("cross.txt")));
    EXPECT_EQ(read_file(target), "across");
    unlink(target.c_str());
}

}  // namespace
