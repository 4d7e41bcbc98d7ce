// The editor's input reader: picks on the page come as picked, also while a symbol is edited
// (the symbol editor's commands put what they digitise on the symbol's own grid).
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

TEST_F(SymbolSnap, PagePicksComeAsPickedWhileASymbolIsEdited) {
    for (int i = 0; i < 4; ++i) ASSERT_NEAR(sch_page_view().window[i], kWindow[i], 1e-6);
    sch_program().symbol_edited = true;
    sch_program().symbol_snap[0] = 2.0;
    sch_program().symbol_snap[1] = 2.0;
    int view = -1;
    double x = 0, y = 0;
    ASSERT_NE(sch_read_input(&view, &x, &y), 0);
    EXPECT_EQ(view, SCH_VIEW_PAGE);
    // Not 13 and 20 (3 + 2 x round(9.3 / 2), 2 + 2 x round(18.8 / 2)), a grid from the window's
    // corner.
    EXPECT_NEAR(x, 12.3, 0.1);
    EXPECT_NEAR(y, 20.8, 0.1);
    // Without a symbol in the editor likewise.
    sch_program().symbol_edited = false;
    view = -1;
    ASSERT_NE(sch_read_input(&view, &x, &y), 0);
    EXPECT_NEAR(x, 12.3, 0.1);
    EXPECT_NEAR(y, 20.8, 0.1);
}

}  // namespace
