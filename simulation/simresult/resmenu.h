// The result analysis's command table on the shared menu framework (graphics/editor/menu.h):
// the titles and their lists of commands with their handlers, and what a pick on an item does
// beside running its handler. resstrip.h draws the menu and gives its hit rule.
//
// Menu 1 holds QUIT (code 1) and the five titles (codes 2 .. 6), each opening menu k of its
// code; commands have codes above 100. A pick on an item's help strip shows the help pages of
// "TRA<code>" page by page and draws the screen again; a pick on nothing sounds the bell
// (the command loop's part).
#pragma once

#include "graphics/editor/menu.h"
#include "simulation/simresult/resstrip.h"

constexpr int RES_MENU_ITEMS = 24;

// The command table, its menus' ranges and the configuration menu_install takes.
MenuItem* res_menu_items();
const MenuRange* res_menu_ranges();
const MenuConfig& res_menu_config();
// Installs the menu (`res_build_menu`): no open list, no current item. Nothing is drawn.
void res_install_menu();

// QUIT (1): the command loop ends the analysis when the handler has returned (resmain.h).
void res_quit();
// True once QUIT was picked since the menu was installed.
bool res_quit_picked();

// What a hit on an item does before its handler runs (the marking hook): leaving Fault
// coverage gives the dialogue window its lines back; the item becomes the current item and
// is highlighted; the first command item after start-up first gives the dialogue window 5
// lines and sets the diagram's lower edge (the screen is drawn again when that changes the
// layout).
void resmenu_hit(MenuItem* item);

// The handler of the titles: the list of the current item's code is opened (the list open
// before is hidden).
void resmenu_open_list();

// The menu's input reader (MenuConfig::read_event): waits for a pick of the screen; other
// keys and picks of other views are passed over (the loop waits again). 0 when the input was
// cancelled (a closed window).
int resmenu_read_pick(int* view, double* x, double* y);
