// The schematic's command table and the handlers of its kernel commands.
//
// Handlers take no arguments: they read their command code and prompt from the current item
// of the menu framework (menu_state().current_item).
#pragma once

#include "graphics/editor/menu.h"
#include "schematic/kernel/editor.h"

struct Connection;

constexpr int SCH_ITEMS = 193;
constexpr int SCH_MENUS = 12;

// The command table: 193 items and the item ranges of the twelve menus.
SchCommandTable sch_command_table();
MenuItem* sch_menu_items();
const MenuRange* sch_menu_ranges();

// Main menu: REDRAW (the stored segments drawn again) and Redraw (the page regenerated from
// the database).
void sch_redraw_command();
void sch_regenerate_command();
// Main menu: EXIT (see sch_exit_command in commands.cpp).
void sch_exit_command();
// Main menu: WORKING DEFAULTS, the form of the working defaults.
void sch_working_defaults_command();
// Main menu: FORMAT, another sheet format for the current page.
void sch_format_command();
// SET menu: XY_Monitor, ON and OFF (codes 829-831).
void sch_xy_monitor_command();
// SET menu: XY_origin and XY_display (codes 832, 833).
void sch_xy_place_command();

// Main menu: FETCH DESIGN, a saved design read in place of the new one.
void sch_fetch_command();
// LIBRARY menu: Add (501), Remove (502), LIST-all (503), LIST-content (504).
void sch_library_add_command();
void sch_library_remove_command();
void sch_library_list_all_command();
void sch_library_list_content_command();

// The pins of a bus or bus-member connection on the current page that no breakout of a bus
// (a leg of state 4 or 5) reaches get stubs in that connection (sch_autoroute_pins); a net's
// connection is left alone, its pins being reached by wires. Called when an unrouted
// connection is drawn.
void scmd_route_unreached_pins(Connection* connection);
// Fills the drawing's route hooks with the routing of the editor; the program calls it once
// before it starts.
void scmd_install_route_hooks();

// Every command that a later part of the editor provides: shows "<label>: not available yet."
void sch_not_available_command();
