// Kernel state: workstation choice, transformations, segment and transformation numbers.
#include <cmath>
#include <cstring>

#include "graphics_fixture.h"

namespace {

using KernelTest = GraphicsTest;

// The workstation is chosen by how the terminal type starts: MOX selects the picture description,
// FLASH-QD the display description, which then carries the whole type as its name, and VT100
// matches neither, so the open returns 0 and prints GKS001.
TEST_F(KernelTest, TerminalTypesChooseTheWorkstationByTheirLeadingLetters) {
    ASSERT_EQ(gk_open_kernel(), 1);
    char mox[] = "MOX";
    EXPECT_EQ(gk_open_workstation(mox, nullptr), 1);
    EXPECT_STREQ(mox, "MO");   // cut to the name buffer in the caller's string too
    EXPECT_EQ(gk_state().current, gk_picture_description());

    char qd[] = "FLASH-QD";
    EXPECT_EQ(gk_open_workstation(qd, nullptr), 1);
    EXPECT_EQ(gk_state().current, gk_display_description());
    EXPECT_STREQ(gk_display_description()->name, "FLASH-QD");
    EXPECT_EQ(gk_state().state, GK_WS_OPEN);

    char vt[] = "VT100";
    testing::internal::CaptureStdout();
    EXPECT_EQ(gk_open_workstation(vt, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nGKS001 Unrecognized terminal type (VT100).\n");
}

TEST_F(KernelTest, LongTerminalTypeIsCutToTheDisplayNameBuffer) {
    ASSERT_EQ(gk_open_kernel(), 1);
    char type[] = "FLASH-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_EQ(gk_open_workstation(type, nullptr), 1);
    EXPECT_STREQ(type, "FLASH-ABCDEFGHIJKLMNO");   // 21 characters
    // Looked up by its whole name, the shortened type finds the display description, so the stored
    // name and the caller's copy agree.
    EXPECT_EQ(gk_find_workstation(type, GK_WHOLE_NAME), gk_display_description());
}

TEST_F(KernelTest, ColourRepresentationKeepsOneEntryPerIndex) {
    ASSERT_EQ(gk_open_kernel(), 1);
    char type[] = "FLASH";
    ASSERT_EQ(gk_open_workstation(type, nullptr), 1);
    gk_set_colour_representation("FLASH", 7, 0.1, 0.2, 0.3);
    gk_set_colour_representation("FLASH", 7, 1.0, 0.0, 0.2);
    // A second setting for index 7 replaces the first rather than adding an entry, so the ring
    // still holds one.
    EXPECT_EQ(ring_count(gk_display_description()->colours), 1);
    ColourEntry* e = gk_find_colour(gk_display_description(), 7);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->red, 1.0f);
    int r, g, b;
    // Each component reaches the palette times 255: 1.0 gives 255, 0.0 gives 0 and 0.2 gives 51.
    ras_get_palette(7, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 51);
    // A colour-map entry never reaches the palette.
    gk_set_colour_representation("FLASH", 8, 3, 0, -1);
    ras_get_palette(8, &r, &g, &b);
    EXPECT_EQ(r, 128);   // the default grey stays
}

TEST_F(KernelTest, WindowToViewportMapping) {
    ASSERT_EQ(gk_open_kernel(), 1);
    gk_select_transformation(3);
    float x, y;
    gk_transform_point(&x, &y, 0.25, 0.5, GK_WORLD_TO_NDC);   // a new transformation maps points unchanged
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    const float w[] = {0, 0, 100, 50}, v[] = {0.1f, 0.1f, 0.5f, 0.3f};
    gk_set_window(3, w);
    gk_set_viewport(3, v);
    // Window (0,0)-(100,50) onto viewport (0.1,0.1)-(0.5,0.3): x = 0.1 + 50/100 × 0.4 = 0.3, y =
    // 0.1 + 25/50 × 0.2 = 0.2.
    gk_transform_point(&x, &y, 50, 25, GK_WORLD_TO_NDC);
    EXPECT_NEAR(x, 0.3, 1e-6);
    EXPECT_NEAR(y, 0.2, 1e-6);
    // Transformation 0 never changes.
    gk_set_window(0, w);
    EXPECT_FLOAT_EQ(gk_find_transformation(0, 0)->window[2], 1.0f);
}

// Lists transformation numbers in input-priority order, following the ring from its head one
// ring_first_as step at a time until that yields null.
std::vector<int> priority_order() {
    std::vector<int> order;
    for (auto* t = ring_first_as<NormalisationTransformation>(gk_state().transformations); t;
         t = ring_first_as<NormalisationTransformation>(t))
        order.push_back(t->number);
    return order;
}

// Each new transformation goes to the front, giving 4, 3, 0. A last argument of 1 places a number
// before the reference and 0 after it; -999 names no transformation, so 5 goes first, and 4 placed
// after 0 ends last.
TEST_F(KernelTest, InputPriorityMovesTransformations) {
    ASSERT_EQ(gk_open_kernel(), 1);
    gk_find_transformation(3, 1);
    gk_find_transformation(4, 1);
    EXPECT_EQ(priority_order(), (std::vector<int>{4, 3, 0}));
    gk_set_input_priority(5, -999, 1);
    EXPECT_EQ(priority_order(), (std::vector<int>{5, 4, 3, 0}));
    gk_set_input_priority(5, 3, 0);
    EXPECT_EQ(priority_order(), (std::vector<int>{4, 3, 5, 0}));
    gk_set_input_priority(4, 0, 0);
    EXPECT_EQ(priority_order(), (std::vector<int>{3, 5, 0, 4}));
}

TEST_F(KernelTest, SegmentNumbersStartAboveTheProgramsFixedOnes) {
    ASSERT_EQ(gk_open_kernel(), 1);
    // The counter holds the last number handed out; each call returns one more and advances it.
    gk_set_segment_counter(4999);
    EXPECT_EQ(gk_new_segment_number(), 5000);
    EXPECT_EQ(gk_new_segment_number(), 5001);
}

TEST_F(KernelTest, SegmentNumbersWrapSkippingNumbersInUseAndReportExhaustion) {
    ASSERT_EQ(gk_open_kernel(), 1);
    gk_set_segment_counter(32763);   // numbers 32764 .. 32767
    EXPECT_EQ(gk_new_segment_number(), 32764);
    gk_create_segment(32764);
    gk_close_segment();
    gk_create_segment(32766);
    gk_close_segment();
    EXPECT_EQ(gk_new_segment_number(), 32765);
    EXPECT_EQ(gk_new_segment_number(), 32767);   // 32766 is in use
    EXPECT_NE(testutil::read_file("cae.err").find("Exceeding segment number limit"), std::string::npos);
    gk_create_segment(32767);
    gk_close_segment();
    // Past 32767 the counter comes back to the program's first number, never negative.
    EXPECT_EQ(gk_new_segment_number(), 32765);
    gk_create_segment(32765);
    gk_close_segment();
    auto reports = [] {
        std::string log = testutil::read_file("cae.err");
        size_t n = 0;
        // Counts every occurrence, restarting one past each hit, so the difference around a call
        // is the number of new reports.
        for (size_t at = log.find("Exceeding segment"); at != std::string::npos; at = log.find("Exceeding segment", at + 1)) ++n;
        return n;
    };
    size_t before = reports();
    EXPECT_EQ(gk_new_segment_number(), -1);
    EXPECT_EQ(reports() - before, 1u);   // exhaustion is reported once
    gk_delete_segment(32766);
    EXPECT_EQ(gk_new_segment_number(), 32766);
}

// Numbers start at 1000 and skip those in use: 1001 exists, so 1002 follows. From 32766 the
// counter gives 32767, then wraps to 1000 and 1001, both taken, giving 1002.
TEST_F(KernelTest, TransformationNumbersSkipNumbersInUse) {
    ASSERT_EQ(gk_open_kernel(), 1);
    EXPECT_EQ(gk_new_transformation_number(), 1000);
    gk_find_transformation(1001, 1);
    EXPECT_EQ(gk_new_transformation_number(), 1002);
    gk_state().transformation_counter = 32766;
    EXPECT_EQ(gk_new_transformation_number(), 32767);
    gk_find_transformation(1000, 1);
    EXPECT_EQ(gk_new_transformation_number(), 1002);   // wrapped: 1000 and 1001 are taken
    // Every number taken: reported, and no number handed out.
    for (int n = 1002; n <= 32767; ++n) {
        auto* t = mem_new<NormalisationTransformation>();
        t->number = static_cast<int16_t>(n);
        // Inserted straight into the kernel's ring, so every number from 1000 to 32767 is in use.
        ring_insert_before(t, gk_state().transformations);
    }
    EXPECT_EQ(gk_new_transformation_number(), -1);
    EXPECT_NE(testutil::read_file("cae.err").find("Exceeding transformation number limit"), std::string::npos);
}

// Round 0 keeps the length and turns the vector to the nearest 45°: (10,3) becomes (√109,0) and
// (10,6), about 31°, becomes (√68,√68). Round 1 gives (10,0) and (8,8), where 8 is (10+6)/2.
TEST_F(KernelTest, SnapTo45Degrees) {
    struct Case {
        double x, y;
        int round;
        double ex, ey;
    } cases[] = {
        {10, 3, 0, std::sqrt(109.0), 0}, {10, 3, 1, 10, 0},
        {10, 6, 0, std::sqrt(136.0 / 2), std::sqrt(136.0 / 2)}, {10, 6, 1, 8, 8},
        {-5, 0, 0, -5, 0}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        gk_snap_to_45_degrees(0, 0, &x, &y, c.round);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.x << "," << c.y;
    }
}

// Corners (12,5) and (-3,8) are put in order and cut to the box, so x runs 0 to 10 and y1 stays 5;
// the box (11,11)-(20,20) lies wholly outside, so 0 is returned.
TEST_F(KernelTest, ClipBoxOrdersCutsAndRefuses) {
    const float clip[] = {0, 0, 10, 10};
    float x1 = 12, y1 = 5, x2 = -3, y2 = 8;
    EXPECT_EQ(gk_clip_box(&x1, &y1, &x2, &y2, clip), 1);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 10);
    EXPECT_EQ(y1, 5);
    float a = 11, b = 11, c = 20, d = 20;
    EXPECT_EQ(gk_clip_box(&a, &b, &c, &d, clip), 0);
}

// After 3, 5, -3 the depth is 3, since -3 is not the negation of the top 5; then 3 cancels the top
// -3, leaving depth 2 with 5 on top.
TEST_F(KernelTest, PushOrCancelPopsOnlyTheNegationOfTheTop) {
    gk_push_or_cancel(3);
    gk_push_or_cancel(5);
    gk_push_or_cancel(-3);   // not the top: pushed
    EXPECT_EQ(gk_state().stack_depth, 3);
    gk_push_or_cancel(3);
    EXPECT_EQ(gk_state().stack_depth, 2);
    EXPECT_EQ(gk_state().stack[1], 5);
}

}  // namespace
