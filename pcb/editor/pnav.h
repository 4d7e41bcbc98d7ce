// Navigation of the drawing view: the overview of the board with the window's frame, the
// zoom control, zoom by rectangle, pan by frame, the whole board, and the choice of the
// connections a redraw shows (CONNECTION "View", code 337).
//
// The two navigation forms sit below the menu column:
//   overview      NDC 0.8477..0.9961 x 0.048..0.168  (device pixels 867..1019 x 49..172): the
//                 board outline and the frame of the drawing window; a pick there starts
//                 pan by frame
//   zoom control  NDC 0.8477..0.9961 x 0.004..0.044  (pixels 867..1019 x 4..45): "ZOOM"
//                 left (pixels 872..933), "ALL" right (pixels 953..1014), both y 9..40
#pragma once

// Deletes and builds the two navigation forms again, and sets the drawing window to the
// whole board. The caller redraws.
void pui_fit_board_view();
// Deletes the navigation forms (nothing when none was built).
void pui_remove_navigation();

// Zoom by rectangle: "\nDigitize the first corner of rectangle bounding." and
// "\nDigitize the opposite corner." with a rubber band from the first corner; the rectangle
// becomes the drawing window and the board is redrawn. A zero-size rectangle rings the bell
// and leaves the window; an input outside the drawing view ends the zoom and is the event
// reader's next event.
void pui_zoom_rectangle();
// Pan by frame: a frame the size of the drawing window follows the cursor over the overview;
// a pick there centres the drawing window on it and redraws; any other input ends the pan
// and is the event reader's next event.
void pui_pan_by_frame();
// ALL: the whole board, redrawn.
void pui_show_whole_board();

// CONNECTION "View" (337): "\n0 = all, 1 = rats nested, 2 = auto routed : " until 0, 1, 2
// or an empty answer ("\n0, 1 or 2, please." otherwise); the choice is redrawn.
void pui_connection_view();

// The NDC boxes of the overview and of the ZOOM and ALL buttons.
void pui_navigation_boxes(double overview[4], double zoom[4], double all[4]);
