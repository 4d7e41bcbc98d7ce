// The timing diagram's geometry as tables: rows and their pitch, the clamped lower edge,
// tick steps and their labels, the axis with its scale mark, bus value texts, the choice of
// a picked transition, and the windows that typed, picked and panned input give.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resgeom.h"

namespace {

struct LayoutCase {
    int n;
    bool user_set;
    int32_t bottom;
    int32_t want_bottom;
    int32_t want_pitch;
};

TEST(ResGeom, RowLayout) {
    const LayoutCase cases[] = {
        // 3 rows, no edge set: B = 2920 - 480 - 80, P = 80.
        {3, false, 0, 2360, 80},
        {1, false, 0, 2680, 80},
        {13, false, 0, 2920 - 160 * 13 - 80, 80},
        // From 14 rows the edge is 600; from 15 the pitch shrinks: 20 rows give 2320 / 41.
        {14, false, 0, 600, 80},
        {15, false, 0, 600, 2320 / 31},
        {20, false, 0, 600, 56},
        // An edge set by the user: the smaller of 80 and (2920 - B) / (2n + 1).
        {3, true, 942, 942, 80},
        {12, true, 942, 942, (2920 - 942) / 25},
        // An edge below 600 or in the diagram's top is held within 600 .. 2840; the pitch
        // never drops below 1.
        {3, true, 100, 600, 80},
        {3, true, 3000, 2840, 80 / 7},
        {200, true, 2840, 2840, 1},
        {5000, false, 0, 600, 1},
    };
    for (const LayoutCase& c : cases) {
        ResLayout l = resgeom_layout(c.n, c.user_set, c.bottom);
        EXPECT_EQ(l.bottom, c.want_bottom) << c.n << " " << c.bottom;
        EXPECT_EQ(l.pitch, c.want_pitch) << c.n << " " << c.bottom;
    }
}

TEST(ResGeom, RowsStandFromTheTopAndNoneIsShownBelowTheEdge) {
    ResLayout l = resgeom_layout(3, false, 0);
    EXPECT_EQ(resgeom_row_base(l, 1), 2760);
    EXPECT_EQ(resgeom_row_base(l, 2), 2600);
    EXPECT_EQ(resgeom_row_base(l, 3), 2440);
    // Row hits: base <= y <= base + P, the first from the top.
    EXPECT_EQ(resgeom_row_at(l, 3, 2760), 1);
    EXPECT_EQ(resgeom_row_at(l, 3, 2840), 1);
    EXPECT_EQ(resgeom_row_at(l, 3, 2841), 0);
    EXPECT_EQ(resgeom_row_at(l, 3, 2700), 0);
    EXPECT_EQ(resgeom_row_at(l, 3, 2520), 3);
    // A user edge high up with many rows: pitch 1 and only the rows above the edge.
    ResLayout tight = resgeom_layout(200, true, 2840);
    EXPECT_TRUE(resgeom_row_shown(tight, 40));    // 2920 - 80 = 2840
    EXPECT_FALSE(resgeom_row_shown(tight, 41));
    EXPECT_EQ(resgeom_row_at(tight, 200, 2700), 0);
}

TEST(ResGeom, NameSizeAndLevels) {
    EXPECT_DOUBLE_EQ(resgeom_name_factor(80), 1.33);
    EXPECT_DOUBLE_EQ(resgeom_name_factor(33), 1.0);
    EXPECT_DOUBLE_EQ(resgeom_level_y(RES_HIGH, 1000, 80), 1080);
    EXPECT_DOUBLE_EQ(resgeom_level_y(RES_Z, 1000, 80), 1040);
    for (uint8_t v : {RES_LOW, RES_X, RES_N}) EXPECT_DOUBLE_EQ(resgeom_level_y(v, 1000, 80), 1000);
}

TEST(ResGeom, TimesAndX) {
    const double shown[2] = {100.0, 600.0};
    EXPECT_DOUBLE_EQ(resgeom_x(100.0, 100.0, 600.0), 340.0);
    EXPECT_DOUBLE_EQ(resgeom_x(600.0, 100.0, 600.0), 3995.0);
    EXPECT_DOUBLE_EQ(resgeom_x(350.0, 100.0, 600.0), 340.0 + 3655.0 / 2);
    // Overview below y 600 (span 1000), diagram at 600 and above; x held within 340 .. 3995.
    EXPECT_DOUBLE_EQ(resgeom_time_at(340.0 + 3655.0 / 4, 300.0, shown, 1000.0), 250.0);
    EXPECT_DOUBLE_EQ(resgeom_time_at(340.0 + 3655.0 / 4, 600.0, shown, 1000.0), 225.0);
    EXPECT_DOUBLE_EQ(resgeom_time_at(0.0, 2000.0, shown, 1000.0), 100.0);
    EXPECT_DOUBLE_EQ(resgeom_time_at(4095.0, 2000.0, shown, 1000.0), 600.0);
}

TEST(ResGeom, TickStepsAndLabels) {
    struct Case {
        double range;
        int64_t step;
        const char* label;
    };
    const Case cases[] = {
        {10, 1, "1 ns"},          {49.9, 1, "1 ns"},          {50, 1, "1 ns"},
        {499, 1, "1 ns"},         {500, 10, "10 ns"},         {1000, 10, "10 ns"},
        {5000, 100, "100 ns"},    {200000, 1000, "1 mms"},    {50000000, 1000000, "1 ms"},
        {499999999, 1000000, "1 ms"}, {500000000, 10000000, "10 ms"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resgeom_tick_step(c.range), c.step) << c.range;
        EXPECT_EQ(resgeom_step_label(c.step), c.label) << c.range;
    }
}

// A window of 0 to 1000 ns over the diagram's width: the step is 10 ns and the scale mark
// spans the ticks at 20 and 30 ns.
TEST(ResGeom, TheAxisOfAThousandNanoseconds) {
    ResAxis a = resgeom_axis(340, 3995, 600, 0, 1000, false, true);
    double x20 = 340 + 20 * 3.655, x30 = 340 + 30 * 3.655;
    ASSERT_GE(a.lines.size(), 4u);
    // The start tick, then the multiples 10, 20, ... alternately up and down.
    EXPECT_DOUBLE_EQ(a.lines[0].x1, 340);
    EXPECT_DOUBLE_EQ(a.lines[0].y2, 625);
    EXPECT_DOUBLE_EQ(a.lines[1].x1, 340 + 10 * 3.655);
    EXPECT_DOUBLE_EQ(a.lines[1].y1, 600);
    EXPECT_DOUBLE_EQ(a.lines[1].y2, 625);
    EXPECT_DOUBLE_EQ(a.lines[2].y1, 625);
    EXPECT_DOUBLE_EQ(a.lines[2].y2, 600);
    // 99 multiples (10 .. 990; 1000 lies at the axis end), the end tick of 32, then the mark.
    ASSERT_EQ(a.lines.size(), 1u + 99 + 1 + 3);
    const ResLine& end = a.lines[100];
    EXPECT_DOUBLE_EQ(end.x1, 3995);
    EXPECT_DOUBLE_EQ(end.y2, 632);
    EXPECT_NEAR(a.lines[101].x1, x20, 1e-9);
    EXPECT_DOUBLE_EQ(a.lines[101].y1, 595);
    EXPECT_DOUBLE_EQ(a.lines[101].y2, 540);
    EXPECT_NEAR(a.lines[102].x1, x30, 1e-9);
    EXPECT_NEAR(a.lines[103].x1, x20, 1e-9);
    EXPECT_NEAR(a.lines[103].x2, x30 + 20, 1e-9);
    EXPECT_DOUBLE_EQ(a.lines[103].y1, 560);
    ASSERT_EQ(a.arrows.size(), 2u);
    EXPECT_EQ(a.arrows[0].direction, RES_LEFT);
    EXPECT_EQ(a.arrows[1].direction, RES_RIGHT);
    EXPECT_EQ(a.label, "10 ns");
    EXPECT_NEAR(a.label_x, x30 + 30, 1e-9);
    EXPECT_DOUBLE_EQ(a.label_y, 535);
    // The overview axis draws its base line first; the upper axis has no mark.
    EXPECT_DOUBLE_EQ(resgeom_axis(340, 3995, 300, 0, 1000, true, true).lines[0].x2, 3995);
    EXPECT_TRUE(resgeom_axis(340, 3995, 2920, 0, 1000, false, false).label.empty());
    // Multiples after a start that is not one: 105 .. 1105 begins at 110.
    ResAxis b = resgeom_axis(340, 3995, 600, 105, 1105, false, false);
    EXPECT_NEAR(b.lines[1].x1, 340 + 5 * 3.655, 1e-9);
}

TEST(ResGeom, ArrowHeads) {
    struct Case {
        ResArrowDirection d;
        float corners[4];
    };
    const Case cases[] = {
        {RES_RIGHT, {90, 110, 90, 90}},
        {RES_UP, {90, 90, 110, 90}},
        {RES_LEFT, {110, 90, 110, 110}},
        {RES_DOWN, {110, 110, 90, 110}},
    };
    for (const Case& c : cases) {
        float xy[8];
        resgeom_arrow_points(ResArrow{100, 100, 10, c.d}, xy);
        const float want[8] = {100, 100, c.corners[0], c.corners[1], c.corners[2], c.corners[3], 100, 100};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(xy[k], want[k]) << c.d << " " << k;
    }
}

TEST(ResGeom, BusTexts) {
    struct Case {
        std::vector<uint8_t> bits;   // bits[k]: bit k
        const char* text;
    };
    const Case cases[] = {
        // Bits 4 .. 0 = 1, 0, 1, Z, X: the high group 1, the low group X.
        {{RES_X, RES_Z, RES_HIGH, RES_LOW, RES_HIGH}, "1X"},
        {{RES_Z, RES_Z, RES_Z, RES_Z, RES_Z}, "ZZ"},
        // A Z among others counts as 1: bits 3 .. 0 = 0, Z, 1, 0 give 6.
        {{RES_LOW, RES_HIGH, RES_Z, RES_LOW}, "6"},
        // The first of X and N from the lowest bit decides.
        {{RES_LOW, RES_N, RES_X, RES_LOW}, "N"},
        {{RES_X, RES_N}, "X"},
        {{RES_HIGH, RES_HIGH, RES_HIGH, RES_HIGH, RES_LOW, RES_HIGH, RES_LOW, RES_HIGH}, "AF"},
        {{RES_HIGH}, "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(resgeom_bus_text(c.bits), c.text);
}

TEST(ResGeom, PickedTransitions) {
    const std::vector<double> times = {10, 20, 40, 90};
    struct Case {
        double start, stop, t;
        int want;
    };
    const Case cases[] = {
        {0, 100, 30, 2},    // halfway between 20 and 40: the later
        {0, 100, 29, 1},
        {0, 100, 31, 2},
        {0, 100, 5, 0},     // before the first: the first
        {0, 100, 95, 3},    // after the last: the last
        {0, 100, 20, 1},    // at a transition
        {15, 50, 12, 1},    // 10 lies outside the shown window
        {15, 50, 80, 2},    // 90 too
        {10, 10, 10, 0},    // start and stop included
        {50, 80, 60, -1},   // none inside
    };
    for (const Case& c : cases) EXPECT_EQ(resgeom_pick_transition(times, c.start, c.stop, c.t), c.want) << c.t;
}

TEST(ResGeom, WindowsAreAtLeastOneNanosecondAndInsideTheSpan) {
    struct Case {
        double w[2];
        double span;
        double want[2];
    };
    const Case cases[] = {
        {{100, 500}, 1000, {100, 500}},
        {{100, 100}, 1000, {100, 101}},
        {{1000, 1000}, 1000, {999, 1000}},      // zero width at the end: widened, then shifted
        {{-50, 30}, 1000, {0, 80}},
        {{900, 1200}, 1000, {700, 1000}},
        {{0, 5000}, 1000, {0, 1000}},
        {{5000, 5000}, 1000, {999, 1000}},
    };
    for (const Case& c : cases) {
        double w[2] = {c.w[0], c.w[1]};
        resgeom_normalise(w, c.span);
        EXPECT_DOUBLE_EQ(w[0], c.want[0]) << c.w[0] << " " << c.w[1];
        EXPECT_DOUBLE_EQ(w[1], c.want[1]) << c.w[0] << " " << c.w[1];
        EXPECT_GE(w[1] - w[0], 1.0);
    }
}

TEST(ResGeom, TypedWindows) {
    double start = 0, stop = 0;
    EXPECT_TRUE(resgeom_parse_window("500, 100", &start, &stop));
    EXPECT_EQ(start, 500);
    EXPECT_EQ(stop, 100);
    EXPECT_TRUE(resgeom_parse_window(" -20,30", &start, &stop));
    EXPECT_EQ(start, -20);
    for (const char* bad : {"", "500", "500 100", "a, 100", "500,", "500 , 100"})
        EXPECT_FALSE(resgeom_parse_window(bad, &start, &stop)) << bad;

    double w[2] = {0, 0};
    // 500 and 100 show 100 to 500; equal values are refused.
    EXPECT_EQ(resgeom_typed_window(500, 100, 1000, w), RES_WINDOW_SET);
    EXPECT_EQ(w[0], 100);
    EXPECT_EQ(w[1], 500);
    EXPECT_EQ(resgeom_typed_window(100, 100, 1000, w), RES_WINDOW_ZERO);
    // Both beyond the span: clipped to the same value, then widened and moved back inside.
    EXPECT_EQ(resgeom_typed_window(2000, 3000, 1000, w), RES_WINDOW_SET);
    EXPECT_EQ(w[0], 999);
    EXPECT_EQ(w[1], 1000);
    EXPECT_EQ(resgeom_typed_window(-300, -200, 1000, w), RES_WINDOW_SET);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 1);
}

TEST(ResGeom, PickedWindowsAndPan) {
    const double shown[2] = {100, 200};
    double w[2] = {-1, -1};
    // On the overview (span 1000): picks at 3/4 and 1/4 of the axis give 250 .. 750.
    ASSERT_TRUE(resgeom_picked_window(340 + 3655 * 0.75, 340 + 3655 * 0.25, true, shown, 1000, w));
    EXPECT_DOUBLE_EQ(w[0], 250);
    EXPECT_DOUBLE_EQ(w[1], 750);
    // One point on the overview: widened to 1 ns, at the span's end moved back.
    ASSERT_TRUE(resgeom_picked_window(3995, 3995, true, shown, 1000, w));
    EXPECT_DOUBLE_EQ(w[0], 999);
    EXPECT_DOUBLE_EQ(w[1], 1000);
    // In the diagram: the shown window's scale; 1 ns or less is refused.
    ASSERT_TRUE(resgeom_picked_window(340 + 365.5, 340 + 3655 * 0.5, false, shown, 1000, w));
    EXPECT_DOUBLE_EQ(w[0], 110);
    EXPECT_DOUBLE_EQ(w[1], 150);
    w[0] = w[1] = -1;
    EXPECT_FALSE(resgeom_picked_window(1000, 1000 + 36.55, false, shown, 1000, w));
    EXPECT_EQ(w[0], -1);

    // Pan to 200 ns before the end with a 500 ns window: the last 500 ns.
    resgeom_pan(800, 500, 1000, w);
    EXPECT_EQ(w[0], 500);
    EXPECT_EQ(w[1], 1000);
    resgeom_pan(100, 500, 1000, w);
    EXPECT_EQ(w[0], 100);
    EXPECT_EQ(w[1], 600);
}

TEST(ResGeom, DiagramBottomAndDialogueLines) {
    EXPECT_EQ(resgeom_bottom(300), 600);
    EXPECT_EQ(resgeom_bottom(1200.7), 1200);
    EXPECT_EQ(resgeom_bottom(3050), 2840);
    // (1200 / 4095 - 0.15) / 0.02 = 7.15: 7 lines; low edges give at least 2.
    EXPECT_EQ(resgeom_dialogue_lines(1200, 0.02), 7);
    EXPECT_EQ(resgeom_dialogue_lines(600, 0.05), 2);
    EXPECT_EQ(resgeom_dialogue_lines(2840, 0.001), RES_DIALOGUE_MOST);
}

}  // namespace
