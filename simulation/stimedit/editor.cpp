// The stimuli editor's state, dialogue services, start-up, command loop, REDRAW and EXIT.
#include "simulation/stimedit/editor.h"

#include <cstdio>
#include <cstring>

#include "base/elog.h"
#include "base/handover.h"
#include "base/lgn.h"
#include "base/mem.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/yesno.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/gk_display.h"
#include "graphics/tw.h"
#include "platform/process.h"
#include "simulation/stimedit/commands.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/files.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"

namespace {

SeEditor g_editor;

constexpr const char* kVersion = "2.2.3";
// Segments of the stimuli editor's own numbers lie below this; the counter hands out
// the numbers above it.
constexpr int kFirstFreeSegment = 50;
constexpr int kYesNoSegment = 17;
constexpr float kBackupViewport[4] = {0.25f, 0.30f, 0.75f, 0.45f};

void fresh_state() {
    g_editor = SeEditor{};
    g_editor.default_value = 0;
    g_editor.default_deviation = 1.0;
    g_editor.split = 0.1125;
    g_editor.mode = SE_MODE_BW;
    std::snprintf(g_editor.instance, sizeof g_editor.instance, "1");
    ho_file_name(g_editor.handover, sizeof g_editor.handover, "1");
}

struct EditorInit {
    EditorInit() { fresh_state(); }
} g_editor_init;

void show_message(const char* message) { tw_print(message, 1); }

void close_workstation() {
    gk_deactivate_workstation(gk_state().current ? gk_state().current->name : "");
    gk_close_workstation(gk_display_description()->name);
    gk_close_kernel();
}

}  // namespace

SeEditor& se_editor() { return g_editor; }

void se_reset_for_tests() {
    if (g_editor.list) {
        ring_for_each<Stimuli>(g_editor.list, [](Stimuli* s) { se_stimuli_free(s); });
        mem_dispose(g_editor.list);
    }
    fresh_state();
}

void se_message(const char* text, bool bell) {
    tw_print(text, 1);
    if (bell) gk_bell(1);
}

int se_read_string(const char* prompt, char* out, size_t cap) {
    if (!out || cap == 0) return 0;
    menu_show_busy(0);
    int n = tw_read_line(out, cap, prompt, TEXT_TRIM_BOTH);
    if (g_editor.busy) menu_show_busy(1);
    return n;
}

bool se_ask_yes_no(const char* question) {
    YesNoStyle style;
    style.segment = kYesNoSegment;
    style.text_height = SE_QUESTION_HEIGHT;
    style.text_spacing = SE_QUESTION_SPACING;
    style.yes_colour = 3;
    style.no_colour = 2;
    menu_show_busy(0);
    int answer = yn_ask(style, SE_AREA_DRAWING, question, SE_QUESTION_X, SE_QUESTION_Y, 0);
    if (g_editor.busy) menu_show_busy(1);
    return answer == YN_YES;
}

void se_append_stimuli(Stimuli* stimuli) {
    if (!g_editor.list) g_editor.list = ring_new();
    if (g_editor.list && stimuli) ring_insert_before(stimuli, g_editor.list);
}

void se_make_current(Stimuli* stimuli) {
    if (!stimuli) return;
    if (g_editor.current && g_editor.current != stimuli) se_delete_names();
    g_editor.current = stimuli;
    g_editor.signal = nullptr;
    g_editor.transition = nullptr;
    g_editor.default_deviation = stimuli->header.default_deviation;
    g_editor.default_value = stimuli->header.default_value;
    se_draw_drawing();
}

void se_redraw_all() {
    menu_highlight_item(nullptr);
    gk_clear_workstation(1);
    // The stored segments come back as they were; the views are drawn afresh over them,
    // the grid's exclusive-or image last.
    se_hide_grid();
    gk_redraw_segments(gk_state().current->name);
    se_draw_waveforms(true);
    tw_clear();
    tw_show(1);
}

void se_redraw_drawing() {
    menu_highlight_item(nullptr);
    se_draw_waveforms(true);
    se_draw_marks(false);
    se_draw_scroll(false);
    se_draw_names(false);
}

void se_exit() {
    menu_highlight_item(nullptr);
    menu_close_submenu(&menu_state().current_submenu);
    int unsaved = 0;
    if (g_editor.list)
        for (Stimuli* s = ring_first_as<Stimuli>(g_editor.list); s; s = ring_first_as<Stimuli>(s)) {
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
    close_workstation();
    ho_leave_to_program("M", g_editor.handover, g_editor.terminal, g_editor.instance);
}

int se_main(const char* device_file, const char* instance) {
    SeEditor& e = g_editor;
    std::snprintf(e.terminal, sizeof e.terminal, "%s", device_file ? device_file : "");
    std::snprintf(e.instance, sizeof e.instance, "%s", instance && *instance ? instance : "1");
    ho_file_name(e.handover, sizeof e.handover, e.instance);

    char key[4] = "G";
    char program[256];
    lgn_find_program(program, sizeof program, key, 0);
    char title[300];
    std::snprintf(title, sizeof title, "%s %s", program, kVersion);

    if (!e.list) e.list = ring_new();
    dlg_install_hooks();
    TerminalSettings settings{};
    settings.window_factor = 1.0;
    if (!gk_read_device_ini(e.terminal, sizeof e.terminal, "stimedit", &settings)) return 1;
    elog_set_output_hook(show_message);
    e.colour = settings.capabilities[0] != 0;
    gk_set_segment_counter(kFirstFreeSegment);
    // The dialogue window: two of forty lines of 80 characters in the dialogue strip.
    tw_set_line_length(80);
    tw_set_visible_lines(2);
    tw_set_line_count(40);
    tw_allocate_lines(1);
    tw_set_position(0.004, 0.6846);
    tw_set_char_size(0.0131868, 0.0017094, 0.0185);
    tw_clear();

    se_setup_areas();
    gk_clear_workstation(0);
    tw_show(1);
    if (!bk_backup_form(e.instance, kBackupViewport)) {
        close_workstation();
        return 0;
    }

    Stimuli* first = se_stimuli_new("<1>", e.default_deviation, e.default_value);
    if (!first) {
        close_workstation();
        return 1;
    }
    first->modified = false;
    se_append_stimuli(first);
    e.current = first;

    gk_clear_workstation(0);
    se_install_menu();
    se_make_panel();
    menu_draw_panel(MENU_MAIN);
    se_draw_drawing();
    tw_show(1);
    se_message("\n", false);
    se_message(title, false);

    for (;;) {
        int result = menu_loop_step();
        if (e.busy) {
            e.busy = false;
            menu_show_busy(0);
        }
        if (result == MENU_INPUT_ENDED) {
            // The display was closed: nothing more can be asked.
            close_workstation();
            return 0;
        }
    }
}
