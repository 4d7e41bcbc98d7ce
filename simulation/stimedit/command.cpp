// The pick loop's reading of picks, time drags and the redraws after a change.
#include "simulation/stimedit/command.h"

#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

// The prompt is shown again on every pass of the loop, so it comes back after the bell of a
// rejected key.
bool se_pick(const char* prompt, SePick* pick, bool time_axes) {
    SeEditor& e = se_editor();
    for (;;) {
        se_message(prompt, false);
        // The flag is set only for this one read and cleared right after it, so reads made
        // elsewhere never return picks on the overview axis or the time-window scale.
        e.pass_time_axes = time_axes;
        const EditorInput in = editor_next_input(-1, 0.0, 0.0);
        e.pass_time_axes = false;
        if (in.kind == EDITOR_INPUT_CLOSED) return false;
        // Keys that are not picks ring the bell and the loop reads again; the menu check below is
        // reached only for picks.
        if (!editor_is_pick(in.key)) {
            gk_bell(1);
            continue;
        }
        if (editor_input_ends_command(in)) return false;
        *pick = SePick{in.view, in.key, in.x, in.y, in.kind == EDITOR_INPUT_LINE};
        return true;
    }
}

bool se_drag_time(const StimuliSignal* signal, double time, double* picked) {
    const Stimuli* s = se_editor().current;
    // The band of the signal is found by counting rows down from the scroll range, and the cursor
    // starts half a row up, in the band's middle; for example, scroll range 10 and row 3 give base
    // 7, cursor y 7.5 and a mark from 7 to 8.
    double base = se_scroll_range(s) - signal->row;
    for (;;) {
        // The mark rides with the cursor, which starts on it.
        gk_select_transformation(SE_AREA_WAVES);
        const float xs[2] = {0.0f, 0.0f}, ys[2] = {-0.5f, 0.5f};
        gk_echo_polyline(1, 2, xs, ys);
        const EditorInput in = editor_next_input(SE_AREA_WAVES, time, base + 0.5);
        // The echo is switched off after every read, so no mark is left behind when the loop
        // returns or rings the bell.
        gk_select_transformation(SE_AREA_WAVES);
        gk_echo_polyline(0, 0, nullptr, nullptr);
        if (in.kind == EDITOR_INPUT_CLOSED) return false;
        // A key typed on the menus rings the bell as elsewhere; a pick there ends the drag.
        if (editor_is_pick(in.key) && editor_input_ends_command(in)) return false;
        // Only a pick in the waveform area ends the drag with a time. Line picks and picks in
        // other areas ring the bell, and the next pass starts the cursor at the given time again,
        // not at the rejected point.
        if (in.kind == EDITOR_INPUT_PICK && in.view == SE_AREA_WAVES) {
            *picked = se_snapped(in.x);
            return true;
        }
        gk_bell(1);
    }
}

int se_command_code() {
    const MenuItem* item = menu_state().current_item;
    // Returns 0 when no item is current; handlers shared by several items can be told apart
    // through this code.
    return item ? item->code : 0;
}

double se_snapped(double time) {
    const SeEditor& e = se_editor();
    // Without current stimuli there is no grid, so the time comes back unsnapped.
    if (!e.current) return time;
    return se_snap_time(time, e.snap, e.current->header.grid_origin, e.current->header.grid_pitch);
}

void se_transitions_changed(bool adjust) {
    Stimuli* s = se_editor().current;
    if (!s) return;
    // The stimuli is marked as modified before the redraw, so the mark holds even if the
    // adjustment below changes nothing.
    s->modified = true;
    se_draw_waveforms(false);
    if (adjust) se_adjust_max_time(s, -1);
}

void se_signals_changed(bool modified) {
    Stimuli* s = se_editor().current;
    if (!s) return;
    // Only the modified mark depends on the flag; the views are always drawn again.
    if (modified) s->modified = true;
    se_draw_views();
}
