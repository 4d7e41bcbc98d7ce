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

// The SYMBOL menu's handlers: SELECT (9, 901), UNSELECT (902), PIN-make, -move and -redef.
// (908, 904, 941), PIN-erase, -ring and -param. (909, 910, 911), and Lock, Unlock and Snap
// grid (929, 930, 942; a snap step of 0 or below turns snapping off).
void scmd_symbol_select();
void scmd_symbol_unselect();
void scmd_symbol_pin_line();
void scmd_symbol_pin_edit();
void scmd_symbol_modes();
