// PCL output: PackBits, the exact port bytes of a tiny page, refusals that send nothing,
// port failures, and a picture written by the graphics kernel's "MO" workstation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/lgn.h"
#include "base/port.h"
#include "base/rfile.h"
#include "graphics/dialogue.h"
#include "graphics/gk.h"
#include "graphics/pfwrite.h"
#include "lp_support.h"
#include "manufacturing/laserplot/laserplot.h"
#include "manufacturing/laserplot/lp_pcl.h"
#include "manufacturing/laserplot/lp_settings.h"
#include "platform/ports.h"
#include "tools/pcl_decode.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

const std::string ESC = "\x1b";

std::vector<uint8_t> packed(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out(lp_packbits_bound(row.size()));
    out.resize(lp_packbits(row.data(), row.size(), out.data()));
    return out;
}

TEST(PackBits, RunsAndLiterals) {
    // A blank row of 194 bytes: a run of 128 and one of 66.
    EXPECT_EQ(packed(std::vector<uint8_t>(194, 0)), (std::vector<uint8_t>{0x81, 0x00, 0xBF, 0x00}));
    // Alternating bytes: literals of 128, 128 and 44.
    std::vector<uint8_t> alternating(300);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 0x55 : 0xAA;
    std::vector<uint8_t> expected;
    for (size_t start : {0, 128, 256}) {
        size_t n = std::min<size_t>(128, 300 - start);
        expected.push_back(static_cast<uint8_t>(n - 1));
        expected.insert(expected.end(), alternating.begin() + start, alternating.begin() + start + n);
    }
    EXPECT_EQ(packed(alternating), expected);
    // A literal stops where two equal bytes begin; two equal bytes are a run.
    EXPECT_EQ(packed({1, 2, 3, 3, 3, 4}), (std::vector<uint8_t>{0x01, 1, 2, 0xFE, 3, 0x00, 4}));
    EXPECT_EQ(packed({7, 7}), (std::vector<uint8_t>{0xFF, 7}));
    EXPECT_EQ(packed({9}), (std::vector<uint8_t>{0x00, 9}));
    EXPECT_TRUE(packed({}).empty());
}

TEST(PackBits, TheWorstCaseFitsAndDecodes) {
    // One byte, then a pair, over and over: every three bytes take four. This overflows a
    // buffer of n + ceil(n / 128).
    for (size_t n : {1u, 2u, 3u, 194u, 388u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> row(n);
        for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(i % 3 == 0 ? 0x11 * (i / 3 % 2 + 1) : 0x77);
        std::vector<uint8_t> out = packed(row);
        EXPECT_LE(out.size(), lp_packbits_bound(n));
        if (n >= 194) {
            EXPECT_GT(out.size(), n + (n + 127) / 128);
        }
        std::vector<uint8_t> back;
        ASSERT_TRUE(pcl_unpackbits(out.data(), out.size(), &back));
        EXPECT_EQ(back, row);
    }
    // Pseudo-random rows of few values decode to themselves.
    unsigned seed = 12345;
    for (int k = 0; k < 200; ++k) {
        std::vector<uint8_t> row(1 + k * 7 % 500);
        for (uint8_t& v : row) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<uint8_t>((seed >> 16) % 3);
        }
        std::vector<uint8_t> out = packed(row);
        ASSERT_LE(out.size(), lp_packbits_bound(row.size()));
        std::vector<uint8_t> back;
        ASSERT_TRUE(pcl_unpackbits(out.data(), out.size(), &back));
        ASSERT_EQ(back, row);
    }
}

// A tiny page: 12 x 3 dots at 25 dots per inch; the picture 4 mm wide over 1 unit, so
// 3.937 dots a unit. The line from (0.1, 0.1) to (0.9, 0.4) runs from dot (0, 0) to dot
// (3, 1): dots (0, 0), (1, 0), (2, 1), (3, 1). Row 0 is the top (y = 2): 00 00; row 1
// (y = 1): 30 00; row 2 (y = 0): C0 00.
struct TinyPage : ::testing::Test {
    lptest::Env env;
    void SetUp() override {
        env.vars.unset("CAE_PORT_LPT2");
        lptest::write_picture("tiny.mf", {"GKSM Track plan", "GKSM 500 A4 4.00 2.00 1.00000 0.50000",
                                          "GKSM 11 2 0.1 0.1 0.9 0.4", "GKSM 0"});
    }
    void settings(const std::string& extra) {
        write_file("laserjet.ini",
                   "LASERJET PLOT PARAMETERS\n#PORT LPT2\n#DPI 25\n#BITMAP_X 12\n#BITMAP_Y 3\n" + extra);
        ASSERT_EQ(lp_read_settings(env.console), LP_SETTINGS_READ) << env.said();
    }
    LpPrintResult print(const char* picture) {
        return lp_print_picture(picture, PORT_LPT2, "LPT2", env.console, env.console);
    }
    const std::string init = ESC + "E" + ESC + "&l4D" + ESC + "&l56P" + ESC + "&l55F" + ESC + "&a346H" + ESC +
                             "*t25R" + ESC + "*r1A";
    const std::string finish = ESC + "*rB" + ESC + "&a1R" + "\x0c";
};

TEST_F(TinyPage, RowsAsTheyAre) {
    settings("");
    ASSERT_EQ(print("tiny.mf"), LP_PRINTED);
    EXPECT_EQ(read_file("lpt2.prn"), init + ESC + "*b2W" + std::string("\x00\x00", 2) + ESC + "*b2W" +
                                         std::string("\x30\x00", 2) + ESC + "*b2W" + std::string("\xC0\x00", 2) +
                                         finish);
    std::string said = env.said();
    EXPECT_NE(said.find("Creating bit map\n"), std::string::npos);
    EXPECT_NE(said.find("\n4 bits set,  0 bits lost\n"), std::string::npos) << said;
}

TEST_F(TinyPage, RowsCompressedAfterTheFormatsOwnStart) {
    settings("#COMPACT\n#FORMAT A4\n#FORMAT_INIT\nESC &l1O\n#END\n");
    ASSERT_EQ(print("tiny.mf"), LP_PRINTED);
    EXPECT_EQ(read_file("lpt2.prn"), init + ESC + "&l1O" + ESC + "*b2m2W" + std::string("\xFF\x00", 2) + ESC +
                                         "*b2m3W" + std::string("\x01\x30\x00", 3) + ESC + "*b2m3W" +
                                         std::string("\x01\xC0\x00", 3) + finish);
    // Our decoder reads back the bitmap.
    std::string bytes = read_file("lpt2.prn");
    std::vector<PclPage> pages;
    std::string error;
    ASSERT_TRUE(pcl_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pages, &error)) << error;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].dpi, 25);
    EXPECT_EQ(pages[0].rows, (std::vector<std::vector<uint8_t>>{{0x00, 0x00}, {0x30, 0x00}, {0xC0, 0x00}}));
}

TEST_F(TinyPage, RefusedPicturesSendNothing) {
    settings("");
    std::string eleven = "GKSM Track plan\r\n";
    for (int i = 0; i < 9; ++i) eleven += "GKSM 22 1\r\n";
    eleven += "GKSM 500 A4 4.00 2.00 1.00000 0.50000\r\nGKSM 0\r\n";
    write_file("eleven.mf", eleven);
    lptest::write_picture("zero.mf", {"GKSM 500 A4 4.00 2.00 0.0 0.5", "GKSM 0"});
    EXPECT_EQ(print("eleven.mf"), LP_REFUSED);
    EXPECT_EQ(print("zero.mf"), LP_REFUSED);
    EXPECT_EQ(print("none.mf"), LP_REFUSED);
    EXPECT_EQ(env.said(), "\nIncomplete meta file. Can't find GKSM 500 item.\n"
                          "\nBad GKSM 500 item: the sheet size and the extents must be above 0.\n"
                          "Can't open none.mf\n");
    EXPECT_FALSE(file_exists("lpt2.prn"));
}

TEST_F(TinyPage, APictureWhoseScaleOverflowsIsRefused) {
    settings("");
    // 1e300 mm over 1e-300 units is no finite number of dots a unit; 1e-300 mm over 1e300
    // units is none at all.
    lptest::write_picture("huge.mf", {"GKSM 500 A4 1e300 2.00 1e-300 0.5", "GKSM 402 0 0 0.1", "GKSM 0"});
    lptest::write_picture("tiny0.mf", {"GKSM 500 A4 1e-300 2.00 1e300 0.5", "GKSM 402 0 0 0.1", "GKSM 0"});
    EXPECT_EQ(print("huge.mf"), LP_REFUSED);
    EXPECT_EQ(print("tiny0.mf"), LP_REFUSED);
    const std::string refusal = "\nBad GKSM 500 item: the sheet size over the x extent gives no scale.\n";
    EXPECT_EQ(env.said(), refusal + refusal);
    EXPECT_FALSE(file_exists("lpt2.prn"));
}

TEST_F(TinyPage, AFailingPortAsksWhetherToTryAgain) {
    settings("");
    env.vars.unset("CAE_PORT_COM1");   // an unmapped serial port takes nothing
    write_file("answers.txt", "y\nno\n");
    BufferedFile* answers = bf_open("answers.txt", BF_READ, 64);
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(lp_print_picture("tiny.mf", PORT_COM1, "COM1", answers, env.console), LP_ABANDONED);
    bf_close(answers);
    std::string said = env.said();
    const std::string question = "\nWrite failure to port COM1, try again?";
    size_t first = said.find(question);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find(question, first + 1), std::string::npos) << "asked again after y";
    EXPECT_EQ(said.find(question, said.find(question, first + 1) + 1), std::string::npos) << "no ends it";
}

// A picture drawn through the kernel's "MO" workstation, with item 500 written behind the
// header as the page dump writes it.
std::string kernel_picture(const char* name, bool with_header) {
    gk_reset_for_tests();
    dlg_install_hooks();
    EXPECT_EQ(gk_open_kernel(), 1);
    RecordFile* f = rf_new_sequential(name);
    char terminal[8] = "MO";
    GkOpenArgs args{"", 1.0, f};
    EXPECT_EQ(gk_open_workstation(terminal, &args), 1);
    gk_activate_workstation("MO");
    if (with_header) pf_write_record("GKSM 500 A4 25.4 19.05 1.000000 0.750000");
    const float xy[4] = {0.02f, 0.02f, 0.98f, 0.02f};
    gk_polyline(2, xy);
    gk_close_workstation("MO");
    gk_close_kernel();
    gk_reset_for_tests();
    lgn_reset_for_tests();
    EXPECT_TRUE(lp_open_fonts());
    return read_file(name);
}

TEST_F(TinyPage, KernelPicturesPrintWithTheirHeaderOnly) {
    write_file("laserjet.ini", "LASERJET PLOT PARAMETERS\n#PORT LPT2\n#DPI 25\n#BITMAP_X 25\n#BITMAP_Y 19\n");
    ASSERT_EQ(lp_read_settings(env.console), LP_SETTINGS_READ);
    std::string bytes = kernel_picture("dump.mf", true);
    EXPECT_EQ(bytes.substr(bytes.find("GKSM 61")),
              "GKSM 61 0 1 0 1\r\nGKSM 500 A4 25.4 19.05 1.000000 0.750000\r\n"
              "GKSM 11 2 0.020000 0.020000 0.980000 0.020000\r\nGKSM 0\r\n");
    ASSERT_EQ(print("dump.mf"), LP_PRINTED) << env.said();
    // 25 dots a unit: the line runs along the bottom row from dot 0 to dot 24.
    std::string out = read_file("lpt2.prn");
    std::vector<PclPage> pages;
    std::string error;
    ASSERT_TRUE(pcl_decode(reinterpret_cast<const uint8_t*>(out.data()), out.size(), &pages, &error)) << error;
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].rows.size(), 19u);
    for (size_t r = 0; r < 18; ++r) EXPECT_EQ(pages[0].rows[r], std::vector<uint8_t>(4, 0)) << r;
    EXPECT_EQ(pages[0].rows[18], (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x80}));

    kernel_picture("plain.mf", false);
    testutil::write_file("lpt2.prn", "");
    EXPECT_EQ(print("plain.mf"), LP_REFUSED);
    EXPECT_EQ(read_file("lpt2.prn"), "");
    EXPECT_NE(env.said().find("\nIncomplete meta file. Can't find GKSM 500 item.\n"), std::string::npos);
}

}  // namespace
