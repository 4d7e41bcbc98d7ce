// Reshaping copper: the CONNECTION and GROUND PLANE commands that move vertices and straight
// pieces of tracks and planes, add vertices, straighten a stretch of track, move a whole plane
// and put a track or plane on another layer, put a stretch of track on another layer or give it
// another width.
//
// Every command keeps the track rules of ptrack.h (docs/layout-editing.md, "Track rules" and
// "Reshaping tracks and planes"): a track or plane keeps its records, so its vertex list grows
// only within the room reserved when it was stored ("\nToo many bends." when that is full);
// the ends of other tracks tied to an edited track or plane keep lying on it (their vertex
// follows, their index names the vertex or segment they lie on) and the junction marks of an
// edited track name exactly the vertices that tied ends name; no tie crosses layers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pcb/editor/pgeom.h"

// The vertices of a track or plane read from the working store, x by its absolute value, with
// the number of vertices its records have room for.
struct PcmdPolyline {
    int32_t record = 0;
    int type = 0;
    int32_t layer = 0;
    int32_t room = 0;
    std::vector<int32_t> x, y;
    std::vector<bool> hidden;   // a plane's hidden-edge marks (negative x); kept as they are
    int32_t count() const { return static_cast<int32_t>(x.size()); }
};
// Reads the track or plane at record; false when record is no such element.
bool pcmd_read_polyline(int32_t record, PcmdPolyline* line);
// Writes the vertex list back (count in word 11's low byte, box words 2-5) and sets the
// junction marks of a track from the ends tied to it. False, with nothing written, when the
// list has fewer than two points or more than 101 or than the room.
bool pcmd_write_polyline(const PcmdPolyline& line);

// One end of another track tied to a track or plane: the track, which end (0 start, 1 end),
// the index it holds (word 12 or 13) and the point where it lies.
struct PcmdTiedEnd {
    int32_t track;
    int end;
    int32_t index;
    int32_t x, y;
};
// The track ends tied to the track or plane at record (its identity in word 8 or 9).
std::vector<PcmdTiedEnd> pcmd_tied_ends(int32_t record);
// Gives a track the junction marks its tied ends name: vertex k is marked exactly when an end
// tied to the track holds index k. Nothing for other elements.
void pcmd_refresh_junction_marks(int32_t record);
// Moves the ends tied to an element whose vertex list went from `before` to `after` (the same
// count): an end at vertex k goes to the new vertex k, an end on segment k to the point of
// segment k as it now lies that is nearest to where the end was. Ends that do not move are
// left alone.
void pcmd_follow_reshaped(const PcmdPolyline& before, const PcmdPolyline& after, const std::vector<PcmdTiedEnd>& ends);

// True when every vertex of the list lies on the board (0 to the board's width and height);
// else "\nNo room." is shown.
bool pcmd_polyline_on_board(const PcmdPolyline& line);

// Moves the end of a tied track to (x, y) with whatever is tied to that vertex in turn.
void pcmd_move_tied_end(const PcmdTiedEnd& e, int32_t x, int32_t y);
// Replaces the vertex list `before` of an element by `after` (the same count): undrawn,
// written, the tied ends carried along (pcmd_follow_reshaped), drawn again. False when the
// list does not fit its room or leaves the board ("\nNo room."); nothing changes then.
bool pcmd_reshape(const PcmdPolyline& before, const PcmdPolyline& after);

// Moves vertex i of a track or plane to (x, y) with pcmd_reshape; the first and last vertex of a
// closed plane outline are one corner and move together.
void pcmd_move_vertex(int32_t record, int32_t i, int32_t x, int32_t y);

// Places along a track: vertex i at i, a point on segment k (vertices k - 1 and k) at k - 1
// plus its fraction of the segment. pcmd_pick_place: the place of a pick (a vertex hit its
// vertex; a segment hit snapped to the grid and brought back onto the segment) and its point in
// (*x, *y). pcmd_end_place: the place of an end tied to the line.
double pcmd_pick_place(const PcmdPolyline& line, const PcbLineHit& hit, double px, double py, int32_t* x, int32_t* y);
double pcmd_end_place(const PcmdPolyline& line, const PcmdTiedEnd& e);

// A stretch of a track between two places: the point at `from`, every vertex lying strictly
// between, the point at `to` (a point repeating the one before is dropped), with the place of
// each vertex. Appending a stretch to another joins them the same way.
struct PcmdStretch {
    PcmdPolyline line;   // record, type, layer and room of the track it was cut from
    std::vector<double> place;
    void add(int32_t x, int32_t y, double at);
    void append(const PcmdStretch& other);
    // The vertex an end at place p takes: the first at or beyond p, else the last.
    int32_t index_at(double p) const;
};
PcmdStretch pcmd_stretch(const PcmdPolyline& line, double from, int32_t fx, int32_t fy, double to, int32_t tx,
                         int32_t ty);

// Asks for a copper layer with the prompt until one is given: a letter that is no layer C, N or
// 1-6 shows `illegal`, a voltage layer `voltage`, and the question is asked again. -1 for an
// empty answer, a Q or ended input (the editor's quit or abort flag then tells which).
int pcmd_ask_copper_layer(const char* prompt, const char* illegal, const char* voltage);

// The picks of the reshaping commands. pcmd_pick_polyline: the track (type 1) or plane (5)
// under (x, y) on an active layer, the hit and the point on it in *px, *py; 0 with "\nYou
// missed." or, for a silk-screen line, "\nSorry, not a track. It's a line in silk screen
// layer". pcmd_hit_segment: the segment (1-based, vertices k - 1 and k counted from 0) of a
// hit, a vertex hit giving the segment that ends there. pcmd_hit_vertex: the vertex (from 0) of
// a hit, the nearer end for a segment hit.
int32_t pcmd_pick_polyline(int type, double x, double y, PcbLineHit* hit, double* px, double* py);
int32_t pcmd_hit_segment(const PcbLineHit& hit, int32_t count);
int32_t pcmd_hit_vertex(const PcmdPolyline& line, const PcbLineHit& hit, double px, double py);

// A track or plane picked by a reshaping command: its vertices, the hit and the point on it.
struct PcmdLinePick {
    PcmdPolyline line;
    PcbLineHit hit{};
    double x = 0, y = 0;
};
// The loop of a reshaping command that acts on one picked track or plane: shows the current
// item's prompt, then for every pick in the drawing view finds the track (type 1) or plane (5)
// under it (pcmd_pick_polyline, which answers a miss) and calls act with it, showing the prompt
// again afterwards; act returns false to end the command. Ends as pcmd_next_pick does.
void pcmd_for_each_polyline_pick(int type, const std::function<bool(const PcmdLinePick&)>& act);
// The loop of -line for tracks (type 1) and planes (5).
void pcmd_move_polyline_segment(int type);

// The handlers. CONNECTION: "MOVE-point" (303), "-line " (340), "Make point" (339), "Unbend"
// (314), "Swap" (311). GROUND PLANE: "MAKE-point" (415, pcmd_make_point too), "MOVE-point"
// (403), "-line " (404), "MOVE entire" (411), "Swap layer" (406).
void pcmd_move_track_point();
void pcmd_move_track_line();
void pcmd_make_point();
void pcmd_unbend();
void pcmd_swap_track_layer();
void pcmd_move_plane_point();
void pcmd_move_plane_line();
void pcmd_move_plane();
void pcmd_swap_plane_layer();
// CONNECTION "Jumper" (312) and "Neck" (313).
void pcmd_jumper();
void pcmd_neck();
// CONNECTION "Parallel" (333): a new track on the working layer from a first contact to an end
// contact (pads or copper as Make takes them), running beside a picked track at a distance
// asked for; the contacts must be of one net.
void pcmd_parallel_track();
