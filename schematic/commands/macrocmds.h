// The MACRO menu's handlers (macro_cmd.cpp). Like every handler they take no arguments and read
// their command code and prompt from the current menu item.
#pragma once

// Create new (601), Copy (602), Define everything (605), Define partial (606), Expand (609) and
// Erase (612).
void scmd_macro_create();
void scmd_macro_copy();
void scmd_macro_define_everything();
void scmd_macro_define_partial();
void scmd_macro_expand();
void scmd_macro_erase();
// Inspect (608), Up (610), Top (611) and the expand modes Exp., Noexp. and D.C. (613-615).
void scmd_macro_level();
