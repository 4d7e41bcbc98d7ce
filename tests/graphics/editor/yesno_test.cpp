// The yes/no box: keys, picks on and between the buttons, the buttons argument, other views and
// text sizes, and questions that end because input ended.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor_screen.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"
#include "platform/raster/raster.h"

namespace {

using namespace edtest;

const char kQuestion[] = "Report file = temp.rpt";   // 22 characters
constexpr double kX = 100, kY = 1950;                 // in the message strip (view 3)

// The defaults: text height 35, expansion 0.9, spacing 8 (the menus' size); question in colour
// 1, YES 3, NO 2; a background of its own so that the box shows on a cleared screen.
YesNoStyle strip_style() {
    YesNoStyle s;
    s.background_colour = 9;
    return s;
}

double centre(const double* box, int axis) { return (box[axis] + box[axis + 2]) / 2; }

TEST(YesNo, LayoutInCharacterCells) {
    // cw = 35 x 0.5454545 x 0.9 + 8 = 25.1818; n = 22 (a leading line feed takes no room).
    YesNoLayout l;
    yn_layout(strip_style(), "\nReport file = temp.rpt", kX, kY, &l);
    const double cw = 35 * 0.5454545 * 0.9 + 8;
    EXPECT_NEAR(l.cell, cw, 1e-9);
    EXPECT_NEAR(l.yes[0], 100 + 24 * cw, 1e-6);
    EXPECT_NEAR(l.yes[2], 100 + 29 * cw, 1e-6);
    EXPECT_NEAR(l.no[0], 100 + 31 * cw, 1e-6);
    EXPECT_NEAR(l.no[2], 100 + 36 * cw, 1e-6);
    EXPECT_NEAR(l.yes[1], 1950 - 17.5, 1e-9);
    EXPECT_NEAR(l.yes[3], 1950 + 52.5, 1e-9);
    EXPECT_NEAR(l.box[0], 100 - cw, 1e-6);
    EXPECT_NEAR(l.box[2], 100 + 37 * cw, 1e-6);
}

struct KeyCase {
    const char* script;
    int answer;
    int bells;
};

TEST(YesNo, Keys) {
    const KeyCase cases[] = {
        {"key y\n", YN_YES, 0},
        {"key Y\n", YN_YES, 0},
        {"key n\n", YN_NO, 0},
        {"key N\n", YN_NO, 0},
        {"key x\nkey ENTER\nkey 7\nkey y\n", YN_YES, 3},
        {"type hello\nkey n\n", YN_NO, 6},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.script);
        EditorScreen screen(c.script);
        BellCounter bells;
        int answer = yn_ask(strip_style(), kStripView, kQuestion, kX, kY, 0);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(bells.count(), c.bells);
        EXPECT_FALSE(gk_segment_exists(strip_style().segment)) << "the box is gone";
    }
}

struct PickCase {
    const char* what;
    double x, y;       // world point of the strip
    const char* then;  // further script
    int answer;
    int bells;
};

TEST(YesNo, Picks) {
    YesNoLayout l;
    yn_layout(strip_style(), kQuestion, kX, kY, &l);
    const double gap = (l.yes[2] + l.no[0]) / 2;
    const PickCase cases[] = {
        {"on YES", centre(l.yes, 0), centre(l.yes, 1), "", YN_YES, 0},
        {"on NO", centre(l.no, 0), centre(l.no, 1), "", YN_NO, 0},
        {"between the buttons keeps the box", gap, centre(l.yes, 1), "key y\n", YN_YES, 1},
        {"on the question keeps the box", kX + 30, kY + 10, "key n\n", YN_NO, 1},
        {"beside the box", l.box[2] + 200, kY, "key y\n", YN_YES, 1},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        EditorScreen screen(pick(kStripView, c.x, c.y) + c.then);
        BellCounter bells;
        EXPECT_EQ(yn_ask(strip_style(), kStripView, kQuestion, kX, kY, 0), c.answer);
        EXPECT_EQ(bells.count(), c.bells);
    }
}

// Samples pixels while the box is up, then reads as the locator does.
int g_yes_pixel, g_no_pixel;
YesNoLayout g_layout;
int sampling_reader(int* view, double* x, double* y) {
    int dx, dy;
    device_point(kStripView, centre(g_layout.yes, 0), g_layout.yes[1] + 8, &dx, &dy);
    g_yes_pixel = ras_get_pixel(dx, dy);
    device_point(kStripView, centre(g_layout.no, 0), g_layout.no[1] + 8, &dx, &dy);
    g_no_pixel = ras_get_pixel(dx, dy);
    return editor_read_locator(view, x, y);
}

struct ButtonsCase {
    int buttons;
    bool yes_drawn, no_drawn;
    bool pick_no;      // where the pick goes
    int answer;
};

TEST(YesNo, ButtonsArgumentChoosesWhatIsDrawnNotWhatAnswers) {
    YesNoStyle style = strip_style();
    style.read_event = sampling_reader;
    yn_layout(style, kQuestion, kX, kY, &g_layout);
    const ButtonsCase cases[] = {
        {0, true, true, false, YN_YES},
        {1, true, false, true, YN_NO},    // NO not drawn, yet its area answers
        {-1, false, true, false, YN_YES}, // YES not drawn, yet its area answers
    };
    for (const ButtonsCase& c : cases) {
        SCOPED_TRACE(c.buttons);
        const double* target = c.pick_no ? g_layout.no : g_layout.yes;
        EditorScreen screen(pick(kStripView, centre(target, 0), centre(target, 1)));
        // Something under the box, to come back afterwards.
        gk_select_transformation(kStripView);
        gk_set_fill_colour(4);
        gk_fill_box(0, 1909.188, 2700, 2045);
        int dx, dy;
        device_point(kStripView, centre(g_layout.yes, 0), g_layout.yes[1] + 8, &dx, &dy);
        int under = ras_get_pixel(dx, dy);
        EXPECT_EQ(yn_ask(style, kStripView, kQuestion, kX, kY, c.buttons), c.answer);
        EXPECT_EQ(g_yes_pixel == gk_display_colour_entry(style.yes_colour), c.yes_drawn);
        EXPECT_EQ(g_no_pixel == gk_display_colour_entry(style.no_colour), c.no_drawn);
        EXPECT_EQ(ras_get_pixel(dx, dy), under) << "the picture under the box is back";
    }
}

TEST(YesNo, ButtonOutsideTheViewStillAnswers) {
    // Asked high in the strip: the top of the YES button lies above the strip's viewport, so
    // that pick belongs to another view.
    YesNoLayout l;
    yn_layout(strip_style(), kQuestion, kX, 2030, &l);
    ASSERT_GT(l.yes[3], 2045 + 5);
    EditorScreen screen(pick(kStripView, centre(l.yes, 0), 2045 + 5));
    EXPECT_EQ(yn_ask(strip_style(), kStripView, kQuestion, kX, 2030, 0), YN_YES);
}

TEST(YesNo, AskedInTheHelpAreaWithItsOwnTextSize) {
    // The schematic asks in view 20 (window 0..1) with a text height of 0.02.
    YesNoStyle style = strip_style();
    style.text_height = 0.02;
    style.text_spacing = 0.002;
    YesNoLayout l;
    yn_layout(style, "Design = demo", 0.1, 0.4, &l);
    EditorScreen screen(pick(kHelpView, (l.yes[2] + l.no[0]) / 2, centre(l.yes, 1)) +   // between: bell
                        pick(kHelpView, centre(l.no, 0), centre(l.no, 1)));
    BellCounter bells;
    EXPECT_EQ(yn_ask(style, kHelpView, "Design = demo", 0.1, 0.4, 0), YN_NO);
    EXPECT_EQ(bells.count(), 1);
}

TEST(YesNo, CallerStateIsRestored) {
    EditorScreen screen("key y\n");
    gk_select_transformation(kMenuView);
    gk_set_text_size(35, 0.9, 8, 0);
    gk_set_text_colour(6);
    gk_set_fill_colour(7);
    gk_set_clipping(1);
    float clip[4];
    std::copy(gk_state().clip_box, gk_state().clip_box + 4, clip);
    EXPECT_EQ(yn_ask(strip_style(), kStripView, kQuestion, kX, kY, 0), YN_YES);
    const KernelState& k = gk_state();
    EXPECT_EQ(k.current_transformation->number, kMenuView);
    EXPECT_EQ(k.text_colour, 6);
    EXPECT_EQ(k.fill_colour, 7);
    EXPECT_EQ(k.clipping, 1);
    EXPECT_DOUBLE_EQ(k.char_height, 35);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(k.clip_box[i], clip[i]);
}

int g_ended_reads = 0;
int key_then_cancel(int* view, double* x, double* y) {
    ++g_ended_reads;
    if (g_ended_reads == 1) {
        int key = editor_read_locator(view, x, y);
        return key;
    }
    return 0;
}

TEST(YesNo, CancelledLocatorAnswersNo) {
    EditorScreen screen("key x\n");
    YesNoStyle style = strip_style();
    style.read_event = key_then_cancel;
    g_ended_reads = 0;
    BellCounter bells;
    EXPECT_EQ(yn_ask(style, kStripView, kQuestion, kX, kY, 0), YN_NO);
    EXPECT_EQ(g_ended_reads, 2) << "one key rang, then the cancel ended the question";
    EXPECT_EQ(bells.count(), 1);
}

TEST(YesNo, ClosedDisplayAnswersNo) {
    EditorScreen screen;
    ras_close();
    EXPECT_EQ(yn_ask(strip_style(), kStripView, kQuestion, kX, kY, 0), YN_NO);
    EXPECT_FALSE(gk_segment_exists(strip_style().segment));
}

}  // namespace

namespace {

// The device pixels the README gives for this question.
TEST(YesNo, ReadmeButtonPixels) {
    {
        EditorScreen screen("pick 245 687\n");
        EXPECT_EQ(yn_ask(strip_style(), kStripView, kQuestion, kX, kY, 0), YN_YES);
    }
    {
        EditorScreen screen("pick 300 687\n");
        EXPECT_EQ(yn_ask(strip_style(), kStripView, kQuestion, kX, kY, 0), YN_NO);
    }
}

}  // namespace
