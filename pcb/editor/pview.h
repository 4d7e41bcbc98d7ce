// The layout editor's views: the fixed views of the screen and the drawing window onto the
// board (zoom, pan, whole board, component or non-component side).
//
// Screen layout (NDC; the headless display is 1024 x 768 pixels, one NDC unit = 1023 pixels):
//   view 1  menu column       0.84375..1.0     x 0.171875..0.75
//   view 3  message strip     0.0..0.84375     x 0.65386..0.69630
//   view 4  drawing           0.0..0.84375     x 0.0625..0.65    (window: the drawing window)
//   view 20 status panel area 0.0..0.84375     x 0.0..0.59662    (the status panel's forms lie
//                                                                in its lower strip)
// Input priority: shown forms first, then views 1, 3, 4, 20. View 20 ranks below view 4, so a
// pick on the drawing is a drawing pick; the status panel itself is a form and so always takes
// the picks on its fields. View 5 is view 4 in display units (inches or millimetres) for the
// cursor position readout and never receives input.
#pragma once

#include "pcb/editor/peditor.h"

// Selects normalisation transformation n; clipping is on for the drawing view only.
void pui_select_view(int n);

// Sets the windows and viewports of the fixed views and their input priority, and view 4 to
// the whole board (or 1000 x 1000 mils while the board has no size). With a menu table
// installed, its item 0 (the title row) shows the first 16 characters of the banner.
void pui_setup_screen_views();

enum PuiWindowMode : int {
    PUI_WINDOW_KEEP = 0,        // the window becomes the drawing window (zoom, pan, redraws)
    PUI_WINDOW_TEMPORARY = 1,   // only view 4 is set (help pages); restore it afterwards
};
// Orders the corners, replaces an extent of 0 by 5.0, widens the window about its centre to
// the aspect of the viewport (null: the drawing viewport) and sets view 4 (x bounds exchanged
// on the non-component side) and the readout view. The caller redraws.
void pui_set_drawing_window(PuiWindowMode mode, double x1, double y1, double x2, double y2,
                            const float* viewport);
// Sets view 4 back to the drawing window (after help pages).
void pui_restore_drawing_window();
// The whole board: (0, 0)-(board width, board height).
void pui_set_whole_board_window();
// Centres the drawing window on (x, y), keeping its size, clamped so that it stays within 0
// and the board size (a window larger than the board is centred on the board).
void pui_centre_drawing_window(double x, double y);
// Switches the view side (PcbViewSide) and sets the drawing window again.
void pui_set_view_side(PcbViewSide side);

// Switches the cursor position readout on (origin and position of the XY monitor, board
// coordinates in the display unit) or off, as the XY monitor says. Called again after the
// display unit changed, it rescales the readout.
void pui_apply_readout();
