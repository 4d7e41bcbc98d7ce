// Pad geometry: where the pads of components, vias, edge connectors, flat packs and pad
// groups lie on the board, and on which copper side.
//
// Quarter turns: quadrant q turns (x, y) to (x cos - y sin, x sin + y cos) with
// (cos, sin) = (1, 0), (0, 1), (-1, 0), (0, -1) for q = 0, 1, 2, 3.
#pragma once

#include <cstdint>

#include "pcb/board/wordstore.h"

// Turns (x, y) by quadrant q (its low two bits).
void pcb_turn_quadrant(int32_t x, int32_t y, int q, int32_t* out_x, int32_t* out_y);

// Board position of pad i (1-based) of the element whose first record is in words
// (words 0-31, sign-extended or not), taken as the given type: 2 and 7 pad rows, 3
// edge-connector contacts, 6 flat-pack pads. Returns 1, or 0 with the outputs unchanged
// for any other type. Pad groups need the store: see pcb_pad_position.
int pcb_pad_position_words(const int32_t* words, int type, int32_t pad, int32_t* x,
                           int32_t* y);

// Board position of pad i of the element in the store's record buffer, taken as type.
// A pad group (type 4) positions the pad as a pad of the member that holds it; a pad the
// group does not have leaves the outputs unchanged. Returns 1 when a position was set.
int pcb_pad_position(WordStore* s, int type, int32_t pad, int32_t* x, int32_t* y);
// The same for the element at a record, without touching the record buffer.
int pcb_pad_position_at(const WordStore* s, int32_t record, int type, int32_t pad,
                        int32_t* x, int32_t* y);

// The copper layer of a pad, 0 or 7, from word 10 (d) of the element at record. Edge
// connector (type 3) of connector type m = d / 2: m 0 gives 7 when d bit 0 is set, m 1
// gives 0 for odd pads and 7 for even ones, m 2 and 3 give 0 up to n / 2 (n = word 11)
// and 7 beyond, other m give 0. Every other type: 7 when d bit 0 is set, else 0.
int pcb_pad_side(const WordStore* s, int32_t record, int type, int32_t pad);

// Finds the member of the pad group at group_record that holds pad *pad_number,
// following the members through word 26: sets *member_record and *member_pad (the pad's
// number within the member) and returns 1. A pad the group does not have sets
// *pad_number to -1 and returns 0.
int ws_locate_pad_record(const WordStore* s, int32_t group_record, int32_t* member_record,
                         int32_t* member_pad, int32_t* pad_number);
