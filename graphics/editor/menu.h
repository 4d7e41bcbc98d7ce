// The menu framework of the graphic editors (layout, schematic, stimuli): the command table,
// the hit rules of menu items and their help strip, submenus, menu panels, item marking, the
// "BUSY" segment and one step of the command loop.
//
// Each editor supplies its table, handlers, colours, text size, view numbers and hooks in a
// MenuConfig and installs it once at start-up. Handlers take no arguments: they read the
// command code and prompt of menu_state().current_item. Points are world units of the menu
// view; only events of the menu view are ever dispatched to a menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/editor/event.h"

// One entry of an editor's command table. The stimuli editor's items have no prompt: they
// carry "" (or null, read as "").
struct MenuItem {
    float row;            // world y of the label's baseline in the menu view
    float column;         // world x of the label's left edge
    const char* label;    // trailing blanks are part of the label and widen its hit box
    void (*handler)();    // null: a hit runs nothing
    int16_t code;         // 1 main item, 2..12 opens that submenu, above 12 a command; <= 0 disabled
    const char* prompt;   // the command's first prompt
};

// The items (first, last) of one menu, numbers into the table.
struct MenuRange {
    int16_t first;
    int16_t last;
};

// How an editor shows which items are in use; each hook may be null.
struct MenuMarking {
    // An item was hit; called before it becomes the current item (so menu_state().current_item
    // is still the one before) and before its handler runs.
    void (*hit)(MenuItem* item);
    // A submenu opener runs: called after the open submenu was closed.
    void (*opened)(MenuItem* opener);
    // The open submenu is closed.
    void (*closed)();
};

// The layout editor's marking: frames (segments marker_segment + 1 for the submenu opener
// and + 2 for the running command, a command being an item of code above 12).
extern const MenuMarking MENU_MARK_FRAMES;
// The stimuli editor's marking: a hit command (code above 12) is shown highlighted (the
// highlight segment); opening a submenu removes the highlight.
extern const MenuMarking MENU_MARK_HIGHLIGHT;

// The help strip lies left of the first column of every menu.
constexpr double MENU_HELP_STRIP_LEFT = 2700.0;
constexpr double MENU_FIRST_COLUMN = 2750.0;
constexpr int MENU_MAIN = 1;

struct MenuConfig {
    MenuItem* items = nullptr;             // the command table (item 0's label may be replaced)
    int item_count = 0;
    const MenuRange* ranges = nullptr;     // ranges[m - 1] for menu m
    int menu_count = 0;
    int menu_view = 1;
    // Help pages: the program whose "<program>_doc" holds them, the view they are drawn in
    // and a view cleared before a page is drawn (-1: none).
    const char* program = "";
    int help_view = 20;
    int help_clear_view = -1;
    bool help_topic_lower = false;          // the stimuli editor lower-cases its topics
    // Items of code 1..label_topic_codes take their topic from the label, the others from the
    // code: 1 in the layout and stimuli editors; 12 in the schematic, whose submenu openers
    // ("COMPONENT" gives "cCOMPONENT") are named by their labels too.
    int label_topic_codes = 1;
    // Hit rules: row - row_below <= y <= row + row_above; the label is char_width per character.
    double row_below = 5.0;
    double row_above = 35.0;
    double char_width = 25.181816;
    // A submenu opener below this row opens its submenu (1900 layout, 2100 schematic).
    double submenu_row = 1900.0;
    // Panel drawing, in menu-view world units.
    double text_height = 35.0;
    double text_expansion = 0.9;
    double text_spacing = 8.0;
    int text_precision = 1;                 // stroke text, so the labels have the width above
    double panel_left = 2712.0;
    double panel_right = 3400.0;
    double help_box_right = 2729.18;
    double busy_x = 3060.5757;
    double busy_y = 2350.0;
    int16_t background_colour = 0;
    int16_t label_colour = 1;
    int16_t help_box_colour = 8;
    int16_t help_text_colour = 1;
    int16_t marker_colour = 5;
    int16_t busy_colour = 2;
    // Segment numbers (below the program's first free number): panel of menu m is
    // panel_segment + m; the frames are marker_segment + mode.
    int panel_segment = 220;
    int marker_segment = 201;
    int busy_segment = 200;
    int highlight_segment = 204;
    MenuMarking marking{};
    // Hooks; each may be null.
    EditorReadEvent read_event = nullptr;  // the editor's event reader (null: the locator)
    void (*before_help)() = nullptr;       // e.g. hide the drawing segments
    void (*after_help)() = nullptr;        // redraw what the help pages covered
    void (*clear_quit)() = nullptr;        // a hit clears the editor's quit flag
    // A menu whose items are boxes with a help strip each (the result analysis's command strip)
    // gives its own hit rule (MENU_ON_*) in place of the row, label and help-strip rules above,
    // and its own help: a pick on a help strip is used up by own_help (MENU_HIT) and the loop
    // reads the next event.
    int (*hit_rule)(const MenuItem* item, double x, double y) = nullptr;
    void (*own_help)(const MenuItem* item) = nullptr;
};

// What a configured hit rule finds at a point.
enum : int { MENU_ON_NOTHING = 0, MENU_ON_ITEM = 1, MENU_ON_HELP = 2 };

// The last input of the command loop.
struct MenuEvent {
    int view;
    int key;
    double x, y;
};

struct MenuState {
    const MenuConfig* config;
    int16_t current_submenu;    // 0 none, else the open submenu's number
    MenuItem* current_item;     // the item last hit
    MenuItem* submenu_opener;   // the main item that opened the current submenu
    MenuEvent last_event;
    int preferred_view;         // the view asked for on the next read (-1: any)
    bool input_pending;         // a handler left last_event for the loop to dispatch
    bool busy_made;
    int wait_depth;             // waits for the user under way (menu_busy_while_waiting)
    bool busy_hidden_by_wait;   // the wait hid "BUSY"; it comes back when the input has come
    const MenuItem* highlighted;  // the item shown by menu_highlight_item, or null
    const MenuItem* framed[2];    // the items framed in modes 1 and 2, or null
};

MenuState& menu_state();
// Forgets the configuration and every state (for tests).
void menu_reset_for_tests();
// Installs an editor's configuration (kept by pointer) with a fresh state: no submenu, no
// current item, preferred view -1 (any).
void menu_install(const MenuConfig* config);

// Result of dispatching.
enum : int { MENU_MISS = 0, MENU_HIT = 1, MENU_INPUT_ENDED = 2 };

// Offers a point of a view to the items of a menu, in table order; the first item hit wins.
// A view other than the menu view, a menu number outside the table or a disabled item never
// hits. A pick in the help strip (2700 <= x < 2750) beside a first-column item shows that
// item's help pages, reads a new event (kept as the last event) and starts again with it;
// such an event of another view ends the dispatch with MENU_MISS. On a hit the marking hook
// runs, the item becomes the current item, the quit flag is cleared and, when call is
// non-zero, its handler runs. A configured hit_rule stands for the hit and help-strip rules.
// MENU_HIT or MENU_MISS.
int menu_dispatch_pick(int menu, int view, double x, double y, int call);

// The item of a menu whose label, trailing blanks aside, is label; null when there is none.
MenuItem* menu_find_item(int menu, const char* label);
// Runs an item as a hit on it does (marking hook, current item, quit flag cleared, handler):
// how a command loop runs EXIT when the window's close box was used.
void menu_run_item(MenuItem* item);
// Runs an item (the program's EXIT) for a close of the window, with the backup journal not
// recording meanwhile: the answers to EXIT's questions are no work, and a restore must not
// meet them as commands. Recording goes on if the program is still running afterwards.
void menu_run_for_close(MenuItem* item);

// The help topic of an item: "c" and the label cut at its first blank for an item of code 1
// (up to label_topic_codes), else "c" and the code; lower-cased when the configuration asks.
void menu_help_topic(char* out, size_t cap, const MenuItem* item);

// The message of an editor's stand-in for commands not built yet: "\n<label>: not available
// yet." with the current item's label without its trailing blanks.
std::string menu_not_available_message();
// The same message for a label that the caller gives (a program whose menu is its own, such
// as the result analysis's command strip); trailing blanks of the label are dropped.
std::string menu_not_available_message(const char* label);

// One step of the command loop: unless input is pending, reads an event (with the preferred
// view) into last_event; clears the pending flag; offers a menu-view event to the open
// submenu, then to the main menu. MENU_HIT, MENU_MISS (dropped), or MENU_INPUT_ENDED when the
// reader returned 0 (the program should end rather than read again).
int menu_loop_step();

// One step of the command loop of an editor whose window's close box runs exit_item (its
// EXIT, through menu_run_for_close) with the questions it asks; a second close while they are
// asked ends the program (platform/raster). A close that cancelled a command is answered
// before the next input is read. MENU_INPUT_ENDED now means that no input can come at all.
int menu_loop_step_closing(MenuItem* exit_item);

// Leaves an event for the loop to dispatch next instead of reading one (a command ended by
// a pick that is not part of its dialogue).
void menu_pass_event(int view, int key, double x, double y);

// The handler of submenu openers: closes the open submenu, runs the marking hook and, when the
// current item's row is below the configured row, makes its code the current submenu, draws
// that panel and asks for any view on the next read.
void menu_open_submenu();

// Runs the closing hook, hides the panel of *submenu and sets *submenu to 0.
void menu_close_submenu(int16_t* submenu);

// Draws the panel of a menu in its own segment (panel_segment + menu) and shows it; a panel
// drawn before is only shown again. The first panel also creates the "BUSY" segment. Leaves
// the menu view selected.
void menu_draw_panel(int menu);

// Draws a frame around an item in segment marker_segment + mode (mode 1 submenu opener,
// 2 running command), replacing the previous frame of that mode.
void menu_mark_frame(const MenuItem* item, int mode);
// Hides the frame of a mode; the panel under it is drawn as it was.
void menu_hide_frame(int mode);

// Shows one item highlighted (its label on a box of the marker colour) in the highlight
// segment, replacing the previous one; null removes the highlight. The item losing the
// highlight is drawn normal again while a panel holding it is shown.
void menu_highlight_item(const MenuItem* item);

// Shows "BUSY" (highlighted) while a command works, or hides it while input is awaited.
void menu_show_busy(int on);
// The kernel's wait hook of the editors (menu_install sets it): "BUSY" is hidden while the
// program waits for the user (1) and shown again when the input has come (0) if it was shown
// before, whichever list, help page, form or command reads the input.
void menu_busy_while_waiting(int waiting);
