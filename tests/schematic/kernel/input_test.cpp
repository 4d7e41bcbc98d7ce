// The editor's input reader: picks on the page while a symbol is edited come snapped to the
// symbol editor's grid, counted from the page window's corner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialogue_support.h"
#include "sch_support.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"

namespace {

// The page window asked for: (3, 2) - (60, 42), 57 x 40, is made higher to the page view's
// shape (0.84375 x 0.59662 of the screen): 57 / (0.84375 / 0.59662) = 40.305 high.
const double kWindow[4] = {3, 2, 60, 2 + 57 / (0.84375 / 0.59662)};

// A device pixel of a world point of the page view (the 1024 x 768 screen: NDC 1.0 x 0.75),
// as a script line.
std::string page_pick(double x, double y) {
    double nx = (x - kWindow[0]) / (kWindow[2] - kWindow[0]) * 0.84375;
    double ny = (y - kWindow[1]) / (kWindow[3] - kWindow[1]) * 0.59662;
    return "pick " + std::to_string(std::lround(nx * 1023.0)) + " " + std::to_string(std::lround(ny * 767.0 / 0.75)) +
           "\n";
}

class SymbolSnap : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        SchPageView& v = sch_page_view();
        const double limits[4] = {-2, 0, 118, 84};
        for (int i = 0; i < 4; ++i) v.limits[i] = limits[i];
        v.grid_step = 1.0;
        sch_set_page_window(3, 2, 60, 42);
    }
    void TearDown() override { schtest::clear_editor(); }
    // The same pick twice (12.3, 20.8 is picked within a pixel, 0.07 units).
    dlgtest::Display screen_{page_pick(12.3, 20.8) + page_pick(12.3, 20.8)};
};

TEST_F(SymbolSnap, PagePicksComeOnTheSymbolGridFromTheWindowCorner) {
    for (int i = 0; i < 4; ++i) ASSERT_NEAR(sch_page_view().window[i], kWindow[i], 1e-6);
    sch_program().symbol_edited = true;
    sch_program().symbol_snap[0] = 2.0;   // across: 3 + 2k
    sch_program().symbol_snap[1] = 0.0;   // up: not snapped
    int view = -1;
    double x = 0, y = 0;
    ASSERT_NE(sch_read_input(&view, &x, &y), 0);
    EXPECT_EQ(view, SCH_VIEW_PAGE);
    EXPECT_DOUBLE_EQ(x, 13.0);            // 3 + 2 x round(9.3 / 2)
    EXPECT_NEAR(y, 20.8, 0.1);
    // Without a symbol in the editor the point stays as picked.
    sch_program().symbol_edited = false;
    view = -1;
    ASSERT_NE(sch_read_input(&view, &x, &y), 0);
    EXPECT_NEAR(x, 12.3, 0.1);
    EXPECT_NEAR(y, 20.8, 0.1);
}

}  // namespace
