// Operations of the symbol editor on a component type: pins made, erased and given new
// parameters, with every placement of the type (components and a macro level's own pins)
// following. Each change sets the type's own-description flag so the design's library keeps it.
#pragma once

#include <string>

#include "schematic/kernel/sdb.h"

// Results of the pin operations.
enum SchSymbolResult : int {
    SCH_SYMBOL_DONE = 0,
    SCH_SYMBOL_TOO_SHORT = 1,   // "\nToo short pin  ---  no action."
    SCH_SYMBOL_EXISTS = 2,      // "\nPin %s already exists."
    SCH_SYMBOL_BAD_TEXT = 3,    // a blank, ',' or ';' in a pin number or name
    SCH_SYMBOL_REFUSED = 4,     // no such pin or part, or no memory
};

// The first numeric pin identity n = 1, 2, ... ("%d") that no pin of any func part of the type
// carries as its name.
std::string sch_new_pin_identity(const CompType* type);

// True for a text a pin number or symbolic name can hold: not empty, at most 80 characters, no
// blank, ',' or ';' (the library's field separators).
bool scmd_pin_text_ok(const std::string& text);

// PIN-make: a pin line from (x1, y1) to the connection end (x2, y2), symbol units, in func part
// `part` (1-based) or, when `locked`, in every func part, each with its own new identity. The
// new pin is an input numbered one below the lowest pin number of its part (-1 in a part
// without inputs), with the identity as its name, and gets a pin
// instance in every placement of its part, the level's own placements of a macro type included.
// *made gets the definition made in `part`.
SchSymbolResult scmd_symbol_make_pin(CompType* type, int part, bool locked, double x1, double y1, double x2,
                                     double y2, PinDef** made = nullptr);

// PIN-erase: the definition goes from its func part (with `locked`, the definition at the same
// position goes from every func part); each of its pin instances is taken off its route and
// signal first, then removed from its placement, the level's own placements of a macro included.
SchSymbolResult scmd_symbol_erase_pin(CompType* type, PinDef* def, bool locked);

// PIN-param: new pin number (the pin's name; empty keeps it), symbolic name (the sixth text;
// empty keeps it) and visibility of the number ("HIDDEN" in the second text when hidden).
// A number another pin of the type carries gives SCH_SYMBOL_EXISTS, a refused text
// SCH_SYMBOL_BAD_TEXT; nothing is changed then.
SchSymbolResult scmd_symbol_pin_params(CompType* type, PinDef* def, const std::string& number,
                                       const std::string& symbolic, bool hidden);

// PIN-ring: flips the ring bit of the pin kind and moves the line's start 2.0 units along the
// pin (shortened when the ring comes, lengthened back when it goes).
void scmd_symbol_pin_ring(CompType* type, PinDef* def);

// The func part (1-based) holding the definition; 0 when none does.
int scmd_pin_part(const CompType* type, const PinDef* def);

// PIN-ring on a pin whose line, without the ring, would be shorter than half a unit: the line
// cannot make room for the ring, so nothing changes (SCH_SYMBOL_TOO_SHORT); otherwise
// scmd_symbol_pin_ring and SCH_SYMBOL_DONE.
SchSymbolResult scmd_symbol_toggle_ring(CompType* type, PinDef* def);

// The results of renaming a type through its type text.
enum SchTypeRenameResult : int {
    SCH_TYPE_RENAMED = 0,
    SCH_TYPE_UNCHANGED = 1,   // an empty answer or the type's own name
    SCH_TYPE_AMBIGUOUS = 2,   // another type of the design has the name: "\nAmbiguous type number."
    SCH_TYPE_REFUSED = 3,     // a blank or control character, or more than 59 characters
};
// -modify on the type text: the type takes the (upper-cased) name, every component of the
// type with it. The design library then keeps the type as the design's own.
SchTypeRenameResult scmd_symbol_rename_type(CompType* type, const std::string& name);

// Split: each func part of a type whose parts share one symbol gets its own copy of it (size
// values, texts with their kinds, polylines). The message of a refusal is returned ("\nThere is
// only 1 func. part in this component --- no action." or "\nThe func. parts already have
// separate symbols --- no action."), empty on success.
std::string scmd_symbol_split(CompType* type);

// Which size value a Border pair of points set.
enum SchBorderField : int {
    SCH_BORDER_NONE = 0,     // the points lie too close together
    SCH_BORDER_WIDTH = 1,
    SCH_BORDER_HEIGHT = 2,
    SCH_BORDER_HEAD = 3,
};
// Border from a reference point and a second point (symbol units, x up, y across). The larger
// of the two distances decides: across sets the width; up sets the height, or the head height
// when both points lie above every pin end of the part. Each is taken in whole units (the
// height to the snap grid's hundredths), at least one.
SchBorderField scmd_symbol_border(CompType* type, FuncPart* part, double x0, double y0, double x1, double y1);
// Border ON (on set) and OFF: the border value (the symbol's size) becomes -|v| (-0.1 for 0)
// or |v|.
void scmd_symbol_border_show(CompType* type, Symbol* symbol, bool on);

// Mirror YES and NO on one symbol text or polyline (exactly one given): the flag "affected by
// COMPONENT MIRROR" (bit value 128 of a text's flags or of a polyline's line type) set or
// cleared.
void scmd_symbol_mirror_item(CompType* type, Text* text, Polyline* polyline, bool affected);
constexpr uint8_t SCH_SYMBOL_MIRRORED = 0x80;

// The symbol editor's own state.
struct SchSymbolEditor {
    int lock_state = 2;          // 1 locked, 2 unlocked
    bool mirror_affected = true;   // the mode of Mirror: YES (true) or NO
    std::string status[4];       // the status panel's lines: lock state, type, note, func parts
};
SchSymbolEditor& scmd_symbol_editor();
// Unlocked, Mirror YES, no status shown.
void scmd_symbol_editor_reset();

// The SYMBOL menu's handlers: SELECT (9, 901), UNSELECT (902), Border, ON and OFF (905-907),
// PIN-make, -move and -redef. (908, 904, 941), PIN-erase, -ring and -param. (909, 910, 911),
// and Split, Lock, Unlock, Mirror, YES, NO and Snap grid (928-933, 942; a snap step of 0 or
// below turns snapping off).
void scmd_symbol_select();
void scmd_symbol_unselect();
void scmd_symbol_border();
void scmd_symbol_pin_line();
void scmd_symbol_pin_edit();
void scmd_symbol_modes();
// The status panel: the lines of scmd_symbol_editor() built for the edited part and shown
// above the page (shown false takes them away).
void scmd_symbol_status(bool shown);
