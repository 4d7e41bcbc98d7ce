// The UTILITIES menu (times measured and shown, the time display and its origin) and the
// GRID menu (pitch and origin of the grid).
#pragma once

// Measure time, Show time, Timedsply_ON, OFF and Time_origin (codes 501 to 505).
void se_utilities();
// Pitch: the current stimuli's grid pitch typed (0 or less: no grid and no snapping).
void se_grid_pitch();
// Align: the grid origin at a picked transition or time, or typed after a pick in the
// message area.
void se_grid_align();

// The time display over the waveforms: a dashed line at the time origin and a tick every
// step of the time-window scale counted from the origin along the top of the waveform area,
// every tenth one longer (exclusive-or, in its own segment).
void se_draw_time_display();
