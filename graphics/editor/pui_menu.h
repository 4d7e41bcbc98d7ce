// The layout editor's names for the menu framework (menu.h), with their argument lists.
#pragma once

#include <cstdint>

#include "graphics/editor/menu.h"

// Offers a point of the menu view to the items of a menu (see menu_dispatch_pick); the point
// belongs to the view of the last event, so a point of another view hits nothing.
int pui_dispatch_pick(int menu, double x, double y, int call);
// The handler of the submenu openers.
void pui_open_submenu();
// Hides the running-command marker and the panel of *submenu and sets it to 0.
void pui_close_submenu(int16_t* submenu);
// Draws (or shows again) the panel of a menu.
void pui_draw_menu(int menu);
// Marks an item: mode 1 submenu opener, 2 running command.
void pui_mark_item(const MenuItem* item, int mode);
