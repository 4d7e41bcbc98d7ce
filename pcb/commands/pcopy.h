// CONNECTION Copy and &Step (a track copied to other contacts of the same kind) and GROUND PLANE
// Copy and &Step (a plane with its holes, or a hole within its plane, copied to other places).
// Copied tracks are joined by the track rules of ptrack.h; docs/layout-editing.md, "Copying
// tracks and planes".
#pragma once

#include <cstdint>

// The most vertices a copied track or plane outline has.
constexpr int32_t PCMD_COPY_VERTICES = 101;

// Writes vertex i = (rx[i] + ox, ry[i] + oy), i = 0 .. n, into the editor's vertex buffer and their
// box (x1, y1, x2, y2) into box. Returns 1 (refused) when n is outside 0-100, when type is a
// ground plane and the element in the record buffer fills outside its outline (word 12 above 0),
// or when the box does not lie strictly inside the board (x1 > 0, y1 > 0, x2 < width, y2 <
// height); else 0.
int pcmd_shift_copy_vertices(int type, int32_t n, int32_t ox, int32_t oy, int32_t box[4], const int32_t* rx,
                             const int32_t* ry);

// What pcmd_store_plane_copy did.
enum PcmdPlaneCopy : int {
    PCMD_PLANE_NO_ROOM = 0,   // refused by pcmd_shift_copy_vertices ("\nNo room for Ground Plane")
    PCMD_PLANE_STORED = 1,
    PCMD_PLANE_REFUSED = 2,   // the store refused it (the editor's refused flag is set)
};
// Stores a copy of the ground plane or hole held in the record buffer: its vertices shifted to the
// origin (pcmd_shift_copy_vertices with type 5 and the n + 1 relative points), a new G identity,
// the box, the layer, the owner's record and identity (words 24, 25) and, with an owner, the
// owner's first hole as word 26; the other words stay the source's, its label written anew and its
// highlight reference cleared. A copy with an owner is linked in at the front of the owner's hole
// chain. The record buffer then holds the copy.
PcmdPlaneCopy pcmd_store_plane_copy(int32_t owner, int32_t owner_identity, int type, int32_t n, int32_t ox,
                                    int32_t oy, int layer, int32_t box[4], const int32_t* rx, const int32_t* ry);

// The voltage a supply's net label spells, by the rule of pchk_supply_voltage (VCC 5, GND 0, P5V 5,
// +12V 12, P-12V -12) into *volts; returns 1, or 0 when the label spells none.
int pcmd_supply_voltage(const char* label, int32_t* volts);

// The handlers: CONNECTION "Copy" (316) and "&Step" (335); GROUND PLANE "Copy" (405) and "&Step"
// (414).
void pcmd_copy_net();
void pcmd_copy_plane();
