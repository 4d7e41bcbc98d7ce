// The menu's items, hit rules, help topics and handlers, and the answers to the design
// prompt.
#include <gtest/gtest.h>

#include "ressupport.h"
#include "simulation/simresult/rescommands.h"
#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resexport.h"
#include "simulation/simresult/resmeasure.h"
#include "simulation/simresult/ressave.h"
#include "simulation/simresult/resselect.h"
#include "simulation/simresult/restpfile.h"
#include "simulation/simresult/resview.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resmenu.h"

namespace {

using restest::Dialogue;

struct ItemCase {
    int list;
    const char* label;
    int code;
    float x;
    ResHandler handler;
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
    res_build_menu();
    ResMenu& m = res_menu();
    size_t k = 0;
    for (int list = 1; list <= RES_MENU_LISTS; ++list) {
        ASSERT_TRUE(m.lists[list]) << list;
        for (auto* i = ring_first_as<ResMenuItem>(m.lists[list]); i; i = ring_first_as<ResMenuItem>(i), ++k) {
            ASSERT_LT(k, std::size(kItems));
            const ItemCase& c = kItems[k];
            EXPECT_EQ(c.list, list) << c.label;
            EXPECT_EQ(resmenu_label(i), c.label);
            EXPECT_EQ(i->code, c.code) << c.label;
            EXPECT_EQ(i->box[0], c.x) << c.label;
            EXPECT_EQ(i->box[1], c.x + 300) << c.label;
            EXPECT_EQ(i->box[2], 0) << c.label;
            EXPECT_EQ(i->box[3], 170) << c.label;
            EXPECT_EQ(i->label[0], c.x) << c.label;
            EXPECT_EQ(i->label[1], 35) << c.label;
            EXPECT_EQ(resmenu_topic(i), "TRA" + std::to_string(c.code));
            EXPECT_EQ(i->handler, c.handler) << c.label;
        }
    }
    EXPECT_EQ(k, std::size(kItems));
    resmenu_free();
}

struct HitCase {
    int open_list;
    double x, y;
    ResMenuHitKind kind;
    int code;
};

// The open list is searched before the titles; a help strip reaches from 40 units left of
// the label position to it, from y 83 up to the top of the strip.
const HitCase kHits[] = {
    {0, 450, 85, RES_MENU_ITEM, 1},     {0, 300, 0, RES_MENU_ITEM, 1},     {0, 600, 170, RES_MENU_ITEM, 1},
    {0, 280, 130, RES_MENU_HELP, 1},    {0, 260, 83, RES_MENU_HELP, 1},    {0, 280, 82, RES_MENU_NONE, 0},
    {0, 259, 130, RES_MENU_NONE, 0},    {0, 450, 171, RES_MENU_NONE, 0},   {0, 2150, 85, RES_MENU_ITEM, 4},
    {0, 2500, 85, RES_MENU_NONE, 0},    {2, 2500, 85, RES_MENU_ITEM, 101}, {2, 3080, 130, RES_MENU_HELP, 103},
    {2, 3730, 85, RES_MENU_ITEM, 104},  {2, 3731, 85, RES_MENU_NONE, 0},   {5, 3100, 85, RES_MENU_NONE, 0},
    {5, 2780, 20, RES_MENU_ITEM, 402},  {6, 1500, 85, RES_MENU_ITEM, 2},   {4, 2420, 100, RES_MENU_HELP, 301},
};

TEST(ResMenu, HitRules) {
    res_build_menu();
    for (const HitCase& c : kHits) {
        res_menu().current_list = static_cast<int16_t>(c.open_list);
        ResMenuHit h = resmenu_hit(c.x, c.y);
        EXPECT_EQ(h.kind, c.kind) << c.open_list << " " << c.x << " " << c.y;
        EXPECT_EQ(h.item ? h.item->code : 0, c.code) << c.open_list << " " << c.x << " " << c.y;
    }
    resmenu_free();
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
