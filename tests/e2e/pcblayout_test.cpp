// The layout editor run as a user runs it, headless with an input script and in an SDL2
// window under Xvfb: start-up with the backup form and the board format, a submenu, a
// command not built yet, a help page, EXIT; a missing or damaged formats file; picks on the
// board that lie where a menu item would be; the command line's instance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "pcblayout_script.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

using namespace pcbscript;

// The board point (2904, 1908) of the default format EURO (6299 x 3937 mils, shown as
// x 0..6299 by y -224.4..4161.4): the world point of EXIT's label in the menu view.
const char* kBoardAtExit = "pick 398 356\n";

// An item of the COMPONENT menu: Swap pins (code 229), which waits for its first pad.
const std::string kSwapPins = item(600, 2750);

// A help page of topic c229 that fills the page box (0.1, 0.1)-(0.3, 0.3); the page's
// point (0.2, 0.2) lies at pixel (173, 236) of the drawing view.
const char* kSwapPinsHelp =
    "GKSM TALVEK-GKS 3.2 1991-10-08,13:53:39\r\n"
    "GKSM 14 4 0.100000 0.100000 0.300000 0.100000 0.300000 0.300000 0.100000\r\n"
    " 0.300000\r\n"
    "GKSM 0\r\n";

class Pcblayout : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir_.file("cae.lgn"), local_names());
        std::filesystem::create_directory(dir_.file("doc"));
        write_file(dir_.file("doc/c229.p1"), kSwapPinsHelp);
    }
    testutil::RunResult run(const std::string& script, const std::vector<std::string>& args = {}) {
        return run_pcblayout(dir_, script, args);
    }
    std::string dialogue() const { return read_file(dir_.file("dialogue.log")); }
    bool exists(const std::string& name) const { return file_exists(dir_.file(name)); }
    TempDir dir_;
};

bool rgb_near(const std::vector<uint8_t>& rgb, int x, int y, const std::vector<int>& want) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (testutil::screen_rgb(rgb, x + dx, y + dy) == want) return true;
    return false;
}

TEST_F(Pcblayout, StartsRunsAnItemShowsItsHelpAndExits) {
    auto r = run(std::string(kBackupNo) + kComponent + kSwapPins + "snap placed.png\n" + help_strip(600) +
                 "snap help.png\n" + kHelpQuit + kExitWithoutSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\nLoading source libraries (OK)"), std::string::npos) << r.out;
    EXPECT_NE(dialogue().find("\nPick the first pad"), std::string::npos) << dialogue();
    EXPECT_EQ(read_file(dir_.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
    EXPECT_FALSE(exists("bku1.tmp"));
    EXPECT_FALSE(exists("cae.err")) << read_file(dir_.file("cae.err"));

    // Swap pins is framed as the running command (marker colour green): the frame's left
    // side at world x 2748 (pixel 878.5) beside the label's middle (row 617, pixel 197.2).
    const std::vector<uint8_t> placed = testutil::read_png_rgb(dir_.file("placed.png"));
    ASSERT_EQ(placed.size(), 1024u * 768 * 3);
    EXPECT_TRUE(rgb_near(placed, 878, 197, {0, 255, 0}));
    // The board outline of EURO runs along the bottom of the board, y 0: pixel
    // 63.92 + 600.82 x 224.44 / 4385.88 = 94.7.
    EXPECT_TRUE(rgb_near(placed, 400, 95, {255, 255, 0}));
    // The help page of c229, drawn over the drawing view.
    const std::vector<uint8_t> help = testutil::read_png_rgb(dir_.file("help.png"));
    ASSERT_EQ(help.size(), 1024u * 768 * 3);
    EXPECT_EQ(testutil::screen_rgb(help, 173, 236), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(testutil::screen_rgb(placed, 173, 236), (std::vector<int>{0, 0, 0}));
}

TEST_F(Pcblayout, PicksOnTheBoardNeverRunAMenuItem) {
    // Straight on the board, and as the next input after a help page.
    for (const std::string& script : {std::string(kBackupNo) + kBoardAtExit + "snap board.png\n",
                                      std::string(kBackupNo) + help_strip(1900) + kHelpQuit + kBoardAtExit}) {
        std::filesystem::remove(dir_.file("def1.tmp"));
        auto r = run(script);
        EXPECT_EQ(r.exit_code, 3) << "the script ended with the program still running: " << r.err;
        EXPECT_NE(r.err.find("input script ended"), std::string::npos);
        EXPECT_FALSE(exists("def1.tmp")) << "EXIT ran";
    }
}

// A command that ends on a pick in the menus hands that pick to the command loop, which runs
// the item picked without reading another input.
TEST_F(Pcblayout, PickThatEndsACommandRunsItsItem) {
    auto r = run(std::string(kBackupNo) + item(1600, 2750) + item(1200, 3027) + item(1150, 2750) + kExitWithoutSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nDigital display of input cursor ON\nGive me the new origin."), std::string::npos)
        << dialogue();
    EXPECT_EQ(read_file(dir_.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

TEST_F(Pcblayout, MissingOrDamagedFormatsFileEndsWithTheHandOver) {
    const struct {
        const char* file;
        const char* content;   // null: no such file
        std::vector<std::string> logged;
    } cases[] = {
        {"nothere.frm", nullptr, {"Can't open nothere.frm\r\n"}},
        {"empty.frm", "", {"Can't read empty.frm\r\n"}},
        {"header.frm", "#80\r\n", {"Can't read header.frm\r\n"}},
        {"bad.frm", "#80\r\n%F\r\n 3000 x 0 0 0 0 0\r\n%&\r\n", {"Illegal board definition in bad.frm\r\n"}},
        {"missing.frm", "#80\r\n%F\r\n%&\r\n", {"Illegal board definition in missing.frm\r\n"}},
        {"big.frm",
         "BIG\r\n$BIG\r\nR 40,1\r\n",
         {"\r\nBIG  Too big board size (X)\r\n", "Illegal board definition in big.frm\r\n"}},
    };
    for (const auto& k : cases) {
        std::filesystem::remove(dir_.file("cae.err"));
        write_file(dir_.file("cae.lgn"), local_names(std::string("pcblayout.frm ") + k.file + "\r\n"));
        if (k.content) write_file(dir_.file(k.file), k.content);
        // A hand-over file with bare line feeds: it is written anew, with CR LF.
        write_file(dir_.file("def1.tmp"), "%DESIGN\nboard\n%&\n");
        auto r = run(kBackupNo);
        EXPECT_EQ(r.exit_code, 0) << k.file << ": " << r.err;
        const std::string log = read_file(dir_.file("cae.err"));
        for (const std::string& m : k.logged) EXPECT_NE(log.find(m), std::string::npos) << k.file << ": " << log;
        EXPECT_EQ(read_file(dir_.file("def1.tmp")), "%DESIGN\r\nboard\r\n%&\r\n") << k.file;
        EXPECT_FALSE(exists("pcb1.tmp")) << k.file;
    }
}

TEST_F(Pcblayout, DesignOfTheHandOverFileIsFetchedAtStart) {
    write_file(dir_.file("def1.tmp"), "%DESIGN\r\nmydesign\r\n%&\r\n");
    auto r = run(std::string(kBackupNo) + kExitWithoutSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // FETCH DESIGN runs without asking for the name: the design has no library and no board.
    EXPECT_NE(dialogue().find("\nCan't open library"), std::string::npos) << dialogue();
    EXPECT_NE(dialogue().find("\nNew PCB design"), std::string::npos) << dialogue();
    EXPECT_EQ(dialogue().find("Design = "), std::string::npos);
    EXPECT_EQ(read_file(dir_.file("def1.tmp")), "%DESIGN\r\nmydesign\r\n%&\r\n");
}

TEST_F(Pcblayout, BackupFormQuitEndsWithTheHandOver) {
    auto r = run("pick 660 335\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir_.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

TEST_F(Pcblayout, InstanceNamesTheFilesOrIsRefused) {
    auto r = run(std::string(kBackupNo) + kExitWithoutSaving, {"", "2"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists("def2.tmp"));
    EXPECT_FALSE(exists("def1.tmp"));

    // The folders that "def" and "pcb" in front of a path instance would name exist, so a
    // hand-over or working file named through the instance would land in them.
    for (const char* folder : {"def..", "pcb..", "defsub", "pcbsub"})
        std::filesystem::create_directory(dir_.file(folder));
    for (const char* bad : {"../x", "sub/2", "123456789"}) {
        auto refused = run(std::string(kBackupNo) + kExitWithoutSaving, {"", bad});
        EXPECT_EQ(refused.exit_code, 1) << bad;
        EXPECT_NE(refused.err.find("Illegal instance"), std::string::npos) << refused.err;
        EXPECT_FALSE(exists("def1.tmp")) << bad;
    }
    for (const char* written : {"def../x.tmp", "pcb../x.tmp", "defsub/2.tmp", "pcbsub/2.tmp"})
        EXPECT_FALSE(exists(written)) << written;
}

TEST_F(Pcblayout, DeviceFileThatCannotBeReadEndsWithoutHandOver) {
    for (const std::string& device : {std::string("nothere.ini"), std::string(40, 'd')}) {
        auto r = run(std::string(kBackupNo) + kExitWithoutSaving, {device});
        EXPECT_EQ(r.exit_code, 1) << device << ": " << r.err;
        EXPECT_FALSE(exists("def1.tmp")) << device;
        EXPECT_FALSE(exists("pcb1.tmp")) << device;
    }
}

// The same start in an SDL2 window on a virtual X display, driven by xdotool: the backup
// form's NO, then EXIT answered with N and Y. Each click goes once the editor waits for it
// (its loop log has a new line), never after a fixed pause; EXIT's questions are no command
// loop, so their answers are typed at once and wait in the queue until the questions read
// them, in order.
TEST_F(Pcblayout, StartsAndExitsInAnSdlWindowUnderXvfb) {
    if (!ras_have_sdl()) GTEST_SKIP() << "built without SDL2: no window driver to test";
    if (!file_exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!file_exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed (it clicks in the window)";
    const std::string program = testutil::bin_dir() + "/pcblayout";
    auto click = [](const std::string& pick) {
        int x = 0, y = 0;
        std::sscanf(pick.c_str(), "pick %d %d", &x, &y);
        return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    write_file(dir_.file("session.sh"),
               ". \"" + testutil::window_test_library() + "\"\n\"" + program + "\" & pid=$!\n"
               "wait_window '^pcblayout'\n"
               "wait_lines loop.log 1\nmark\n" + click(kBackupNo) + "grown\n" + click(kExit) +
               "press n y\nwait_end\n");
    testutil::RunOptions o;
    o.cwd = dir_.path();
    // The X and D-Bus libraries under SDL keep a few blocks to the end: not ours to check.
    o.env = {{"FG_DISPLAY", "sdl"},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"ASAN_OPTIONS", "detect_leaks=0"},
             {"CAE_LOOP_LOG", dir_.file("loop.log")}};
    o.unset_env = {"CAE_INPUT"};
    o.timeout_seconds = 600;
    auto r = testutil::run_program(testutil::xvfb_run(),
                                   {"-a", "-s", "-screen 0 1280x1024x24", "/bin/sh", dir_.file("session.sh")}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir_.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

}  // namespace
