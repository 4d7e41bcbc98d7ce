// Keeping a signal's connection on the current page routed: the entry points that commands,
// the netlist import and the drawing call to route, re-route and redraw signals without picks.
// The drawing reaches these through its route hooks (conndraw.h), which the program fills at
// start-up.
#pragma once

#include "schematic/kernel/sdb.h"

// Routes a connection of the current page afresh: the route points of its signal's pins on the
// page are collected and sorted, its page references made, the connection routed (state 0) and
// the scratch lists emptied. A bus is routed through the outer ends of its breakouts (the stubs
// to its member pins, state 4 or 5), which are kept; its other legs are made anew. The caller
// has taken the connection's old route out (sdb_unroute_connection, or a rebuilt map). 0 when
// there is no grid map (nothing is done), 1 otherwise.
int sch_autoroute_connection(Connection* connection);

// Rebuilds the signal's connection on the current page: a connection left without pins on the
// page is freed; a missing one is made for pins on the page. In AUTOMATIC mode with a grid map
// a connection routed automatically (state 0) or not routed (state 1) is taken out of the map
// and routed again; other connections keep their routes. A bus member gets no wires: it is
// drawn through its bus, its pins that no breakout reaches getting stubs (the route hook). With
// redraw set the signal is drawn again with its parts.
void sch_update_signal(Signal* signal, bool redraw);
// sch_update_signal for every signal of a reference list (ReferenceCell -> Signal), then frees
// the list (list becomes null).
void sch_update_signal_list(RingNode*& list, bool redraw);
// Unroutes the automatically routed connections of the signals (ReferenceCell -> Signal) on the
// current page, rebuilds the grid map once, and routes and redraws them again. The list stays
// the caller's.
void sch_reroute_signals(RingNode* signals);

// Fills the drawing's route hooks: routing on update and re-routing from this file, and the
// given routine for the pins of a connection that no stub reaches yet (the commands' own).
void sch_install_route_hooks(void (*route_unreached_pins)(Connection* connection));
