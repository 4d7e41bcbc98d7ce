// Services of the stimuli editor's commands: the pick loop's reading of one pick, drags of a
// time along a signal, and what a command does after it changed the stimuli.
#pragma once

struct Stimuli;
struct StimuliSignal;

// One pick as a command sees it: the area (a number of SeArea, or a form's transformation),
// the key ('1', '2', '3') and the point; x is the time (ns) in the time areas. line: the pick
// was in the dialogue window, where it says that the user will type the answer instead.
struct SePick {
    int area;
    int key;
    double x, y;
    bool line = false;
};

// Shows the prompt in the dialogue window (no bell) and reads inputs through the input
// routine until a pick: keys ring the bell. A pick in the menu area ends the command: the
// dialogue window is cleared and the pick left for the command loop. With time_axes, picks on
// the overview axis and the time-window scale come back too. False when the command ends
// (a menu pick, or the end of input), else true with the pick.
bool se_pick(const char* prompt, SePick* pick, bool time_axes = false);

// Drags a vertical mark one row high at a time on the signal's band with the cursor until a
// pick: true with the time picked in the waveform area (snapped to the grid). A pick in the
// menu area ends the command as in se_pick (false); other picks ring the bell.
bool se_drag_time(const StimuliSignal* signal, double time, double* picked);

// The command code of the menu item that runs (0 when none).
int se_command_code();

// The picked time snapped with the editor's snap flag and the current stimuli's grid.
double se_snapped(double time);

// After a change of the current stimuli's transitions: the waveforms drawn again (the grid
// over them), the maximum time adjusted (when adjust is set) and the stimuli marked as
// modified.
void se_transitions_changed(bool adjust);
// After a change of its signals (rows, names, order): every view drawn again, the stimuli
// marked as modified when modified is set.
void se_signals_changed(bool modified);
