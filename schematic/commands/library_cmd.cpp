// The LIBRARY menu: Add, Remove, LIST-all and LIST-content of the source libraries.
//
// While the Libraries switch of the status panel stands on LOCK the list of source libraries
// is locked: Add and Remove change nothing.
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/lists.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/status.h"

namespace {

const char* item_prompt() {
    const MenuItem* item = menu_state().current_item;
    return item && item->prompt ? item->prompt : "";
}

bool list_locked() {
    if (sch_status_value(SCH_STATUS_LIBRARIES) != SCH_LIBRARIES_LOCK) return false;
    sch_show_prompt("\nThe source library list is locked, command ignored.");
    return true;
}

// The entry of the library pick list the last pick chose, or -1; the choice is cleared.
int picked_library() {
    ListWindow* l = sch_pick_lists().libraries;
    if (!l || l->selected < 0) return -1;
    int k = l->selected;
    l->selected = -1;
    return k < sch_pick_lists().library_count && sch_pick_lists().library_names[k] != "<empty>" ? k : -1;
}

// Reads inputs until the menus are picked (the pick is left for the command loop) or input
// ends; each pick that chooses a library of the pick list is handed to on_pick.
template <class F>
void pick_libraries(F on_pick) {
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        if (in.kind == EDITOR_INPUT_CLOSED) return;
        int k = picked_library();
        if (k >= 0) {
            on_pick(k);
            continue;
        }
        if (editor_input_ends_command(in)) return;
    }
}

// Keeps a list window shown until the menus are picked or input ends.
void show_until_menu_pick(ListWindow* list) {
    pick_libraries([](int) {});
    if (list) list_delete(list);
}

}  // namespace

void sch_library_add_command() {
    sch_flush_prompt();
    if (list_locked()) return;
    char answer[81];
    if (sch_read_line(item_prompt(), answer, sizeof answer) == 0) return;
    text_upper(answer);
    if (!lib_add_source_library(LIB_FIRST, nullptr, answer)) {
        std::string message = std::string("\n") + answer + " not found.";
        sch_show_prompt(message.c_str());
        return;
    }
    // The list is made anew for the commands that offer it; it is not left over the page.
    sch_fill_library_pick_list(0);
}

void sch_library_remove_command() {
    sch_flush_prompt();
    if (list_locked()) return;
    sch_show_prompt(item_prompt());
    sch_fill_library_pick_list(1);
    pick_libraries([](int k) {
        lib_set_locked(lib_unlocked_library(k), true);
        sch_fill_library_pick_list(1);
    });
    // The pick list is offered while the command waits, and taken away when it ends.
    sch_fill_library_pick_list(0);
}

void sch_library_list_all_command() {
    sch_flush_prompt();
    std::vector<std::string> names = lib_logical_library_names();
    if (names.empty()) {
        sch_show_prompt("\nNo libraries specified in the LGN file");
        return;
    }
    std::vector<char*> entries;
    show_until_menu_pick(lib_show_name_list(names, entries));
}

void sch_library_list_content_command() {
    sch_flush_prompt();
    sch_show_prompt(item_prompt());
    sch_fill_library_pick_list(1);
    std::vector<std::string> names;
    std::vector<char*> entries;
    ListWindow* shown = nullptr;
    pick_libraries([&](int k) {
        if (shown) list_delete(shown);
        shown = lib_list_library_types(k, names, entries);
    });
    if (shown) list_delete(shown);
    sch_fill_library_pick_list(0);
}
