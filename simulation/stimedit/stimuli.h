// The stimuli editor's data: stimuli made of signals, each a ring of transitions with a mean
// time and a standard deviation, and the look-ups and rules that the commands, the display
// and the files share.
//
// A signal of row r occupies the band from y = N - r to N - r + 1 of the signal areas, N
// being the scroll range (se_scroll_range); rows are counted from the top. Times are in ns.
#pragma once

#include <cstdint>
#include <string>

#include "base/ring.h"

// Transition values.
enum SeValue : int16_t { SE_LOW = 0, SE_HIGH = 1, SE_UNDEFINED = 2, SE_TRISTATE = 3 };

struct StimuliTransition : RingNode {
    int16_t value;       // SeValue
    float mean;          // ns
    float deviation;     // ns
};

struct StimuliSignal : RingNode {
    uint8_t hidden;         // 1: the waveform is not drawn (the name still is)
    float deviation;        // the default of its new transitions
    float row;
    std::string name;
    RingNode* transitions;  // in time order
    int16_t name_segment;   // the segment of its drawn name, 0 until first drawn
};

// The header block that a ".gsd" file stores at its start.
struct StimuliHeader {
    char title[82];
    char saved[82];          // date-time text of the last save
    int16_t version;
    int16_t reserved[2];
    int32_t signal_count;
    float time_start, time_end;   // the displayed time window
    float row_first, row_last;    // the displayed row window (y of the signal areas)
    float grid_origin, grid_pitch;   // a pitch of 0 or less: no grid
    float max_time;
    float default_deviation;
    int16_t default_value;
};

struct Stimuli : RingNode {
    StimuliHeader header;
    std::string name;
    RingNode* signals;       // in display order (ascending row)
    bool modified;
    bool named;              // the name is the user's: saving asks for none
    std::string file_name;   // the name whose ".gsd" this buffer was loaded from or saved to
};

constexpr double SE_MIN_ROWS = 25.0;
// A time window is never narrower than this (ns).
constexpr double SE_MIN_TIME_WIDTH = 1.0;

// A new stimuli with the time window 0 to 1000 ns, rows 0 to 25, no grid, maximum time
// 1000 ns and the given defaults, marked as modified and not named; unlinked. Null when
// memory is exhausted.
Stimuli* se_stimuli_new(const char* name, double deviation, int value);
// Frees a stimuli (unlinking it first) with its signals; the pointer is cleared.
void se_stimuli_free(Stimuli*& stimuli);
// A new stimuli of a name (as se_stimuli_new with the defaults given) holding a copy of every
// signal of another (name, hidden flag, deviation, row and transitions) and its time and row
// windows; unlinked. Null when memory is exhausted.
Stimuli* se_stimuli_copy(const Stimuli* from, const char* name, double deviation, int value);
// A new signal holding one transition (value, time 0, deviation); unlinked. Null when
// memory is exhausted.
StimuliSignal* se_signal_new(const char* name, double deviation, int value);
// Frees a signal (unlinking it first) with its transitions; the pointer is cleared.
void se_signal_free(StimuliSignal*& signal);
// Appends a transition to a signal's ring (the caller keeps the time order). Null when
// memory is exhausted.
StimuliTransition* se_transition_append(StimuliSignal* signal, int value, double mean, double deviation);

int se_signal_count(const Stimuli* stimuli);
int se_transition_count(const StimuliSignal* signal);
StimuliSignal* se_first_signal(const Stimuli* stimuli);
StimuliSignal* se_next_signal(const StimuliSignal* signal);
StimuliTransition* se_first_transition(const StimuliSignal* signal);
StimuliTransition* se_last_transition(const StimuliSignal* signal);
StimuliTransition* se_next_transition(const StimuliTransition* transition);
StimuliTransition* se_prev_transition(const StimuliTransition* transition);

// True for a name that a signal may have: not empty, no blanks or control characters (it
// stands between blanks in the connection file).
bool se_signal_name_ok(const std::string& name);

// "0", "1", "X" or "Z" (value 0 to 3); "N" for anything else.
const char* se_value_text(int value);

// N: the larger of 25 and the largest signal row + 1.
double se_scroll_range(const Stimuli* stimuli);

// The first signal, in display order, whose band (N - row to N - row + 1) holds y; hidden
// signals are passed over when skip_hidden is set (the waveform area). Null when none.
StimuliSignal* se_find_signal_at(const Stimuli* stimuli, double y, bool skip_hidden);

// The transition nearest to a time: the first one later than the time and the one before
// it are compared, the later one taken only when strictly nearer; the last one when none
// is later; null for a signal without transitions.
StimuliTransition* se_find_transition_near(const StimuliSignal* signal, double time);

// The stimuli of a name in a list of stimuli, or null.
Stimuli* se_find_stimuli(RingNode* list, const char* name);
// The signal of a name in a stimuli, or null.
StimuliSignal* se_find_signal(const Stimuli* stimuli, const char* name);

// A picked time with the grid snap applied: with snap on and a pitch above 0 the nearer of
// the grid points around the time (the lower one on a tie), never below 0. Without snap the
// time as given.
double se_snap_time(double time, bool snap, double origin, double pitch);

// The maximum time that a stimuli needs: the given time (the stimuli's maximum time when
// time is negative), raised to the last transition + 10 ns of each signal whose last
// transition lies beyond it, and never less than the end of the displayed time window.
double se_max_time_needed(const Stimuli* stimuli, double time);
