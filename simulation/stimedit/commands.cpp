// The stimuli editor's command table and its menu configuration.
#include "simulation/stimedit/commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/gk.h"
#include "simulation/stimedit/defaults.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/files.h"
#include "simulation/stimedit/frame.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"

namespace {

constexpr float kMain = 2750.0f;
#define NA se_not_available

MenuItem g_items[SE_MENU_ITEMS] = {
    {2350, kMain, "                 ", nullptr, 1, ""},       // 0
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
    {1600, kMain, "Select", NA, 202, ""},
    {1550, kMain, "Copy", NA, 203, ""},
    {1500, kMain, "Delete", NA, 204, ""},
    {1450, kMain, "Rename", NA, 205, ""},
    {1400, kMain, "Save current", se_save_current_stimuli, 206, ""},   // 15
    {1350, kMain, "Save all", se_save_all_stimuli, 207, ""},
    {1650, kMain, "Add", NA, 301, ""},                          // 17
    {1600, kMain, "Delete", NA, 302, ""},
    {1550, kMain, "Move", NA, 303, ""},
    {1500, kMain, "Rename", NA, 308, ""},                       // 20
    {1450, kMain, "Pack", NA, 304, ""},
    {1400, kMain, "Hide", NA, 305, ""},
    {1350, kMain, "Display", NA, 306, ""},
    {1300, kMain, "St. dev.", NA, 307, ""},
    {1650, kMain, "Toggle", NA, 401, ""},                       // 25
    {1600, kMain, "High", NA, 402, ""},
    {1550, kMain, "Low", NA, 403, ""},
    {1500, kMain, "Tristate", NA, 404, ""},
    {1450, kMain, "Undefined", NA, 405, ""},
    {1400, kMain, "Delete_1", NA, 406, ""},                     // 30
    {1350, kMain, "Delete_all", NA, 407, ""},
    {1300, kMain, "Delete_grp", NA, 408, ""},
    {1250, kMain, "Clock", NA, 409, ""},
    {1200, kMain, "Counter", NA, 410, ""},
    {1150, kMain, "Shift", NA, 411, ""},                        // 35
    {1100, kMain, "Identify", NA, 412, ""},
    {1050, kMain, "Modify", NA, 413, ""},
    {1000, kMain, "Move", NA, 414, ""},
    {950, kMain, "Move group", NA, 417, ""},
    {900, kMain, "Shove", NA, 415, ""},                         // 40
    {850, kMain, "Shove group", NA, 418, ""},
    {800, kMain, "Copy group", NA, 416, ""},
    {750, kMain, "Show distribution", NA, 419, ""},
    {1650, kMain, "Measure time", NA, 501, ""},
    {1600, kMain, "Show time", NA, 502, ""},                    // 45
    {1550, kMain, "Timedsply_ON", NA, 503, ""},
    {1550, 3102.55f, "OFF", NA, 504, ""},
    {1500, kMain, "Time_origin", NA, 505, ""},
    {1650, kMain, "Pitch", NA, 601, ""},
    {1600, kMain, "Align", NA, 602, ""},                        // 50
};

#undef NA

const MenuRange g_ranges[SE_MENUS] = {{0, 9}, {10, 16}, {17, 24}, {25, 43}, {44, 48}, {49, 50}};

// A hit command is highlighted, and "BUSY" shows while it runs.
void hit(MenuItem* item) {
    MENU_MARK_HIGHLIGHT.hit(item);
    if (item->handler && item->handler != menu_open_submenu) {
        se_editor().busy = true;
        menu_show_busy(1);
    }
}

// The help pages cover the drawing areas, which are drawn again afterwards.
void after_help() {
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
    c.help_box_colour = 8;
    c.help_text_colour = 1;
    c.marker_colour = 1;
    c.busy_colour = 1;
    c.panel_segment = 20;
    c.marker_segment = 10;
    c.busy_segment = 18;
    c.highlight_segment = 19;
    c.marking = MenuMarking{hit, MENU_MARK_HIGHLIGHT.opened, MENU_MARK_HIGHLIGHT.closed};
    c.read_event = se_read_input;
    c.after_help = after_help;
    return c;
}

}  // namespace

MenuItem* se_menu_items() { return g_items; }
const MenuRange* se_menu_ranges() { return g_ranges; }
const MenuConfig& se_menu_config() {
    static const MenuConfig config = make_config();
    return config;
}
void se_install_menu() { menu_install(&se_menu_config()); }

void se_not_available() {
    const MenuItem* item = menu_state().current_item;
    std::string label = item && item->label ? item->label : "";
    while (!label.empty() && label.back() == ' ') label.pop_back();
    char text[96];
    std::snprintf(text, sizeof text, "\n%s: not available yet.", label.c_str());
    se_message(text, false);
}
