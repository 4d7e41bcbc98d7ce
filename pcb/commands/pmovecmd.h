// COMPONENT Move (203) and the moving routines that Place also uses for an element picked on
// the board: the element goes to a new place (and orientation), the tracks that end on its
// pads follow, and its label text shifts with it.
#pragma once

#include <cstdint>

// Pad components and vias (type 2 or 7), flat packs, edge connectors (with a double-sided
// partner), pad groups (with their members): each moves the element at record, digitised
// (with "Digitise by default" on, dragged with rubber bands from its tracks) or typed, space
// tested without the element itself, its members, partner and label text (a via or single pad
// with the type filter of a new pad). A refused space
// question positions it again; a Q, a pick in another view or ended input leaves it.
void pcmd_move_component(int32_t record, int type);
void pcmd_move_flatpack(int32_t record);
void pcmd_move_edge_connector(int32_t record);
void pcmd_move_pad_group(int32_t record);

// Moves the element at record, taken as the type (2, 3, 4, 6 or 7), to the reference point
// (x, y) in the quadrant as those routines move it, without asking and without the clearance
// test: its reference point is the one they take (pad 1 of a flat pack, else words 12-13).
void pcmd_move_element_to(int32_t record, int type, int32_t x, int32_t y, int quadrant);

// Shifts the label text of the element at record (word 24, a text naming the element) by
// (dx, dy) and redraws it.
void pcmd_move_attached_label(int32_t record, int32_t dx, int32_t dy);

// Moves the element picked at (x, y) of the drawing by its type with the routines above (a
// pad-group member stands for its group): "\nYou missed." when nothing is hit, `other` for an
// element of another type.
void pcmd_move_picked(double x, double y, const char* other);

// The handler of "Move" (203).
void pcmd_move();
