// Scripted locator and line input: the keys of the buttons, world points by input priority,
// line editing and over-long lines, and the journal seam.

#include <cmath>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics_fixture.h"
#include "testutil/png_read.h"

namespace {

class InputTest : public GraphicsTest {
protected:
    void open_with(const std::string& input) {
        script(input);
        open_display();
        two_transformations();
        gk_select_transformation(1);
    }

    static int locate(int* t, double* x, double* y) {
        *t = -1;
        *x = *y = 0;
        return gk_request_locator(t, x, y);
    }
};

TEST_F(InputTest, ButtonsGiveTheirKeys) {
    open_with(
        "pick 100 100 left\n"
        "pick 100 100 right\n"
        "pick 100 100 middle\n"
        "# left, then right 100 ms later: both within 200 ms\n"
        "pick 100 100 left\nwait 100\npick 100 100 right\n"
        "# left, then right 300 ms later: two picks\n"
        "pick 100 100 left\nwait 300\npick 100 100 right\n"
        "key A\n");
    const int expected[] = {'1', '3', '2', '2', '1', '3', 'A'};
    for (int key : expected) {
        int t;
        double x, y;
        EXPECT_EQ(locate(&t, &x, &y), key);
    }
}

// The middle button is '2' whatever follows, so it is answered without the look for a chord
// that a left or right button gets: a left pick 100 ms later is a pick of its own.
TEST_F(InputTest, TheMiddleButtonIsAnsweredAtOnce) {
    open_with("pick 100 100 middle\nwait 100\npick 100 100 left\nwait 300\nkey A\n");
    int t;
    double x, y;
    EXPECT_EQ(locate(&t, &x, &y), '2');
    EXPECT_EQ(ras_clock_ms(), 0) << "no second look 200 ms later";
    EXPECT_EQ(locate(&t, &x, &y), '1');
    EXPECT_EQ(ras_clock_ms(), 300) << "the left button's second look";
    EXPECT_EQ(locate(&t, &x, &y), 'A');
}

// A close of the window while a line is typed ends the line empty (the typing is dropped)
// and leaves the close for the command loop.
TEST_F(InputTest, ACloseWhileALineIsTypedEndsItEmpty) {
    open_with("key a\nkey b\nclose\ntype next\n");
    char buf[81];
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(tw_line_text(0), "Name = ");
    EXPECT_TRUE(ras_take_close_request());
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE), 4);
    EXPECT_STREQ(buf, "next");
}

TEST_F(InputTest, PointsGoToTheTransformationOfHighestPriority) {
    open_with("pick 614 409\npick 100 100\npick 614 409\n");
    int t;
    double x, y;
    // Transformation 2 was made last, so it comes first; the point lies in both viewports.
    // NDC (614 / 1023, 409 * 0.75 / 767) in 2: ((ndc - 0.5) / 0.025, (ndc - 0.25) / 0.025).
    ASSERT_EQ(locate(&t, &x, &y), '1');
    EXPECT_EQ(t, 2);
    EXPECT_NEAR(x, (614.0 / 1023 - 0.5) / 0.025, 1e-3);
    EXPECT_NEAR(y, (409.0 * 0.75 / 767 - 0.25) / 0.025, 1e-3);
    ASSERT_EQ(locate(&t, &x, &y), '1');
    EXPECT_EQ(t, 1);
    EXPECT_NEAR(x, 100, 1e-3);
    EXPECT_NEAR(y, 100, 1e-3);
    gk_set_input_priority(1, -1, 1);
    ASSERT_EQ(locate(&t, &x, &y), '1');
    EXPECT_EQ(t, 1);
    EXPECT_NEAR(x, 614, 1e-3);
    EXPECT_NEAR(y, 409, 1e-3);
}

TEST_F(InputTest, CursorStartsAtTheGivenPointAndStaysInTheDeviceClipBox) {
    open_with("key x\nmove 1000 700\nkey y\n");
    int t = 2;
    double x = 4, y = 6;   // device (613.8, 409.07)
    ASSERT_EQ(gk_request_locator(&t, &x, &y), 'x');
    EXPECT_EQ(t, 2);
    EXPECT_NEAR(x, (614.0 / 1023 - 0.5) / 0.025, 1e-3);
    const float box[] = {0, 0, 5, 5};
    gk_select_transformation(2);
    gk_set_device_clip(1, box);
    t = -1;
    ASSERT_EQ(gk_request_locator(&t, &x, &y), 'y');
    // The move to (1000, 700) stops at the box's corner: world (5, 5).
    EXPECT_EQ(t, 2);
    EXPECT_NEAR(x, 5, 0.05);
    EXPECT_NEAR(y, 5, 0.05);
}

TEST_F(InputTest, LineEditingKeys) {
    open_with(
        "key a\nkey b\nkey c\nkey BS\nkey ENTER\n"
        "key a\nkey b\nkey c\nkey DEL\nkey DEL\nkey LF\n"
        "key x\nkey y\nkey CTRL-U\nkey z\nkey ENTER\n"
        "type   padded  \n");
    char buf[81];
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE), 2);
    EXPECT_STREQ(buf, "ab");
    tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE);
    EXPECT_STREQ(buf, "a");
    tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE);
    EXPECT_STREQ(buf, "z");
    EXPECT_STREQ(tw_line_text(0), "Name = z");   // the echo follows the prompt
    tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_BOTH);
    EXPECT_STREQ(buf, "padded");
}

TEST_F(InputTest, EightyOneCharactersAreTooLong) {
    std::string eighty(80, 'x');
    open_with("type " + eighty + "y\ntype short\ntype " + eighty + "\n");
    char buf[81];
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nText = ", TEXT_TRIM_NONE), 5);
    EXPECT_STREQ(buf, "short");
    // The window shows the refusal and the prompt again, then the accepted line.
    EXPECT_STREQ(tw_line_text(0), "Text = short");
    EXPECT_STREQ(tw_line_text(1), "Too long input line!");
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nText = ", TEXT_TRIM_NONE), 80);
}

TEST_F(InputTest, ShortBufferRefusesLongerLines) {
    open_with("type abcdef\ntype abcde\n");
    char buf[6];
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nCode = ", TEXT_TRIM_NONE), 5);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_STREQ(tw_line_text(1), "Too long input line!");
}

TEST_F(InputTest, EndOfScriptEndsTheProgram) {
    auto run = [this] {
        open_with("key a\n");
        int t;
        double x, y;
        locate(&t, &x, &y);
        locate(&t, &x, &y);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "input script ended");
}

// The journal seam: what reaches the recording hooks, and replay through the hooks.
struct Journal {
    std::vector<std::string> records;
    std::vector<std::string> replay_lines;
    std::vector<int> replay_keys;
};
Journal g_journal;

void record_locator(int t, int key, double x, double y) {
    char line[80];
    std::snprintf(line, sizeof line, "%d %d %.1f %.1f", t, key, x, y);
    g_journal.records.push_back(line);
}
void record_line(const char* line) { g_journal.records.push_back(std::string("line ") + line); }
void record_key(int key) { g_journal.records.push_back("key " + std::to_string(key)); }
bool replay_line(std::string* line) {
    if (g_journal.replay_lines.empty()) return false;
    *line = g_journal.replay_lines.front();
    g_journal.replay_lines.erase(g_journal.replay_lines.begin());
    return true;
}
bool replay_key(int* key) {
    if (g_journal.replay_keys.empty()) return false;
    *key = g_journal.replay_keys.front();
    g_journal.replay_keys.erase(g_journal.replay_keys.begin());
    return true;
}

class JournalTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        g_journal = Journal();
        gk_state().journal = GkJournalHooks{record_locator, record_line, record_key, nullptr, replay_line, replay_key};
    }
};

TEST_F(JournalTest, EveryInputReachesTheHookWithKeysBelow33AsThemselves) {
    open_with("pick 100 100\nkey ENTER\nkey ESC\ntype hello\n");
    int t;
    double x, y;
    locate(&t, &x, &y);
    locate(&t, &x, &y);
    EXPECT_EQ(tw_read_key(), 27);
    char buf[81];
    tw_read_line(buf, sizeof buf, "\n? ", TEXT_TRIM_NONE);
    const std::vector<std::string> expected = {"1 49 100.0 100.0", "1 13 100.0 100.0", "key 27", "line hello"};
    EXPECT_EQ(g_journal.records, expected);
}

TEST_F(JournalTest, DelayAnswerIsJournalledAndTheLocatorAsksAgain) {
    open_with("key D\ntype 2.5\npick 100 100\n");
    int t;
    double x, y;
    EXPECT_EQ(locate(&t, &x, &y), '1');
    // The answer itself is not journalled as a line.
    const std::vector<std::string> expected = {"-1 68 2.5 0.0", "1 49 100.0 100.0"};
    EXPECT_EQ(g_journal.records, expected);
}

TEST_F(JournalTest, ReplayedLineLongerThanItsBufferEndsTheReplayIntoLiveInput) {
    open_with("type live\n");
    g_journal.replay_lines = {"fits  ", "toolongline", "never"};
    gk_state().journal_mode = GK_JOURNAL_REPLAY;
    char buf[6];
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE), 4);
    EXPECT_STREQ(buf, "fits");   // trailing blanks removed
    // The line that does not fit ends the replay with a message; the line is typed, and
    // recorded.
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE), 4);
    EXPECT_STREQ(buf, "live");
    EXPECT_EQ(gk_state().journal_mode, GK_JOURNAL_LIVE);
    EXPECT_NE(std::string(tw_line_text(1)).find("the restore ends here"), std::string::npos) << tw_line_text(1);
    EXPECT_EQ(g_journal.records, std::vector<std::string>{"line live"});
}

}  // namespace

namespace {

using EchoReviewTest = InputTest;

TEST_F(EchoReviewTest, PolylineEchoTooLongForItsCountIsRefused) {
    open_with("key a\n");
    std::vector<float> xs(40000, 1.0f), ys(40000, 2.0f);
    gk_echo_polyline(1, 40000, xs.data(), ys.data());
    EXPECT_TRUE(ring_is_empty(gk_state().echoes));
    int t = -1;
    double x = 0, y = 0;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), 'a');
}

}  // namespace

namespace {

// RGB of device pixel (x, y) of a 1024 x 768 PNG (origin lower left).
std::vector<int> png_pixel(const std::string& path, int x, int y) {
    return testutil::screen_rgb(testutil::read_png_rgb(path), x, y);
}

TEST_F(EchoReviewTest, EchoFollowsTheCursorAndLeavesNothingBehind) {
    std::string shot = dir_.file("echo.png");
    open_with("move 300 300\nsnap " + shot + "\nkey a\n");
    gk_set_line_colour(1);   // white through the palette
    gk_set_fill_colour(2);
    gk_fill_box(0, 0, 1023, 767);
    std::vector<uint8_t> before = screen();
    // A polyline of offsets from the cursor (world units are pixels under transformation 1)
    // and a rubber band from (100, 300).
    const float ex[] = {0, 10}, ey[] = {0, 0};
    gk_echo_polyline(1, 2, ex, ey);
    const float fx[] = {0, 0}, fy[] = {0, 20};
    gk_echo_polyline(1, 2, fx, fy);
    gk_echo_rubber_band(1, 100, 300);
    int t = -1;
    double x = 0, y = 0;
    ASSERT_EQ(gk_request_locator(&t, &x, &y), 'a');
    EXPECT_EQ(screen(), before);   // drawn in XOR and taken away again
    // While the locator waited, red (entry 2) ^ white (entry 1) is entry 3, green.
    const std::vector<int> green = {0, 255, 0}, red = {255, 0, 0};
    EXPECT_EQ(png_pixel(shot, 305, 300), green);   // the first polyline
    EXPECT_EQ(png_pixel(shot, 300, 310), green);   // the second
    EXPECT_EQ(png_pixel(shot, 200, 300), green);   // the rubber band
    EXPECT_EQ(png_pixel(shot, 305, 310), red);
    // Switched off, the polyline attached last goes first.
    gk_echo_polyline(0, 0, nullptr, nullptr);
    EchoItem* left = ring_first_as<EchoItem>(gk_state().echoes);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->kind, ECHO_POLYLINE);
    EXPECT_FLOAT_EQ(left->world_x[1], 10.0f);
    gk_echo_polyline(0, 0, nullptr, nullptr);
    gk_echo_rubber_band(0, 0, 0);
    EXPECT_TRUE(ring_is_empty(gk_state().echoes));
}

TEST_F(EchoReviewTest, SelectingATransformationUnsetsTheTextSizes) {
    open_with("");
    gk_set_text_size(10, 1, 2, 0);
    EXPECT_NE(gk_display_description()->char_height, -999.0f);
    gk_select_transformation(2);
    EXPECT_EQ(gk_display_description()->char_height, -999.0f);
    EXPECT_EQ(gk_display_description()->char_width, -999.0f);
    EXPECT_EQ(gk_display_description()->char_spacing, -999.0f);
}

}  // namespace

namespace {

using ClosedDisplayTest = InputTest;

TEST_F(ClosedDisplayTest, InputAfterTheDisplayClosedEndsAtOnce) {
    open_with("key a\n");
    gk_close_workstation("FLASH");
    ASSERT_FALSE(ras_is_open());
    int t = -1;
    double x = 0, y = 0;
    EXPECT_EQ(gk_request_locator(&t, &x, &y), 0);   // cancelled
    EXPECT_EQ(tw_read_key(), 27);
    char buf[81] = "old";
    EXPECT_EQ(tw_read_line(buf, sizeof buf, "\nName = ", TEXT_TRIM_NONE), 0);
    EXPECT_STREQ(buf, "");
}

}  // namespace
