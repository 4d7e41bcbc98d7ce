// The layout editor's names for the menu framework.
#include "graphics/editor/pui_menu.h"

int pui_dispatch_pick(int menu, double x, double y, int call) {
    // The view is read from the menu state at each call, so it always follows whichever event came
    // last.
    return menu_dispatch_pick(menu, menu_state().last_event.view, x, y, call);
}

void pui_open_submenu() { menu_open_submenu(); }

// The pointer itself is passed on, so the callee can clear the caller's submenu variable.
void pui_close_submenu(int16_t* submenu) { menu_close_submenu(submenu); }

void pui_draw_menu(int menu) { menu_draw_panel(menu); }

void pui_mark_item(const MenuItem* item, int mode) { menu_mark_frame(item, mode); }
