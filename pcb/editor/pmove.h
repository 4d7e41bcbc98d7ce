// Moving what lies on the board: a vertex of a track with the tracks tied to it, an element
// with the elements of its group chain, and the highlight marks of track segments that are
// redrawn on the way.
#pragma once

#include <cstdint>

// What pgeo_update_highlight_marks does with the segment's mark.
enum PgeoHighlight : int {
    PGEO_HIGHLIGHT_PEN = 0,      // prepare the pen that erases the segment as drawn
    PGEO_HIGHLIGHT_REMOVE = 1,   // the segment loses its mark
};
// Keeps the highlight marks of a track or ground plane (the ring its words 25-26 or 29-30
// name) in step with segment `segment` about to be redrawn. When the segment is marked:
// PGEO_HIGHLIGHT_REMOVE unlinks it, PGEO_HIGHLIGHT_PEN sets the line width 3.0 at which
// marked segments are drawn. A ring left empty is freed and the two words cleared.
// PGEO_HIGHLIGHT_PEN finally sets the line colour to the background. Other element types
// are left alone; the record buffer is as before.
void pgeo_update_highlight_marks(int32_t record, int32_t segment, PgeoHighlight mode);

// Moves one vertex of the track at record to (x, y): vertex segment - 1 (0-based) for end 0,
// vertex `segment` for any other end (a segment of 0 counts as 1). The vertex keeps its
// junction mark (a negative stored x). On an active layer the segments at the vertex are
// erased before (at their highlight width) and drawn after in the layer colour, losing their
// highlight marks; the bounding box is recomputed. When the vertex carries a junction mark,
// the ends of other tracks tied to this track there follow: an end at the vertex (its index
// the vertex's) goes to (x, y), an end on one of the two segments at the vertex goes to the
// point of that segment nearest to it; a vertex moves once, however the tracks are tied. The
// record buffer is as before.
void pcmd_tie_to_track(int32_t record, int end, int32_t segment, int32_t x, int32_t y);

// Moves, turns and mirrors the element at record and every element of its group chain: each
// point (a vertex's sign mark set aside) relative to the old origin has its x multiplied by
// mirror, is turned by new_quadrant - old_quadrant quarter turns, has its x multiplied by
// mirror again and is placed relative to the new origin. Boxes (words 2-5, the space-test
// box 14-17 of components, edge connectors and vias; those words are other data on flat packs
// and pad groups and stay) are rewritten in order, origins (words 12-13) and quadrants (word
// 25 bits 0-1) follow. With mirror 1 and equal quadrants it is a plain move. When the record
// buffer holds one of the elements it is read again. Drawing and the ends of attached tracks
// are the caller's.
void pgeo_transform_element_group(int32_t record, int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y,
                                  int new_quadrant, int old_quadrant, int mirror);
// A box (x1, y1, x2, y2) moved as pgeo_transform_element_group moves the points of an element,
// its corners put in order.
void pgeo_transform_box(const int32_t in[4], int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y,
                        int new_quadrant, int old_quadrant, int mirror, int32_t out[4]);
