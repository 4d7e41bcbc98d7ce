// Pad groups: a component whose pads are member elements chained to a group element (type J)
// that carries the outline. The group is built at the store's end, member after member,
// positioned and space-tested there, then moved to its place; abandoned, it leaves no trace.
//
// The group element: word 1 the first member's record (the next record), words 2-5 the box
// over its outline and members, 6-8 the label, 9 the pads, 10 the outline layer (0, or 8 + the
// working side for an outline in the silk screen), 11 the last outline point's index, 12-13
// the placement point, 14-18 the type name (10 characters), 19 the members, 20-23 the type name
// (8 characters), 25 the quarter turns, 26 the first member, 28 the record behind the last
// member; its continuation records hold the outline points (a pen-up point's x negated).
// A member: word 6 minus its first pad's number, 7 the group's identity, 8 the group's record,
// 12-13 its reference point, 26 the next member (0 on the last), its pad connection words from
// word 28.
#pragma once

#include <cstdint>
#include <vector>

#include "pcb/netlist/dlib.h"
#include "pcb/netlist/footprint.h"

// A group being stored at the store's end.
struct PcmdGroupStore {
    int32_t group = 0;      // the group element's record
    int32_t previous = 0;   // the element whose word 26 takes the next member
    int32_t members = 0;
    int32_t pads = 0;
    int32_t box[4] = {0, 0, 0, 0};   // the group's box, widened by every member stored
};

// Stores the group element of the record buffer at the store's end with its outline points
// (x, y pairs, pen-up marks in x) from word 32; the box starts as words 2-5 of the buffer.
// Returns its record, 0 when the store refused (its message shown).
int32_t pcmd_store_group(PcmdGroupStore* g, const std::vector<int32_t>& points);
// Writes the record buffer as the next member at the store's end (size in words, continuation
// words from word 32), puts its record into word 26 of the previous element, makes it the
// previous one, counts it and widens the group's box by its box. 0 when the store refused.
int32_t pcmd_store_member(PcmdGroupStore* g, int32_t size_words, const std::vector<int32_t>& continuation);
// Adds (cx, cy) to the member box and reference point, clears words 6-31 of the record buffer
// and fills words 2-8 (box, minus the first pad's number, group identity and record) and 12-17
// (reference point, box again).
void pcmd_offset_member(const PcmdGroupStore* g, int32_t cx, int32_t cy, const int32_t local_box[4], int32_t ref_x,
                        int32_t ref_y, int32_t first_pad);
// Ends a stored group: words 2-5 (the widened box), 9 (pads), 19 (members) and 28 (the end
// record) of the group element.
void pcmd_finish_group(const PcmdGroupStore* g);
// Takes a group built at the store's end back out: every record from the group's on is cleared,
// the group's record is the end record again, and the highest numbers are counted again.
void pcmd_abandon_group(int32_t group);

// Stretches the outline of the group at record along x about cx by adjusted / library,
// rounded (pen-up marks kept); nothing for a library value of 0.
void pcmd_stretch_group_outline(int32_t record, int32_t cx, int32_t library, int32_t adjusted);

// Builds, positions and stores the pad group of a footprint of kind 4 (read, its dimensions
// asked) for the netlist part (null: none) under label. Returns a PcmdPlaceResult
// (pcb/commands/pposition.h).
int pcmd_place_pad_group(DlibPart* part, const char* label, const char* type_name, const Footprint& fp);
