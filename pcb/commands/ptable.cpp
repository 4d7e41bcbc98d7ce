// The layout editor's command table, and the FETCH DESIGN and EXIT items that run through hooks.
#include "pcb/commands/ptable.h"

#include "graphics/editor/pui_menu.h"
#include "pcb/commands/pfile.h"
#include "pcb/commands/pgroupfile.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/plib.h"
#include "pcb/commands/pnewfp.h"
#include "pcb/commands/phandover.h"
#include "pcb/commands/pcleanup.h"
#include "pcb/commands/pratsnest.h"
#include "pcb/commands/pcomp.h"
#include "pcb/commands/pcopy.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pmovecmd.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/pplace.h"
#include "pcb/commands/pplane.h"
#include "pcb/commands/ppower.h"
#include "pcb/commands/prename.h"
#include "pcb/commands/preports.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/psilk.h"
#include "pcb/commands/pspacerep.h"
#include "pcb/commands/pswap.h"
#include "pcb/commands/ptext.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pnav.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pscreen.h"

namespace {

// Holds whatever was last passed to pcb_set_command_hooks and is empty until then. FETCH DESIGN
// and EXIT read it each time they are picked, so hooks set after the menu was built still take
// effect.
PcbCommandHooks g_hooks;

// Palette entries of the menus beside the editor's own colours.
constexpr int16_t kMarkerColour = 3;   // green frames around the opener and the running command
// Both colours are palette indices handed to the menu by make_configuration. They are the only
// menu colours taken from this file's own constants; the background, label and help colours come
// from the PCB_COLOUR values.
constexpr int16_t kBusyColour = 2;     // red "BUSY"

// Row and column in menu-view world units, label, handler, code, first prompt.
MenuItem g_items[PCB_MENU_ITEMS] = {
    // menu 1
    {2350.0f, 2750.1f, "                 ", nullptr, 1, ""},   // 0
    {2300.0f, 2750.0f, "FETCH DESIGN     ", pfile_fetch_design_item, 1, ""},   // 1
    {2250.0f, 2750.0f, "REDRAW  ", pcmd_redraw_screen, 1, ""},   // 2
    {2250.0f, 2976.636f, "Redraw  ", pcmd_redraw_board, 1, ""},   // 3
    {2200.0f, 2750.0f, "WORKING DEFAULTS ", pcmd_working_defaults, 1, ""},   // 4
    {2150.0f, 2750.0f, "POWER PLANES     ", pcmd_power_planes, 1, ""},   // 5
    {2100.0f, 2750.0f, "BOARD IDENT      ", pcmd_board_ident, 1, ""},   // 6
    {2050.0f, 2750.0f, "IDENTIFY         ", pchk_identify, 1, "\nPick object to identify."},   // 7
    {2000.0f, 2750.0f, "FIND             ", pcmd_find, 1, "\nIdentity = "},   // 8
    {1950.0f, 2750.0f, "GRPSAVE", pfile_groups, 1, "\nGroup file name = "},   // 9
    {1950.0f, 2951.455f, "GRPRECALL", pfile_groups, 1, "\nGroup file name = "},   // 10
    {1900.0f, 2750.0f, "EXIT             ", pfile_exit_item, 1, ""},   // 11
    {1800.0f, 2750.0f, "COMPONENT        ", pui_open_submenu, 2, ""},   // 12
    {1750.0f, 2750.0f, "CONNECTION       ", pui_open_submenu, 3, ""},   // 13
    {1700.0f, 2750.0f, "GROUND PLANE     ", pui_open_submenu, 4, ""},   // 14
    {1650.0f, 2750.0f, "SILK SCREEN      ", pui_open_submenu, 9, ""},   // 15
    {1600.0f, 2750.0f, "MEASURE          ", pui_open_submenu, 6, ""},   // 16
    {1550.0f, 2750.0f, "CHECKING         ", pui_open_submenu, 10, ""},   // 17
    {1500.0f, 2750.0f, "FORMAT           ", pfile_format, 7, ""},   // 18
    {1450.0f, 2750.0f, "LIBRARY          ", pui_open_submenu, 11, ""},   // 19
    // menu 2
    {1350.0f, 2750.0f, "Place            ", pcmd_place, 213, ""},   // 20
    {1300.0f, 2750.0f, "Define           ", plib_define_component, 201, ""},   // 21
    {1250.0f, 2750.0f, "Move      ", pcmd_move, 203, "\nPick component to move"},   // 22
    {1250.0f, 3027.0f, "Swap  ", pcmd_swap_side, 202, "\nPick the component you want to swap"},   // 23
    {1200.0f, 2750.0f, "Copy      ", pcmd_copy_component, 204, "\nPick the component to copy"},   // 24
    {1200.0f, 3027.0f, "&Step ", pcmd_copy_component, 215, "\nPick the component to copy"},   // 25
    {1150.0f, 2750.0f, "Erase-1  ", pcmd_erase_one_component, 205, "\nPick component to erase"},   // 26
    {1150.0f, 3001.818f, "-group ", pcmd_erase_component_group, 216, "\nDefine group boundary"},   // 27
    {1100.0f, 2750.0f, "Auto erase       ", pcmd_auto_erase, 228, "\nPick components to erase (only highlighted components)"},   // 28
    {1050.0f, 2750.0f, "Rename-1 ", pcmd_rename, 206, "\nPick component to rename"},   // 29
    {1050.0f, 3001.818f, "-all   ", pcmd_rename_all, 217, ""},   // 30
    {1000.0f, 2750.0f, "NEW_pad-1", pcmd_new_pad, 220, ""},   // 31
    {1000.0f, 3027.0f, "-2", pcmd_new_pad, 221, ""},   // 32
    {1000.0f, 3102.545f, "-n", pcmd_new_pad, 222, ""},   // 33
    {950.0f, 2750.0f, "NEW_flatpack     ", pcmd_new_flatpack, 223, ""},   // 34
    {900.0f, 2750.0f, "NEW_edgeconnector", pcmd_new_edge_connector, 226, ""},   // 35
    {850.0f, 2750.0f, "Hole size        ", pcmd_hole_size, 214, "\nPick the hole/land to change"},   // 36
    {800.0f, 2750.0f, "Polarity         ", pcmd_polarity, 211, "\nPick the pad you want the polarity sign attached to/removed from"},   // 37
    {750.0f, 2750.0f, "Power connect    ", pcmd_power_connect, 227, "\nVoltage level to connect/disconnect pads"},   // 38
    {700.0f, 2750.0f, "Space outline    ", pcmd_space_outline, 209, "\nPick the component you want to change"},   // 39
    {650.0f, 2750.0f, "Socket ON/OFF    ", pcmd_toggle_socket, 210, "\nPick the pad layout you want a socket installed/removed"},   // 40
    {600.0f, 2750.0f, "Swap pins        ", pcmd_swap_pins, 229, "\nPick the first pad"},   // 41
    {550.0f, 2750.0f, "Swap gates       ", pcmd_swap_gates, 230, "\nPick a pad in the first gate"},   // 42
    // menu 3
    {1350.0f, 2750.0f, "Make", pcmd_make_track, 302, "\nPick the first contact"},   // 43
    {1350.0f, 2875.909f, "Parallel", pcmd_parallel_track, 333, "\nPick the first contact"},   // 44
    {1350.0f, 3102.545f, "Via", pcmd_via_command, 334, "\nPick location for via"},   // 45
    {1300.0f, 2750.0f, "Assign voltage   ", pcmd_assign_voltage, 315, "\nPick track to assign voltage"},   // 46
    {1250.0f, 2750.0f, "MOVE-point", pcmd_move_track_point, 303, "\nPick a vertex"},   // 47
    {1250.0f, 3027.0f, "-line ", pcmd_move_track_line, 340, "\nPick a track to move"},   // 48
    {1200.0f, 2750.0f, "Make point       ", pcmd_make_point, 339, "\nPick a track"},   // 49
    {1150.0f, 2750.0f, "Copy      ", pcmd_copy_net, 316, "\nPick a track on the net you want to copy"},   // 50
    {1150.0f, 3027.0f, "&Step ", pcmd_copy_net, 335, "\nPick a track on the net you want to copy"},   // 51
    {1100.0f, 2750.0f, "Erase-1", pcmd_erase_track, 332, "\nPick the track to erase"},   // 52
    {1100.0f, 2951.455f, "-net", pcmd_erase_net, 309, "\nPick the net to erase"},   // 53
    {1100.0f, 3077.364f, "-grp", pcmd_erase_track_group, 310, "\nDefine the boundary for track erasure"},   // 54
    {1050.0f, 2750.0f, "Auto erase       ", pcmd_auto_erase_tracks, 341, "\nPick tracks to erase (only highlighted tracks)"},   // 55
    {1000.0f, 2750.0f, "Swap      ", pcmd_swap_track_layer, 311, "\nPick the track you want to swap"},   // 56
    {1000.0f, 3027.0f, "Jumper", pcmd_jumper, 312, "\nPick 2 points on the track to jumper"},   // 57
    {950.0f, 2750.0f, "Neck      ", pcmd_neck, 313, "\nPick 2 points on the track to neck"},   // 58
    {950.0f, 3027.0f, "Unbend", pcmd_unbend, 314, "\nPick two points on the track to unbend"},   // 59
    {900.0f, 2750.0f, "Width-1   ", pcmd_width_one, 307, "\nPick the track you want to change."},   // 60
    {900.0f, 3027.0f, "-group", pcmd_width_group, 308, "\nDefine the boundary for change of width"},   // 61
    {850.0f, 2750.0f, "Rename    ", pcmd_rename_net, 319, "\nPick a track to rename."},   // 62
    {850.0f, 3027.0f, "  -1  ", pcmd_rename_net, 321, "\nPick a single track to rename."},   // 63
    {800.0f, 2750.0f, "Highlight        ", pcmd_highlight_net, 329, "\nPick a track or a pad"},   // 64
    {750.0f, 2750.0f, "Rats nest ", pchk_rats_nest, 320, "All nets"},   // 65
    {750.0f, 3027.0f, "View  ", pui_connection_view, 337, ""},   // 66
    {700.0f, 2750.0f, "BLOCK-set", pcmd_plane_outline, 336, "\nDefine the blocking area"},   // 67
    {700.0f, 3027.0f, "-clear", pcmd_erase_area, 338, "\nPick the blocking area to remove"},   // 68
    {650.0f, 2750.0f, "FIX-1     ", pcmd_fix_one, 305, "\nPick the track to fix"},   // 69
    {650.0f, 3027.0f, "-group", pcmd_fix_group, 306, "\nDefine the boundary for fixing tracks"},   // 70
    {600.0f, 2750.0f, "ROUTE-part", pcmd_routing_area, 330, "\nDefine the area of the board to connect"},   // 71
    {600.0f, 3027.0f, "-all  ", pcmd_routing_area, 331, "\n The whole board will be connected"},   // 72
    {550.0f, 2750.0f, "Cleanup          ", pchk_cleanup, 323, ""},   // 73
    // menu 4
    {1350.0f, 2750.0f, "Make ", pcmd_plane_outline, 401, "\nDefine the ground plane outline."},   // 74
    {1350.0f, 2901.091f, "Hole ", pcmd_plane_outline, 408, "\nPick ground plane."},   // 75
    {1350.0f, 3052.182f, "Slot ", pcmd_plane_outline, 416, "\nDefine the slot outline."},   // 76
    {1300.0f, 2750.0f, "Round corner     ", pcmd_plane_outline, 410, "\nPick the ground plane corner."},   // 77
    {1250.0f, 2750.0f, "MOVE-point", pcmd_move_plane_point, 403, "\nPick a vertex."},   // 78
    {1250.0f, 3027.0f, "-line ", pcmd_move_plane_line, 404, "\nPick a vector."},   // 79
    {1200.0f, 2750.0f, "MAKE-point", pcmd_make_point, 415, "\nPick a vector."},   // 80
    {1150.0f, 2750.0f, "MOVE entire      ", pcmd_move_plane, 411, "\nPick the ground plane you wish to move."},   // 81
    {1100.0f, 2750.0f, "Copy      ", pcmd_copy_plane, 405, "\nPick the ground plane to copy."},   // 82
    {1100.0f, 3027.0f, "&Step ", pcmd_copy_plane, 414, "\nPick the ground plane to copy."},   // 83
    {1050.0f, 2750.0f, "Erase            ", pcmd_erase_area, 402, "\nPick the ground plane to erase."},   // 84
    {1000.0f, 2750.0f, "Swap layer       ", pcmd_swap_plane_layer, 406, "\nPick the ground plane to swap."},   // 85
    {950.0f, 2750.0f, "Rename           ", pcmd_rename, 407, "\nPick a network to rename."},   // 86
    {900.0f, 2750.0f, "Assign voltage   ", pcmd_assign_voltage, 409, "\nPick the network to assign voltage."},   // 87
    {850.0f, 2750.0f, "SHOW-1 ", pcmd_show_hatch, 412, "\nPick the ground plane to hatch."},   // 88
    {850.0f, 2951.455f, "-all ", pcmd_show_hatch, 413, "All layers"},   // 89
    {850.0f, 3102.545f, "OFF", pcmd_show_hatch, 417, ""},   // 90
    {800.0f, 2750.0f, "Connect-1  ", pchk_plane_connect, 418, "\nPick the pads to connect."},   // 91
    {800.0f, 3052.182f, "-all ", pchk_plane_connect, 419, "Connect pads in ground planes"},   // 92
    {750.0f, 2750.0f, "Show connections ", pchk_show_plane_connections, 420, "\nPick ground plane."},   // 93
    // menu 6
    {1350.0f, 2750.0f, "Distance         ", pchk_measure, 601, "\nDigitise 2 points"},   // 94
    {1300.0f, 2750.0f, "Show position    ", pchk_measure, 602, "\nDigitise point"},   // 95
    {1250.0f, 2750.0f, "Angle            ", pchk_measure, 603, "\nDigitize 3 points (Start, Apex, Finish)"},   // 96
    {1200.0f, 2750.0f, "XY_Monitor", pui_xy_monitor, 604, ""},   // 97
    {1200.0f, 3027.0f, "ON", pui_xy_monitor, 605, ""},   // 98
    {1200.0f, 3102.545f, "OFF", pui_xy_monitor, 606, ""},   // 99
    {1150.0f, 2750.0f, "XY_origin        ", pui_xy_monitor, 607, "\nGive me the new origin."},   // 100
    {1100.0f, 2750.0f, "XY_display       ", pui_xy_monitor, 608, "\nGive me the new location of the XY-coordinate display."},   // 101
    // menu 9
    {1350.0f, 2750.0f, "TEXT-new", pcmd_text_new, 901, "\nPick COMPONENT to attach it to or THIS AREA for free text."},   // 102
    {1350.0f, 2975.636f, "-modify ", pcmd_modify_text, 902, "\nPick text"},   // 103
    {1300.0f, 2750.0f, "Erase-1   ", pcmd_erase_silk_item, 908, "\nPick item to erase"},   // 104
    {1300.0f, 3027.0f, "-group ", pcmd_erase_silk_group, 910, "\nDefine the boundary for erasure"},   // 105
    {1250.0f, 2750.0f, "Move            ", pcmd_silk_move_or_swap, 909, "\nPick item to move"},   // 106
    {1200.0f, 2750.0f, "Swap            ", pcmd_silk_move_or_swap, 916, "\nPick item to swap"},   // 107
    {1150.0f, 2750.0f, "Auto label      ", pcmd_auto_label, 904, ""},   // 108
    {1100.0f, 2750.0f, "Polygon", pcmd_silk_polygon, 912, ""},   // 109
    {1100.0f, 2951.455f, "Circle", pcmd_silk_circle, 913, ""},   // 110
    {1100.0f, 3127.727f, "Arc", pcmd_silk_arc, 914, ""},   // 111
    {1050.0f, 2750.0f, "Line width      ", pcmd_silk_line_width, 915, ""},   // 112
    // menu 10
    {1350.0f, 2750.0f, "Space violation  ", pchk_space_violations, 1009, "\nReport file = "},   // 113
    {1300.0f, 2750.0f, "Components used  ", pchk_components_report, 1010, "\nReport file = "},   // 114
    {1250.0f, 2750.0f, "Label changes    ", pchk_label_report, 1015, "\nReport file = "},   // 115
    {1200.0f, 2750.0f, "Conn. status     ", pchk_track_ends_report, 1002, "\nReport file = "},   // 116
    {1150.0f, 2750.0f, "Power connections", pchk_power_connections_report, 1006, "\nReport file = "},   // 117
    {1100.0f, 2750.0f, "Hidden pads      ", pcmd_report_hidden_pads, 1008, "\nReport file = "},   // 118
    {1050.0f, 2750.0f, "Print report     ", pui_print_report, 1017, "\nReport file = "},   // 119
    {1000.0f, 2750.0f, "Display report   ", pui_print_report, 1018, "\nReport file = "},   // 120
    // menu 11
    {1350.0f, 2750.0f, "Add     ", plib_add_library, 1101, "\nLibrary name = "},   // 121
    {1350.0f, 2976.636f, "Remove  ", plib_remove_library, 1102, "\nLibrary name = "},   // 122
    {1300.0f, 2750.0f, "LIST-all", plib_list_libraries, 1103, ""},   // 123
    {1300.0f, 2976.636f, "-content", plib_list_content, 1104, ""},   // 124
};

// Items first..last of menus 1-11; menus 5, 7 and 8 are empty.
const MenuRange g_ranges[PCB_MENUS] = {
    {0, 19}, {20, 42}, {43, 73}, {74, 93}, {0, 0}, {94, 101}, {0, 0}, {0, 0}, {102, 112}, {113, 120}, {121, 124},
};

// Assembles the menu description from this file's tables. pcb_menu_config receives the record
// after the tables are set but before the colours. The six colour fields assigned after that call
// therefore always end as written here, whatever the call put in them.
MenuConfig make_configuration() {
    // Fields not assigned here keep MenuConfig's defaults unless pcb_menu_config sets them.
    MenuConfig c;
    // The configuration points at the table itself, not a copy, so an item changed through
    // pcb_menu_items is what the menu uses. In the table, rows step down by 50, and items sharing
    // a row sit at larger columns: REDRAW at 2750 and Redraw at 2976.636 in row 2250. The leading
    // digits of each code give its menu (213 in menu 2, 1101 in menu 11). Items sharing a handler,
    // such as the three NEW_pad entries, differ only by code.
    c.items = g_items;
    // The count is the same constant that sizes g_items, so it matches the array the configuration
    // points at.
    c.item_count = PCB_MENU_ITEMS;
    // Ranges are inclusive item indices, with menu n at index n-1. For example, menu 3 is {43,
    // 73}, the 31 items from Make to Cleanup. The pui_open_submenu items of menu 1 carry the menu
    // numbers as codes, so CONNECTION has code 3 for this range.
    c.ranges = g_ranges;
    // PCB_MENUS also sizes g_ranges, which lists one range for each of the eleven menus, empty
    // ones included.
    c.menu_count = PCB_MENUS;
    pcb_menu_config(&c);
    c.background_colour = PCB_COLOUR_BACKGROUND;
    c.label_colour = PCB_COLOUR_TEXT;
    c.help_box_colour = PCB_COLOUR_PANEL;
    c.help_text_colour = PCB_COLOUR_TEXT;
    c.marker_colour = kMarkerColour;
    c.busy_colour = kBusyColour;
    return c;
}

}  // namespace

// Returns the live, writable table. This function and the configuration share the same storage, so
// edits here show in the menu.
MenuItem* pcb_menu_items() { return g_items; }

// Returns the same ranges the configuration holds: one entry per menu, whether or not the menu has
// items.
const MenuRange* pcb_menu_ranges() { return g_ranges; }

const MenuConfig* pcb_menu_configuration() {
    // Built on the first call only. C++ runs this static initialisation once even when first calls
    // are concurrent, and every call returns the same address.
    static const MenuConfig config = make_configuration();
    // Runs on every call, not only the first, so the input hooks are installed again with the same
    // configuration each time it is asked for.
    pcb_install_input_hooks(&config);
    return &config;
}

// Replaces the whole hook set with a copy. A hook left empty in the new set removes one installed
// earlier, which sends FETCH DESIGN back to the not-available message and EXIT back to
// pcb_hand_over.
void pcb_set_command_hooks(const PcbCommandHooks& hooks) { g_hooks = hooks; }

// Shows the menu's standard not-available text, passing 1 as the second argument where this
// document's other messages pass 0.
void pcmd_not_available() { pui_message(menu_not_available_message().c_str(), 1); }

// With no fetch hook, the item leaves the design untouched and only reports that it is not
// available.
void pfile_fetch_design_item() {
    if (g_hooks.fetch_design)
        g_hooks.fetch_design();
    else
        pcmd_not_available();
}

// Unlike FETCH DESIGN, EXIT does not refuse when its hook is missing: the editor hands over
// through pcb_hand_over, so EXIT works even with no hooks installed.
void pfile_exit_item() {
    if (g_hooks.exit)
        g_hooks.exit();
    else
        pcb_hand_over();
}
