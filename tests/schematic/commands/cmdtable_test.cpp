// The schematic's command table: every item's code and handler, labels and prompts, the
// menu ranges, the hit rules at row and label edges, help topics, and the handler of the
// commands that a later part of the editor provides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialogue_support.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/drawcmds.h"
#include "schematic/commands/macrocmds.h"
#include "schematic/commands/netfiles.h"
#include "schematic/commands/netimport.h"
#include "schematic/commands/symedit.h"
#include "schematic/commands/symdraw.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/schprog.h"
#include "base/text.h"
#include "schematic/kernel/status.h"

namespace {

// The command codes of items 0..192, as the table gives them.
const int16_t kCodes[SCH_ITEMS] = {
    1, 1, 1, 1, 1, 1, 2, 4, 3, 5, 6, 7, 12, 9, 10, 8,
    11, 201, 223, 202, 204, 205, 206, 207, 208, 217, 218, 219, 220, 221, 209, 210,
    211, 212, 213, 214, 215, 216, 222, 301, 302, 303, 304, 305, 306, 307, 308, 309,
    310, 311, 312, 313, 314, 315, 316, 317, 429, 430, 431, 401, 405, 406, 403, 402,
    408, 416, 407, 411, 412, 413, 421, 415, 420, 422, 427, 428, 432, 423, 433, 409,
    424, 425, 426, 434, 435, 501, 502, 503, 504, 601, 602, 605, 606, 608, 610, 611,
    609, 612, 613, 614, 615, 702, 704, 703, 829, 830, 831, 832, 833, 901, 902, 905,
    906, 907, 908, 909, 904, 941, 910, 911, 938, 903, 935, 936, 937, 939, 940, 943,
    944, 945, 912, 913, 914, 915, 916, 917, 918, 919, 920, 921, 922, 923, 924, 925,
    931, 932, 933, 926, 927, 934, 928, 929, 930, 942, 1101, 1106, 1103, 1104, 1105, 1107,
    1108, 1109, 1110, 1201, 1224, 1204, 1205, 1223, 1221, 1222, 1227, 1228, 1229, 1206, 1207, 1208,
    1228, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1202, 1203, 1220, 1225,
    1226,
};

using Handler = void (*)();

// The handler each item must have: the kernel's own commands, the submenu openers, none
// (the title row and the items of no menu), and "not available yet" for every other.
Handler expected_handler(int i) {
    // Named items get their own case; runs of items that share one handler are left to the range
    // checks in the default branch.
    switch (i) {
    // Item 0 is the title row, and items 159 to 162 lie in no menu range (see
    // MenuRangesLeaveItems159To162InNoMenu), so none of them has a handler.
    case 0:
    case 159:
    case 160:
    case 161:
    case 162: return nullptr;
    case 2: return sch_redraw_command;
    case 3: return sch_regenerate_command;
    case 4: return sch_working_defaults_command;
    case 5: return sch_exit_command;
    case 14: return sch_format_command;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 15:
    // Main items 6 to 10, 12, 15 and 16 only open their submenus; their neighbours 11, 13 and 14
    // have commands of their own.
    case 16: return menu_open_submenu;
    case 104:
    case 105:
    case 106: return sch_xy_monitor_command;
    case 107:
    case 108: return sch_xy_place_command;
    case 1: return sch_fetch_command;
    case 85: return sch_library_add_command;
    case 86: return sch_library_remove_command;
    case 87: return sch_library_list_all_command;
    case 88: return sch_library_list_content_command;
    case 11: return scmd_page_menu;
    case 17: return scmd_component_define;
    case 18: return scmd_component_redefine;
    case 19: return scmd_component_erase;
    case 20: return scmd_component_move;
    case 21: return scmd_component_move_group;
    case 56:
    case 57:
    case 58: return scmd_routing_mode;
    case 59:
    case 62: return scmd_connection_make;
    case 60: return scmd_connection_merge;
    case 61: return scmd_connection_rename;
    case 63: return scmd_connection_erase;
    case 64:
    case 75:
    case 78: return scmd_connection_edit;
    case 65:
    case 66: return scmd_reroute_page;
    case 79: return scmd_connection_highlight;
    case 67:
    case 68:
    case 69:
    case 70: return scmd_connection_force;
    case 52:
    case 71: return scmd_route_move_point;
    case 53:
    case 72: return scmd_route_move_line;
    case 54:
    case 73: return scmd_route_make_point;
    case 55: return scmd_bus_show_config;
    case 74: return scmd_connection_unroute_line;
    case 76: return scmd_route_manually;
    case 77: return scmd_fix_references_command;
    case 80: return scmd_connection_identity;
    case 81:
    case 82: return scmd_connection_names;
    case 83:
    case 84: return scmd_connection_page_references;
    case 89: return scmd_macro_create;
    case 90: return scmd_macro_copy;
    case 91: return scmd_macro_define_everything;
    case 92: return scmd_macro_define_partial;
    case 93:
    case 94:
    case 95:
    case 98:
    case 99:
    case 100: return scmd_macro_level;
    case 96: return scmd_macro_expand;
    case 97: return scmd_macro_erase;
    case 101: return scmd_page_new;
    case 102: return scmd_page_erase;
    case 103: return scmd_page_rename;
    case 158: return net_read_tnl;
    case 13:
    case 109: return scmd_symbol_select;
    case 110: return scmd_symbol_unselect;
    case 111:
    case 112:
    case 113: return scmd_symbol_border;
    case 114:
    case 116:
    case 117: return scmd_symbol_pin_line;
    case 115:
    case 118:
    case 119: return scmd_symbol_pin_edit;
    case 144:
    case 145:
    case 146:
    case 150:
    case 151:
    case 152:
    case 153: return scmd_symbol_modes;
    case 148:
    case 149: return scmd_symbol_item_move;
    case 130:
    case 131:
    case 132: return scmd_symbol_lines;
    case 147: return scmd_symbol_text_commands;
    case 173: return scmd_polyline;
    case 174: return scmd_circle;
    case 175: return scmd_arc;
    case 176: return scmd_spline;   // code 1228, as the text rotation "+1" of item 171
    case 154: return net_dump_page;
    case 155: return net_dump_all_pages;
    case 156: return net_write_testpoints;
    case 157: return net_back_annotate;
    case 188: return scmd_text_commands;
    case 189:
    case 190: return scmd_item_move;
    case 191:
    case 192: return scmd_group_move;
    default:
        // None of these ranges contains an index that has a case above, so the ranges and the
        // explicit cases never compete for one item.
        if (i >= 22 && i <= 38) return scmd_component_edit;
        if (i >= 39 && i <= 51) return scmd_bus_commands;
        if (i >= 120 && i <= 129) return scmd_symbol_text_commands;
        if (i >= 133 && i <= 143) return scmd_symbol_line_attributes;
        if (i >= 163 && i <= 172) return scmd_text_commands;
        if (i >= 177 && i <= 187) return scmd_line_attributes;
        // Every index from 0 to 192 falls into a case or one of the ranges above, so within the
        // table this line is not reached.
        return nullptr;
    }
}

TEST(CommandTable, EveryItemHasItsCodeAndHandler) {
    SchCommandTable t = sch_command_table();
    // The counts are asserted before the loop, so a table of another size stops the test instead
    // of being compared against kCodes out of step.
    ASSERT_EQ(t.item_count, 193);
    ASSERT_EQ(t.menu_count, 12);
    for (int i = 0; i < SCH_ITEMS; ++i) {
        EXPECT_EQ(t.items[i].code, kCodes[i]) << "item " << i;
        EXPECT_EQ(t.items[i].handler, expected_handler(i)) << "item " << i;
        // A null label would break the EXPECT_STREQ checks in the next test, so the loop stops at
        // the first one.
        ASSERT_NE(t.items[i].label, nullptr) << "item " << i;
    }
}

TEST(CommandTable, LabelsPromptsAndPlacesAsGiven) {
    struct Case {
        int item;
        float row;
        float column;
        const char* label;
        const char* prompt;   // null: none
    };
    const Case cases[] = {
        {0, 2350, 2750.1f, "                 ", nullptr},
        {1, 2300, 2750, "FETCH DESIGN     ", nullptr},
        {3, 2250, 2976.636f, "Redraw  ", nullptr},
        {13, 1650, 2750, "SYMBOL editor    ", "\nPick symbol to edit"},
        {16, 1500, 2750, "INPUT / OUTPUT   ", nullptr},
        {19, 1300, 2750, "Erase            ", "\nCareful.....block erase enabled!\nPick component to erase."},
        {26, 1000, 3001.818f, "Rot-90 ", "\nPick component to rotate."},
        {44, 1300, 3001.818f, "-all   ", "\nPick breakuot group."},
        {57, 1400, 3000, "Man", nullptr},
        {66, 1200, 3075, "-ALL", "Do you really want to re-route all connections ?"},
        {69, 1150, 2850.727f, "Int.", "\n Pick the connection you want to force to internal."},
        {93, 1200, 2750, "Inspect", "\nCurrent working macro: %s\nPick the component to inspect."},
        {107, 1350, 2750, "XY_origin        ", "\nGive me the new origin."},
        {138, 1350, 3127.727f, "n", nullptr},
        {149, 1150, 3001.818f, "&Copy  ", "\nPick the polyline that you want to copy."},
        {156, 1300, 2750, "Testpoints       ", "\nFirst pick signals. Then finish by picking in this area."},
        {162, 1050, 3052.182f, "-edit", nullptr},
        {171, 1200, 3001.818f, "+1", "\nPick the text to rotate."},
        {176, 1000, 2750, "Spline           ", nullptr},
        {192, 750, 2976.636f, "GrpCopy ", "\nEnclose the objects to copy."},
    };
    MenuItem* items = sch_menu_items();
    for (const Case& c : cases) {
        const MenuItem& m = items[c.item];
        // sch_install_menus overwrites item 0's label with the banner (see
        // TitleRowShowsTheBanner), so for the title row only its place is compared.
        if (c.item != 0) {
            EXPECT_STREQ(m.label, c.label) << "item " << c.item;
        }
        EXPECT_EQ(m.row, c.row) << "item " << c.item;
        // Columns after a row's first lie whole label characters on: 2976.636 = 2750 + 9 ×
        // 25.181816. The products are not exact in float, so columns get a tolerance while rows
        // are compared exactly.
        EXPECT_NEAR(m.column, c.column, 0.001) << "item " << c.item;
        // A case with no prompt accepts either a null pointer or an empty string from the table.
        if (c.prompt)
            EXPECT_STREQ(m.prompt, c.prompt) << "item " << c.item;
        else
            EXPECT_TRUE(m.prompt == nullptr || m.prompt[0] == '\0') << "item " << c.item;
    }
    // Code 1228 is on two items with different handlers to come: both are there.
    EXPECT_STREQ(items[171].label, "+1");
    EXPECT_STREQ(items[176].label, "Spline           ");
}

TEST(CommandTable, MenuRangesLeaveItems159To162InNoMenu) {
    // Menu 10 has the range {0, 0}; it covers only the title row, so FORMAT opens no menu of its
    // own.
    const MenuRange expected[SCH_MENUS] = {{0, 16},   {17, 38},   {39, 55},  {56, 84},   {85, 88},   {89, 100},
                                           {101, 103}, {104, 108}, {109, 153}, {0, 0},   {154, 158}, {163, 192}};
    const MenuRange* r = sch_menu_ranges();
    for (int m = 0; m < SCH_MENUS; ++m) {
        EXPECT_EQ(r[m].first, expected[m].first) << "menu " << m + 1;
        EXPECT_EQ(r[m].last, expected[m].last) << "menu " << m + 1;
        // The {0, 0} range holds item 0 alone, so this check still passes for menu 10.
        for (int i = 159; i <= 162; ++i) EXPECT_FALSE(i >= r[m].first && i <= r[m].last);
    }
    // Every column of a row after its first lies a whole number of label characters on, or
    // at one of the whole-numbered columns.
    for (int i = 1; i < SCH_ITEMS; ++i) {
        // k counts label characters of 25.181816 world units from column 2750. For item 3 at
        // 2976.636, k = 9.00000; item 57 at 3000 gives k ≈ 9.928 and passes only through the
        // whole-number test below.
        double k = (sch_menu_items()[i].column - 2750.0) / 25.181816;
        bool whole = std::fabs(sch_menu_items()[i].column - std::round(sch_menu_items()[i].column)) < 1e-3;
        EXPECT_TRUE(std::fabs(k - std::round(k)) < 1e-4 || whole) << "item " << i;
    }
}

// Main items take their topic from a label word with its case kept (item 2 cREDRAW, item 3
// cRedraw), while submenu items take it from their code: item 17, code 201, gives c201.
TEST(CommandTable, HelpTopicsOfMainItemsAndCommands) {
    SchCommandTable t = sch_command_table();
    sch_install_menus(t);
    struct Case {
        int item;
        const char* topic;
    };
    const Case cases[] = {{1, "cFETCH"},  {2, "cREDRAW"}, {3, "cRedraw"},  {4, "cWORKING"}, {5, "cEXIT"},
                          {6, "cCOMPONENT"}, {12, "cTEXT"},  {13, "cSYMBOL"}, {14, "cFORMAT"}, {16, "cINPUT"},
                          {17, "c201"},  {104, "c829"},  {176, "c1228"}};
    for (const Case& c : cases) {
        char topic[32];
        menu_help_topic(topic, sizeof topic, &t.items[c.item]);
        EXPECT_STREQ(topic, c.topic) << "item " << c.item;
    }
    // Every main item has a help page in the installation (file names are lower case).
    for (int i = 1; i <= 16; ++i) {
        char topic[32];
        menu_help_topic(topic, sizeof topic, &t.items[i]);
        std::string name = topic;
        // Lower-casing makes cREDRAW and cRedraw both look for the same file, credraw.p1.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(std::filesystem::exists(testutil::korvin_dir() + "/doc/schematic/" + name + ".p1")) << name;
    }
    // Clears what sch_install_menus set above, so later tests start without installed menus.
    menu_reset_for_tests();
}

// ---- Dispatching picks ------------------------------------------------------------------

class Dispatch : public ::testing::Test {
protected:
    // The script is handed to the test display, which feeds it as input; the tests here pass none.
    explicit Dispatch(const std::string& script = "") : screen_(script) {}
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        // The menu world runs from 2700 to 3200 across and from 550 to 2400 up, so menu rows (2350
        // down to 750) and columns (from 2750) fall inside it.
        const float window[4] = {2700, 550, 3200, 2400};
        const float viewport[4] = {0.84375f, 0.171875f, 1.0f, 0.75f};
        gk_set_window(SCH_VIEW_MENU, window);
        gk_set_viewport(SCH_VIEW_MENU, viewport);
        const float page_window[4] = {0, 0, 120, 84};
        const float page_viewport[4] = {0.0f, 0.0f, 0.84375f, 0.59662f};
        gk_set_window(SCH_VIEW_PAGE, page_window);
        gk_set_viewport(SCH_VIEW_PAGE, page_viewport);
        // The banner must be set before sch_install_menus, which copies it into item 0's label.
        text_copy(sch_program().banner, sizeof sch_program().banner, "schematic 2.2.3");
        sch_install_menus(sch_command_table());
    }
    // Program and menu state are global, so each test leaves them reset for the next one.
    void TearDown() override {
        menu_reset_for_tests();
        sch_program_reset();
    }
    // The item a pick of the menu view hits in a menu (without running it), or -1.
    int hit(int menu, double x, double y, int view = SCH_VIEW_MENU) {
        // Clearing current_item first keeps a stale item from an earlier pick out of the result.
        menu_state().current_item = nullptr;
        // The view travels in the last event, so a page-view pick at a menu point can be told from
        // a menu pick.
        menu_state().last_event = MenuEvent{view, '1', x, y};
        if (!sch_dispatch_menu_pick(menu, x, y, 0)) return -1;
        // current_item points into the item array, so the pointer difference is the item's index.
        return static_cast<int>(menu_state().current_item - sch_menu_items());
    }
    dlgtest::Display screen_;
};

TEST_F(Dispatch, RowAndLabelEdgesInWorldUnits) {
    // A label's hit width is its length times the character width: 17 × 25.181816 puts EXIT's
    // right edge at 3178.091, and REDRAW's 8 characters end at 2951.455, which leaves a gap before
    // Redraw at 2976.636.
    const double exit_right = 2750 + 17 * 25.181816;    // "EXIT             "
    const double redraw_right = 2750 + 8 * 25.181816;   // "REDRAW  "
    struct Case {
        const char* what;
        int menu;
        double x, y;
        int item;
    };
    // EXIT's row is 2150, and a hit reaches from 5 below the row to 35 above it, edges included. A
    // pick is searched only within the given menu's range, so items of another menu, or of none,
    // are missed even on their labels.
    const Case cases[] = {
        {"EXIT at row - 5", 1, 2800, 2145, 5},
        {"EXIT below row - 5", 1, 2800, 2144.9, -1},
        {"EXIT at row + 35", 1, 2800, 2185, 5},
        {"EXIT above row + 35", 1, 2800, 2185.1, -1},
        {"EXIT at its column", 1, 2750, 2160, 5},
        {"EXIT at its label's end", 1, exit_right - 0.001, 2160, 5},
        {"EXIT beyond its label's end", 1, exit_right + 0.01, 2160, -1},
        {"REDRAW at its label's end", 1, redraw_right - 0.01, 2260, 2},
        {"between REDRAW and Redraw", 1, redraw_right + 0.05, 2260, -1},
        {"Redraw just before its column", 1, 2976.6, 2260, -1},
        {"Redraw at its column", 1, 2976.64, 2260, 3},
        {"the title row", 1, 2900, 2360, 0},
        {"Rot-90 just before its column", 2, 3001.8, 1010, -1},
        {"Rot-90 at its column", 2, 3001.82, 1010, 26},
        {"Rot+90 in the same row", 2, 2800, 1010, 25},
        {"a COMPONENT item offered to the main menu", 1, 2800, 1010, -1},
        {"Back annotation in INPUT / OUTPUT", 11, 2800, 1260, 157},
        {"Netlst-make lies in no menu", 11, 2800, 1110, -1},
        {"FORMAT opens no menu of its own", 10, 2800, 1610, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(hit(c.menu, c.x, c.y), c.item) << c.what;
}

TEST_F(Dispatch, APickOfThePageNeverRunsAMenuItem) {
    // The page view's world point equal to EXIT's: no item.
    EXPECT_EQ(hit(1, 2800, 2160, SCH_VIEW_PAGE), -1);
    // An event marked pending goes through the full loop step, not only the dispatch tried above.
    menu_state().last_event = MenuEvent{SCH_VIEW_PAGE, '1', 2800, 2160};
    menu_state().input_pending = true;
    EXPECT_EQ(menu_loop_step(), MENU_MISS);
    EXPECT_EQ(sch_program().quit, SCH_QUIT_RUN);
    EXPECT_EQ(menu_state().current_item, nullptr);
}

TEST_F(Dispatch, TheTitleRowIsAHitThatRunsNothing) {
    menu_state().last_event = MenuEvent{SCH_VIEW_MENU, '1', 2900, 2360};
    // The title row counts as a hit and becomes the current item, but item 0 has no handler, so
    // nothing runs and the program keeps running.
    EXPECT_EQ(sch_dispatch_menu_pick(1, 2900, 2360, 1), 1);
    EXPECT_EQ(menu_state().current_item, &sch_menu_items()[0]);
    EXPECT_EQ(sch_program().quit, SCH_QUIT_RUN);
}

TEST_F(Dispatch, TitleRowShowsTheBanner) {
    EXPECT_STREQ(sch_menu_items()[0].label, "schematic 2.2.3");
    // A longer banner is shortened for the title row: these 22 characters come out as the first
    // 16.
    text_copy(sch_program().banner, sizeof sch_program().banner, "schematic-editor 2.2.3");
    sch_install_menus(sch_command_table());
    EXPECT_STREQ(sch_menu_items()[0].label, "schematic-editor");
}

TEST_F(Dispatch, XyMonitorTellsItsStateAndRefusesPlacesWhileOff) {
    // The monitor state is global; it starts from its default, which is off, and is put back to
    // that at the end.
    sch_xy_monitor() = SchXyMonitor{};
    // Items 104 to 106 share one handler, and items 107 and 108 another, so each call is told
    // which item ran through current_item.
    menu_state().current_item = &sch_menu_items()[104];   // XY_Monitor
    sch_xy_monitor_command();
    EXPECT_STREQ(tw_line_text(0), "Digital display of input cursor OFF");
    menu_state().current_item = &sch_menu_items()[107];   // XY_origin
    sch_xy_place_command();
    EXPECT_STREQ(tw_line_text(0), "This command disabled because monitor is OFF.");
    menu_state().current_item = &sch_menu_items()[105];   // ON
    sch_xy_monitor_command();
    EXPECT_TRUE(sch_xy_monitor().on);
    int mode = 0, t = 0, decimals = 0;
    float points[4], steps[2];
    // Switching on turns a position readout on in the page view (mode 1); switching off turns it
    // back to mode 0.
    gk_inquire_position_readout(&mode, &t, &decimals, points, steps);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(t, SCH_VIEW_PAGE);
    menu_state().current_item = &sch_menu_items()[104];
    sch_xy_monitor_command();
    EXPECT_STREQ(tw_line_text(0), "Digital display of input cursor ON");
    menu_state().current_item = &sch_menu_items()[106];   // OFF
    sch_xy_monitor_command();
    gk_inquire_position_readout(&mode, &t, &decimals, points, steps);
    EXPECT_EQ(mode, 0);
    sch_xy_monitor() = SchXyMonitor{};
}

}  // namespace
