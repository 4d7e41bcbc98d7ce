// The dialogue window: printing, wrapping and scrolling by picks in its frame.
#include <cstring>
#include <string>

#include "graphics_fixture.h"

namespace {

class DialogueTest : public GraphicsTest {
protected:
    void open_with(const std::string& input) {
        script(input);
        open_display();
    }
    static std::string first_shown() { return tw_window().first_shown->text; }
};

TEST_F(DialogueTest, PrintStartsLinesAndWrapsLongMessages) {
    open_with("");
    tw_print("\nYou missed.", 1);
    EXPECT_STREQ(tw_line_text(0), "You missed.");
    tw_set_line_length(60);
    std::string hundred(100, 'm');
    tw_print(("\n" + hundred).c_str(), 1);
    EXPECT_EQ(std::string(tw_line_text(1)), std::string(60, 'm'));
    EXPECT_EQ(std::string(tw_line_text(0)), std::string(40, 'm'));
    EXPECT_STREQ(tw_line_text(2), "You missed.");
}

TEST_F(DialogueTest, PicksInTheFrameScrollTheShownLines) {
    // The frame: left 4 (0.004 NDC), bottom 673 (0.6582393), three lines of 20 pixels and
    // a margin of 3 up to 736; the top third starts at 716, the bottom third ends below 695.
    open_with("pick 10 730\npick 10 730\npick 10 730\npick 10 680\npick 10 705\npick 500 100\n");
    for (int i = 1; i <= 8; ++i) tw_print(("\nL" + std::to_string(i)).c_str(), 1);
    tw_show(1);
    EXPECT_EQ(first_shown(), "L6");
    int t = -1;
    double x = 0, y = 0;
    // The scrolling picks are consumed; the locator goes on to the pick outside.
    gk_state().journal = GkJournalHooks{};
    EXPECT_EQ(gk_request_locator(&t, &x, &y), '1');
    EXPECT_EQ(t, 0);
    EXPECT_NEAR(x, 500.0 / 1023, 1e-6);
    // Two lines back per pick, never past the oldest line kept (an empty first line and L1..L8).
    // Up, up, up (stopped at the oldest), down, then the middle: the newest again.
    EXPECT_EQ(first_shown(), "L6");
}

TEST_F(DialogueTest, ScrollingStepsStopAtTheOldestLine) {
    // Each scrolling pick is followed by a key typed away from the frame, which ends the wait.
    std::string away = "move 500 100\nkey a\n";
    open_with("pick 10 730\n" + away + "pick 10 730\n" + away + "pick 10 730\n" + away + "pick 10 680\n" + away);
    for (int i = 1; i <= 8; ++i) tw_print(("\nL" + std::to_string(i)).c_str(), 1);
    tw_show(1);
    const char* expected[] = {"L4", "L2", "", "L2"};
    for (const char* e : expected) {
        int t = -1;
        double x = 0, y = 0;
        EXPECT_EQ(gk_request_locator(&t, &x, &y), 'a');
        EXPECT_EQ(first_shown(), e);
    }
}

// Only picks scroll: a key typed while the cursor rests over the frame (a yes/no question
// shown there answered with Y) is the input, and the shown lines stay.
TEST_F(DialogueTest, KeysOverTheFrameAreInput) {
    open_with("move 10 730\nkey Y\nmove 10 680\nkey n\n");
    for (int i = 1; i <= 8; ++i) tw_print(("\nL" + std::to_string(i)).c_str(), 1);
    tw_show(1);
    for (int expected : {'Y', 'n'}) {
        int t = -1;
        double x = 0, y = 0;
        EXPECT_EQ(gk_request_locator(&t, &x, &y), expected);
        EXPECT_EQ(first_shown(), "L6");
    }
}

}  // namespace
