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
// NEW_flatpack: the outline box centred on the placed point; word 25 holds the quadrant in bits
// 0-1 and the pin 1 offset (0 to the pin count) from bit 2.
#pragma once

#include <cstdint>

// Pin counts the forms accept: the pin 1 offset of a flat pack, four times the count plus the
// quadrant, must fit word 25 (15 bits), and so do the counts of every footprint.
constexpr int32_t PCMD_MAX_PINS = 8191;

// The handler of NEW_pad-1, -2 and -n: the current item's code chooses the variant.
void pcmd_new_pad();
// The handler of NEW_flatpack.
void pcmd_new_flatpack();

// NEW_pad-n's standard counts: 4, 6, 8, 14, 16, 18, 20, 22, 24, 28, 40, 48, 64. For one of them
// sets the pitch and row distance it comes with (pitch 100, 200 for 4 pins; rows 300 below 22
// pins, 400 for 22, 900 for 48 and 64, 600 otherwise) and returns 1; 0 for any other count.
int pcmd_standard_pad_layout(int32_t pins, int32_t* pitch, int32_t* row);
