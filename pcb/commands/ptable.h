// The layout editor's command table: the 125 menu items of the main menu and its submenus,
// the menu ranges, and the menu configuration that hands them to the menu framework.
//
// Every item runs its command. FETCH DESIGN and EXIT run
// through hooks that start-up fills with the design-file commands (pcb/commands/pfile.h);
// without them FETCH DESIGN is not available and EXIT hands over to the main menu program
// without saving.
#pragma once

#include "graphics/editor/menu.h"

constexpr int PCB_MENU_ITEMS = 125;
constexpr int PCB_MENUS = 11;

// Table numbers of the items that start-up and the tests name.
enum PcbMenuItem : int {
    PCB_ITEM_TITLE = 0,
    PCB_ITEM_FETCH_DESIGN = 1,
    PCB_ITEM_EXIT = 11,
    PCB_ITEM_COMPONENT = 12,
};

// The table (item 0's label and FETCH DESIGN's code change at run time) and its ranges:
// ranges[m - 1] holds the first and last item of menu m.
MenuItem* pcb_menu_items();
const MenuRange* pcb_menu_ranges();

// The handlers of FETCH DESIGN and EXIT. FETCH DESIGN reads the current item's code: -1
// means it runs from start-up and takes the design named in the hand-over file.
struct PcbCommandHooks {
    void (*fetch_design)();
    void (*exit)();
};
// Sets the hooks (null members: the stand-ins above).
void pcb_set_command_hooks(const PcbCommandHooks& hooks);

// The answer of an item whose command is missing (FETCH DESIGN without its hook): shows
// "<label>: not available yet." (the label without its trailing blanks) and changes nothing.
void pcmd_not_available();

// The handlers of the FETCH DESIGN and EXIT items (they call the hooks).
void pfile_fetch_design_item();
void pfile_exit_item();

// The menu configuration of the layout editor: the table and ranges, the editor's share
// (pcb_menu_config) and the menu colours.
const MenuConfig* pcb_menu_configuration();
