// Operations on buses under the BUS commands: making a bus from nets and undoing it, its
// breakouts (the stubs from the bus lines to the member pins) flipped and moved, its bus lines
// removed and routed again, and its configuration (the members with their bit numbers). The
// handlers in bus_cmd.cpp pick; these change, and tests and other commands call them without
// picks.
//
// A bus is a signal of kind 1 whose pin list holds its members' pins; a member is a signal of
// kind 2 with a bit number. On a page the bus has one connection: its breakouts are legs of
// state 4 or 5, its bus lines are the other legs (junction dots, byte bit 16). A breakout's
// state word carries its slant s in bits 12-14 (2 when bit value 0x2000 is set, else 0): the
// breakout's outer end (its first point) meets a bus line at the point of the same column one
// row from it, in row (outer row - (s - 1)).
//
// Page points are (row, column). Every operation works on the current level and page and marks
// the design modified when it changes something.
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"

constexpr int SCH_BREAKOUT_SLANT = 0x2000;   // the slant bit of a breakout's state word
constexpr int SCH_BIT_NUMBER_MAX = 32767;     // bit numbers are 16-bit words of the file

// The results of the bus operations.
enum SchBusResult : int {
    SCH_BUS_DONE = 0,
    SCH_BUS_NO_MEMBERS = 1,   // nothing to make a bus of: no bus is made
    SCH_BUS_AMBIGUOUS = 2,    // "\nAmbiguous identity."
    SCH_BUS_BAD_NAME = 3,     // "\nSorry, %s is not a valid bus name."
    SCH_BUS_EXISTS = 4,       // "\n%s already exists!"
    SCH_BUS_REFUSED = 5,      // an invalid name, a member that cannot join, or no memory
};

// True for a bus (kind 1) and for a bus member (kind 2).
bool scmd_is_bus(const Signal* signal);
bool scmd_is_bus_member(const Signal* signal);
// True for a breakout leg (state 4 or 5).
bool scmd_is_breakout(const RouteLeg* leg);
// The slant of a breakout, 2 or 0, from bit value 0x2000 of its state.
int scmd_breakout_slant(const RouteLeg* leg);

// The results of checking a typed member name of Make.
enum SchBusMember : int {
    SCH_MEMBER_OK = 0,
    SCH_MEMBER_NOT_FOUND = 1,   // "\n%s not found. The rest of the line skipped"
    SCH_MEMBER_IN_BUS = 2,      // "\n%s is already part of a bus. The rest of the line skipped"
};
// Checks a signal name of the "Bus signals: " line: *signal gets the signal of the level when
// it may join a new bus (an ordinary net). The message of a refusal is shown.
SchBusMember scmd_check_bus_member(Level* level, const std::string& name, Signal** signal);
// Checks a bus name as Make takes it: a name of several signals is ambiguous, a supply name
// no valid bus name, and a name an existing signal has is taken. The message is shown.
SchBusResult scmd_check_bus_name(Level* level, const std::string& name);
// Makes a bus of the nets (least significant bit first) under the name (the end of BUS
// Make): a new signal of kind 1 with a connection on the current page, the members made kind 2
// with bit numbers counted in order from 0 (from one above the highest bit number a member
// holds already, when any holds one), their named pins listed in the bus, their connections
// on every page unrouted (they are drawn through the bus from now on), and the bus routed
// through breakouts to their pins on the current page. Refused, nothing changed, without
// members, for a name scmd_check_bus_name refuses, or for a member that is no ordinary net
// of the level. *bus gets the new bus.
SchBusResult scmd_make_bus(Level* level, const std::vector<Signal*>& members, const std::string& name,
                           Signal** bus);
// Undoes a bus (BUS Un-make): its members become ordinary nets (kind 0, bit 0), the bus is
// freed with its connections on every page, and each member gets an unrouted connection on
// every page that holds one of its pins; those of the current page are routed again. bus
// becomes null.
void scmd_unmake_bus(Signal*& bus);
// The members of a bus (each once), in the order of their first pin in the bus's pin list.
std::vector<Signal*> scmd_bus_members(const Signal* bus);
// The bus of the level whose pin list holds a pin of the member, or null (also for a signal
// that is no bus member).
Signal* scmd_bus_of_member(Level* level, const Signal* member);

// ---- Routing of a bus on the current page ---------------------------------------------------

// Removes the routing of a bus connection (BUS UNDO -all): every leg goes, the connection is
// left unrouted; the grid map is rebuilt.
void scmd_undo_bus_routing(Connection* connection);
// Removes one bus line at a page point (BUS UNDO-1): of the legs of the connection with a line
// or vertex within the route tolerance of the point, the first that is no breakout. The
// routing state becomes 2 (kept), the grid map is rebuilt and the bus redrawn. False when no
// bus line lies there.
bool scmd_remove_bus_line(Connection* connection, double row, double column);

// The first bus line (a leg that is no breakout) of the connection with a line or vertex within
// the route tolerance of the point, or null.
RouteLeg* scmd_bus_line_at(Connection* connection, double row, double column);
// The breakout of the connection whose outer end lies within the route tolerance of the point,
// or null.
RouteLeg* scmd_breakout_at(Connection* connection, double row, double column);
// The breakouts FLIP-all and MOVE-all take with the picked one: every breakout of the
// connection whose outer end belongs to a pin of the same part and whose state bits 0-2 are
// the same (one side of one part), the picked one first. With all false only the picked one.
std::vector<RouteLeg*> scmd_breakout_group(Connection* connection, RouteLeg* picked, bool all);
// Flips breakouts (BUS FLIP): for each whose state, bits 0-2 aside, is 0x460 or 0x2460 (state
// 4) or 0x440 or 0x2440 (state 5), the bus-line point where it meets the bus is moved two rows
// to the other side of its outer end (+2 when the slant is 2, -2 when it is 0), unless that
// bus line has a further point in the same grid cell; a point moves at most once a call. Then
// the slant bit is toggled. The routing state becomes 2, the grid map is rebuilt and the bus
// redrawn. Returns the number of breakouts flipped.
int scmd_flip_breakouts(Connection* connection, const std::vector<RouteLeg*>& breakouts);
// Moves the outer ends of breakouts along their rows by a column offset (BUS MOVE); the routing
// state becomes 2, the grid map is rebuilt and the bus redrawn.
void scmd_move_breakouts(Connection* connection, const std::vector<RouteLeg*>& breakouts, double dcolumn);

// Gives the member pins on the connection's page that no breakout of the bus reaches yet a
// breakout to a bus line drawn by hand (BUS Manual) where the line passes them: to the nearest
// stretch of the line along a column, on the side the pin's wires leave to, that reaches the
// pin's row. The breakout runs along the pin's row from the line to the pin and gets its slant
// fitted as Autoroute fits them. Returns the number of breakouts added.
int scmd_add_passing_breakouts(Connection* connection, RouteLeg* line);

// Where BUS Autoroute's pick hit the bus: a bus line (leg set) at the page point, or nothing.
struct SchBusPick {
    RouteLeg* leg;   // the bus line hit (null: the pick hit a vertex, or no pick)
    double row, column;
};
// Routes a bus connection of the current page (BUS Autoroute): breakouts not yet meeting a
// bus line (or, when all meet one, every breakout after its bus lines are removed) are laid out
// again from their pins, bus lines are routed through their outer ends (from a start on the
// picked bus line when only some were open), and each breakout's slant is fitted to the new
// lines. False without a grid map.
bool scmd_autoroute_bus(Connection* connection, const SchBusPick& pick);
// Fits the slants of a bus connection's breakouts to its bus lines: a breakout whose outer end
// lies on a bus line gets a vertex of that line one row below its end (slant 2) or, when the
// line does not reach there, one row above it (slant 0); a bus line that ends one row beside
// the outer end counts as meeting it there too. Breakouts meeting no bus line keep their slant.
void scmd_fit_breakout_slants(Connection* connection);

// ---- Configuration ----------------------------------------------------------------------

// Reads a bit number as Show config takes it: a whole number 0..32767 in *bit, else false
// ("\nIllegal value.").
bool scmd_parse_bit_number(const std::string& text, int* bit);
// The members of a bus for Show config, sorted by bit number (the list order on a tie). Pin
// references of the bus that lead to no pin of a member ("TVK043 Superfluous bus connection to
// %s, pin %s", reported) are dropped first.
std::vector<Signal*> scmd_bus_configuration(Signal* bus);
// The list entry of a member: "%-3d%s" (bit number, name).
std::string scmd_bus_config_entry(int bit, const std::string& name);
