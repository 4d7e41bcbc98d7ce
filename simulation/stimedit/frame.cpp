// REDRAW, Redraw and EXIT of the stimuli editor.
#include "simulation/stimedit/frame.h"

#include <cstdio>

#include "base/handover.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"
#include "graphics/tw.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/files.h"
#include "simulation/stimedit/state.h"

void se_close_display() {
    gk_deactivate_workstation(gk_state().current ? gk_state().current->name : "");
    gk_close_workstation(gk_display_description()->name);
    gk_close_kernel();
}

void se_redraw_all() {
    menu_highlight_item(nullptr);
    gk_clear_workstation(1);
    // The stored segments come back as they were; the views are drawn afresh over them,
    // the grid's exclusive-or image last.
    se_hide_grid();
    gk_redraw_segments(gk_state().current->name);
    se_draw_waveforms(true);
    se_clear_messages();
}

void se_redraw_drawing() {
    menu_highlight_item(nullptr);
    se_draw_waveforms(true);
    se_draw_marks(false);
    se_draw_scroll(false);
    se_draw_names(false);
}

void se_exit() {
    SeEditor& e = se_editor();
    menu_highlight_item(nullptr);
    menu_close_submenu(&menu_state().current_submenu);
    int unsaved = 0;
    if (e.list)
        for (Stimuli* s = ring_first_as<Stimuli>(e.list); s; s = ring_first_as<Stimuli>(s)) {
            if (!s->modified) continue;
            char question[128];
            std::snprintf(question, sizeof question, "%s is modified, save it", s->name.c_str());
            // A save that fails counts as much as a "no".
            if (!se_ask_yes_no(question) || !se_save_stimuli(s)) ++unsaved;
        }
    if (unsaved > 0) {
        char question[128];
        std::snprintf(question, sizeof question, "%d modified buffer(s) exists, do you really want to exit?", unsaved);
        if (!se_ask_yes_no(question)) return;
    }
    se_close_display();
    ho_leave_to_program("M", e.handover, e.terminal, e.instance);
}
