// The order and rows of a stimuli's signals: where the SIGNAL commands put new and moved
// signals, Pack, and which signals a pair of picks spans. Nothing here draws.
//
// A picked row r is the distance of a pick below the top of the signal stack, r = N - y
// (y of the signal areas, N the scroll range): a signal of row s occupies s - 1 < r < s.
#pragma once

#include <vector>

#include "simulation/stimedit/stimuli.h"

// The picked row of a point at y of the names or waveform area.
double se_picked_row(const Stimuli* stimuli, double y);
// A picked row rounded to an even row: 2 floor((r + 1) / 2), at least 2.
double se_even_row(double r);

// Add: links a new signal into the stimuli. With a position r: a first signal goes on the
// even row of r; otherwise it takes the row of the first signal whose row is greater than r
// and that signal and every later one move down 2 rows. Without a position, or with no
// signal below r: at the end, 2 rows below the last (row 2 for the first).
void se_place_new_signal(Stimuli* stimuli, StimuliSignal* signal, bool has_position, double r);

// Move: the signal (of the stimuli) goes to the even row T of r. When a signal stands in
// that row (T - 0.1 < row < T + 2) the moved one is linked in front of it, which with all
// later ones is renumbered T + 2, T + 4, ...; otherwise it is linked in front of the first
// signal below T, or at the end.
void se_move_signal_to(Stimuli* stimuli, StimuliSignal* signal, double r);

// Pack: rows 2, 4, 6, ... in display order. True when a row changed.
bool se_pack_signals(Stimuli* stimuli);

// After Add: when the last signal lies below the shown rows, the row window (y of the
// signal areas) that shows it at its lower edge, keeping the window's height; else the
// window as it is.
void se_row_window_after_add(const Stimuli* stimuli, double* first, double* last);

// The signals whose bands lie strictly between two picked rows (either order), in display
// order: the rectangles of Delete_grp, Move group and Copy group.
std::vector<StimuliSignal*> se_signals_between(const Stimuli* stimuli, double r1, double r2);
// The signals whose bands two picked rows (either order) touch, in display order: the
// signals of a counter or shift register, and of Shove group between its two picked signals.
std::vector<StimuliSignal*> se_signals_spanned(const Stimuli* stimuli, double r1, double r2);
