// The next input of a running command in a graphic program, and what it is: a pick or a key
// in one of the program's views, an input on the menus (which ends the command and is handed
// to the command loop), or no input at all (the window was closed or the input ran out).
//
// Every command of the graphic programs reads its picks and keys here, so the rule that a
// menu pick ends the command is written once. The program's own reading (forms answering
// picks in their fields, panning by key, "BUSY" hidden meanwhile) is its installed reader
// (MenuConfig::read_event, and the hooks below); this call classifies what that reader returns.
#pragma once

#include <cstddef>

#include "graphics/editor/menu.h"

enum EditorInputKind : int {
    EDITOR_INPUT_PICK = 0,    // a mouse button ('1', '2', '3') in a view other than the menus
    EDITOR_INPUT_KEY = 1,     // any other key in a view other than the menus
    EDITOR_INPUT_MENU = 2,    // any input in the menu view: the running command ends
    EDITOR_INPUT_CLOSED = 3,  // no input came: the window was closed or the input ended
    EDITOR_INPUT_FORM = 4,    // a pick that a field of a shown form took (form_result says which)
    EDITOR_INPUT_LINE = 5,    // any input in the program's answer view: the user will type a line
                              // (editor_read_line reads it)
};

struct EditorInput {
    EditorInputKind kind;
    int view;        // the view of the input (the menu view for EDITOR_INPUT_MENU)
    int key;         // the key ('1'..'3' for mouse buttons); 0 for EDITOR_INPUT_CLOSED
    double x, y;     // the world point in that view
    MenuItem* item;  // EDITOR_INPUT_MENU: the item of the open submenu or the main menu under
                     // the point, as the command loop will find it; null elsewhere or on none
    int form_result; // EDITOR_INPUT_FORM: the field's result (never 0); 0 elsewhere
};

// Whether picks that a form's field takes come back to the command.
enum EditorFormPicks : int {
    EDITOR_FORM_PICKS_SKIPPED = 0,   // the fields do their work and the reading goes on
    EDITOR_FORM_PICKS_RETURNED = 1,  // returned as EDITOR_INPUT_FORM (the program's form reader)
};

// Which inputs on the menus a command hands to the command loop when they end it.
enum EditorMenuHandOver : int {
    EDITOR_HAND_OVER_ALL = 0,    // picks and keys alike (a key on an item runs it, as a pick does)
    EDITOR_HAND_OVER_PICKS = 1,  // picks only: a key typed on the menus just ends the command
};

// A program's hooks for the reading of its commands' input; each may be null.
struct EditorInputHooks {
    // The reader that also returns a pick a form's field took, with the field's result in
    // *form_result (0: none); null: the menus' reader serves and form picks are not returned.
    int (*read_form_event)(int* view, double* x, double* y, int* form_result) = nullptr;
    // Hands the menus' last event to the command loop, ending the running command (hiding what
    // marks the command, say); null: the event is only left pending.
    void (*hand_over)() = nullptr;
    // True when the program's input has ended although the last read returned a key (a form
    // answered by a close); null: only a read returning 0 ends the input.
    bool (*input_ended)() = nullptr;
    // The view where a pick or a key says that the user will type the answer (the dialogue or
    // message strip): its inputs are EDITOR_INPUT_LINE. Negative: the program has none.
    int answer_view = -1;
    // The program's reader of a typed line after a prompt, as editor_read_line describes it;
    // null: editor_read_line reads nothing.
    int (*read_line)(const char* prompt, char* line, size_t cap) = nullptr;
};

// Installs the hooks of the program whose menu configuration is config (kept by pointer); they
// serve while that configuration is the installed one (menu_install), and a later call for
// another configuration replaces them.
void editor_input_install(const MenuConfig* config, const EditorInputHooks& hooks);

// The item of a menu that a point of a view hits by the rules of menu_dispatch_pick, without
// running, marking or making it current; null on a miss and in the help strip.
MenuItem* menu_item_at(int menu, int view, double x, double y);

// Waits for the next input through the installed program's reader (the kernel's locator when
// it has none). view is the preferred view (negative: any) and (x, y) the cursor's start point
// in it. The menus' last event is left as the program's reader keeps it: a menu input becomes
// it when editor_input_ends_command hands it over. With EDITOR_FORM_PICKS_RETURNED the
// program's form reader (EditorInputHooks) reads, where it has one.
EditorInput editor_next_input(int view, double x, double y, EditorFormPicks forms = EDITOR_FORM_PICKS_SKIPPED);

// As editor_next_input, through a reader of the caller's (null: the kernel's locator): for a
// dialogue inside a form, where the program's reader would serve the picks it takes itself.
EditorInput editor_next_input_from(EditorReadEvent reader, int view, double x, double y);

// What an input already read is, by the same rules (also used for the last event); a non-zero
// form_result makes it EDITOR_INPUT_FORM.
EditorInput editor_classify_input(int view, int key, double x, double y, int form_result = 0);

// The menus' last event, classified.
EditorInput editor_last_input();

// True when the input ends the running command: a closed input, or an input on the menus,
// which is then handed to the command loop (through the program's hand-over hook) unless
// hand_over says that such a key is not handed over. Picks and keys of other views give false.
bool editor_input_ends_command(const EditorInput& in, EditorMenuHandOver hand_over = EDITOR_HAND_OVER_ALL);

// Reads the line the user types after the prompt through the installed program's line reader,
// into line (at most cap - 1 characters, always terminated): the program's length of the line,
// or -1 when the program has no line reader (line is then empty).
int editor_read_line(const char* prompt, char* line, size_t cap);

// Hands the last event to the command loop when it lies on the menus (a command that ended for
// another reason with the menus' input still unanswered); returns whether it did.
bool editor_hand_over_menu_input();
