// Toggle to Delete_grp, Identify, Modify, Move, Shove and the group commands of the
// TRANSITION menu.
#include "simulation/stimedit/trancmds.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/gk.h"
#include "simulation/stimedit/command.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/signals.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimform.h"
#include "simulation/stimedit/stimuli.h"
#include "simulation/stimedit/transitions.h"

namespace {

constexpr double kFormLeft = 0.53;
constexpr double kFormTop = 0.66;
constexpr double kMaxReal = 1.0e37;
constexpr double kMinDeviation = 0.001;

Stimuli* current() { return se_editor().current; }

// A pick on a signal in the waveform area: the signal, the time (unsnapped) and the
// picked row.
struct WavePick {
    StimuliSignal* signal;
    double time;
    double row;
};

// Picks a shown signal in the waveform area (other picks ring the bell); false when the
// command ends.
bool pick_on_signal(const char* prompt, WavePick* out) {
    SePick p;
    while (se_pick(prompt, &p)) {
        StimuliSignal* s = p.area == SE_AREA_WAVES ? se_find_signal_at(current(), p.y, true) : nullptr;
        if (s) {
            *out = WavePick{s, p.x, se_picked_row(current(), p.y)};
            return true;
        }
        gk_bell(1);
    }
    return false;
}

// Picks a transition other than a signal's first one; the first rings the bell.
bool pick_later_transition(const char* prompt, WavePick* at, StimuliTransition** transition) {
    while (pick_on_signal(prompt, at)) {
        StimuliTransition* t = se_find_transition_near(at->signal, at->time);
        if (t && t != se_first_transition(at->signal)) {
            *transition = t;
            return true;
        }
        gk_bell(1);
    }
    return false;
}

// Picks a point in the waveform area; false when the command ends.
bool pick_in_waves(const char* prompt, SePick* p) {
    while (se_pick(prompt, p)) {
        if (p->area == SE_AREA_WAVES) return true;
        gk_bell(1);
    }
    return false;
}

// The times of a group (t2 unused by Shove group) and its signals.
struct Group {
    double t1, t2;
    std::vector<StimuliSignal*> signals;
};

std::vector<StimuliSignal*> shown(std::vector<StimuliSignal*> signals) {
    signals.erase(std::remove_if(signals.begin(), signals.end(), [](StimuliSignal* s) { return s->hidden != 0; }),
                  signals.end());
    return signals;
}

// Two corners of a rectangle in the waveform area, the second with a rubber band from the
// first. False when the command ends.
bool pick_rectangle(Group* g) {
    SePick a, b;
    if (!pick_in_waves("\nDigitize the first corner of rectangle bounding.", &a)) return false;
    gk_select_transformation(SE_AREA_WAVES);
    gk_echo_rubber_band(1, se_world_x(SE_AREA_WAVES, a.x), a.y);
    bool ok = pick_in_waves("\nDigitize the opposite corner.", &b);
    gk_select_transformation(SE_AREA_WAVES);
    gk_echo_rubber_band(0, 0, 0);
    if (!ok) return false;
    g->t1 = std::min(a.x, b.x);
    g->t2 = std::max(a.x, b.x);
    g->signals =
        shown(se_signals_between(current(), se_picked_row(current(), a.y), se_picked_row(current(), b.y)));
    return true;
}

// Shove group's picks on its first and last signal: the signals from one to the other,
// every transition from the earlier picked time on.
bool pick_signal_span(Group* g) {
    WavePick a, b;
    if (!pick_on_signal("\nDigitize the first signal.", &a)) return false;
    gk_select_transformation(SE_AREA_WAVES);
    gk_echo_rubber_band(1, se_world_x(SE_AREA_WAVES, a.time), se_scroll_range(current()) - a.row);
    bool ok = pick_on_signal("\nDigitize the last signal.", &b);
    gk_select_transformation(SE_AREA_WAVES);
    gk_echo_rubber_band(0, 0, 0);
    if (!ok) return false;
    g->t1 = std::min(a.time, b.time);
    g->t2 = 0.0;
    g->signals = shown(se_signals_spanned(current(), a.row, b.row));
    return true;
}

// The shift of a group: a reference transition dragged to a new time.
bool pick_shift(double* d) {
    WavePick at;
    StimuliTransition* ref;
    if (!pick_later_transition("\nPick reference transition", &at, &ref)) return false;
    double to;
    if (!se_drag_time(at.signal, ref->mean, &to)) return false;
    *d = to - ref->mean;
    return true;
}

void apply_group(const Group& g, SeGroupMode mode, double d) {
    bool changed = false, refused = false;
    for (StimuliSignal* s : g.signals) {
        SeEdit r = se_group_transitions(s, mode, g.t1, g.t2, d);
        changed |= r == SE_EDIT_CHANGED;
        refused |= r == SE_EDIT_REFUSED || r == SE_EDIT_NO_MEMORY;
    }
    if (refused) gk_bell(1);
    if (changed) se_transitions_changed(true);
}

// After an edit: the signal drawn again, or the bell for a refusal.
void edited(SeEdit r, bool adjust) {
    if (r == SE_EDIT_CHANGED) se_transitions_changed(adjust);
    else if (r == SE_EDIT_REFUSED || r == SE_EDIT_NO_MEMORY) gk_bell(1);
}

std::string real_text(double v) { return se_time_label(v); }

// The form of Modify; true when OK closed it with the values.
bool modify_form(const StimuliTransition* t, bool initial, int* value, double* mean, double* deviation) {
    SeForm form = se_form_new("Transition", 3, kFormLeft, kFormTop, "QUIT", "OK");
    if (!form.form) return false;
    FormField* value_field = se_form_row(form, 0, "Value", se_value_text(t->value));
    FormField* mean_field = se_form_row(form, 1, "Mean time", real_text(t->mean).c_str());
    FormField* deviation_field = se_form_row(form, 2, "St. dev.", real_text(t->deviation).c_str());
    se_form_show(form);
    *value = t->value;
    *mean = t->mean;
    *deviation = t->deviation;
    bool ok = se_form_run(
        form,
        [&](int row) {
            if (row == 0) {
                *value = (*value + 1) % 4;
                se_form_set(value_field, se_value_text(*value));
            } else if (row == 1 && initial) {
                se_message("\nThe first transition stays at time 0.", true);
            } else if (row == 1) {
                if (se_ask_real("\nMean time = ", 0.0, kMaxReal, mean)) se_form_set(mean_field, real_text(*mean).c_str());
            } else if (se_ask_real("\nStandard deviation = ", kMinDeviation, kMaxReal, deviation)) {
                se_form_set(deviation_field, real_text(*deviation).c_str());
            }
        },
        [] { return true; });
    se_form_close(form);
    return ok;
}

}  // namespace

void se_set_transition_command() {
    SeSetKind kind = static_cast<SeSetKind>(std::clamp(se_command_code() - 401, 0, 4));
    WavePick at;
    // A pick snapped to the grid may land past the maximum time, which then follows, or
    // the saved program would leave the transition out.
    while (pick_on_signal("\nPick position for the transition", &at))
        edited(se_set_transition(at.signal, kind, se_snapped(at.time)), true);
}

void se_delete_transition_command() {
    WavePick at;
    while (pick_on_signal("\nPick transition to delete", &at))
        edited(se_delete_transition(at.signal, se_find_transition_near(at.signal, at.time)), false);
}

void se_delete_all_command() {
    WavePick at;
    while (pick_on_signal("\nPick signal", &at)) edited(se_delete_all_transitions(at.signal), false);
}

void se_delete_group_command() {
    Group g;
    while (pick_rectangle(&g)) {
        bool changed = false;
        for (StimuliSignal* s : g.signals) changed |= se_delete_transitions_between(s, g.t1, g.t2) == SE_EDIT_CHANGED;
        if (changed) se_transitions_changed(false);
    }
}

void se_identify_transition() {
    WavePick at;
    while (pick_on_signal("\nPick transition", &at)) {
        StimuliTransition* t = se_find_transition_near(at.signal, at.time);
        if (!t) continue;
        StimuliTransition* before = se_prev_transition(t);
        char text[200];
        std::snprintf(text, sizeof text, "\nTransition %s -> %s,  Time = %f,  St. dev = %f",
                      before ? se_value_text(before->value) : "N", se_value_text(t->value), t->mean, t->deviation);
        se_message(text, false);
    }
}

void se_modify_transition_command() {
    WavePick at;
    while (pick_on_signal("\nPick transition to modify", &at)) {
        StimuliTransition* t = se_find_transition_near(at.signal, at.time);
        if (!t) continue;
        int value;
        double mean, deviation;
        if (!modify_form(t, t == se_first_transition(at.signal), &value, &mean, &deviation)) continue;
        edited(se_modify_transition(at.signal, t, value, mean, deviation), true);
    }
}

void se_move_transition_command() {
    bool shove = se_command_code() == 415;
    WavePick at;
    StimuliTransition* t;
    while (pick_later_transition("\nPick transition", &at, &t)) {
        double to;
        if (!se_drag_time(at.signal, t->mean, &to)) return;
        edited(shove ? se_shove_transition(at.signal, t, to) : se_move_transition(at.signal, t, to), true);
    }
}

void se_move_group_command() {
    bool shove = se_command_code() == 418;
    Group g;
    while (shove ? pick_signal_span(&g) : pick_rectangle(&g)) {
        double d;
        if (!pick_shift(&d)) return;
        apply_group(g, shove ? SE_GROUP_SHOVE : SE_GROUP_MOVE, d);
    }
}

void se_copy_group_command() {
    Group g;
    while (pick_rectangle(&g)) {
        double d;
        if (!pick_shift(&d)) return;
        apply_group(g, SE_GROUP_COPY, d);
    }
}
