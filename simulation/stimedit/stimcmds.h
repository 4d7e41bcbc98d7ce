// The STIMULI menu's commands that choose, create, copy, rename and delete whole stimuli
// (Load and the saves are in files.h). While they wait for a choice they show the list of
// the stimuli in a list window over the waveform area, one line per stimuli ('*' before the
// current one, a blank before the others).
//
// The list's upper left corner lies at NDC (0.14, 0.66); each line is 0.025 high and its
// characters 0.01 wide, so line k (from 0 at the top) is picked at NDC (0.16,
// 0.645 - 0.025 (k + 0.5)), device pixels (164, 647 - 25.6 k). Up to 12 lines are shown;
// a longer list gets a scroll field at its right.
#pragma once

// Select: the list with "<-QUIT->" and "BRAND NEW" first; a line makes that stimuli
// current; BRAND NEW asks a name for a new, empty stimuli.
void se_select_stimuli();
// Copy: asks the name of a copy of the current stimuli, which becomes current.
void se_copy_stimuli();
// Delete: deletes the stimuli picked in the list or named after a pick in the message area;
// the current one is refused.
void se_delete_stimuli();
// Rename: a new name for a stimuli (the only one, or one picked or named).
void se_rename_stimuli();
