// GROUND PLANE Make, Hole, Slot and Round corner, and CONNECTION BLOCK-set: the plane outline
// commands.
#pragma once

#include <cstdint>

// Radius limits of the corner rounding, in mils (0.001 to 10 inches).
constexpr int32_t PCMD_RADIUS_MIN = 1;
constexpr int32_t PCMD_RADIUS_MAX = 10000;

// The handler of codes 336 (BLOCK-set), 401 (Make), 408 (Hole), 410 (Round corner) and 416
// (Slot). Make and BLOCK-set digitise a new outline on the working layer, Hole one inside a
// picked plane (linked at the front of its hole chain, with the plane's label, fill, area and
// voltage words), Round corner rounds a picked corner of a plane or hole and stores the result
// as a new element that takes over the old one's references. Slot is not built.
void pcmd_plane_outline();
