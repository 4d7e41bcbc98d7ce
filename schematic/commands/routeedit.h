// Operations on the routes and texts of connections under the CONNECTION commands: forcing
// the side of the page references, removing a route line, moving route vertices, lines and
// identity texts, identity copies and page references. The handlers pick; these change.
//
// Page points are (row, column). Every operation works on connections of the current page
// and marks the design modified when it changes something.
#pragma once

#include <vector>

#include "schematic/kernel/sdb.h"

// The results of the route edits; scmd_route_edit_message gives the refusal's text.
enum SchRouteEdit : int {
    SCH_EDIT_DONE = 0,
    SCH_EDIT_OFF_SHEET = 1,       // "\nYou must put it somewhere on the sheet."
    SCH_EDIT_OVER_OTHER = 2,      // "\nPlease, don't put it over another connection."
    SCH_EDIT_ON_OTHER = 3,        // "\nPlease, don't put it on another connection." (Move-line)
    SCH_EDIT_ON_DASHED = 4,       // "\nPlease, don't put it on a dashed line."
    SCH_EDIT_LEFT_MARGIN = 5,     // "\nYou must put it somewhere in the left margin."
    SCH_EDIT_RIGHT_MARGIN = 6,    // "\nYou must put it somewhere in the right margin."
    SCH_EDIT_SLANTED = 7,         // "\nSorry, Move line can't handle slanted lines."
};
// The dialogue message of a refusal ("" for SCH_EDIT_DONE).
const char* scmd_route_edit_message(SchRouteEdit result);

// True when the page point lies in a grid cell of the current page (rows 1..R, columns 0..C).
bool scmd_on_sheet(double row, double column);
// The centre of the grid cell under a page point (integer parts + 0.5).
void scmd_cell_centre(double* row, double* column);

// A line of a route: the leg and the first of the two points that bound it.
struct SchRouteLine {
    Connection* connection;
    RouteLeg* leg;
    RoutePoint* from;   // the line runs from this point to the next of the leg
};
// The first route line of a connection of the current page (only that one when given) that
// passes the page point within the route tolerance; connection null for none.
SchRouteLine scmd_find_route_line(Connection* only, double row, double column);

// Forces the page references of a connection to a margin (SchMarginMode: the left, the right,
// inside) or releases them (free): the connection is unrouted, the grid map rebuilt and the
// signal routed again; its routing state becomes 2 (forced). False without a grid map.
bool scmd_force_margin(Connection* connection, int margin);

// Takes one line out of its leg (CONNECTION Unroute-1): a two-point leg goes, an end line
// shortens its leg, an inner line splits the leg in two. The grid map is rebuilt and the
// connection redrawn.
void scmd_remove_route_line(const SchRouteLine& line);

// Moves the route points (all at one vertex of the connection) to the centre of the cell
// under (row, column) (Move-point): refused off the sheet, over another connection's route
// or on a dashed leg of this one. The lines meeting there stretch, the connection becomes
// manually routed and points left between two neighbours on one straight line go.
SchRouteEdit scmd_move_route_points(Connection* connection, const std::vector<RoutePoint*>& points, double row,
                                    double column);
// Moves the connection's identity text (cell null) or an added name position to (row,
// column): a connection forced to a margin keeps it in that margin; any text stays on the sheet.
SchRouteEdit scmd_move_identity(Connection* connection, Point* cell, double row, double column);
// Moves a horizontal or vertical line parallel to itself through the cell centre under (row,
// column) (Move-line); its neighbour lines stretch, and where the line ended a leg a new
// corner keeps that end in place. Refusals as Move-point, and slanted lines.
SchRouteEdit scmd_move_route_line(const SchRouteLine& line, double row, double column);
// Inserts a vertex into the line at the point of it nearest to (row, column) (Make-point) and
// returns it (null without memory).
RoutePoint* scmd_make_route_point(const SchRouteLine& line, double row, double column);
// Removes every point of the connection's legs of more than two points that lies between its
// two neighbours on one horizontal or vertical line.
void scmd_drop_straight_points(Connection* connection);

// Identity ON/OFF: switched on, the identity goes to (row, column) and that place forces the
// margin (column <= M + 0.5 left, >= C - M - 0.5 right, else inside), the page references are
// rebuilt; switched off, the added name positions go. The connection is redrawn.
void scmd_identity_on(Connection* connection, double row, double column);
void scmd_identity_off(Connection* connection);
// Name-add: a further copy of the identity at (row, column). False ("\n%s has identity OFF.
// Can't make more copies of the identity." shown) when the identity is off and the signal is
// no bus member.
bool scmd_add_identity_copy(Connection* connection, double row, double column);
// Name-erase: removes an added name position and redraws the connection.
void scmd_erase_identity_copy(Connection* connection, Point*& cell);
// Takes back a copy of the identity that Name-add made and the user never placed: it stood at
// the page's corner while its place was asked, over the sheet's frame, so the page is drawn
// again where it lay. The design state goes back to design_state, the one before the copy was
// added: a name never placed changed nothing.
void scmd_drop_unplaced_identity_copy(Connection* connection, Point*& cell, int16_t design_state);

// Pageref-ON/-OFF: clears (on) or sets the signal's references-off bit and rebuilds the page
// references of its connections on every page of its level; the current page's is redrawn.
void scmd_set_page_references(Level* level, Signal* signal, bool on);
// Fix references: rebuilds the page references of every connection of the level.
void scmd_fix_references(Level* level);

// ---- Clean-up -----------------------------------------------------------------------------

// The results of scmd_clean_up_route.
enum SchCleanUp : int {
    SCH_CLEANUP_DONE = 0,       // the route was rebuilt (legs that could not be improved kept)
    SCH_CLEANUP_SLANTED = 1,    // "\n%s is not orthogonal. Sorry, can't clean up."
};
// Rebuilds the route of a connection of the current page (CONNECTION Clean-up) leg by leg:
// the connection's own lines are taken out of the grid map and each wire leg is walked anew
// from its first end point to its other one through the map, along rows and columns, turning
// at free cells, crossing other wires only at right angles. A new leg replaces the old one
// when it has fewer points, or as many and is shorter; legs of buses' stubs, legs another leg
// of the connection ends on and legs the walk cannot bring to their end are kept. The old legs
// move to *old_legs (a ring the caller gives to scmd_clean_up_finish). Refused, nothing
// changed, for a route with a slanted line (dotted pairs aside).
SchCleanUp scmd_clean_up_route(Connection* connection, RingNode** old_legs);
// Settles a clean-up: with restore the old legs come back and the new ones go, otherwise the
// old ones are freed and the route becomes manually routed. The map is rebuilt and the
// connection redrawn; old_legs becomes null.
void scmd_clean_up_finish(Connection* connection, RingNode*& old_legs, bool restore);
