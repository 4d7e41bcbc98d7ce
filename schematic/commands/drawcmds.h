// Handlers of the TEXT & LINES menu (codes 1201-1229) and of the drawing items the SYMBOL
// editor menu shares with it.
#pragma once

// TEXT-new (1201), -global (1224), TEXT-size (1204), -space (1205), TEXT-align (1223), the
// rotations (1221, 1222, 1227-1229) and Erase (1202) on the current page.
void scmd_text_commands();
// Polyline (1206, 912), Circle (1207, 913), Arc (1208, 914) and Spline (1228; the code is
// shared with the text rotation "+1", so the item's handler decides).
void scmd_polyline();
void scmd_circle();
void scmd_arc();
void scmd_spline();
// Linwid and Lintyp with their values (1209-1219, 915-925).
void scmd_line_attributes();
// Move and Copy (1203, 1220), GrpMove and GrpCopy (1225, 1226).
void scmd_item_move();
void scmd_group_move();
