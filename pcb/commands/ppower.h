// COMPONENT Power connect and SILK SCREEN Auto label: pads tied to power layers, and the
// labels of components put on the silk screen.
#pragma once

#include <cstdint>

#include "pcb/editor/pspace.h"

// "Power connect" (227): asks a voltage carried by a power layer, then connects or
// disconnects the pads picked (the code -(layer + 10) in a free connection word, or that word
// cleared again) until a menu pick ends it.
void pcmd_power_connect();

// What pcmd_place_label notes about the silk layer a label went to.
enum PcmdLabelNote : int {
    PCMD_NOTE_C_HIDDEN = 1,   // the component side's silk screen is not displayed
    PCMD_NOTE_N_HIDDEN = 2,   // the non-component side's silk screen is not displayed
};
// Places the label of the element at record (a component, edge connector, flat pack or pad
// group with a label and no label text yet) in the first of ten places around it that the
// clearance test finds free: only other texts of the same side and the board's edge count, so
// that the element's own box (or a socket's) does not block every place. Returns the note bits
// of the layer used (0 when nothing was placed); *placed tells whether a label was stored,
// *no_room whether every place was taken. The places are tested through the editor's index of
// the board (pgeo_space_test_indexed), so a pass over the board grows with the board.
int pcmd_place_label(int32_t record, bool* placed, bool* no_room);
// The same with the clearance test given (pgeo_space_test's arguments and results).
using PcmdSpaceTest = int (*)(int32_t excluded, int type_filter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int component, PcbSpaceMode mode, PcbViewSide side);
int pcmd_place_label_by(int32_t record, bool* placed, bool* no_room, PcmdSpaceTest space_test);
// "Auto label" (904): every component without a label text gets one (pcmd_place_label), in the
// working default text size, which may be changed first.
void pcmd_auto_label();
