// The result analysis's command table, the hooks it gives the menu framework and the reader
// of the command loop's picks.
#include "simulation/simresult/resmenu.h"

#include "graphics/gk.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"
#include "simulation/simresult/rescover.h"
#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resexport.h"
#include "simulation/simresult/reshelp.h"
#include "simulation/simresult/resmeasure.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/ressave.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/resselect.h"
#include "simulation/simresult/restpfile.h"
#include "simulation/simresult/resview.h"

namespace {

// Every label's position is 35 units up; the titles stand along the strip, the commands of
// an open list at 2440, 2770, 3100 and 3430.
constexpr float kRow = 35.0f;

MenuItem g_items[RES_MENU_ITEMS] = {
    // menu 1: QUIT and the titles
    {kRow, 300, "QUIT", res_quit, 1, ""},   // 0
    {kRow, 640, "Special\nin/out", resmenu_open_list, 6, ""},
    {kRow, 980, "Calcu-\nlations", resmenu_open_list, 5, ""},
    {kRow, 1320, "Logic &\ntiming", resmenu_open_list, 2, ""},
    {kRow, 1660, "Select\nsignals", resmenu_open_list, 3, ""},
    {kRow, 2000, "Edit\nscreen", resmenu_open_list, 4, ""},   // 5
    // menu 2: Logic & timing
    {kRow, 2440, "Show\ntime", res_show_time, 101, ""},   // 6
    {kRow, 2770, "Measure\ntime", res_measure_time, 102, ""},
    {kRow, 3100, "Trace\nevent", res_trace_event, 103, ""},
    {kRow, 3430, "Show\ndistrib.", res_show_distribution, 104, ""},
    // menu 3: Select signals
    {kRow, 2440, "Insert\nsignal", res_insert_signal, 201, ""},   // 10
    {kRow, 2770, "Insert\nbus", res_insert_bus, 202, ""},
    {kRow, 3100, "Delete\nsignal", res_delete_signal, 203, ""},
    {kRow, 3430, "Swap\nsignal", res_swap_signal, 205, ""},
    // menu 4: Edit screen
    {kRow, 2440, "Redraw\nscreen", res_redraw_screen, 301, ""},   // 14
    {kRow, 2770, "Zoom", res_zoom, 302, ""},
    {kRow, 3100, "Pan", res_pan, 303, ""},
    {kRow, 3430, "Diagram\nbottom", res_diagram_bottom, 304, ""},
    // menu 5: Calculations
    {kRow, 2440, "Time\nmargin", res_time_margin, 401, ""},   // 18
    {kRow, 2770, "Fault\ncoverage", res_fault_coverage, 402, ""},
    // menu 6: Special in/out
    {kRow, 2440, "Save\ndiagram", res_save_diagram, 501, ""},   // 20
    {kRow, 2770, "Make\nstimuli", res_make_stimuli, 502, ""},
    {kRow, 3100, "Store\ntestpoint", res_store_testpoints, 504, ""},
    {kRow, 3430, "Read\ntestpoint", res_read_testpoints, 505, ""},
};

const MenuRange g_ranges[RES_MENU_LISTS] = {{0, 5}, {6, 9}, {10, 13}, {14, 17}, {18, 19}, {20, 23}};

bool g_quit = false;
// A command item has been picked since start-up.
bool g_commands_started = false;

// The first command item after start-up: the dialogue window takes 5 lines and the
// diagram's lower edge comes above them, counted as set by the user. A layout that changes
// so is shown at once: the rows the command picks on are those of the new layout.
void start_commands() {
    if (g_commands_started) return;
    g_commands_started = true;
    ResDisplay& d = res_display();
    const int32_t layout[3] = {d.layout_set, d.bottom, d.dialogue_lines};
    d.dialogue_lines = 5;
    d.bottom = static_cast<int32_t>((5.0 * tw_window().line_spacing + 0.13) * RES_SCREEN_WIDTH);
    d.layout_set = 1;
    tw_set_visible_lines(d.dialogue_lines);
    if (layout[0] != d.layout_set || layout[1] != d.bottom || layout[2] != d.dialogue_lines)
        res_update(true);
    else
        tw_redraw(1);
}

void show_item_help(const MenuItem* item) { res_show_help(resstrip_topic(item)); }

MenuConfig make_configuration() {
    MenuConfig c;
    c.items = g_items;
    c.item_count = RES_MENU_ITEMS;
    c.ranges = g_ranges;
    c.menu_count = RES_MENU_LISTS;
    c.menu_view = RES_VIEW;
    c.program = "simresult";
    c.help_view = RES_HELP_VIEW;
    c.marking.hit = resmenu_hit;
    c.read_event = resmenu_read_pick;
    c.hit_rule = resstrip_hit_rule;
    c.own_help = show_item_help;
    return c;
}

}  // namespace

MenuItem* res_menu_items() { return g_items; }

const MenuRange* res_menu_ranges() { return g_ranges; }

const MenuConfig& res_menu_config() {
    static const MenuConfig config = make_configuration();
    return config;
}

void res_install_menu() {
    resstrip_free();
    menu_install(&res_menu_config());
    g_quit = false;
    g_commands_started = false;
}

void res_quit() { g_quit = true; }

bool res_quit_picked() { return g_quit; }

void resmenu_hit(MenuItem* item) {
    MenuState& s = menu_state();
    if (s.current_item && s.current_item->code == RES_CODE_FAULT_COVERAGE) {
        tw_set_visible_lines(res_display().dialogue_lines);
        tw_redraw(1);
    }
    // The new layout of the first command is drawn with the item highlighted.
    s.current_item = item;
    if (item->code > RES_MENU_LISTS) start_commands();
    resstrip_highlight(item);
}

void resmenu_open_list() {
    MenuState& s = menu_state();
    const MenuItem* title = s.current_item;
    if (!title || title->code < 2 || title->code > RES_MENU_LISTS) return;
    // The dispatch has moved the highlight to the title already: it is drawn in exclusive-or
    // mode, so it leaves the list's items before the list goes.
    if (s.current_submenu != title->code) resstrip_hide_list(s.current_submenu);
    s.current_submenu = title->code;
    resstrip_show_list(title->code);
}

int resmenu_read_pick(int* view, double* x, double* y) {
    for (;;) {
        int t = -1;
        *x = 0;
        *y = 0;
        int key = gk_request_locator(&t, x, y);
        if (key == 0) return 0;
        if (editor_is_pick(key) && t == RES_VIEW) {
            *view = t;
            return key;
        }
        // Passed over: the loop waits again, unless the window was closed meanwhile.
        if (ras_take_close_request()) return 0;
        ras_note_command_loop();
    }
}
