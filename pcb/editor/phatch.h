// Hatching of ground planes: horizontal lines every 100 mils across the copper of a plane,
// its holes left out; with an outside fill, across the area between the board outline and
// the plane outline.
#pragma once

#include <cstdint>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"

constexpr int PCB_HATCH_CROSSINGS = 100;   // crossings one scan line can hold
constexpr int32_t PCB_HATCH_STEP = 100;     // mils between scan lines

enum PcbHatchResult : int {
    PCB_HATCH_DONE = 0,
    PCB_HATCH_FULL = 1,   // a scan line had more crossings than the list holds
};

// Receives one hatch line at height y from x1 to x2.
using PcbHatchEmit = void (*)(int32_t y, int32_t x1, int32_t x2, void* context);

// Adds the crossing of the edge (x1, y1)-(x2, y2) with the scan line y to the ascending list
// of *count crossings. An end point lying on the line counts as one unit above it, so a
// vertex is counted once. Returns 0 when the list is full (nothing added), else 1.
int pcmd_add_edge_crossing(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y,
                           int32_t* list, int* count);

// Hatches the ground plane at record. The scan range is the plane's y range clipped to
// window_y1..window_y2 (an outside fill, word 12 bit 0: the window's y range), its ends
// rounded to multiples of 100. Each scan line collects the crossings of the board outline's
// first polyline (outside fill only), of the plane's outline and of the outlines of its holes
// (the word 26 chain, walked with walk), and the stretches between crossings 1-2, 3-4, ... go
// to emit. Outline vertices are taken as closed polygons of word 11 (low byte) vertices, x by
// absolute value. Nothing else is changed: a full list is only reported.
int pcmd_draw_hatch(const WordStore* s, int32_t record, const PcbBoardDrawing& board,
                    double window_y1, double window_y2, PcbGroupWalk* walk, PcbHatchEmit emit,
                    void* context);
