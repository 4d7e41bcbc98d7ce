// Automatic routing of connections: orthogonal wires found on the routing grid map of the
// current page (gridmap.h), joining a connection's pins pairwise, leading it to its page
// references in the margins or to a free place for its name, and marking the cells used.
//
// Page points are (row, column) as everywhere in the editor; the cell of a point is the whole
// row and column under it (gridmap.h). Wires run through cell centres; a leg ends at the exact
// connection end of the pin it reaches.
//
// Decisions where the routing rules leave things open:
// - route points with equal column coordinates are ordered by their distance in rows from the
//   first point of the list (the point with the smallest column, the lowest of those), the
//   lower row first on a tie, so that a column of pins is joined outward from the root;
// - when an end path finds no rows for its texts, its dotted leg goes along the start's own
//   row to the margin or identity column, and the texts are placed in that row;
// - a path's corners lie on free cells only: a corner on another connection's wire would join
//   the two nets on the drawing;
// - a previous target exists only once a pair has been routed (no pair starts at row 0,
//   column 0 before that), and the last leg of a connection ends by the kind of its path
//   (a pin, a margin, the identity), also when an end path before it failed.
#pragma once

#include "schematic/kernel/sdb.h"

// Line types of the legs made here, and the byte bit of bus legs (drawn with junction dots).
constexpr int SCH_LEG_SOLID = 1;     // a routed wire
constexpr int SCH_LEG_DASHED = 2;    // the wire to the identity text of a connection without references
constexpr int SCH_LEG_DOTTED = 3;    // the straight line of a pair left unrouted
constexpr int SCH_LEG_BUS = 16;

// The routing mode of the editor: connections are routed automatically only in AUTOMATIC
// mode with a grid map (the mode the editor starts in).
enum SchRoutingMode : int {
    SCH_ROUTING_OFF = 0,
    SCH_ROUTING_AUTOMATIC = 1,
    SCH_ROUTING_MANUAL = 2,
};
SchRoutingMode sch_routing_mode();
void sch_set_routing_mode(SchRoutingMode mode);

// Sorts a ring of RoutePoint (page points) by ascending column coordinate; equal columns as
// decided above.
void sch_sort_route_points(RingNode* points);
// Fills the first route scratch list with one RoutePoint per pin of the connection's signal on
// the connection's page (the pin's exact connection end, attached to the pin), sorted. Returns
// the number of points.
int sch_collect_route_points(const Connection* connection);
// Frees the points of the first route scratch list.
void sch_clear_route_points();

// Routes a connection of the current page from the sorted points of the first route scratch
// list (a point's direction is its pin's, sch_pin_direction; a point without pin has none) and
// the page's reference-text lists (sch_make_page_references). Does nothing without a grid map.
// Clears the connection's routing state (0: automatic), appends the new route legs, sets the
// identity text position, hands the placed reference texts to the connection (the lists are
// left empty) and leaves the cells marked in the map. A signal drawn with connection symbols
// gets code 2 in the free end cell of each pin instead ("\nCan't draw conn. symbol for: %s"
// on the prompt line for a cell taken by anything but such a symbol) and no wires.
void sch_route_connection(Connection* connection);
