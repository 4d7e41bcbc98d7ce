// The clearance test and the highlighting that goes with it, the layer checks of commands
// and the marker list of highlighted elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ring.h"
#include "pcb/editor/peditor.h"

// Results of the clearance test besides the type (0-7) of a conflicting element.
enum PcbSpaceResult : int {
    PGEO_SPACE_FREE = -1,
    PGEO_SPACE_OFF_BOARD = -8,
};
// Type filters with a meaning of their own.
enum PcbSpaceFilter : int {
    PGEO_FILTER_ANY = -1,       // a new element of any kind
    PGEO_FILTER_NEW_PAD = -2,   // a new pad, via or text: pad bands and pad groups are free
};
enum PcbSpaceMode : int {
    PGEO_SPACE_LAYER = 0,       // texts are tested with the other elements, by the working layer
    PGEO_SPACE_SIDE = 1,        // texts conflict by their side; the side argument gives it
};

// Tests the box (x1, y1)-(x2, y2) in mils against the elements of the working store with the
// space tolerance t of the working defaults.
//   A box leaving the board's extent (x1 or y1 below 0, x2 or y2 beyond the board size)
//   gives PGEO_SPACE_OFF_BOARD.
//   excluded: -R stops the walk at record R; a positive R skips that element.
//   type_filter 0 or more tests only elements of that type; see PcbSpaceFilter.
//   component: a text or flat pack near the box conflicts whatever its layer.
//   side (PcbViewSide) is the side tested in PGEO_SPACE_SIDE mode: layer 0 or 7.
// Erased elements, tracks and ground planes never conflict. An element is near when its box
// widened by t meets the box (equality counts); the box is the space-test box (words 14-17)
// of pad components and labelled edge connectors, else the bounding box. Pad rows are tested
// by bands along the element's edges: the box conflicts when its interval meets a band.
// Returns PGEO_SPACE_FREE, or the type of the first conflicting element, which is left in the
// record buffer.
int pgeo_space_test(int32_t excluded, int type_filter, int32_t x1, int32_t y1, int32_t x2,
                    int32_t y2, int component, PcbSpaceMode mode, PcbViewSide side);
// The same test with several elements left out (an element with its pad-group members or its
// double-sided partner): the walk stops at record `stop` (0: never) and skips the count
// records of excluded.
int pgeo_space_test_excluding(int32_t stop, const int32_t* excluded, size_t count, int type_filter, int32_t x1,
                              int32_t y1, int32_t x2, int32_t y2, int component, PcbSpaceMode mode, PcbViewSide side);

// pgeo_space_test through the editor's grid index of the working store's elements: the same
// result and the same element left in the record buffer, in time for the elements near the
// box rather than for the board. The index is built again when the store, its stamp or the
// board's size is not the one it was built for.
int pgeo_space_test_indexed(int32_t excluded, int type_filter, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, int component, PcbSpaceMode mode, PcbViewSide side);
// Keeps the index true across the storing of one element: stamp_before is the working store's
// stamp before it was stored, and the caller changed nothing the test looks at (an element's
// kind, box, layer or flags) besides storing it. An index not built at stamp_before is left
// to be built again.
void pgeo_space_index_added(int32_t record, uint64_t stamp_before);

// Draws the box as the single highlight box (replacing the previous one).
void pgeo_highlight_box(double x1, double y1, double x2, double y2);

// Refuses a command of an element type on the working layer: on a voltage layer (copper,
// not a track) "\nCommand disabled while Voltage layer selected"; on an inactive layer, or
// (not a track or plane) on a layer other than C, NC, or the silk screens for texts,
// "\nCommand disabled while working side/layer not active". 1 allowed, 0 refused.
int pgeo_check_command_layer(int type);
// "\nCommand disabled while working side/layer not active" when the working layer is not
// active. 1 allowed, 0 refused.
int pgeo_check_layer_active();

// Appends a marker to the list; 0 when memory is exhausted.
int pgeo_add_marker(RingNode* list, int segment, int32_t record);
// Deletes every marker's segment and frees the markers (the head stays).
void pgeo_clear_markers(RingNode* list);
