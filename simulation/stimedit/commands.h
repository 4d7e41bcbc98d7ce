// The stimuli editor's command table: the 51 menu items with their handlers and codes, the
// six menus, and the editor's configuration of the shared menu framework.
#pragma once

#include "graphics/editor/menu.h"

constexpr int SE_MENU_ITEMS = 51;
constexpr int SE_MENUS = 6;
// Item rows are 50 units high from the row up; a label is 25.889559659057614 units a
// character wide; submenu openers below row 2250 open their submenus.
constexpr double SE_MENU_CHAR_WIDTH = 25.889559659057614;

MenuItem* se_menu_items();
const MenuRange* se_menu_ranges();
// The framework's configuration for the stimuli editor.
const MenuConfig& se_menu_config();
// Installs the configuration into the menu framework.
void se_install_menu();
