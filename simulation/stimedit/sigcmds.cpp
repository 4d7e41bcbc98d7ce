// Add, Delete, Move, Rename, Pack, Hide, Display and St. dev. of the SIGNAL menu.
#include "simulation/stimedit/sigcmds.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "base/text.h"
#include "graphics/gk.h"
#include "simulation/stimedit/command.h"
#include "graphics/editor/input.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/input.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/signals.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

// Length of the answer buffers of Add and Rename, passed as their size to the line readers.
constexpr size_t kAnswer = 81;

// fit_row_window and add_names dereference this without a null test, so they must run only while a
// stimuli is current.
Stimuli* current() { return se_editor().current; }

// Picks a signal in the names area (other picks ring the bell); null when the command ends.
StimuliSignal* pick_signal(const char* prompt) {
    SePick p;
    while (se_pick(prompt, &p)) {
        // Only a pick in the names area can find a signal; any other pick, or a pick between
        // bands, rings the bell and asks again.
        StimuliSignal* s = p.area == SE_AREA_NAMES ? se_find_signal_at(current(), p.y, false) : nullptr;
        if (s) return s;
        gk_bell(1);
    }
    return nullptr;
}

// Add and Rename both pass answers through here, so signal names are stored and looked up
// upper-cased.
std::string upper(const char* text) {
    std::string s = text;
    text_upper(s.data());
    return s;
}

// Keeps the row window inside the rows of the signals after they changed.
void fit_row_window() {
    const StimuliHeader& h = current()->header;
    // Passing the current window back through se_set_row_window clamps it again to 0..N after N
    // changed.
    se_set_row_window(h.row_first, h.row_last);
}

// Adds the signals named in one answer at a position; false when some name was refused.
bool add_names(const std::string& answer, bool has_position, double r) {
    Stimuli* s = current();
    SeEditor& e = se_editor();
    bool all = true;
    std::istringstream words(answer);
    std::string name;
    // Each blank-separated name is judged on its own: a refused one is reported and skipped while
    // the others are still added, so "A B A" adds A and B and reports A as already added.
    while (words >> name) {
        if (se_find_signal(s, name.c_str())) {
            se_say(true, "\n%s already added", name);
            all = false;
            continue;
        }
        if (!se_signal_name_ok(name)) {
            se_say(true, "\nIllegal signal name: %s", name);
            all = false;
            continue;
        }
        StimuliSignal* g = se_signal_new(name.c_str(), e.default_deviation, e.default_value);
        if (!g) return false;
        // Every name uses the same r, so with a position each new name goes in front of the one
        // placed before it, and the names end up in reverse of the typed order.
        se_place_new_signal(s, g, has_position, r);
        s->modified = true;
    }
    double first = s->header.row_first, last = s->header.row_last;
    // Scrolls only when the last signal now lies below the shown rows.
    se_row_window_after_add(s, &first, &last);
    se_set_row_window(first, last);
    se_signals_changed(false);
    return all;
}

}  // namespace

void se_add_signal() {
    SePick p;
    while (se_pick("\nPick signal position OR this area", &p)) {
        bool has_position = p.area == SE_AREA_NAMES;
        // A pick in the message area adds at the end; picks in other areas ring the bell.
        if (!has_position && !p.line) {
            gk_bell(1);
            continue;
        }
        double r = has_position ? se_picked_row(current(), p.y) : 0.0;
        for (;;) {
            char answer[kAnswer];
            // An empty or failed answer ends the whole command, not just this position.
            if (editor_read_line("\nSignal name(s) = ", answer, sizeof answer) <= 0) return;
            // After a refused name the prompt repeats at the same position; the names already
            // added stay.
            if (add_names(upper(answer), has_position, r)) break;
        }
    }
}

void se_delete_signal() {
    while (StimuliSignal* s = pick_signal("\nPick signal to delete")) {
        // The signal's name segment is deleted before the signal is freed, while its number is
        // still at hand.
        if (s->name_segment > 0) gk_delete_segment(s->name_segment);
        se_signal_free(s);
        // Deleting can shrink N, so the row window is clamped again.
        fit_row_window();
        se_signals_changed(true);
    }
}

void se_move_signal() {
    while (StimuliSignal* s = pick_signal("\nPick signal to move")) {
        SePick p;
        bool placed = false;
        // A pick outside the names area rings the bell and asks again; ending the picks leaves the
        // signal where it was and ends the command.
        while (!placed && se_pick("\nPick new position", &p)) {
            if (p.area != SE_AREA_NAMES) {
                gk_bell(1);
                continue;
            }
            se_move_signal_to(current(), s, se_picked_row(current(), p.y));
            placed = true;
        }
        if (!placed) return;
        fit_row_window();
        se_signals_changed(true);
    }
}

void se_rename_signal() {
    while (StimuliSignal* s = pick_signal("\nPick signal to rename")) {
        for (;;) {
            char answer[kAnswer];
            // An empty answer ends the whole command.
            if (se_read_string("\nSignal name = ", answer, sizeof answer) == 0) return;
            std::string name = upper(answer);
            StimuliSignal* other = se_find_signal(current(), name.c_str());
            // Finding the signal itself is allowed, so retyping its own name passes the check.
            if (other && other != s) {
                se_say(true, "\n%s already exists", name);
                continue;
            }
            if (!se_signal_name_ok(name)) {
                se_say(true, "\nIllegal signal name: %s", name);
                continue;
            }
            // An unchanged name triggers no redraw.
            if (name != s->name) {
                s->name = name;
                se_signals_changed(true);
            }
            break;
        }
    }
}

void se_pack_signals_command() {
    if (!current() || !se_pack_signals(current())) return;
    fit_row_window();
    se_signals_changed(true);
}

void se_hide_signal() {
    while (StimuliSignal* s = pick_signal("\nPick signal to hide")) {
        // Picking an already hidden signal does nothing; neither Hide nor Display marks the
        // stimuli modified.
        if (s->hidden) continue;
        s->hidden = 1;
        se_draw_waveforms(false);
    }
}

void se_display_signal() {
    while (StimuliSignal* s = pick_signal("\nPick signal to display")) {
        if (!s->hidden) continue;
        s->hidden = 0;
        se_draw_waveforms(false);
    }
}

void se_signal_deviation() {
    while (StimuliSignal* s = pick_signal("\nPick signal")) {
        char prompt[120];
        std::snprintf(prompt, sizeof prompt, "\nCurrent standard deviation = %f, New = ", s->deviation);
        // Any real that the files can hold, negative ones too.
        double v = 0.0;
        // A refused or cancelled answer skips this signal and asks for the next pick.
        if (!se_ask_any_real(prompt, "\nA floating-point number, please", true, &v)) continue;
        // The deviation is stored as a float, so the typed value loses precision.
        s->deviation = static_cast<float>(v);
        current()->modified = true;
        // The transitions are updated only on a yes, each with the new signal deviation.
        if (se_ask_yes_no("Update all transitions?"))
            for (StimuliTransition* t = se_first_transition(s); t; t = se_next_transition(t))
                t->deviation = s->deviation;
    }
}
