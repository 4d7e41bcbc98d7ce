// The schematic's command table and the handlers of its kernel commands.
//
// Handlers take no arguments: they read their command code and prompt from the current item
// of the menu framework (menu_state().current_item).
#pragma once

#include "graphics/editor/menu.h"
#include "schematic/kernel/editor.h"

struct Connection;
struct SheetFormat;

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
// The current page takes the format (read when needed): the page is set up on it, its
// page-numbered texts made anew, the grid map rebuilt and the page redrawn; the design is
// marked modified. False, with "\nBad format specification %s: %s" reported, when the format
// cannot be read, and without a current page. With SCH_POLYLINES_FROM_TOP (netlist import's
// FORMAT) the first coordinate of every point of the page's polylines moves by the difference
// of the two formats' row counts, so each point keeps its distance from the row-count edge.
enum SchPolylineRows : int {
    SCH_POLYLINES_STAY = 0,
    SCH_POLYLINES_FROM_TOP = 1,
};
bool sch_set_page_format(SheetFormat* format, SchPolylineRows polylines = SCH_POLYLINES_STAY);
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

// COMPONENT menu: Define (201), Redefine (223), Erase (202), Move (204), Move group (205) and
// the edits of one picked part (206-222).
void scmd_component_define();
void scmd_component_redefine();
void scmd_component_erase();
void scmd_component_move();
void scmd_component_move_group();
void scmd_component_edit();
// CONNECTION menu: routing mode (429-431), Make and Disconnect-1 (401, 403), erase (402),
// Merge (405), Rename (406), Highlight (409), re-route -all and -ALL (416, 407), Route-1 and
// Unroute-all (408, 428).
void scmd_routing_mode();
void scmd_connection_make();
void scmd_connection_erase();
void scmd_connection_merge();
void scmd_connection_rename();
void scmd_connection_highlight();
void scmd_reroute_page();
void scmd_connection_edit();
// <--, -->, Int. and Rls. (411, 412, 413, 421): force or release the page-reference margin.
void scmd_connection_force();
// Unroute-1 (427).
void scmd_connection_unroute_line();
// Identity ON/OFF (424).
void scmd_connection_identity();
// Name-add and Name-erase (425, 426).
void scmd_connection_names();
// Pageref-ON and -OFF (434, 435).
void scmd_connection_page_references();
// Fix references (423).
void scmd_fix_references_command();
// Route manually (432).
void scmd_route_manually();
// Move-point, Move-line and Make-point (415, 420, 422; the BUS 314-316 take them too).
void scmd_route_move_point();
void scmd_route_move_line();
void scmd_route_make_point();
// BUS menu: Make to NAME-erase (301-313) and Show config (317).
void scmd_bus_commands();
void scmd_bus_show_config();
// PAGE menu (7) with its page list, New (702), Rename (703), Erase (704).
void scmd_page_menu();
void scmd_page_new();
void scmd_page_rename();
void scmd_page_erase();

