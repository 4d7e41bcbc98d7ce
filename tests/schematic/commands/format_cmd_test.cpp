// FORMAT run from a script: the page takes the picked sheet format, and with it that format's
// page-numbered texts where that format puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogue_support.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/pagetexts.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "testutil/testutil.h"

namespace {

std::string pick_ndc(double x, double y) {
    // Maps NDC to pick pixels. x scales by 1023 and y by 767 / 0.75, because the NDC height is
    // 0.75. For example, (0.5, 0.5) gives "pick 512 511".
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// Entry k of the FORMAT list of two formats: 16 characters wide, rows of 0.03 from 0.50 down.
std::string format_entry(int k) {
    const double box[4] = {0.30, 0.50 - 2 * 0.03, 0.52, 0.50};
    // The box is 0.21 wide, so cw = 0.21 / 16 = 0.013125; rh = (0.06 - 0.02) / 2 = 0.02. Rows
    // count down from the top. k = 1 gives y = 0.44 + (0 + 0.5 + 0.25) * 0.02 = 0.455, the lower
    // row; k = 0 gives 0.475.
    double cw = (box[2] - box[0] - 0.01) / 16, rh = (box[3] - box[1] - 0.02) / 2;
    return pick_ndc(box[0] + (1.0 + 0.005 / cw) * cw, box[1] + (2 - 1 - k + 0.5 + 0.005 / rh) * rh);
}

// Two formats, each with a page-numbered text for page 1: P1's "ONE" at row 2, column 30; P2's
// "UNO" at row 12, column 20.
std::string two_formats() {
    const std::vector<std::string> records = {
        std::string(49, ' ') + "FORMAT SPECIFICATION", "two formats with page-numbered texts",
        "P1 6* 13", "P2 18 25", "%",
        // record 6: P1
        "%P1", "#11 0 0 10", "4.00 2.00 2.00", "20 40 4 8", "0", "0", "0",
        // record 13: P1's page-numbered texts
        "%P1 pages", "texts", "#11", "1", "2.00 30.00 1.00 0.70 0.20 64 0 0 7    1ONE",
        // record 18: P2
        "%P2", "#11 0 0 10", "3.00 2.00 2.00", "30 60 4 8", "0", "0", "0",
        // record 25: P2's page-numbered texts
        "%P2 pages", "texts", "#11", "1", "12.00 20.00 1.00 0.70 0.20 64 0 0 7    1UNO", "%&"};
    std::string text;
    // Every record, the last "%&" included, ends in CRLF.
    for (const std::string& r : records) text += r + "\r\n";
    return text;
}

struct Numbered {
    std::string text;
    float row, column;
    // The defaulted == and the PrintTo below let vector comparisons fail with readable
    // text@row,column output.
    bool operator==(const Numbered&) const = default;
};
void PrintTo(const Numbered& n, std::ostream* os) { *os << n.text << "@" << n.row << "," << n.column; }

std::vector<Numbered> numbered_texts(const Page* page) {
    std::vector<Numbered> out;
    ring_for_each<Text>(page->texts, [&](Text* t) {
        // Only texts flagged page-numbered are kept, in ring order, with x read as row and y as
        // column.
        if (t->flags & SCH_TEXT_PAGE_NUMBERED) out.push_back({t->string, t->x, t->y});
    });
    return out;
}

class FormatCommand : public ::testing::Test {
protected:
    // The script picks list entry 1, the second row, which the test expects to be P2.
    FormatCommand() : screen_(format_entry(1)) {}
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        sdb_init();
        sch_install_database_hooks();
        // The menu window and viewport are set before the menus are installed and the format is
        // picked, so NDC picks land on the menu and the format list.
        const float window[4] = {2700, 550, 3200, 2400};
        const float viewport[4] = {0.84375f, 0.171875f, 1.0f, 0.75f};
        gk_set_window(SCH_VIEW_MENU, window);
        gk_set_viewport(SCH_VIEW_MENU, viewport);
        sch_install_menus(sch_command_table());
        testutil::write_file("two.frm", two_formats());
        ASSERT_EQ(sch_load_formats("two.frm"), SCH_FORMAT_LOADED);
    }
    void TearDown() override {
        // Undoes SetUp and the test: pick lists, view, formats and database are freed, and the
        // database hooks are cleared by assigning defaults.
        sch_free_pick_lists();
        sch_page_view_reset();
        sch_free_formats();
        sdb_free_all();
        sdb_state().hooks = SdbHooks{};
        menu_reset_for_tests();
        sch_status_reset();
        sch_program_reset();
    }
    dlgtest::Display screen_;
};

TEST_F(FormatCommand, ThePageTakesThePageNumberedTextsOfItsNewFormat) {
    Page* page = sdb_new_page("1", sch_find_format("P1"), sdb_state().root_level);
    ASSERT_NE(page, nullptr);
    sch_show_page(page);
    // A page made with P1 starts with P1's one numbered text, "ONE" at row 2, column 30.
    EXPECT_EQ(numbered_texts(page), (std::vector<Numbered>{{"ONE", 2, 30}}));
    menu_state().current_item = &sch_menu_items()[14];
    // Item 14 runs the command with the scripted pick. The texts are checked afterwards to be
    // replaced, not added to, and the design marked modified.
    sch_menu_items()[14].handler();
    EXPECT_EQ(page->format, sch_find_format("P2"));
    EXPECT_EQ(numbered_texts(page), (std::vector<Numbered>{{"UNO", 12, 20}}));
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_MODIFIED);
}

}  // namespace
