// The router's working pieces (router.h gives the whole): the page measures it works with, the
// tests of cells and runs on the grid map, the jog offset orders, the path helpers, and the
// working record of one connection being routed. Kept apart so that each piece can be tested
// on small maps.
#pragma once

#include <vector>

#include "schematic/kernel/sdb.h"

// A grid cell (row, column), the unit of the router's paths.
struct RtrCell {
    int row, column;
    bool operator==(const RtrCell&) const = default;
};
// A path end: its cell and the direction a wire leaves it in (SchPinDirection; 0 none).
struct RtrEnd {
    int row, column, direction;
};

// The measures of the current page: R and C of the map, the margin width M (the format's
// reference field width x 1.95, truncated) and the band width B.
struct RtrPage {
    int rows, columns, margin, band;
};
// The measures of the current page's map and format (all 0 without a map).
RtrPage rtr_page();

inline bool rtr_horizontal(int direction) { return direction == 1 || direction == 2; }
inline bool rtr_vertical(int direction) { return direction == 3 || direction == 4; }

// Entry number k + *counter (from 1) of the 32-entry jog offset order (rtr_offset_step) or of
// the 10-entry order (rtr_offset_step_small). A counter whose magnitude exceeds the order's
// length, or that makes k + counter below 1, is reset to 0 first; one that makes it exceed the
// length is reduced by the length.
int rtr_offset_step(int k, int* counter);
int rtr_offset_step_small(int k, int* counter);

// False outside the trunk band (columns M + 17 .. C - M - 25); mode 1: true inside it; mode 2:
// the column's band-table entry must be 0 too.
bool rtr_column_allowed(const RtrPage& page, int column, int mode);
// Which way (+1, -1, 0) the jog from an end at column c leaves, d being its direction and od
// that of the other end at column other.
int rtr_jog_direction(const RtrPage& page, int c, int other, int d, int od);
// A run along a row from column from toward column to, to itself not included: every cell
// must hold 0 or 8 (a wire along a column, crossed); with allow_own_junction the first cell may
// hold 4 or 5. A run to its own start passes.
bool rtr_row_run_free(int row, int from, int to, bool allow_own_junction);
// The cells of a text of name_length characters may start at (row, column): see router.cpp.
bool rtr_cell_free_for_text(const RtrPage& page, int row, int column, int name_length);
// The row a vertical end at (row, end_column) leaves along toward a jog at jog_column: see
// router.cpp. A horizontal end (or none) keeps its row.
int rtr_free_row_for_vertical_end(const RtrPage& page, int row, int jog_column, int end_column, int direction);
// Removes repeated points and middle points in line with both neighbours.
void rtr_drop_collinear(std::vector<RtrCell>& path);
// When a segment of the path crosses a segment of a recorded path (a vertical one a horizontal
// one or the other way round) at a point the two paths do not share, the path is rebuilt to
// follow the recorded path from its start to the crossing: the path's segments are taken from
// its end backward, the recorded ones in order, and the first crossing found counts. True when
// the path was rebuilt.
bool rtr_join_crossing_path(std::vector<RtrCell>& path, const std::vector<std::vector<RtrCell>>& recorded);
// Moves a page point half a cell toward the pin side of an end of that direction (1: larger
// columns, 2: smaller columns, 3: larger rows, 4: smaller rows).
void rtr_nudge_point(double* row, double* column, int direction);
// A free cell becomes 5, a cell holding anything but 4 or 5 becomes 4.
void rtr_mark_junction(int row, int column);

// Kinds of path targets.
enum RtrTarget : int {
    RTR_TARGET_PIN = 0,
    RTR_TARGET_MARGIN = 1,     // column 0 (left references) or C (right references)
    RTR_TARGET_IDENTITY = 2,   // the free place of the connection's name
};

// One path recorded for the connection: its cells from its start to its target.
struct RtrPath {
    std::vector<RtrCell> points;
    RtrTarget target;
    PinInstance* start_pin;   // the pin the path starts at (root of the first path), or null
    PinInstance* end_pin;     // the pin reached (pin target), or null
};

// Two pins of the connection whose ends share a cell, and the second of their half-cell legs.
struct RtrShared {
    RtrCell cell;
    RouteLeg* second;
};

// The working record of one connection being routed.
struct RtrWork {
    Connection* connection;
    bool bus;
    RtrPage page;
    int name_length;
    bool left_refs, right_refs;
    int left_count, right_count;   // reference texts per margin
    int phase;                     // 0 pins, 1 left margin, 2 right margin or identity
    std::vector<RtrPath> paths;
    // The rightmost pin path end recorded (the last one on a tie), its direction and reach.
    bool has_right_end;
    RtrEnd right_end;
    int right_reach;
    int max_column;                // the largest column of the recorded points (-1: none)
    int rotation[2];               // jog rotation counters, start side and target side
    int last_k[2];                 // the offset indices at the end of the previous search
    std::vector<RtrShared> shared;
};

// Walks the recorded paths of a routed connection: marks their cells, places the end texts and
// makes the legs (routewalk.cpp).
void rtr_make_legs(RtrWork& work);
// Makes the dotted leg of an unrouted pair from the start to a pin target, or to an end target
// whose texts are placed there; state as the routing rules give it.
void rtr_make_dotted_leg(RtrWork& work, const RtrEnd& start, const RtrEnd& target, RtrTarget kind, int state);
// Places the texts that end a path at (row, column): the left or right page references or the
// identity (with identity set, unless the identity is off).
void rtr_place_end_texts(RtrWork& work, int row, int column, bool identity);
// A route point at (row, column) attached to no pin; null when memory ran out.
RoutePoint* rtr_new_point(double row, double column);
// Appends a leg of the points (consecutive repeats dropped; fewer than two points make none)
// with the byte and state to the connection; returns it or null. Null points (no memory) are
// passed over; the points become the leg's or are freed.
RouteLeg* rtr_make_leg(Connection* connection, const std::vector<RoutePoint*>& points, int byte, int state);
