// The TRANSITION menu's commands that place, delete, inspect, change, move and copy
// transitions of the current stimuli (the generators are in gencmds.h). Transitions are
// picked on signals in the waveform area (hidden ones cannot be picked there); each
// command repeats until a pick in the menu area ends it.
#pragma once

// Toggle, High, Low, Tristate and Undefined (codes 401 to 405): a value at the picked time,
// snapped to the grid.
void se_set_transition_command();
// Delete_1: the transition nearest to the pick, not a signal's first one.
void se_delete_transition_command();
// Delete_all: every transition of the picked signal but the first.
void se_delete_all_command();
// Delete_grp: the transitions inside a rectangle of two corners.
void se_delete_group_command();
// Identify: shows the picked transition's values, time and deviation.
void se_identify_transition();
// Modify: the form "Transition" of the picked transition's value, mean time and deviation.
// Its rows lie at NDC (0.53, 0.66) down (see stimform.h).
void se_modify_transition_command();
// Move and Shove (codes 414, 415): the picked transition dragged to a new time.
void se_move_transition_command();
// Move group and Shove group (codes 417, 418), and Copy group (416).
void se_move_group_command();
void se_copy_group_command();
