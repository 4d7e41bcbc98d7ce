// Measure time, Show time, the time display and its origin; grid pitch and origin.
#include "simulation/stimedit/utilcmds.h"

#include <cmath>
#include <cstdio>

#include "graphics/gk.h"
#include "simulation/stimedit/command.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

// Linetype for the dashed origin line; linetype 1 is restored after it.
constexpr int kDashed = 3;

Stimuli* current() { return se_editor().current; }

// The time of a pick: a pick on a shown signal in the waveform area gives its nearest
// transition's time, a pick on the time axes the time picked, and so does a pick elsewhere
// in the waveform area when free_waves is set; other picks ring the bell. False when the
// command ends.
bool pick_time(const char* prompt, bool free_waves, double* time) {
    SePick p;
    while (se_pick(prompt, &p, true)) {
        if (p.area == SE_AREA_WAVES) {
            StimuliSignal* s = se_find_signal_at(current(), p.y, true);
            // A pick near a transition takes that transition's exact time instead of the picked x.
            StimuliTransition* t = s ? se_find_transition_near(s, p.x) : nullptr;
            if (t) {
                *time = t->mean;
                return true;
            }
        }
        // time_origin passes false, so there a waveform pick off any transition rings the bell.
        if ((free_waves && p.area == SE_AREA_WAVES) || p.area == SE_AREA_OVERVIEW || p.area == SE_AREA_SCALE) {
            *time = p.x;
            return true;
        }
        gk_bell(1);
    }
    return false;
}

void show_time(const char* format, double t) {
    char text[120];
    std::snprintf(text, sizeof text, format, t);
    se_message(text, false);
}

void measure_time() {
    double a, b;
    // Ending the command at either pick ends the loop; the delta is signed, second minus first.
    while (pick_time("\nPick the first point.", true, &a) && pick_time("\nPick the second point.", true, &b))
        show_time("\nDelta t = %f ns", b - a);
}

void tell_time() {
    double t;
    while (pick_time("\nPick a point, and I'll give you the time.", true, &t)) show_time("\nTime = %f ns", t);
}

void time_display(bool on) {
    SeEditor& e = se_editor();
    e.time_display = on;
    // The hook is set on both on and off.
    e.time_display_hook = se_draw_time_display;
    if (on) se_draw_time_display();
    else se_overlay_remove(&e.seg.time_display);
}

void time_origin() {
    SeEditor& e = se_editor();
    // The origin can be set only while the display is on.
    if (!e.time_display) {
        se_message("\nThis command disabled because time display is OFF.", true);
        return;
    }
    double t;
    while (pick_time("\nDigitise the new origin!", false, &t)) {
        // The origin is kept in the editor's state, not in the stimuli header, so it does not mark
        // the stimuli as modified.
        e.time_origin = t;
        se_draw_time_display();
    }
}

}  // namespace

void se_draw_time_display() {
    SeEditor& e = se_editor();
    const Stimuli* s = current();
    if (!s || !e.time_display) return;
    const StimuliHeader& h = s->header;
    // Ticks are drawn at t - base, relative to the waves area's time base.
    double origin = e.time_origin, base = se_time_base(SE_AREA_WAVES);
    double step = se_scale_step(h.time_start, h.time_end);
    const NormalisationTransformation* nt = gk_find_transformation(SE_AREA_WAVES, 0);
    const WorkstationDescription* ws = gk_state().current;
    // The width of the waves viewport in device units, or 0 when the transformation or workstation
    // is missing.
    double pixels = nt && ws ? (nt->viewport[2] - nt->viewport[0]) * ws->scale_x : 0.0;
    se_overlay_open(&e.seg.time_display);
    for (double t : se_grid_lines(origin, step, h.time_start, h.time_end, pixels)) {
        long k = std::lround((t - origin) / step);
        // Ticks are counted from the origin. With origin 0 and step 2, t 20 (k 10) gets 0.8, t 10
        // (k 5) gets 0.5, and t 4 gets 0.3.
        double length = k % 10 == 0 ? 0.8 : k % 5 == 0 ? 0.5 : 0.3;
        const float tick[4] = {static_cast<float>(t - base), h.row_last, static_cast<float>(t - base),
                               static_cast<float>(h.row_last - length)};
        gk_polyline(2, tick);
    }
    // The dashed origin line is drawn only when the origin lies in the shown time range.
    if (origin >= h.time_start && origin <= h.time_end) {
        gk_set_linetype(kDashed);
        const float line[4] = {static_cast<float>(origin - base), h.row_first, static_cast<float>(origin - base),
                               h.row_last};
        gk_polyline(2, line);
        gk_set_linetype(1);
    }
    gk_close_segment();
}

void se_utilities() {
    switch (se_command_code()) {
    case 501: measure_time(); break;
    case 502: tell_time(); break;
    case 503: time_display(true); break;
    case 504: time_display(false); break;
    case 505: time_origin(); break;
    default: break;
    }
}

void se_grid_pitch() {
    Stimuli* s = current();
    if (!s) return;
    char prompt[120];
    std::snprintf(prompt, sizeof prompt, "\nCurrent grid pitch = %f\nNew = ", s->header.grid_pitch);
    double v = 0.0;
    // A cancelled answer returns without redrawing.
    if (!se_ask_any_real(prompt, "\nIllegal value!", false, &v)) return;
    // Compared as stored, so an unchanged value does not mark the stimuli as modified.
    if (static_cast<float>(v) != s->header.grid_pitch) {
        s->header.grid_pitch = static_cast<float>(v);
        s->modified = true;
    }
    if (se_editor().grid) se_draw_grid();
}

void se_grid_align() {
    Stimuli* s = current();
    if (!s) return;
    SePick p;
    while (se_pick("\nDigitise the grid origin", &p)) {
        double origin;
        if (p.area == SE_AREA_WAVES) {
            StimuliSignal* g = se_find_signal_at(s, p.y, true);
            StimuliTransition* t = g ? se_find_transition_near(g, p.x) : nullptr;
            origin = t ? t->mean : p.x;
        } else if (p.line) {
            char prompt[120];
            std::snprintf(prompt, sizeof prompt, "\nCurrent grid origin = %lf\nNew = ",
                          static_cast<double>(s->header.grid_origin));
            bool typed = false;
            while (!typed && se_ask_any_real(prompt, "\nIllegal value!", true, &origin)) {
                // Only 0 to max_time is accepted; other values show the message and ask again.
                typed = origin >= 0.0 && origin <= s->header.max_time;
                if (!typed) se_message("\nIllegal value!", true);
            }
            // A cancelled entry goes back to picking rather than ending the command.
            if (!typed) continue;
        } else {
            gk_bell(1);
            continue;
        }
        if (static_cast<float>(origin) != s->header.grid_origin) {
            s->header.grid_origin = static_cast<float>(origin);
            s->modified = true;
        }
        if (se_editor().grid) se_draw_grid();
    }
}
