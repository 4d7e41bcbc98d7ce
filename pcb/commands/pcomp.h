// The COMPONENT commands that change placed components other than by moving them: Copy and
// &Step, Polarity, Hole size, Space outline and Swap; and the CHECKING report Hidden pads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "Copy" (204) and "&Step" (215): a copy of a picked component, pad group or flat pack under a
// new label, positioned like a Move; &Step then adds copies at the same offset, one after the
// other, each asking its label. The copy has its own identity, no label text and every pad
// connection word free (-1 on a plain hole); a pad group's copy has members of its own.
void pcmd_copy_component();
// "Polarity" (211): the polarity sign at pad 1 of a component of 2 pads, or of a pad group of
// 2 pads picked at its pad 1, on or off.
void pcmd_polarity();
// "Hole size" (214): hole, land and (oval pads) pad length of a pad component, asked with the
// value editor (19 to 780 mils), space-tested, written; a pad-group member's values go to every
// pad-component member of its group.
void pcmd_hole_size();
// "Space outline" (209): a new space-test box by two corners for a component or edge connector,
// clipped to the board and widened to the body box.
void pcmd_space_outline();
// "Swap" (202): a flat pack or edge connector without tracks goes to the other copper side.
void pcmd_swap_side();

// One line of the Hidden pads report: a single-pad component or via inside a component of
// more pads.
struct PcmdHiddenPad {
    int32_t record;     // the hidden pad or via
    int32_t cover;      // the component covering it
};
// The hidden pads of the working store in store order; a pad under several components is
// reported under the first of them.
std::vector<PcmdHiddenPad> pcmd_find_hidden_pads();
// "Hidden pads" (1008): asks "Colour trace", opens the report file and lists the hidden pads
// ("%c%ld is under P%ld  <" and the label, ">"), or "\nNo pads or vias under components.".
void pcmd_report_hidden_pads();
