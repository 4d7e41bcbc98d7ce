// Building routes by hand: points digitised with a rubber band under the Line angle switch,
// junctions where a new route meets an existing one, and the pins a pick gathers.
#pragma once

#include "schematic/kernel/sdb.h"

// Puts a digitised page point where route points go: on the snap grid when one is set, else at
// the centre of its grid cell.
void sch_place_route_point(double* row, double* column);

// Moves (row, column) so that the line from (from_row, from_column) follows the Line angle
// switch of the status panel: ANY leaves it; 90 keeps the larger of the two offsets and takes
// the other coordinate from the start (the row offset on a tie); 45 turns the line to the
// nearest multiple of 45 degrees, keeping its length.
void sch_constrain_line_angle(double from_row, double from_column, double* row, double* column);

// Puts a digitised page point where route points go: on the snap grid of the working defaults
// when one is set, else at the centre of its grid cell.
void sch_place_route_point(double* row, double* column);

// Digitises a point while a rubber band runs from (from_row, from_column) to the cursor: a
// pick on the page view comes back snapped (the snap grid, else the centre of its grid cell)
// and constrained by the Line angle switch, with view set to the page view. Any other input
// returns with its view (a menu pick is left for the command loop). 1 for a page point, 0
// otherwise.
int sch_rubber_band_point(double from_row, double from_column, double* row, double* column, int* view);

// For each other leg of the leg's connection whose first point (and last point, unless that
// leg's state is 2) lies on the line p-q (within 0.5), not at p or q and not at a pin of the
// signal, inserts a copy of that point into the leg beside p (after p with after set, else
// before it). Legs in state 4 or 5 are left alone. 1 when a point was inserted.
int sch_split_line_at_leg_ends(Connection* connection, RouteLeg* leg, RoutePoint* p, RoutePoint* q, bool after);

// Digitises a route from a start page point, point after point, and adds it to the connection
// as one new leg (line type 1, state 3): a point at a pin of the signal takes the pin's exact
// end and ends the route; a point on a vertex or line of the connection ends it there, a
// junction point being inserted into the line met; a pick outside the page view ends it (a
// menu pick is left for the command loop). The start is matched the same way. The connection
// becomes manually routed (state 3). Returns the number of points of the new leg (0: none made).
int sch_build_route_legs(Connection* connection, double start_row, double start_column);

// Adds the pin and every pin of the same name (first PIN text) of its part to a list of pin
// references; each pin once. SDB_REF_PRESENT when the pin itself was on the list already.
SdbRefResult sdb_add_pin_with_namesakes(RingNode* list, PinInstance* pin);
