// The stimuli editor in an SDL2 window under Xvfb, driven by xdotool as a person would drive
// it: the hand-worked stimuli loaded, shown and saved; the screen read from the server's
// frame buffer agrees with the headless run of the same session.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/raster/raster.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"

namespace {

using testutil::read_file;
using testutil::write_file;

constexpr int kWidth = 1024, kHeight = 768;

std::string fixture(const char* name) { return read_file(testutil::fixture(std::string("simulation/stimedit/") + name)); }

bool lit(const std::vector<uint8_t>& rgb, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (testutil::screen_rgb(rgb, x + dx, y + dy) != std::vector<int>{0, 0, 0}) return true;
    return false;
}

// The waveform area of a time window 0..500 ns and rows 0..25: NDC x 0.13125..0.825,
// y 0.11333..0.68.
int wave_x(double t) { return static_cast<int>(std::lround((0.13125 + t / 500 * 0.69375) * 1023)); }
int wave_y(double y) { return static_cast<int>(std::lround((0.11333 + y / 25 * 0.56667) * 1022.67)); }

// The drawing left of the menu column, below the dialogue window's frame: where the two
// runs must agree (the pointer and the dialogue lines lie elsewhere).
std::vector<uint8_t> drawing(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    for (int y = 0; y < 672; ++y)
        for (int x = 0; x < 862; ++x) {
            std::vector<int> c = testutil::screen_rgb(rgb, x, y);
            out.insert(out.end(), c.begin(), c.end());
        }
    return out;
}

// Device pixels of the session (README: the stimuli editor's screen): YES to the backup
// question (the journal on), STIMULI, Load, Save current, EXIT; FILE restores a journal.
struct Pick {
    int x, y;
};
constexpr Pick kBackupYes{630, 421}, kStimuli{895, 663}, kLoad{895, 535}, kSaveCurrent{895, 455}, kExit{895, 711};

std::string pick_line(Pick p) { return "pick " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

// A click of the drive at a device pixel (window-test.sh places it in the window).
std::string click_line(Pick p) { return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

// Each input goes only once the editor has taken the one before: "wait_lines bku1.tmp N"
// waits until the journal holds N lines ("BACKUP", then one line per pick or typed line), as
// two clicks waiting together would read as one chord.
std::string journal(int lines) { return "wait_lines bku1.tmp " + std::to_string(lines) + "\n"; }

// Why the window cannot be tried here, or "" when it can.
std::string no_window() {
    if (!ras_have_sdl()) return "built without SDL2: no window driver to test";
    if (!testutil::file_exists("/usr/bin/Xvfb")) return "Xvfb is not installed";
    if (!testutil::file_exists("/usr/bin/xdotool")) return "xdotool is not installed: nobody to drive the window";
    return "";
}

// Runs the editor in a window of an Xvfb server (its frame buffer in dir/fb) and drives it
// by the shell lines given, which may use $win, $pid and click X Y; then waits for it.
testutil::RunResult run_in_window(const testutil::TempDir& dir, const std::string& lines) {
    std::string drive = ". \"" + testutil::window_test_library() + "\"\nstimedit & pid=$!\n"
                        "wait_window '^stimedit'\nwait_lines loop.log 1\n" + lines + "wait_end\n";
    write_file(dir.file("drive.sh"), drive);
    std::filesystem::create_directory(dir.file("fb"));
    testutil::RunOptions w;
    w.cwd = dir.path();
    // The X client libraries keep a few blocks to the end: not ours to check. SDL drops a
    // click that it reads within 10 ms of the window taking the focus; without a window
    // manager the window takes it when it maps under the pointer, so a first click that
    // waits in the queue while the editor starts up would be lost, as it would not be for
    // a person, who clicks into a window already shown.
    w.env = {{"FG_DISPLAY", "sdl"},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"ASAN_OPTIONS", "detect_leaks=0"},
             {"SDL_MOUSE_FOCUS_CLICKTHROUGH", "1"},
             {"CAE_LOOP_LOG", dir.file("loop.log")}};
    w.unset_env = {"CAE_INPUT"};
    w.timeout_seconds = 600;
    return testutil::run_program(
        testutil::xvfb_run(), {"-a", "-s", "-screen 0 1024x768x24 -fbdir " + dir.file("fb"), "/bin/sh", "drive.sh"}, w);
}

testutil::RunResult run_headless(const testutil::TempDir& dir, const std::string& script) {
    write_file(dir.file("script"), script);
    testutil::RunOptions h;
    h.cwd = dir.path();
    h.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
    return testutil::run_program("stimedit", {}, h);
}

void set_up(const testutil::TempDir& dir) {
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%PROGRAMS\nmenu M\nstimedit G\n%&\n");
    write_file(dir.file("demo.gsd"), fixture("demo.gsd"));
}

TEST(StimeditWindow, LoadsShowsAndSavesUnderXvfb) {
    if (std::string why = no_window(); !why.empty()) GTEST_SKIP() << why;
    testutil::TempDir dir;
    set_up(dir);

    // The headless run of the session, its screen taken after the save. The journal is on,
    // so that the window's session can follow it.
    auto headless = run_headless(dir, pick_line(kBackupYes) + pick_line(kStimuli) + pick_line(kLoad) + "type demo\n" +
                                          pick_line(kSaveCurrent) + "snap headless.png\n" + pick_line(kExit));
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    std::vector<uint8_t> expected = testutil::read_png_rgb(dir.file("headless.png"));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kWidth) * kHeight * 3);

    // The same session in a window: the files written anew, the server's frame buffer
    // copied once the save has renamed its last file, then EXIT.
    for (const char* name : {"demo.et", "demo.sif", "bku1.tmp"}) std::filesystem::remove(dir.file(name));
    // The save is over when the loop waits again (its fourth wait: the backup question, then
    // the loop after Load, after the typed name and after the save).
    auto window = run_in_window(dir, click_line(kBackupYes) + journal(1) + click_line(kStimuli) + journal(2) +
                                         click_line(kLoad) + journal(3) + "typed demo\npress Return\n" + journal(4) +
                                         "mark\n" + click_line(kSaveCurrent) + "grown\n"
                                         "cp fb/Xvfb_screen0 window.xwd\n" +
                                         click_line(kExit));
    ASSERT_EQ(window.exit_code, 0) << window.out << window.err;

    EXPECT_EQ(read_file(dir.file("demo.gsd")), fixture("demo.gsd"));
    EXPECT_EQ(read_file(dir.file("demo.et")), fixture("demo.et"));
    EXPECT_EQ(read_file(dir.file("demo.sif")), fixture("demo.sif"));
    EXPECT_FALSE(testutil::file_exists(dir.file("bku1.tmp"))) << "EXIT deletes the journal";

    int width = 0, height = 0;
    std::vector<uint8_t> shown = testutil::read_xwd_rgb(dir.file("window.xwd"), &width, &height);
    ASSERT_TRUE(width == kWidth && height == kHeight) << "no frame buffer of 1024 x 768 at 32 bits";
    // CLK (row 2, band 23..24): 0 until 100 ns, 1 after; EN (row 4, band 21..22): X until
    // 100 ns, its inner line at 21.5.
    EXPECT_TRUE(lit(shown, wave_x(50), wave_y(23)));
    EXPECT_TRUE(lit(shown, wave_x(150), wave_y(24)));
    EXPECT_FALSE(lit(shown, wave_x(150), wave_y(23)));
    EXPECT_TRUE(lit(shown, wave_x(50), wave_y(21.5)));
    EXPECT_TRUE(drawing(shown) == drawing(expected)) << "the window shows what the headless run drew";
}

TEST(StimeditWindow, ClosingTheWindowKeepsTheJournalOfTheWork) {
    if (std::string why = no_window(); !why.empty()) GTEST_SKIP() << why;
    testutil::TempDir dir;
    set_up(dir);
    // Demo loaded and its maximum time typed as 2000 ns (the overview labels at the
    // bottom), then a termination signal, which ends the editor at once, without a question
    // (as SDL would take it for a close of the window, it keeps its hands off the signal).
    // The work is not saved, so the journal must stay for the next start to restore.
    // The signal comes only once the journal holds the last answer.
    auto window = run_in_window(dir, click_line(kBackupYes) + journal(1) + click_line(kStimuli) + journal(2) +
                                         click_line(kLoad) + journal(3) + "typed demo\npress Return\n" + journal(4) +
                                         click_line({500, 12}) + journal(5) + "typed 2000\npress Return\n" +
                                         journal(6) + "kill -TERM $pid\n");
    EXPECT_EQ(window.exit_code, 128 + 15) << "the signal ends the editor: " << window.err;
    ASSERT_TRUE(testutil::file_exists(dir.file("bku1.tmp"))) << window.err;

    // The next start restores the journal (FILE on the backup question, then its name) and
    // saves what it rebuilt: the maximum time typed in the window.
    auto restored = run_headless(dir, "pick 660 378\ntype bku1.tmp\n" + pick_line(kStimuli) +
                                          pick_line(kSaveCurrent) + pick_line(kExit));
    ASSERT_EQ(restored.exit_code, 0) << restored.err;
    std::string gsd = read_file(dir.file("demo.gsd"));
    ASSERT_EQ(gsd.size(), 321u);
    float max_time = 0;
    std::memcpy(&max_time, gsd.data() + 198, 4);
    EXPECT_EQ(max_time, 2000.0f);
}

}  // namespace
