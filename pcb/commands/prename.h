// Renaming: COMPONENT "Rename-1 " (206) relabels one component and "-all   " (217) numbers the
// component labels anew in reading order, each change reported to the schematic through the
// back-annotation block; GROUND PLANE "Rename" (407) relabels a network of tracks and planes,
// which is not annotated.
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

// Gives the component, edge connector, pad group or flat pack at record the label: word 6, its
// label text (new text and length, kept about its centre, drawn anew) and the netlist part
// placed as it, and writes the ".REN_COM" record. 0, changing nothing, for an empty label or one
// another component or pad carries (pgeo_find_label) or another netlist part has, placed or not;
// 1 also when the label stays the same (no record then).
int pcmd_rename_component(int32_t record, const std::string& label);

// Gives the track or ground plane at record the label (a hole: its plane, whose holes follow),
// then relabels the copper joined to it that carried its old label or none
// (pcmd_relabel_joined_copper), showing "%4ld new label%s.\n" when anything is joined. Returns
// the number of elements relabelled besides record and its holes; -1 for no copper.
int pcmd_rename_network(int32_t record, const std::string& label);

// The handler of "Rename-1 " (206) and GROUND PLANE "Rename" (407): picks until a menu pick; a
// component pick asks "\nOld label = %s, New label = " (again after "\nAmbiguous label."), a
// track or plane on the working layer "\nOld label = %s, New %s label = " ("Track" or "Ground
// Plane"); labels are upper-cased and an empty answer leaves the element as it was.
void pcmd_rename();
