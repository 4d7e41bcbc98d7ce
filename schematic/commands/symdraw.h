// The SYMBOL editor's texts, lines and curves: the page's text and line operations applied to
// the symbol of the edited part's func part. Points are taken in symbol units; every change sets
// the type's own-description flag so the saved .sym holds the edit.
#pragma once

#include "schematic/commands/drawask.h"

// The symbol point of the next pick on the page view (the edited placement's mapping
// inverted; with snap, on the symbol editor's grid counted from the symbol's origin); false
// when the command ended.
bool scmd_next_symbol_point(double* x, double* y, bool snap = false);
// The symbol point of a page point of the edited part.
void scmd_symbol_point(double row, double column, double* x, double* y);
// The edited symbol as a drawing plane: page points become snapped symbol points.
const scmd::DrawingPlane& scmd_symbol_plane();

// TEXT-new (938), -modify (903), TEXT-size and -space (935, 936), TEXT-align (937), the
// rotations (939, 940, 943-945) and Erase (926) on the edited symbol.
void scmd_symbol_text_commands();
// Move (927) and &Copy (934): a picked text or polyline of the edited symbol (a copy of it)
// follows the cursor and is put down by the offset from the pick to the next point digitised
// on the page; a menu pick cancels (a copy is dropped again).
void scmd_symbol_item_move();
// Polyline (912), Circle (913) and Arc (914) drawn into the edited symbol.
void scmd_symbol_lines();
// Linwid and Lintyp with their values (915-925); picked symbol lines take the current width
// and type.
void scmd_symbol_line_attributes();
// Mirror's picks: "\nCurrent mirror mode = " with YES or NO, then each picked text or polyline
// of the edited symbol gets (YES) or loses (NO) the flag "affected by COMPONENT MIRROR".
void scmd_symbol_mirror_picks();
