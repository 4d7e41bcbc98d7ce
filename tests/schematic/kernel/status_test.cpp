// The status panel: built from the working defaults, advanced by picks, and brought up to
// date by a defaults file only once it exists.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_support.h"
#include "graphics/forms.h"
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
