// Turning a pick into a board element: the element pick (pads, texts) and the line pick
// (tracks, ground planes, the board outline).
#pragma once

#include <cstdint>

#include "pcb/editor/pgeom.h"

enum PcbLayerScope : int {
    PCB_SCOPE_WORK = 0,     // only elements on the working layer
    PCB_SCOPE_ACTIVE = 1,   // elements on every active layer
};
// Pick request for any element (pads and texts first, then tracks and planes).
constexpr int PCB_PICK_ANY = 31;
// Line pick request for copper: a track or a ground plane that is no blocking area (word 13 = 1).
constexpr int PCB_PICK_COPPER = 32;

// Finds the element of the requested type at the picked point (rounded to whole mils) and
// leaves its first record in the record buffer. Type 4 asks for a pad-group member (a pad
// component or flat pack whose word 6 is negative); types 1, 5 and 8 go to the line pick
// with the record hint; PCB_PICK_ANY takes any element, and tries the line pick for tracks
// and planes when no pad or text is hit. Returns 1 when found: *index is the pad number
// (1-based) of a pad-like element, the vertex or segment number of a line element, 0 for a
// text; (*x, *y) the contact point (the pad's centre, the text's origin, the point on the
// line). Not found: 0, with the picked point rounded in (*x, *y) and *index 0.
int pcb_pick_element(int type, int32_t record_hint, int32_t* index, double* x, double* y,
                     double px, double py, PcbLayerScope scope);

// The first polyline of the working board's outline, read in the layout the editor uses for the
// board (the pair layout of old boards). False, with the line empty, when there is none.
bool pcb_editor_board_outline(PcbPolyline* line);

// The line pick: the board outline (type 8: header record 2 is left in the record buffer and
// the outline's first polyline measured with an aperture of 78), or a track (1), ground
// plane (5), either (PCB_PICK_ANY) or copper (PCB_PICK_COPPER) on the working layer or an active layer. A record hint
// -R tries element R first; a positive R is never taken. Candidates are tried with the
// tighter aperture first (a track's width, else the space tolerance), then with the wider
// one (twice the space tolerance plus half the width). Returns the vertex or segment number
// (hit->vertex tells which), 0 when nothing is hit. The element is left in the record buffer
// and the point on it in (*x, *y).
int pcmd_pick_line_element(int type, int32_t record_hint, double px, double py, double* x,
                           double* y, PcbLayerScope scope, PcbLineHit* hit = nullptr);
