// The fixture board drawn by a separate program on the headless display and in an SDL2
// window under Xvfb: the two screens agree, and pixels sit where the documented layout puts
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "screen_util.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"

using namespace edtest;

namespace {

bool near_rgb(const std::vector<uint8_t>& rgb, double bx, double by, const std::vector<int>& want) {
    int x, y;
    board_pixel(bx, by, 0, 0, 4000, 3000, false, &x, &y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (testutil::screen_rgb(rgb, x + dx, y + dy) == want) return true;
    return false;
}

testutil::RunResult draw(const testutil::TempDir& dir, const std::string& png, const std::string& driver,
                         const std::string& runner = "") {
    testutil::RunOptions o;
    o.cwd = dir.path();
    o.env = {{"FG_DISPLAY", driver}, {"CAE_CLOCK", testutil::kFixedClock}};
    o.unset_env = {"CAE_INPUT"};
    const std::string board = testutil::fixture("pcb/allkinds.pcb");
    if (runner.empty()) return testutil::run_program(PCBDRAW_PROGRAM, {board, png}, o);
    // The X client libraries keep a few blocks to the end, which a sanitizer build would
    // report as leaks of the window run.
    o.env["ASAN_OPTIONS"] = "detect_leaks=0";
    // The X server's start and the window wait for a loaded machine: one generous limit.
    o.timeout_seconds = 600;
    return testutil::run_program(runner, {"-a", PCBDRAW_PROGRAM, board, png}, o);
}

void check_board(const std::vector<uint8_t>& rgb) {
    ASSERT_EQ(rgb.size(), 1024u * 768 * 3);
    const std::vector<int> red = {255, 0, 0}, cyan = {0, 255, 255}, yellow = {255, 255, 0};
    EXPECT_TRUE(near_rgb(rgb, 2500, 0, yellow));     // board outline
    EXPECT_TRUE(near_rgb(rgb, 1528, 1000, red));     // via ring, layer C
    EXPECT_TRUE(near_rgb(rgb, 2500, 1500, cyan));    // hatch of the NC plane
    // The status panel's VIEW field (pixels 9..77 x 9..47) is filled in the panel colour.
    EXPECT_EQ(testutil::screen_rgb(rgb, 12, 12), (std::vector<int>{0, 0, 128}));
}

}  // namespace

TEST(Window, FixtureBoardHeadless) {
    testutil::TempDir dir;
    auto r = draw(dir, dir.file("headless.png"), "headless");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "driver headless\n");
    check_board(testutil::read_png_rgb(dir.file("headless.png")));
}

TEST(Window, FixtureBoardUnderXvfb) {
    if (!ras_have_sdl()) GTEST_SKIP() << "built without SDL2: no window driver to test";
    if (!testutil::file_exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testutil::TempDir dir;
    auto h = draw(dir, dir.file("headless.png"), "headless");
    ASSERT_EQ(h.exit_code, 0) << h.err;
    auto s = draw(dir, dir.file("sdl.png"), "sdl", testutil::xvfb_run());
    ASSERT_EQ(s.exit_code, 0) << s.out << s.err;
    EXPECT_EQ(s.out, "driver sdl\n");
    const std::vector<uint8_t> window = testutil::read_png_rgb(dir.file("sdl.png"));
    check_board(window);
    EXPECT_EQ(window, testutil::read_png_rgb(dir.file("headless.png")));
}
