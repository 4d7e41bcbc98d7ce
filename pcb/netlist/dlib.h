// Design-library and netlist loader: reads a saved design library (the nine files of
// schematic/library/libfiles.h) into component types, macro levels, parts and signals, and
// flattens the macro hierarchy into the root level.
//
// The loader reads only and holds no editor or graphics state, so the layout editor, the
// network compiler of simulation control and the design rule checker all build on it. What
// differs between them is a setting of the netlist: the message style (numbers and wording
// of the load messages), the seventh file (".pcs", or ".dim" for the checker), the supply
// classes of signal names, the reader of a type's parameters, a reader of more of each
// level (the checker's pages) and the rule that decides which macro instances are expanded.
//
// Every entry is decoded through the design-library codec; a broken entry is reported and
// skipped and the load goes on. Names are looked up through hashes (types by name, index
// keys of every file), so a load is linear in the size of the design.
//
// Flattening rules (shared by every caller):
// - A macro instance is replaced by a copy of its type's level: the parts come into the
//   parent labelled "%s>%s" (instance label, own label), the signals likewise. A caller
//   may leave parts out of the copies (keep_part; the checker drops generated connectors
//   from every instance but the first).
// - An inner signal on a pin of the macro itself (component 0 of the ".mac" entry) and the
//   parent's signal on the same pin of the instance become one net under the parent's name;
//   two parent signals that one inner signal joins merge into the first.
// - Supply nets (a signal name of supply class other than blank) are one net per name over
//   the whole design: an inner supply net joins the parent's signal of that name, or comes
//   up under its own name; a net that takes in a supply net carries the supply's name.
// - dlib_load_design expands every macro instance except those of a symbol type (a macro
//   whose level has no components, marked "SYMBOL"), which stay parts of their own.
// - A bus (signal kind 1) forms no net: its pins lie on its member signals, which carry
//   them. Its entry is checked like any other and then dropped.
// - A macro whose level contains an instance of itself (directly or through other macros)
//   is expanded once; the inner instance is reported and dropped with its connections. The
//   design's root type placed inside one of its macros counts as such an instance.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ring.h"
#include "pcb/netlist/footprint.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

// Whose messages the loader gives: the layout editor's, the network compiler's or the
// design rule checker's (they differ in numbers and wording, not in what is checked).
enum DlibStyle : uint8_t {
    DLIB_LAYOUT = 0,
    DLIB_NETWORK = 1,
    DLIB_CHECKER = 2,
};

enum DlibResult : int {
    DLIB_FAILED = 0,
    DLIB_OK = 1,
};

// What the flattening does with a macro instance (see DlibDecide).
enum DlibDecision : uint8_t {
    DLIB_KEEP = 0,
    DLIB_EXPAND = 1,
};

// One library: the design library or a source library.
struct LibraryFiles : RingNode {
    std::string name;
    std::string file_names[LIB_FILES];   // name + extension; the seventh from the netlist
    uint8_t flags;                       // low 6 bits: files open; the upper 2 are kept
    LibImage* images[LIB_FILES];         // an open file: its image (null: closed)
    LibIndexTable* indexes[LIB_FILES];   // its head, keys hashed
    int32_t end_record[LIB_FILES];       // the "%&" record from the count record
};
constexpr uint8_t DLIB_OPEN_MASK = 0x3F;

// A func part (gate) of a type: its pin definitions as indexes into the type's pins.
struct DlibFuncPart {
    int32_t number = 0;                  // 1-based
    std::vector<int32_t> pins;           // negatively numbered pins first
};

struct DlibPcbParameter : RingNode {
    std::string name;
    std::string value;
};

struct DlibLevel;

// A footprint a type names, as the layout editor keeps it once it has looked it up: where its
// entry begins in the footprint file (0 while not known) and, once read, its unit flag and
// outline.
struct DlibPcbSymbol {
    std::string name;
    int32_t record = 0;
    bool outline_read = false;
    int32_t unit = 1;
    std::vector<FpPoint> outline;
};

// A power pin of a type: a PCB parameter named "P%ldV" (P5V, P0V, P-12V) whose value is the pin
// number (pad) that takes that supply; a type lists one parameter per power pin. The supply is
// the name without its "P" ("5V", "0V", "-12V"), the name of the net the pad belongs to.
struct DlibPowerPin {
    std::string supply;
    int32_t pin = 0;
};

struct DlibComponentType : RingNode {
    std::string name;
    LibraryFiles* library;
    bool has_entry;                      // its ".lib" entry was read
    LibTypeEntry entry;
    bool has_pins;                       // its ".pin" entry was read
    LibPinTypeEntry pin_entry;           // pins in file order; texts[0] of a pin is its name
    std::vector<DlibFuncPart> parts;     // part k at [k - 1]
    RingNode* pcb_parameters;            // DlibPcbParameter (the layout's parameter reader)
    std::vector<DlibPowerPin> power_pins;   // from the PCB parameters, in their order
    DlibLevel* definition;               // its macro level (null: none)
    // The layout editor's footprints of the type, a circle of alternatives (made on first use
    // from its PCB parameters) and the one in use.
    bool symbols_listed = false;
    std::vector<DlibPcbSymbol> pcb_symbols;
    size_t current_symbol = 0;
};

// The macro types a part was expanded from, innermost first (the cycle test).
struct DlibChain {
    const DlibComponentType* type;
    const DlibChain* outer;
};

struct DlibPart : RingNode {
    std::string label;                   // instance label ("%s>%s" once flattened)
    DlibComponentType* type;
    std::string library_name;            // as the ".mac" entry names it
    int32_t number;                      // 1-based number in the level it was read in
    std::string user_key;                // id of its parameter values ("": none)
    std::vector<LibPartValues> values;   // parameter values per func part
    const DlibChain* chain;              // null at the level it was read in
    void* client;                        // the caller's data (see level_reader); copies share it
    int32_t placed_record;               // the layout editor: the first record of the board
                                         // element placed as this part (0: not placed)
    bool placed_without_element = false; // the layout editor: placed from a footprint of no
                                         // known kind, which puts nothing on the board
};

struct DlibSignal;

struct DlibConnection : RingNode {
    DlibPart* part;                      // null: a pin of the level's own macro
    int32_t func_part;                   // 1-based
    int32_t pin;                         // index into the owner type's pin_entry.pins
    DlibSignal* signal;                  // the signal whose ring holds it
};

struct DlibSignal : RingNode {
    std::string name;
    int32_t flags;                       // bits 0-1: 0 net, 1 bus, 2 bus member; 4: supply
    int32_t bit;
    char supply;                         // 'Z', '+', '-' or ' '
    RingNode* connections;               // DlibConnection
};
constexpr int32_t DLIB_SIGNAL_KIND = 3;
constexpr int32_t DLIB_SIGNAL_BUS = 1;
constexpr int32_t DLIB_SIGNAL_SUPPLY = 4;

struct DlibLevel : RingNode {
    DlibComponentType* type;             // the macro type (the root type for the root)
    int32_t version;                     // of its ".mac" entry
    int32_t expand;                      // 0 standard, 1 expand, 2 do not expand
    RingNode* parts;                     // DlibPart
    RingNode* signals;                   // DlibSignal
    int32_t valued;                      // parts that carry parameter values
};

struct DesignNetlist;

// Reads the parameters of a type when it is first read (label: the first part of it).
using DlibParameterReader = void (*)(DesignNetlist& net, DlibComponentType* type,
                                     const std::string& label);
// Called after a level has been read from its ".mac" entry, before any flattening: a
// caller that needs more of the level (the design rule checker reads its ".sch" placements)
// reads it here and may hang its data on the parts' client pointers.
using DlibLevelReader = void (*)(DesignNetlist& net, DlibLevel* level);
// Decides whether the flattening expands a macro instance (its type has a definition).
using DlibDecide = DlibDecision (*)(void* context, DlibPart* part);
// Supply class of a signal name: 'Z', '+', '-' or ' '.
using DlibSupplyClass = char (*)(const std::string& name);
// Whether a part of a macro's level comes into the parent with an instance. first: the
// instance is the first of its macro type that the flattening expands; it stands for the
// definition itself, every further instance brings in a copy.
using DlibKeepPart = bool (*)(const DlibPart* part, bool first);

struct DesignNetlist {
    RingNode* libraries = nullptr;         // LibraryFiles; the design's own library first
    RingNode* component_types = nullptr;   // DlibComponentType, in reading order
    RingNode* levels = nullptr;            // DlibLevel: the root level, then macro levels
    LibraryFiles* current_library = nullptr;
    DlibLevel* current_level = nullptr;
    RingNode* parts = nullptr;             // the flattened parts of the current level
    std::string root_name = LIB_ROOT_TYPE;
    DlibParameterReader parameter_reader = nullptr;
    DlibLevelReader level_reader = nullptr;

    // Settings of the caller (set before loading).
    DlibStyle style = DLIB_LAYOUT;
    std::string seventh = ".pcs";          // extension of file 6
    DlibSupplyClass supply_class = nullptr;   // null: dlib_supply_class
    void (*show)(const char* text) = nullptr;    // shown only (null: the console)
    void (*report)(const char* text) = nullptr;  // logged and shown (null: the error log)
    DlibKeepPart keep_part = nullptr;      // null: every part of a macro comes in

    // Lookups and bookkeeping.
    std::unordered_map<std::string, DlibComponentType*> types_by_name;   // null: not found
    std::deque<DlibChain> chains;
};

// Creates the three lists (freeing a netlist loaded before).
void dlib_init(DesignNetlist& net);
// Frees the lists with every entry and what it owns, closing the libraries' files; the
// settings stay. dlib_init or dlib_load_design makes the lists again.
void dlib_free_netlist(DesignNetlist& net);

// Loads the design library of name: the root level and every macro level, the parameters
// of every type through parameter_reader, then the flattened root level in parts. Shows
// "\nLoading %s" and " (OK)\n". DLIB_FAILED when the ".lib" file cannot be opened
// ("\nCan't open library") or has no root entry ("\n%s is not a design library."); the
// library is then removed again. The checker's style shows "Loading %s",
// "\n%s can't be opened.\n" and "\n%s is not a design library.\n" instead.
int dlib_load_design(const char* name, DesignNetlist& net);

// ---- Steps of the load, for callers that show their own progress ----------------------

// A descriptor for the library of name, appended to the libraries (no file opened).
LibraryFiles* dlib_new_library(DesignNetlist& net, const std::string& name);
// Unlinks and frees a descriptor, closing its files.
void dlib_remove_library(DesignNetlist& net, LibraryFiles*& library);
// Opens file k of a library (reads its image and index) unless it is open. When the
// system refuses, the files of other libraries are closed one library at a time, walking
// back from this one, and the open is retried; when nothing is left to close,
// "Too many files. Can't open %s." is logged. DLIB_FAILED also for a missing file (no
// message) and for a file that is not a record file (reported).
int dlib_open_library_file(DesignNetlist& net, LibraryFiles* library, int k);
// Closes the nine files of a library; a count of open files left over is reset and
// "TVK003 Phasing error in library %s" logged.
void dlib_close_library_files(DesignNetlist& net, LibraryFiles* library);
// The record where the entry of key begins in file k (opened when needed), or 0 when the
// file or the key is missing or the index is bad; amp receives a ".par" entry's '&'
// record.
int32_t dlib_find_key(DesignNetlist& net, LibraryFiles* library, int k, const std::string& key,
                      int32_t* amp = nullptr);
// Positions a decoder on the data of the entry of key in file k: the record stored in the
// ".lib" entry when it still begins with the key, else the record the index gives.
bool dlib_entry(DesignNetlist& net, LibraryFiles* library, int k, const LibKeyRecord& key,
                LibDecoder& d);

// The type of name from the current library: found among the types read, else read from
// its ".lib" and ".pin" entries and appended to component_types (parameter_reader is
// called with label). Null, with a message once per name, when the ".lib" has no usable
// entry; a type without pin data is returned without func parts (reported).
DlibComponentType* dlib_read_type(DesignNetlist& net, const std::string& name,
                                  const std::string& label);
// The root type and its level (current_level); DLIB_FAILED when the current library has
// no root entry.
int dlib_read_root(DesignNetlist& net);
// Reads the level of a macro type from its ".mac" entry and appends it to levels. Parts
// whose type cannot be read are left out; every connection is checked (TVK037, TVK038 -
// the checker's "TVK001 Missing internal func. part." - and TVK027, each followed by
// TVK033) and a signal left without connections is dropped.
// Null when the entry is missing ("\nTVK031  Missing netlist for macro %s in %s").
DlibLevel* dlib_read_level(DesignNetlist& net, DlibComponentType* type);
// Reads the level of every macro type in the order the types were read (types found in
// these levels join the walk), each once. The network style shows "Loading macro %s" and
// " (OK)\n" for each.
void dlib_read_macro_levels(DesignNetlist& net);

// Flattens a level: every part is offered to decide in ring order, and one that decide
// expands and whose type has a definition is replaced by the contents of that definition
// (see the rules at the top), less the parts that the netlist's keep_part refuses; the
// parts it brings in come at the end of the ring and are offered when the walk reaches
// them.
void dlib_flatten(DesignNetlist& net, DlibLevel* level, DlibDecide decide, void* context);

// ---- Lookups and helpers ---------------------------------------------------------------

// Logs and shows a message through the netlist's report hook (null: the error log).
void dlib_report(DesignNetlist& net, const std::string& text);
// Shows a text through the netlist's show hook (null: the console); nothing is logged.
void dlib_show(DesignNetlist& net, const std::string& text);

// The first signal or part of a ring whose name equals the text; a null text matches an
// empty name.
DlibSignal* dlib_find_signal(const char* name, RingNode* list);
DlibPart* dlib_find_part(const char* label, RingNode* list);
// The pin definition a connection lands on (null for a bad connection). owner: the level
// that holds the signal (for the level's own pins).
const LibPinRecord* dlib_connection_pin(const DlibConnection* c, const DlibLevel* owner);
// Supply classes of signal names for layout and checking: "GND", "ZERO-REF", "VSS" 'Z';
// "VCC", "+5", "+5V", "VDD" '+'; "-5", "-5V" '-'; others ' '.
char dlib_supply_class(const std::string& name);
// "%02ld-%s-%02ld" of a DOS packed date (day, "Jan".."Dec", year - 1900); "" for a value
// of 32 or less.
std::string dlib_date_text(int32_t packed);

// The layout editor's parameter reader: the PCB parameters of the type from its library's
// seventh file ("\nTVK801 No PCB parameters for %s (%s) in library %s" when missing), and the
// power pins among them.
void dlib_read_pcb_parameters(DesignNetlist& net, DlibComponentType* type, const std::string& label);
// The power pin of one PCB parameter: true when the name reads "P%ldV" exactly (a whole number
// of 16 bits) and the value is a pin number 1-32767.
bool dlib_power_pin(const std::string& name, const std::string& value, DlibPowerPin* out);
