// Rename all: COMPONENT "-all   " (code 217) numbers the component labels anew in reading
// order and reports every changed label to the schematic through the back-annotation block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pcb/board/board.h"

// The reading order of Rename all.
struct PcbRenameOrder {
    bool left_to_right;   // no: x counts from the board's right edge
    bool top_to_bottom;   // yes: y counts from the board's top edge
    bool horizontal;      // rows first (bands of y), else columns first (bands of x)
};
// Bands of this many mils make the rows and columns of the reading order.
constexpr int32_t PCB_RENAME_BAND = 180;

// The indexes of positions in reading order: sorted by the band of the first direction, then
// the band of the other, positions of equal bands in their given order (chain order).
std::vector<size_t> pcb_rename_order(const std::vector<PcbPoint>& positions, int32_t board_width,
                                     int32_t board_height, const PcbRenameOrder& order);

// The prefix Rename all numbers a label under: its leading letters, upper-cased ("ic12"
// gives "IC"); empty when the label does not begin with a letter (it is not renamed).
std::string pcb_label_prefix(const std::string& label);

// Gives every pad-like element and pad group whose label begins with a letter the label
// prefix + counter in the reading order (one counter per prefix by type, else one for all,
// from 1), moves its label text to keep the text's centre, and writes a ".REN_COM" record for
// every label that changed. Returns the number of labels changed.
int pcmd_rename_components(const PcbRenameOrder& order, bool by_type);

// The handler: asks "Number by type", "Left to right", "Top to bottom" and "Priority in
// horizontal direction" (a Q abandons), then renames the components (pcmd_rename_components).
void pcmd_rename_all();
