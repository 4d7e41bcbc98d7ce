// The printer settings file: values, sequences, sheet formats and the refusals of bad files.

#include <gtest/gtest.h>

#include <string>

#include "base/lgn.h"
#include "lp_support.h"
#include "manufacturing/laserplot/lp_settings.h"

namespace {

using testutil::write_file;

// ESC is the escape byte that opens the printer sequences in the expected values.
const std::string ESC = "\x1b";

// Writes body as laserjet.ini in the environment's scratch directory and reads it through the
// environment's console. The outcome goes into result, and what the console was told is returned.
std::string read_settings(const std::string& body, lptest::Env& env, LpSettingsResult* result) {
    write_file(env.dir.file("laserjet.ini"), body);
    *result = lp_read_settings(env.console);
    return env.said();
}

TEST(LaserSettings, BuiltInSettingsWithoutAFile) {
    lptest::Env env;
    // The installation's file is not looked for: the local names file sends the logical name
    // nowhere.
    write_file(env.dir.file("cae.lgn"), "%LOGICAL NAMES\nlaserjet.ini nowhere.ini\n%&\n");
    // The reset comes after cae.lgn is written, so the settings read below goes by these local
    // names.
    lgn_reset_for_tests();
    EXPECT_EQ(lp_read_settings(env.console), LP_SETTINGS_DEFAULTS);
    const LaserSettings& s = lp_settings();
    EXPECT_EQ(s.bitmap_x, 1550);
    EXPECT_EQ(s.bitmap_y, 1096);
    EXPECT_EQ(s.dpi, 150);
    // dot_mm is 25.4 mm divided by the dots per inch: 25.4 / 150 = 0.1693333.
    EXPECT_NEAR(s.dot_mm, 0.1693333, 1e-7);
    EXPECT_EQ(s.port, "COM2");
    EXPECT_FALSE(s.compact);
    EXPECT_EQ(s.baud, -1);
    EXPECT_EQ(s.orientation, LP_LANDSCAPE);
    EXPECT_EQ(s.init, ESC + "E" + ESC + "&l4D" + ESC + "&l56P" + ESC + "&l55F" + ESC + "&a346H" + ESC + "*t150R" +
                          ESC + "*r1A");
    EXPECT_EQ(s.finish, ESC + "*rB" + ESC + "&a1R" + "\x0c");
    EXPECT_EQ(env.said(), "");
}

TEST(LaserSettings, ValuesAndTheStartSequenceFollowTheResolution) {
    lptest::Env env;
    LpSettingsResult r;
    std::string said = read_settings(
        "LASERJET PLOT PARAMETERS and more\r\n/* a comment\r\n#DPI 300   \r\n#BITMAP_X 3100\r\n#BITMAP_Y 2192\r\n"
        "#XYCORR 1.25\r\n#PORT  LPT2 \r\n#COMPACT\r\n#BAUDRATE 9600\r\n#FONT DUPLEX\r\n\r\n",
        env, &r);
    ASSERT_EQ(r, LP_SETTINGS_READ) << said;
    const LaserSettings& s = lp_settings();
    EXPECT_EQ(s.dpi, 300);
    // 25.4 / 300 = 0.0846667 mm a dot.
    EXPECT_NEAR(s.dot_mm, 0.0846667, 1e-7);
    EXPECT_EQ(s.bitmap_x, 3100);
    EXPECT_EQ(s.bitmap_y, 2192);
    EXPECT_DOUBLE_EQ(s.xycorr, 1.25);
    EXPECT_EQ(s.port, "LPT2");
    EXPECT_TRUE(s.compact);
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(s.font, "DUPLEX");
    // No #INIT: the built-in start sequence at the file's resolution, not at 150.
    EXPECT_EQ(s.init, ESC + "E" + ESC + "&l4D" + ESC + "&l56P" + ESC + "&l55F" + ESC + "&a346H" + ESC + "*t300R" +
                          ESC + "*r1A");
}

TEST(LaserSettings, SequenceBlocks) {
    lptest::Env env;
    LpSettingsResult r;
    read_settings(
        "LASERJET PLOT PARAMETERS\n#INIT\n\\27\nE\n#END\n#FINISH\nESC *rB trailing words\nFF\nFFx y\n\\0\n"
        "/* not sent\n#END\n",
        env, &r);
    ASSERT_EQ(r, LP_SETTINGS_READ);
    EXPECT_EQ(lp_settings().init, ESC + "E");
    // Only a given #INIT sets init_given, which the refusal cases below check stays false.
    EXPECT_TRUE(lp_settings().init_given);
    EXPECT_EQ(lp_settings().finish, ESC + "*rB" + "\x0c" + "\x0c" + "x" + std::string(1, '\0'));
}

TEST(LaserSettings, SheetFormats) {
    lptest::Env env;
    LpSettingsResult r;
    // A4 takes the landscape default and the file's #FONT. #FORMAT_INIT attaches its block to A3,
    // the format read just before it. #PORTRAIT changes the default for formats read after it.
    read_settings(
        "LASERJET PLOT PARAMETERS\n#FONT SIMPLEX\n#FORMAT A4\n#FORMAT A3 PORTRAIT COMPLEX\n#FORMAT_INIT\nESC &l1O\n#END\n"
        "#PORTRAIT\n#FORMAT A2 LANDSCAPE\n",
        env, &r);
    ASSERT_EQ(r, LP_SETTINGS_READ);
    PlotSheetFormat* a4 = lp_find_format("A4");
    PlotSheetFormat* a3 = lp_find_format("A3");
    PlotSheetFormat* a2 = lp_find_format("A2");
    ASSERT_TRUE(a4 && a3 && a2);
    EXPECT_EQ(a4->orientation, LP_LANDSCAPE);
    EXPECT_EQ(a4->font, "SIMPLEX");
    EXPECT_EQ(a4->init, "");
    EXPECT_EQ(a3->orientation, LP_PORTRAIT);
    EXPECT_EQ(a3->font, "COMPLEX");
    EXPECT_EQ(a3->init, ESC + "&l1O");
    // The default orientation when the format was read (portrait by then); no third field,
    // so the default font.
    EXPECT_EQ(a2->orientation, LP_PORTRAIT);
    EXPECT_EQ(a2->font, "SIMPLEX");
    // A name the file lacks joins the list with the defaults, once.
    PlotSheetFormat* b5 = lp_find_format("B5");
    ASSERT_NE(b5, nullptr);
    EXPECT_EQ(b5->orientation, LP_PORTRAIT);
    EXPECT_EQ(lp_find_format("B5"), b5);
}

TEST(LaserSettings, BadFilesAreRefusedWithTheirMessageAndChangeNothing) {
    struct Case {
        const char* body;
        std::string message;
    };
    const std::string syntax = "\nSyntax error in laserjet.ini\n";
    std::string long_name(81, 'N');
    // 103 lines of ten digits make a block too long to be taken; it is refused with the INIT
    // message.
    std::string long_init = "LASERJET PLOT PARAMETERS\n#INIT\n";
    for (int i = 0; i < 103; ++i) long_init += "0123456789\n";   // 1030 bytes
    long_init += "#END\n";
    // A wrong or empty first line gets the header message. A block without #END, a "\" value that
    // is 256, negative or not a number, and the overlong block each get their statement's message.
    // Every other refused line is echoed before "Syntax error in laserjet.ini": zero, negative,
    // too large or fractional values, a #PORT or #FORMAT without a value, a #FORMAT with a fourth
    // field, the overlong font name, and a line without "#".
    const Case cases[] = {
        {"LASERJET PLOT PARAMETER\n#DPI 300\n",
         "laserjet.ini is not a LASERJET init file.\n(The first line is not: LASERJET PLOT PARAMETERS)\n"},
        {"", "laserjet.ini is not a LASERJET init file.\n(The first line is not: LASERJET PLOT PARAMETERS)\n"},
        {"LASERJET PLOT PARAMETERS\n#INIT\nESC E\n", "Syntax error in INIT statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#FINISH\nFF\n", "Syntax error in FINISH statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#FORMAT A4\n#FORMAT_INIT\nESC E\n",
         "Syntax error in FORMAT_INIT statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#FORMAT_INIT\n#END\n", "Homeless FORMAT_INIT statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#INIT\n\\256\n#END\n", "Syntax error in INIT statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#INIT\n\\-1\n#END\n", "Syntax error in INIT statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#INIT\n\\x\n#END\n", "Syntax error in INIT statement in file laserjet.ini\n"},
        {long_init.c_str(), "Syntax error in INIT statement in file laserjet.ini\n"},
        {"LASERJET PLOT PARAMETERS\n#DPI 0\n", "#DPI 0" + syntax},
        {"LASERJET PLOT PARAMETERS\n#DPI -300\n", "#DPI -300" + syntax},
        {"LASERJET PLOT PARAMETERS\n#DPI 9999\n", "#DPI 9999" + syntax},
        {"LASERJET PLOT PARAMETERS\n#DPI high\n", "#DPI high" + syntax},
        {"LASERJET PLOT PARAMETERS\n#BITMAP_X 0\n", "#BITMAP_X 0" + syntax},
        {"LASERJET PLOT PARAMETERS\n#BITMAP_Y 40000\n", "#BITMAP_Y 40000" + syntax},
        {"LASERJET PLOT PARAMETERS\n#BITMAP_X 12.5\n", "#BITMAP_X 12.5" + syntax},
        {"LASERJET PLOT PARAMETERS\n#XYCORR 0\n", "#XYCORR 0" + syntax},
        {"LASERJET PLOT PARAMETERS\n#XYCORR -1.0\n", "#XYCORR -1.0" + syntax},
        {"LASERJET PLOT PARAMETERS\n#XYCORR 11\n", "#XYCORR 11" + syntax},
        {"LASERJET PLOT PARAMETERS\n#PORT\n", "#PORT" + syntax},
        {"LASERJET PLOT PARAMETERS\n#FORMAT\n", "#FORMAT" + syntax},
        {"LASERJET PLOT PARAMETERS\n#FORMAT A4 PORTRAIT SIMPLEX EXTRA\n", "#FORMAT A4 PORTRAIT SIMPLEX EXTRA" + syntax},
        {nullptr, "#FONT " + long_name + syntax},
        {"LASERJET PLOT PARAMETERS\n#DPI 300\nDPI 300\n", "DPI 300" + syntax},
    };
    for (const Case& c : cases) {
        // A null body stands for the long font name, built here because that body has to be a
        // std::string.
        std::string body = c.body ? c.body : "LASERJET PLOT PARAMETERS\n#FONT " + long_name + "\n";
        SCOPED_TRACE(body.substr(0, 80));
        // Each case gets its own environment and scratch directory.
        lptest::Env env;
        LpSettingsResult r;
        std::string said = read_settings(body, env, &r);
        EXPECT_EQ(r, LP_SETTINGS_BAD);
        EXPECT_EQ(said, c.message);
        // Nothing of the refused file was taken.
        EXPECT_EQ(lp_settings().dpi, 150);
        EXPECT_EQ(lp_settings().port, "COM2");
        EXPECT_FALSE(lp_settings().init_given);
        EXPECT_EQ(lp_settings().init, lp_default_init(150));
    }
}

TEST(LaserSettings, TheInstallationFileNamesTheFirstPrinterPort) {
    // Nothing is written to the scratch directory, yet the read succeeds from the installation's
    // file. That file names LPT1 and keeps 150 dpi.
    lptest::Env env;
    EXPECT_EQ(lp_read_settings(env.console), LP_SETTINGS_READ) << env.said();
    EXPECT_EQ(lp_settings().port, "LPT1");
    EXPECT_EQ(lp_settings().dpi, 150);
}

}  // namespace
