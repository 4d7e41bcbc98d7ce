// The SIGNAL menu's commands: add, delete, move, rename, pack, hide and show signals of the
// current stimuli, and set a signal's standard deviation. Signals are picked in the names
// area; each command repeats until a pick in the menu area ends it.
#pragma once

// Add: a pick in the names area gives the position (the message area: the end), then the
// names typed, separated by blanks.
void se_add_signal();
// Delete: the picked signal with its transitions.
void se_delete_signal();
// Move: the picked signal to the row of a second pick in the names area.
void se_move_signal();
// Rename: a new name for the picked signal.
void se_rename_signal();
// Pack: rows 2, 4, 6, ...; no pick.
void se_pack_signals_command();
// Hide and Display: a signal's waveform hidden or shown again (not a modification).
void se_hide_signal();
void se_display_signal();
// St. dev.: a signal's standard deviation (any real), optionally for all its transitions.
void se_signal_deviation();
