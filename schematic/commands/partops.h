// Operations on components, their pins and routes, under the COMPONENT and CONNECTION
// commands: placing, erasing, moving, mirroring, rotating, renaming and reallocating parts,
// detaching routes from pins and taking pins off their signals. The handlers are pick loops
// over these; the macro commands, the symbol editor, netlist import and back annotation call
// them without picks.
//
// Every operation works on the current level and page of the database and keeps the routing
// grid map and the routes of the signals concerned up to date; each marks the design modified.
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"

// ---- Orientation and scale -----------------------------------------------------------

// The rotation commands' new orientation from the old one a (0..359): Rot+90 (217), Rot-90
// (218), Rotate-n (219, by increment n), +1 (220), -1 (221). Any other code leaves a.
int scmd_rotated_orientation(int code, int a, int n = 0);
// True for an increment Rotate-n accepts (-360 < n < 360).
bool scmd_rotation_increment_ok(int n);
// True for a scale Scale accepts (0 < s <= 10).
bool scmd_scale_ok(double s);

// ---- Routes at pins ------------------------------------------------------------------

// The route point of a manually routed connection that ends at a pin of a part about to move,
// recorded before the move and stretched to the pin's new place after it.
struct SchAttachedRoute {
    RoutePoint* point;
    PinInstance* pin;
    Connection* connection;
    Placement* placement;
};

// The signal through which a pin is connected on a page: its net, or for a member of a bus
// the bus that lists it. Null for an unconnected pin; null too, with "TVK036 Missing bus
// connection." reported, for a bus member no bus lists.
Signal* scmd_pin_page_signal(Level* level, PinInstance* pin);
// Takes the route of the pin's connection on the page off the pin: with fewer than two wire
// legs left the connection is unrouted; otherwise the leg ending at the pin is removed and a
// junction it left on another leg is dropped when that leg runs straight through it.
void scmd_detach_pin_route(PinInstance* pin, Page* page);
// Takes the pin off the signal and off the buses that list it. A signal left with a single
// pin that is a macro pin of the level loses that pin too; a signal left without pins is
// freed with its connections (signal becomes null), a highlighted one leaving the count.
void scmd_remove_pin_from_signal(Level* level, Signal*& signal, PinInstance* pin);
// Records the route points attached to the part's pins in manually routed connections on the
// current page (not for buses, and not where the route's point is already at the pin end).
// A pin on a member that no bus lists has none, and is not reported here.
std::vector<SchAttachedRoute> scmd_attach_routes(Placement* placement, bool only_manual);
// Moves each recorded point to its pin's new place; a bus leg's last point follows by the same
// offset, any other leg becomes dotted. Each connection concerned is redrawn once; the list
// is emptied.
void scmd_stretch_attached_routes(std::vector<SchAttachedRoute>& routes);

// ---- Components ----------------------------------------------------------------------

// The results of scmd_define_component.
enum SchDefineResult : int {
    SCH_DEFINE_NEW = 0,             // a new component was made
    SCH_DEFINE_EXISTING = 1,        // the component exists and has unplaced parts
    SCH_DEFINE_OTHER_TYPE = 2,      // "\n%s already exists, but is a different type."
    SCH_DEFINE_ALL_USED = 3,        // "\nAll func. parts used in %s"
    SCH_DEFINE_NO_PARTS = 4,        // "\nSomething wrong with PIN parameters for %s"
    SCH_DEFINE_FAILED = 5,          // a refused identity or no memory
    SCH_DEFINE_RECURSIVE = 6,       // "\nTVK041 %s can't be placed inside its own description."
};
// True when a component of the type placed on the level would hold itself: the level is the
// type's internal description or lies below it (reached through the levels of the components
// inside, at any depth). Define and netlist import refuse such a placement, which would make
// every walk of the hierarchy endless.
bool scmd_macro_would_recurse(const Level* level, const CompType* type);
// True when the hierarchy below the type's internal description comes back to a level it
// passed (a design read from a file can hold such a loop): such a macro is not expanded.
bool scmd_macro_hierarchy_loops(const CompType* type);
// How scmd_define_component learns whether the identity exists: by a scan of the level, or
// from a caller that keeps the level's identities itself and knows the identity is new.
enum SchDefineLookup : int {
    SCH_DEFINE_SCAN_LEVEL = 0,
    SCH_DEFINE_KNOWN_NEW = 1,
};
// Finds or makes the component of that identity of the type on the level (as Define needs it);
// *component is set for NEW and EXISTING. The message of a refusal is shown (RECURSIVE's is
// logged too). A new component
// without parts is dropped again with its type when the type has no other instance. With
// SCH_DEFINE_KNOWN_NEW the level is not searched: the caller must be sure that no component of
// the level has the identity, or the level ends up with two.
SchDefineResult scmd_define_component(Level* level, CompType* type, const std::string& identity,
                                      Component** component, SchDefineLookup lookup = SCH_DEFINE_SCAN_LEVEL);
// The type name Define gives a generated connector of the typed prefix (beginning "_GEC"):
// the prefix, the first number n = 1, 2, ... for which no type name begins with
// "<prefix><n>_", and that underscore; the identity follows when the connector exists
// already ("%s%d_%s"), so a connector's own type counts too and its name moves on each time
// it gains a part.
std::string scmd_connector_type_name(const std::string& prefix, const std::string& identity);
// The pin identity Define proposes for a new part of a connector ("Pin identity = /%d/"): the
// first number 1, 2, ... that no pin of the component is named (1 for no component).
int scmd_connector_pin_proposal(const Component* component);
// Define's generated connector path: a new connector of that identity gets a type of its own
// named by scmd_connector_type_name (source library "EDGE") with one func part; an existing
// connector of the level gains a func part and its type takes the "%s%d_%s" name. The part has
// one pin named `pin_identity` and a symbol 8.0 high with the four standard texts preset
// "<none>", "IC1", "<none>", "<none>"; it is left unplaced. NEW or EXISTING with *component
// set; OTHER_TYPE ("\n%s already exists, but is a different type.") for a component that is
// no connector; FAILED for a refused name or a pin identity the connector has already.
SchDefineResult scmd_define_connector(Level* level, const std::string& prefix, const std::string& identity,
                                      const std::string& pin_identity, Component** component);
// Drops a component just made by Define (nothing of it placed): unlinked and freed; its type
// too when no other instance uses it.
void scmd_drop_defined_component(Component*& component);
// The first unplaced placement of a component, or null.
Placement* scmd_first_unplaced(Component* component);
// Define's line-up of unplaced parts at the right edge of the page (column = columns - 5):
// part k (0-based among the unplaced ones) is shown at (*row, *column). The line-up starts at
// row 90 (10 rows below the top on a sheet of fewer than 100 rows) and climbs by 7 plus the
// symbol height of the part below; when its last part would reach past the top of the sheet
// it runs downward instead, its first part no higher than the top, each next one 7 plus its
// own height lower, so that every part can be seen and picked.
void scmd_lineup_position(const Page* page, const Component* component, int k, int* row, int* column);
// Shows the unplaced parts of a component at their line-up places: their grid positions and
// pick boxes are set (they stay unplaced) and, on the current page, they are drawn.
void scmd_show_lineup(Component* component, Page* page);
// The unplaced part of the component shown at the page point in the line-up (on its body, its
// pins or its texts, or within half a grid unit of them), or null.
Placement* scmd_lined_up_part_at(Component* component, double row, double column);
// Takes the drawings of the lined-up (still unplaced) parts away.
void scmd_hide_lineup(Component* component);
// Places a part on the page at a grid point: drawn, entered into the grid map and its text
// visibility set from the working defaults. False when it could not be placed.
bool scmd_place_part(Placement* placement, Page* page, int row, int column);

// Erases one placed part (COMPONENT Erase): its routes are detached and its pins taken off
// their signals, signals left without pins freed, the others re-routed on the page; a
// "_GEC" connector loses the func part, and a component of which nothing stays placed is
// deleted: the caller's pointer may be left dangling, so it is taken by value (a component's
// own slot may be passed). Returns the message "\n%s[, part %d] removed".
std::string scmd_erase_placement(Placement* placement);
// Moves a placed part to a grid point of a page (the current page, or another page of the
// level). On the same page, pins without symbolic name (sixth PIN text empty or "#") keep their
// connections untouched; the others' automatically routed connections are routed again and
// their manual routes stretched, except a supply net's (signal flag 4), whose manual route
// stays as it is. On another page every connection of its pins is unrouted and made anew there.
// False when it cannot be placed.
bool scmd_move_part(Placement* placement, Page* page, int row, int column);
// Flips the mirror bit of a placed part, keeping its routes (see Mirror).
void scmd_mirror_part(Placement* placement);
// Sets a placed part's orientation (degrees, brought into 0..359) and redraws it with the
// connections at its pins (supply symbols follow the pins); routes are not re-routed. The
// orientation the part has already changes nothing and leaves the design unmodified.
void scmd_rotate_part(Placement* placement, int orientation);

// The results of scmd_rename_component.
enum SchRenameResult : int {
    SCH_RENAME_DONE = 0,
    SCH_RENAME_SAME = 1,       // the new identity is the old one: no change
    SCH_RENAME_EXISTS = 2,     // "\n%s already exists!"
    SCH_RENAME_MERGED = 3,     // two connectors merged
    SCH_RENAME_DECLINED = 4,   // the merge question was answered no
    SCH_RENAME_REFUSED = 5,    // an invalid name
};
// Renames a component (COMPONENT Rename). Onto another "_GEC" connector the question "%s
// exists. Reallocate %s pins to %s" decides a merge: the parts move over (clashing pin
// identities renumbered), the old connector and its type are freed (component becomes null).
SchRenameResult scmd_rename_component(Component*& component, const std::string& identity);
// Swaps the placement of the part's func part number between its component and the target
// (COMPONENT Reallocate); the refusal message is returned (empty on success).
std::string scmd_reallocate_part(Placement* placement, Component* target);
// Replaces a component by one of another type with the same identity (COMPONENT Redefine):
// placements, pins' signals and route ends carry over by func part number and pin name;
// unmatched old pins are detached and taken off their signals first. The new component, or
// null when it could not be made (nothing changed).
Component* scmd_redefine_component(Component* component, CompType* type);

// A "_GEC" connector of one-pin parts (type name "_GEC<n>"), defined for the level: its
// parts are numbered 1..n with pin identities "/1/".."/n/". See Define.
bool scmd_is_connector(const Component* component);
// Flips the highlight bit of every placement of the component and their segments.
void scmd_highlight_component(Component* component);
// The message for a typed identity the level lacks: "\n%s not on this level. Look for example
// in macro %s" naming the macro type of another level that has a component of that identity,
// else "\n%s not found!".
std::string scmd_identity_not_here(const Level* level, const std::string& identity);
// A page of the level holding a part of the component, or null.
Page* scmd_component_page(const Component* component);
