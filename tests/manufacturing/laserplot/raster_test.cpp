// The rasteriser: dots and orientation, lines with linetypes and pens, wide lines, fills with
// holes, circles, pad flashes, texts, and the picture header. Expected bitmaps are drawn on
// dot centres: a picture point at (i + 0.5, j + 0.5) dots lies in dot (i, j).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "lp_support.h"
#include "manufacturing/laserplot/lp_geometry.h"
#include "manufacturing/laserplot/lp_raster.h"

namespace {

using lptest::art;
using lptest::check_dots;
using lptest::lines;

// A bitmap of w x h dots and a painter on it whose picture units are dots.
struct Canvas {
    LpBitmap b;
    LpPainter* p;
    Canvas(int w, int h, bool portrait = false, double dots_per_unit = 1.0) {
        EXPECT_TRUE(lp_bitmap_alloc(&b, w, h, portrait));
        p = new LpPainter(&b, LpScale{dots_per_unit, dots_per_unit, 1.0 / dots_per_unit});
    }
    ~Canvas() {
        delete p;
        lp_bitmap_free(&b);
    }
};

double distance_to_segment(double x, double y, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

TEST(LaserDots, OrientationCountingAndLoss) {
    lptest::Env env;
    {
        Canvas c(10, 4);
        lp_set_dot(&c.b, 0, 0);
        lp_set_dot(&c.b, 0, 0);   // twice: counted once
        lp_set_dot(&c.b, 9, 3);
        lp_set_dot(&c.b, 10, 0);  // x = BITMAP_X
        lp_set_dot(&c.b, 0, 4);
        lp_set_dot(&c.b, -1, 2);
        EXPECT_EQ(c.b.set, 2);
        EXPECT_EQ(c.b.lost, 3);
        // Landscape: the picture's up is the page's up, row 0 printed first.
        EXPECT_EQ(art(c.b), lines({".........#", "..........", "..........", "#........."}));
        EXPECT_EQ(c.b.row_bytes, 2);
    }
    {
        // Portrait: dot (x, y) is bit y of row x; x = 0 is kept and x = height is lost.
        Canvas c(4, 10, true);
        lp_set_dot(&c.b, 0, 0);
        lp_set_dot(&c.b, 9, 3);
        lp_set_dot(&c.b, 2, 1);
        lp_set_dot(&c.b, 10, 0);
        lp_set_dot(&c.b, 0, 4);
        EXPECT_EQ(c.b.set, 3);
        EXPECT_EQ(c.b.lost, 2);
        EXPECT_EQ(art(c.b), lines({"#...", "....", ".#..", "....", "....", "....", "....", "....", "....", "...#"}));
    }
}

TEST(LaserLines, PolylinesAndDiagonals) {
    lptest::Env env;
    Canvas c(12, 8);
    c.p->polyline({{1.5, 1.5}, {8.5, 1.5}, {8.5, 5.5}});
    c.p->polyline({{1.5, 3.5}, {6.5, 5.5}});
    EXPECT_EQ(art(c.b), lines({"............",
                               "............",
                               ".....##.#...",
                               "...##...#...",
                               ".##.....#...",
                               "........#...",
                               ".########...",
                               "............"}));
    // Seven dots to the corner, five up from it, six on the diagonal.
    EXPECT_EQ(c.b.set, 7 + 5 + 6);
}

TEST(LaserLines, PortraitTurnsAHorizontalLineIntoAColumn) {
    lptest::Env env;
    Canvas c(4, 6, true);
    c.p->polyline({{1.5, 2.5}, {4.5, 2.5}});
    EXPECT_EQ(art(c.b), lines({"....", "..#.", "..#.", "..#.", "..#.", "...."}));
}

TEST(LaserLines, LinetypePatternsRunOnAcrossSegments) {
    lptest::Env env;
    struct Case {
        int type;
        std::vector<LpPoint> points;
        std::string row;
    };
    const Case cases[] = {
        {2, {{0.5, 0.5}, {23.5, 0.5}}, std::string(16, '#') + std::string(8, '.')},
        {2, {{0.5, 0.5}, {10.5, 0.5}, {23.5, 0.5}}, std::string(16, '#') + std::string(8, '.')},
        {3, {{0.5, 0.5}, {23.5, 0.5}}, "#.......#.......#......."},
        {4, {{0.5, 0.5}, {31.5, 0.5}}, std::string(19, '#') + std::string(6, '.') + "#" + std::string(6, '.')},
        {7, {{0.5, 0.5}, {23.5, 0.5}}, std::string(24, '#')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        Canvas c(static_cast<int>(k.row.size()), 1);
        c.p->linetype = k.type;
        c.p->polyline(k.points);
        EXPECT_EQ(art(c.b), k.row + "\n");
    }
}

TEST(LaserLines, PenWidthAndItsBound) {
    lptest::Env env;
    Canvas c(8, 4);
    c.p->set_linewidth(2.0);
    EXPECT_EQ(c.p->pen, 2);
    c.p->polyline({{1.5, 1.5}, {4.5, 1.5}});
    EXPECT_EQ(art(c.b), lines({"........", ".#####..", ".#####..", "........"}));
    // A width below 1.0 leaves the pen as it is.
    c.p->set_linewidth(0.5);
    EXPECT_EQ(c.p->pen, 2);
    c.p->set_linewidth(1e9);
    EXPECT_EQ(c.p->pen, LP_PEN_MAX);
}

TEST(LaserWideLines, BandsOnlyBetweenADotAndOne) {
    lptest::Env env;
    // One dot is 0.002 picture units: 500 dots a unit. A segment from dot centre (5.5, 10.5)
    // to (25.5, 10.5).
    const double ax = 5.5, ay = 10.5, bx = 25.5, by = 10.5;
    auto draw = [&](Canvas& c, double width) {
        c.p->set_linewidth(width);
        c.p->polyline({{ax / 500, ay / 500}, {bx / 500, by / 500}});
    };
    {
        // 0.01 wide: a band of 5 dots (h = 2 dots, the pen's dot takes it out to 5).
        Canvas c(34, 22, false, 500);
        draw(c, 0.01);
        EXPECT_EQ(c.p->waiting_edges(), 0u) << "a band is filled at once";
        EXPECT_EQ(check_dots(c.b,
                             [&](double x, double y) {
                                 double d = distance_to_segment(x, y, ax, ay, bx, by);
                                 if (x > 6 && x < 25) return std::fabs(y - ay) <= 2.0 ? 1 : 0;
                                 return d <= 1.9 ? 1 : d > 3.0 ? 0 : -1;
                             }),
                  "");
        // Semicircular ends: the corners beyond the end are clear, the tip is set.
        EXPECT_EQ(lp_bit(&c.b, 21 - 10, 27), 1);
        EXPECT_EQ(lp_bit(&c.b, 21 - 8, 27), 0);
        EXPECT_EQ(lp_bit(&c.b, 21 - 12, 27), 0);
    }
    {
        // 0.0015 is not above a dot: a line with the pen.
        Canvas c(34, 22, false, 500);
        draw(c, 0.0015);
        EXPECT_EQ(c.b.set, 21);
        EXPECT_EQ(check_dots(c.b, [&](double x, double y) { return y == ay && x >= ax && x <= bx ? 1 : 0; }), "");
    }
    {
        // 2.0: a pen of 2 dots.
        Canvas c(34, 22, false, 500);
        draw(c, 2.0);
        EXPECT_EQ(c.b.set, 44);
        EXPECT_EQ(check_dots(c.b,
                             [&](double x, double y) {
                                 return (y == ay || y == ay + 1) && x >= ax && x <= bx + 1 ? 1 : 0;
                             }),
                  "");
    }
}

TEST(LaserFills, PolygonsWaitAndInnerOutlinesLeaveHoles) {
    lptest::Env env;
    lptest::write_picture("holes.mf", {"GKSM Test", "GKSM 500 T 1.0 1.0 10 10", "GKSM 14 4 1 1 10 1 10 8 1 8",
                                       "GKSM 403 4 3 3 7 3 7 6 3 6", "GKSM 0"});
    lptest::write_picture("holes82.mf", {"GKSM Test", "GKSM 500 T 1.0 1.0 10 10", "GKSM 14 4 1 1 10 1 10 8 1 8",
                                         "GKSM 403 4 3 3 7 3 7 6 3 6", "GKSM 82", "GKSM 0"});
    const std::string filled = lines({"............",
                                      ".##########.",
                                      ".##########.",
                                      ".##########.",
                                      ".###...####.",
                                      ".###...####.",
                                      ".##########.",
                                      ".##########.",
                                      ".##########.",
                                      "............"});
    // One dot per picture unit.
    LpScale one{1.0, 1.0, 1.0};
    for (const char* name : {"holes82.mf", "holes.mf"}) {
        SCOPED_TRACE(name);
        LpBitmap b;
        ASSERT_TRUE(lp_bitmap_alloc(&b, 12, 10, false));
        ASSERT_EQ(lp_rasterise(name, one, "", &b, nullptr), LP_RASTER_DONE);
        EXPECT_EQ(art(b), filled);
        EXPECT_EQ(b.set, 80 - 6);
        lp_bitmap_free(&b);
    }
    // Before the fill only the outlines are there.
    Canvas c(12, 10);
    c.p->polygon({{1, 1}, {10, 1}, {10, 8}, {1, 8}});
    EXPECT_EQ(art(c.b), lines({"............",
                               ".##########.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".#........#.",
                               ".##########.",
                               "............"}));
    c.p->fill_waiting();
    EXPECT_EQ(c.b.set, 80);
}

TEST(LaserFills, DiscWaitsForItem82) {
    lptest::Env env;
    Canvas c(20, 20, false, 100);
    c.p->disc(0.105, 0.105, 0.04);
    EXPECT_EQ(lp_bit(&c.b, 9, 10), 0) << "the centre stays clear until the fill";
    EXPECT_GT(c.p->waiting_edges(), 0u);
    lptest::write_picture("disc.mf", {"GKSM 500 T 1 1 1 1", "GKSM 402 0.105 0.105 0.04", "GKSM 82", "GKSM 0"});
    LpBitmap b;
    ASSERT_TRUE(lp_bitmap_alloc(&b, 20, 20, false));
    ASSERT_EQ(lp_rasterise("disc.mf", LpScale{100, 100, 0.01}, "", &b, nullptr), LP_RASTER_DONE);
    // Radius 4 dots, traced at 4.5 and filled: the dot takes it out to about 5.
    EXPECT_EQ(check_dots(b,
                         [](double x, double y) {
                             double d = std::hypot(x - 10.5, y - 10.5);
                             return d <= 4.3 ? 1 : d > 5.7 ? 0 : -1;
                         }),
              "");
    lp_bitmap_free(&b);
}

TEST(LaserCurves, CirclesArcsAndBands) {
    lptest::Env env;
    {
        // A circle with the pen: a ring of dots about radius 10, the inside clear.
        Canvas c(30, 30);
        c.p->circle(15, 15, 10);
        EXPECT_EQ(check_dots(c.b,
                             [](double x, double y) {
                                 double d = std::hypot(x - 15, y - 15);
                                 return d < 8.9 || d > 11.1 ? 0 : -1;
                             }),
                  "");
        EXPECT_GE(c.b.set, 50);   // about one dot a step around 2 pi x 10 / sqrt 2
    }
    {
        // The same under a width of 3 dots (one dot 0.01 units): a filled band 9 .. 11.
        Canvas c(30, 30, false, 100);
        c.p->set_linewidth(0.03);
        c.p->circle(0.15, 0.15, 0.10);
        EXPECT_EQ(check_dots(c.b,
                             [](double x, double y) {
                                 double d = std::fabs(std::hypot(x - 15, y - 15) - 10);
                                 return d <= 0.9 ? 1 : d > 2.2 ? 0 : -1;
                             }),
                  "");
    }
    {
        // A quarter arc from 0 to pi / 2, counter-clockwise: only the first quadrant.
        Canvas c(30, 30);
        c.p->arc(15.5, 15.5, 10, 0.0, M_PI / 2);
        EXPECT_EQ(check_dots(c.b, [](double x, double y) { return x < 15 || y < 15 ? 0 : -1; }), "");
        EXPECT_EQ(lp_bit(&c.b, 29 - 15, 25), 1);
        EXPECT_EQ(lp_bit(&c.b, 29 - 25, 15), 1);
        // The same from three points (start, middle, end).
        Canvas t(30, 30);
        t.p->arc_through(25.5, 15.5, 15.5 + 10 * std::cos(M_PI / 4), 15.5 + 10 * std::sin(M_PI / 4), 15.5, 25.5);
        EXPECT_EQ(art(t.b), art(c.b));
    }
}

TEST(LaserPads, RingsRectanglesAndOvals) {
    lptest::Env env;
    // 64 dots a unit, so every size below is exact; the pads sit on the centre of dot (30, 30).
    const double cx = 30.5, cy = 30.5;
    {
        // Round pad, outer radius 5 dots, inner 2: a ring, the hole clear.
        Canvas c(61, 61, false, 64);
        c.p->round_pad(cx / 64, cy / 64, 5.0 / 64, 2.0 / 64);
        EXPECT_EQ(check_dots(c.b,
                             [&](double x, double y) {
                                 double d = std::hypot(x - cx, y - cy);
                                 return d >= 2.6 && d <= 4.4 ? 1 : (d < 1.6 || d > 5.6) ? 0 : -1;
                             }),
                  "");
    }
    {
        // Outer and inner radius closer than a dot: one circle at their mean, nothing filled.
        Canvas c(61, 61, false, 64);
        c.p->round_pad(cx / 64, cy / 64, 3.0 / 64, 2.5 / 64);
        EXPECT_EQ(check_dots(c.b,
                             [&](double x, double y) {
                                 double d = std::hypot(x - cx, y - cy);
                                 return d < 1.6 || d > 3.9 ? 0 : -1;
                             }),
                  "");
        EXPECT_GT(c.b.set, 0);
    }
    {
        // Square corners: exactly 6 x 4 dots. The outline, half a dot inside, runs on dot
        // edges (x 28 and 33, y 29 and 32); each edge takes the dot above or right of it.
        Canvas c(61, 61, false, 64);
        c.p->oval_pad(cx / 64, cy / 64, -6.0 / 64, -4.0 / 64, 0.0);
        EXPECT_EQ(c.b.set, 24);
        EXPECT_EQ(check_dots(c.b, [&](double x, double y) {
                      int ix = static_cast<int>(x), iy = static_cast<int>(y);
                      return ix >= 28 && ix <= 33 && iy >= 29 && iy <= 32 ? 1 : 0;
                  }),
                  "");
    }
    {
        // Oval 20 x 10 dots with a hole of radius 2: a band of half width 4.5 around the core
        // from (25.5, 30.5) to (35.5, 30.5), the hole clear.
        Canvas c(61, 61, false, 64);
        c.p->oval_pad(cx / 64, cy / 64, 20.0 / 64, 10.0 / 64, 2.0 / 64);
        EXPECT_EQ(check_dots(c.b,
                             [&](double x, double y) {
                                 double hole = std::hypot(x - cx, y - cy);
                                 double band = distance_to_segment(x, y, cx - 5, cy, cx + 5, cy);
                                 if (hole < 1.5) return 0;
                                 if (hole > 3.6 && band <= 4.4) return 1;
                                 return band > 5.6 ? 0 : -1;
                             }),
                  "");
    }
}

TEST(LaserText, StrokeTextsFollowTheCharacterVectors) {
    lptest::Env env;
    ASSERT_NE(font_current(), nullptr);
    struct Case {
        const char* name;
        double hx, hy, wx, wy;
        double x0, x1, y0, y1;   // the box the text must stay in
    };
    // Two characters of width 10 and height 20 from (40, 40), no spacing.
    const Case cases[] = {
        {"upright", 0, 20, 10, 0, 40, 60, 33, 62},
        {"mirrored", 0, 20, -10, 0, 20, 40, 33, 62},
        {"turned a quarter", -20, 0, 0, 10, 18, 47, 40, 60},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(100, 100);
        c.p->set_char_vectors(k.hx, k.hy, k.wx, k.wy);
        c.p->text(40, 40, "EH", 2, font_current());
        EXPECT_GT(c.b.set, 20);
        EXPECT_EQ(check_dots(c.b,
                             [&](double x, double y) {
                                 return x >= k.x0 - 1 && x <= k.x1 + 1 && y >= k.y0 - 1 && y <= k.y1 + 1 ? -1 : 0;
                             }),
                  "");
    }
}

TEST(LaserText, FontNumbersTheFileLacksKeepTheCurrentFont) {
    lptest::Env env;
    int default_font = gk_state().font;
    lptest::write_picture("f0.mf", {"GKSM 500 T 1 1 1 1", "GKSM 30 0 2", "GKSM 0"});
    lptest::write_picture("f2.mf", {"GKSM 500 T 1 1 1 1", "GKSM 30 2 2", "GKSM 0"});
    LpBitmap b;
    ASSERT_TRUE(lp_bitmap_alloc(&b, 8, 8, false));
    lp_rasterise("f0.mf", LpScale{1, 1, 1}, "", &b, nullptr);
    EXPECT_EQ(gk_state().font, default_font);
    lp_rasterise("f2.mf", LpScale{1, 1, 1}, "", &b, nullptr);
    EXPECT_EQ(gk_state().font, 2);
    // The next picture starts again with the default font, or the format's font.
    lp_rasterise("f0.mf", LpScale{1, 1, 1}, "", &b, nullptr);
    EXPECT_EQ(gk_state().font, default_font);
    lp_rasterise("f0.mf", LpScale{1, 1, 1}, "COMPLEX", &b, nullptr);
    EXPECT_EQ(gk_state().font, 3);
    lp_bitmap_free(&b);
}

TEST(LaserItems, AHugePenEndsAndUnknownItemsArePassedOver) {
    lptest::Env env;
    lptest::write_picture("pen.mf", {"GKSM 500 T 1 1 1 1", "GKSM 23 1000000000.0", "GKSM 777 1 2 3",
                                     " 4 5 6", "GKSM 11 1 40.5 40.5", "GKSM 11 3 1 1 2", "GKSM 0",
                                     "GKSM 11 2 0.5 0.5 99.5 0.5"});
    LpBitmap b;
    ASSERT_TRUE(lp_bitmap_alloc(&b, 100, 100, false));
    ASSERT_EQ(lp_rasterise("pen.mf", LpScale{1, 1, 1}, "", &b, nullptr), LP_RASTER_DONE);
    // One dot with a pen of 50 x 50 dots; the cut-off polyline and what follows item 0 are
    // not drawn.
    EXPECT_EQ(b.set, LP_PEN_MAX * LP_PEN_MAX);
    EXPECT_EQ(b.lost, 0);
    lp_bitmap_free(&b);
}

TEST(LaserItems, FarCoordinatesAreLostNotWalked) {
    lptest::Env env;
    lptest::write_picture("far.mf", {"GKSM 500 T 1 1 1 1", "GKSM 11 2 -1e300 5.5 1e300 5.5",
                                     "GKSM 14 3 0 0 1e30 0 0 1e30", "GKSM 82", "GKSM 0"});
    LpBitmap b;
    ASSERT_TRUE(lp_bitmap_alloc(&b, 16, 16, false));
    ASSERT_EQ(lp_rasterise("far.mf", LpScale{1, 1, 1}, "", &b, nullptr), LP_RASTER_DONE);
    // Every dot of the bitmap is under the huge triangle.
    EXPECT_EQ(b.set, 256);
    EXPECT_GT(b.lost, 0);
    lp_bitmap_free(&b);
}

TEST(LaserItems, OverflowingSizesNeitherHangNorWrapDotNumbers) {
    lptest::Env env;
    // A character width of 1e308 times an expansion of 10 overflows: the glyph points with
    // x 0 come out as 0 x infinity (no number), the others far to the right. Under a pen
    // of 3 nothing reaches the bitmap and nothing may be turned into a wrapped dot number.
    lptest::write_picture("wide.mf", {"GKSM 500 T 1 1 1 1", "GKSM 34 0 0.01 1e308 0", "GKSM 31 10", "GKSM 23 3",
                                      "GKSM 13 0.5 0.5 2 AB", "GKSM 11 2 0.5 0.5 0.5 0.5", "GKSM 0"});
    LpBitmap b;
    ASSERT_TRUE(lp_bitmap_alloc(&b, 16, 16, false));
    ASSERT_EQ(lp_rasterise("wide.mf", LpScale{10, 10, 0.1}, "", &b, nullptr), LP_RASTER_DONE);
    // Only the closing dot at (5, 5) with its 3 x 3 pen.
    EXPECT_EQ(b.set, 9);
    lp_bitmap_free(&b);
    // A scale that overflowed to infinity makes every point at 0 no number: the disc's
    // outline has such a point, so it is not filled (a fill over rows of no number would
    // never end); the points far out are lost.
    lptest::write_picture("inf.mf", {"GKSM 500 T 1 1 1 1", "GKSM 402 0 0 0.1", "GKSM 82", "GKSM 0"});
    ASSERT_TRUE(lp_bitmap_alloc(&b, 16, 16, true));
    ASSERT_EQ(lp_rasterise("inf.mf", LpScale{INFINITY, INFINITY, 0.0}, "", &b, nullptr), LP_RASTER_DONE);
    EXPECT_EQ(b.set, 0);
    lp_bitmap_free(&b);
}

TEST(LaserHeader, TheThreeWritersFormsAndRefusals) {
    lptest::Env env;
    struct Case {
        const char* record;
        LpHeaderResult result;
        const char* format;
        double v[4];
    };
    const Case cases[] = {
        {"GKSM 500 A4 101.60 76.20 1.00000 0.75000", LP_HEADER_OK, "A4", {101.6, 76.2, 1.0, 0.75}},
        {"GKSM 500  101.60 76.20 1.00000 0.75000", LP_HEADER_OK, "", {101.6, 76.2, 1.0, 0.75}},
        {"GKSM 500 A3 420 297 1.000000 0.707100", LP_HEADER_OK, "A3", {420, 297, 1.0, 0.7071}},
        {"GKSM 500 A4 292 198 1.0 0.75", LP_HEADER_OK, "A4", {292, 198, 1.0, 0.75}},
        {"GKSM 500 Drill_Table 65.00 40.00 1.00000 0.61538", LP_HEADER_OK, "Drill_Table", {65, 40, 1, 0.61538}},
        {"GKSM 500 A4 0 198 1.0 0.75", LP_HEADER_BAD, "", {}},
        {"GKSM 500 A4 292 -198 1.0 0.75", LP_HEADER_BAD, "", {}},
        {"GKSM 500 A4 292 198 0.0 0.75", LP_HEADER_BAD, "", {}},
        {"GKSM 500 A4 292 198 1.0 -0.75", LP_HEADER_BAD, "", {}},
        {"GKSM 500 A4 292 198 1.0", LP_HEADER_BAD, "", {}},
        {"GKSM 500 A4 292 198 x 0.75", LP_HEADER_BAD, "", {}},
        // A board format's name may hold blanks: what stands before the last four numbers
        // names the format.
        {"GKSM 500 EURO CARD 160.00 100.00 1.00000 0.62500", LP_HEADER_OK, "EURO CARD", {160, 100, 1, 0.625}},
        {"GKSM 500 A4 A5 292 198 1.0 0.75", LP_HEADER_OK, "A4 A5", {292, 198, 1.0, 0.75}},
        {"GKSM 500 EURO   2 160.00 100.00 1.00000 0.62500", LP_HEADER_OK, "EURO 2", {160, 100, 1, 0.625}},
        {"GKSM 500", LP_HEADER_BAD, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        lptest::write_picture("h.mf", {"GKSM TALVEK-GKS 3.2 1991-10-08,13:53:39", c.record, "GKSM 0"});
        LpPictureHeader h;
        ASSERT_EQ(lp_read_header("h.mf", &h), c.result);
        if (c.result != LP_HEADER_OK) continue;
        EXPECT_EQ(h.format, c.format);
        EXPECT_DOUBLE_EQ(h.width_mm, c.v[0]);
        EXPECT_DOUBLE_EQ(h.height_mm, c.v[1]);
        EXPECT_DOUBLE_EQ(h.extent_x, c.v[2]);
        EXPECT_DOUBLE_EQ(h.extent_y, c.v[3]);
    }
    EXPECT_EQ(lp_read_header("missing.mf", nullptr), LP_HEADER_CANT_OPEN);
}

TEST(LaserHeader, OnlyTheFirstTenRecordsAreSearched) {
    lptest::Env env;
    for (int before : {9, 10}) {
        SCOPED_TRACE(before);
        std::string s;
        for (int i = 0; i < before; ++i) s += "GKSM 22 1\r\n";
        s += "GKSM 500 A4 292 198 1.0 0.75\r\nGKSM 0\r\n";
        testutil::write_file("h.mf", s);
        LpPictureHeader h;
        EXPECT_EQ(lp_read_header("h.mf", &h), before == 9 ? LP_HEADER_OK : LP_HEADER_MISSING);
    }
}

TEST(LaserHeader, ScaleFromTheSheetWidth) {
    LaserSettings s{};
    s.dot_mm = 25.4 / 300;
    s.xycorr = 1.5;
    LpPictureHeader h{"A4", 254.0, 100.0, 0.5, 0.25};
    LpScale sc = lp_scale(h, s);
    // 254 mm over 0.5 units at 300 dots per inch: 6000 dots a unit.
    EXPECT_NEAR(sc.sx, 6000.0, 1e-9);
    EXPECT_NEAR(sc.sy, 9000.0, 1e-9);
    EXPECT_NEAR(sc.d, 1.0 / 6000, 1e-15);
}

}  // namespace
