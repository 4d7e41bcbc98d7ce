// Pin stubs to a common column: each listed pin gets a short horizontal stub from its
// connection end to a column shared by the pins of the same part side, far enough out for the
// signal name to be written along it. The stubs serve the pins of buses (their breakouts), the
// pins no wire reaches, and pins joined to a bus; they are route legs of state 4 (pins whose
// wires leave toward smaller columns) or 5 (the others), which the drawing shows as stubs to
// pins and the BUS commands treat as breakouts.
#pragma once

#include <vector>

#include "schematic/kernel/sdb.h"

// The state word of a stub leg: 4 or 5 in bits 0-2, bit values 0x40 and 0x400, the breakout
// slant 2 (0x2000), and 0x20 on stubs leaving toward smaller columns.
constexpr int SCH_STUB_LEFT_STATE = 0x2464;
constexpr int SCH_STUB_RIGHT_STATE = 0x2445;

// Makes the stubs of the listed pins (a ring of ReferenceCell -> PinInstance) that lie on the
// current page and appends them to the connection's route legs; with rebuild set the grid map
// is cleared and rebuilt first. A pin whose part is not placed is skipped; a pin on another
// page gets (or keeps) its signal's connection on that page, created unrouted, so that it is
// routed when that page is drawn. Empties the pin ring.
void sch_autoroute_pins(RingNode* pins, Connection* connection, bool rebuild);

// The stubs of one part side: state 4 with step -1 and start column C for pins of direction 1,
// state 5 with step +1 and start column 0 for the others; name_length is the longest signal
// name among the listed pins. The stubs' outer ends come to a column beyond the outermost pin
// end where name_length x 1.95 + 4 columns are free over the rows from two below the lowest to
// two above the highest pin; an obstacle (code 15 or 1) in the way keeps them beside the
// outermost pin, and the column stays within 1 .. C - 1.
void rtr_route_pin_group(const std::vector<PinInstance*>& pins, int state, int step, int start_column,
                         Connection* connection, int name_length);
