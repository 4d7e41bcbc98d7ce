// Shared services of commands that act on several parts, on a line item or on two signals:
// the outline drawn around a group of parts, the point-in-outline test, picking a polyline,
// copying texts and polylines, highlighting a signal's connections and merging two signals.
#pragma once

#include <cstdint>

#include "schematic/kernel/sdb.h"

struct SchGroupState {
    double pick_tolerance;            // the largest distance at which a vertex or line is hit
    double pick_tolerance_squared;
    int16_t highlighted_connections;  // connection segments shown highlighted
};
SchGroupState& sch_group_state();
// Pick tolerance 2.0, nothing highlighted.
void sch_group_reset();

enum SchGroupResult : int {
    SCH_GROUP_CANCELLED = 0,   // a menu pick (left for the command loop) or the end of input
    SCH_GROUP_EMPTY = 1,       // the outline encloses no part
    SCH_GROUP_PARTS = 2,
};
// The outline dialogue: "\nEnclose the group of symbols in a box." is shown and the user
// digitises the outline on the page view, each point rounded to whole grid units, with a
// rubber band from the last point; a point on the first one, or a pick outside the page view,
// closes it. Every placed part of the current page whose grid position lies inside appends a
// reference (ReferenceCell -> Placement) to result. An outline of fewer than three points
// encloses nothing. The echo lines are gone when it returns.
SchGroupResult sch_select_group(RingNode* result);

// 1 when the page point (x, y) lies inside the outline (a ring of Point, closed by repeating
// its first point), else 0: a winding test by quadrant steps, a point on a vertex's coordinate
// counting as on its lower side.
int sch_point_in_outline(RingNode* outline, double x, double y);

// Fixes the rubber band from (from_row, from_column) to (row, column) (page points) as a line
// in a new graphics segment listed on the scratch-segment list, and restarts the rubber band at
// the new point.
void sch_rubber_band_box(double from_row, double from_column, double row, double column);
// Deletes the segments of the scratch-segment list and empties it.
void sch_delete_scratch_segments();

// The polyline of the ring with a vertex or a line nearest to the page point within the pick
// tolerance (its vertices moved by the placement's grid position when a placement is given),
// or null; *index gets the vertex hit, or the nearer end vertex of the line hit (-1 on a miss).
// Lines shorter than the square root of 0.4 are hit only at their vertices.
Polyline* sch_pick_polyline_at(RingNode* polylines, double row, double column, int* index, const Placement* placement);
// sch_pick_polyline_at at the last input point (a pick on the page view).
Polyline* sch_pick_polyline(RingNode* polylines, int* index, const Placement* placement);

// A copy of a polyline (line type, width, points) or of a text (position, height, width,
// spacing, orientation, flags, string), appended to ring when one is given.
Polyline* sdb_copy_polyline(const Polyline* polyline, RingNode* ring);
Text* sdb_copy_text(const Text* text, RingNode* ring);

// Shows the drawn connections of the signal highlighted when its highlight bit (128) is set,
// else normal, and counts each in or out of the highlighted connections.
void sch_highlight_connection(Signal* signal);

// Joins signal `from` into `into` and frees it (from becomes null); nothing happens when both
// are the same. With with_connections, a connection of `from` on a page where `into` has none
// moves over; where both have one, from's is freed and into's is unrouted, to be routed again
// with the pins it gained. The pins of `from` move to into's pin list and, unless `into` is a
// bus, to the signal `into`. `into` is drawn with connection symbols when either was (and then
// loses its routes), becomes a member of from's bus when `from` was a bus member (a bus stays a
// bus), and is drawn again on the current page. A pin that `into` cannot list for want of
// memory is left on no signal.
void sdb_merge_signals(Signal* into, Signal*& from, bool with_connections);
