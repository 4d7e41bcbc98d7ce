// COMPONENT NEW_pad-1, -2, -n (220-222) and NEW_flatpack (223): footprints made on the board
// from a form of their dimensions, without a library symbol.
//
// Each asks "\nComponent label = " (at most 6 characters, upper-cased; a label on the board, or
// of a netlist component whose type has a footprint, is refused; an unplaced netlist component
// without one may be linked, and then counts as placed), shows the form (OK goes on, QUIT or a
// menu pick ends), positions the outline as Place does and stores the element.
//
// NEW_pad: the body box is the extent of the pad centres widened on every side by half the
// largest of the land, the hole and (with oval pads) the oval length. Word 9 is half the land
// diameter, rounded (0 for no land, never -1: the pads always take connections); word 26 is
// the oval length while oval pads are on, else 0.
//
// NEW_edgeconnector: the connector is placed on a horizontal or vertical edge of the board
// outline, its contacts running along the edge and reaching into the board; a double-sided
// connector of type 0 is two elements, one per side, with labels of their own. The second
// label is repeated while empty and refused when a board element or netlist component carries
// it; when the input ends there, the first element is erased again.
//
// NEW_flatpack: the outline box centred on the placed point; word 25 holds the quadrant in bits
// 0-1 and the pin 1 offset (0 to the pin count) from bit 2.
#pragma once

#include <cstdint>

#include "pcb/board/board.h"

// Pin counts the forms accept: the pin 1 offset of a flat pack, four times the count plus the
// quadrant, must fit word 25 (15 bits), and so do the counts of every footprint.
constexpr int32_t PCMD_MAX_PINS = 8191;

// The handler of NEW_pad-1, -2 and -n: the current item's code chooses the variant.
void pcmd_new_pad();
// The handler of NEW_flatpack.
void pcmd_new_flatpack();
// The handler of NEW_edgeconnector.
void pcmd_new_edge_connector();

// The contact opposite an edge connector's polarising key (1..n) for the connector types 1-3:
// type 1 the other contact of the key's pair (key + 1 for an odd key, key - 1 for an even one),
// type 2 n - key + 1, type 3 key + n / 2 (key - n / 2 beyond n / 2). 0 for type 0, for a key
// outside 1..n, and where no contact lies opposite (an odd n: type 1 key n, type 2 the middle
// contact, type 3 key n).
int32_t pcmd_edge_key_partner(int type, int32_t n, int32_t key);
// The side of the board a connector at (x, y) on an outline edge sits on, as an orientation
// quadrant (0 bottom, 1 right, 2 top, 3 left edge), by the parity of the outline's crossings
// with a ray from the point away from the board's inside: towards -x from a vertical edge,
// towards -y from a horizontal one. Edges are counted half-open at their ends.
int pcmd_edge_side(const PcbPoint* outline, int32_t count, int32_t x, int32_t y, bool vertical);

// NEW_pad-n's standard counts: 4, 6, 8, 14, 16, 18, 20, 22, 24, 28, 40, 48, 64. For one of them
// sets the pitch and row distance it comes with (pitch 100, 200 for 4 pins; rows 300 below 22
// pins, 400 for 22, 900 for 48 and 64, 600 otherwise) and returns 1; 0 for any other count.
int pcmd_standard_pad_layout(int32_t pins, int32_t* pitch, int32_t* row);
