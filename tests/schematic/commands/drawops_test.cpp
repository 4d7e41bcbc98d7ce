// Texts, lines and curves without a screen: typed sizes and widths, rotations, alignment,
// circles, arcs and splines, and the caps that keep every polyline writable.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "schematic/commands/drawops.h"

namespace {

TEST(TextSize, ThreePositiveValuesAreTakenOthersRefusedOrIgnored) {
    struct Case {
        const char* answer;
        ScmdSizeResult result;
    };
    // Exactly three finite positive numbers give OK, with a zero spacing allowed; fewer are
    // incomplete, and any zero, negative, nan or inf size is refused.
    const Case cases[] = {
        {"2.54 1.27 0", SCMD_SIZE_OK},       {"5 4 1", SCMD_SIZE_OK},
        {"2 3", SCMD_SIZE_INCOMPLETE},       {"", SCMD_SIZE_INCOMPLETE},
        {"0 1 1", SCMD_SIZE_REFUSED},        {"1 0 1", SCMD_SIZE_REFUSED},
        {"-1 1 1", SCMD_SIZE_REFUSED},       {"1 1 -0.5", SCMD_SIZE_REFUSED},
        {"nan 1 1", SCMD_SIZE_REFUSED},      {"1 inf 1", SCMD_SIZE_REFUSED},
    };
    for (const Case& c : cases) {
        // The sentinel 7 shows whether a rejected answer wrote into mm; only mm[0] is checked.
        double mm[3] = {7, 7, 7};
        EXPECT_EQ(scmd_parse_text_size(c.answer, mm), c.result) << c.answer;
        if (c.result != SCMD_SIZE_OK) {
            EXPECT_EQ(mm[0], 7) << c.answer;
        }
    }
    EXPECT_STREQ(scmd_size_message(SCMD_SIZE_INCOMPLETE), "\nIncomplete parameters....ignored.");
}

TEST(TextSize, MillimetresBecomeUnitsOfATenthInch) {
    Text t{};
    const double mm[3] = {5.08, 2.54, 1.27};
    // 5.08 mm / 2.54 mm per unit = 2 and 2.54 mm = 1. With true the spacing comes out 0; with
    // false it is 1.27 mm = 0.5.
    scmd_apply_text_size(&t, mm, true);
    EXPECT_FLOAT_EQ(t.height, 2.0f);
    EXPECT_FLOAT_EQ(t.width, 1.0f);
    EXPECT_FLOAT_EQ(t.spacing, 0.0f);
    scmd_apply_text_size(&t, mm, false);
    EXPECT_FLOAT_EQ(t.spacing, 0.5f);
}

TEST(LineWidth, WholeNumbersFromZeroUp) {
    struct Case {
        const char* answer;
        bool ok;
        int width;
    };
    // A trailing blank is accepted ("12 "). Negatives, fractions, letters and empty input fail and
    // leave w at -7.
    const Case cases[] = {{"0", true, 0}, {"3", true, 3}, {"12 ", true, 12}, {"-1", false, 0},
                          {"1.5", false, 0}, {"x", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        int w = -7;
        EXPECT_EQ(scmd_parse_line_width(c.answer, &w), c.ok) << c.answer;
        EXPECT_EQ(w, c.ok ? c.width : -7) << c.answer;
    }
    EXPECT_STREQ(scmd_line_type_name(4), "Dot-dash");
}

TEST(TextRotation, BothMenusTurnTheSameWay) {
    struct Case {
        int page_code, symbol_code, from, n, to;
    };
    // Each row gives a page-menu code and a symbol-menu code that must agree. 1221 goes to the
    // next quarter turn counter-clockwise (0 to 90, 45 to 90, 270 wraps to 0), and 1222 goes the
    // other way (100 to 90). 1227 adds n modulo 360 (10 - 20 = 350). 1228 and 1229 step one degree
    // with wrap.
    const Case cases[] = {
        {1221, 939, 0, 0, 90},   {1221, 939, 45, 0, 90},  {1221, 939, 270, 0, 0},
        {1222, 940, 0, 0, 270},  {1222, 940, 100, 0, 90}, {1227, 943, 10, -20, 350},
        {1227, 943, 350, 20, 10}, {1228, 944, 359, 0, 0}, {1229, 945, 0, 0, 359},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scmd_text_rotation(c.page_code, c.from, c.n), c.to) << c.page_code << " from " << c.from;
        EXPECT_EQ(scmd_text_rotation(c.symbol_code, c.from, c.n), c.to) << c.symbol_code << " from " << c.from;
    }
    EXPECT_FALSE(scmd_is_text_rotation(1201));
}

TEST(TextAlign, TheAlignedTextTakesAttributesAndTheCoordinateAcrossItsDirection) {
    Text ref{};
    ref.x = 10, ref.y = 20, ref.height = 2, ref.width = 1.5f, ref.spacing = 0.4f;
    Text t{};
    t.x = 30, t.y = 50, t.height = 1, t.width = 1, t.spacing = 0.33f, t.orientation = 90;
    // A horizontal ref (orientation 0) makes t take ref's y (20) and keep its own x (30). t also
    // takes the size, spacing and orientation; a vertical ref later makes t take x instead.
    EXPECT_TRUE(scmd_align_text(&t, &ref));
    EXPECT_EQ(t.x, 30);
    EXPECT_EQ(t.y, 20);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.width, 1.5f);
    EXPECT_EQ(t.spacing, 0.4f);
    EXPECT_EQ(t.orientation, 0);
    ref.orientation = 90;
    EXPECT_TRUE(scmd_align_text(&t, &ref));
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.orientation, 90);
    // Aligned already, or the reference itself: nothing changes.
    EXPECT_FALSE(scmd_align_text(&t, &ref));
    EXPECT_FALSE(scmd_align_text(&ref, &ref));
    // Only the spacing differs.
    t.spacing = 0.33f;
    EXPECT_TRUE(scmd_align_text(&t, &ref));
    // Only the orientation differs: the text turns on its own line.
    t.orientation = 0;
    EXPECT_TRUE(scmd_align_text(&t, &ref));
    EXPECT_EQ(t.orientation, 90);
}

TEST(Circle, RadiusOneHasEightSegmentsClosed) {
    std::vector<float> p;
    // Centre (5, 5) through (6, 5) gives radius 1, so 8 segments of 45 degrees and 9 points (18
    // floats). It starts at the through point and closes on it.
    ASSERT_EQ(scmd_circle_points(5, 5, 6, 5, p), SCMD_CURVE_DONE);
    ASSERT_EQ(p.size(), 18u);
    EXPECT_EQ(p[0], p[16]);
    EXPECT_EQ(p[1], p[17]);
    EXPECT_FLOAT_EQ(p[0], 6.0f);
    EXPECT_FLOAT_EQ(p[1], 5.0f);
    // The third point lies a quarter turn on.
    EXPECT_NEAR(p[4], 5.0, 1e-6);
    EXPECT_NEAR(p[5], 6.0, 1e-6);
    for (size_t i = 0; i < p.size(); i += 2) EXPECT_NEAR(std::hypot(p[i] - 5, p[i + 1] - 5), 1.0, 1e-6);
}

TEST(Circle, TooSmallIsRefusedAndAHugeOneIsCapped) {
    std::vector<float> p;
    EXPECT_EQ(scmd_circle_points(5, 5, 5, 5, p), SCMD_CURVE_TOO_SMALL);
    // A radius of 0.00005 is still refused as too small, not just the exact zero radius.
    EXPECT_EQ(scmd_circle_points(5, 5, 5.00005, 5, p), SCMD_CURVE_TOO_SMALL);
    // Radius 2: step 0.3922, 6.2831854 / 0.3922 = 16.02 -> 16 segments.
    ASSERT_EQ(scmd_circle_points(0, 0, 0, 2, p), SCMD_CURVE_DONE);
    EXPECT_EQ(p.size(), 2u * 17);
    // Radius 100000 would need far more segments than the cap allows, so the count stops at
    // SCMD_MAX_POINTS points.
    ASSERT_EQ(scmd_circle_points(0, 0, 100000, 0, p), SCMD_CURVE_DONE);
    EXPECT_EQ(p.size(), 2u * SCMD_MAX_POINTS);
}

TEST(Arc, ThroughThreePointsTheWayOfTheMiddleOne) {
    std::vector<float> p;
    // Radius 10 about the origin, a quarter circle counter-clockwise: length 15.7 -> 15 steps.
    const double ccw[6] = {10, 0, 7.0710678, 7.0710678, 0, 10};
    ASSERT_EQ(scmd_arc_points(ccw, p), SCMD_CURVE_DONE);
    ASSERT_EQ(p.size(), 2u * 16);
    EXPECT_EQ(p[0], 10.0f);
    // p[31] is the y of the last point, the end (0, 10).
    EXPECT_EQ(p[31], 10.0f);
    for (size_t i = 0; i < p.size(); i += 2) {
        EXPECT_NEAR(std::hypot(p[i], p[i + 1]), 10.0, 1e-4);
        EXPECT_GE(p[i] + 1e-4, 0.0);
        EXPECT_GE(p[i + 1] + 1e-4, 0.0);
    }
    // The same ends through (-10, 0): three quarters the other way, length 47.1 -> 47 steps.
    const double cw[6] = {10, 0, -10, 0, 0, 10};
    ASSERT_EQ(scmd_arc_points(cw, p), SCMD_CURVE_DONE);
    ASSERT_EQ(p.size(), 2u * 48);
    bool passes_middle = false;
    for (size_t i = 0; i < p.size(); i += 2) {
        EXPECT_NEAR(std::hypot(p[i], p[i + 1]), 10.0, 1e-4);
        // The long way around never enters the open first quadrant.
        EXPECT_FALSE(p[i] > 0.1f && p[i + 1] > 0.1f) << "the short way was taken at " << i;
        passes_middle = passes_middle || p[i] < -9.99f;
    }
    EXPECT_TRUE(passes_middle);
}

TEST(Arc, PointsOnALineHaveNoArc) {
    std::vector<float> p;
    // The cases include a repeated point (0, 0 twice) and large coordinates, which must also count
    // as on a line, not produce a huge arc.
    const double lines[][6] = {{0, 0, 1, 1, 2, 2}, {0, 0, 5, 0, 10, 0}, {0, 0, 0, 0, 3, 4}, {1e4, 1e4, 2e4, 2e4, 3e4, 3e4}};
    for (const auto& l : lines) EXPECT_EQ(scmd_arc_points(l, p), SCMD_CURVE_ON_A_LINE) << l[2];
}

TEST(Spline, TangentsSolveTheNaturalSystem) {
    struct Case {
        std::vector<double> v, d;
    };
    // Worked by hand from 2 D0 + D1 = 3 (P1 - P0), D(i-1) + 4 Di + D(i+1) = 3 (P(i+1) - P(i-1)),
    // D(n-2) + 2 D(n-1) = 3 (P(n-1) - P(n-2)).
    const Case cases[] = {
        {{0, 1, 2}, {1, 1, 1}},
        {{0, 1, 0}, {1.5, 0, -1.5}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 3}, {3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = scmd_spline_tangents(c.v);
        ASSERT_EQ(d.size(), c.d.size());
        for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.d[i], 1e-12) << i;
    }
}

TEST(Spline, SamplesAboutOncePerUnitAndKeepsItsControlPoints) {
    std::vector<float> p;
    // Points come as x, y pairs, so two points are too few for a spline.
    EXPECT_EQ(scmd_spline_points({0, 0, 4, 0}, p), SCMD_CURVE_TOO_FEW);
    // A straight spline along the row, spans of 4 and 2: 4 + 2 steps, 7 points.
    ASSERT_EQ(scmd_spline_points({0, 0, 4, 0, 6, 0}, p), SCMD_CURVE_DONE);
    ASSERT_EQ(p.size(), 14u);
    // p[8] is x of point 4, the end of the 4-step first span; p[12] is x of point 6, the final
    // end.
    EXPECT_EQ(p[8], 4.0f);
    EXPECT_EQ(p[12], 6.0f);
    for (size_t i = 1; i < p.size(); i += 2) EXPECT_EQ(p[i], 0.0f);
    // Repeated control points make spans of no chord: only their end points, no division.
    ASSERT_EQ(scmd_spline_points({1, 1, 1, 1, 1, 1}, p), SCMD_CURVE_DONE);
    EXPECT_EQ(p, (std::vector<float>{1, 1, 1, 1, 1, 1}));
    for (float v : p) EXPECT_TRUE(std::isfinite(v));
    // A very long spline stays within the point count.
    ASSERT_EQ(scmd_spline_points({0, 0, 50000, 0, 100000, 10}, p), SCMD_CURVE_DONE);
    EXPECT_LE(p.size(), 2u * SCMD_MAX_POINTS);
    // The last x is exactly the final control point, even when sampling is capped.
    EXPECT_EQ(p[p.size() - 2], 100000.0f);
}

}  // namespace
