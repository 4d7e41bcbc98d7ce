// Drawing on the headless display: segments under two transformations, XOR, visibility,
// highlighting, fills with holes and saved screen areas, checked pixel by pixel.
#include "graphics_fixture.h"

namespace {

class DisplayTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        open_display();
        two_transformations();
    }
};

void line(double x1, double y1, double x2, double y2) {
    const float p[] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
    gk_polyline(2, p);
}

TEST_F(DisplayTest, SegmentsUnderTwoTransformationsLandOnHandComputedPixels) {
    gk_select_transformation(1);
    gk_create_segment(10);
    gk_set_line_colour(2);
    line(100, 100, 200, 100);   // transformation 1: world units are pixels
    gk_close_segment();
    EXPECT_EQ(ras_get_pixel(100, 100), 2);
    EXPECT_EQ(ras_get_pixel(150, 100), 2);
    EXPECT_EQ(ras_get_pixel(200, 100), 2);
    EXPECT_EQ(ras_get_pixel(99, 100), 0);
    EXPECT_EQ(ras_get_pixel(201, 100), 0);
    EXPECT_EQ(ras_get_pixel(150, 101), 0);

    // Transformation 2: x'' = (0.5 + 0.025 x) * 1023, y'' = (0.25 + 0.025 y) * 767 / 0.75.
    // World y 6 -> 409.07 (row 409); x 2 -> 562.65 (563), x 8 -> 716.1 (716).
    gk_select_transformation(2);
    gk_create_segment(11);
    gk_set_line_colour(4);
    line(2, 6, 8, 6);
    // x -5 .. 15 at y 2 (row 306.8 -> 307) is clipped to the viewport: columns 512 .. 767.
    line(-5, 2, 15, 2);
    gk_close_segment();
    EXPECT_EQ(ras_get_pixel(563, 409), 4);
    EXPECT_EQ(ras_get_pixel(640, 409), 4);
    EXPECT_EQ(ras_get_pixel(716, 409), 4);
    EXPECT_EQ(ras_get_pixel(562, 409), 0);
    EXPECT_EQ(ras_get_pixel(717, 409), 0);
    EXPECT_EQ(ras_get_pixel(640, 408), 0);
    EXPECT_EQ(ras_get_pixel(640, 410), 0);
    EXPECT_EQ(ras_get_pixel(511, 307), 0);
    EXPECT_EQ(ras_get_pixel(512, 307), 4);
    EXPECT_EQ(ras_get_pixel(767, 307), 4);
    EXPECT_EQ(ras_get_pixel(768, 307), 0);
}

TEST_F(DisplayTest, FilledBoxUsesTheFillColourThroughTheColourMap) {
    gk_select_transformation(1);
    gk_set_fill_colour(9);   // the palette file maps index 9 onto palette entry 3
    gk_fill_box(10, 10, 12, 13);
    EXPECT_EQ(ras_get_pixel(10, 10), 3);
    EXPECT_EQ(ras_get_pixel(12, 13), 3);
    EXPECT_EQ(ras_get_pixel(13, 13), 0);
    int r, g, b;
    ras_get_palette(6, &r, &g, &b);   // "6 0.2 0.4 0.6" of the palette file
    EXPECT_EQ(r, 51);
    EXPECT_EQ(g, 102);
    EXPECT_EQ(b, 153);
}

TEST_F(DisplayTest, XorSegmentDrawnAndErasedLeavesTheScreenUnchanged) {
    gk_select_transformation(1);
    gk_set_fill_colour(6);
    gk_fill_box(100, 100, 300, 300);
    gk_set_line_colour(2);
    line(0, 200, 400, 200);
    std::vector<uint8_t> before = screen();
    gk_create_segment(20);
    gk_set_segment_mode(20, 0);   // XOR
    gk_set_line_colour(5);
    const float zigzag[] = {50, 50, 350, 350, 350, 50, 50, 350};
    gk_polyline(4, zigzag);
    gk_set_fill_colour(4);
    gk_fill_box(150, 150, 250, 250);
    gk_close_segment();
    EXPECT_NE(screen(), before);
    EXPECT_EQ(ras_get_pixel(200, 160), 6 ^ 4);   // the box over the background fill
    gk_set_visibility(20, 0);
    EXPECT_EQ(screen(), before);
    gk_set_visibility(20, 1);
    EXPECT_EQ(ras_get_pixel(200, 160), 6 ^ 4);
}

TEST_F(DisplayTest, HideShowAndHighlight) {
    gk_select_transformation(1);
    gk_create_segment(30);
    gk_set_line_colour(2);
    line(100, 50, 200, 50);
    gk_close_segment();
    gk_create_segment(31);   // an empty segment
    gk_close_segment();
    EXPECT_EQ(ras_get_pixel(150, 50), 2);
    gk_set_visibility(30, 0);
    EXPECT_EQ(ras_get_pixel(150, 50), 0);
    EXPECT_FALSE(gk_find_segment(30)->flags & SEG_VISIBLE);
    gk_set_visibility(30, 1);
    EXPECT_EQ(ras_get_pixel(150, 50), 2);
    // Hiding a segment without primitives keeps its visible bit.
    gk_set_visibility(31, 0);
    EXPECT_TRUE(gk_find_segment(31)->flags & SEG_VISIBLE);
    // Highlighted lines are three pixels wide; switched off, the plain line remains.
    gk_set_highlighting(30, 1);
    EXPECT_EQ(ras_get_pixel(150, 51), 2);
    EXPECT_EQ(ras_get_pixel(150, 49), 2);
    gk_set_highlighting(30, 0);
    EXPECT_EQ(ras_get_pixel(150, 51), 0);
    EXPECT_EQ(ras_get_pixel(150, 49), 0);
    EXPECT_EQ(ras_get_pixel(150, 50), 2);
}

TEST_F(DisplayTest, InvisibleSegmentStoresAndShowingDrawsIt) {
    gk_select_transformation(1);
    gk_create_segment(40);
    gk_set_visibility(40, 0);
    gk_set_line_colour(3);
    line(10, 10, 20, 10);
    gk_close_segment();
    EXPECT_EQ(ras_get_pixel(15, 10), 0);
    gk_set_visibility(40, 1);
    EXPECT_EQ(ras_get_pixel(15, 10), 3);
    // Reopening appends to the stored primitives.
    gk_create_segment(40);
    line(10, 20, 20, 20);
    gk_close_segment();
    EXPECT_EQ(ring_count(gk_find_segment(40)->lists->polylines), 2);
    gk_clear_workstation(0);
    gk_redraw_segments("FLASH");
    EXPECT_EQ(ras_get_pixel(15, 10), 0);   // every segment was marked not shown
}

TEST_F(DisplayTest, RingWithAHoleDrawnFromItsSegment) {
    gk_select_transformation(1);
    gk_create_segment(50);
    gk_set_visibility(50, 0);
    gk_set_fill_colour(5);
    gk_fill_circle(300, 300, 20, 0, 1);
    gk_fill_circle(300, 300, 10, 0, 0);
    gk_close_segment();
    gk_set_visibility(50, 1);
    // Row 300: the circle spans 280..320, the hole cuts 290..310 out: two spans.
    EXPECT_EQ(ras_get_pixel(280, 300), 5);
    EXPECT_EQ(ras_get_pixel(285, 300), 5);
    EXPECT_EQ(ras_get_pixel(295, 300), 0);
    EXPECT_EQ(ras_get_pixel(300, 300), 0);
    EXPECT_EQ(ras_get_pixel(305, 300), 0);
    EXPECT_EQ(ras_get_pixel(315, 300), 5);
    EXPECT_EQ(ras_get_pixel(321, 300), 0);
    EXPECT_EQ(ras_get_pixel(300, 315), 5);   // above the hole
    EXPECT_EQ(ras_get_pixel(300, 320), 5);
    EXPECT_EQ(ras_get_pixel(300, 321), 0);
}

TEST_F(DisplayTest, CircleRowsRunFromTruncatedTopToBottom) {
    gk_select_transformation(1);
    gk_set_fill_colour(2);
    gk_fill_circle(200, 100.5, 10, 0, 1);
    EXPECT_EQ(ras_get_pixel(200, 111), 0);
    EXPECT_EQ(ras_get_pixel(200, 110), 2);
    EXPECT_EQ(ras_get_pixel(200, 91), 2);
    EXPECT_EQ(ras_get_pixel(200, 90), 0);
}

TEST_F(DisplayTest, PolygonFillAndOutsideTheClipBoxNothing) {
    gk_select_transformation(1);
    gk_set_fill_colour(3);
    const float triangle[] = {100, 400, 200, 400, 150, 450};
    gk_fill_area(3, triangle, 1);
    EXPECT_EQ(ras_get_pixel(150, 420), 3);
    EXPECT_EQ(ras_get_pixel(150, 449), 3);
    EXPECT_EQ(ras_get_pixel(110, 440), 0);
    EXPECT_EQ(ras_get_pixel(100, 400), 3);   // the outline
    std::vector<uint8_t> before = screen();
    gk_select_transformation(2);   // clip box: its viewport
    const float away[] = {-50, -50, -40, -50, -45, -40};
    gk_fill_area(3, away, 1);
    EXPECT_EQ(screen(), before);
}

TEST_F(DisplayTest, ShiftMovesTheStoredPrimitives) {
    gk_select_transformation(1);
    gk_create_segment(60);
    gk_set_line_colour(2);
    line(10, 10, 20, 10);
    gk_close_segment();
    gk_set_visibility(60, 0);
    // 0.1 NDC is 102.3 pixels across and 102.27 up.
    gk_set_segment_shift(60, 0.1, 0.1);
    gk_set_visibility(60, 1);
    EXPECT_EQ(ras_get_pixel(15, 10), 0);
    EXPECT_EQ(ras_get_pixel(117, 112), 2);
}

TEST_F(DisplayTest, SavedScreenAreaIsRestoredWhateverItsSize) {
    gk_select_transformation(1);
    gk_set_fill_colour(2);
    gk_fill_box(0, 0, 1023, 767);
    std::vector<uint8_t> before = screen();
    // The whole screen: far more than 65,520 bytes.
    GkScreenArea* area = gk_save_screen_area(nullptr, 0, 0, 1023, 767);
    ASSERT_NE(area, nullptr);
    gk_set_fill_colour(4);
    gk_fill_box(100, 100, 900, 700);
    EXPECT_EQ(gk_save_screen_area(area, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(screen(), before);
}

TEST_F(DisplayTest, DeletingSegmentsFreesThem) {
    gk_select_transformation(1);
    gk_create_segment(70);
    line(1, 1, 5, 5);
    gk_fill_circle(50, 50, 5, 0, 1);
    gk_close_segment();
    EXPECT_EQ(gk_segment_exists(70), 1);
    gk_delete_segment(70);
    EXPECT_EQ(gk_segment_exists(70), 0);
    gk_delete_segment(70);   // unknown: nothing happens
}

}  // namespace

namespace {

class DisplayReviewTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        open_display();
        two_transformations();
        gk_select_transformation(1);
    }
};

TEST_F(DisplayReviewTest, LinetypeHoldsForLinesDrawnIntoAnOpenSegment) {
    gk_create_segment(80);
    gk_set_linetype(2);   // driver style dashed: eight pixels on, eight off
    gk_set_line_colour(2);
    line(100, 100, 131, 100);
    gk_close_segment();
    for (int x = 100; x <= 131; ++x) EXPECT_EQ(ras_get_pixel(x, 100), (x - 100) % 16 < 8 ? 2 : 0) << x;
    // The redraw from the stored primitive gives the same picture.
    std::vector<uint8_t> drawn = screen();
    gk_set_visibility(80, 0);
    gk_set_visibility(80, 1);
    EXPECT_EQ(screen(), drawn);
    // A linetype set inside a segment that draws nothing holds after it, too.
    gk_create_segment(82);
    gk_set_linetype(1);
    gk_close_segment();
    line(100, 300, 131, 300);
    for (int x = 100; x <= 131; ++x) EXPECT_EQ(ras_get_pixel(x, 300), 2) << x;
}

TEST_F(DisplayReviewTest, HighlightingAnXorSegmentKeepsItsImage) {
    gk_create_segment(81);
    gk_set_segment_mode(81, 0);
    gk_set_line_colour(2);
    line(100, 200, 200, 200);
    gk_close_segment();
    std::vector<uint8_t> plain = screen();
    gk_set_highlighting(81, 1);
    EXPECT_EQ(ras_get_pixel(150, 200), 2);   // the line itself stays
    EXPECT_EQ(ras_get_pixel(150, 201), 2);   // and is drawn wide
    gk_set_highlighting(81, 0);
    EXPECT_EQ(screen(), plain);
    gk_set_visibility(81, 0);
    EXPECT_EQ(ras_get_pixel(150, 200), 0);
}

TEST_F(DisplayReviewTest, CircleFarLargerThanTheScreenFillsItsVisiblePart) {
    gk_set_fill_colour(3);
    gk_fill_circle(512, 384, 1.0e10, 0, 1);
    EXPECT_EQ(ras_get_pixel(512, 384), 3);
    EXPECT_EQ(ras_get_pixel(0, 0), 3);
    EXPECT_EQ(ras_get_pixel(1023, 767), 3);
}

}  // namespace
