// Erasing: the routines that take elements off the board without leaving references to them,
// and the erase commands of the COMPONENT, CONNECTION and SILK SCREEN menus.
//
// Whatever is erased, the board stays consistent: the label text of a component goes with it,
// the members of a pad group and the holes of a plane go with their owner, a double-sided edge
// connector's partner goes with it, tracks that end on an erased element keep their geometry
// and become floating at that end, pad connection words naming an erased track or plane are
// cleared, and a component's label word naming an erased text is cleared. Each command makes
// its changes in one pass over the store, however many elements it erases.
#pragma once

#include <cstdint>

// The partner of a double-sided edge connector: the edge connector of connector type 0 with
// the same placement point and edge on the other side of the board, the next element of the
// chain when that one is, else the first found. 0 when there is none (or record is not an
// edge connector of type 0).
int32_t pcmd_edge_partner(int32_t record);

// Redraws an element in the highlight colour, or normally; a pad group and a ground plane with
// every element chained to them.
void pcmd_highlight_element(int32_t record);
void pcmd_unhighlight_element(int32_t record);

// Erases a pad-like element with its label text and, for an edge connector, its partner.
// A pad-group member picked directly (from_pick) is refused with "\nPad Layout not found.".
// With ask the element is highlighted and "Are you sure" asked first. 1 when erased.
int pcmd_erase_component(int32_t record, int ask, int from_pick);
// Erases a pad group: its label text, the group element and every member. 1 when erased.
int pcmd_erase_pad_group(int32_t record, int ask);

// What pcmd_erase_line_element does with the element.
enum PcmdLineMode : int {
    PCMD_LINE_ERASE = 0,
    PCMD_LINE_SWAP_LAYER = 1,
};
// Erases a track, silk-screen line or ground plane (a plane with its holes; a hole leaves its
// plane's chain) with the references to it. In swap mode it asks "\nLayer to swap to (SC, SN,
// C, N or Layer no.) = " instead (until an empty answer, a Q or a good layer: "\nIllegal
// value." for anything else, "\nSorry, that is a voltage layer." for a voltage layer, a silk
// layer refused for a plane) and moves the element to that layer. 1 when erased or moved.
int pcmd_erase_line_element(int32_t record, int ask, PcmdLineMode mode);

// Erases a text; a component's label word naming it becomes 0. With ask the text is highlighted
// and "Are you sure" asked first. 1 when erased.
int pcmd_erase_text(int32_t record, int ask);
// Erases a track or via as CONNECTION Erase-1 does, without asking: the ends of tracks tied to it
// are cleared, the pads it ends on let it go, and a via left without any track goes too. 1 when
// erased.
int pcmd_erase_connection(int32_t record);

// Every track whose start or end is tied to the element at record becomes floating there: the
// record word 0, the identity word negated.
void pcmd_detach_tracks(int32_t record, int32_t identity);
// The element at one end (0 start, 1 end) of a track lets the track go: the pad connection
// words of a pad-like element that name the track become 0. (A track tied to another track
// holds nothing on that track but its junction mark, which stays.)
void pcmd_release_track_end(int32_t track, int end);
// The same with the chain of a pass over many tracks (taken once).
struct PcmdChain;
void pcmd_release_track_end(const PcmdChain& c, int32_t track, int end);
// Takes a track being erased off an element it ends on: on a track, the start reference
// (words 6, 8, 12, 18) when word 6 names it and the end reference (7, 9, 13, 19) when word 7
// does; on a via, the first of words 28-31 naming it, and the via is erased as well when no
// other track is named there (the result is then 1); on a component, flat pack or edge
// connector, every pad connection word naming it.
int pcmd_unlink_erased_track(int32_t element, int32_t track);

// What the group commands erase once their box is confirmed, in one pass each; the number of
// elements erased (labels, members, holes and partners included).
// COMPONENT -group: every pad-like element, pad group, track and plane whose box lies wholly
// inside the box (members only with their group, label texts with their owner).
int32_t pcmd_erase_in_box(const double box[4]);
// CONNECTION -grp: the tracks wholly inside the box of the kind (0 all, else word 27 AND
// kind), the width (-1 any) and the layer (-1 any copper layer; a silk line only when its
// layer is asked for).
int32_t pcmd_erase_tracks_in_box(const double box[4], int32_t kind, int32_t width, int layer);

// The handlers: COMPONENT "Erase-1" (205), "-group" (216), "Auto erase" (228); CONNECTION
// "Erase-1" (332), "-net" (309), "-grp" (310); SILK SCREEN "-group" (910).
void pcmd_erase_one_component();
void pcmd_erase_component_group();
void pcmd_auto_erase();
void pcmd_erase_track();
void pcmd_erase_net();
void pcmd_erase_track_group();
void pcmd_erase_silk_group();
