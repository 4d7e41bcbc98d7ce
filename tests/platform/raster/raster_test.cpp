// The raster layer: drawing into the framebuffer, PNG output and the headless driver.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/raster/raster.h"
#include "testutil/exit_trap.h"
#include "testutil/testutil.h"

namespace {

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ras_reset_for_tests();
        env_.set("FG_DISPLAY", "headless");
        env_.unset("CAE_INPUT");
    }
    void TearDown() override { ras_reset_for_tests(); }

    void open_with_script(const std::string& script) {
        write_file(dir_.file("input.txt"), script);
        env_.set("CAE_INPUT", dir_.file("input.txt"));
        ASSERT_TRUE(ras_open());
    }
    static void write_file(const std::string& path, const std::string& text) { testutil::write_file(path, text); }

    testutil::TempDir dir_;
    testutil::ScopedEnv env_;
};

int count_set(int colour) {
    int n = 0;
    for (int y = 0; y < ras_height(); ++y)
        for (int x = 0; x < ras_width(); ++x)
            if (ras_get_pixel(x, y) == colour) ++n;
    return n;
}

TEST_F(RasterTest, HeadlessScreenStartsBlackWithOriginLowerLeft) {
    ASSERT_TRUE(ras_open());
    EXPECT_STREQ(ras_driver_name(), "headless");
    EXPECT_EQ(ras_width(), 1024);
    EXPECT_EQ(ras_height(), 768);
    EXPECT_EQ(count_set(0), 1024 * 768);
    ras_set_colour(5);
    ras_set_pixel(0, 0);
    // Device row 0 is the bottom row, the last row of the top-first framebuffer.
    EXPECT_EQ(ras_framebuffer()[767 * 1024], 5);
    EXPECT_EQ(ras_get_pixel(1024, 0), -1);
}

TEST_F(RasterTest, UnknownDisplayIsRefused) {
    env_.set("FG_DISPLAY", "vga");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ras_open());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("FG_DISPLAY=vga"), std::string::npos);
}

// With FG_DISPLAY unset a window is only preferred: an unreachable X display leaves the
// program on the headless driver.
TEST_F(RasterTest, UnreachableWindowFallsBackToHeadlessWhenNotAskedFor) {
    write_file(dir_.file("input.txt"), "key a\n");
    env_.set("CAE_INPUT", dir_.file("input.txt"));
    env_.unset("FG_DISPLAY");
    env_.set("DISPLAY", ":4711");   // no X server answers there
    bool opened = ras_open();
    std::string driver = opened ? ras_driver_name() : "";
    ras_close();
    // Asked for by name, the window is not replaced.
    env_.set("FG_DISPLAY", "sdl");
    bool sdl_opened = ras_open();
    ras_close();
    EXPECT_TRUE(opened);
    EXPECT_EQ(driver, "headless");
    EXPECT_FALSE(sdl_opened);
}

TEST_F(RasterTest, LinesIncludeBothEndsAndFollowTheStyle) {
    ASSERT_TRUE(ras_open());
    ras_set_colour(3);
    ras_line(10, 20, 14, 20);
    for (int x = 10; x <= 14; ++x) EXPECT_EQ(ras_get_pixel(x, 20), 3) << x;
    EXPECT_EQ(ras_get_pixel(9, 20), 0);
    EXPECT_EQ(ras_get_pixel(15, 20), 0);
    // A diagonal: one pixel per step on both axes.
    ras_line(0, 0, 3, 3);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(ras_get_pixel(i, i), 3);
    // Dotted: two on, two off.
    ras_set_line_style(RAS_DOTTED);
    ras_line(100, 50, 107, 50);
    const int expected[] = {3, 3, 0, 0, 3, 3, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ras_get_pixel(100 + i, 50), expected[i]) << i;
}

TEST_F(RasterTest, ClipBoxLimitsEveryDrawing) {
    ASSERT_TRUE(ras_open());
    ras_set_clip(100, 100, 199, 149);
    ras_set_colour(2);
    ras_line(0, 120, 1023, 120);
    EXPECT_EQ(ras_get_pixel(99, 120), 0);
    EXPECT_EQ(ras_get_pixel(100, 120), 2);
    EXPECT_EQ(ras_get_pixel(199, 120), 2);
    EXPECT_EQ(ras_get_pixel(200, 120), 0);
    ras_fill_box(0, 0, 1023, 767);
    EXPECT_EQ(count_set(2), 100 * 50);
    // A line from far outside still reaches the box.
    ras_clip_whole_screen();
    ras_set_colour(4);
    ras_line(-2000000, 300, 2000000, 300);
    EXPECT_EQ(ras_get_pixel(0, 300), 4);
    EXPECT_EQ(ras_get_pixel(1023, 300), 4);
}

// A filled box sets what plotting each of its pixels sets, in both modes, whatever the order
// of its corners and however it meets the clip box and the screen's edges.
TEST_F(RasterTest, BoxFillMatchesPlottingEveryPixel) {
    ASSERT_TRUE(ras_open());
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {10, 10, 12, 11},     {12, 11, 10, 10},   {50, 60, 50, 60},       // any corner order; one pixel
        {-40, -30, 1100, 800}, {90, 140, 300, 20}, {0, 767, 1023, 767},   // beyond the screen; across the clip
        {-50, -50, -1, -1},   {150, 0, 160, 767},                         // off the screen; a column
    };
    const int clips[][4] = {{0, 0, 1023, 767}, {100, 100, 199, 149}, {200, 5, 200, 700}};
    // A background of many colours, none of them the fill's, so that both modes change every
    // pixel they reach.
    std::vector<uint8_t> background(1024 * 768);
    for (size_t k = 0; k < background.size(); ++k) background[k] = static_cast<uint8_t>((k * 7 + k / 1024 * 3) & 0x3F);
    auto screen = [] { return std::vector<uint8_t>(ras_framebuffer(), ras_framebuffer() + 1024 * 768); };
    int drawn = 0;
    for (const int* clip : clips)
        for (bool xor_mode : {false, true})
            for (const Case& c : cases) {
                ras_set_xor(xor_mode);
                ras_set_colour(0xC5);
                ras_set_clip(clip[0], clip[1], clip[2], clip[3]);
                ras_write_rect(0, 0, 1023, 767, background.data());
                const std::vector<uint8_t> before = screen();
                ras_fill_box(c.x1, c.y1, c.x2, c.y2);
                const std::vector<uint8_t> filled = screen();
                // The same box plotted pixel by pixel over the same background.
                ras_write_rect(0, 0, 1023, 767, background.data());
                for (int y = std::min(c.y1, c.y2); y <= std::max(c.y1, c.y2); ++y)
                    for (int x = std::min(c.x1, c.x2); x <= std::max(c.x1, c.x2); ++x) ras_set_pixel(x, y);
                EXPECT_EQ(filled, screen()) << "box " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2
                                            << " clip " << clip[0] << "," << clip[1] << " xor " << xor_mode;
                if (filled != before) ++drawn;
            }
    // Boxes that meet the clip: all but the one off the screen within the whole screen; the
    // box beyond the screen, the one across and the column within the small clip; the box
    // beyond the screen and the one across within the one-pixel column. In both modes.
    EXPECT_EQ(drawn, 2 * (7 + 3 + 2));
}

TEST_F(RasterTest, XorPolylineDrawnTwiceLeavesTheScreenUnchanged) {
    ASSERT_TRUE(ras_open());
    ras_set_colour(6);
    ras_fill_box(40, 40, 60, 60);
    std::vector<uint8_t> before(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    ras_set_xor(true);
    ras_set_colour(3);
    const int square[] = {30, 30, 70, 30, 70, 70, 30, 70, 30, 30};
    ras_polyline(square, 5);
    // Corners are set once: 3 on the background, not cleared by a second pass.
    EXPECT_EQ(ras_get_pixel(70, 30), 3);
    EXPECT_EQ(ras_get_pixel(30, 30), 3);
    ras_polyline(square, 5);
    std::vector<uint8_t> after(ras_framebuffer(), ras_framebuffer() + 1024 * 768);
    EXPECT_EQ(before, after);
}

TEST_F(RasterTest, BitmapSetsOnlyItsOneBitsDownwardFromTheTopRow) {
    ASSERT_TRUE(ras_open());
    ras_set_colour(7);
    const uint8_t glyph[] = {0x80, 0x40, 0xC0};   // rows: X., .X, XX
    ras_bitmap(10, 20, glyph, 2, 3, 1);
    EXPECT_EQ(ras_get_pixel(10, 20), 7);
    EXPECT_EQ(ras_get_pixel(11, 20), 0);
    EXPECT_EQ(ras_get_pixel(10, 19), 0);
    EXPECT_EQ(ras_get_pixel(11, 19), 7);
    EXPECT_EQ(ras_get_pixel(10, 18), 7);
    EXPECT_EQ(ras_get_pixel(11, 18), 7);
    EXPECT_EQ(count_set(7), 4);
}

TEST_F(RasterTest, RectangleReadAndWrittenBack) {
    ASSERT_TRUE(ras_open());
    ras_set_colour(9);
    ras_fill_box(10, 10, 12, 11);
    std::vector<uint8_t> saved(4 * 3);
    ras_read_rect(9, 10, 12, 12, saved.data());
    // Rows from the bottom: y=10 is 0 9 9 9, y=11 the same, y=12 all 0.
    const std::vector<uint8_t> expected = {0, 9, 9, 9, 0, 9, 9, 9, 0, 0, 0, 0};
    EXPECT_EQ(saved, expected);
    ras_clear(0);
    ras_write_rect(9, 10, 12, 12, saved.data());
    EXPECT_EQ(ras_get_pixel(10, 10), 9);
    EXPECT_EQ(ras_get_pixel(9, 10), 0);
    EXPECT_EQ(count_set(9), 6);
}

TEST_F(RasterTest, PngHoldsThePaletteColoursTopRowFirst) {
    ASSERT_TRUE(ras_open());
    ras_set_palette(200, 10, 20, 30);
    ras_set_colour(200);
    ras_set_pixel(0, 767);   // top left
    std::string path = dir_.file("shot.png");
    ASSERT_TRUE(ras_write_png(path.c_str()));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 1024u);
    EXPECT_EQ(image.height, 768u);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[1], 20);
    EXPECT_EQ(rgb[2], 30);
    EXPECT_EQ(rgb[3], 0);
}

TEST_F(RasterTest, ScriptGivesPicksMovesAndKeys) {
    open_with_script(
        "# a comment\n"
        "move 5 6\n"
        "pick 10 20\n"
        "pick 30 40 right\n"
        "pick 1 2 middle\n"
        "key x\n"
        "key ENTER\nkey LF\nkey BS\nkey DEL\nkey CTRL-U\nkey ESC\nkey SPACE\n"
        "type a b\n");
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.kind, RAS_EVENT_MOVE);
    EXPECT_EQ(ev.x, 5);
    EXPECT_EQ(ev.y, 6);
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.kind, RAS_EVENT_BUTTON);
    EXPECT_EQ(ev.buttons, RAS_BUTTON_LEFT);
    EXPECT_EQ(ev.x, 10);
    EXPECT_EQ(ev.y, 20);
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.buttons, RAS_BUTTON_RIGHT);
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.buttons, RAS_BUTTON_MIDDLE);
    const int keys[] = {'x', 13, 10, 8, 127, 21, 27, 32, 'a', ' ', 'b', 13};
    for (int key : keys) {
        ASSERT_TRUE(ras_wait_event(&ev, -1));
        EXPECT_EQ(ev.kind, RAS_EVENT_KEY);
        EXPECT_EQ(ev.key, key);
        EXPECT_EQ(ev.x, 1);   // keys come at the pointer
    }
}

// The loop log counts every event taken, polled ones too; "close" is the window's close box.
TEST_F(RasterTest, CloseLineAndLoopLogCountTheEventsTaken) {
    env_.set("CAE_LOOP_LOG", dir_.file("loop.log"));
    open_with_script("key a\nclose\nwait 0\npick 3 4\n");
    ras_note_command_loop();
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.kind, RAS_EVENT_QUIT);
    ras_note_command_loop();
    ASSERT_TRUE(ras_poll_event(&ev));
    EXPECT_EQ(ev.kind, RAS_EVENT_BUTTON);
    EXPECT_EQ(ras_events_taken(), 3);
    ras_note_command_loop();
    EXPECT_EQ(testutil::read_file(dir_.file("loop.log")), "command loop 0\ncommand loop 2\ncommand loop 3\n");
    env_.unset("CAE_LOOP_LOG");
    ras_note_command_loop();   // without the variable nothing is written anywhere
    EXPECT_EQ(testutil::read_file(dir_.file("loop.log")), "command loop 0\ncommand loop 2\ncommand loop 3\n");
}

TEST_F(RasterTest, WaitsMoveTheVirtualClock) {
    open_with_script("pick 1 1\nwait 100\npick 2 2 right\nwait 300\nkey a\n");
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ras_clock_ms(), 0);
    // The right button comes 100 ms later: not there yet.
    EXPECT_FALSE(ras_peek_event(&ev));
    ras_sleep_ms(200);
    ASSERT_TRUE(ras_peek_event(&ev));
    EXPECT_EQ(ev.buttons, RAS_BUTTON_RIGHT);
    ASSERT_TRUE(ras_poll_event(&ev));
    EXPECT_EQ(ras_clock_ms(), 200);
    // The key is 300 ms after the right button was taken; a 200 ms wait times out.
    EXPECT_FALSE(ras_wait_event(&ev, 200));
    EXPECT_EQ(ras_clock_ms(), 400);
    EXPECT_TRUE(ras_key_waiting());
    ASSERT_TRUE(ras_wait_event(&ev, 200));
    EXPECT_EQ(ev.key, 'a');
    EXPECT_EQ(ras_clock_ms(), 500);
}

TEST_F(RasterTest, EndOfTheScriptEndsTheProgramThroughPlatExit) {
    open_with_script("key a\n");
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    testing::internal::CaptureStderr();
    std::optional<int> code = testutil::run_until_exit([] {
        RasEvent next;
        ras_wait_event(&next, -1);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "input script ended\n");
    EXPECT_EQ(code, 3);
}

TEST_F(RasterTest, PlatformSleepsMoveTheVirtualClockWhileTheDisplayIsOpen) {
    open_with_script("key a\n");
    plat_sleep_ms(3000000000LL);   // more than an int of milliseconds
    EXPECT_EQ(ras_clock_ms(), 3000000000LL);
    ras_close();
    // Closed, the display no longer serves the platform's sleeps: a short real one.
    int64_t start = plat_monotonic_ms();
    plat_sleep_ms(20);
    EXPECT_GE(plat_monotonic_ms() - start, 20);
}

TEST_F(RasterTest, SnapWaitsUntilTheProgramWaits) {
    std::string shot = dir_.file("s.png");
    open_with_script("key a\nsnap " + shot + "\nkey b\n");
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    // A look-ahead does not pass the snap line.
    EXPECT_FALSE(ras_peek_event(&ev));
    EXPECT_FALSE(ras_key_waiting());
    EXPECT_FALSE(testutil::file_exists(shot));
    ras_set_colour(1);
    ras_set_pixel(3, 3);
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.key, 'b');
    EXPECT_TRUE(testutil::file_exists(shot));
}

TEST_F(RasterTest, BadScriptLinesAreReportedAndSkipped) {
    testing::internal::CaptureStderr();
    open_with_script("pick 1\nkey NOSUCHKEY\nfly 3 4\nkey z\n");
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ev.key, 'z');
    EXPECT_NE(err.find("line 1"), std::string::npos);
    EXPECT_NE(err.find("line 2"), std::string::npos);
    EXPECT_NE(err.find("line 3"), std::string::npos);
}

TEST_F(RasterTest, EndOfScriptEndsTheProgramWithCode3) {
    EXPECT_EXIT(
        {
            open_with_script("key a\n");
            RasEvent ev;
            ras_wait_event(&ev, -1);
            ras_wait_event(&ev, 200);
        },
        testing::ExitedWithCode(3), "input script ended");
}

TEST_F(RasterTest, PointerStaysInsideTheConfinementBox) {
    open_with_script("move 500 500\nmove 5 5\n");
    ras_confine_pointer(100, 100, 200, 200);
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.x, 200);
    EXPECT_EQ(ev.y, 200);
    ras_confine_pointer_screen();
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.x, 5);
    ras_warp_pointer(7, 8);
    int x, y, b;
    ras_pointer(&x, &y, &b);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(b, 0);
}

// The close box: the first close is an input and a request the command loop takes once; a
// second one before the loop waits again ends the program at once with code 0; once the loop
// has waited, a close is a request again.
TEST_F(RasterTest, ASecondCloseEndsTheProgramUnlessTheCommandLoopWaitedBetween) {
    open_with_script("close\nkey a\nclose\nclose\n");
    EXPECT_FALSE(ras_take_close_request());
    RasEvent ev;
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.kind, RAS_EVENT_QUIT);
    EXPECT_TRUE(ras_take_close_request());
    EXPECT_FALSE(ras_take_close_request()) << "a close is reported once";
    ras_note_command_loop();   // EXIT was abandoned: the loop waits again
    ASSERT_TRUE(ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.key, 'a');
    ASSERT_TRUE(ras_poll_event(&ev) || ras_wait_event(&ev, -1));
    EXPECT_EQ(ev.kind, RAS_EVENT_QUIT);
    EXPECT_TRUE(ras_take_close_request());
    testing::internal::CaptureStderr();
    std::optional<int> code = testutil::run_until_exit([] {
        RasEvent next;
        ras_wait_event(&next, -1);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "window closed again: the program ends without saving\n");
    EXPECT_EQ(code, 0);
}

// The title comes from the program's source when the display opens and each time the
// command loop waits, so that it follows the design the program works on.
namespace title_source {
std::string g_design;
void title(char* out, size_t cap) { std::snprintf(out, cap, "editor - %s", g_design.c_str()); }
}  // namespace title_source

TEST_F(RasterTest, TheTitleFollowsTheProgramsSourceAtEachWaitOfTheCommandLoop) {
    title_source::g_design = "first";
    ras_set_title_source(title_source::title);
    open_with_script("key a\n");
    EXPECT_STREQ(ras_title(), "editor - first");
    title_source::g_design = "second";
    EXPECT_STREQ(ras_title(), "editor - first") << "asked only when the loop waits";
    ras_note_command_loop();
    EXPECT_STREQ(ras_title(), "editor - second");
    ras_set_title("fixed");
    EXPECT_STREQ(ras_title(), "fixed");
}

// Shrinking keeps what is one pixel wide: each case draws on a background of 0 and names a
// target pixel of every column (vertical line) or row (horizontal line) the mark must reach.
TEST(RasterShrink, OnePixelLinesAndDotsSurviveEveryScale) {
    struct Case {
        const char* what;
        int sw, sh, dw, dh;
        bool vertical;     // a vertical line at source column `at`, else a horizontal one at row `at`
        int at;
    };
    const Case cases[] = {
        {"1024 to 800 across, a line on an odd column", 1024, 768, 800, 600, true, 513},
        {"1024 to 800, a line on an even column", 1024, 768, 800, 600, true, 514},
        {"768 to 600 up, a row that nearest-neighbour skips", 1024, 768, 800, 600, false, 383},
        {"a third of the size", 90, 90, 30, 30, true, 44},
        {"a third of the size, horizontal", 90, 90, 30, 30, false, 1},
        {"the last column", 1024, 768, 800, 600, true, 1023},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src(static_cast<size_t>(c.sw) * c.sh, 0), dst(static_cast<size_t>(c.dw) * c.dh, 9);
        for (int i = 0; i < (c.vertical ? c.sh : c.sw); ++i) {
            int x = c.vertical ? c.at : i, y = c.vertical ? i : c.at;
            src[static_cast<size_t>(y) * c.sw + x] = 7;
        }
        ras_shrink_indices(src.data(), c.sw, c.sh, dst.data(), c.dw, c.dh);
        int lines = 0;   // target columns (rows) holding the mark on every target row (column)
        for (int k = 0; k < (c.vertical ? c.dw : c.dh); ++k) {
            bool whole = true;
            for (int i = 0; i < (c.vertical ? c.dh : c.dw); ++i) {
                int x = c.vertical ? k : i, y = c.vertical ? i : k;
                if (dst[static_cast<size_t>(y) * c.dw + x] != 7) whole = false;
            }
            if (whole) ++lines;
        }
        EXPECT_EQ(lines, 1) << c.what;
        long background = std::count(dst.begin(), dst.end(), 0);
        EXPECT_EQ(background, static_cast<long>(dst.size()) - (c.vertical ? c.dh : c.dw)) << c.what;
    }
}

TEST(RasterShrink, AreasKeepTheirColourAndTheSameSizeIsACopy) {
    // Left half 3, right half 5, a dot of 2 in the right half.
    const int sw = 40, sh = 30;
    std::vector<uint8_t> src(static_cast<size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) src[static_cast<size_t>(y) * sw + x] = x < 20 ? 3 : 5;
    src[static_cast<size_t>(10) * sw + 31] = 2;
    std::vector<uint8_t> same(src.size());
    ras_shrink_indices(src.data(), sw, sh, same.data(), sw, sh);
    EXPECT_EQ(same, src);
    std::vector<uint8_t> half(static_cast<size_t>(sw / 2) * (sh / 2));
    ras_shrink_indices(src.data(), sw, sh, half.data(), sw / 2, sh / 2);
    EXPECT_EQ(half[static_cast<size_t>(5) * (sw / 2) + 15], 2) << "the dot stays";
    EXPECT_EQ(std::count(half.begin(), half.end(), 2), 1);
    EXPECT_EQ(half[static_cast<size_t>(0) * (sw / 2) + 2], 3);
    EXPECT_EQ(half[static_cast<size_t>(14) * (sw / 2) + 18], 5);
    // The edge between the areas is one column of one colour or the other, nowhere else.
    for (int y = 0; y < sh / 2; ++y)
        for (int x = 0; x < sw / 2; ++x) {
            uint8_t v = half[static_cast<size_t>(y) * (sw / 2) + x];
            if (x < 9) {
                EXPECT_EQ(v, 3) << x << "," << y;
            }
            if (x > 10 && !(x == 15 && y == 5)) {
                EXPECT_EQ(v, 5) << x << "," << y;
            }
        }
}

}  // namespace
