// Operations of the macro hierarchy under the MACRO commands: new macro types (empty, from the
// whole root level, from enclosed components), copies and expansions of instances, moving the
// display between levels along the inspect path, the expand mode for simulation, and erasing
// macro types. The handlers (macro_cmd.cpp) are pick loops over these; tests and netlist import
// call them without picks.
//
// Every operation that changes the design marks it modified; refusals show their message on
// the dialogue line and change nothing.
#pragma once

#include <string>
#include <vector>

#include "schematic/kernel/sdb.h"

// The results of the macro operations.
enum SchMacroResult : int {
    SCH_MACRO_DONE = 0,
    SCH_MACRO_NOT_TOP = 1,         // "\nThis command is only valid at the top level."
    SCH_MACRO_EMPTY = 2,           // "\nCan't make any macro component, this level is empty."
    SCH_MACRO_NOTHING = 3,         // "\nNo components enclosed."
    SCH_MACRO_NO_DESCRIPTION = 4,  // "\nNo internal description of that component[.]"
    SCH_MACRO_REFUSED = 5,         // a refused name (its message shown) or a clash
    SCH_MACRO_AT_TOP = 6,          // "You ARE at the top level, can't go any higher."
    SCH_MACRO_INSPECTED = 7,       // "\nYou are INSPECTing %s, can't delete it"
    SCH_MACRO_USED = 8,            // "\n%s is used (%s), can't delete it!"
    SCH_MACRO_FAILED = 9,          // memory ran out
};

// ---- New type names -----------------------------------------------------------------------

// True for a name a new macro type may take; otherwise its refusal is shown: a blank, "\nSpace
// not allowed here."; the root's name "*#*ROOT*#*" and generated-connector names (beginning
// "_GEC"), "\nSorry, "%s" is not a valid name." as for any name the database refuses; the
// name of an existing type, "\nAmbiguous type number!".
bool scmd_new_type_name_ok(const std::string& name);
// Asks "\nGive a unique type number for the new component : " until the upper-cased answer is
// a name scmd_new_type_name_ok takes. False for an empty answer (the command is cancelled).
bool scmd_ask_new_type_name(std::string* name);

// ---- Making macro types -------------------------------------------------------------------

// Create new (601): an empty macro type of that name with its level and page "1" in the current
// page's format (scmd_create_macro_type). Nothing is placed. Null for a refused name.
CompType* scmd_new_macro_type(const std::string& name);

// The refusals of Define everything that come before its type name is asked: NOT_TOP away
// from the root level, EMPTY for a root level without components (messages shown); else DONE.
SchMacroResult scmd_macro_from_root_check();
// Define everything (605): the root level becomes the internal description of a new macro
// type of that name, and a new root level, first on the levels list, gets one page in the
// current page's format holding one instance of it (identity: the block prefix and the first
// free number) in the middle of the page. The new root becomes current with its page, the
// inspect path is cleared and the page shown.
SchMacroResult scmd_macro_from_root(const std::string& name);

// Define partial (606) of the parts enclosed on a page of the current level: every component
// all of whose placed parts are enclosed moves into the level of a new macro type of that name
// (keeping its grid positions on the macro's page "1"); signals wholly inside move with them;
// every signal with pins inside and outside gets a macro pin named as the signal, with a
// generated connector inside (a "_GEC" type named by scmd_connector_type_name) and the level's
// own pin on the inner net, while the instance's pin joins the outer net. The instance of that
// identity is placed on the page at (row, column). *instance gets it on success.
SchMacroResult scmd_macro_from_box(Page* page, const std::vector<Placement*>& enclosed,
                                         const std::string& name, const std::string& identity, int row,
                                         int column, Component** instance);

// Define partial's pin pick: lays the pins of the instance's macro type out again on its
// symbol, the pins of `first` taking the top places of their side (inputs left, outputs right)
// in that order and the others following in pin order, then places the instance again where
// it stands so that its connections reach the new pin ends. False for a component that is no
// macro with a symbol.
bool scmd_arrange_macro_pins(Component* instance, const std::vector<const PinDef*>& first);

// The eleven PIN texts of a new macro pin named `name` from the internal pins on its net: the
// first and the sixth text are the name; for an input (no internal driver) the second and third
// are the sums of the internal inputs' values (read with "%lf"; "#" when any is "#" or no
// number), for an output they are the first driver's; the fourth prefers a value beginning
// with "C" over the first driver's (else the first pin's); the others are the first driver's
// (else the first pin's), "#" without internal pins. *number_sign is +1 with a driver inside,
// else -1.
void scmd_macro_pin_texts(const std::string& name, const std::vector<const PinDef*>& inner,
                          std::string texts[11], int* number_sign);

// Copy (602): the component's type is copied under the new name (func parts, pin definitions,
// symbols, all as copies of their own) with a copy of its whole level (pages, components,
// signals, connections with their routes and bus breakouts); the component becomes an instance
// of the new type. A copied reference that has no copy is logged ("TVK016 Missing duplicate
// connection.", "TVK017 Missing duplicate page.", "TVK035 Missing breakout pointer.") and
// cleared. Generated connectors inside get types of their own.
SchMacroResult scmd_copy_macro(Component* component, const std::string& name);

// Expand (609): the instance's internal description is copied into the level of the instance
// in its place, under the naming and merging rules of docs/design-library.md ("Macros").
// Every generated name is checked before anything changes (REFUSED: "\nSorry, "%s" is not a
// valid name." or "\n%s already exists!"). The instance is removed (component becomes null);
// the inspect path forgets it and the macro level loses a user. Nets left without pins are
// freed.
SchMacroResult scmd_expand_macro(Component*& component);

// ---- Moving between levels ----------------------------------------------------------------

// Makes a level current with its first page and shows it (nothing when it is current).
void scmd_show_level(Level* level);
// Inspect (608) of a picked placement: its type's level becomes current and the placement is
// appended to the inspect path. NO_DESCRIPTION ("\nThere is no internal description of %s")
// for a plain component.
SchMacroResult scmd_inspect_part(Placement* placement);
// Inspect of a type named in the macro pick list or typed ("*#*ROOT*#*" names the root level):
// the inspect path is cleared. "\n%s not in library!" for an unknown name (REFUSED) and
// "\nThere is no internal description of %s" for a type without level.
SchMacroResult scmd_inspect_type(const std::string& name);
// Up (610): the last placement of the inspect path still placed leads back to its page's
// level (entries no longer placed are dropped); with none, the first level other than the
// current one that holds an instance of the current level's type, else the root level. AT_TOP
// ("You ARE at the top level, can't go any higher.") at the root level, nothing changed.
SchMacroResult scmd_level_up();
// Top (611): the root level, the inspect path cleared; AT_TOP at the root level.
SchMacroResult scmd_level_top();
// Exp. / Noexp. / D.C. (613-615): the type's expand mode becomes 1, 2 or 0 and its message is
// shown. NO_DESCRIPTION for a type without level.
SchMacroResult scmd_set_expand_mode(CompType* type, int mode);

// Erase (612): refuses the type of the current level (INSPECTED; a level deeper on the inspect
// path is reached through a placed instance, so its type is USED) and a type with instances (USED, naming a level holding one); otherwise the
// level leaves the inspect path and the levels list and is freed, and the type is deleted.
SchMacroResult scmd_erase_macro(CompType*& type);
