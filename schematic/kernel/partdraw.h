// Drawing of placed parts: the symbol's lines and texts, the pins with their numbers, and the
// identity, type and parameter texts, in one retained segment per part (Placement::segment).
//
// A symbol's standard texts are the texts whose further field (Text::carried, the integer
// written after the orientation in the library) is one of the kinds below: they mark where
// the part's own texts stand, and their stored strings are placeholders. Every other symbol
// text is drawn as stored, except one whose string is "HIDDEN".
#pragma once

#include <string>

struct Placement;
struct Signal;
struct Text;

enum SchStandardText : int {
    SCH_TEXT_TYPE = -1,        // the type name
    SCH_TEXT_IDENTITY = -2,    // the component's identity (with "/n" of the func part)
    SCH_TEXT_PARAMETER = -3,   // the parameter text
    SCH_TEXT_FOURTH = -4,      // drawn as stored
};

// The text a part shows in place of a hidden one.
constexpr const char* SCH_HIDDEN_TEXT = "<none>";

struct SchPartTexts {
    std::string identity;    // SCH_HIDDEN_TEXT when hidden
    std::string type;
    std::string parameter;
};
// The display strings of a placed part: the parameter text ("<none>" when empty or hidden by
// flag 8), the identity ("<none>" with flag 4, unless it is the part being edited; else the
// identity followed by "/%d" of the func part when the type has more than one part and its
// name does not begin with "_GEC"), the type name ("<none>" with flag 2 unless edited). A
// macro's own pin shows its macro's type name as identity.
SchPartTexts sch_make_part_texts(const Placement* placement);

// Draws a placed part into its segment (made anew): mode 1 normal, 2 the part being edited
// in the symbol editor (its identity and type always shown). A part whose flags carry the
// highlight bit (128) is shown highlighted. The pick box is updated.
void sch_draw_part(Placement* placement, int mode);
// Sets the pick box of a placed part: its symbol body, or the extent of its pin lines for a
// part without symbol.
void sch_update_pick_box(Placement* placement);
// Draws every placed part of the current page (while a symbol is edited, all but the edited
// part).
void sch_draw_page_parts();
