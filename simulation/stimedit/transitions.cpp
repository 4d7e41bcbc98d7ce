// Edits of a signal's transition ring shared by the TRANSITION commands and the generators.
#include "simulation/stimedit/transitions.h"

#include <cmath>
#include <vector>

#include "base/mem.h"

namespace {

StimuliTransition* next(StimuliTransition* t) { return se_next_transition(t); }
StimuliTransition* prev(StimuliTransition* t) { return se_prev_transition(t); }

bool is_first(const StimuliSignal* signal, const StimuliTransition* t) { return se_first_transition(signal) == t; }

// Deletes the transitions behind `from` while their time is not greater than limit (taken
// as a transition would hold it).
void delete_following_up_to(StimuliTransition* from, double limit) {
    // The limit is rounded to float so that it compares as a transition's stored time would; a
    // limit of INFINITY stays infinite and so takes every follower.
    float l = static_cast<float>(limit);
    // The step re-reads next(from) rather than next(n): the deleted transition is unlinked, and
    // its successor becomes the new next(from).
    for (StimuliTransition* n = next(from); n && n->mean <= l; n = next(from)) se_transition_delete(n);
}

// Deletes the transitions in front of `from` while their time is not less than limit (taken
// as a transition would hold it).
void delete_preceding_down_to(StimuliTransition* from, double limit) {
    // Rounded to float for the same reason as above; the loop likewise re-reads prev(from) after
    // each deletion.
    float l = static_cast<float>(limit);
    for (StimuliTransition* p = prev(from); p && p->mean >= l; p = prev(from)) se_transition_delete(p);
}

// The transition that ends up first, when it and those behind it may lie at or before 0:
// the latest of them at or before 0 stays as the initial transition at time 0 and is
// returned.
StimuliTransition* settle_start(StimuliTransition* first) {
    // While the transition behind `first` is also at or before 0, `first` is deleted and the walk
    // moves on. Times -5, -2, 0, 3 keep the one at 0; times -5, 3 keep the one at -5.
    for (StimuliTransition* n = next(first); n && n->mean <= 0.0f; n = next(first)) {
        se_transition_delete(first);
        first = n;
    }
    // Whatever survives is pinned to 0; `first` must not be null.
    first->mean = 0.0f;
    return first;
}

// Negative times clamp to 0 before the narrowing to float.
float as_time(double t) { return static_cast<float>(t < 0.0 ? 0.0 : t); }

}  // namespace

// The float cast makes a time beyond single precision fail the finiteness test; NaN fails the
// first test.
bool se_time_ok(double time) { return time >= 0.0 && std::isfinite(static_cast<float>(time)); }

StimuliTransition* se_transition_in_force(const StimuliSignal* signal, double time) {
    // An empty ring gives null.
    StimuliTransition* t = se_first_transition(signal);
    if (!t) return nullptr;
    // Compared as a transition at that time would hold it, so that one standing there is
    // the one in force.
    float at = static_cast<float>(time);
    // Times ascend, so the walk stops at the first later transition; when every later one is after
    // `time`, the first one stays in force.
    for (StimuliTransition* n = next(t); n && n->mean <= at; n = next(n)) t = n;
    return t;
}

StimuliTransition* se_transition_insert_after(StimuliTransition* after, int value, double mean, double deviation) {
    // Both a null `after` and a failed allocation give null, which the edits below report as
    // SE_EDIT_NO_MEMORY.
    if (!after) return nullptr;
    StimuliTransition* t = mem_new<StimuliTransition>();
    if (!t) return nullptr;
    t->value = static_cast<int16_t>(value);
    t->mean = static_cast<float>(mean);
    t->deviation = static_cast<float>(deviation);
    // The ring keeps time order only if the caller chose `after` so that `mean` fits there.
    ring_insert_after(t, after);
    return t;
}

void se_transition_delete(StimuliTransition*& transition) {
    if (!transition) return;
    // The transition is unlinked before it is freed, so no neighbour is left pointing at it.
    ring_unlink(transition);
    mem_delete(transition);
}

void se_transition_merge(StimuliSignal* signal, StimuliTransition* transition) {
    if (!signal || !signal->transitions || !transition) return;
    // Unlinking first keeps the transition from being compared with itself during the scan.
    ring_unlink(transition);
    for (StimuliTransition* t = se_first_transition(signal); t; t = next(t))
        if (!(t->mean < transition->mean)) {
            // On equal times the merged transition goes in front. Merging a 5 into 0, 5, 10 puts
            // it before the old 5, which a later tidy then deletes as a repeat of the time.
            ring_insert_before(transition, t);
            return;
        }
    // No transition is as late, so it is linked in front of the ring's head, which is the end of
    // the ring.
    ring_insert_before(transition, signal->transitions);
}

void se_tidy_transitions(StimuliSignal* signal) {
    StimuliTransition* first = se_first_transition(signal);
    if (!first) return;
    // The latest transition before 0 gives the value at 0, unless one stands at 0.
    if (first->mean < 0.0f) settle_start(first);
    // The head is read again because settle_start may have deleted the old one.
    StimuliTransition* p = se_first_transition(signal);
    while (p) {
        StimuliTransition* n = next(p);
        if (!n) break;
        // p advances only past a kept follower, so a run of repeats goes one by one. On equal
        // times the earlier transition and its value win.
        if (n->value == p->value || n->mean == p->mean) se_transition_delete(n);
        else p = n;
    }
}

SeEdit se_set_transition(StimuliSignal* signal, SeSetKind kind, double time) {
    // A negative time is set at 0 rather than refused.
    if (time < 0.0) time = 0.0;
    if (!se_time_ok(time)) return SE_EDIT_REFUSED;
    StimuliTransition* in_force = se_transition_in_force(signal, time);
    if (!in_force) return SE_EDIT_NONE;
    int value;
    switch (kind) {
    case SE_SET_TOGGLE:
        // Toggle works only while low or high is in force.
        if (in_force->value != SE_LOW && in_force->value != SE_HIGH) return SE_EDIT_REFUSED;
        value = 1 - in_force->value;
        break;
    case SE_SET_HIGH: value = SE_HIGH; break;
    case SE_SET_LOW: value = SE_LOW; break;
    case SE_SET_TRISTATE: value = SE_TRISTATE; break;
    default: value = SE_UNDEFINED; break;
    }
    // Setting the value already in force allocates nothing.
    if (in_force->value == value) return SE_EDIT_NONE;
    // The allocation comes before any deletion, so SE_EDIT_NO_MEMORY leaves the ring unchanged.
    StimuliTransition* t = se_transition_insert_after(in_force, value, time, signal->deviation);
    if (!t) return SE_EDIT_NO_MEMORY;
    // A transition already at exactly this time (as a float) is replaced. The new one then goes
    // too when its new predecessor has the same value.
    if (in_force->mean == static_cast<float>(time)) {
        se_transition_delete(in_force);
        StimuliTransition* p = prev(t);
        if (p && p->value == t->value) {
            se_transition_delete(t);
            return SE_EDIT_CHANGED;
        }
    }
    StimuliTransition* n = next(t);
    // L@0, H@10; Set High at 5: H@5 is inserted and H@10 is deleted.
    if (n && n->value == t->value) se_transition_delete(n);
    return SE_EDIT_CHANGED;
}

SeEdit se_delete_transition(StimuliSignal* signal, StimuliTransition* transition) {
    if (!transition) return SE_EDIT_NONE;
    if (is_first(signal, transition)) return SE_EDIT_REFUSED;
    // The predecessor is kept so that the successor can be checked after the deletion. L@0, H@5,
    // L@9: deleting H@5 also deletes L@9.
    StimuliTransition* p = prev(transition);
    se_transition_delete(transition);
    StimuliTransition* n = next(p);
    if (n && n->value == p->value) se_transition_delete(n);
    return SE_EDIT_CHANGED;
}

SeEdit se_delete_all_transitions(StimuliSignal* signal) {
    StimuliTransition* first = se_first_transition(signal);
    // An empty ring, or one with only the initial transition, changes nothing.
    if (!first || !next(first)) return SE_EDIT_NONE;
    delete_following_up_to(first, INFINITY);
    return SE_EDIT_CHANGED;
}

SeEdit se_delete_transitions_between(StimuliSignal* signal, double lo, double hi) {
    StimuliTransition* first = se_first_transition(signal);
    if (!first) return SE_EDIT_NONE;
    // The transition before the run: the last one (the first one at least) not after lo.
    StimuliTransition* before = first;
    // Times 0, 5, 10, 15 with lo 5 and hi 12: `before` is 5, only 10 is deleted, and 15 stays. A
    // transition at exactly lo is kept.
    for (StimuliTransition* n = next(first); n && !(n->mean > lo); n = next(n)) before = n;
    StimuliTransition* n = next(before);
    // Nothing lies in (lo, hi].
    if (!n || n->mean > hi) return SE_EDIT_NONE;
    delete_following_up_to(before, hi);
    n = next(before);
    if (n && n->value == before->value) se_transition_delete(n);
    return SE_EDIT_CHANGED;
}

SeEdit se_move_transition(StimuliSignal* signal, StimuliTransition* transition, double time) {
    if (!transition) return SE_EDIT_NONE;
    // A negative time is clamped before the check, so it moves the transition to 0 instead of
    // being refused.
    if (is_first(signal, transition) || !se_time_ok(time < 0.0 ? 0.0 : time)) return SE_EDIT_REFUSED;
    float target = as_time(time);
    if (target == transition->mean) return SE_EDIT_NONE;
    // L@0, H@5, L@8, H@12; H@5 moved to 10: L@8 is passed and deleted, then H@12 repeats H and
    // goes too.
    if (target > transition->mean) {
        delete_following_up_to(transition, target);
        StimuliTransition* n = next(transition);
        if (n && n->value == transition->value) se_transition_delete(n);
    } else {
        // A target of 0 also deletes the initial transition, so the moved one becomes the initial
        // transition at 0. L@0, H@5, L@8 with L@8 moved to 4: H@5 goes, then L@8 repeats L@0 and
        // goes.
        delete_preceding_down_to(transition, target);
        StimuliTransition* p = prev(transition);
        if (p && p->value == transition->value) {
            se_transition_delete(transition);
            se_tidy_transitions(signal);
            return SE_EDIT_CHANGED;
        }
    }
    transition->mean = target;
    // Tidying removes any equal times left behind.
    se_tidy_transitions(signal);
    return SE_EDIT_CHANGED;
}

SeEdit se_shove_transition(StimuliSignal* signal, StimuliTransition* transition, double time) {
    if (!transition) return SE_EDIT_NONE;
    if (is_first(signal, transition)) return SE_EDIT_REFUSED;
    float target = as_time(time);
    // The shift is measured from the float target, so the picked transition lands exactly where it
    // would be stored.
    double d = static_cast<double>(target) - transition->mean;
    if (d == 0.0) return SE_EDIT_NONE;
    // Times ascend, so checking the last shifted time and the target covers every new time.
    if (!se_time_ok(se_last_transition(signal)->mean + d) || !se_time_ok(target)) return SE_EDIT_REFUSED;
    // When shoving later, nothing is passed, because every follower moves too.
    if (d < 0.0) delete_preceding_down_to(transition, target);
    for (StimuliTransition* t = transition; t; t = next(t)) t->mean = static_cast<float>(t->mean + d);
    // The shifted transition keeps the time picked, whatever the rounding of the others.
    transition->mean = target;
    StimuliTransition* p = prev(transition);
    if (p && p->value == transition->value) se_transition_delete(transition);
    se_tidy_transitions(signal);
    return SE_EDIT_CHANGED;
}

SeEdit se_group_transitions(StimuliSignal* signal, SeGroupMode mode, double t1, double t2, double d) {
    StimuliTransition* initial = se_first_transition(signal);
    if (!initial) return SE_EDIT_NONE;
    StimuliTransition* first = nullptr;
    // The initial transition is never a member.
    for (StimuliTransition* t = next(initial); t && !first; t = next(t))
        if (t->mean >= t1) first = t;
    if (!first) return SE_EDIT_NONE;
    StimuliTransition* last = se_last_transition(signal);
    if (mode != SE_GROUP_SHOVE) {
        last = nullptr;
        // The scan stops at the first transition past t2; if `first` is already past t2 there are
        // no members.
        for (StimuliTransition* t = first; t && t->mean <= t2; t = next(t)) last = t;
        if (!last) return SE_EDIT_NONE;
    }
    // Every new time must be one that a transition can hold; times before 0 become 0 below.
    for (StimuliTransition* t = first;; t = next(t)) {
        // Every member is checked before any change; a negative new time is only checked for
        // finiteness, since it becomes 0 below.
        if (!std::isfinite(static_cast<float>(t->mean + d))) return SE_EDIT_REFUSED;
        if (t == last) break;
    }
    if (mode == SE_GROUP_COPY) {
        // All copies are allocated before any is merged, so a failed allocation frees them and
        // leaves the ring unchanged.
        std::vector<StimuliTransition*> copies;
        for (StimuliTransition* t = first;; t = next(t)) {
            StimuliTransition* c = mem_new<StimuliTransition>();
            if (!c) {
                for (StimuliTransition* k : copies) mem_delete(k);
                return SE_EDIT_NO_MEMORY;
            }
            c->value = t->value;
            c->mean = static_cast<float>(t->mean + d);
            c->deviation = t->deviation;
            copies.push_back(c);
            if (t == last) break;
        }
        // Merging puts each copy in front of an original of equal time, so tidying keeps the
        // copies over those originals.
        for (StimuliTransition* c : copies) se_transition_merge(signal, c);
        se_tidy_transitions(signal);
        return SE_EDIT_CHANGED;
    }
    // Only a negative d passes earlier transitions; this may delete the initial one, which the
    // branch below handles.
    delete_preceding_down_to(first, first->mean + d);
    if (mode == SE_GROUP_MOVE) {
        // Shove moves everything to the end, so only Move can pass followers.
        delete_following_up_to(last, last->mean + d);
        StimuliTransition* n = next(last);
        if (n && n->value == last->value) se_transition_delete(n);
    }
    for (StimuliTransition* t = first;; t = next(t)) {
        t->mean = static_cast<float>(t->mean + d);
        if (t == last) break;
    }
    // The members at or before 0 are reduced to the latest of them, which becomes the initial
    // transition at 0.
    if (first->mean <= 0.0f) {
        while (StimuliTransition* p = prev(first)) se_transition_delete(p);
        first = settle_start(first);
    }
    StimuliTransition* p = prev(first);
    if (p && p->value == first->value) se_transition_delete(first);
    se_tidy_transitions(signal);
    return SE_EDIT_CHANGED;
}

SeEdit se_modify_transition(StimuliSignal* signal, StimuliTransition* transition, int value, double mean,
                            double deviation) {
    if (!transition) return SE_EDIT_NONE;
    bool initial = is_first(signal, transition);
    // The initial transition is pinned to 0 whatever mean was asked.
    float m = initial ? 0.0f : as_time(mean);
    if (!se_time_ok(m)) return SE_EDIT_REFUSED;
    float dev = static_cast<float>(deviation);
    // The comparison is done in stored precision, so re-entering the shown values changes nothing.
    if (transition->value == value && transition->mean == m && transition->deviation == dev) return SE_EDIT_NONE;
    transition->value = static_cast<int16_t>(value);
    transition->mean = m;
    transition->deviation = dev;
    // The new mean may pass neighbours, so the transition is relinked. Equal times keep the
    // modified one, and tidying removes the neighbours that now repeat it.
    se_transition_merge(signal, transition);
    se_tidy_transitions(signal);
    return SE_EDIT_CHANGED;
}
