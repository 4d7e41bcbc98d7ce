// SET menu: the XY monitor, the cursor position readout of the page view.
#include <cstdio>

#include "graphics/editor/input.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/status.h"

void sch_xy_monitor_command() {
    sch_flush_prompt();
    const MenuItem* item = menu_state().current_item;
    SchXyMonitor& m = sch_xy_monitor();
    // With no current item the code is 0 and nothing happens.
    switch (item ? item->code : 0) {
    case 829: {
        char message[64];
        std::snprintf(message, sizeof message, "\nDigital display of input cursor %s", m.on ? "ON" : "OFF");
        sch_show_prompt(message);
        break;
    }
    case 830:
        m.on = true;
        // The monitor follows the window before the change is applied, so the readout starts from
        // the current view.
        sch_xy_follow_window();
        sch_xy_apply();
        break;
    case 831:
        m.on = false;
        sch_xy_apply();
        break;
    default:
        break;
    }
}

void sch_xy_place_command() {
    sch_flush_prompt();
    const MenuItem* item = menu_state().current_item;
    SchXyMonitor& m = sch_xy_monitor();
    if (!m.on) {
        sch_show_prompt("\nThis command disabled because monitor is OFF.");
        return;
    }
    // Code 832 sets the origin; any other item sets the display position.
    bool origin = item && item->code == 832;
    if (item && item->prompt) sch_show_prompt(item->prompt);
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in)) return;
        // Inputs outside the page view are ignored. The loop only ends on an input that ends the
        // command.
        if (in.view != SCH_VIEW_PAGE) continue;
        const double x = in.x, y = in.y;
        if (origin) {
            m.origin[0] = x;
            m.origin[1] = y;
        } else {
            m.display[0] = x;
            m.display[1] = y;
            // display_set records that a display position has been chosen, apart from its
            // coordinates.
            m.display_set = true;
        }
        sch_xy_apply();
    }
}
