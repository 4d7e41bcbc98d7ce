// Page drawing, seen through a picture file: the title block filled in at drawing time, the
// page-numbered texts, the snap grid, page dumps; and the page window.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/rfile.h"
#include "dialogue_support.h"
#include "graphics/gk.h"
#include "sch_support.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

struct Drawing {
    std::vector<std::string> texts;   // the strings of the text items
    int polylines = 0;
};

class PageDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        ASSERT_EQ(sch_load_formats((testutil::korvin_dir() + "/schematic.frm").c_str()), SCH_FORMAT_LOADED);
        format_ = sch_format_state().current;
        sch_set_view(format_);
        page1_ = sdb_new_page("1", format_, sdb_state().root_level);
        page2_ = sdb_new_page("2", format_, sdb_state().root_level);
        sdb_state().current_page = page1_;
    }
    void TearDown() override { schtest::clear_editor(); }

    // Draws a page into a picture file and returns what was drawn.
    Drawing draw(const Page* page, int dump) {
        RecordFile* f = rf_new_sequential("page.gks");
        char terminal[8] = "MO";
        GkOpenArgs args{"", 1.0, f};
        EXPECT_EQ(gk_open_workstation(terminal, &args), 1);
        gk_activate_workstation("MO");
        sch_set_whole_page_window();
        sch_redraw_page(page, dump, 1);
        gk_close_workstation("MO");
        Drawing d;
        std::istringstream in(testutil::read_file(kernel_.dir.file("page.gks")));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream fields(line);
            std::string gksm, x, y;
            int item = 0;
            size_t length = 0;
            fields >> gksm >> item;
            if (gksm != "GKSM") continue;
            if (item == 11) ++d.polylines;
            if (item == 13 && fields >> x >> y >> length) {
                std::string rest;
                std::getline(fields, rest);
                d.texts.push_back(rest.substr(1, length));
            }
        }
        return d;
    }
    static bool has(const Drawing& d, const std::string& text) {
        for (const std::string& t : d.texts)
            if (t == text) return true;
        return false;
    }

    dlgtest::Kernel kernel_;
    SheetFormat* format_ = nullptr;
    Page* page1_ = nullptr;
    Page* page2_ = nullptr;
};

TEST_F(PageDrawTest, TitleBlockFieldsAreFilledInWhenDrawnAndKeptInTheFormat) {
    Drawing d = draw(page1_, 0);
    EXPECT_TRUE(has(d, "<unspec>"));
    EXPECT_TRUE(has(d, "1991-10-08"));
    EXPECT_TRUE(has(d, "1"));
    EXPECT_TRUE(has(d, "A3 LANDSCAPE"));
    EXPECT_FALSE(has(d, "*#*DATE*#*"));
    EXPECT_FALSE(has(d, "*#*DESIGN*#*"));
    EXPECT_FALSE(has(d, "*#*NAME*#*"));
    int fields = 0;
    ring_for_each<Text>(format_->texts, [&](Text* t) { fields += t->string.rfind("*#*", 0) == 0; });
    EXPECT_EQ(fields, 3);
    // A named design and another page show their own names.
    text_copy(sch_program().design, sizeof sch_program().design, "COUNTER");
    Drawing d2 = draw(page2_, 0);
    EXPECT_TRUE(has(d2, "COUNTER"));
    EXPECT_TRUE(has(d2, "2"));
}

TEST_F(PageDrawTest, PageNumberedTextsShowOnThePageOfTheirNumberOnly) {
    EXPECT_TRUE(has(draw(page1_, 0), "MAIN SHEET"));
    EXPECT_FALSE(has(draw(page2_, 0), "MAIN SHEET"));
}

TEST_F(PageDrawTest, BorderFrameSnapGridAndDumps) {
    // The format's four title-block lines, the page border and the dotted grid frame.
    EXPECT_EQ(draw(page1_, 0).polylines, 6);
    // Snap steps 10 rows and 20 columns: rows 0, 10, ..., 80 and columns 0, 20, ..., 100.
    sch_defaults().snap_x = 10;
    sch_defaults().snap_y = 20;
    EXPECT_EQ(draw(page1_, 0).polylines, 6 + 9 + 6);
    // A dump draws neither border, frame nor grid, and no line flagged as not dumped.
    const float xy[4] = {10, 10, 10, 20};
    ring_insert_before(sdb_new_polyline(1 | SCH_LINE_NOT_DUMPED, 0, xy, 4), format_->polylines);
    EXPECT_EQ(draw(page1_, 1).polylines, 4);
    EXPECT_EQ(draw(page1_, 0).polylines, 6 + 9 + 6 + 1);
}

TEST_F(PageDrawTest, PageTextsAndLinesFollowTheFormat) {
    Text* t = sdb_new_text(20, 30, 1.0, 0.8);
    t->string = "CLOCK SECTION";
    ring_insert_before(t, page1_->texts);
    const float xy[6] = {10, 10, 10, 40, 30, 40};
    ring_insert_before(sdb_new_polyline(1, 0, xy, 6), page1_->polylines);
    Drawing d = draw(page1_, 0);
    EXPECT_TRUE(has(d, "CLOCK SECTION"));
    EXPECT_EQ(d.polylines, 7);
    // A dump leaves the page's own texts and lines out.
    Drawing dump = draw(page1_, 1);
    EXPECT_FALSE(has(dump, "CLOCK SECTION"));
    EXPECT_EQ(dump.polylines, 4);
}

TEST_F(PageDrawTest, DrawingClosesTheAreaBlocksInTheMap) {
    ASSERT_EQ(sch_grid_allocate(format_->rows, format_->columns, format_->band_width), 1);
    sch_clear_routing_grid();
    draw(page1_, 0);
    EXPECT_EQ(sch_grid_cell(1, 76), SCH_CELL_OBSTACLE);
    EXPECT_EQ(sch_grid_cell(9, 116), SCH_CELL_OBSTACLE);
    EXPECT_EQ(sch_grid_cell(10, 76), SCH_CELL_FREE);
    EXPECT_EQ(sch_grid_cell(1, 75), SCH_CELL_FREE);
}

TEST_F(PageDrawTest, PageWindowKeepsTheViewShapeFromAWholeGridCorner) {
    const double aspect = 0.84375 / 0.59662;
    struct Case {
        double request[4];
        double window[4];
    };
    const Case cases[] = {
        // The whole A3 page: 120 wide, 84 high, made higher to the view's shape.
        {{-2, 0, 118, 84}, {-2, 0, 118, 120 / aspect}},
        // A square is made wider.
        {{10, 10, 20, 20}, {10, 10, 10 + 10 * aspect, 20}},
        // Corners given the other way round and off the grid: the lower left one goes down
        // to the grid, the size (10.2 x 9.5) stays and is widened.
        {{20.6, 20.2, 10.4, 10.7}, {10, 10, 10 + 9.5 * aspect, 19.5}},
        // Beyond the page: clamped to it first.
        {{-50, -50, 5, 5}, {-2, 0, -2 + 5 * aspect, 5}},
    };
    for (const Case& c : cases) {
        sch_set_page_window(c.request[0], c.request[1], c.request[2], c.request[3]);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(sch_page_view().window[i], c.window[i], 1e-5) << c.request[0] << " " << i;
    }
}

TEST_F(PageDrawTest, CentringAndPanningKeepTheWindowSizeInsideThePage) {
    const double aspect = 0.84375 / 0.59662;
    sch_set_page_window(10, 10, 30, 30);   // 20 high, 20 x aspect wide
    double w = 20 * aspect;
    sch_centre_page(50, 40);
    EXPECT_NEAR(sch_page_view().window[0], 50 - w / 2, 1.0);   // the corner lands on the grid
    EXPECT_NEAR(sch_page_view().window[1], 30, 1e-9);
    EXPECT_NEAR(sch_page_view().window[3] - sch_page_view().window[1], 20, 1e-9);
    // Near the page's lower left corner the window stops at the page's edge.
    sch_centre_page(0, 0);
    EXPECT_NEAR(sch_page_view().window[0], -2, 1e-9);
    EXPECT_NEAR(sch_page_view().window[1], 0, 1e-9);
    // Half a window up.
    sch_pan_page(0, 0.5);
    EXPECT_NEAR(sch_page_view().window[1], 10, 1e-9);
    // The whole page shown: panning cannot move it.
    sch_set_whole_page_window();
    double before[4] = {sch_page_view().window[0], sch_page_view().window[1], sch_page_view().window[2],
                        sch_page_view().window[3]};
    sch_pan_page(0.5, 0.5);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sch_page_view().window[i], before[i], 1e-5);
}

TEST_F(PageDrawTest, PageViewLimitsComeFromTheFormat) {
    const SchPageView& v = sch_page_view();
    EXPECT_EQ(v.rows, 80);
    EXPECT_EQ(v.columns, 116);
    EXPECT_DOUBLE_EQ(v.limits[0], -2);
    EXPECT_DOUBLE_EQ(v.limits[1], 0);
    EXPECT_DOUBLE_EQ(v.limits[2], 118);
    EXPECT_DOUBLE_EQ(v.limits[3], 84);
    EXPECT_DOUBLE_EQ(v.reference_width, 19);   // 10 x 1.95, truncated
}

TEST(PageGeometry, RecordsHoldRowAndColumnTheViewShowsColumnAndRow) {
    double x, y, row, column;
    sch_page_to_world(12, 30, &x, &y);
    EXPECT_DOUBLE_EQ(x, 30);
    EXPECT_DOUBLE_EQ(y, 12);
    sch_world_to_page(30, 12, &row, &column);
    EXPECT_DOUBLE_EQ(row, 12);
    EXPECT_DOUBLE_EQ(column, 30);
}

}  // namespace
