// Operations on signals and connections under the CONNECTION commands and on pages under the
// PAGE commands: connecting pins, naming, renaming and merging signals, disconnecting pins,
// erasing, highlighting and re-routing connections; adding, renaming and erasing pages, and
// the macro-level operations that netlist import and the symbol editor share (a macro type
// made from scratch, a pin added to every placement of a type).
//
// All of them work on the current level and page; each marks the design modified.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "schematic/kernel/sdb.h"

// True for the five supply names whose connections are drawn with symbols and which no bus
// may take: "GND", "ZERO-REF", "VSS", "VCC", "VDD".
bool scmd_is_supply_name(const std::string& name);

// The connection-name proposal: the connection prefix followed by the first number n = 1, 2,
// ... for which no signal of the level has that name ("%s%d").
std::string scmd_propose_signal_name(Level* level, const std::string& prefix);

// Adds the level's macro pin of that name and its namesakes (the level's own placements) to a
// list of pins to connect. False when the level has no such pin.
bool scmd_connect_macro_pin(Level* level, RingNode* pins, const std::string& name);

// The results of the connection operations.
enum SchNetResult : int {
    SCH_NET_DONE = 0,
    SCH_NET_NO_PINS = 1,        // "\nFirst pick some pins, please!"
    SCH_NET_AMBIGUOUS = 2,      // "\nAmbiguous identity."
    SCH_NET_TWO_BUSES = 3,      // "\nCan't merge bus connections .... no action."
    SCH_NET_SAME = 4,           // "\nYou picked the same connection twice! .... no action."
    SCH_NET_EXISTS = 5,         // "\n%s already exists!"
    SCH_NET_BAD_BUS_NAME = 6,   // "\nSorry, %s is not a valid bus name."
    SCH_NET_REFUSED = 7,        // an invalid name or no memory
};

// What a run of many connections on one level (netlist import) shares between its calls of
// scmd_connect_pins: an index of the level's signals by name in place of a scan of them, and,
// outside the AUTOMATIC routing mode, where nothing routes on the grid map between the calls,
// the current page's map left out of date until the run ends (scmd_end_connect_run) or a bus
// needs it. scmd_connect_pins keeps the index up to date for the signals it makes and merges
// away; whoever changes the level's signals in another way indexes the level again.
struct SchConnectRun {
    Level* level = nullptr;                               // the level indexed (null: none yet)
    std::unordered_multimap<std::string, Signal*> names;  // its signals by name
    bool grid_stale = false;                              // the page's map waits for a rebuild
};
// (Re)builds the run's index from the level's signals.
void scmd_index_signals(SchConnectRun& run, Level* level);
// The indexed signal of that name (any one of them when the name is ambiguous), or null.
Signal* scmd_run_signal(const SchConnectRun& run, const std::string& name);
// Ends a run: the current page's grid map is rebuilt when the run left it out of date.
void scmd_end_connect_run(SchConnectRun& run);

// Connects the pins of the list (ReferenceCell -> PinInstance) into the signal of that name
// (the end of CONNECTION Make): an existing signal of the level is joined, else a new one
// made (flag 4 set for a supply name); signals the pins belong to are merged into it; a pin on
// a bus keeps its bus. Pins of members of two different buses are refused (nothing changed).
// The connection on the current page is routed under the routing mode. *signal gets the
// signal on success. With a run (indexed for this level, else indexed first) the name is
// looked up in its index and the grid map is left to the run's end outside AUTOMATIC routing.
SchNetResult scmd_connect_pins(Level* level, RingNode* pins, const std::string& name, Signal** signal,
                               SchConnectRun* run = nullptr);
// A point of a route digitised during CONNECTION Make: a page point, at a pin's connection
// end when pin is set.
struct SchDigitisedPoint {
    double row, column;
    PinInstance* pin;
};
// Where a free pick of Make's route goes: put as route points are (the snap grid, else the
// centre of its cell), then made orthogonal to the previous point: when both offsets exceed
// 0.1 the smaller one is dropped.
void scmd_orthogonal_point(double previous_row, double previous_column, double* row, double* column);
// Adds a route digitised during Make to a connection as legs drawn by hand (line type 1): the
// route is cut at its pin points, each leg running from one to the next with the points
// between; a piece of fewer than two points makes no leg. With any leg made the connection
// becomes manually routed (state 3). The number of legs made.
int scmd_add_manual_route(Connection* connection, const std::vector<SchDigitisedPoint>& route);
// Takes a pin off its signal (CONNECTION Disconnect-1): its route is detached and the signal
// re-routed or freed when it has no pins left. False for a pin without signal.
bool scmd_disconnect_pin(PinInstance* pin);
// Erases a connection of the current page (CONNECTION -all): the route goes and every pin of
// its signal on the page is released; a signal left without pins is freed. Returns its name.
std::string scmd_erase_connection(Connection* connection);
// Renames a signal (CONNECTION Rename); the message of a refusal is shown. A supply name sets
// flag 4, another name clears it; a change between the two re-routes the signal.
SchNetResult scmd_rename_signal(Signal* signal, const std::string& name);
// Merges the second signal into the main one (CONNECTION Merge); refusals as listed.
SchNetResult scmd_merge_signals(Signal* main, Signal*& second);
// Flips the highlight of a signal and of every signal joined to it through macro pins on any
// level (each visited once), and shows them. The number of signals flipped.
int scmd_highlight_signal(Signal* signal);
// A signal that is not highlighted while highlighted connections exist is highlighted (and its
// connections counted) when a signal joined to it through a macro pin, one level in or out, is
// highlighted, as a signal made next to a highlighted one is. True when it was highlighted.
bool scmd_highlight_through_macro_pins(Signal* signal);
// Re-routes the current page: -ALL (all set) every connection, -all all but those in state 2.
void scmd_reroute_page(bool all);

// ---- Pages ---------------------------------------------------------------------------

// Checks a page name as New and Rename take it: "\nSpace not allowed here." for a name with a
// blank (and the database's refusal for other bad names). True when it can be used.
bool scmd_page_name_ok(const std::string& name);
// The page of that name of the level, made with the format when absent (New). Null when the
// name is refused or memory ran out.
Page* scmd_add_page(Level* level, const std::string& name, SheetFormat* format);
// Renames a page; "\n%s already exists!" when the level has a page of that name (false).
bool scmd_rename_page(Page* page, const std::string& name);
// Erases a page with everything on it; pins placed on it are taken off their signals first.
// When it was the current page an empty page of the same name and format takes its place and
// becomes current (returned); otherwise null is returned.
Page* scmd_erase_page(Page*& page);

// ---- Macro types ---------------------------------------------------------------------

// Makes a macro type as netlist import's MACRO #CREATE makes it: one functional part without
// pins and without symbol texts but "#", a level with one own placement of it and a page "1"
// of the format, the own-description flag set. Appended to the type and level lists. Null
// for a refused name or an existing type.
CompType* scmd_create_macro_type(const std::string& name, SheetFormat* format);
// Adds a pin definition (number, name) to func part `part` (1-based) of a type, with a pin
// instance in every placement of that part: of each component of the type and of the type's
// level's own placements. The new definition, or null.
PinDef* scmd_add_pin_definition(CompType* type, int part, int number, const std::string& name);
