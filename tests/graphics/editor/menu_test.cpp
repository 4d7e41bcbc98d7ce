// The menu framework: hit rules at the row and label edges, the help strip and its topics,
// dispatch refusing other views, submenus, markers, panels and the loop step.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "editor_screen.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "testutil/png_read.h"

namespace {

using namespace edtest;

std::vector<int> g_calls;   // table numbers of the items whose handler ran
int g_quit_clears = 0;
int g_before_help = 0;
int g_after_help = 0;
int g_reads = 0;
MenuItem* g_table = nullptr;

void record() { g_calls.push_back(static_cast<int>(menu_state().current_item - g_table)); }
void clear_quit() { ++g_quit_clears; }
void before_help() { ++g_before_help; }
void after_help() { ++g_after_help; }
int counting_reader(int* view, double* x, double* y) {
    ++g_reads;
    return editor_read_locator(view, x, y);
}
int ended_reader(int*, double*, double*) {
    ++g_reads;
    return 0;
}

// A few items in the layout editor's style: the title row, two main items sharing a row,
// two submenu openers (one above the opening row), and two small submenus.
MenuItem g_items[] = {
    {2350, 2750.1f, "                 ", nullptr, 1, ""},      // 0 title
    {2300, 2750, "FETCH DESIGN     ", record, 1, ""},          // 1
    {2250, 2750, "REDRAW  ", record, 1, ""},                   // 2
    {2250, 2976.636f, "Redraw  ", record, 1, ""},              // 3
    {2000, 2750, "HIGH             ", menu_open_submenu, 3, ""},   // 4 above the opening row
    {1800, 2750, "COMPONENT        ", menu_open_submenu, 2, ""},   // 5
    {1350, 2750, "Place            ", record, 213, ""},        // 6
    {1250, 2750, "Move      ", record, 203, "\nPick component to move"},   // 7
    {1250, 3027, "Swap  ", record, 202, "\nPick the component you want to swap"},   // 8
    {1200, 2750, "Gone             ", record, 0, ""},          // 9 disabled
    {1350, 2750, "Other", record, 301, ""},                    // 10
};
const MenuRange g_ranges[] = {{0, 5}, {6, 9}, {10, 10}};

MenuConfig g_config;

MenuConfig layout_config() {
    MenuConfig c;
    c.items = g_items;
    c.item_count = static_cast<int>(sizeof g_items / sizeof g_items[0]);
    c.ranges = g_ranges;
    c.menu_count = 3;
    c.menu_view = kMenuView;
    c.program = "edtest";
    c.help_view = kHelpView;
    c.background_colour = 9;
    c.marking = MENU_MARK_FRAMES;
    c.read_event = counting_reader;
    c.before_help = before_help;
    c.after_help = after_help;
    c.clear_quit = clear_quit;
    return c;
}

void install(const MenuConfig& c) {
    g_table = c.items;
    g_config = c;
    menu_install(&g_config);
    g_calls.clear();
    g_quit_clears = g_before_help = g_after_help = g_reads = 0;
}

bool visible(int segment) {
    Segment* s = gk_find_segment(segment);
    return s && (s->flags & SEG_VISIBLE);
}

// True when a pixel of the colour lies within one pixel of the device point of a world point.
bool colour_near(int view, double x, double y, int colour) {
    int dx, dy;
    device_point(view, x, y, &dx, &dy);
    int entry = gk_display_colour_entry(colour);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            if (ras_get_pixel(dx + i, dy + j) == entry) return true;
    return false;
}

// Device pixels of the box where "BUSY" stands (world 3060 - 3170 across, 2345 - 2390 up in
// the menu view) that satisfy the test.
template <class Test>
long count_in_busy_box(Test test) {
    int x1, y1, x2, y2;
    device_point(kMenuView, 3060, 2345, &x1, &y1);
    device_point(kMenuView, 3170, 2390, &x2, &y2);
    long n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (test(x, y)) ++n;
    return n;
}

// Pixels of the "BUSY" colour on the screen now.
long busy_pixels_now() {
    int entry = gk_display_colour_entry(g_config.busy_colour);
    return count_in_busy_box([entry](int x, int y) { return ras_get_pixel(x, y) == entry; });
}

struct HitCase {
    const char* what;
    int menu;
    int view;
    double x, y;
    int item;   // -1: nothing hit
};

const HitCase kHitCases[] = {
    {"y = row - 5 hits", 1, kMenuView, 2800, 2295.0, 1},
    {"y = row + 35 hits", 1, kMenuView, 2800, 2335.0, 1},
    {"just below row - 5", 1, kMenuView, 2800, 2294.99, -1},
    {"just above row + 35", 1, kMenuView, 2800, 2335.01, -1},
    {"x = 2750 runs the item", 1, kMenuView, 2750.0, 2310, 1},
    // 2750 + 17 x 25.181816 = 3178.090872
    {"right edge of a 17-character label", 1, kMenuView, 3178.09, 2310, 1},
    {"beyond the label", 1, kMenuView, 3178.10, 2310, -1},
    // "REDRAW  " ends at 2750 + 8 x 25.181816 = 2951.454528, left of "Redraw  " at 2976.636
    {"REDRAW up to 2951.45", 1, kMenuView, 2951.45, 2260, 2},
    {"between REDRAW and Redraw", 1, kMenuView, 2951.46, 2260, -1},
    {"just left of Redraw", 1, kMenuView, 2976.63, 2260, -1},
    {"Redraw", 1, kMenuView, 2976.64, 2260, 3},
    {"the title row is a hit that runs nothing", 1, kMenuView, 2800, 2360, 0},
    {"no help strip beside the title (column 2750.1)", 1, kMenuView, 2720, 2360, -1},
    {"left of a second-column item: the first item of its row", 2, kMenuView, 3000, 1260, 7},
    {"between Move and Swap", 2, kMenuView, 3010, 1260, -1},
    {"second-column item", 2, kMenuView, 3030, 1260, 8},
    {"a disabled item never hits", 2, kMenuView, 2800, 1210, -1},
    {"a main item is not in the submenu", 2, kMenuView, 2800, 2310, -1},
    {"a point of another view never hits", 1, kOtherView, 2800, 2310, -1},
    {"menu 0", 0, kMenuView, 2800, 2310, -1},
    {"negative menu", -1, kMenuView, 2800, 2310, -1},
    {"menu beyond the table", 4, kMenuView, 2800, 2310, -1},
};

TEST(MenuDispatch, HitRules) {
    EditorScreen screen;
    install(layout_config());
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        g_quit_clears = 0;
        menu_state().current_item = nullptr;
        int result = menu_dispatch_pick(c.menu, c.view, c.x, c.y, 1);
        if (c.item < 0) {
            EXPECT_EQ(result, MENU_MISS);
            EXPECT_EQ(menu_state().current_item, nullptr);
            EXPECT_TRUE(g_calls.empty());
            EXPECT_EQ(g_quit_clears, 0);
        } else {
            EXPECT_EQ(result, MENU_HIT);
            EXPECT_EQ(menu_state().current_item, &g_items[c.item]);
            std::vector<int> expected;
            if (g_items[c.item].handler) expected.push_back(c.item);
            EXPECT_EQ(g_calls, expected);
            EXPECT_EQ(g_quit_clears, 1) << "a hit clears the quit flag";
        }
    }
    EXPECT_EQ(g_before_help, 0) << "no case lies in a help strip";
    EXPECT_EQ(g_reads, 0);
}

TEST(MenuDispatch, CallFlagZeroOnlyMakesTheItemCurrent) {
    EditorScreen screen;
    install(layout_config());
    EXPECT_EQ(menu_dispatch_pick(1, kMenuView, 2800, 2310, 0), MENU_HIT);
    EXPECT_EQ(menu_state().current_item, &g_items[1]);
    EXPECT_TRUE(g_calls.empty());
}

TEST(MenuDispatch, LayoutNamesTakeTheViewOfTheLastEvent) {
    EditorScreen screen;
    install(layout_config());
    menu_state().last_event = MenuEvent{kOtherView, '1', 2800, 2310};
    EXPECT_EQ(pui_dispatch_pick(1, 2800, 2310, 1), MENU_MISS);
    menu_state().last_event = MenuEvent{kMenuView, '1', 2800, 2310};
    EXPECT_EQ(pui_dispatch_pick(1, 2800, 2310, 1), MENU_HIT);
    EXPECT_EQ(g_calls, std::vector<int>{1});
}

struct TopicCase {
    int item;
    const char* topic;
};

TEST(MenuHelp, Topics) {
    EditorScreen screen;
    install(layout_config());
    const TopicCase cases[] = {{1, "cFETCH"}, {2, "cREDRAW"}, {6, "c213"}, {7, "c203"}, {5, "c2"}};
    for (const TopicCase& c : cases) {
        char topic[32];
        menu_help_topic(topic, sizeof topic, &g_items[c.item]);
        EXPECT_STREQ(topic, c.topic) << c.item;
    }
    // The schematic names its submenu openers by their labels.
    MenuConfig schematic = layout_config();
    schematic.label_topic_codes = 12;
    install(schematic);
    char topic[32];
    menu_help_topic(topic, sizeof topic, &g_items[5]);
    EXPECT_STREQ(topic, "cCOMPONENT");
    menu_help_topic(topic, sizeof topic, &g_items[6]);
    EXPECT_STREQ(topic, "c213");
    // A small buffer is cut, never overrun.
    char small[4];
    menu_help_topic(small, sizeof small, &g_items[1]);
    EXPECT_STREQ(small, "cFE");
}

TEST(MenuMessage, NotAvailableNamesTheLabelWithoutItsTrailingBlanks) {
    EditorScreen screen;
    install(layout_config());
    ASSERT_EQ(menu_dispatch_pick(2, 1, 2760, 1360, 0), MENU_HIT);
    EXPECT_EQ(menu_not_available_message(), "\nPlace: not available yet.");
    EXPECT_EQ(menu_not_available_message("Show time  "), "\nShow time: not available yet.");
    EXPECT_EQ(menu_not_available_message(nullptr), "\n: not available yet.");
}

// A local logical name for the help directory: its pages are missing, so the viewer logs the
// page it looked for and returns at once.
void help_directory(EditorScreen& screen) {
    testutil::write_file(screen.dir.file("cae.lgn"), "%LOGICAL NAMES\nedtest_doc help/\n%&\n");
    lgn_reset_for_tests();
}

TEST(MenuHelp, StripShowsHelpThenDispatchesTheNextPick) {
    // x = 2700 beside FETCH DESIGN shows its help; the next pick (REDRAW) is tried on the
    // same menu from its first item.
    EditorScreen screen(pick(kMenuView, 2800, 2265));
    help_directory(screen);
    install(layout_config());
    menu_state().last_event = MenuEvent{kMenuView, '1', 2700, 2310};
    EXPECT_EQ(menu_dispatch_pick(1, kMenuView, 2700, 2310, 1), MENU_HIT);
    EXPECT_EQ(g_before_help, 1);
    EXPECT_EQ(g_after_help, 1);
    EXPECT_NE(testutil::read_file(screen.dir.file("cae.err")).find("Can't open help/cfetch.p1"), std::string::npos);
    EXPECT_EQ(g_reads, 1);
    EXPECT_EQ(g_calls, std::vector<int>{2}) << "FETCH DESIGN does not run; REDRAW does";
    EXPECT_EQ(menu_state().last_event.view, kMenuView);
}

TEST(MenuHelp, PickOfAnotherViewAfterHelpRunsNothing) {
    // After the help page the user picks the board at the world point of REDRAW: nothing runs.
    EditorScreen screen(pick(kOtherView, 2800, 2265));
    help_directory(screen);
    install(layout_config());
    EXPECT_EQ(menu_dispatch_pick(1, kMenuView, 2749.99, 2310, 1), MENU_MISS);
    EXPECT_EQ(g_before_help, 1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(menu_state().last_event.view, kOtherView);
    EXPECT_EQ(menu_state().current_item, nullptr);
}

TEST(MenuHelp, StripOfACommandUsesItsCode) {
    EditorScreen screen(pick(kOtherView, 2800, 1265));
    help_directory(screen);
    install(layout_config());
    // Beside Swap's row the strip belongs to Move, the first item of the row.
    EXPECT_EQ(menu_dispatch_pick(2, kMenuView, 2720, 1260, 1), MENU_MISS);
    EXPECT_NE(testutil::read_file(screen.dir.file("cae.err")).find("Can't open help/c203.p1"), std::string::npos);
}

TEST(MenuLoop, SubmenusAndMarkers) {
    std::string script = pick(kMenuView, 2800, 1815)     // COMPONENT
                         + pick(kMenuView, 2800, 1365)   // Place
                         + pick(kMenuView, 2800, 2265)   // REDRAW (main menu)
                         + pick(kMenuView, 2800, 2015)   // HIGH: above the opening row
                         + pick(kOtherView, 2800, 2315);  // the board, at FETCH DESIGN's point
    EditorScreen screen(script);
    install(layout_config());
    menu_draw_panel(MENU_MAIN);

    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(menu_state().current_submenu, 2);
    EXPECT_EQ(menu_state().submenu_opener, &g_items[5]);
    EXPECT_EQ(menu_state().preferred_view, -1);
    EXPECT_TRUE(visible(222)) << "COMPONENT's panel";
    EXPECT_TRUE(visible(202)) << "the opener's frame";
    EXPECT_FALSE(visible(203));
    // The opener's frame: left edge at column - 2.
    EXPECT_TRUE(colour_near(kMenuView, 2748, 1815, g_config.marker_colour));

    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_calls, std::vector<int>{6});
    EXPECT_TRUE(visible(203)) << "Place is the running command";
    EXPECT_TRUE(colour_near(kMenuView, 2748, 1365, g_config.marker_colour));

    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_calls, (std::vector<int>{6, 2}));
    EXPECT_EQ(menu_state().current_submenu, 2);
    EXPECT_TRUE(visible(203)) << "a main item leaves the command's marker";
    EXPECT_TRUE(colour_near(kMenuView, 2748, 1365, g_config.marker_colour));

    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(menu_state().current_submenu, 0) << "an opener above the opening row opens nothing";
    EXPECT_FALSE(visible(222));
    EXPECT_FALSE(visible(203)) << "opening another submenu removes the command's marker";
    EXPECT_FALSE(colour_near(kMenuView, 2748, 1365, g_config.marker_colour));
    EXPECT_TRUE(colour_near(kMenuView, 2748, 2015, g_config.marker_colour));

    EXPECT_EQ(menu_loop_step(), MENU_MISS) << "a pick of another view is dropped";
    EXPECT_EQ(g_calls, (std::vector<int>{6, 2}));
    EXPECT_EQ(g_reads, 5);
}

TEST(MenuLoop, PendingEventIsDispatchedWithoutReading) {
    EditorScreen screen;
    install(layout_config());
    menu_pass_event(kMenuView, '1', 2800, 2260);
    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_reads, 0);
    EXPECT_EQ(g_calls, std::vector<int>{2});
    EXPECT_FALSE(menu_state().input_pending);
}

TEST(MenuLoop, CancelledInputEndsTheLoop) {
    EditorScreen screen;
    MenuConfig c = layout_config();
    c.read_event = ended_reader;
    install(c);
    EXPECT_EQ(menu_loop_step(), MENU_INPUT_ENDED);
    EXPECT_TRUE(g_calls.empty());
}

TEST(MenuLoop, ClosedDisplayEndsTheLoop) {
    EditorScreen screen;
    install(layout_config());
    ras_close();
    EXPECT_EQ(menu_loop_step(), MENU_INPUT_ENDED);
}

TEST(MenuPanel, DrawnOnceThenShownAgain) {
    EditorScreen screen;
    install(layout_config());
    menu_draw_panel(MENU_MAIN);
    ASSERT_TRUE(visible(221));
    EXPECT_TRUE(visible(g_config.busy_segment));
    EXPECT_TRUE(gk_find_segment(g_config.busy_segment)->flags & SEG_HIGHLIGHTED);
    // Help box of FETCH DESIGN (2712..2729.18 x 2300..2335); none beside the title.
    EXPECT_TRUE(colour_near(kMenuView, 2720, 2317, g_config.help_box_colour));
    EXPECT_FALSE(colour_near(kMenuView, 2720, 2367, g_config.help_box_colour));
    // The panel's background reaches from the lowest row - 5 to the highest row + 40.
    EXPECT_TRUE(colour_near(kMenuView, 3190, 2340, g_config.background_colour));
    EXPECT_TRUE(colour_near(kMenuView, 3190, 1797, g_config.background_colour));
    EXPECT_FALSE(colour_near(kMenuView, 3190, 1790, g_config.background_colour));

    Segment* first = gk_find_segment(221);
    gk_set_visibility(221, 0);
    gk_select_transformation(kStripView);
    menu_draw_panel(MENU_MAIN);
    EXPECT_TRUE(visible(221));
    EXPECT_EQ(gk_find_segment(221), first) << "shown again, not drawn anew";
    EXPECT_EQ(gk_state().current_transformation->number, kMenuView) << "the menu view is left selected";

    // A disabled item is not drawn: no help box beside "Gone".
    menu_draw_panel(2);
    EXPECT_TRUE(colour_near(kMenuView, 2720, 1267, g_config.help_box_colour));
    EXPECT_FALSE(colour_near(kMenuView, 2720, 1217, g_config.help_box_colour));

    menu_show_busy(0);
    EXPECT_FALSE(visible(g_config.busy_segment));
    menu_show_busy(1);
    EXPECT_TRUE(visible(g_config.busy_segment));
}

TEST(MenuSubmenu, OpeningRowTable) {
    struct Case {
        double threshold;
        int opener;
        int submenu;
    };
    // HIGH (row 2000) opens only below the schematic's 2100; COMPONENT (row 1800) below both.
    const Case cases[] = {{1900, 4, 0}, {2100, 4, 3}, {1900, 5, 2}, {2100, 5, 2}};
    EditorScreen screen;
    for (const Case& c : cases) {
        MenuConfig config = layout_config();
        config.submenu_row = c.threshold;
        install(config);
        menu_state().current_item = &g_items[c.opener];
        pui_open_submenu();
        EXPECT_EQ(menu_state().current_submenu, c.submenu) << c.threshold << " " << c.opener;
    }
    int16_t open = menu_state().current_submenu;
    pui_close_submenu(&open);
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(visible(222));
}

// The stimuli editor's rules: rows reach 50 up from the item, wider characters, lower-case
// topics, submenus below row 2250 and highlighted commands; its items carry no prompt.
MenuItem g_stim_items[] = {
    {2350, 2750.1f, "                 ", nullptr, 1, nullptr},
    {2300, 2750, "REDRAW", record, 1, nullptr},
    {2300, 2976.64f, "Redraw", record, 1, nullptr},
    {2050, 2750, "STIMULI", menu_open_submenu, 2, nullptr},
    {1650, 2750, "Load", record, 201, nullptr},
};
const MenuRange g_stim_ranges[] = {{0, 3}, {4, 4}};

MenuConfig stimuli_config() {
    MenuConfig c = layout_config();
    c.items = g_stim_items;
    c.item_count = 5;
    c.ranges = g_stim_ranges;
    c.menu_count = 2;
    c.row_below = 0;
    c.row_above = 50;
    c.char_width = 25.889559659057614;
    c.submenu_row = 2250;
    c.help_topic_lower = true;
    c.marking = MENU_MARK_HIGHLIGHT;
    c.panel_segment = 20;
    c.busy_segment = 18;
    c.highlight_segment = 19;
    return c;
}

TEST(MenuStimuli, RowsWidthsTopicsAndHighlight) {
    EditorScreen screen;
    install(stimuli_config());
    // 2750 + 6 x 25.889559659057614 = 2905.3373
    const HitCase cases[] = {
        {"y = row", 1, kMenuView, 2800, 2300, 1},
        {"y = row + 50", 2, kMenuView, 2800, 1700, 4},
        {"rows overlap: the first item in table order wins", 1, kMenuView, 2800, 2350, 0},
        {"below the row", 1, kMenuView, 2800, 2299.9, -1},
        {"right edge of REDRAW", 1, kMenuView, 2905.33, 2320, 1},
        {"right of REDRAW's text", 1, kMenuView, 2905.34, 2320, -1},
        {"Redraw", 1, kMenuView, 2980, 2320, 2},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        menu_state().current_item = nullptr;
        int result = menu_dispatch_pick(c.menu, c.view, c.x, c.y, 0);
        EXPECT_EQ(result, c.item < 0 ? MENU_MISS : MENU_HIT);
        EXPECT_EQ(menu_state().current_item, c.item < 0 ? nullptr : &g_stim_items[c.item]);
    }
    char topic[32];
    menu_help_topic(topic, sizeof topic, &g_stim_items[1]);
    EXPECT_STREQ(topic, "credraw");
    menu_help_topic(topic, sizeof topic, &g_stim_items[2]);
    EXPECT_STREQ(topic, "credraw");
    menu_help_topic(topic, sizeof topic, &g_stim_items[4]);
    EXPECT_STREQ(topic, "c201");

    // STIMULI (row 2050) opens below 2250; Load is then highlighted; opening again removes it.
    EXPECT_EQ(menu_dispatch_pick(1, kMenuView, 2800, 2060, 1), MENU_HIT);
    EXPECT_EQ(menu_state().current_submenu, 2);
    EXPECT_TRUE(visible(22));
    EXPECT_EQ(menu_dispatch_pick(2, kMenuView, 2800, 1660, 1), MENU_HIT);
    EXPECT_TRUE(visible(19));
    EXPECT_TRUE(colour_near(kMenuView, 2752, 1660, g_config.marker_colour));
    EXPECT_EQ(menu_dispatch_pick(1, kMenuView, 2800, 2060, 1), MENU_HIT);
    EXPECT_FALSE(gk_segment_exists(19));
    EXPECT_FALSE(colour_near(kMenuView, 2752, 1660, g_config.marker_colour));
}

// Pixels of a colour inside the device box of a world box of a view.
int colour_count(int view, double x1, double y1, double x2, double y2, int colour) {
    int dx1, dy1, dx2, dy2;
    device_point(view, x1, y1, &dx1, &dy1);
    device_point(view, x2, y2, &dx2, &dy2);
    int entry = gk_display_colour_entry(colour), n = 0;
    for (int x = dx1; x <= dx2; ++x)
        for (int y = dy1; y <= dy2; ++y)
            if (ras_get_pixel(x, y) == entry) ++n;
    return n;
}

TEST(MenuStimuli, CommandLosingTheHighlightIsDrawnNormalAgain) {
    // Load, then Select: Load's label is back on the panel, not blotted out by the highlight's
    // removal. Load's box: 2750 .. 2750 + 4 x 25.89 = 2853.56, rows 1650 .. 1700.
    MenuItem items[] = {
        {2050, 2750, "STIMULI", menu_open_submenu, 2, nullptr},
        {1650, 2750, "Load", record, 201, nullptr},
        {1600, 2750, "Select", record, 202, nullptr},
    };
    const MenuRange ranges[] = {{0, 0}, {1, 2}};
    EditorScreen screen;
    MenuConfig c = stimuli_config();
    c.items = items;
    c.item_count = 3;
    c.ranges = ranges;
    install(c);
    ASSERT_EQ(menu_dispatch_pick(1, kMenuView, 2800, 2060, 1), MENU_HIT);
    // Well inside the box, away from its edges.
    const double box[4] = {2752, 1655, 2850, 1695};
    int labels = colour_count(kMenuView, box[0], box[1], box[2], box[3], g_config.label_colour);
    int background = colour_count(kMenuView, box[0], box[1], box[2], box[3], g_config.background_colour);
    ASSERT_GT(labels, 0);
    ASSERT_GT(background, 0);
    ASSERT_EQ(menu_dispatch_pick(2, kMenuView, 2800, 1660, 1), MENU_HIT);
    EXPECT_EQ(colour_count(kMenuView, box[0], box[1], box[2], box[3], g_config.label_colour), 0) << "highlighted";
    ASSERT_EQ(menu_dispatch_pick(2, kMenuView, 2800, 1610, 1), MENU_HIT);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(colour_near(kMenuView, 2752, 1610, g_config.marker_colour)) << "Select is highlighted";
    EXPECT_EQ(colour_count(kMenuView, box[0], box[1], box[2], box[3], g_config.label_colour), labels);
    EXPECT_EQ(colour_count(kMenuView, box[0], box[1], box[2], box[3], g_config.background_colour), background);
    // Taking the highlight away altogether gives Select back as well.
    const double sbox[4] = {2752, 1605, 2850, 1645};
    menu_highlight_item(nullptr);
    EXPECT_GT(colour_count(kMenuView, sbox[0], sbox[1], sbox[2], sbox[3], g_config.label_colour), 0);
    EXPECT_EQ(colour_count(kMenuView, sbox[0], sbox[1], sbox[2], sbox[3], 0), 0);
}

TEST(MenuLoop, ReplacedFrameLeavesThePanelAsItWas) {
    // Place, then Move: Place's frame goes, and the panel's background (colour 9) is back
    // where it ran: its right edge (2750 + 17 x 25.181816 + 2 = 3180.09, beside the label's
    // trailing blanks) and its top (row + 37 = 1387).
    EditorScreen screen(pick(kMenuView, 2800, 1815) + pick(kMenuView, 2800, 1365) + pick(kMenuView, 2800, 1265));
    install(layout_config());
    menu_draw_panel(MENU_MAIN);
    ASSERT_EQ(menu_loop_step(), MENU_HIT);
    int right = colour_count(kMenuView, 3180.09, 1355, 3180.09, 1380, g_config.background_colour);
    int top = colour_count(kMenuView, 2800, 1387, 2900, 1387, g_config.background_colour);
    ASSERT_GT(right, 0);
    ASSERT_GT(top, 0);
    ASSERT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_LT(colour_count(kMenuView, 3180.09, 1355, 3180.09, 1380, g_config.background_colour), right) << "Place framed";
    ASSERT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_calls, (std::vector<int>{6, 7}));
    EXPECT_TRUE(colour_near(kMenuView, 2748, 1265, g_config.marker_colour)) << "Move framed";
    EXPECT_EQ(colour_count(kMenuView, 3180.09, 1355, 3180.09, 1380, g_config.background_colour), right);
    EXPECT_EQ(colour_count(kMenuView, 2800, 1387, 2900, 1387, g_config.background_colour), top);
    EXPECT_EQ(colour_count(kMenuView, 3180.09, 1355, 3180.09, 1380, 0), 0);
}

TEST(MenuScript, ReadmePixels) {
    // "pick 900 740" runs FETCH DESIGN, "pick 870 740" shows its help, "pick 900 580" is row 1800.
    EditorScreen screen("pick 900 740\npick 870 740\npick 1020 740\npick 900 580\n");
    help_directory(screen);
    install(layout_config());
    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_calls, std::vector<int>{1});
    // The help strip, then a pick right of the label's end (1016): nothing.
    EXPECT_EQ(menu_loop_step(), MENU_MISS);
    EXPECT_EQ(g_before_help, 1);
    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(menu_state().current_item, &g_items[5]);
}

TEST(MenuScript, DevicePointsAgreeWithTheKernel) {
    EditorScreen screen;
    const double points[][3] = {{kMenuView, 2750, 2300}, {kMenuView, 3178.09, 1450}, {kStripView, 100, 1950},
                                {kOtherView, 2800, 2310}, {kHelpView, 0.5, 0.5}};
    for (const auto& p : points) {
        int ex, ey, dx, dy;
        device_point(static_cast<int>(p[0]), p[1], p[2], &ex, &ey);
        screen.device(static_cast<int>(p[0]), p[1], p[2], &dx, &dy);
        EXPECT_EQ(ex, dx) << p[0] << " " << p[1];
        EXPECT_EQ(ey, dy) << p[0] << " " << p[2];
    }
}

// Pixels of the "BUSY" colour in a snap of the screen; -1 when it cannot be read.
long busy_pixels(const std::string& png) {
    std::vector<uint8_t> rgb = testutil::read_png_rgb(png);
    if (rgb.empty()) return -1;
    int r, g, b;
    ras_get_palette(gk_display_colour_entry(g_config.busy_colour), &r, &g, &b);
    const std::vector<int> busy = {r, g, b};
    return count_in_busy_box([&](int x, int y) { return testutil::screen_rgb(rgb, x, y) == busy; });
}

// "BUSY" is hidden whenever the user is awaited, whoever reads the input (here the kernel's
// locator, as a list, a help page or a command reads it, and a typed line), and comes back
// once the input has come; hidden before, it stays hidden.
TEST(MenuBusy, HiddenWhileTheUserIsAwaitedWhoeverReads) {
    EditorScreen screen("snap at-locator.png\n" + pick(kOtherView, 2800, 1265) + "snap at-line.png\ntype x\n" +
                        "snap hidden.png\n" + pick(kOtherView, 2800, 1265));
    install(layout_config());
    menu_draw_panel(MENU_MAIN);
    // A command works: the mark shows (the panel was drawn over it when it was made).
    menu_show_busy(0);
    menu_show_busy(1);
    ASSERT_TRUE(visible(g_config.busy_segment));
    ASSERT_GT(busy_pixels_now(), 0) << "the mark is drawn while the program works";
    int view = -1;
    double x = 0, y = 0;
    ASSERT_EQ(gk_request_locator(&view, &x, &y), '1');
    EXPECT_TRUE(visible(g_config.busy_segment)) << "shown again once the pick came";
    char line[81];
    tw_read_line(line, sizeof line, "\nName = ", TEXT_TRIM_BOTH);
    EXPECT_TRUE(visible(g_config.busy_segment));
    EXPECT_EQ(busy_pixels("at-locator.png"), 0);
    EXPECT_EQ(busy_pixels("at-line.png"), 0);
    menu_show_busy(0);
    ASSERT_EQ(gk_request_locator(&view, &x, &y), '1');
    EXPECT_FALSE(visible(g_config.busy_segment)) << "hidden before the wait, hidden after it";
    EXPECT_EQ(busy_pixels("hidden.png"), 0);
}

// The close box at the command loop: the step runs the EXIT item it was given, whose
// questions are not journalled, then the loop goes on recording; a close that cancelled a
// command is answered before the next read. The items are found by their labels.
int g_journalled = 0;
void count_journal(int, int, double, double) { ++g_journalled; }
void ask_once() {
    record();
    int view = -1;
    double x = 0, y = 0;
    gk_request_locator(&view, &x, &y);
}

TEST(MenuLoop, ACloseRunsTheExitItemWithTheJournalPaused) {
    std::string script = "close\n" + pick(kMenuView, 2800, 1815) +   // an answer to the question
                         pick(kMenuView, 2800, 2265) +                 // REDRAW
                         "close\n" + pick(kMenuView, 2800, 1815);
    EditorScreen screen(script);
    MenuItem items[sizeof g_items / sizeof g_items[0]];
    std::copy(std::begin(g_items), std::end(g_items), items);
    items[1].handler = ask_once;   // FETCH DESIGN stands for EXIT
    MenuConfig c = layout_config();
    c.items = items;
    install(c);
    g_table = items;
    EXPECT_EQ(menu_find_item(MENU_MAIN, "FETCH DESIGN"), &items[1]);
    EXPECT_EQ(menu_find_item(MENU_MAIN, "Redraw"), &items[3]);
    EXPECT_EQ(menu_find_item(MENU_MAIN, "Place"), nullptr) << "not in the main menu";
    EXPECT_EQ(menu_find_item(2, "Place"), &items[6]);
    EXPECT_EQ(menu_find_item(7, "Place"), nullptr);
    KernelState& k = gk_state();
    k.journal.record_locator = count_journal;
    k.journal_mode = GK_JOURNAL_LIVE;
    g_journalled = 0;
    MenuItem* exit_item = &items[1];

    EXPECT_EQ(menu_loop_step_closing(exit_item), MENU_HIT);
    EXPECT_EQ(g_calls, std::vector<int>{1}) << "the close ran EXIT";
    EXPECT_EQ(g_journalled, 0) << "the answer to EXIT's question is not journalled";
    EXPECT_EQ(k.journal_mode, GK_JOURNAL_LIVE);
    EXPECT_EQ(menu_loop_step_closing(exit_item), MENU_HIT);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(g_journalled, 1) << "commands are journalled again";
    // A close that a command's read took (REDRAW's, here) is answered at the next step.
    ask_once();
    EXPECT_EQ(menu_loop_step_closing(exit_item), MENU_HIT);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(g_journalled, 1);
    k.journal.record_locator = nullptr;
}

}  // namespace
