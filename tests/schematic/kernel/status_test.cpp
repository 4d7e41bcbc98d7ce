// The status panel: built from the working defaults, advanced by picks, and brought up to
// date by a defaults file only once it exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_support.h"
#include "graphics/forms.h"
#include "graphics/tw.h"
#include "sch_support.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/status.h"

namespace {

std::string field_text(int entry) {
    FormField* f = sch_status_panel().fields[entry];
    return f && f->entry_count > 0 && f->entries[0] && f->entries[0]->text ? f->entries[0]->text : "";
}

class StatusPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        sch_set_defaults_hook(sch_update_status_panel);
    }
    void TearDown() override { schtest::clear_editor(); }
    dlgtest::Display screen_;
};

TEST_F(StatusPanelTest, DefaultsReadBeforeThePanelExistsAreShownWhenItIsBuilt) {
    testutil::write_file("early.nx", "DEFAULT VALUES 4\r\n1 1 0 1 0 0 1 2 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n");
    ASSERT_EQ(sch_read_defaults("early.nx"), SCH_DEFAULTS_READ);
    EXPECT_EQ(sch_status_panel().form, nullptr);
    sch_build_status_panel();
    ASSERT_NE(sch_status_panel().form, nullptr);
    EXPECT_EQ(field_text(SCH_STATUS_GRID), "Grid: COARSE");
    EXPECT_EQ(field_text(SCH_STATUS_ANSWER), "Answer: YES");
    EXPECT_EQ(field_text(SCH_STATUS_LINE_ANGLE), "Line angle: ANY");
    EXPECT_EQ(field_text(SCH_STATUS_LIBRARIES), "Libraries: OPEN");
    // A file read afterwards changes the fields shown.
    testutil::write_file("late.nx", "DEFAULT VALUES 4\r\n1 1 0 1 0 0 0 1 0 0\r\nC\r\nIC\r\nOFF, OFF\r\n");
    ASSERT_EQ(sch_read_defaults("late.nx"), SCH_DEFAULTS_READ);
    EXPECT_EQ(field_text(SCH_STATUS_GRID), "Grid: FINE");
    EXPECT_EQ(field_text(SCH_STATUS_ANSWER), "Answer: NO");
}

// The dialogue window grows with its widest line (80 characters at most) over the area above
// the page: the panel lies clear of it, so a long message neither hides nor spoils a field.
TEST_F(StatusPanelTest, TheLongestMessageLeavesThePanelAsItWas) {
    sch_build_status_panel();
    const Form* form = sch_status_panel().form;
    ASSERT_NE(form, nullptr);
    // A point inside each field's box, away from its text, and the corners of the panel.
    const double points[][2] = {{0.5, 3.5}, {12.5, 3.5}, {0.5, 0.5}, {12.5, 0.5}, {0.05, 0.05}, {0.05, 5.95}};
    std::vector<int> before;
    for (const auto& p : points) {
        int x, y;
        screen_.device(form->transformation, p[0], p[1], &x, &y);
        before.push_back(screen_.pixel(x, y));
    }
    tw_show(1);
    tw_print(("\n" + std::string(80, 'W')).c_str(), 1);
    tw_print(("\n" + std::string(80, 'W')).c_str(), 1);
    for (size_t i = 0; i < before.size(); ++i) {
        int x, y;
        screen_.device(form->transformation, points[i][0], points[i][1], &x, &y);
        EXPECT_EQ(screen_.pixel(x, y), before[i]) << "point " << i << " at " << x << ", " << y;
    }
}

TEST_F(StatusPanelTest, APickAdvancesTheEntryRoundItsLabels) {
    sch_build_status_panel();
    const char* answers[] = {"Answer: NO", "Answer: YES", "Answer: QUE"};
    for (const char* a : answers) {
        sch_status_advance(SCH_STATUS_ANSWER);
        EXPECT_EQ(field_text(SCH_STATUS_ANSWER), a);
    }
    EXPECT_EQ(sch_defaults().answer, SCH_ANSWER_QUE);
    sch_status_advance(SCH_STATUS_GRID);
    EXPECT_EQ(sch_defaults().grid, SCH_GRID_COARSE);
    sch_status_advance(SCH_STATUS_LINE_ANGLE);
    sch_status_advance(SCH_STATUS_LINE_ANGLE);
    EXPECT_EQ(field_text(SCH_STATUS_LINE_ANGLE), "Line angle: 45");
    EXPECT_EQ(sch_status_value(SCH_STATUS_LINE_ANGLE), 2);
    sch_status_advance(SCH_STATUS_LIBRARIES);
    EXPECT_EQ(field_text(SCH_STATUS_LIBRARIES), "Libraries: LOCK");
}

}  // namespace
