// The IC default output propagation and the races at an IC's inputs: whether and how an
// output changes after an input transition, with the race and pulse decisions; pending
// output transitions deleted or cancelled; a race merged into a pending output; an output
// driven to X.
//
// The order of two events is decided only when it holds with the run's confidence;
// otherwise a race is reported, a pulse that is surely too short deleted, or the output
// driven to X.
#pragma once

struct Element;
struct SignalProcess;

// The IC default output propagation: decides whether and how output `pin` changes to
// `level` after the current input transition (race and pulse decisions).
void propagate_output(Element* e, int level, int pin);
// Slot 15 of the IC defaults: propagate_output with the slot's argument order.
void ic_drive_output(Element* e, int pin, int level);

// Deletes the pending newest transition of an output (with a note when notes are on).
// 1 for the first deletion of a propagation (the caller decides again), else 0.
int tim_delete_pending_output(Element* e, int pin);
// Cancels the pending newest transition of an output and releases it; its predecessor
// becomes the newest.
void tim_cancel_output(Element* e, int pin);

// The forms of a merged race: the later or the earlier of the two times.
enum TimRaceForm : int {
    TIM_RACE_MAXIMUM = 0,
    TIM_RACE_MINIMUM = 1,
};
// Merges a race between input `input_pin`'s newest transition and the output's pending
// transition into that transition, in the given form. Always returns 0.
int tim_resolve_race(Element* e, int pin, int input_pin, TimRaceForm form);

// Drives an output to X: a pending transition is turned to X; one already in the past is
// corrected and a new X transition scheduled.
void elem_drive_undefined(Element* e, int pin);
