// The stimuli editor's command table and its menu configuration.
#include "simulation/stimedit/commands.h"

#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "simulation/stimedit/defaults.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/files.h"
#include "simulation/stimedit/frame.h"
#include "simulation/stimedit/gencmds.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/sigcmds.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimcmds.h"
#include "simulation/stimedit/trancmds.h"
#include "simulation/stimedit/utilcmds.h"

namespace {

// The left x of the main menu column, shared by nearly every item. Items that stand beside another
// on the same row, such as Redraw and OFF, get an x of their own.
constexpr float kMain = 2750.0f;

// Each entry holds the row y, the x, the label, the handler and a code. The openers in the main
// menu carry codes 2 to 6, the hundreds digit of the codes in the submenu each opens (STIMULI 2,
// its items 201–207). Handlers shared by several items, such as se_set_transition_command for
// 401–405 or se_utilities for 501–505, see which item ran through se_command_code. Codes do not
// always follow table order (Rename 308 comes before Pack 304).
MenuItem g_items[SE_MENU_ITEMS] = {
    // The title row: off the first column by a hair, so that no help mark stands beside it.
    {2350, kMain + 0.1f, "                 ", nullptr, 1, ""},  // 0
    {2300, kMain, "REDRAW", se_redraw_all, 1, ""},              // 1
    {2300, 2976.64f, "Redraw", se_redraw_drawing, 1, ""},       // 2
    {2250, kMain, "WORKING DEFAULTS", se_working_defaults, 1, ""},
    {2200, kMain, "EXIT", se_exit, 1, ""},
    {2050, kMain, "STIMULI", menu_open_submenu, 2, ""},         // 5
    {2000, kMain, "SIGNAL", menu_open_submenu, 3, ""},
    {1950, kMain, "TRANSITION", menu_open_submenu, 4, ""},
    {1900, kMain, "UTILITIES", menu_open_submenu, 5, ""},
    {1850, kMain, "GRID", menu_open_submenu, 6, ""},
    {1650, kMain, "Load", se_load_stimuli, 201, ""},            // 10
    {1600, kMain, "Select", se_select_stimuli, 202, ""},
    {1550, kMain, "Copy", se_copy_stimuli, 203, ""},
    {1500, kMain, "Delete", se_delete_stimuli, 204, ""},
    {1450, kMain, "Rename", se_rename_stimuli, 205, ""},
    {1400, kMain, "Save current", se_save_current_stimuli, 206, ""},   // 15
    {1350, kMain, "Save all", se_save_all_stimuli, 207, ""},
    {1650, kMain, "Add", se_add_signal, 301, ""},                          // 17
    {1600, kMain, "Delete", se_delete_signal, 302, ""},
    {1550, kMain, "Move", se_move_signal, 303, ""},
    {1500, kMain, "Rename", se_rename_signal, 308, ""},                       // 20
    {1450, kMain, "Pack", se_pack_signals_command, 304, ""},
    {1400, kMain, "Hide", se_hide_signal, 305, ""},
    {1350, kMain, "Display", se_display_signal, 306, ""},
    {1300, kMain, "St. dev.", se_signal_deviation, 307, ""},
    {1650, kMain, "Toggle", se_set_transition_command, 401, ""},                       // 25
    {1600, kMain, "High", se_set_transition_command, 402, ""},
    {1550, kMain, "Low", se_set_transition_command, 403, ""},
    {1500, kMain, "Tristate", se_set_transition_command, 404, ""},
    {1450, kMain, "Undefined", se_set_transition_command, 405, ""},
    {1400, kMain, "Delete_1", se_delete_transition_command, 406, ""},                     // 30
    {1350, kMain, "Delete_all", se_delete_all_command, 407, ""},
    {1300, kMain, "Delete_grp", se_delete_group_command, 408, ""},
    {1250, kMain, "Clock", se_clock, 409, ""},
    {1200, kMain, "Counter", se_counter, 410, ""},
    {1150, kMain, "Shift", se_shift, 411, ""},                        // 35
    {1100, kMain, "Identify", se_identify_transition, 412, ""},
    {1050, kMain, "Modify", se_modify_transition_command, 413, ""},
    {1000, kMain, "Move", se_move_transition_command, 414, ""},
    {950, kMain, "Move group", se_move_group_command, 417, ""},
    {900, kMain, "Shove", se_move_transition_command, 415, ""},                         // 40
    {850, kMain, "Shove group", se_move_group_command, 418, ""},
    {800, kMain, "Copy group", se_copy_group_command, 416, ""},
    {750, kMain, "Show distribution", se_show_distribution, 419, ""},
    {1650, kMain, "Measure time", se_utilities, 501, ""},
    {1600, kMain, "Show time", se_utilities, 502, ""},                    // 45
    {1550, kMain, "Timedsply_ON", se_utilities, 503, ""},
    {1550, 3102.55f, "OFF", se_utilities, 504, ""},
    {1500, kMain, "Time_origin", se_utilities, 505, ""},
    {1650, kMain, "Pitch", se_grid_pitch, 601, ""},
    {1600, kMain, "Align", se_grid_align, 602, ""},                        // 50
};

// Inclusive index pairs into g_items, one for each menu: the main menu 0–9 (title and openers),
// then the submenus in the order of their openers. Together they cover items 0 to 50 with no gap.
const MenuRange g_ranges[SE_MENUS] = {{0, 9}, {10, 16}, {17, 24}, {25, 43}, {44, 48}, {49, 50}};

// A hit command is highlighted, and "BUSY" shows while it runs.
void hit(MenuItem* item) {
    MENU_MARK_HIGHLIGHT.hit(item);
    // The title row has no handler and the openers only open a submenu, so neither sets the busy
    // flag or shows BUSY.
    if (item->handler && item->handler != menu_open_submenu) {
        se_editor().busy = true;
        menu_show_busy(1);
    }
}

// The help pages cover the drawing areas, which are drawn again afterwards.
void after_help() {
    // The drawing area is lowered and cleared before the drawing is redrawn, so no part of a help
    // page stays under the new picture.
    se_lower_drawing_area();
    gk_clear_viewport(SE_AREA_DRAWING);
    se_draw_drawing();
}

MenuConfig make_config() {
    MenuConfig c;
    c.items = g_items;
    c.item_count = SE_MENU_ITEMS;
    c.ranges = g_ranges;
    c.menu_count = SE_MENUS;
    c.menu_view = SE_AREA_MENU;
    c.program = "stimedit";
    c.help_view = SE_AREA_DRAWING;
    c.help_clear_view = SE_AREA_DRAWING;
    c.help_topic_lower = true;
    c.label_topic_codes = 1;
    c.row_below = 0.0;
    c.row_above = 50.0;
    c.char_width = SE_MENU_CHAR_WIDTH;
    c.submenu_row = 2250.0;
    c.text_height = 35.0;
    c.text_expansion = 0.9;
    c.text_spacing = 8.0;
    c.text_precision = 1;
    c.panel_left = 2712.0;
    c.panel_right = 3400.0;
    c.help_box_right = 2729.18;
    c.busy_x = 3060.58;
    c.busy_y = 2350.0;
    c.background_colour = 0;
    c.label_colour = 1;
    c.help_box_colour = 12;   // white on dark blue, as the other editors' help marks
    c.help_text_colour = 1;
    c.marker_colour = 1;
    c.busy_colour = 1;
    c.panel_segment = 20;
    c.marker_segment = 10;
    c.busy_segment = 18;
    c.highlight_segment = 19;
    // Only the hit action is replaced; opening and closing a menu keep the highlight marking's own
    // actions.
    c.marking = MenuMarking{hit, MENU_MARK_HIGHLIGHT.opened, MENU_MARK_HIGHLIGHT.closed};
    c.read_event = se_read_input;
    c.after_help = after_help;
    return c;
}

}  // namespace

MenuItem* se_menu_items() { return g_items; }
const MenuRange* se_menu_ranges() { return g_ranges; }
const MenuConfig& se_menu_config() {
    // Built once, on the first call; later calls return the same object.
    static const MenuConfig config = make_config();
    // The hooks are installed again on every call, not only the first, each time with the same
    // static configuration.
    EditorInputHooks hooks;
    // Handing the input over clears the editor's messages and marks input as pending for the menu
    // framework.
    hooks.hand_over = [] {
        se_clear_messages();
        menu_state().input_pending = true;
    };
    hooks.answer_view = SE_AREA_DIALOGUE;
    hooks.read_line = se_read_string;
    editor_input_install(&config, hooks);
    return config;
}
// menu_install gets the configuration through se_menu_config, so the input hooks are installed
// along with it.
void se_install_menu() { menu_install(&se_menu_config()); }
