// COMPONENT Place (213): the components of the loaded netlist that have no element on the board
// are shown as outlines in a choice area beside the narrowed drawing and placed one at a time
// from their footprints (pcb/commands/psymbol.h); a pick on the board moves an element already
// placed. The placement engine behind it builds components (P) and flat packs (F) and hands
// pad groups to pcb/commands/pgroup.h.
//
// The choice area is view 30: device pixels 647-863 x 64-665 (NDC 0.6328125-0.84375 x
// 0.0625-0.65) while Place runs, the drawing then narrowed to pixels 0-647 (NDC 0-0.6328125).
// The slots are laid out in an area 2500 board units across and 15000 high, from the top left:
// each is the footprint outline's extent plus 78 in width and height, the outline drawn 39 in
// from the slot's lower left corner, the component's label in the slot's upper left. The
// window shows the area at one scale across and up, 2500 x 6963 units (0.08632 pixels a unit):
// at first its top band, y 8037..15000, so that a slot point (x, y) is the pixel
// (647.36 + 0.086316 x, 63.92 + 0.086287 (y - 8037)); the key '2' in the area moves the window
// up or down to centre it on the point.
#pragma once

#include <cstdint>
#include <string>

#include "pcb/commands/pposition.h"
#include "pcb/netlist/dlib.h"

// The choice area, in NDC and board units.
constexpr float PCMD_CHOICE_VIEWPORT[4] = {0.6328125f, 0.0625f, 0.84375f, 0.65f};
constexpr double PCMD_CHOICE_HEIGHT = 15000.0;
constexpr double PCMD_CHOICE_WIDTH = 2500.0;
// The height the window shows: the width at the viewport's aspect.
constexpr double PCMD_CHOICE_SHOWN = PCMD_CHOICE_WIDTH * (0.65 - 0.0625) / (0.84375 - 0.6328125);

// What placing one component came to: PcmdPlaceResult (pcb/commands/pposition.h).

// The placement engine: reads the part's footprint in use, asks its adjustable dimensions and
// builds, positions, tests and stores the element under the part's label (kind 2 a component,
// 4 a pad group, 6 a flat pack). The part's placed record is set when it is stored.
PcmdPlaceResult pcmd_place_component(DlibPart* part);

// What the placement engine places: a type's footprint in use under a label, for a netlist
// part (which is marked placed) or for none (COMPONENT Define).
struct PcmdPlaceAs {
    DlibComponentType* type;
    std::string label;
    DlibPart* part;
};
// The placement engine for any type and label; pcmd_place_component is this for a part.
PcmdPlaceResult pcmd_place_footprint(const PcmdPlaceAs& as);

// The handler of "Place" (213).
void pcmd_place();
