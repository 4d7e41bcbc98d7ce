// Configuration text: lines, headings and tokens.
#include "base/cfg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testutil/testutil.h"

using testutil::TempDir;
using testutil::write_file;

namespace {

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
    TextStream* s = plat_stream_open("cfg.txt", PLAT_STREAM_READ);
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
    TextStream* s = plat_stream_open("cfg.txt", PLAT_STREAM_READ);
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
    TextStream* s = plat_stream_open("cfg.txt", PLAT_STREAM_READ);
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

}  // namespace
