// Picking the records of the current page: placed parts, pins, connection routes, their
// vertices and identity texts, and the place beside another part of the same component.
//
// Every pick takes a world point of the page view (as sch_read_input returns it) and tests it
// as a page point; records are searched in their stored order and the first hit wins, except
// sch_pick_route_vertex, which keeps the nearest vertex (a later one must be strictly nearer).
// Callers print "\nYou missed!" on a miss unless said otherwise.
#pragma once

struct Connection;
struct PinInstance;
struct Placement;
struct Point;
struct RingNode;
struct Signal;

// The first placed part of the current page (page order) whose pick box holds the point (the
// boxes are brought up to date first); "\nYou did not hit any component." on a miss.
Placement* sch_pick_component(double x, double y);

// The pin of a placed part of the current page whose connection end coincides with the point
// (squared distance below 0.25); while a symbol is edited only other parts count. A part hit
// whose func part has pin definitions without pin instances (pins added in the symbol editor)
// gets them, is drawn again and entered into the routing grid map.
PinInstance* sch_pick_pin(double x, double y);

struct SchConnectionPick {
    Connection* connection;   // a connection whose route passes the point
    PinInstance* pin;         // else a pin at the point
};
// A connection of the current page whose route passes the point, else a pin at the point.
SchConnectionPick sch_pick_connection(double x, double y);

// Bits of the directions of the route lines at a vertex (mode 2 of sch_pick_connection_route).
constexpr int SCH_LINE_TO_LEFT = 1;     // toward smaller columns
constexpr int SCH_LINE_TO_RIGHT = 2;    // toward larger columns
constexpr int SCH_LINE_DOWN = 4;        // toward smaller rows
constexpr int SCH_LINE_UP = 8;          // toward larger rows
constexpr int SCH_LINE_AT_PIN_STUB = 16;   // the vertex lies on a leg in state 4 or 5

enum SchRoutePickMode : int {
    SCH_ROUTE_PICK_FIND = 0,
    SCH_ROUTE_PICK_SPLIT = 1,       // split the lines through the vertex, collect its points
    SCH_ROUTE_PICK_DIRECTIONS = 2,  // the directions of the lines at the vertex in *out
};
// The connection (the one given, or any of the current page) that has a route vertex within
// 0.5 of the point, else a route line within the route tolerance. At a vertex, mode
// SCH_ROUTE_PICK_SPLIT inserts the vertex into every line of the connection that passes
// through it and puts item references to all route points there on the second route scratch
// list; mode SCH_ROUTE_PICK_DIRECTIONS sets *out to the direction bits of the lines that meet
// there (a line through the vertex gives two), or SCH_LINE_AT_PIN_STUB for a leg in state 4
// or 5. *out is 0 on a line hit.
Connection* sch_pick_connection_route(Connection* only, double x, double y, int mode, int* out);

// The connection of the current page with the route vertex nearest to the point within radius.
// A vertex at a pin of the signal counts only on a leg in state 3; legs in state 4 or 5 are
// passed over while the BUS MOVE-point command (code 314) runs. With split set, the other
// lines of the connection through the vertex get it inserted; otherwise item references to all
// route points at the vertex are appended to ring (when given). *row, *column receive the vertex.
Connection* sch_pick_route_vertex(double x, double y, double radius, bool split, RingNode* ring, double* row,
                                  double* column);

// A connection of the current page whose identity text holds the point: the box reaches from
// 0.3 row below to 0.9 above the text position and from its column over the name's length times
// 1.95. The connection's own identity position is tested first (*cell null), then its added
// name positions (*cell the position hit).
Connection* sch_pick_connection_identity(double x, double y, Point** cell);

// The pin of the signal, placed on the current page, whose connection end lies at the page
// point (squared distance below 0.25), or null.
PinInstance* sch_find_signal_pin_at(const Signal* signal, double row, double column);

// When the point falls in the body of another placed part of the same component on the
// current page, the place to the right of that part (same row, column plus the symbol's
// width) goes to *row, *column and 1 is returned; 0 otherwise and always for types whose name
// begins with "_GEC".
int sch_place_part_beside(const Placement* placement, double x, double y, int* row, int* column);
