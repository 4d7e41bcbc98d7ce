// The stimuli editor's input routine, its control panel and the changes of the time and
// row windows that picks make.
#pragma once

struct Stimuli;

// Reads inputs until one that is not served here: picks on the control panel, the label
// lines, the overview axis (dragging the window mark), the time-window scale (zoom), the
// scroll strip, the signal marks (the splitter) and middle-button picks in the waveform
// area are handled and the next input read; while se_editor().pass_time_axes is set, picks
// on the overview axis and the scale are returned instead. On entry *view, *x, *y give the cursor's
// start (a negative view: none); on return the input's area and point, where x of the
// waveforms, the scale and the overview axis is the time in ns. Returns the key ('1', '2',
// '3' for the mouse buttons), or 0 when the input was cancelled (a closed display).
int se_read_input(int* view, double* x, double* y);

// Makes and shows the control panel (once; later calls show it again).
void se_make_panel();
// The snap and grid fields show the editor's flags.
void se_update_panel();

// Sets the current stimuli's time window (ordered, inside 0 to its maximum time, at least
// 1 ns wide) or row window (inside 0 to N). Nothing is drawn.
void se_set_time_window(double start, double end);
void se_set_row_window(double first, double last);

// Rubber-band zoom: the first pick chooses the overview axis, the scale, the scroll strip
// or the waveform area (any other rings the bell and ends it), the second gives the span.
void se_zoom();

// Raises or lowers a stimuli's maximum time to what it needs (se_max_time_needed with the
// time, or with its own maximum time for a negative time). When the maximum time of the
// current stimuli changes, the overview axis is drawn again. 1 when it changed, else 0.
int se_adjust_max_time(Stimuli* stimuli, double time);
