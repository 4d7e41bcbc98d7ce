// The scene program end to end: headless with a script and a PNG snapshot, and the same
// scene in an SDL2 window under Xvfb.
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "testutil/png_read.h"

namespace {

class SceneTest : public GraphicsTest {
protected:
    testutil::RunResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                            const std::string& program = CAE_SCENE_PROGRAM) {
        testutil::RunOptions options;
        options.cwd = dir_.path();
        options.env = env;
        // Generous: a window run waits for its X server, however loaded the machine is.
        options.timeout_seconds = 600;
        return testutil::run_program(program, args, options);
    }
};

std::vector<uint8_t> read_png(const std::string& path) { return testutil::read_png_rgb(path); }

std::vector<int> pixel(const std::vector<uint8_t>& rgb, int x, int y) { return testutil::screen_rgb(rgb, x, y); }

TEST_F(SceneTest, HeadlessScriptSnapshotAndPicks) {
    testutil::write_file(dir_.file("input.txt"), "snap shot.png\npick 100 100\npick 614 409 right\nkey Q\n");
    auto r = run({}, {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir_.file("input.txt")}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The key comes at the pointer, still where the last pick left it.
    EXPECT_EQ(r.out, "1 1 100.000 100.000\n3 2 4.008 5.997\nQ 2 4.008 5.997\n");
    std::vector<uint8_t> rgb = read_png(dir_.file("shot.png"));
    ASSERT_EQ(rgb.size(), 1024u * 768 * 3);
    const std::vector<int> black = {0, 0, 0}, white = {255, 255, 255}, red = {255, 0, 0}, yellow = {255, 255, 0};
    EXPECT_EQ(pixel(rgb, 2, 300), white);      // the frame
    EXPECT_EQ(pixel(rgb, 190, 250), yellow);   // the ring
    EXPECT_EQ(pixel(rgb, 250, 250), black);    // its hole
    EXPECT_EQ(pixel(rgb, 600, 101), red);      // the highlighted line is wide
    EXPECT_EQ(pixel(rgb, 600, 102), black);
    // The XOR box over the background shows blue, over the zigzag red ^ blue (magenta entry 6).
    EXPECT_EQ(pixel(rgb, 110, 530), (std::vector<int>{0, 0, 255}));
}

TEST_F(SceneTest, ScriptThatRunsOutEndsWithCode3) {
    testutil::write_file(dir_.file("input.txt"), "pick 100 100\n");
    auto r = run({}, {{"FG_DISPLAY", "headless"}, {"CAE_INPUT", dir_.file("input.txt")}});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("input script ended"), std::string::npos);
}

TEST_F(SceneTest, SameSceneInAnSdlWindowUnderXvfb) {
    if (!ras_have_sdl()) GTEST_SKIP() << "built without SDL2: no window driver to test";
    if (!testutil::file_exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    auto h = run({"--snap", "headless.png"}, {{"FG_DISPLAY", "headless"}});
    ASSERT_EQ(h.exit_code, 0) << h.err;
    // The X client libraries under SDL keep a few blocks to the end, which a sanitizer
    // build would report as leaks of the window run.
    auto s = run({"-a", CAE_SCENE_PROGRAM, "--snap", "sdl.png"},
                 {{"FG_DISPLAY", "sdl"}, {"ASAN_OPTIONS", "detect_leaks=0"}}, testutil::xvfb_run());
    ASSERT_EQ(s.exit_code, 0) << s.out << s.err;
    EXPECT_EQ(s.out, "driver sdl\n");
    std::string a = testutil::read_file(dir_.file("headless.png")), b = testutil::read_file(dir_.file("sdl.png"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
