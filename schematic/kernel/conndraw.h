// Drawing of connections: route legs with their line types, junction dots and dashes, the
// symbols of supply nets, the identity texts and the page references, in one retained segment
// per connection (Connection::segment); and the texts those references are made of.
//
// Texts of a connection, as page points (row, column):
// - the identity stands at the connection's text position (x, y), each added name at one of
//   its name positions; identity texts are 1 row high and 1.6 columns per character, their
//   base line 0.3 row below the position (the identity pick box of geometry is built on it);
// - reference texts are 1.95 columns per character (the field width W of the page's format
//   times 1.95 is the margin width M); the texts of one side stand 2 rows apart from the row of
//   the connection's text position upwards, at column 0 on the left margin and at C - M on the
//   right. Each reference text's info word holds the field width in its high byte and the side
//   in its low byte (SCH_REFERENCE_LEFT or SCH_REFERENCE_RIGHT).
#pragma once

#include <string>
#include <vector>

struct Connection;
struct Page;
struct Placement;
struct RingNode;
struct RouteLeg;
struct Signal;

constexpr int SCH_REFERENCE_LEFT = 1;    // in the left margin, right-aligned in its field
constexpr int SCH_REFERENCE_RIGHT = 2;   // in the right margin, left-aligned

// Signal flags and connection flags used by the drawing.
constexpr int SCH_SIGNAL_SYMBOLS = 4;        // drawn with connection symbols (supply nets)
constexpr int SCH_SIGNAL_NO_REFERENCES = 8;  // page references switched off
constexpr int SCH_CONNECTION_NO_IDENTITY = 128;
// The routing state in a connection's flags (bits 0-2) and the forced margin (bits 3-5).
constexpr int SCH_ROUTE_STATE_MASK = 7;
constexpr int SCH_ROUTE_UNROUTED = 1;
constexpr int SCH_ROUTE_MANUAL = 3;     // drawn or edited by hand (also the state of such legs)
inline int sch_margin_mode(int connection_flags) { return (connection_flags >> 3) & 7; }
enum SchMarginMode : int { SCH_MARGIN_FREE = 0, SCH_MARGIN_LEFT = 1, SCH_MARGIN_RIGHT = 2, SCH_MARGIN_INSIDE = 3 };

// The routing that the connection commands provide: drawing an unrouted connection routes the
// pins it does not reach yet and, when it stays unrouted, updates its signal. Each hook may be
// null (the connection is then drawn as it is).
struct SchRouteHooks {
    void (*route_unreached_pins)(Connection* connection);
    void (*update_signal)(Signal* signal, int redraw);
    void (*reroute_signals)(RingNode* signals);   // ReferenceCell -> Signal
};
SchRouteHooks& sch_route_hooks();

// The supply class of a net name: 'Z' for "GND", "ZERO-REF", "VSS", "0V"; '+' for "VCC",
// "+5", "+5V", "VDD"; '-' for "-5", "-5V"; a blank for any other name.
char sch_is_power_net(const std::string& name);
// The first generated connection name "_GEC%d_" (n = 1, 2, ...) that no signal of the current
// level has.
std::string sch_new_gec_name();
// True for a name the drawing and the writer treat as unnamed (beginning "_GEC").
bool sch_is_generated_name(const std::string& name);

// Draws one connection of the current page (see conndraw.cpp): a connection none of whose
// signal's pins lies on the page is removed from it and freed instead (connection then null).
void sch_draw_connection(Connection*& connection);
// Draws every connection of the current page.
void sch_redraw_page_connections();
// Draws the signal's connection on the current page again with the parts its pins lie on (and
// the other wires at their pins, over them).
void sch_redraw_signal(Signal* signal);
// Draws a placed part of the current page anew, then the connections of the page that hold one
// of its pins (a bus holds its members'), which lie over the parts as a full redraw draws them.
void sch_draw_part_under_wires(Placement* placement);

// The points where a leg with junction dots (byte bit 16) meets another leg of its connection:
// each end of the leg that is not at a pin and lies on a line or a point of another leg.
std::vector<std::pair<double, double>> sch_leg_junctions(const Connection* connection, const RouteLeg* leg);

// Builds the page-reference texts of a signal's connection on a page into the two reference
// lists of the database (left margin: reference_texts1, right margin: reference_texts2; both
// emptied first); sch_take_page_references hands them to a connection. None for a signal with
// its references off or a connection forced inside. Otherwise, when the signal continues on
// other pages of its level, leaves the level through a pin of the macro ("%s_%s": the macro
// type and the pin's first text) or reaches an edge connector (a part of a type of library
// "EDGE", "%s:%s": its identity and the pin's first text), the texts are: the signal name
// (none for a generated "_GEC" name), then the names of the other pages in page order, then
// the macro and connector references; each cut into fields of the format's width W, blank
// filled. The side: the forced margin, else the side the signal's pins on the page face
// (sch_pin_direction), else (both or neither) the nearer page edge of their mean column.
void sch_make_page_references(const Connection* connection, const Page* page);
// Frees the reference texts of a ring (its head stays).
void sch_free_reference_texts(RingNode* ring);
// Moves the texts of both reference lists to the connection's page references (its old ones
// freed).
void sch_take_page_references(Connection* connection);
