// The device file and the palette file: terminal type, window factor, colour table,
// colour map and the checks of colour indexes.
#include <string>

#include "graphics_fixture.h"
#include "testutil/exit_trap.h"

namespace {

using DeviceTest = GraphicsTest;

// Each colour entry starts at 100 plus its index, so an entry the reader never set still reads
// back, for example 105 at index 5, and can be told apart from one it set.
TerminalSettings defaults() {
    TerminalSettings s{};
    s.window_factor = 1.0;
    for (int i = 0; i < GK_COLOUR_TABLE; ++i) s.colours[i] = static_cast<int16_t>(100 + i);
    return s;
}

// The name buffer starts empty and comes back holding the terminal type. A return of 1 means the
// fixture's device file was read and the display opened.
TEST_F(DeviceTest, FixtureDeviceFileSetsUpTheDisplay) {
    char name[32] = "";
    TerminalSettings s = defaults();
    ASSERT_EQ(gk_read_device_ini(name, sizeof name, "scene", &s), 1);
    EXPECT_STREQ(name, "FLASH");   // written "flash", used upper-cased
    EXPECT_DOUBLE_EQ(s.window_factor, 0.5);   // WINSIZE overrides the 0.8 of %TERMINAL
    EXPECT_EQ(s.colours[0], 3);
    EXPECT_EQ(s.colours[41], 7);
    EXPECT_EQ(s.colours[5], 105);    // colour 300 refused
    EXPECT_EQ(s.colours[1], 101);    // the other program's section is not read
    EXPECT_EQ(s.capabilities[0], 1);
    EXPECT_EQ(s.capabilities[1], 0);
    EXPECT_EQ(s.capabilities[2], 1);
    EXPECT_EQ(gk_state().state, GK_WS_ACTIVE);
    // The dialogue window's defaults.
    EXPECT_EQ(tw_window().line_length, 80);
    EXPECT_EQ(tw_window().visible, 3);
    EXPECT_EQ(tw_window().ring_size, 10);
    EXPECT_EQ(tw_window().shown, 0);
    EXPECT_NE(tw_window().lines, nullptr);
    // Palette: index 9 drawn with entry 3; 300 and the entry 999 refused and logged.
    EXPECT_EQ(gk_display_colour_entry(9), 3);
    EXPECT_EQ(gk_display_colour_entry(10), 10);
    std::string log = testutil::read_file("cae.err");
    EXPECT_NE(log.find("index 300"), std::string::npos);
    EXPECT_NE(log.find("map entry 999"), std::string::npos);
    EXPECT_NE(log.find("device.ini"), std::string::npos);   // the colour 300 of the device file
    int r, g, b;
    // Reading the raster palette shows that the map only redirects indexes and never rewrites
    // palette colours.
    ras_get_palette(9, &r, &g, &b);
    EXPECT_EQ(r, 192);   // the colour-map line left palette entry 9 alone
}

// From the cases, the terminal name is matched whatever its case and surrounding blanks. A factor
// of 0.25 is taken, while 1.5 and 0 leave the starting 1.0.
TEST_F(DeviceTest, TerminalLineVariants) {
    struct Case {
        const char* line;
        double factor;
    } cases[] = {{"flash", 1.0}, {"flash 1.5", 1.0}, {"  FlAsH  0.25", 0.25}, {"flash 0", 1.0}};
    for (const Case& c : cases) {
        // Each case gets a fresh kernel so the previous case's display and settings do not carry
        // into the next read.
        gk_reset_for_tests();
        testutil::write_file("device.ini", std::string("%TERMINAL\n") + c.line + "\n");
        char name[32] = "";
        TerminalSettings s = defaults();
        ASSERT_EQ(gk_read_device_ini(name, sizeof name, "scene", &s), 1) << c.line;
        EXPECT_STREQ(name, "FLASH") << c.line;
        EXPECT_DOUBLE_EQ(s.window_factor, c.factor) << c.line;
    }
}

// The buffer's starting text names the file to read. On return it holds the upper-cased terminal
// type cut to 11 characters plus the terminator.
TEST_F(DeviceTest, TerminalTypeIsBoundedByTheNameBuffer) {
    testutil::write_file("my.ini", "%TERMINAL\nflash-qd-with-a-very-long-suffix-beyond-any-buffer\n");
    char name[12] = "my.ini";
    TerminalSettings s = defaults();
    ASSERT_EQ(gk_read_device_ini(name, sizeof name, "scene", &s), 1);
    EXPECT_STREQ(name, "FLASH-QD-WI");
}

// The requested file name is not the one reported: the message always names device.ini.
TEST_F(DeviceTest, MissingDeviceFileIsReportedWithTheFixedName) {
    char name[32] = "nothere.ini";
    testing::internal::CaptureStdout();
    EXPECT_EQ(gk_read_device_ini(name, sizeof name, "scene", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nTVK021 Can't find the initialization file: device.ini\n");
}

// Stderr is captured only to keep it out of the test output. The exit code and the stdout message
// are what is checked.
TEST_F(DeviceTest, DisplayThatCannotStartEndsTheProgram) {
    setenv("FG_DISPLAY", "nosuchdisplay", 1);
    char name[32] = "";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::optional<int> code = testutil::run_until_exit([&] { gk_read_device_ini(name, sizeof name, "scene", nullptr); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't initialize graphics\n");
    EXPECT_EQ(code, 1);
}

// A type the graphics kernel does not know returns 0 and is reported upper-cased.
TEST_F(DeviceTest, TextTerminalIsRefused) {
    testutil::write_file("device.ini", "%TERMINAL\nvt220\n");
    char name[32] = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(gk_read_device_ini(name, sizeof name, "scene", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nGKS001 Unrecognized terminal type (VT220).\n");
}

TEST_F(DeviceTest, InstallationCopyFoundThroughTheLogicalName) {
    testutil::write_file("device.ini", "");
    std::remove("device.ini");
    testutil::TempDir install;
    testutil::write_file(install.file("device.ini"), "%TERMINAL\nFLASH 0.75\n");
    testutil::write_file("cae.lgn", "%LOGICAL NAMES\nflash flash.pal\ndevice.ini " + install.file("device.ini") + "\n");
    char name[32] = "";
    TerminalSettings s = defaults();
    ASSERT_EQ(gk_read_device_ini(name, sizeof name, "scene", &s), 1);
    EXPECT_STREQ(name, "FLASH");
    EXPECT_DOUBLE_EQ(s.window_factor, 0.75);
}

TEST_F(DeviceTest, InstalledDeviceFileAndPaletteOpenTheDisplay) {
    // The repository's own installation data, through its own logical names.
    std::filesystem::path korvin = testutil::korvin_dir();
    std::string lgn = testutil::read_file((korvin / "cae.lgn").string());
    std::string root = korvin.string() + "/";
    // Every "/korvin/" (8 characters) becomes the real installation root. The search resumes past
    // the inserted root, so a root that itself contains "/korvin/" is not matched again.
    for (size_t at = lgn.find("/korvin/"); at != std::string::npos; at = lgn.find("/korvin/", at + root.size()))
        lgn.replace(at, 8, root);
    testutil::write_file("cae.lgn", lgn);
    std::remove("device.ini");
    char name[32] = "";
    TerminalSettings s = defaults();
    ASSERT_EQ(gk_read_device_ini(name, sizeof name, "schematic", &s), 1);
    EXPECT_STREQ(name, "FLASH");
    int r, g, b;
    ras_get_palette(2, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // The installed data must read without a single logged complaint.
    EXPECT_EQ(testutil::read_file("cae.err"), "");
}

}  // namespace

namespace {

using DeviceReviewTest = GraphicsTest;

// From the assertions, a colour line takes its first two numbers and ignores the rest. WINSIZE
// still applies inside the list. A line not starting with two numbers, "4 x", ends the list.
TEST_F(DeviceReviewTest, ColourTableLinesAreTwoNumbersWhateverFollows) {
    testutil::write_file("device.ini",
                         "%TERMINAL\nFLASH\n%scene_PALETTE\n&COLOUR_MAP\n2 9 background\n3 4\nWINSIZE 0.5 wide\n"
                         "4 x\n5 6\n");
    char name[32] = "";
    TerminalSettings s = defaults();
    ASSERT_EQ(gk_read_device_ini(name, sizeof name, "scene", &s), 1);
    EXPECT_EQ(s.colours[2], 9);
    EXPECT_EQ(s.colours[3], 4);
    EXPECT_DOUBLE_EQ(s.window_factor, 0.5);
    EXPECT_EQ(s.colours[5], 105);   // after the line "4 x", which ends the list
}

}  // namespace
