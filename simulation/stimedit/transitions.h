// Edits of a signal's transition ring: the rules that the TRANSITION commands and the
// waveform generators share. Nothing here draws, asks or marks a stimuli as modified; the
// commands do that with the result.
//
// Every edit keeps what the stimuli files require: a signal's first transition stands at
// time 0, and the times ascend. Times are in ns; a time that single precision cannot hold
// is refused before anything changes.
#pragma once

#include "simulation/stimedit/stimuli.h"

// What an edit did.
enum SeEdit : int {
    SE_EDIT_NONE = 0,       // nothing to change
    SE_EDIT_CHANGED,        // the ring changed
    SE_EDIT_REFUSED,        // not allowed (the first transition, a Toggle of X or Z, a time
                            // beyond single precision): the command sounds the bell
    SE_EDIT_NO_MEMORY,      // a new transition could not be made; the ring is unchanged
};

// The value commands of the TRANSITION menu.
enum SeSetKind : int { SE_SET_TOGGLE, SE_SET_HIGH, SE_SET_LOW, SE_SET_TRISTATE, SE_SET_UNDEFINED };

// True for a time that a transition may take: 0 or more and finite in single precision.
bool se_time_ok(double time);

// The transition in force at a time: the last one whose mean time is not greater than it
// (the time taken in single precision, as a transition holds it); the first one when all
// are later; null for an empty ring.
StimuliTransition* se_transition_in_force(const StimuliSignal* signal, double time);
// A new transition linked behind `after`, or null when memory is exhausted.
StimuliTransition* se_transition_insert_after(StimuliTransition* after, int value, double mean, double deviation);
// Unlinks and frees a transition; the pointer is cleared.
void se_transition_delete(StimuliTransition*& transition);
// Links a transition in front of the first one of the signal whose time is not less than
// its own, or at the end.
void se_transition_merge(StimuliSignal* signal, StimuliTransition* transition);

// Tidies a ring: transitions before time 0 are reduced to the latest of them, which
// becomes the initial transition at 0 unless one stands at exactly 0 (then it goes);
// then every transition with the value or the time of its predecessor is deleted.
void se_tidy_transitions(StimuliSignal* signal);

// Toggle, High, Low, Tristate or Undefined at a time (already snapped): a transition of the
// new value (with the signal's deviation) behind the one in force, replacing one at
// exactly that time, without repeating the value of a neighbour. A Toggle of "X" or "Z" is
// refused; a value already in force changes nothing.
SeEdit se_set_transition(StimuliSignal* signal, SeSetKind kind, double time);
// Delete_1: deletes a transition other than the first (refused); when its neighbours then
// hold one value, the later of them goes too.
SeEdit se_delete_transition(StimuliSignal* signal, StimuliTransition* transition);
// Delete_all: every transition but the first.
SeEdit se_delete_all_transitions(StimuliSignal* signal);
// Delete_grp on one signal: the transitions other than the first with lo < time <= hi;
// when the transitions around the deleted run hold one value, the later goes too.
SeEdit se_delete_transitions_between(StimuliSignal* signal, double lo, double hi);

// Move: a transition other than the first (refused) to a new time (below 0 taken as 0).
// Moving later deletes the transitions passed and a following one of the same value;
// moving earlier deletes those passed, and the moved one itself when its new predecessor
// has its value. The ring is tidied.
SeEdit se_move_transition(StimuliSignal* signal, StimuliTransition* transition, double time);
// Shove: as Move, but the transition and every later one shift by the same distance.
SeEdit se_shove_transition(StimuliSignal* signal, StimuliTransition* transition, double time);

// How a group of transitions is changed.
enum SeGroupMode : int { SE_GROUP_MOVE, SE_GROUP_SHOVE, SE_GROUP_COPY };
// One signal's part of Move group, Shove group or Copy group: the members are the
// transitions after the first one with time >= t1 and (Move, Copy) time <= t2, or (Shove)
// every later one; they are shifted by d (Move, Shove: the transitions they pass are
// deleted) or copied shifted by d and merged in (Copy). A member that reaches time 0 or
// before becomes the initial transition. SE_EDIT_NONE for a signal without members.
SeEdit se_group_transitions(StimuliSignal* signal, SeGroupMode mode, double t1, double t2, double d);

// Modify: a transition takes a value, a mean time (below 0 taken as 0; the first
// transition keeps time 0) and a deviation, is linked again in time order and the ring is
// tidied. SE_EDIT_NONE when nothing differs.
SeEdit se_modify_transition(StimuliSignal* signal, StimuliTransition* transition, int value, double mean,
                            double deviation);
