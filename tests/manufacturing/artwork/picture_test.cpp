// The artwork picture writer: records, scale, mirroring, line widths, texts and arcs.

#include <gtest/gtest.h>

#include <string>

#include "manufacturing/artwork/art_picture.h"
#include "manufacturing/artwork/artwork.h"
#include "testutil/testutil.h"

namespace {

// Every message the writer reports through art_state().message is appended here, and SetUp empties
// it so each test sees only its own messages.
std::string g_said;
void capture(const char* m) { g_said += m; }

class ArtPictureTest : public ::testing::Test {
protected:
    testutil::TempDir dir_{true};
    void SetUp() override {
        art_reset_for_tests();
        apf_reset_for_tests();
        art_state().message = capture;
        g_said.clear();
    }
    void TearDown() override { art_reset_for_tests(); }

    // A 4000 x 3000 plot on a board 4000 wide: the scale is 1/4000.
    void open_plot() {
        ASSERT_TRUE(apf_open("plot", ".TRC", "GKSM Track plan", false));
        apf_picture().board_width = 4000;
        apf_write_header(4000, 3000, "EURO");
    }
    // The file is read only after apf_close has succeeded, so the closing GKSM 0 record is part of
    // what the test compares.
    std::string close() {
        EXPECT_TRUE(apf_close());
        return testutil::read_file(dir_.file("plot.trc"));
    }
};

// The 500 record holds the size in millimetres (4000 × 0.0254 = 101.60) and the plot as a share of
// the board width (3000 / 4000 = 0.75000).
const std::string HEAD = "GKSM Track plan\nGKSM 500 EURO 101.60 76.20 1.00000 0.75000\n";

TEST_F(ArtPictureTest, PointsAreScaledAndMirroredForTheNonComponentSide) {
    open_plot();
    // Layer 7 flips x about the board width: the end point at 1000 becomes 1 − 0.25 = 0.75000,
    // while y stays the same.
    apf_write_line(2000, 1500, 1000, 0, 0);
    apf_write_line(2000, 1500, 1000, 0, 7);
    EXPECT_EQ(close(), HEAD +
                           "GKSM 11 2 0.50000 0.37500 0.25000 0.00000\n"
                           "GKSM 11 2 0.50000 0.37500 0.75000 0.00000\n"
                           "GKSM 0\n");
}

TEST_F(ArtPictureTest, RepeatedPointsAreDroppedAndACollapsedPolygonWritesNothing) {
    open_plot();
    // The count passed is the last index, so n + 1 points are read. The polyline takes
    // (0,0),(0,0),(400,0),(400,0), which leaves 2 points once repeats are dropped. The box also
    // reaches (400,400), which gives 3 points.
    const double xs[] = {0, 0, 400, 400, 400}, ys[] = {0, 0, 0, 0, 400};
    apf_write_polygon(APF_POLYLINE, 3, xs, ys, 0);
    apf_write_polygon(APF_FILLED_BOX, 4, xs, ys, 0);
    apf_write_polygon(APF_FILLED_POLYGON, 1, xs, ys, 0);  // (0,0) twice: nothing
    EXPECT_EQ(close(), HEAD +
                           "GKSM 11 2 0.00000 0.00000 0.10000 0.00000\n"
                           "GKSM 14 3 0.00000 0.00000 0.10000 0.00000 0.10000 0.10000\n"
                           "GKSM 0\n");
}

TEST_F(ArtPictureTest, LineWidthIsWrittenOnlyWhenItChanges) {
    open_plot();
    apf_set_line_width(14);
    apf_set_line_width(14);
    apf_set_line_width(0);  // 0 means 14
    apf_set_line_width(20);
    // 14 / 4000 = 0.00350 and 20 / 4000 = 0.00500. The repeated 14 and the 0 write no record.
    EXPECT_EQ(close(), HEAD + "GKSM 23 0.00350\nGKSM 23 0.00500\nGKSM 0\n");
}

TEST_F(ArtPictureTest, AFieldThatWouldPassColumn80StartsARecordWithoutGksm) {
    open_plot();
    double xs[6], ys[6];
    for (int i = 0; i < 6; ++i) xs[i] = ys[i] = 400.0 * (i + 1);
    // Count 5 means six points. "GKSM 11 6" plus four pairs of 8-character fields reaches column
    // 73, and a fifth field would end at 81, so it goes on a continuation line.
    apf_write_polygon(APF_POLYLINE, 5, xs, ys, 0);
    EXPECT_EQ(close(), HEAD +
                           "GKSM 11 6 0.10000 0.10000 0.20000 0.20000 0.30000 0.30000 0.40000 0.40000\n"
                           " 0.50000 0.50000 0.60000 0.60000\n"
                           "GKSM 0\n");
}

TEST_F(ArtPictureTest, ArcsTurnCounterClockwiseAndAreMirroredWithThePlot) {
    open_plot();
    apf_write_arc(1000, 1000, 0, 100, -90, 0);   // start brought into 0..360
    apf_write_arc(1000, 1000, 7, 100, 0, 90);    // seen mirrored: 90..180
    // The radius is 100 / 4000 = 0.025. Angles are written in radians, here 270° to 360° and 90°
    // to 180°.
    EXPECT_EQ(close(), HEAD +
                           "GKSM 301 0.25000 0.25000 0.02500 4.71236 6.28315\n"
                           "GKSM 301 0.75000 0.25000 0.02500 1.57079 3.14158\n"
                           "GKSM 0\n");
}

TEST_F(ArtPictureTest, TextVectorsFollowDirectionAndMirrorAndTextsAreCut) {
    open_plot();
    apf_set_text(60, 1, false);
    apf_set_text(60, 1, false);   // unchanged: nothing
    apf_set_text(60, 1, true);    // mirrored: vectors only, the size is the same
    apf_write_text(1000, 2000, 0, std::string(90, 'A').c_str());
    const std::string cut = std::string(80, 'A');
    // The 90 characters are cut to 80, and the count 80 comes before the text on its own line.
    EXPECT_EQ(close(), HEAD +
                           "GKSM 34 -0.01500 0.00000 0.00000 0.01000\n"
                           "GKSM 32 0.00500\n"
                           "GKSM 34 0.01500 0.00000 0.00000 0.01000\n"
                           "GKSM 13 0.25000 0.50000 80 \n" + cut + "\n"
                           "GKSM 0\n");
}

TEST_F(ArtPictureTest, FlashesRingsDiscsAndPads) {
    open_plot();
    apf_set_line_width(14);
    // A ring of 20 at line width 14 is written as outer and inner radii 27 and 13, which give
    // 0.00675 and 0.00325.
    apf_write_flash(APF_RING, 400, 400, 0, 20, 0, 0, 0);
    apf_write_flash(APF_ROUND, 400, 400, 0, 28, 19.5, 0, 0);
    apf_write_flash(APF_RECT, 400, 400, 0, 0, 20, -60, -80);
    apf_write_flash(APF_DISC, 400, 400, 0, 20, 0, 0, 0);
    // Each begin writes 81 with a running number and each end writes 82. A segment left open still
    // closes with GKSM 0.
    apf_begin_segment();
    apf_end_segment();
    apf_begin_segment();
    EXPECT_EQ(close(), HEAD +
                           "GKSM 23 0.00350\n"
                           "GKSM 400 0.10000 0.10000 0.00675 0.00325\n"
                           // 19.5 / 4000 = 0.004875 lies a hair below in binary: 0.00487.
                           "GKSM 400 0.10000 0.10000 0.00700 0.00487\n"
                           "GKSM 401 0.10000 0.10000 -0.01500 -0.02000 0.00500\n"
                           "GKSM 402 0.10000 0.10000 0.00500\n"
                           "GKSM 81 1\nGKSM 82\nGKSM 81 2\n"
                           "GKSM 0\n");
}

TEST_F(ArtPictureTest, APictureThatCannotBeMadeIsSkippedWithAMessage) {
    // A path whose directory is missing makes apf_open fail with a message naming the file.
    // apf_close then returns false because no picture is open.
    EXPECT_FALSE(apf_open("nodir/plot", ".trc", "GKSM Track plan", false));
    EXPECT_EQ(g_said, "\nCan't open nodir/plot.trc");
    EXPECT_FALSE(apf_close());
}

}  // namespace
