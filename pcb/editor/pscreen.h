// Entry points for the layout program: setting up its screen once the workstation is open,
// and its share of the menu framework's configuration.
#pragma once

#include "graphics/editor/menu.h"

// Sets up the screen: the fixed views with their input priority, the status panel, the
// navigation forms, the drawing window on the whole board (from the working store's header
// when there is one) and the drawing view selected. The caller draws the menus and redraws.
void pcb_screen_setup();
// Deletes the status panel and the navigation forms.
void pcb_screen_teardown();

// Fills the layout editor's share of a menu configuration (the program's table, ranges and
// colours stay the caller's): the menu view 1, help pages as "pcblayout" drawn in the
// drawing view over a page of width 1 and the viewport's height (0.6963) and followed by
// the drawing window and the board again, the event reader
// pui_read_event, the running-command and submenu frames, and the quit and refused flags
// cleared by every hit.
void pcb_menu_config(MenuConfig* c);
// Installs the layout editor's input hooks for its configuration c: a command ended by a menu
// input hands it over with pui_pass_pick_to_main_loop, and the abort flag ends the input.
void pcb_install_input_hooks(const MenuConfig* c);
