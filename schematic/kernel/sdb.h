// The schematic drawing database: the design as records on ring lists.
//
// The design is a tree of levels (the root level and one level per macro type with an
// internal description); each level holds its signals, components and pages. Components
// are instances of component types, which carry func parts, pin definitions and symbols.
// Every record is allocated zero-filled through the memory manager (mem_new) and freed by
// the sdb_free_ functions, which unlink what they free and clear the caller's pointer.
//
// Names that end up as blank-separated fields of the design library (type names,
// identities, signal, page and library names, parameter names and texts) are checked
// where they enter: an empty name, one with a blank or a control character, or one longer
// than 79 characters is refused with "\nSorry, "%s" is not a valid name." and the
// constructor returns null.
//
// Orientation is kept in degrees (0..359) in 16 bits; mirroring is only the flag bit 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ring.h"

struct SheetFormat;   // the sheet format of a page (format reader)
struct LibImage;

struct CompType;
struct Component;
struct FuncPart;
struct Level;
struct Library;
struct Page;
struct PinDef;
struct PinInstance;
struct Placement;
struct Signal;
struct Symbol;

// Records whose placements own pins: a Level (kind 1, its own macro pins) or a Component
// (kind bit 2). Bit 4 of a component's kind marks one that carries parameter values.
struct PartOwner : RingNode {
    uint8_t kind;
};
constexpr uint8_t SDB_KIND_LEVEL = 1;
constexpr uint8_t SDB_KIND_COMPONENT = 2;
constexpr uint8_t SDB_KIND_VALUES = 4;

struct ReferenceCell : RingNode {
    void* target;
};
struct NameCell : RingNode {
    std::string text;
};
struct ItemRef : RingNode {
    void* target;
    int16_t index;
};
struct Parameter : RingNode {
    std::string name;
    int32_t value;
    std::string text;
};
struct PinEntry : RingNode {
    std::string texts[4];
};
struct StringArray {
    std::vector<std::string> texts;
};
struct Point : RingNode {
    float x, y;
};
struct LineRecord : RingNode {
    int32_t values[4];
};
struct RouteNode : RingNode {
    double x, y;
    int16_t grid_i, grid_j;
    int16_t values[2];
};
struct RoutePoint : RingNode {
    float x, y;
    PinInstance* pin;   // null: not attached to a pin
};
struct RouteLeg : RingNode {
    uint8_t byte;    // line type in bits 0-3, 16 junction dots, 32 highlighted breakout
    int16_t state;   // bits 0-2: 4 and 5 end at a pin
    RingNode* points;   // RoutePoint
};
struct Text : RingNode {
    int16_t orientation;   // degrees 0..359
    int16_t number;        // page-numbered texts of a format
    float x, y, height, width, spacing;
    int16_t carried;
    uint8_t flags;         // 0x40: page-numbered text of a format
    std::string string;
};
struct Polyline : RingNode {
    uint8_t line_type;
    float width;
    std::vector<float> points;   // x0 y0 x1 y1 ...
    int16_t carried;
};
struct ReferenceText : RingNode {
    int16_t info;        // high byte: the field width of the page's format
    std::string text;    // that many characters
};

struct PinDef {
    uint8_t kind;
    int16_t number;   // negative: an input (load); zero or positive: an output (driver)
    int16_t value;
    std::string texts[11];
    float x1, y1, x2, y2;   // pin line; (x2, y2) is the connection end
};

struct Symbol {
    float size;
    int32_t unused;
    int16_t width;     // negative: the symbol carries an explicit height
    int16_t carried;
    float height;
    RingNode* polylines;
    RingNode* texts;
};

struct FuncPart {
    std::vector<PinDef*> pins;   // negatively numbered pins first
    uint8_t number;              // 1-based
    int16_t negative;
    int16_t positive;
    Symbol* symbol;              // may be shared with other parts
};

struct CompType : RingNode {
    std::string name;
    std::string library_name;   // "<unspec>" for types of the design itself
    std::string symbol_kind;    // special-data name: "#", "SYMBOL" or a set's name
    std::string second;
    int32_t records[9];         // entry record in the library it was read from (0: none)
    std::string keys[9];        // entry keys ("#": the library has no such file)
    RingNode* aliases;          // NameCell
    RingNode* parameters;       // Parameter
    uint8_t own;                // pins, symbols or description defined in this design
    int16_t type_number;
    int16_t carried[2];
    int16_t instance_count;
    std::string pin_texts[2];
    std::vector<FuncPart*> parts;
    RingNode* pin_names;        // PinEntry
    Library* library;
    Level* level;               // internal description (null for a plain component)
    std::string id;             // six characters, given when the library is written
    int32_t amp_record;         // the '&' record of the ".par" entry
    RingNode* instances;        // ReferenceCell -> Component
};

struct Level : PartOwner {
    std::vector<Placement*> placements;   // the macro's own pins, one placement per part
    CompType* type;                       // null for the root level
    uint8_t expand;                       // 0 standard, 1 expand, 2 do not expand
    int16_t users;
    RingNode* signals;      // Signal
    RingNode* components;   // Component
    RingNode* pages;        // Page
    std::vector<Signal*> buses;   // its signals of kind bus (see sdb_level_buses)
    uint32_t buses_made;          // the database's bus epoch + 1 when made (0: never)
};

struct Component : PartOwner {
    std::vector<Placement*> placements;   // one per func part of the type
    CompType* type;
    int16_t index;
    Level* macro_level;
    std::string identity;
    std::string id;
    ReferenceCell* type_cell;   // its cell in the type's list of instances (null: not known)
};

struct Placement {
    std::vector<PinInstance*> pins;
    int16_t orientation;   // degrees 0..359
    int16_t flags;         // bit value 1: mirrored
    float scale;
    PartOwner* component;  // a Component, or the Level for a macro's own pins
    FuncPart* part;
    Page* page;            // null: not placed
    ReferenceCell* page_cell;   // its cell in the page's list of parts (null: not known)
    StringArray* values;   // parameter values (null: none)
    std::string parameter_text;
    int16_t grid_x, grid_y;
    float pick[4];         // the area that picks the part: lowest row and column, highest row and column
    int16_t segment;       // the graphics segment that shows the part (0: none)
};

struct PinInstance {
    Placement* placement;
    Signal* signal;
    PinDef* def;
};

struct Signal : RingNode {
    uint8_t flags;   // bits 0-1 kind: 0 net, 1 bus, 2 bus member; 4 drawn with its symbol
    std::string name;
    int16_t index;
    RingNode* pins;          // ReferenceCell -> PinInstance
    RingNode* connections;   // Connection
    int16_t bit;
};

struct Connection : RingNode {
    uint8_t flags;   // bits 0-2 routing state (1: not routed)
    Page* page;
    Signal* signal;
    RingNode* legs;   // RouteLeg
    float x, y;       // identity text position
    RingNode* points;      // Point: added name positions
    RingNode* names;       // ReferenceText
    RingNode* page_refs;   // ReferenceText
    int16_t segment;
    ReferenceCell* page_cell;   // its cell in the page's list of connections (null: not listed)
    int64_t page_order;         // its place in that list: greater for a cell further on
};

struct Page : RingNode {
    std::string name;
    Level* level;
    RingNode* placements;    // ReferenceCell -> Placement
    RingNode* connections;   // ReferenceCell -> Connection
    RingNode* texts;         // Text
    RingNode* polylines;     // Polyline
    SheetFormat* format;
};

// One step of the inspect path (the macro-hierarchy list): the placed macro part that was
// inspected and the level it led into, most recent last. Up returns through it; a placement
// that is freed leaves the path.
struct InspectEntry : RingNode {
    Placement* placement;
    Level* level;
};

struct SpecialData : RingNode {
    std::string name;
    std::string source;
    int16_t value;
    int16_t rows;
    std::vector<std::string> prompts;
    std::vector<std::string> defaults;
    std::vector<char> chars[4];   // kind, separator, check, spare
};

// A source library or the design library. Its files are read as whole images when first
// needed.
struct Library : RingNode {
    uint8_t flags;   // bit 6 keeps files open, bit 7 locked
    std::string name;
    bool present[9];              // the file exists
    LibImage* images[9];          // loaded file images (null: not loaded)
    int32_t last_record[9];
    std::string file_names[9];
};

// Hooks that the editor fills; all may stay null.
struct SdbHooks {
    const char* (*format_name)(const SheetFormat* format);    // null result: "#"
    int (*reference_width)(const SheetFormat* format);
    void (*make_page_texts)(Page* page);
    void (*delete_segment)(int16_t segment);
    void (*release_page_graphics)(Page* page);
    void (*rebuild_macro_picks)();
    // Shows a text on the dialogue line (null: the console).
    void (*show)(const char* text);
    // Logs and shows a message (null: the error log).
    void (*report)(const char* text);
    // Asks a yes/no question: 1 yes, 0 no (null: no).
    int (*ask_yes_no)(const char* question);
    // Whether a connection made now shows its identity: the working default "Conn. id."
    // (null: it does not, as that default starts OFF).
    bool (*connection_identity_on)();
};

// The database's program-wide state.
struct SchematicDatabase {
    // The twelve lists, created by sdb_init in this order.
    RingNode* macro_hierarchy;   // InspectEntry: the inspect path
    RingNode* scratch_segments;
    RingNode* formats;
    RingNode* special_data;   // SpecialData
    RingNode* types;          // CompType
    RingNode* levels;         // Level; the root level first
    RingNode* libraries;      // Library
    RingNode* route_scratch1;
    RingNode* route_scratch2;
    RingNode* reference_texts2;
    RingNode* reference_texts1;
    RingNode* files_read;     // NameCell
    Level* root_level;
    Level* current_level;
    Page* current_page;
    CompType* current_type;
    Library* current_library;
    Library* design_library;   // the library being written
    CompType* root_type;       // made for writing
    PinInstance* direction_pins[4];
    int16_t parameter_components;
    int32_t start_time;        // seconds, taken at sdb_init
    // The places last given to connections appended to a page's list and put first in one.
    int64_t last_page_order, first_page_order;
    // Counts the changes of which signals of a level are buses (see sdb_level_buses).
    uint32_t bus_epoch;
    SdbHooks hooks;
};

// The database's state (one per program).
SchematicDatabase& sdb_state();
// Creates the twelve lists, takes the start time from the clock, creates the root level
// (current level) and the four direction pins. Frees a database made before. False when
// memory ran out: the database is then freed again (empty).
bool sdb_init();
// Frees everything sdb_init and the constructors made (the formats stay the format
// reader's); the state returns to zero but for the hooks, which are kept.
void sdb_free_all();

// ---- Changes of what a page shows --------------------------------------------------
// The database tells a listener (the routing map's record of the current page) which items
// of a page changed, so that what is kept of the page is brought up to date for those alone.
// Every change of a page's parts, connections, texts, polylines or format, and of a signal's
// pins or flags, is told here: by the database's own operations, and by commands that change
// fields or lists directly.
enum SdbChange : uint8_t {
    SDB_PLACEMENT_LISTED,     // appended to its page's list of parts (item: the Placement)
    SDB_PLACEMENT_UNLISTED,   // taken off its page's list (still alive when told)
    SDB_PLACEMENT_CHANGED,    // moved, turned, mirrored or scaled where it is listed
    SDB_CONNECTION_LISTED,    // appended to its page's list of connections
    SDB_CONNECTION_UNLISTED,  // taken off its page's list (still alive when told)
    SDB_CONNECTION_CHANGED,   // its route (legs, points) or flags changed
    SDB_TEXT_LISTED,          // a Text appended to the page's texts (page given)
    SDB_TEXT_UNLISTED,        // a Text taken off its ring or about to be freed
    SDB_TEXT_CHANGED,         // its place, size, orientation, flags or string changed
    SDB_POLYLINE_LISTED,      // as for texts
    SDB_POLYLINE_UNLISTED,
    SDB_POLYLINE_CHANGED,
    SDB_SIGNAL_CHANGED,       // a Signal's pins or flags changed: its connections show anew
    SDB_PAGE_CHANGED,         // anything of the page (null: of every page) may have changed,
                              // or the page is about to be freed
};
using SdbChangeListener = void (*)(SdbChange change, const void* item, const Page* page);
// The listener told of changes (null: none).
void sdb_set_change_listener(SdbChangeListener listener);
// Tells the listener of a change; page is the page an item is appended to (LISTED changes of
// texts and polylines, which do not name their page) or the page of SDB_PAGE_CHANGED.
void sdb_note_change(SdbChange change, const void* item, const Page* page = nullptr);

// Appends a signal to a level's list of signals, taking it off any list it was on. A signal
// that is a bus changes which signals of the level are buses: every signal becomes a bus, and
// a bus comes onto or leaves a level, only through this call or sdb_free_signal.
void sdb_list_signal(Level* level, Signal* signal);
// The level's buses (signals of kind 1) in the level's order, kept from one change of its buses
// to the next, so that finding the buses that list a pin needs no walk of every signal. The
// list stays valid until a signal is listed or freed.
const std::vector<Signal*>& sdb_level_buses(Level* level);
// Every link the database keeps for speed on a page and its level checked against a search:
// the level's buses, the page's cells and places of its parts and connections, and the type's
// cells of the parts' components. "" when all hold, else a line for each stale one. For tests.
std::string sdb_stale_links(const Page* page);

// Seconds since 1970-01-01 of the clock's date and time, counted without time zones.
int32_t sdb_clock_seconds();

// Shows a text through the show hook (the console without one).
void sdb_show(const char* text);
// Reports a message through the report hook (the error log without one).
void sdb_report(const char* text);

// True for a name that can be stored; otherwise reports it and returns false.
bool sdb_check_name(const std::string& name);

// Orientation in degrees brought into 0..359.
int16_t sdb_normal_orientation(int degrees);

// ---- Constructors -------------------------------------------------------------------
// Each returns a new zero-filled record with its rings created; ring records come back
// unlinked unless said otherwise. Names are checked (sdb_check_name): a refused name gives
// null and nothing is made. When memory runs out each returns null, having freed what it
// made.

// A reference cell pointing at target.
ReferenceCell* sdb_new_ref_cell(void* target);
// A line record holding the four values.
LineRecord* sdb_new_line_record(int32_t a, int32_t b, int32_t c, int32_t d);
// A signal of that name (a net) with empty pin and connection rings.
Signal* sdb_new_signal(const std::string& name);
// A placement of a func part of owner (a Component or a Level), scale 1, with room for
// pin_count pins (all null), not on a page.
Placement* sdb_new_placement(PartOwner* owner, FuncPart* part, int pin_count);
// A bare component of that identity with room for part_count placements (all null); no
// type, not on a level. sdb_new_component builds a complete one.
Component* sdb_alloc_component(const std::string& identity, int part_count);
// Special data (a symbol set's or the sheet's prompts) with rows blank rows of prompts,
// defaults and the four character columns (rows cut to 0..32767); appended to the
// special-data list. Null when the name or the source is refused.
SpecialData* sdb_new_special_data(const std::string& source, int value, int rows,
                                  const std::string& name);
// A parameter of a type; null when the name or the text is refused.
Parameter* sdb_new_parameter(const std::string& name, int32_t value, const std::string& text);
// A source library of that name with no files known yet (lib_add_source_library fills
// and lists it).
Library* sdb_new_source_library(const std::string& name);
// A name cell holding text (not checked: the caller's list decides what a text may be).
NameCell* sdb_new_name_cell(const std::string& text);
// A level with room for part_count own-pin placements (all null) and empty signal,
// component and page rings; not on the level list.
Level* sdb_new_level(int part_count);
// A page of that name and format on level; appended to the level's page ring (when a
// level is given), and the page texts are made from the format through the hook.
Page* sdb_new_page(const std::string& name, SheetFormat* format, Level* level);
// A connection of signal on page with the flags; appended to the signal's connection ring
// (when a signal is given) and, with reference set, referenced from the page.
Connection* sdb_new_connection(Page* page, Signal* signal, bool reference, uint8_t flags);
// Appends a connection lying on a page (connection->page) to the page's list, keeping its cell
// and its place in the list. False without memory, or when the page lists it already.
bool sdb_list_page_connection(Page* page, Connection* connection);
// A connection the page lists, moved to the front of the list: its place is set before all.
void sdb_page_connection_moved_first(Connection* connection);
// A component type of that name with room for part_count func parts (all null), library
// "<unspec>", "#" for the special-data name, second name and pin texts; not on the type
// list.
CompType* sdb_new_component_type(const std::string& name, int part_count);
// A func part numbered number (1-based) with |negative| + |positive| pin slots (all null).
FuncPart* sdb_new_func_part(int number, int negative, int positive);
// A polyline of the line type and width holding the first count coordinates of points
// (x0 y0 x1 y1 ...; zeros when points is null).
Polyline* sdb_new_polyline(int line_type, double width, const float* points, int count);
// A reference text as wide as the page format's field (0 to 80 characters through the
// width hook; 0 without a format or hook), filled with blanks, the width in the info
// word's high byte.
ReferenceText* sdb_new_reference_text(Page* page);
// A pin of placement defined by def, connected to no signal.
PinInstance* sdb_new_pin_instance(Placement* placement, PinDef* def);
// A pin definition with its number (negative: an input) and value; texts empty.
PinDef* sdb_new_pin_def(int number, int value);
// A point at (x, y).
Point* sdb_new_point(double x, double y);
// A routing point attached to pin (null: attached to no pin).
RoutePoint* sdb_new_route_point(PinInstance* pin);
// A pin-name entry with four empty texts.
PinEntry* sdb_new_pin_entry();
// A routing leg over the ring of points (a new empty ring when null), with its state and
// type byte. When memory runs out a ring that was given stays the caller's.
RouteLeg* sdb_new_route_leg(RingNode* points, int state, int byte);
// An array of count texts, copied from texts (empty texts when null).
StringArray* sdb_new_string_array(int count, const std::string* texts);
// A symbol of the size, height 8, with empty polyline and text rings.
Symbol* sdb_new_symbol(double size);
// An item reference: target and an index into it.
ItemRef* sdb_new_item_ref(void* target, int index);
// A text at (x, y) with the height and width, spacing 0.33, orientation 0, empty string.
Text* sdb_new_text(double x, double y, double height, double width);
// A routing-grid node at (x, y), grid cell (grid_i, grid_j), with the two values a, b.
RouteNode* sdb_new_route_node(double x, double y, int grid_i, int grid_j, int a, int b);

// ---- Composite operations -----------------------------------------------------------

// A component of the current component type: the type's instance count grows, the
// component gets one placement per func part and one pin instance per pin definition,
// its type and its macro level. Null without a current type or for a refused identity.
Component* sdb_new_component(const std::string& identity);
// sdb_new_component for a type, appended to the level and to the type's instances; the
// macro level of the type gains a user. Null for a refused identity.
Component* sdb_add_component(Level* level, CompType* type, const std::string& identity);
// Places a part on a page (referenced from the page's placement ring; a page it was on
// before drops it) at the grid point with the orientation (brought into 0..359) and flags.
// A null page leaves the part unplaced. False when memory ran out for the page's
// reference: the part is then on no page.
bool sdb_place(Placement* placement, Page* page, int grid_x, int grid_y, int orientation,
               int flags);
// Sets the parameter values and text of a placement (copies); refuses texts that are no
// fields, and answers false with nothing changed when memory runs out. Marks the component as
// carrying values.
bool sdb_set_placement_values(Placement* placement, const std::vector<std::string>& values,
                              const std::string& text);
// Connects a pin to a signal: a reference on the signal's pin ring and, unless the signal
// is a bus, the pin's signal. False (nothing changed) when memory ran out.
bool sdb_connect_pin(Signal* signal, PinInstance* pin);
// Renames a signal or a component; false, with nothing changed, for a refused name.
bool sdb_rename_signal(Signal* signal, const std::string& name);
bool sdb_set_identity(Component* component, const std::string& identity);

// The results of sdb_add_unique_ref.
enum SdbRefResult : int {
    SDB_REF_FAILED = -1,   // memory ran out: nothing was added
    SDB_REF_ADDED = 0,
    SDB_REF_PRESENT = 1,   // a reference with the pointer was on the list already
};
// Appends a reference unless one with the pointer is on the list.
SdbRefResult sdb_add_unique_ref(RingNode* list, void* target);
// The signal's connection on the page. Without one, and with one of the bits 0xF0 in
// flags, a new referenced connection is made with the low four bits of flags (bit 0x80
// added, the identity off, unless the connection_identity_on hook says it is on); otherwise
// null.
Connection* sdb_signal_connection_on_page(Signal* signal, Page* page, int flags);
// Reports "TVK001 Missing internal func. part.".
void sdb_report_missing_func_part();

// Lookups by exact name (or number); null when there is none.
Signal* sdb_find_signal(Level* level, const std::string& name);
Component* sdb_find_component(Level* level, const std::string& identity);
Page* sdb_find_page(Level* level, const std::string& name);
CompType* sdb_find_component_type(const std::string& name);
CompType* sdb_find_component_type_number(int type_number);
// The internal description of the type of that name (null for a plain component).
Level* sdb_find_macro_level(const std::string& type_name);
// A library by name, the case of letters ignored.
Library* sdb_find_source_library(const std::string& name);
// A pin by its first text (the pin name) over all parts of the component.
PinInstance* sdb_find_component_pin(Component* component, const std::string& pin_name);
// A pin of a placement by name; logs "TVK002 Missing internal pin." when absent.
PinInstance* sdb_find_part_pin(Placement* placement, const std::string& pin_name);
// The func part of the type that has a pin of that number.
FuncPart* sdb_find_func_part_by_pin(CompType* type, int pin_number);
// The signal of the level whose pin ring references the pin.
Signal* sdb_find_signal_with_pin(Level* level, PinInstance* pin);
// The leg of the connection that holds the routing point.
RouteLeg* sdb_find_route_leg(Connection* connection, RoutePoint* point);

// The next (direction >= 0) or previous member, null at the head.
RingNode* sdb_ring_step(RingNode* cell, int direction);
// Reverses the order of a ring in place.
void sdb_ring_reverse(RingNode* head);
// Inserts a point before the first member with a greater x (then y).
void sdb_insert_point_sorted(RingNode* ring, Point* point);

// The component that owns a placement, or null for a macro's own pin.
Component* sdb_owner_component(const Placement* placement);

// ---- Inspect path -------------------------------------------------------------------

// Appends a step to the inspect path; false (path unchanged) when memory ran out.
bool sdb_inspect_push(Placement* placement, Level* level);
// The last step of the path, or null.
InspectEntry* sdb_inspect_last();
// Takes the last step off the path and returns its placement (null for an empty path).
Placement* sdb_inspect_pop();
// Empties the path.
void sdb_inspect_clear();
// Drops the steps through any placement of the component (it is being erased).
void sdb_clear_macro_levels(Component* component);
// Drops the steps that lead into the level or through a part placed on one of its pages.
void sdb_inspect_drop_level(Level* level);

// ---- Destruction --------------------------------------------------------------------
// Each frees a record with what belongs to it, unlinks it from its ring (where it is on
// one) and sets the caller's pointer to null; a null record is ignored.

// Frees every cell of a reference ring and its head.
void sdb_free_ref_list(RingNode*& head);
// Frees the routing legs with their points and the added name positions of a connection
// (the connection stays).
void sdb_free_route_lists(Connection* connection);
// Unroutes the connections of the signal (on any page) whose route holds a point attached to
// the pin, so that no route keeps the address of a pin that leaves the signal or is freed.
void sdb_unroute_at_pin(Signal* signal, const PinInstance* pin);
// Unlinks a routing leg from its connection and frees it with its points.
void sdb_free_route_leg(RouteLeg*& leg);
// Sets or clears a component's carries-values bit (and the count of such components) from
// whether any of its placements holds parameter values.
void sdb_recount_values(Component* component);
// Frees a connection with its routes and texts; its segment goes through the hook and its
// page drops the reference.
void sdb_free_connection(Connection*& connection);
// Frees a signal with its connections; its pins lose the signal.
void sdb_free_signal(Signal*& signal);
void sdb_free_text(Text*& text);
void sdb_free_polyline(Polyline*& polyline);
void sdb_free_pin_def(PinDef*& def);
// Frees a symbol with its polylines and texts.
void sdb_free_symbol(Symbol*& symbol);
// Identity, placement array and record (placements are the caller's).
void sdb_free_component(Component*& component);
// Takes a placement off its page and its pins off every signal, then frees it. A connection
// whose route still holds a point attached to one of its pins is unrouted first, and the
// inspect path forgets the placement.
void sdb_free_placement(Placement*& placement);
// Removes one func part from a component whose type is private to it (a generated "_GEC"
// connector): the placement is freed (sdb_free_placement), the type loses the func part and
// its pins, every other instance loses its placement of it, and the remaining parts are
// numbered 1..n again. False (nothing changed) when the placement is not the component's.
bool sdb_remove_func_part(Component* component, Placement* placement);
// Removes a component from its level and type and frees it with its placements. The level
// may be given by a caller that knows it (else it is found from the placements, for an
// unplaced component by a search of the levels).
void sdb_delete_component(Component*& component, Level* level = nullptr);
// Deletes a component none of whose parts is placed; drops a "_GEC" type nobody uses.
// False, with nothing deleted, while a part is placed.
bool sdb_delete_unplaced_component(Component*& component, Level* level = nullptr);
// Frees a type with its func parts, pin definitions, symbols (shared ones once), aliases,
// parameters and pin names; the current and root type forget it.
void sdb_free_component_type(CompType*& type);
// sdb_free_component_type, then the macro picks are rebuilt through the hook.
void sdb_delete_component_type(CompType*& type);
// Frees a level as a whole: its pages, signals, components and own-pin placements.
void sdb_free_level(Level*& level);
// Frees a page with everything that hangs on it (see the page-free cascade in sdb.cpp).
void sdb_free_page(Page*& page);
void sdb_free_special_data(SpecialData*& data);
// Frees a library with its file images; the design and current library forget it.
void sdb_free_library(Library*& library);
