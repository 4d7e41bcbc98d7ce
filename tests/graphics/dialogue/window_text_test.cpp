// The dialogue window's lines on the display: written in the window's own size, whatever
// text the program drew before.
#include <gtest/gtest.h>

#include "dialogue_support.h"
#include "graphics/gk.h"
#include "graphics/tw.h"

namespace {

// Lit pixels in a box of device pixels (inclusive).
int lit(const dlgtest::Display& d, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            if (d.pixel(x, y) != 0) ++n;
    return n;
}

TEST(DialogueWindowText, LinesStayInsideTheFrameAfterALargeTurnedText) {
    dlgtest::Display d;
    tw_show(1);
    // A program's last text: 77 pixels high and turned upright.
    gk_select_transformation(0);
    gk_set_text_precision(0);
    gk_set_text_size(0.075, 1.0, 0.0, 90);
    tw_print("\nWWWWWWWWWW", 1);
    // The frame: left 4, bottom 673, three lines of 20 pixels and a small margin up to
    // about 736; ten characters of 8 pixels.
    EXPECT_GT(lit(d, 6, 674, 100, 733), 40) << "the line is written";
    EXPECT_EQ(lit(d, 0, 745, 300, 767), 0) << "nothing above the frame";
    EXPECT_EQ(lit(d, 110, 660, 300, 767), 0) << "nothing right of the frame";
}

}  // namespace
