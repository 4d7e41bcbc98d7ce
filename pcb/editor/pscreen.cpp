// Screen set-up of the layout program and its settings of the menu framework.
#include "pcb/editor/pscreen.h"

#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pnav.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"

namespace {

// Help pages are drawn in the drawing view over a page of width 1 and the viewport's
// height, whatever the board's window or side.
void before_help() {
    const float* vp = pcb_editor().view.viewport;
    const float page[4] = {0.0f, 0.0f, 1.0f, (vp[3] - vp[1]) / (vp[2] - vp[0])};
    gk_set_window(PCB_VIEW_DRAWING, page);
}

void after_help() {
    pui_restore_drawing_window();
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
}

// Before every command: the quit and refused flags of the last one are cleared.
void clear_quit() {
    pcb_editor().quit = false;
    pcb_editor().refused = false;
}

}  // namespace

void pcb_screen_setup() {
    pcb_editor_load_header();
    pui_setup_screen_views();
    pui_build_status_panel();
    pui_fit_board_view();
    pui_select_view(PCB_VIEW_DRAWING);
}

void pcb_screen_teardown() {
    pui_remove_navigation();
    pui_remove_status_panel();
}

void pcb_menu_config(MenuConfig* c) {
    c->menu_view = PCB_VIEW_MENU;
    c->program = "pcblayout";
    c->help_view = PCB_VIEW_DRAWING;
    c->help_clear_view = PCB_VIEW_DRAWING;
    c->submenu_row = 1900.0;
    c->marking = MENU_MARK_FRAMES;
    c->read_event = pui_read_event;
    c->before_help = before_help;
    c->after_help = after_help;
    c->clear_quit = clear_quit;
}

void pcb_install_input_hooks(const MenuConfig* c) {
    EditorInputHooks hooks;
    hooks.hand_over = pui_pass_pick_to_main_loop;
    hooks.input_ended = [] { return pcb_editor().abort; };
    hooks.read_form_event = pui_read_form_event;
    hooks.answer_view = PCB_VIEW_MESSAGE;
    hooks.read_line = [](const char* prompt, char* line, size_t cap) {
        return pui_prompt_line(line, cap, prompt, TEXT_TRIM_BOTH);
    };
    editor_input_install(c, hooks);
}
