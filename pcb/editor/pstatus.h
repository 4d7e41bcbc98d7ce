// The status panel below the drawing: "VIEW" (the layer form), "From" (view side), "Work"
// (working layer), "Snap", "Grid" and "Line angle", and the layer form that "VIEW" opens.
//
// The panel is a form in the lower strip of view 20, NDC 0..0.84375 x 0..0.0548 (device
// pixels 0..863 x 0..56 on the 1024 x 768 display). Its form units are 100 across and 6.5 up,
// 8.63 pixels each; every field spans y 1.0..5.5 (pixels 9..47):
//   VIEW        x  1..9    (pixels   9..77)
//   From        x 18..23   (pixels 155..198)   "C" or "N" in that side's layer colour
//   Work        x 32..39   (pixels 276..336)   the working layer's name
//   Snap        x 48..54   (pixels 414..466)   "On" / "Off"
//   Grid        x 63..69   (pixels 544..595)   "On" / "Off"
//   Line angle  x 86..93   (pixels 742..802)   "ANY", "90", "45"
// The layer form lies over the lower left of the drawing (NDC 0.004..0.254 x 0.07..0.37): one
// field per layer, 2.6 form units high, "Layer C side" at the top, "OK" at the bottom; see
// pui_layer_form_field_box.
#pragma once

#include "pcb/editor/peditor.h"

// Builds the status panel (a panel built before is deleted first) and shows it.
void pui_build_status_panel();
// Deletes the panel and the layer form (nothing when none was built).
void pui_remove_status_panel();
// Writes the settings into the panel's fields.
void pui_refresh_status_panel();

// The panel's actions, run by its fields.
void pui_toggle_view_side();      // "From": C <-> N, the window mirrored, the board redrawn
void pui_choose_work_layer();     // "Work": a list of the layers; the choice becomes the working layer
void pui_toggle_snap();           // "Snap"
void pui_toggle_grid();           // "Grid": on draws the dots, off redraws the board without them
void pui_cycle_line_angle();      // "Line angle": ANY, 90, 45, ANY ...
// "VIEW": shows the layer form and reads events until an input outside it. A pick on a
// layer's field toggles the layer, the key '2' on it steps its colour (15 wraps to 0). The
// form then closes and the board is redrawn; any other input closes it and is the next
// event pui_read_event returns.
void pui_layer_form();
// The layout editor's form reader: the locator with "BUSY" hidden, the event kept as the menus'
// last one; a pick in the open layer form is answered by its field and the field's result
// returned in *form_result (-2: the form's close). A cancelled input sets the abort flag.
int pui_read_form_event(int* view, double* x, double* y, int* form_result);

// The NDC box of the layer form's field for layer 0-9, or for "OK" (layer 10).
void pui_layer_form_field_box(int layer, double box[4]);

// Texts of the panel's fields, for tests: the "From", "Work", "Snap", "Grid" and "Line angle"
// values in that order (index 0-4).
const char* pui_status_field_text(int index);
