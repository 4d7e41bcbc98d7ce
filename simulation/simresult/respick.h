// The picks of the timing-diagram commands: reading a pick through the locator, and the rows
// and transitions that picks hit.
//
// A command reads its picks until the user picks in the command strip (below y 170): that
// pick ends the command and is handed to the command loop (menu_pass_event), which
// dispatches it next. Keys at a pick: ESC cancels the input (at a command's first pick the
// design's testpoints are read again and the screen drawn again; later it is simply asked
// again); '?' shows the help topic in force page by page; other keys are passed over. A
// closed window ends the command too; the command loop then ends the analysis as QUIT does.
#pragma once

#include "simulation/simresult/resdisplay.h"

enum ResPick : int {
    RES_PICKED = 0,          // (x, y) holds a pick above the command strip
    RES_PICK_ENDS = 1,       // the command ends: a pick in the command strip (handed on) or a
                             // closed window
};
// Reads a pick of the screen (transformation RES_VIEW). first: the command's first pick.
ResPick res_read_pick(double* x, double* y, bool first);

// The testpoint of the row that a y hits (resgeom_row_at over the rows drawn) and its row
// number (1 at the top); null when the y hits no row.
ResTestpoint* respick_row(const ResDisplay& d, double y, int* row);
// The transition of a row that a pick at x chooses (resgeom_pick_transition on the diagram
// scale); null when the row has none in the shown window.
ResWave* respick_wave(const ResDisplay& d, const ResTestpoint& t, double x);

struct ResPicked {
    ResTestpoint* testpoint;
    int row;
    ResWave* wave;
};
// Reads picks until one hits a transition, which is marked (resdiagram_mark_transition): a
// pick on no row sounds the bell and one on a row without a transition in the shown window
// is passed over. False when the command ended (a pick in the command strip).
bool res_pick_transition(ResPicked* out, bool first);
