// A command's next input: each kind of input from a scripted display is told apart (picks and
// keys of the views, inputs on the menus with the item under them, a closed window), and the
// menu inputs that end a command reach the command loop without a second read.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor_screen.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "platform/raster/raster.h"

namespace {

using namespace edtest;

std::vector<int> g_calls;   // table numbers of the items whose handler ran
int g_reads = 0;
int g_hand_overs = 0;
bool g_ended = false;
MenuItem* g_table = nullptr;

void record() { g_calls.push_back(static_cast<int>(menu_state().current_item - g_table)); }
int counting_reader(int* view, double* x, double* y) {
    ++g_reads;
    return editor_read_locator(view, x, y);
}
void hand_over() {
    ++g_hand_overs;
    menu_state().input_pending = true;
}
bool input_ended() { return g_ended; }

// A main menu of two items and a submenu whose item lies where the main menu has none.
MenuItem g_items[] = {
    {2350, 2750.1f, "                 ", nullptr, 1, ""},          // 0 title
    {2300, 2750, "FETCH DESIGN     ", record, 1, ""},              // 1
    {2250, 2750, "REDRAW  ", record, 1, ""},                       // 2
    {1800, 2750, "COMPONENT        ", menu_open_submenu, 2, ""},   // 3
    {1350, 2750, "Place            ", record, 213, ""},            // 4
};
const MenuRange g_ranges[] = {{0, 3}, {4, 4}};

MenuConfig g_config;

void install(bool with_hand_over) {
    g_config = MenuConfig{};
    g_config.items = g_items;
    g_config.item_count = static_cast<int>(sizeof g_items / sizeof g_items[0]);
    g_config.ranges = g_ranges;
    g_config.menu_count = 2;
    g_config.menu_view = kMenuView;
    g_config.program = "edtest";
    g_config.help_view = kHelpView;
    g_config.read_event = counting_reader;
    g_table = g_items;
    menu_install(&g_config);
    EditorInputHooks hooks;
    hooks.hand_over = with_hand_over ? hand_over : nullptr;
    hooks.input_ended = input_ended;
    editor_input_install(&g_config, hooks);
    g_calls.clear();
    g_reads = g_hand_overs = 0;
    g_ended = false;
}

std::string move(int view, double x, double y) {
    std::string p = pick(view, x, y);
    return "move" + p.substr(4);
}

// A pick with the named button.
std::string pick_with(int view, double x, double y, const char* button) {
    std::string p = pick(view, x, y);
    p.pop_back();
    return p + " " + button + "\n";
}

struct KindCase {
    const char* what;
    std::string script;
    int submenu;              // the submenu open while the command waits (0: none)
    bool ended;               // the editor's input_ended hook says the input has ended
    EditorInputKind kind;
    int view;
    int key;
    int item;                 // table number of the item under a menu input (-1: none)
};

TEST(EditorInput, EachKindOfInputIsToldApart) {
    const KindCase cases[] = {
        {"left button in the strip", pick(kStripView, 500, 2000), 0, false, EDITOR_INPUT_PICK, kStripView, '1', -1},
        // The other view shows the menus' world window: its points are those of menu items.
        {"middle button in another view", pick_with(kOtherView, 2800, 2265, "middle"), 0, false, EDITOR_INPUT_PICK,
         kOtherView, '2', -1},
        {"right button in the strip", pick_with(kStripView, 500, 2000, "right"), 0, false, EDITOR_INPUT_PICK,
         kStripView, '3', -1},
        {"a key in the strip", move(kStripView, 500, 2000) + "key A\n", 0, false, EDITOR_INPUT_KEY, kStripView,
         'A', -1},
        {"Enter in the strip", move(kStripView, 500, 2000) + "key ENTER\n", 0, false, EDITOR_INPUT_KEY,
         kStripView, '\r', -1},
        {"a pick on a main item", pick(kMenuView, 2800, 2265), 0, false, EDITOR_INPUT_MENU, kMenuView, '1', 2},
        {"a key on a main item", move(kMenuView, 2800, 2315) + "key x\n", 0, false, EDITOR_INPUT_MENU, kMenuView,
         'x', 1},
        {"a pick on the menus beside every label", pick(kMenuView, 3150, 2265), 0, false, EDITOR_INPUT_MENU,
         kMenuView, '1', -1},
        {"a pick in the help strip", pick(kMenuView, 2720, 2265), 0, false, EDITOR_INPUT_MENU, kMenuView, '1', -1},
        {"a pick on the open submenu's item", pick(kMenuView, 2800, 1365), 2, false, EDITOR_INPUT_MENU, kMenuView,
         '1', 4},
        {"the same point with no submenu open", pick(kMenuView, 2800, 1365), 0, false, EDITOR_INPUT_MENU,
         kMenuView, '1', -1},
        {"the close box", "close\n", 0, false, EDITOR_INPUT_CLOSED, -2, 0, -1},
        {"a pick after the editor's input ended", pick(kStripView, 500, 2000), 0, true, EDITOR_INPUT_CLOSED,
         kStripView, '1', -1},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        EditorScreen screen(c.script);
        install(true);
        menu_state().current_submenu = static_cast<int16_t>(c.submenu);
        g_ended = c.ended;
        const EditorInput in = editor_next_input(-1, 0, 0);
        EXPECT_EQ(in.kind, c.kind);
        if (c.view != -2) {
            EXPECT_EQ(in.view, c.view);
        }
        if (c.kind != EDITOR_INPUT_CLOSED) {
            EXPECT_EQ(in.key, c.key);
        }
        EXPECT_EQ(in.item, c.item < 0 ? nullptr : &g_items[c.item]);
        EXPECT_EQ(g_reads, 1);
        // Reading alone hands nothing to the command loop.
        EXPECT_EQ(g_hand_overs, 0);
        EXPECT_FALSE(menu_state().input_pending);
    }
}

TEST(EditorInput, AMenuInputBecomesTheLastEventWithItsWorldPointOnlyWhenHandedOver) {
    EditorScreen screen(pick(kStripView, 500, 2000) + pick(kMenuView, 2800, 2265) + "close\n");
    install(true);
    const MenuEvent before{kHelpView, '3', 0.25, 0.5};
    menu_state().last_event = before;
    const EditorInput strip = editor_next_input(-1, 0, 0);
    EXPECT_NEAR(strip.x, 500, 3);
    EXPECT_NEAR(strip.y, 2000, 3);
    // The last event is left to the program's reader (the command loop's next read starts its
    // cursor there), for a view's input and a menu input alike.
    EXPECT_EQ(menu_state().last_event.view, kHelpView);
    EXPECT_EQ(menu_state().last_event.key, '3');

    const EditorInput menu = editor_next_input(-1, 0, 0);
    EXPECT_NEAR(menu.x, 2800, 3);
    EXPECT_NEAR(menu.y, 2265, 3);
    EXPECT_EQ(menu_state().last_event.view, kHelpView);
    EXPECT_EQ(menu_state().last_event.x, 0.25);
    // Handed over, it becomes the last event with its world point.
    EXPECT_TRUE(editor_input_ends_command(menu));
    const MenuEvent& e = menu_state().last_event;
    EXPECT_EQ(e.view, kMenuView);
    EXPECT_EQ(e.key, '1');
    EXPECT_EQ(e.x, menu.x);
    EXPECT_EQ(e.y, menu.y);
    // A cancelled read leaves the last event as it was.
    EXPECT_EQ(editor_next_input(-1, 0, 0).kind, EDITOR_INPUT_CLOSED);
    EXPECT_EQ(menu_state().last_event.key, '1');
    EXPECT_EQ(menu_state().last_event.view, kMenuView);
}

TEST(EditorInput, HooksServeOnlyTheConfigurationTheyWereInstalledFor) {
    EditorScreen screen(pick(kMenuView, 2800, 2265));
    install(true);
    g_ended = true;
    MenuConfig other = g_config;
    menu_install(&other);
    const EditorInput in = editor_next_input(-1, 0, 0);
    EXPECT_EQ(in.kind, EDITOR_INPUT_MENU) << "another program's input_ended hook was asked";
    EXPECT_TRUE(editor_input_ends_command(in));
    EXPECT_EQ(g_hand_overs, 0) << "another program's hand-over ran";
    EXPECT_TRUE(menu_state().input_pending);
}

TEST(EditorInput, ACallersReaderReadsInsteadOfTheProgramsOwn) {
    EditorScreen screen(pick(kMenuView, 2800, 2265) + "close\n");
    install(true);
    const EditorInput in = editor_next_input_from(nullptr, -1, 0, 0);
    EXPECT_EQ(in.kind, EDITOR_INPUT_MENU);
    EXPECT_EQ(in.item, &g_items[2]);
    EXPECT_EQ(g_reads, 0) << "the program's reader was not asked";
    EXPECT_EQ(editor_next_input_from(nullptr, -1, 0, 0).kind, EDITOR_INPUT_CLOSED);
}

struct EndCase {
    const char* what;
    std::string script;
    EditorMenuHandOver hand_over;
    bool ends;
    bool handed_over;
};

TEST(EditorInput, WhatEndsACommandAndWhatReachesTheLoop) {
    const EndCase cases[] = {
        {"a pick in a view", pick(kStripView, 500, 2000), EDITOR_HAND_OVER_ALL, false, false},
        {"a key in a view", move(kStripView, 500, 2000) + "key A\n", EDITOR_HAND_OVER_ALL, false, false},
        {"a menu pick", pick(kMenuView, 2800, 2265), EDITOR_HAND_OVER_ALL, true, true},
        {"a menu pick, picks only", pick(kMenuView, 2800, 2265), EDITOR_HAND_OVER_PICKS, true, true},
        {"a key on the menus", move(kMenuView, 2800, 2265) + "key x\n", EDITOR_HAND_OVER_ALL, true, true},
        {"a key on the menus, picks only", move(kMenuView, 2800, 2265) + "key x\n", EDITOR_HAND_OVER_PICKS, true,
         false},
        {"the close box", "close\n", EDITOR_HAND_OVER_ALL, true, false},
    };
    for (bool hook : {true, false}) {
        for (const EndCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (hook ? " (program's hand-over)" : " (no hand-over hook)"));
            EditorScreen screen(c.script);
            install(hook);
            const EditorInput in = editor_next_input(-1, 0, 0);
            EXPECT_EQ(editor_input_ends_command(in, c.hand_over), c.ends);
            EXPECT_EQ(menu_state().input_pending, c.handed_over);
            EXPECT_EQ(g_hand_overs, hook && c.handed_over ? 1 : 0);
        }
    }
}

TEST(EditorInput, AMenuPickThatEndsACommandRunsItsItemWithoutAnotherRead) {
    EditorScreen screen(pick(kStripView, 500, 2000) + pick(kMenuView, 2800, 2265));
    install(true);
    // The command takes the first pick and is ended by the second.
    EditorInput in = editor_next_input(-1, 0, 0);
    ASSERT_EQ(in.kind, EDITOR_INPUT_PICK);
    EXPECT_FALSE(editor_input_ends_command(in));
    in = editor_next_input(-1, 0, 0);
    ASSERT_EQ(in.kind, EDITOR_INPUT_MENU);
    EXPECT_TRUE(editor_input_ends_command(in));
    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_calls, std::vector<int>{2});
    EXPECT_EQ(g_reads, 2);
}

TEST(EditorInput, HandingOverTheLastEventOnlyWhenItLiesOnTheMenus) {
    EditorScreen screen;
    install(true);
    menu_state().last_event = MenuEvent{kStripView, '1', 500, 2000};
    EXPECT_FALSE(editor_hand_over_menu_input());
    EXPECT_FALSE(menu_state().input_pending);
    menu_state().last_event = MenuEvent{kMenuView, '1', 2800, 2315};
    g_ended = true;
    EXPECT_FALSE(editor_hand_over_menu_input()) << "an ended input hands nothing over";
    EXPECT_FALSE(menu_state().input_pending);
    g_ended = false;
    EXPECT_TRUE(editor_hand_over_menu_input());
    EXPECT_EQ(g_hand_overs, 1);
    EXPECT_EQ(menu_loop_step(), MENU_HIT);
    EXPECT_EQ(g_calls, std::vector<int>{1});
    EXPECT_EQ(g_reads, 0);
}

}  // namespace

namespace {

std::string g_line_prompt;
int g_line_reads = 0;
int typed_line(const char* prompt, char* line, size_t cap) {
    ++g_line_reads;
    g_line_prompt = prompt;
    std::snprintf(line, cap, "%s", "U12");
    return 3;
}

// The hooks of install() with an answer view and a line reader.
void install_answer_view(int answer_view) {
    install(true);
    EditorInputHooks hooks;
    hooks.hand_over = hand_over;
    hooks.input_ended = input_ended;
    hooks.answer_view = answer_view;
    hooks.read_line = typed_line;
    editor_input_install(&g_config, hooks);
    g_line_prompt.clear();
    g_line_reads = 0;
}

}  // namespace

TEST(EditorInput, AnyInputInTheAnswerViewStartsATypedLine) {
    struct LineCase {
        const char* what;
        std::string script;
        int answer_view;  // -1: the program has none
        EditorInputKind kind;
    };
    const LineCase cases[] = {
        {"a pick in the answer view", pick(kOtherView, 2800, 2265), kOtherView, EDITOR_INPUT_LINE},
        {"the right button there", pick_with(kOtherView, 2800, 2265, "right"), kOtherView, EDITOR_INPUT_LINE},
        {"a key there", move(kOtherView, 2800, 2265) + "key A\n", kOtherView, EDITOR_INPUT_LINE},
        {"a pick in another view", pick(kStripView, 500, 2000), kOtherView, EDITOR_INPUT_PICK},
        {"a key in another view", move(kStripView, 500, 2000) + "key A\n", kOtherView, EDITOR_INPUT_KEY},
        {"a pick on the menus", pick(kMenuView, 2800, 2265), kOtherView, EDITOR_INPUT_MENU},
        {"the close box", "close\n", kOtherView, EDITOR_INPUT_CLOSED},
        {"the same pick without an answer view", pick(kOtherView, 2800, 2265), -1, EDITOR_INPUT_PICK},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EditorScreen screen(c.script);
        install_answer_view(c.answer_view);
        const EditorInput in = editor_next_input(-1, 0, 0);
        EXPECT_EQ(in.kind, c.kind);
        // Starting a line ends nothing and hands nothing to the command loop.
        if (in.kind == EDITOR_INPUT_LINE) {
            EXPECT_FALSE(editor_input_ends_command(in));
            EXPECT_EQ(in.view, kOtherView);
            EXPECT_EQ(in.item, nullptr);
        }
        EXPECT_EQ(g_hand_overs, 0);
        EXPECT_EQ(g_line_reads, 0);  // the line is read only when the command asks for it
    }
}

TEST(EditorInput, TheTypedLineIsReadByTheProgramsLineReader) {
    EditorScreen screen(pick(kOtherView, 2800, 2265));
    install_answer_view(kOtherView);
    char line[16] = "stale";
    EXPECT_EQ(editor_read_line("\nType number = ", line, sizeof line), 3);
    EXPECT_STREQ(line, "U12");
    EXPECT_EQ(g_line_prompt, "\nType number = ");
    EXPECT_EQ(g_line_reads, 1);

    // Another configuration installed: the program's reader does not serve, nothing is read.
    MenuConfig other = g_config;
    menu_install(&other);
    std::snprintf(line, sizeof line, "%s", "stale");
    EXPECT_EQ(editor_read_line("\nType number = ", line, sizeof line), -1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(g_line_reads, 1);
    // Nor is the answer view that configuration's.
    EXPECT_EQ(editor_classify_input(kOtherView, '1', 2800, 2265).kind, EDITOR_INPUT_PICK);
    menu_install(&g_config);
    EXPECT_EQ(editor_classify_input(kOtherView, '1', 2800, 2265).kind, EDITOR_INPUT_LINE);
}
