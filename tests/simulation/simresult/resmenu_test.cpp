// The menu's items, hit rules, help topics and handlers, and the answers to the design
// prompt.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "graphics/editor/menu.h"
#include "ressupport.h"
#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resexport.h"
#include "simulation/simresult/resmeasure.h"
#include "simulation/simresult/ressave.h"
#include "simulation/simresult/resselect.h"
#include "simulation/simresult/restpfile.h"
#include "simulation/simresult/resview.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmenu.h"
#include "simulation/simresult/resscreen.h"

namespace {

using restest::Dialogue;

struct ItemCase {
    int list;
    const char* label;
    int code;
    float x;
    void (*handler)();
};

// Titles in their row; each title's commands at 2440, 2770, 3100 and 3430.
const ItemCase kItems[] = {
    {1, "QUIT", 1, 300, res_quit},
    {1, "Special in/out", 6, 640, resmenu_open_list},
    {1, "Calcu- lations", 5, 980, resmenu_open_list},
    {1, "Logic & timing", 2, 1320, resmenu_open_list},
    {1, "Select signals", 3, 1660, resmenu_open_list},
    {1, "Edit screen", 4, 2000, resmenu_open_list},
    {2, "Show time", 101, 2440, res_show_time},
    {2, "Measure time", 102, 2770, res_measure_time},
    {2, "Trace event", 103, 3100, res_trace_event},
    {2, "Show distrib.", 104, 3430, res_show_distribution},
    {3, "Insert signal", 201, 2440, res_insert_signal},
    {3, "Insert bus", 202, 2770, res_insert_bus},
    {3, "Delete signal", 203, 3100, res_delete_signal},
    {3, "Swap signal", 205, 3430, res_swap_signal},
    {4, "Redraw screen", 301, 2440, res_redraw_screen},
    {4, "Zoom", 302, 2770, res_zoom},
    {4, "Pan", 303, 3100, res_pan},
    {4, "Diagram bottom", 304, 3430, res_diagram_bottom},
    {5, "Time margin", 401, 2440, res_time_margin},
    {5, "Fault coverage", 402, 2770, res_fault_coverage},
    {6, "Save diagram", 501, 2440, res_save_diagram},
    {6, "Make stimuli", 502, 2770, res_make_stimuli},
    {6, "Store testpoint", 504, 3100, res_store_testpoints},
    {6, "Read testpoint", 505, 3430, res_read_testpoints},
};

TEST(ResMenu, TheSixListsHoldTheirItemsInOrder) {
    const MenuConfig& config = res_menu_config();
    ASSERT_EQ(config.menu_count, RES_MENU_LISTS);
    ASSERT_EQ(config.items, res_menu_items());
    ASSERT_EQ(config.ranges, res_menu_ranges());
    size_t k = 0;
    for (int list = 1; list <= RES_MENU_LISTS; ++list) {
        const MenuRange& r = config.ranges[list - 1];
        ASSERT_LE(r.first, r.last) << list;
        for (int n = r.first; n <= r.last; ++n, ++k) {
            ASSERT_LT(k, std::size(kItems));
            // Lists follow one another: no item is outside a list or in two.
            ASSERT_EQ(n, static_cast<int>(k));
            const MenuItem* i = &config.items[n];
            const ItemCase& c = kItems[k];
            EXPECT_EQ(c.list, list) << c.label;
            EXPECT_EQ(resstrip_label(i), c.label);
            EXPECT_EQ(i->code, c.code) << c.label;
            ResBox b = resstrip_box(i);
            EXPECT_EQ(b.left, c.x) << c.label;
            EXPECT_EQ(b.right, c.x + 300) << c.label;
            EXPECT_EQ(b.bottom, 0) << c.label;
            EXPECT_EQ(b.top, 170) << c.label;
            EXPECT_EQ(i->column, c.x) << c.label;
            EXPECT_EQ(i->row, 35) << c.label;
            EXPECT_EQ(resstrip_topic(i), "TRA" + std::to_string(c.code));
            EXPECT_EQ(i->handler, c.handler) << c.label;
        }
    }
    EXPECT_EQ(k, std::size(kItems));
    EXPECT_EQ(config.item_count, static_cast<int>(std::size(kItems)));
}

enum HitKind { ON_NOTHING, ON_ITEM, ON_HELP };

struct HitCase {
    int open_list;
    double x, y;
    HitKind kind;
    int code;
};

// The open list is searched before the titles; a help strip reaches from 40 units left of
// the label position to it, from y 83 up to the top of the strip.
const HitCase kHits[] = {
    {0, 450, 85, ON_ITEM, 1},     {0, 300, 0, ON_ITEM, 1},     {0, 600, 170, ON_ITEM, 1},
    {0, 280, 130, ON_HELP, 1},    {0, 260, 83, ON_HELP, 1},    {0, 280, 82, ON_NOTHING, 0},
    {0, 259, 130, ON_NOTHING, 0}, {0, 450, 171, ON_NOTHING, 0}, {0, 2150, 85, ON_ITEM, 4},
    {0, 2500, 85, ON_NOTHING, 0}, {2, 2500, 85, ON_ITEM, 101}, {2, 3080, 130, ON_HELP, 103},
    {2, 3730, 85, ON_ITEM, 104},  {2, 3731, 85, ON_NOTHING, 0}, {5, 3100, 85, ON_NOTHING, 0},
    {5, 2780, 20, ON_ITEM, 402},  {6, 1500, 85, ON_ITEM, 2},   {4, 2420, 100, ON_HELP, 301},
    // Where the next item's help strip overlaps an item's box, the item is hit.
    {2, 2735, 100, ON_ITEM, 101}, {2, 2745, 100, ON_HELP, 102},
};

const MenuItem* g_help_asked = nullptr;
void record_help(const MenuItem* item) { g_help_asked = item; }

// The picks go through the command loop's step as a pick that a command handed on: the menu
// framework offers them to the open list, then to the titles, under the menu's hit rule.
TEST(ResMenu, HitRulesOfTheCommandLoop) {
    // The menu's table without handlers and marking, so that only the hit is seen.
    MenuItem items[RES_MENU_ITEMS];
    std::copy(res_menu_items(), res_menu_items() + RES_MENU_ITEMS, items);
    for (MenuItem& i : items) i.handler = nullptr;
    MenuConfig config = res_menu_config();
    config.items = items;
    config.own_help = record_help;
    config.marking = MenuMarking{};
    config.read_event = nullptr;
    for (const HitCase& c : kHits) {
        menu_install(&config);
        menu_state().current_submenu = static_cast<int16_t>(c.open_list);
        g_help_asked = nullptr;
        menu_pass_event(RES_VIEW, '1', c.x, c.y);
        int step = menu_loop_step();
        const MenuItem* hit = menu_state().current_item;
        std::string where = std::to_string(c.open_list) + " " + std::to_string(c.x) + " " + std::to_string(c.y);
        EXPECT_EQ(step, c.kind == ON_NOTHING ? MENU_MISS : MENU_HIT) << where;
        EXPECT_EQ(hit ? hit->code : 0, c.kind == ON_ITEM ? c.code : 0) << where;
        EXPECT_EQ(g_help_asked ? g_help_asked->code : 0, c.kind == ON_HELP ? c.code : 0) << where;
    }
    menu_reset_for_tests();
}

struct AnswerCase {
    const char* current;
    const char* answer;
    ResDesignAnswer result;
    const char* design;
};

const AnswerCase kAnswers[] = {
    {"<unspec>", "demo", RES_ANSWER_LOAD, "demo"},
    {"DEMO", "", RES_ANSWER_LOAD, "demo"},
    {"demo", "Other.SIR", RES_ANSWER_LOAD, "other"},
    {"demo", "QUIT", RES_ANSWER_QUIT, "<unspec>"},
    {"demo", "Exit", RES_ANSWER_QUIT, "<unspec>"},
    {"<unspec>", "", RES_ANSWER_ILLEGAL, "<unspec>"},
    {"demo", ".sir", RES_ANSWER_ILLEGAL, "demo"},
    {"demo", "a;b", RES_ANSWER_ILLEGAL, "demo"},
    {"demo", "-x", RES_ANSWER_ILLEGAL, "demo"},
    {"demo", "../demo", RES_ANSWER_ILLEGAL, "demo"},
    {"demo", "a b", RES_ANSWER_ILLEGAL, "demo"},
    {"demo", "x-1_Y", RES_ANSWER_LOAD, "x-1_y"},
};

TEST(ResDesignPrompt, AnswersFollowTheDesignNameRule) {
    for (const AnswerCase& c : kAnswers) {
        Dialogue d;
        std::string design = c.current;
        EXPECT_EQ(res_design_answer(c.answer, &design), c.result) << c.answer;
        EXPECT_EQ(design, c.design) << c.answer;
        EXPECT_EQ(d.said, c.result == RES_ANSWER_ILLEGAL ? "Illegal file name!\n" : "") << c.answer;
    }
    // 46 characters are a name, 47 are not.
    std::string design = "demo";
    EXPECT_EQ(res_design_answer(std::string(46, 'x'), &design), RES_ANSWER_LOAD);
    Dialogue d;
    EXPECT_EQ(res_design_answer(std::string(47, 'x'), &design), RES_ANSWER_ILLEGAL);
    EXPECT_EQ(res_design_prompt("<unspec>"), "Design file (or QUIT to abort) = ");
    EXPECT_EQ(res_design_prompt("demo"), "Design file (or QUIT to abort) /demo/ = ");
}

}  // namespace
