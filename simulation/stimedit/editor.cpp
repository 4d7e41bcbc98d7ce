// The stimuli editor's start-up and command loop.
#include "simulation/stimedit/editor.h"

#include <cstdio>

#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/tw.h"
#include "simulation/stimedit/commands.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/frame.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"

namespace {

constexpr const char* kVersion = "2.2.3";
// Segments of the stimuli editor's own numbers lie below this; the counter hands out
// the numbers above it.
constexpr int kFirstFreeSegment = 50;
constexpr float kBackupViewport[4] = {0.25f, 0.30f, 0.75f, 0.45f};

void show_message(const char* message) { se_message(message, false); }

}  // namespace

bool se_open_display() {
    SeEditor& e = se_editor();
    dlg_install_hooks();
    TerminalSettings settings{};
    settings.window_factor = 1.0;
    if (!gk_read_device_ini(e.terminal, sizeof e.terminal, "stimedit", &settings)) return false;
    e.colour = settings.capabilities[0] != 0;
    gk_set_segment_counter(kFirstFreeSegment);
    // The dialogue window: two of forty lines of 80 characters in the dialogue strip. Its
    // frame, two line pitches and a margin high, ends below the control panel's frame.
    tw_set_line_length(80);
    tw_set_visible_lines(2);
    tw_set_line_count(40);
    tw_allocate_lines(1);
    tw_set_position(0.004, 0.6846);
    tw_set_char_size(0.0131868, 0.0017094, 0.0176);
    tw_clear();

    se_setup_areas();
    gk_clear_workstation(0);
    tw_show(1);
    return true;
}

void se_draw_screen() {
    gk_clear_workstation(0);
    se_make_panel();
    menu_draw_panel(MENU_MAIN);
    se_draw_drawing();
    tw_show(1);
}

int se_main(const char* device_file, const char* instance) {
    SeEditor& e = se_editor();
    std::snprintf(e.terminal, sizeof e.terminal, "%s", device_file ? device_file : "");
    std::snprintf(e.instance, sizeof e.instance, "%s", instance && *instance ? instance : "1");
    ho_file_name(e.handover, sizeof e.handover, e.instance);

    char key[4] = "G";
    char program[256];
    lgn_find_program(program, sizeof program, key, 0);
    char title[300];
    std::snprintf(title, sizeof title, "%s %s", program, kVersion);

    if (!e.list) e.list = ring_new();
    if (!se_open_display()) return 1;
    elog_set_output_hook(show_message);
    if (!bk_backup_form(e.instance, kBackupViewport)) {
        se_close_display();
        return 0;
    }

    Stimuli* first = se_stimuli_new("<1>", e.default_deviation, e.default_value);
    if (!first) {
        se_close_display();
        return 1;
    }
    first->modified = false;
    se_append_stimuli(first);
    e.current = first;

    se_install_menu();
    se_draw_screen();
    se_message("\n", false);
    se_message(title, false);

    // The window's close box runs EXIT with its questions.
    MenuItem* exit_item = menu_find_item(MENU_MAIN, "EXIT");
    for (;;) {
        int result = menu_loop_step_closing(exit_item);
        if (e.busy) {
            e.busy = false;
            menu_show_busy(0);
        }
        if (result == MENU_INPUT_ENDED) {
            // The display is gone: nothing more can be asked, and nothing was saved, so the
            // journal stays for the next start to restore the work.
            gk_state().journal_name.clear();
            se_close_display();
            return 0;
        }
    }
}
