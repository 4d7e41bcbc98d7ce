// Stimuli, signals and transitions: making, freeing and looking them up.
#include "simulation/stimedit/stimuli.h"

#include <cmath>
#include <cstring>

#include "base/mem.h"

namespace {

// A null ring, left when se_signal_new failed to make one, is skipped. Otherwise every transition
// is disposed of, then the ring head.
void free_transitions(StimuliSignal* signal) {
    if (!signal->transitions) return;
    ring_clear(signal->transitions, RING_DISPOSE);
    mem_dispose(signal->transitions);
}

}  // namespace

// The struct is deleted again when its signal ring cannot be made, so a non-null result always has
// a ring.
Stimuli* se_stimuli_new(const char* name, double deviation, int value) {
    Stimuli* s = mem_new<Stimuli>();
    if (!s) return nullptr;
    s->signals = ring_new();
    if (!s->signals) {
        mem_delete(s);
        return nullptr;
    }
    s->name = name ? name : "";
    StimuliHeader& h = s->header;
    h.version = 1;
    h.time_start = 0.0f;
    h.time_end = 1000.0f;
    h.row_first = 0.0f;
    h.row_last = static_cast<float>(SE_MIN_ROWS);
    h.grid_origin = 0.0f;
    h.grid_pitch = 0.0f;
    h.max_time = 1000.0f;
    h.default_deviation = static_cast<float>(deviation);
    h.default_value = static_cast<int16_t>(value);
    // A new stimuli counts as modified until it is saved.
    s->modified = true;
    s->named = false;
    return s;
}

void se_stimuli_free(Stimuli*& stimuli) {
    if (!stimuli) return;
    // It is taken out of any list it sits in before its signals and memory are freed.
    ring_unlink(stimuli);
    if (stimuli->signals) {
        ring_for_each<StimuliSignal>(stimuli->signals, [](StimuliSignal* signal) { se_signal_free(signal); });
        mem_dispose(stimuli->signals);
    }
    mem_delete(stimuli);
}

// Only the time and row windows come from from. The grid, maximum time and defaults are those of a
// new stimuli with the given arguments. On any failure the partly built copy is freed and null is
// returned.
Stimuli* se_stimuli_copy(const Stimuli* from, const char* name, double deviation, int value) {
    Stimuli* s = se_stimuli_new(name, deviation, value);
    if (!s || !from) return s;
    s->header.time_start = from->header.time_start;
    s->header.time_end = from->header.time_end;
    s->header.row_first = from->header.row_first;
    s->header.row_last = from->header.row_last;
    for (StimuliSignal* g = se_first_signal(from); g; g = se_next_signal(g)) {
        StimuliSignal* c = se_signal_new(g->name.c_str(), g->deviation, 0);
        if (!c) {
            se_stimuli_free(s);
            return nullptr;
        }
        // The signal is linked before it is filled, so a later failure frees it along with s. Its
        // own time-0 transition is removed, so it ends up holding exactly the transitions of g.
        ring_insert_before(c, s->signals);
        ring_clear(c->transitions, RING_DISPOSE);
        c->hidden = g->hidden;
        c->row = g->row;
        for (StimuliTransition* t = se_first_transition(g); t; t = se_next_transition(t))
            if (!se_transition_append(c, t->value, t->mean, t->deviation)) {
                se_stimuli_free(s);
                return nullptr;
            }
    }
    return s;
}

StimuliSignal* se_signal_new(const char* name, double deviation, int value) {
    StimuliSignal* s = mem_new<StimuliSignal>();
    if (!s) return nullptr;
    s->transitions = ring_new();
    s->name = name ? name : "";
    s->deviation = static_cast<float>(deviation);
    // A failure here, even with a null ring, is handled by se_signal_free through
    // free_transitions.
    if (!s->transitions || !se_transition_append(s, value, 0.0, deviation)) {
        se_signal_free(s);
        return nullptr;
    }
    return s;
}

void se_signal_free(StimuliSignal*& signal) {
    if (!signal) return;
    ring_unlink(signal);
    free_transitions(signal);
    mem_delete(signal);
}

StimuliTransition* se_transition_append(StimuliSignal* signal, int value, double mean, double deviation) {
    if (!signal || !signal->transitions) return nullptr;
    StimuliTransition* t = mem_new<StimuliTransition>();
    if (!t) return nullptr;
    t->value = static_cast<int16_t>(value);
    t->mean = static_cast<float>(mean);
    t->deviation = static_cast<float>(deviation);
    // Inserting before the ring head appends at the end. No time order is checked here.
    ring_insert_before(t, signal->transitions);
    return t;
}

int se_signal_count(const Stimuli* stimuli) {
    return stimuli && stimuli->signals ? ring_count(stimuli->signals) : 0;
}

int se_transition_count(const StimuliSignal* signal) {
    return signal && signal->transitions ? ring_count(signal->transitions) : 0;
}

StimuliSignal* se_first_signal(const Stimuli* stimuli) {
    return stimuli && stimuli->signals ? ring_first_as<StimuliSignal>(stimuli->signals) : nullptr;
}

StimuliSignal* se_next_signal(const StimuliSignal* signal) {
    return signal ? ring_first_as<StimuliSignal>(const_cast<StimuliSignal*>(signal)) : nullptr;
}

StimuliTransition* se_first_transition(const StimuliSignal* signal) {
    return signal && signal->transitions ? ring_first_as<StimuliTransition>(signal->transitions) : nullptr;
}

StimuliTransition* se_last_transition(const StimuliSignal* signal) {
    return signal && signal->transitions ? ring_last_as<StimuliTransition>(signal->transitions) : nullptr;
}

StimuliTransition* se_next_transition(const StimuliTransition* transition) {
    return transition ? ring_first_as<StimuliTransition>(const_cast<StimuliTransition*>(transition)) : nullptr;
}

StimuliTransition* se_prev_transition(const StimuliTransition* transition) {
    return transition ? ring_last_as<StimuliTransition>(const_cast<StimuliTransition*>(transition)) : nullptr;
}

// Bytes at or below the blank, and DEL, are refused; bytes above 127 pass. Example: "CLK A" is
// refused, "CLK_A" passes.
bool se_signal_name_ok(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c <= ' ' || c == 127) return false;
    return true;
}

const char* se_value_text(int value) {
    static const char* const kTexts[4] = {"0", "1", "X", "Z"};
    return value >= 0 && value <= 3 ? kTexts[value] : "N";
}

// Example: with signals at rows 3 and 30.5 the range is 31.5; with every row below 24 it stays 25.
double se_scroll_range(const Stimuli* stimuli) {
    double n = SE_MIN_ROWS;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s))
        if (s->row + 1.0 > n) n = s->row + 1.0;
    return n;
}

// Example: with N 25, row 3 covers y 22 to 23. A y on a shared edge, such as 22, matches both
// neighbouring bands, and the first signal in display order wins.
StimuliSignal* se_find_signal_at(const Stimuli* stimuli, double y, bool skip_hidden) {
    double n = se_scroll_range(stimuli);
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s)) {
        if (skip_hidden && s->hidden) continue;
        double base = n - s->row;
        if (y >= base && y <= base + 1.0) return s;
    }
    return nullptr;
}

// The loop skips transitions at exactly the time, so one there becomes before and wins at distance
// 0. A tie goes to the earlier one. Example with 0, 10 and 20: time 5 gives 0, time 6 gives 10,
// time 10 gives 10.
StimuliTransition* se_find_transition_near(const StimuliSignal* signal, double time) {
    StimuliTransition* t = se_first_transition(signal);
    if (!t) return nullptr;
    while (t && !(t->mean > time)) t = se_next_transition(t);
    if (!t) return se_last_transition(signal);
    StimuliTransition* before = se_prev_transition(t);
    if (!before) return t;
    return (t->mean - time) < (time - before->mean) ? t : before;
}

Stimuli* se_find_stimuli(RingNode* list, const char* name) {
    if (!list || !name) return nullptr;
    for (Stimuli* s = ring_first_as<Stimuli>(list); s; s = ring_first_as<Stimuli>(s))
        if (s->name == name) return s;
    return nullptr;
}

StimuliSignal* se_find_signal(const Stimuli* stimuli, const char* name) {
    if (!name) return nullptr;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s))
        if (s->name == name) return s;
    return nullptr;
}

// g is the largest whole number of pitches from origin that does not pass the time. Example:
// origin 0, pitch 10: time 14 gives 10, time 15 gives 10 (the tie goes low), time 16 gives 20.
double se_snap_time(double time, bool snap, double origin, double pitch) {
    if (!snap || !(pitch > 0.0)) return time;
    double g = std::floor((time - origin) / pitch) * pitch;
    double low = origin + g, high = low + pitch;
    double snapped = (high - time) < (time - low) ? high : low;
    return snapped < 0.0 ? 0.0 : snapped;
}

// Example: maximum 1000 and a last transition at 1200 give 1210. A later signal whose last
// transition is at 1205 then leaves 1210 as it is. The result is finally raised to time_end if it
// falls below it.
double se_max_time_needed(const Stimuli* stimuli, double time) {
    if (!stimuli) return time;
    double candidate = time < 0.0 ? stimuli->header.max_time : time;
    for (StimuliSignal* s = se_first_signal(stimuli); s; s = se_next_signal(s)) {
        StimuliTransition* last = se_last_transition(s);
        if (last && last->mean > candidate) candidate = static_cast<double>(last->mean) + 10.0;
    }
    if (candidate < stimuli->header.time_end) candidate = stimuli->header.time_end;
    return candidate;
}
