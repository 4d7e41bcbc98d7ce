// The pick loop's reading of picks, time drags and the redraws after a change.
#include "simulation/stimedit/command.h"

#include "graphics/editor/event.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

// Hands a menu pick back to the command loop.
void end_with(const SePick& p) {
    se_clear_messages();
    menu_pass_event(p.area, p.key, p.x, p.y);
}

}  // namespace

bool se_pick(const char* prompt, SePick* pick, bool time_axes) {
    SeEditor& e = se_editor();
    for (;;) {
        se_message(prompt, false);
        SePick p{-1, 0, 0.0, 0.0};
        e.pass_time_axes = time_axes;
        p.key = se_read_input(&p.area, &p.x, &p.y);
        e.pass_time_axes = false;
        if (p.key == 0) return false;
        if (!editor_is_pick(p.key)) {
            gk_bell(1);
            continue;
        }
        if (p.area == SE_AREA_MENU) {
            end_with(p);
            return false;
        }
        *pick = p;
        return true;
    }
}

bool se_drag_time(const StimuliSignal* signal, double time, double* picked) {
    const Stimuli* s = se_editor().current;
    double base = se_scroll_range(s) - signal->row;
    for (;;) {
        // The mark rides with the cursor, which starts on it.
        gk_select_transformation(SE_AREA_WAVES);
        const float xs[2] = {0.0f, 0.0f}, ys[2] = {-0.5f, 0.5f};
        gk_echo_polyline(1, 2, xs, ys);
        SePick p{SE_AREA_WAVES, 0, time, base + 0.5};
        p.key = se_read_input(&p.area, &p.x, &p.y);
        gk_select_transformation(SE_AREA_WAVES);
        gk_echo_polyline(0, 0, nullptr, nullptr);
        if (p.key == 0) return false;
        if (editor_is_pick(p.key) && p.area == SE_AREA_MENU) {
            end_with(p);
            return false;
        }
        if (editor_is_pick(p.key) && p.area == SE_AREA_WAVES) {
            *picked = se_snapped(p.x);
            return true;
        }
        gk_bell(1);
    }
}

int se_command_code() {
    const MenuItem* item = menu_state().current_item;
    return item ? item->code : 0;
}

double se_snapped(double time) {
    const SeEditor& e = se_editor();
    if (!e.current) return time;
    return se_snap_time(time, e.snap, e.current->header.grid_origin, e.current->header.grid_pitch);
}

void se_transitions_changed(bool adjust) {
    Stimuli* s = se_editor().current;
    if (!s) return;
    s->modified = true;
    se_draw_waveforms(false);
    if (adjust) se_adjust_max_time(s, -1);
}

void se_signals_changed(bool modified) {
    Stimuli* s = se_editor().current;
    if (!s) return;
    if (modified) s->modified = true;
    se_draw_views();
}
