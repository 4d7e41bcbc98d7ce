// The pick loop shared by the COMPONENT, CONNECTION and PAGE handlers.
#pragma once

#include <string>

struct Connection;
struct Page;

#include "graphics/editor/menu.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/schprog.h"

namespace scmd {

// The current item's prompt ("" without one) and code.
inline const char* item_prompt() {
    const MenuItem* item = menu_state().current_item;
    return item && item->prompt ? item->prompt : "";
}
inline int item_code() {
    const MenuItem* item = menu_state().current_item;
    return item ? item->code : 0;
}

// What a handler's input was.
enum Input : int {
    INPUT_END = 0,     // a menu pick (left for the command loop) or the end of input
    INPUT_PAGE = 1,    // a pick on the page view: (*row, *column) the page point
    INPUT_TYPED = 2,   // a pick in the answer field: the user types a name instead
    INPUT_OTHER = 3,   // any other view
};
// Reads one input of a command.
Input read(double* row, double* column, double* wx = nullptr, double* wy = nullptr);

// Reads inputs until a pick on the page view: true with its page point (and world point);
// false when the command ended.
bool next_page_point(double* row, double* column, double* wx = nullptr, double* wy = nullptr);

// Reads a line after the prompt, upper-cased; a line with a blank is refused with "\nSpace not
// allowed here." and asked again. Empty for an empty answer. A first character (a key the user
// typed before the prompt came) stands behind the prompt and begins the answer; it is not
// offered again after a refusal.
std::string ask_name(const char* prompt, char first = 0);

// The connection of the current page at a page point: by its route, else the connection of
// a pin there (a bus member's through its bus); null for none.
Connection* connection_at_point(double row, double column);

// Makes another page of the level current and shows it, the old page's segments deleted.
void show_other_page(Page* page);

// True when the routing grid map exists; otherwise "\nSorry, not enough memory to run this
// command" is shown (the commands that need the map refuse).
bool grid_or_refusal();

}  // namespace scmd
