// The schematic's command table: every menu item with its place, label, handler, code and
// prompt, and the item ranges of the twelve menus.
#include "schematic/commands/commands.h"

#include <cstdio>
#include <string>

#include "schematic/commands/drawcmds.h"
#include "schematic/commands/macrocmds.h"
#include "schematic/commands/netfiles.h"
#include "schematic/commands/netimport.h"
#include "schematic/commands/symedit.h"
#include "schematic/commands/symdraw.h"
#include "schematic/kernel/engine.h"

namespace {

// Items that share a row stand one label character (25.181816 world units) apart.
constexpr float col(int characters) { return 2750.0f + characters * 25.181816f; }

// Each entry gives the item's row and column in world units, its label, handler, code and prompt
// (null for none). Entries on one row share the first number, and col(11) works out to 2750 +
// 277.0 = 3027, the literal some rows use. On the main menu a submenu entry's code is its menu
// number, counted from 1 in g_ranges, so CONNECTION's 4 opens items 56-84. Elsewhere the code
// divided by 100 gives the item's menu, e.g. 413 lies in menu 4. Handlers shared by many items,
// such as scmd_component_edit, tell them apart by this code.
MenuItem g_items[SCH_ITEMS] = {
    {2350.0f, 2750.1f, "                 ", nullptr, 1, nullptr},  // 0
    {2300.0f, 2750.0f, "FETCH DESIGN     ", sch_fetch_command, 1, nullptr},  // 1
    {2250.0f, 2750.0f, "REDRAW  ", sch_redraw_command, 1, nullptr},  // 2
    {2250.0f, col(9), "Redraw  ", sch_regenerate_command, 1, nullptr},  // 3
    {2200.0f, 2750.0f, "WORKING DEFAULTS ", sch_working_defaults_command, 1, nullptr},  // 4
    {2150.0f, 2750.0f, "EXIT             ", sch_exit_command, 1, nullptr},  // 5
    {2000.0f, 2750.0f, "COMPONENT        ", menu_open_submenu, 2, nullptr},  // 6
    {1950.0f, 2750.0f, "CONNECTION       ", menu_open_submenu, 4, nullptr},  // 7
    {1900.0f, 2750.0f, "BUS              ", menu_open_submenu, 3, nullptr},  // 8
    {1850.0f, 2750.0f, "LIBRARY          ", menu_open_submenu, 5, nullptr},  // 9
    {1800.0f, 2750.0f, "MACRO            ", menu_open_submenu, 6, nullptr},  // 10
    {1750.0f, 2750.0f, "PAGE             ", scmd_page_menu, 7, nullptr},  // 11
    {1700.0f, 2750.0f, "TEXT & LINES     ", menu_open_submenu, 12, nullptr},  // 12
    {1650.0f, 2750.0f, "SYMBOL editor    ", scmd_symbol_select, 9, "\nPick symbol to edit"},  // 13
    {1600.0f, 2750.0f, "FORMAT           ", sch_format_command, 10, nullptr},  // 14
    {1550.0f, 2750.0f, "SET              ", menu_open_submenu, 8, nullptr},  // 15
    {1500.0f, 2750.0f, "INPUT / OUTPUT   ", menu_open_submenu, 11, nullptr},  // 16
    {1400.0f, 2750.0f, "Define           ", scmd_component_define, 201, "\nFetch component."},  // 17
    {1350.0f, 2750.0f, "Redefine         ", scmd_component_redefine, 223, "\nPick component."},  // 18
    {1300.0f, 2750.0f, "Erase            ", scmd_component_erase, 202, "\nCareful.....block erase enabled!\nPick component to erase."},  // 19
    {1250.0f, 2750.0f, "Move             ", scmd_component_move, 204, "\nPick component to move."},  // 20
    {1200.0f, 2750.0f, "Move group       ", scmd_component_move_group, 205, "\nPick a reference component."},  // 21
    {1150.0f, 2750.0f, "Reallocate       ", scmd_component_edit, 206, "\nPick component to reallocate."},  // 22
    {1100.0f, 2750.0f, "Rename           ", scmd_component_edit, 207, "\nPick component to rename."},  // 23
    {1050.0f, 2750.0f, "Mirror           ", scmd_component_edit, 208, "\nPick component to mirror."},  // 24
    {1000.0f, 2750.0f, "Rot+90   ", scmd_component_edit, 217, "\nPick component to rotate."},  // 25
    {1000.0f, col(10), "Rot-90 ", scmd_component_edit, 218, "\nPick component to rotate."},  // 26
    {950.0f, 2750.0f, "Rotate-n", scmd_component_edit, 219, "\nPick component to rotate."},  // 27
    {950.0f, col(10), "+1", scmd_component_edit, 220, "\nPick component to rotate."},  // 28
    {950.0f, col(14), "-1", scmd_component_edit, 221, "\nPick component to rotate."},  // 29
    {900.0f, 2750.0f, "Change parameter ", scmd_component_edit, 209, "\nPick the component, whose user-defined parameter you want to change."},  // 30
    {850.0f, 2750.0f, "Highlight        ", scmd_component_edit, 210, "\nPick component to highlight."},  // 31
    {800.0f, 2750.0f, "Identity-ON ", scmd_component_edit, 211, "\nPick component."},  // 32
    {800.0f, col(13), "-OFF", scmd_component_edit, 212, "\nPick component."},  // 33
    {750.0f, 2750.0f, "Type-ON     ", scmd_component_edit, 213, "\nPick component."},  // 34
    {750.0f, col(13), "-OFF", scmd_component_edit, 214, "\nPick component."},  // 35
    {700.0f, 2750.0f, "Parameter-ON", scmd_component_edit, 215, "\nPick component."},  // 36
    {700.0f, col(13), "-OFF", scmd_component_edit, 216, "\nPick component."},  // 37
    {650.0f, 2750.0f, "Scale", scmd_component_edit, 222, "\nPick component."},  // 38
    {1400.0f, 2750.0f, "Make     ", scmd_bus_commands, 301, "\nPick the bus connections. Start with the least significant bit!"},  // 39
    {1400.0f, col(10), "Un-make", scmd_bus_commands, 302, "\nPick the bus that you want to undo."},  // 40
    {1350.0f, 2750.0f, "FLIP-1   ", scmd_bus_commands, 303, "\nPick breakout point."},  // 41
    {1350.0f, col(10), "-all   ", scmd_bus_commands, 304, "\nPick breakout group."},  // 42
    {1300.0f, 2750.0f, "MOVE-1   ", scmd_bus_commands, 305, "\nPick breakout point."},  // 43
    {1300.0f, col(10), "-all   ", scmd_bus_commands, 306, "\nPick breakuot group."},  // 44
    {1250.0f, 2750.0f, "UNDO-1   ", scmd_bus_commands, 307, "\nPick a bus line SEGMENT to remove."},  // 45
    {1250.0f, col(10), "-all   ", scmd_bus_commands, 308, "\nPick the bus, whose ROUTING you want to undo."},  // 46
    {1200.0f, 2750.0f, "Autoroute", scmd_bus_commands, 309, "\nPick bus to auto-route."},  // 47
    {1200.0f, col(10), "Manual ", scmd_bus_commands, 310, "\nPick the bus you want to work on."},  // 48
    {1150.0f, 2750.0f, "Identity ON/OFF  ", scmd_bus_commands, 311, "\nPick bus."},  // 49
    {1100.0f, 2750.0f, "NAME-add ", scmd_bus_commands, 312, "\nPick connection."},  // 50
    {1100.0f, col(10), "-erase ", scmd_bus_commands, 313, "\nPick connection identity."},  // 51
    {1050.0f, 2750.0f, "MOVE-point", scmd_route_move_point, 314, "\nPick a vertex (or a bus identity)."},  // 52
    {1050.0f, 3027.0f, "-line ", scmd_route_move_line, 315, "\nPick the line segment you want to move."},  // 53
    {1000.0f, 2750.0f, "Make-point", scmd_route_make_point, 316, "\nPick a line segment."},  // 54
    {950.0f, 2750.0f, "Show config      ", scmd_bus_show_config, 317, "\nPick a bus."},  // 55
    {1400.0f, 2750.0f, "Route-aut", scmd_routing_mode, 429, nullptr},  // 56
    {1400.0f, 3000.0f, "Man", scmd_routing_mode, 430, nullptr},  // 57
    {1400.0f, 3100.0f, "OFF", scmd_routing_mode, 431, nullptr},  // 58
    {1325.0f, 2750.0f, "Make", scmd_connection_make, 401, "\nPick the pins to connect."},  // 59
    {1325.0f, 2875.0f, "Merge", scmd_connection_merge, 405, "\nPick the main connection."},  // 60
    {1325.0f, 3025.0f, "Rename", scmd_connection_rename, 406, "\nPick the connection to rename."},  // 61
    {1275.0f, 2750.0f, "Disconnect-1", scmd_connection_make, 403, "\nPick the pin to disconnect."},  // 62
    {1275.0f, 3075.0f, "-all", scmd_connection_erase, 402, "\nPick the connection to erase."},  // 63
    {1200.0f, 2750.0f, "Route-1", scmd_connection_edit, 408, "\nPick the connection to re-route."},  // 64
    {1200.0f, 2950.0f, "-all", scmd_reroute_page, 416, nullptr},  // 65
    {1200.0f, 3075.0f, "-ALL", scmd_reroute_page, 407, "Do you really want to re-route all connections ?"},  // 66
    {1150.0f, 2750.0f, "<--", scmd_connection_force, 411, "\nPick the connection you want to force to the left margin."},  // 67
    {1150.0f, col(14), "-->", scmd_connection_force, 412, "\nPick the connection you want to force to the right margin."},  // 68
    {1150.0f, col(4), "Int.", scmd_connection_force, 413, "\n Pick the connection you want to force to internal."},  // 69
    {1150.0f, col(9), "Rls.", scmd_connection_force, 421, "\nPick a previously forced connection, that you want to release."},  // 70
    {1075.0f, 2750.0f, "Move-point", scmd_route_move_point, 415, "\nPick a vertex (or a connection identity)."},  // 71
    {1075.0f, col(12), "-line", scmd_route_move_line, 420, "\nPick the line segment you want to move."},  // 72
    {1025.0f, 2750.0f, "Make-point       ", scmd_route_make_point, 422, "\nPick a line segment."},  // 73
    {975.0f, 2750.0f, "Unroute-1 ", scmd_connection_unroute_line, 427, "\nPick a connection line SEGMENT to remove."},  // 74
    {975.0f, col(12), "-all ", scmd_connection_edit, 428, "\nPick the connection, whose ROUTING you want to undo."},  // 75
    {925.0f, 2750.0f, "Route manually   ", scmd_route_manually, 432, "\nDigitize the start point for the route."},  // 76
    {875.0f, 2750.0f, "Fix references   ", scmd_fix_references_command, 423, "\nUpdating all page references"},  // 77
    {825.0f, 2750.0f, "Clean-up         ", scmd_connection_edit, 433, "\nPick the connection, whose routing you want to clean up."},  // 78
    {750.0f, 2750.0f, "Highlight        ", scmd_connection_highlight, 409, "\nPick the connection to highlight."},  // 79
    {700.0f, 2750.0f, "Identity ON/OFF  ", scmd_connection_identity, 424, "\nPick connection."},  // 80
    {650.0f, 2750.0f, "Name-add ", scmd_connection_names, 425, "\nPick connection."},  // 81
    {650.0f, col(10), "-erase ", scmd_connection_names, 426, "\nPick connection identity."},  // 82
    {600.0f, 2750.0f, "Pageref-ON ", scmd_connection_page_references, 434, "\nPick the connection, whose page references you want to switch ON."},  // 83
    {600.0f, col(12), "-OFF ", scmd_connection_page_references, 435, "\nPick the connection, whose page references you want to switch OFF."},  // 84
    {1400.0f, 2750.0f, "Add     ", sch_library_add_command, 501, "\nLibrary name = "},  // 85
    {1400.0f, col(9), "Remove  ", sch_library_remove_command, 502, "\nPick source library to remove"},  // 86
    {1350.0f, 2750.0f, "LIST-all", sch_library_list_all_command, 503, nullptr},  // 87
    {1350.0f, col(9), "-content", sch_library_list_content_command, 504, "\nPick source library"},  // 88
    {1400.0f, 2750.0f, "Create new       ", scmd_macro_create, 601, nullptr},  // 89
    {1350.0f, 2750.0f, "Copy             ", scmd_macro_copy, 602, "\nPick the component, whose internal description you want to copy."},  // 90
    {1300.0f, 2750.0f, "Define everything", scmd_macro_define_everything, 605, nullptr},  // 91
    {1250.0f, 2750.0f, "Define partial   ", scmd_macro_define_partial, 606, nullptr},  // 92
    {1200.0f, 2750.0f, "Inspect", scmd_macro_level, 608, "\nCurrent working macro: %s\nPick the component to inspect."},  // 93
    {1200.0f, 3027.0f, "Up", scmd_macro_level, 610, nullptr},  // 94
    {1200.0f, col(14), "Top", scmd_macro_level, 611, nullptr},  // 95
    {1150.0f, 2750.0f, "Expand           ", scmd_macro_expand, 609, "\nPick the component to expand."},  // 96
    {1100.0f, 2750.0f, "Erase           ", scmd_macro_erase, 612, "\nCareful......the macro you pick will be erased."},  // 97
    {1050.0f, 2750.0f, "Exp.", scmd_macro_level, 613, "\nPick component."},  // 98
    {1050.0f, 2900.0f, "Noexp.", scmd_macro_level, 614, "\nPick component."},  // 99
    {1050.0f, 3100.0f, "D.C.", scmd_macro_level, 615, "\nPick component."},  // 100
    {1400.0f, 2750.0f, "New     ", scmd_page_new, 702, nullptr},  // 101
    {1400.0f, col(9), "Erase   ", scmd_page_erase, 704, nullptr},  // 102
    {1350.0f, 2750.0f, "Rename           ", scmd_page_rename, 703, nullptr},  // 103
    {1400.0f, 2750.0f, "XY_Monitor", sch_xy_monitor_command, 829, nullptr},  // 104
    {1400.0f, 3027.0f, "ON", sch_xy_monitor_command, 830, nullptr},  // 105
    {1400.0f, col(14), "OFF", sch_xy_monitor_command, 831, nullptr},  // 106
    {1350.0f, 2750.0f, "XY_origin        ", sch_xy_place_command, 832, "\nGive me the new origin."},  // 107
    {1300.0f, 2750.0f, "XY_display       ", sch_xy_place_command, 833, "\nGive me the new location of the XY-coordinate display."},  // 108
    {2000.0f, 2750.0f, "SELECT", scmd_symbol_select, 901, "\nPick symbol to edit."},  // 109
    {2000.0f, col(9), "UNSELECT", scmd_symbol_unselect, 902, nullptr},  // 110
    {1950.0f, 2750.0f, "Border", scmd_symbol_border, 905, "\nDefine height, width or height-of-head!\nDigitize a reference point."},  // 111
    {1950.0f, col(9), "ON", scmd_symbol_border, 906, nullptr},  // 112
    {1950.0f, col(14), "OFF", scmd_symbol_border, 907, nullptr},  // 113
    {1900.0f, 2750.0f, "PIN-make ", scmd_symbol_pin_line, 908, "\nDigitize the start point for the pin."},  // 114
    {1900.0f, col(10), "-erase ", scmd_symbol_pin_edit, 909, "\nPick the pin to erase."},  // 115
    {1850.0f, 2750.0f, "PIN-move ", scmd_symbol_pin_line, 904, "\nPick the pin to move."},  // 116
    {1850.0f, col(10), "-redef.", scmd_symbol_pin_line, 941, "\nPick the pin to re-define."},  // 117
    {1800.0f, 2750.0f, "PIN-ring ", scmd_symbol_pin_edit, 910, "\nSelect pin!"},  // 118
    {1800.0f, col(10), "-param.", scmd_symbol_pin_edit, 911, "\nSelect the pin, whose parameters you want to change."},  // 119
    {1750.0f, 2750.0f, "TEXT-new ", scmd_symbol_text_commands, 938, nullptr},  // 120
    {1750.0f, col(10), "-modify", scmd_symbol_text_commands, 903, "\nPick the text field that you want to change."},  // 121
    {1700.0f, 2750.0f, "TEXT-size", scmd_symbol_text_commands, 935, "\nPick the text, whose size you want to change."},  // 122
    {1700.0f, col(10), "-space ", scmd_symbol_text_commands, 936, "\nPick the text, whose inter-character spacing you want to change."},  // 123
    {1650.0f, 2750.0f, "TEXT-align       ", scmd_symbol_text_commands, 937, "\nPick the reference text string."},  // 124
    {1600.0f, 2750.0f, "TEXTrot+90", scmd_symbol_text_commands, 939, "\nPick the text to rotate counter-clockwise"},  // 125
    {1600.0f, 3027.0f, "rot-90", scmd_symbol_text_commands, 940, "\nPick the text to rotate clockwise."},  // 126
    {1550.0f, 2750.0f, "TEXTrot-n", scmd_symbol_text_commands, 943, "\nPick the text to rotate."},  // 127
    {1550.0f, col(10), "+1", scmd_symbol_text_commands, 944, "\nPick the text to rotate."},  // 128
    {1550.0f, col(14), "-1", scmd_symbol_text_commands, 945, "\nPick the text to rotate."},  // 129
    {1500.0f, 2750.0f, "Polyline         ", scmd_symbol_lines, 912, nullptr},  // 130
    {1450.0f, 2750.0f, "Circle           ", scmd_symbol_lines, 913, nullptr},  // 131
    {1400.0f, 2750.0f, "Arc              ", scmd_symbol_lines, 914, nullptr},  // 132
    {1350.0f, 2750.0f, "Linwid", scmd_symbol_line_attributes, 915, nullptr},  // 133
    {1350.0f, col(7), "1", scmd_symbol_line_attributes, 916, nullptr},  // 134
    {1350.0f, col(9), "2", scmd_symbol_line_attributes, 917, nullptr},  // 135
    {1350.0f, 3027.0f, "3", scmd_symbol_line_attributes, 918, nullptr},  // 136
    {1350.0f, col(13), "4", scmd_symbol_line_attributes, 919, nullptr},  // 137
    {1350.0f, col(15), "n", scmd_symbol_line_attributes, 920, nullptr},  // 138
    {1300.0f, 2750.0f, "Lintyp", scmd_symbol_line_attributes, 921, nullptr},  // 139
    {1300.0f, col(7), "-", scmd_symbol_line_attributes, 922, nullptr},  // 140
    {1300.0f, col(9), "--", scmd_symbol_line_attributes, 923, nullptr},  // 141
    {1300.0f, col(12), "..", scmd_symbol_line_attributes, 924, nullptr},  // 142
    {1300.0f, col(15), ".-", scmd_symbol_line_attributes, 925, nullptr},  // 143
    {1250.0f, 2750.0f, "Mirror", scmd_symbol_modes, 931, nullptr},  // 144
    {1250.0f, col(9), "YES", scmd_symbol_modes, 932, nullptr},  // 145
    {1250.0f, col(15), "NO", scmd_symbol_modes, 933, nullptr},  // 146
    {1200.0f, 2750.0f, "Erase            ", scmd_symbol_text_commands, 926, "\nPick the text or the polyline that you want to erase."},  // 147
    {1150.0f, 2750.0f, "Move     ", scmd_symbol_item_move, 927, "\nPick the text or the polyline that you want to move."},  // 148
    {1150.0f, col(10), "&Copy  ", scmd_symbol_item_move, 934, "\nPick the polyline that you want to copy."},  // 149
    {1100.0f, 2750.0f, "Split            ", scmd_symbol_modes, 928, nullptr},  // 150
    {1050.0f, 2750.0f, "Lock", scmd_symbol_modes, 929, nullptr},  // 151
    {1050.0f, col(10), "Unlock ", scmd_symbol_modes, 930, nullptr},  // 152
    {1000.0f, 2750.0f, "Snap grid        ", scmd_symbol_modes, 942, nullptr},  // 153
    {1400.0f, 2750.0f, "Dump current page", net_dump_page, 1101, nullptr},  // 154
    {1350.0f, 2750.0f, "Dump all pages   ", net_dump_all_pages, 1106, nullptr},  // 155
    {1300.0f, 2750.0f, "Testpoints       ", net_write_testpoints, 1103, "\nFirst pick signals. Then finish by picking in this area."},  // 156
    {1250.0f, 2750.0f, "Back annotation  ", net_back_annotate, 1104, nullptr},  // 157
    {1200.0f, 2750.0f, "Read netlist     ", net_read_tnl, 1105, nullptr},  // 158
    {1100.0f, 2750.0f, "Netlst-make", nullptr, 1107, nullptr},  // 159
    {1100.0f, col(12), "-edit", nullptr, 1108, nullptr},  // 160
    {1050.0f, 2750.0f, "Typlst-make", nullptr, 1109, nullptr},  // 161
    {1050.0f, col(12), "-edit", nullptr, 1110, nullptr},  // 162
    {1400.0f, 2750.0f, "TEXT-new", scmd_text_commands, 1201, nullptr},  // 163
    {1400.0f, 3000.0f, "-global", scmd_text_commands, 1224, "\nPick text string."},  // 164
    {1350.0f, 2750.0f, "TEXT-size", scmd_text_commands, 1204, "\nPick the text, whose size you want to change."},  // 165
    {1350.0f, 3025.0f, "-space", scmd_text_commands, 1205, "\nPick the text, whose inter-character spacing you want to change."},  // 166
    {1300.0f, 2750.0f, "TEXT-align", scmd_text_commands, 1223, "\nPick the reference text."},  // 167
    {1250.0f, 2750.0f, "TEXTrot+90", scmd_text_commands, 1221, "\nPick the text to rotate counter-clockwise"},  // 168
    {1250.0f, 3027.0f, "rot-90", scmd_text_commands, 1222, "\nPick the text to rotate clockwise."},  // 169
    {1200.0f, 2750.0f, "TEXTrot-n", scmd_text_commands, 1227, "\nPick the text to rotate."},  // 170
    {1200.0f, col(10), "+1", scmd_text_commands, 1228, "\nPick the text to rotate."},  // 171
    {1200.0f, col(14), "-1", scmd_text_commands, 1229, "\nPick the text to rotate."},  // 172
    {1150.0f, 2750.0f, "Polyline         ", scmd_polyline, 1206, nullptr},  // 173
    {1100.0f, 2750.0f, "Circle           ", scmd_circle, 1207, nullptr},  // 174
    {1050.0f, 2750.0f, "Arc              ", scmd_arc, 1208, nullptr},  // 175
    {1000.0f, 2750.0f, "Spline           ", scmd_spline, 1228, nullptr},  // 176
    {950.0f, 2750.0f, "Linwid", scmd_line_attributes, 1209, nullptr},  // 177
    {950.0f, col(7), "1", scmd_line_attributes, 1210, nullptr},  // 178
    {950.0f, col(9), "2", scmd_line_attributes, 1211, nullptr},  // 179
    {950.0f, 3027.0f, "3", scmd_line_attributes, 1212, nullptr},  // 180
    {950.0f, col(13), "4", scmd_line_attributes, 1213, nullptr},  // 181
    {950.0f, col(15), "n", scmd_line_attributes, 1214, nullptr},  // 182
    {900.0f, 2750.0f, "Lintyp", scmd_line_attributes, 1215, nullptr},  // 183
    {900.0f, col(7), "-", scmd_line_attributes, 1216, nullptr},  // 184
    {900.0f, col(9), "--", scmd_line_attributes, 1217, nullptr},  // 185
    {900.0f, col(12), "..", scmd_line_attributes, 1218, nullptr},  // 186
    {900.0f, col(15), ".-", scmd_line_attributes, 1219, nullptr},  // 187
    {850.0f, 2750.0f, "Erase ", scmd_text_commands, 1202, "\nPick the text/polyline to erase."},  // 188
    {800.0f, 2750.0f, "Move    ", scmd_item_move, 1203, "\nPick the text/polyline to move."},  // 189
    {800.0f, col(9), "Copy    ", scmd_item_move, 1220, "\nPick the polyline to copy."},  // 190
    {750.0f, 2750.0f, "GrpMove ", scmd_group_move, 1225, "\nEnclose the objects to move."},  // 191
    {750.0f, col(9), "GrpCopy ", scmd_group_move, 1226, "\nEnclose the objects to copy."},  // 192
};

// Menus 1-12: main menu, COMPONENT, BUS, CONNECTION, LIBRARY, MACRO, PAGE, SET, SYMBOL
// editor, FORMAT (no items of its own), INPUT / OUTPUT, TEXT & LINES. Items 159-162 lie in
// no menu.
const MenuRange g_ranges[SCH_MENUS] = {
    {0, 16}, {17, 38}, {39, 55}, {56, 84}, {85, 88}, {89, 100},
    {101, 103}, {104, 108}, {109, 153}, {0, 0}, {154, 158}, {163, 192},
};

}  // namespace

// Returns the static array itself, so a write through the pointer changes the items that every
// menu reads afterwards.
MenuItem* sch_menu_items() { return g_items; }

// Each pair holds the first and last item index, and the last is included: the main menu's {0, 16}
// ends at INPUT / OUTPUT. Menu n sits at index n-1, so the main-menu code 2 from COMPONENT selects
// {17, 38}.
const MenuRange* sch_menu_ranges() { return g_ranges; }

// Bundles the same static arrays, not copies, with their counts SCH_ITEMS and SCH_MENUS, so
// callers reach items and ranges through one value.
SchCommandTable sch_command_table() { return SchCommandTable{g_items, SCH_ITEMS, g_ranges, SCH_MENUS}; }

