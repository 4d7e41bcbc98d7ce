// CONNECTION Cleanup and the GROUND PLANE pad ties: the repair pass that brings the connection
// bookkeeping of tracks, pads and planes back in line with the copper, the tie-up of free track
// ends, the square-up of junctions, the renumbering of elements, and Connect-1, -all and Show
// connections. They keep the track rules of ptrack.h (docs/layout-editing.md, "Track rules" and
// "Cleanup and rats nest").
#pragma once

#include <cstdint>

// How much of the repair pass runs.
enum PchkForm : int {
    PCHK_QUICK = 0,   // erase zero-length tracks, clear stale pad words and stale or unconnected ends
    PCHK_FULL = 1,    // and verify every tied end against the element it names, tying it again
};

// The repair pass over the working store: zero-length one-segment tracks are detached and erased,
// a pad's connection word that names no track ending on that pad (nor a copper plane the pad lies
// in) is cleared, a track end whose identity is negative or no longer that of the element it
// names is freed, a plane hole its owner's chain does not reach is detached; the full form also
// verifies each tied end (pad, slot and connection word; a track's layer and segment; a plane's
// layer and segment) and ties an end that fails again, freeing it when no element takes it.
// Returns the number of elements erased.
int32_t pchk_check_consistency(PchkForm form);

// How an attempt to tie one track end went.
enum PchkTie : int {
    PCHK_TIE_NOTHING = 0,   // the end is tied already, or nothing lies under it
    PCHK_TIE_DONE = 1,
    PCHK_TIE_FULL = 2,      // a pad lies there without a free connection word (message shown)
};
// Ties the free end (0 start, 1 end) of the copper track at record to what lies under its end
// point on the track's own layer: a pad of a pad component or via (any side) or of an edge
// connector or flat pack on that side, within the pad's land radius; else a track or copper
// plane (no hole, none whose own end is tied to this track) within its width (a plane: the space
// tolerance). The end's words are written, a pad's connection word names the track, a track's
// vertex gets the junction mark, and the end vertex moves onto the element.
PchkTie pchk_tie_floating_ends(int32_t record, int end);

// Ties every free end of every copper track as pchk_tie_floating_ends does, looking through one
// index of the board. Returns the number of ends tied.
int32_t pchk_tie_all_floating_ends();

// Puts each end of the track at record that is tied to a track or plane exactly onto the segment
// it names (the nearest whole-unit point, when its foot falls within the segment). Returns the
// number of ends moved; a zero-length segment is left alone.
int pchk_square_up(int32_t record);
// Squares up every track of the board; the number of ends moved.
int32_t pchk_square_up_all();

// Numbers the elements of each type 1, 2, ... in chain order and rewrites every stored identity
// (track ends, pad-group members, plane holes) and the editor's highest numbers.
void pchk_renumber();

// What pchk_connect_pad_to_plane did.
enum PchkPlaneTie : int {
    PCHK_PLANE_NOT_INSIDE = 0,
    PCHK_PLANE_CONNECTED = 1,
    PCHK_PLANE_DISCONNECTED = 2,   // the pad was tied; the tie was taken back (toggle only)
    PCHK_PLANE_ALREADY = 3,        // the pad was tied (no toggle)
    PCHK_PLANE_FULL = 4,           // no free connection word
    PCHK_PLANE_CLASH = 5,          // the pad's net is another than the plane's
};
// Ties pad `pad` of the component or via at element to the ground plane at plane when the pad
// lies inside its outline: a free connection word gets the plane's record and word 25 counts one
// tie more (128 a tie). With toggle a pad already tied is untied instead. The pad's net is the
// label of copper on it and, when strict and a netlist is loaded, its schematic net; a net other
// than the plane's label (both known, compared as supply aliases) is a clash. With messages the
// outcome is shown as Connect-1 shows it.
PchkPlaneTie pchk_connect_pad_to_plane(int32_t element, int32_t pad, int32_t plane, bool toggle, bool strict,
                                       bool messages);
// Every component pad and via pad (of elements of at most two pads) inside each ground plane that
// is no hole nor blocking area, and in none of its holes, tied to it as -all ties; pads of
// another net are refused. Returns the number of new ties.
int32_t pchk_connect_all_planes();

// 1 when (x, y) lies inside the closed outline of the ground plane at record (even-odd rule).
int pchk_inside_plane(int32_t record, int32_t x, int32_t y);

// The handlers: CONNECTION "Cleanup" (323); GROUND PLANE "Connect-1" (418) and "-all" (419),
// both pchk_plane_connect; "Show connections" (420).
void pchk_cleanup();
void pchk_plane_connect();
void pchk_show_plane_connections();
