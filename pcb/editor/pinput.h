// Typed coordinates and values, interactive placement of a box, and the XY monitor commands
// of the MEASURE menu.
#pragma once

#include <cstdint>

// "\nCoordinates (x, y) = ": reads "x, y" or "x y" in the display unit and returns 1 with
// the point in mils. Answers that are not two numbers, not finite, or outside the 16-bit
// range of board coordinates get "\nTyping error. Syntax: <x-coord>, <y-coord>" and the
// question again. 0 for an empty answer (or ended input).
int pcb_read_coordinates(double* x, double* y);

// One number and nothing else, as "%lf" reads it: false for anything else, NaN and the
// infinities included.
bool pui_parse_real(const char* text, double* value);

// Reads a length in the display unit after the prompt, within limits given in board units
// (mils). The answer must be one finite number ("\nIllegal value." otherwise) between the
// limits turned into the display unit ("\nSorry, must be between %lf and %lf" otherwise; the
// limits themselves, as shown with six decimals, are accepted); the question is repeated
// until it is. Returns 1 with *value the answer in board units (within the limits), or 0 for
// an empty answer or ended input (*value unchanged).
int pui_edit_value(double* value, double minimum, double maximum, const char* prompt);

// Reads a whole number within limits after the prompt: "\nIllegal value." for anything else
// ("bad" replaces that message when not null), "\nSorry, must be between %ld and %ld" for a
// number outside. Returns 1 with *value set, 0 for an empty answer or ended input.
int pui_edit_integer(int32_t* value, int32_t minimum, int32_t maximum, const char* prompt, const char* bad);

// Interactive placement of a box given for an element in start_quadrant at the reference
// point (*ref_x, *ref_y): the box follows the cursor in the drawing view, turned by the
// current quadrant (at first *quadrant) and its x multiplied by mirror (1, or -1 on the
// non-component side's silk screen). Points are snapped to the grid except while a SILK
// SCREEN command (codes 900-999) runs. The key '2' turns the box a quarter and makes the
// point the last reference point; '1' accepts; without follow every event in the drawing
// view accepts (after the turn of a '2'). The key '2' outside the drawing view rings the
// bell. On acceptance (1): the reference point is the point, box the placed box ordered
// (x1 <= x2, y1 <= y2) and *quadrant the final quadrant. An event in another view ends the
// placement with the outputs unchanged (0); the event stays the current event.
int pcb_digitise_placement(double* ref_x, double* ref_y, int32_t box[4], int* quadrant,
                           int start_quadrant, int mirror, int follow, int start_at_last);

// Drags the element of the record buffer (component, via, edge connector, flat pack or pad
// group) with its group chain. The box is given placed at (*x, *y) in *quadrant and mirrored
// by mirror (1, or -1). The element is taken off the screen; its box follows the cursor with
// rubber bands from the tracks tied to its pads (from each track's next vertex). Points are
// snapped to the grid except while a SILK SCREEN command (codes 900-999) runs. The key '2'
// in the drawing view turns the element a quarter (not a via), outside it rings the bell; a
// pick in the drawing view places it. Returns 1 with (*x, *y) the new origin, box the box
// turned by the final quadrant, mirrored and placed there, and *quadrant the final quadrant;
// 0 when an event in another view (left for the caller) or ended input stops the drag: the
// references stay and the element is drawn again where it was. Storing, the clearance test
// and the track ends are the caller's.
int pgeo_drag_element(double* x, double* y, int32_t box[4], int* quadrant, int mirror);

// The handler of the XY monitor items: 604 XY_Monitor toggles the cursor position readout,
// 605 ON and 606 OFF switch it ("\nDigital display of input cursor %s"); 607 XY_origin and
// 608 XY_display (only while it is on: "\nThis command disabled because monitor is OFF.")
// take one pick in the drawing view for the readout's origin or its place; a pick in the
// menu column is passed to the command loop.
void pui_xy_monitor();
