// The layout editor's command table: its menus and codes, every item reached by a pick on
// its label and running its own handler or the stand-in for commands not built, the
// stand-in's message, the hooks of FETCH DESIGN and EXIT, and a help page for every topic.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "pcb/commands/pplane.h"
#include "pcb/commands/ppower.h"
#include "pcb/commands/ptext.h"
#include "pcb/commands/pcleanup.h"
#include "pcb/commands/pcomp.h"
#include "pcb/commands/pcopy.h"
#include "pcb/commands/pgroupfile.h"
#include "pcb/commands/pratsnest.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pfile.h"
#include "pcb/commands/pmovecmd.h"
#include "pcb/commands/pplace.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/prename.h"
#include "pcb/commands/preports.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/psilk.h"
#include "pcb/commands/pspacerep.h"
#include "pcb/commands/pswap.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/pnewfp.h"
#include "pcb/commands/ptable.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pnav.h"
#include "tests/pcb/editor/editor_test_util.h"
#include "tests/pcb/editor/screen_util.h"

namespace {

using Handler = void (*)();

// The handler each item must run: the commands built so far by table number, the stand-in
// for all others (item 0, the title row, runs nothing).
Handler expected_handler(int item) {
    // Every item number from 1 to 124 appears in this map, so only the title row, item 0, is
    // expected to carry a null handler. Several items share one handler: items 12 to 17 and 19 all
    // open submenus, and items 97 to 101 all run the XY monitor. The check compares function
    // pointers only, so it cannot tell such items apart.
    static const std::map<int, Handler> built = {
        {1, pfile_fetch_design_item}, {2, pcmd_redraw_screen}, {3, pcmd_redraw_board},
        {4, pcmd_working_defaults},   {5, pcmd_power_planes},  {6, pcmd_board_ident},
        {18, pfile_format},           {30, pcmd_rename_all},
        {11, pfile_exit_item},        {12, pui_open_submenu},  {13, pui_open_submenu},
        {14, pui_open_submenu},       {15, pui_open_submenu},  {16, pui_open_submenu},
        {17, pui_open_submenu},       {19, pui_open_submenu},  {66, pui_connection_view},
        {97, pui_xy_monitor},         {98, pui_xy_monitor},    {99, pui_xy_monitor},
        {100, pui_xy_monitor},        {101, pui_xy_monitor},   {119, pui_print_report},
        {120, pui_print_report},      {20, pcmd_place},        {22, pcmd_move},
        {26, pcmd_erase_one_component}, {27, pcmd_erase_component_group}, {28, pcmd_auto_erase},
        {52, pcmd_erase_track},       {53, pcmd_erase_net},    {54, pcmd_erase_track_group},
        {105, pcmd_erase_silk_group}, {23, pcmd_swap_side},  {24, pcmd_copy_component},
        {25, pcmd_copy_component},    {36, pcmd_hole_size},    {37, pcmd_polarity},
        {39, pcmd_space_outline},     {118, pcmd_report_hidden_pads}, {113, pchk_space_violations}, {21, plib_define_component},
        {121, plib_add_library},      {122, plib_remove_library}, {123, plib_list_libraries},
        {124, plib_list_content},     {31, pcmd_new_pad},      {32, pcmd_new_pad},
        {33, pcmd_new_pad},           {34, pcmd_new_flatpack}, {35, pcmd_new_edge_connector}, {38, pcmd_power_connect}, {67, pcmd_plane_outline},
        {74, pcmd_plane_outline}, {75, pcmd_plane_outline}, {76, pcmd_plane_outline}, {77, pcmd_plane_outline},
        {108, pcmd_auto_label}, {102, pcmd_text_new},
        {106, pcmd_silk_move_or_swap}, {107, pcmd_silk_move_or_swap}, {109, pcmd_silk_polygon},
        {110, pcmd_silk_circle}, {111, pcmd_silk_arc}, {112, pcmd_silk_line_width},
        {43, pcmd_make_track}, {45, pcmd_via_command},
        {8, pcmd_find},               {40, pcmd_toggle_socket}, {46, pcmd_assign_voltage},
        {55, pcmd_auto_erase_tracks}, {60, pcmd_width_one},    {61, pcmd_width_group},
        {62, pcmd_rename_net},        {63, pcmd_rename_net},   {64, pcmd_highlight_net},
        {68, pcmd_erase_area},        {69, pcmd_fix_one},      {70, pcmd_fix_group},
        {71, pcmd_routing_area},      {72, pcmd_routing_area}, {84, pcmd_erase_area},
        {87, pcmd_assign_voltage},    {88, pcmd_show_hatch},   {89, pcmd_show_hatch},
        {90, pcmd_show_hatch},        {103, pcmd_modify_text}, {104, pcmd_erase_silk_item},
        {7, pchk_identify},           {94, pchk_measure},      {95, pchk_measure},
        {96, pchk_measure},           {114, pchk_components_report}, {115, pchk_label_report},
        {116, pchk_track_ends_report}, {117, pchk_power_connections_report},
        {29, pcmd_rename},            {86, pcmd_rename},       {41, pcmd_swap_pins},
        {42, pcmd_swap_gates},
        {9, pfile_groups},            {10, pfile_groups},
        {50, pcmd_copy_net},          {51, pcmd_copy_net},     {82, pcmd_copy_plane},
        {83, pcmd_copy_plane},
        {47, pcmd_move_track_point},  {48, pcmd_move_track_line}, {49, pcmd_make_point},
        {56, pcmd_swap_track_layer},  {59, pcmd_unbend},       {78, pcmd_move_plane_point},
        {79, pcmd_move_plane_line},   {80, pcmd_make_point},   {81, pcmd_move_plane},
        {85, pcmd_swap_plane_layer},  {57, pcmd_jumper},       {58, pcmd_neck},
        {44, pcmd_parallel_track},
        {73, pchk_cleanup},           {91, pchk_plane_connect}, {92, pchk_plane_connect},
        {93, pchk_show_plane_connections}, {65, pchk_rats_nest},
    };
    // Any number missing from the map also yields nullptr. A new item added to the table without
    // an entry here is therefore expected to have no handler, and the dispatch test fails for it.
    if (item == 0) return nullptr;
    auto it = built.find(item);
    return it == built.end() ? nullptr : it->second;
}

// The menu table comes from pcb_menu_configuration() and is shared across tests. Each test starts
// from the installed configuration with no command hooks.
class TableTest : public edtest::EditorTest {
protected:
    void SetUp() override {
        edtest::EditorTest::SetUp();
        menu_install(pcb_menu_configuration());
        // An empty hook set is the state in which FETCH DESIGN answers "not available yet".
        // Clearing the hooks again in TearDown keeps the lambdas set by the hook test from
        // reaching later tests.
        pcb_set_command_hooks({});
    }
    void TearDown() override {
        pcb_set_command_hooks({});
        menu_reset_for_tests();
        edtest::EditorTest::TearDown();
    }
};

// The table has 125 items (0 to 124) spread over 11 menus. Each menu is a closed range of item
// numbers.
TEST_F(TableTest, MenusHoldTheirItemsAndCodes) {
    const MenuConfig* c = pcb_menu_configuration();
    ASSERT_EQ(c->item_count, 125);
    ASSERT_EQ(c->menu_count, 11);
    // Menus 5, 7 and 8 have the range {0, 0}, which marks them as empty. The dispatch test below
    // skips them on that basis, while menu 1 genuinely starts at item 0.
    const MenuRange want[11] = {{0, 19},   {20, 42}, {43, 73}, {74, 93},   {0, 0},    {94, 101},
                                {0, 0},    {0, 0},   {102, 112}, {113, 120}, {121, 124}};
    for (int m = 0; m < 11; ++m) {
        EXPECT_EQ(c->ranges[m].first, want[m].first) << "menu " << m + 1;
        EXPECT_EQ(c->ranges[m].last, want[m].last) << "menu " << m + 1;
    }
    // Main items are 1 or open submenus 2-11; a command of menu m has the code m x 100 + n.
    for (int i = 0; i <= 19; ++i) EXPECT_TRUE(c->items[i].code >= 1 && c->items[i].code <= 11) << i;
    // These are the seven submenus with items. Menu 1's codes instead select a submenu, as the
    // loop above checks.
    for (int m : {2, 3, 4, 6, 9, 10, 11})
        for (int i = c->ranges[m - 1].first; i <= c->ranges[m - 1].last; ++i)
            EXPECT_EQ(c->items[i].code / 100, m) << "item " << i;
    // Rows step by 50 from the title down to 550.
    for (int i = 0; i < 125; ++i) {
        const double row = c->items[i].row;
        // Truncating the row to an int before the modulo requires row values to be whole multiples
        // of 50. For example, 575.0 passes the range test but fails here.
        EXPECT_TRUE(row >= 550 && row <= 2350 && int(row) % 50 == 0) << i;
    }
    // A few entries as the table gives them.
    EXPECT_STREQ(c->items[10].label, "GRPRECALL");
    EXPECT_FLOAT_EQ(c->items[10].column, 2951.455f);
    EXPECT_STREQ(c->items[22].prompt, "\nPick component to move");
    EXPECT_STREQ(c->items[65].prompt, "All nets");
    EXPECT_STREQ(c->items[72].prompt, "\n The whole board will be connected");
    // Item 18 is a main item, so its code 7 is one of the submenu numbers 1 to 11. Item 20 opens
    // menu 2, so 213 / 100 = 2. Item 124 lies in menu 11's range 121 to 124, so 1104 / 100 = 11.
    EXPECT_EQ(c->items[18].code, 7);
    EXPECT_EQ(c->items[20].code, 213);
    EXPECT_EQ(c->items[124].code, 1104);
    EXPECT_STREQ(c->items[124].label, "-content");
}

// The test walks every non-empty menu range and picks each label on screen. Each pick must select
// exactly that item and find the expected handler.
TEST_F(TableTest, EveryItemIsReachedAndRunsItsHandler) {
    edtest::Screen screen;
    ASSERT_TRUE(screen.ok);
    menu_install(pcb_menu_configuration());
    const MenuConfig* c = pcb_menu_configuration();
    int items = 0;
    for (int m = 1; m <= 11; ++m) {
        const MenuRange r = c->ranges[m - 1];
        // The m != 1 guard keeps menu 1, whose range also begins at item 0, from ever being taken
        // as an empty menu.
        if (r.first == 0 && r.last == 0 && m != 1) continue;
        for (int i = r.first; i <= r.last; ++i) {
            const MenuItem& item = c->items[i];
            // Inside the label's box, a little above its baseline.
            ASSERT_EQ(menu_dispatch_pick(m, PCB_VIEW_MENU, item.column + 5.0, item.row + 10.0, 0), MENU_HIT) << i;
            EXPECT_EQ(menu_state().current_item, &c->items[i]) << "item " << i;
            EXPECT_EQ(item.handler, expected_handler(i)) << "item " << i << " " << item.label;
            ++items;
        }
    }
    // The ranges of the eight non-empty menus give 20 + 23 + 31 + 20 + 8 + 11 + 8 + 4 = 125 items.
    // Every item is therefore picked exactly once.
    EXPECT_EQ(items, 125);
}

// The hook lambdas capture nothing, so they report through these globals instead.
int g_fetches = 0;
int g_exits = 0;
int g_fetch_code = 0;

TEST_F(TableTest, FetchDesignAndExitRunTheirHooks) {
    edtest::Screen screen;
    ASSERT_TRUE(screen.ok);
    menu_install(pcb_menu_configuration());
    MenuItem* items = pcb_menu_items();
    const MenuItem& fetch = items[PCB_ITEM_FETCH_DESIGN];
    // Without a hook FETCH DESIGN is not available yet.
    ASSERT_EQ(menu_dispatch_pick(1, PCB_VIEW_MENU, fetch.column + 5.0, fetch.row + 10.0, 1), MENU_HIT);
    EXPECT_STREQ(tw_line_text(0), "FETCH DESIGN: not available yet.");

    // The globals keep their values between tests in one process, so they are reset before the
    // hooks are set.
    g_fetches = g_exits = 0;
    pcb_set_command_hooks({[] {
                               ++g_fetches;
                               // The code is read inside the hook, while the pick is being
                               // handled. It must be 1, the main-item code of FETCH DESIGN.
                               g_fetch_code = pui_current_code();
                           },
                           [] { ++g_exits; }});
    // The first pick of FETCH DESIGN above ran before any hook was set, so it leaves g_fetches at
    // 0. Only this second pick counts, and g_fetches ends at 1.
    ASSERT_EQ(menu_dispatch_pick(1, PCB_VIEW_MENU, fetch.column + 5.0, fetch.row + 10.0, 1), MENU_HIT);
    const MenuItem& exit = items[PCB_ITEM_EXIT];
    ASSERT_EQ(menu_dispatch_pick(1, PCB_VIEW_MENU, exit.column + 5.0, exit.row + 10.0, 1), MENU_HIT);
    EXPECT_EQ(g_fetches, 1);
    EXPECT_EQ(g_fetch_code, 1);
    EXPECT_EQ(g_exits, 1);
}

TEST_F(TableTest, EveryTopicOfTheMenusHasAHelpPage) {
    edtest::Screen screen;
    ASSERT_TRUE(screen.ok);
    menu_install(pcb_menu_configuration());
    // The title row shows the banner, so its topic is the program's name.
    pcb_editor().banner = "pcblayout 2.2.4";
    pui_setup_screen_views();
    const MenuConfig* c = pcb_menu_configuration();
    ASSERT_STREQ(c->items[0].label, "pcblayout 2.2.4");
    std::vector<std::string> missing;
    for (int i = 0; i < c->item_count; ++i) {
        char topic[64], page[512];
        // A help page is derived in two steps: the item's topic is turned into a page name, and
        // only the part from the page name's last '/' onward is joined to the documentation
        // directory.
        menu_help_topic(topic, sizeof topic, &c->items[i]);
        help_page_name(page, sizeof page, "pcblayout", topic, 1);
        const std::string path = testutil::korvin_dir() + "/doc/pcblayout/" + std::strrchr(page, '/');
        if (!testutil::file_exists(path)) missing.push_back(std::string(topic) + " (item " + std::to_string(i) + ")");
    }
    // gtest evaluates the streamed message only when the assertion fails. So missing[0] is read
    // only when missing is non-empty.
    EXPECT_TRUE(missing.empty()) << missing.size() << " topics without a page, first " << missing[0];
    char topic[64];
    menu_help_topic(topic, sizeof topic, &c->items[1]);
    // As these three cases show, a topic is "c" followed by a word of the label for item 1, by the
    // code 213 for item 20, and by the program name taken from the banner for the title row.
    EXPECT_STREQ(topic, "cFETCH");
    menu_help_topic(topic, sizeof topic, &c->items[20]);
    EXPECT_STREQ(topic, "c213");
    menu_help_topic(topic, sizeof topic, &c->items[0]);
    EXPECT_STREQ(topic, "cpcblayout");
    // The configuration outlives this test, so the title label is replaced with a row of blanks.
    // Otherwise the banner set here would still be the label when later tests run.
    c->items[0].label = "                 ";
}

}  // namespace
