// The stimuli editor's command table: its items, menus, hit rules and help topics.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "graphics/editor/menu.h"
#include "simulation/stimedit/commands.h"
#include "simulation/stimedit/frame.h"
#include "simulation/stimedit/files.h"
#include "simulation/stimedit/gencmds.h"
#include "simulation/stimedit/sigcmds.h"
#include "simulation/stimedit/stimcmds.h"
#include "simulation/stimedit/trancmds.h"
#include "simulation/stimedit/utilcmds.h"

namespace {

// Checks the listed items' places, labels and codes, then the handlers, then which items each menu
// spans.
TEST(StimeditMenu, TheTable) {
    // Indexed from 0; item 0 is the title row, with no handler.
    const MenuItem* items = se_menu_items();
    struct Row {
        int index;
        // Rows give y before x, as item.row and item.column.
        float y, x;
        const char* label;
        int code;
    } rows[] = {
        // The title row stands off the first column, which keeps a help mark from it.
        {0, 2350, 2750.1f, "                 ", 1}, {1, 2300, 2750, "REDRAW", 1},
        {2, 2300, 2976.64f, "Redraw", 1},       {3, 2250, 2750, "WORKING DEFAULTS", 1},
        {4, 2200, 2750, "EXIT", 1},             {5, 2050, 2750, "STIMULI", 2},
        {9, 1850, 2750, "GRID", 6},             {10, 1650, 2750, "Load", 201},
        {15, 1400, 2750, "Save current", 206},  {16, 1350, 2750, "Save all", 207},
        {20, 1500, 2750, "Rename", 308},        {24, 1300, 2750, "St. dev.", 307},
        {29, 1450, 2750, "Undefined", 405},     {39, 950, 2750, "Move group", 417},
        {40, 900, 2750, "Shove", 415},          {42, 800, 2750, "Copy group", 416},
        {43, 750, 2750, "Show distribution", 419}, {46, 1550, 2750, "Timedsply_ON", 503},
        {47, 1550, 3102.55f, "OFF", 504},       {48, 1500, 2750, "Time_origin", 505},
        {50, 1600, 2750, "Align", 602},
    };
    // Only the listed indices are checked for place and label, but each of them must have an empty
    // prompt.
    for (const Row& r : rows) {
        const MenuItem& item = items[r.index];
        EXPECT_EQ(item.row, r.y) << r.index;
        EXPECT_EQ(item.column, r.x) << r.index;
        EXPECT_STREQ(item.label, r.label) << r.index;
        EXPECT_EQ(item.code, r.code) << r.index;
        EXPECT_STREQ(item.prompt, "") << r.index;
    }
    EXPECT_EQ(items[0].handler, nullptr) << "item 0 runs nothing";
    EXPECT_EQ(items[10].handler, se_load_stimuli);
    EXPECT_EQ(items[15].handler, se_save_current_stimuli);
    EXPECT_EQ(items[16].handler, se_save_all_stimuli);
    EXPECT_EQ(items[4].handler, se_exit);
    // Items 5 to 9 are the submenu titles STIMULI to GRID, each opening its submenu.
    for (int i = 5; i <= 9; ++i) EXPECT_EQ(items[i].handler, menu_open_submenu) << i;
    // Items that share a handler tell their commands apart by the code.
    struct Handler {
        int index;
        void (*handler)();
    } handlers[] = {
        {11, se_select_stimuli},          {12, se_copy_stimuli},
        {13, se_delete_stimuli},          {14, se_rename_stimuli},
        {17, se_add_signal},              {18, se_delete_signal},
        {19, se_move_signal},             {20, se_rename_signal},
        {21, se_pack_signals_command},    {22, se_hide_signal},
        {23, se_display_signal},          {24, se_signal_deviation},
        {25, se_set_transition_command},  {29, se_set_transition_command},
        {30, se_delete_transition_command}, {31, se_delete_all_command},
        {32, se_delete_group_command},    {33, se_clock},
        {34, se_counter},                 {35, se_shift},
        {36, se_identify_transition},     {37, se_modify_transition_command},
        {38, se_move_transition_command}, {40, se_move_transition_command},
        {39, se_move_group_command},      {41, se_move_group_command},
        {42, se_copy_group_command},      {43, se_show_distribution},
        {44, se_utilities},               {48, se_utilities},
        {49, se_grid_pitch},              {50, se_grid_align},
    };
    for (const Handler& h : handlers) EXPECT_EQ(items[h.index].handler, h.handler) << h.index;
    // From index 10 on, every item is a command, so none may lack a handler.
    for (int i = 10; i < SE_MENU_ITEMS; ++i) EXPECT_NE(items[i].handler, nullptr) << "every command has its handler: " << i;
    const MenuRange* ranges = se_menu_ranges();
    // Inclusive bounds per menu: menu 0 is the main menu with the submenu titles (0 to 9), and
    // STIMULI runs from Load (10) to Save all (16), as in the rows table.
    const MenuRange expected[SE_MENUS] = {{0, 9}, {10, 16}, {17, 24}, {25, 43}, {44, 48}, {49, 50}};
    for (int m = 0; m < SE_MENUS; ++m) {
        EXPECT_EQ(ranges[m].first, expected[m].first);
        EXPECT_EQ(ranges[m].last, expected[m].last);
    }
}

// se_install_menu must come before menu_help_topic; menu_reset_for_tests afterwards leaves no
// installed menu behind for other tests.
TEST(StimeditMenu, HelpTopics) {
    se_install_menu();
    struct Case {
        int item;
        const char* topic;
    } cases[] = {{1, "credraw"}, {2, "credraw"}, {3, "cworking"}, {4, "cexit"}, {0, "c"},
                 {5, "c2"},      {10, "c201"},   {43, "c419"},    {50, "c602"}};
    for (const Case& c : cases) {
        char topic[32];
        // The topic is written into the 32-byte buffer, whose size is passed with it.
        menu_help_topic(topic, sizeof topic, &se_menu_items()[c.item]);
        EXPECT_STREQ(topic, c.topic) << c.item;
    }
    menu_reset_for_tests();
}

// Each pick names the menu showing and the view picked in; the result and the current item must
// both agree with the expected item.
TEST(StimeditMenu, HitRules) {
    se_install_menu();
    const MenuConfig& c = se_menu_config();
    // 2750 + 6 x 25.889559659057614 = 2905.3374 is REDRAW's right edge.
    struct Case {
        const char* what;
        // The menu number is the code of its title item: 1 the main menu, 2 STIMULI, 5 UTILITIES.
        int menu, view;
        double x, y;
        int item;   // -1: a miss
    } cases[] = {
        {"REDRAW at its row", 1, 1, 2800, 2300, 1},
        {"REDRAW 50 above its row", 1, 1, 2800, 2350, 0},   // item 0's row comes first in the table
        {"REDRAW at its right edge", 1, 1, 2905.33, 2320, 1},
        {"right of REDRAW's text", 1, 1, 2905.35, 2320, -1},
        {"Redraw beside it", 1, 1, 2990, 2320, 2},
        {"EXIT", 1, 1, 2760, 2249.9, 4},
        {"below EXIT", 1, 1, 2760, 2199.9, -1},
        {"Load in STIMULI", 2, 1, 2800, 1660, 10},
        {"Load's row in the main menu", 1, 1, 2800, 1660, -1},
        {"OFF beside Timedsply_ON", 5, 1, 3110, 1560, 47},
        {"a waveform pick at a menu item's world point", 1, 4, 2800, 2300, -1},
        {"a pick of the names area", 2, 14, 2800, 1660, -1},
    };
    for (const Case& k : cases) {
        // Cleared before each pick so that a miss is seen as nullptr, not as the item left from
        // the case before.
        menu_state().current_item = nullptr;
        int result = menu_dispatch_pick(k.menu, k.view, k.x, k.y, 0);
        EXPECT_EQ(result, k.item < 0 ? MENU_MISS : MENU_HIT) << k.what;
        EXPECT_EQ(menu_state().current_item, k.item < 0 ? nullptr : &se_menu_items()[k.item]) << k.what;
    }
    // Picks in views 4 and 14 miss even at an item's world point, because only view 1 holds the
    // menu.
    EXPECT_EQ(c.menu_view, 1);
    // Resets what se_install_menu set up, as HelpTopics does.
    menu_reset_for_tests();
}

}  // namespace
