// The window of the graphic programs: its title, its size on screens of several sizes with
// the picture shrunk so that thin lines stay, a termination signal that ends the program
// with the journal kept, and a middle-button pick answered at once. The window runs under
// Xvfb, driven by xdotool; each input waits until the program is ready for it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::TempDir;
using testutil::write_file;

// The schematic's picks (README): the backup question's YES and NO, FORMAT and its second
// format, EXIT.
const char* const kBackupYes = "631 454";
const char* const kBackupNo = "761 454";
const char* const kFormat = "892 516";
const char* const kFormatA4 = "325 465";
const char* const kExit = "892 692";

std::string why_no_window() {
    if (!ras_have_sdl()) return "built without SDL2: no window driver to test";
    if (!file_exists("/usr/bin/Xvfb")) return "Xvfb is not installed";
    if (!file_exists("/usr/bin/xdotool")) return "xdotool is not installed: nothing can click in the window";
    return "";
}

// Runs the schematic in a window on an Xvfb screen of the given size (its frame buffer in
// dir/fb), driven by the shell lines given after the window is up.
testutil::RunResult run_in_window(const TempDir& dir, const std::string& screen, const std::string& lines) {
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%&\n");
    write_file(dir.file("drive.sh"), ". \"" + testutil::window_test_library() + "\"\n\"$1\" & pid=$!\n"
                                     "wait_window '^schematic'\n" + lines + "wait_end\n");
    std::filesystem::create_directory(dir.file("fb"));
    testutil::RunOptions o;
    o.cwd = dir.path();
    // The X libraries under SDL keep a few blocks to the end: not ours to check. The
    // software renderer writes the window's picture straight to the X server.
    o.env = {{"FG_DISPLAY", "sdl"},
             {"CAE_CLOCK", testutil::kFixedClock},
             {"ASAN_OPTIONS", "detect_leaks=0"},
             {"SDL_RENDER_DRIVER", "software"},
             {"CAE_LOOP_LOG", dir.file("loop.log")}};
    o.unset_env = {"CAE_INPUT"};
    o.timeout_seconds = 600;
    return testutil::run_program(testutil::xvfb_run(),
                                 {"-a", "-s", "-screen 0 " + screen + "x24 -fbdir " + dir.file("fb"), "/bin/sh",
                                  dir.file("drive.sh"), testutil::bin_dir() + "/schematic"},
                                 o);
}

testutil::RunResult run_headless(const TempDir& dir, const std::string& script) {
    write_file(dir.file("cae.lgn"), "%LOGICAL NAMES\n%&\n");
    write_file(dir.file("script"), script);
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir.file("script")}, {"CAE_CLOCK", testutil::kFixedClock}};
    return testutil::run_program("schematic", {}, o);
}

// A 1024 x 768 screen of RGB rows shrunk as the window shows it (ras_shrink_indices over the
// palette entries, which are the distinct colours of the screen).
std::vector<uint8_t> shrunk(const std::vector<uint8_t>& rgb, int w, int h) {
    std::map<uint32_t, int> entry;
    std::vector<uint32_t> colour;
    std::vector<uint8_t> indices(1024u * 768u);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint32_t c = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        auto [at, added] = entry.emplace(c, static_cast<int>(colour.size()));
        if (added) colour.push_back(c);
        indices[i] = static_cast<uint8_t>(at->second);
    }
    std::vector<uint8_t> small(static_cast<size_t>(w) * h);
    ras_shrink_indices(indices.data(), 1024, 768, small.data(), w, h);
    std::vector<uint8_t> out;
    out.reserve(small.size() * 3);
    for (uint8_t k : small)
        out.insert(out.end(), {static_cast<uint8_t>(colour[k] >> 16), static_cast<uint8_t>(colour[k] >> 8),
                               static_cast<uint8_t>(colour[k])});
    return out;
}

// A screen of the window tests with where the window must stand on it.
struct Screen {
    const char* size;
    int width, height;          // the window
    int x, y;                   // its place on the screen
};

class WindowOnScreen : public ::testing::TestWithParam<Screen> {};

// The window fits the screen it opens on, whole and never larger than the picture, and shows
// the picture shrunk so that its one-pixel lines (the page frame, the menu frames) stay.
TEST_P(WindowOnScreen, FitsTheScreenAndKeepsThinLinesWhenShrunk) {
    if (std::string why = why_no_window(); !why.empty()) GTEST_SKIP() << why;
    const Screen& s = GetParam();
    TempDir dir;
    auto headless = run_headless(dir, std::string("pick ") + kBackupNo + "\nsnap headless.png\npick " + kExit + "\n");
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    auto window = run_in_window(dir, s.size,
                                "wait_lines loop.log 1\n"
                                "xdotool getwindowgeometry --shell \"$win\" > geometry.txt\n"
                                "xdotool getwindowname \"$win\" > title.txt\n"
                                "click " + std::string(kBackupNo) + "\nwait_lines loop.log 2\n"
                                "cp fb/Xvfb_screen0 window.xwd\n"
                                "click " + std::string(kExit) + "\n");
    ASSERT_EQ(window.exit_code, 0) << window.out << window.err;
    EXPECT_EQ(read_file(dir.file("title.txt")), "schematic\n");
    const std::string geometry = read_file(dir.file("geometry.txt"));
    for (const std::string& line : {"WIDTH=" + std::to_string(s.width), "HEIGHT=" + std::to_string(s.height),
                                    "X=" + std::to_string(s.x), "Y=" + std::to_string(s.y)})
        EXPECT_NE(geometry.find(line + "\n"), std::string::npos) << geometry;

    int sw = 0, sh = 0;
    const std::vector<uint8_t> screen = testutil::read_xwd_rgb(dir.file("window.xwd"), &sw, &sh);
    ASSERT_FALSE(screen.empty());
    std::vector<uint8_t> expected = testutil::read_png_rgb(dir.file("headless.png"));
    ASSERT_EQ(expected.size(), 1024u * 768u * 3u);
    if (s.width < 1024) expected = shrunk(expected, s.width, s.height);
    // The crosshair stands over the picture at the pointer, which clicked NO.
    const int cx = (761 * s.width + 512) / 1024, cy = ((767 - 454) * s.height + 384) / 768;
    long differ = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (std::abs(x - cx) <= 14 && std::abs(y - cy) <= 14) continue;
            const size_t at = (static_cast<size_t>(y) * s.width + x) * 3;
            const size_t on = (static_cast<size_t>(y + s.y) * sw + x + s.x) * 3;
            if (on + 2 >= screen.size() || screen[on] != expected[at] || screen[on + 1] != expected[at + 1] ||
                screen[on + 2] != expected[at + 2])
                ++differ;
        }
    EXPECT_EQ(differ, 0) << "pixels that differ from the picture shrunk";
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnScreen,
                         ::testing::Values(Screen{"1280x1024", 1024, 768, 128, 128},   // room to spare: centred
                                           Screen{"1280x720", 960, 720, 160, 0},       // too low: shrunk, centred
                                           Screen{"800x600", 800, 600, 0, 0}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string name = info.param.size;
                             name[name.find('x')] = '_';
                             return "Screen" + name;
                         });

// A termination signal ends the editor at once, with no question, and the backup journal
// stays as the work left it: the same journal as the same picks give headless.
TEST(Window, ATerminationSignalEndsTheEditorAndKeepsTheJournal) {
    if (std::string why = why_no_window(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    auto headless = run_headless(dir, std::string("pick ") + kBackupYes + "\npick " + kFormat + "\npick " + kFormatA4 + "\n");
    ASSERT_EQ(headless.exit_code, 3) << headless.err;
    const std::string journal = read_file(dir.file("bku1.tmp"));
    ASSERT_FALSE(journal.empty());
    std::remove(dir.file("bku1.tmp").c_str());
    // The format's list is no command loop: the drive waits for the journal's line of the
    // FORMAT pick before it picks in the list.
    auto window = run_in_window(dir, "1024x768",
                                "wait_lines loop.log 1\nclick " + std::string(kBackupYes) +
                                    "\nwait_lines loop.log 2\nmark bku1.tmp\nclick " + kFormat + "\ngrown\nmark\nclick " +
                                    kFormatA4 + "\ngrown\nkill -TERM $pid\n");
    EXPECT_EQ(window.exit_code, 128 + 15) << window.out << window.err;
    ASSERT_TRUE(file_exists(dir.file("bku1.tmp")));
    EXPECT_EQ(read_file(dir.file("bku1.tmp")), journal);
}

// A middle-button pick is '2' at once, without the 200 ms look for a chord of the left and
// right buttons: a left pick on EXIT 100 ms after a middle one on the page (which centres the
// page there) is a pick of its own, and EXIT ends the run.
TEST(Window, AMiddleButtonPickIsAnsweredAtOnce) {
    TempDir dir;
    auto r = run_headless(dir, std::string("pick ") + kBackupNo + "\npick 300 200 middle\nwait 100\npick " + kExit + "\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("def1.tmp")), "%DESIGN\r\n<unspec>\r\n%&\r\n");
}

// xvfb-run-here stopped by a signal (a test's time limit, an interrupted run) takes its X
// server, the command it runs and its files with it: nothing is left running or lying about.
TEST(XvfbRunHere, AStopEndsTheServerAndTheCommandAndRemovesItsFiles) {
    if (!file_exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    TempDir dir;
    std::filesystem::create_directory(dir.file("tmp"));
    // The command notes its process and then runs until it is stopped; the drive waits for the
    // note, lists what xvfb-run-here runs (the server, the command) and stops it. Their output
    // goes to a file and the descriptors beyond are closed: what is left running must not hold
    // the test's pipes open.
    write_file(dir.file("drive.sh"),
               ". \"" + testutil::window_test_library() + "\"\n"
               "TMPDIR=\"$PWD/tmp\" \"" + testutil::xvfb_run() + "\" /bin/sh -c 'echo $$ > cmd.new; mv cmd.new cmd.pid; "
               "exec sleep 3600' >xvfb.log 2>&1 "
               "3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- & pid=$!\n"
               "wait_lines cmd.pid 1\n"
               "ps -o pid= --ppid $pid > children\n"
               "cat cmd.pid >> children\n"
               "kill -TERM $pid\n"
               "wait $pid\n"
               "echo $? > status\n");
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.timeout_seconds = 600;
    auto r = testutil::run_program("/bin/sh", {dir.file("drive.sh")}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("status")), "143\n");
    std::vector<int> left;
    std::string children = read_file(dir.file("children"));
    for (size_t at = 0; at < children.size();) {
        size_t end = children.find('\n', at);
        if (end == std::string::npos) end = children.size();
        const int p = std::atoi(children.substr(at, end - at).c_str());
        at = end + 1;
        if (p <= 0) continue;
        const std::string stat = read_file("/proc/" + std::to_string(p) + "/stat");
        // Gone, or ended and waiting for its parent.
        if (!stat.empty() && stat.find(") Z ") == std::string::npos) left.push_back(p);
    }
    EXPECT_GE(children.size(), 2u);
    EXPECT_TRUE(left.empty()) << "processes left running: " << left.size();
    for (int p : left) kill(p, SIGKILL);   // not ours to leave behind when the check fails
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << "files left in the temporary directory";
}

}  // namespace
