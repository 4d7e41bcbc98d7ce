// The SYMBOL editor's texts, lines and curves: the page's text and line operations applied to
// the symbol of the edited part's func part. Points are taken in symbol units; every change sets
// the type's own-description flag so the saved .sym holds the edit.
#pragma once

// The symbol point of the next pick on the page view (the edited placement's mapping
// inverted); false when the command ended.
bool scmd_next_symbol_point(double* x, double* y);
// The symbol point of a page point of the edited part.
void scmd_symbol_point(double row, double column, double* x, double* y);

// TEXT-new (938), -modify (903), TEXT-size and -space (935, 936), TEXT-align (937), the
// rotations (939, 940, 943-945) and Erase (926) on the edited symbol.
void scmd_symbol_text_commands();
// Polyline (912), Circle (913) and Arc (914) drawn into the edited symbol.
void scmd_symbol_lines();
// Linwid and Lintyp with their values (915-925); picked symbol lines take the current width
// and type.
void scmd_symbol_line_attributes();
