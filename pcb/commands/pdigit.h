// Digitising of outlines and polylines shared by the ground plane and silk screen commands:
// the line-angle constraint, the "RIP-UP" button, the rubber segments of the edges drawn so
// far, and the arc geometry that rounds a corner.
#pragma once

#include <cstdint>

// The "RIP-UP" button: a box at the right end of the message strip (view 3, world x 2450 to
// 2700 over the strip's height), beside the menu. Shown for the time of a digitising command.
constexpr double PCMD_RIP_UP_LEFT = 2450.0;
void pcmd_show_rip_up();
void pcmd_remove_rip_up();
// 1 when (x, y) of view `view` lies on the button.
int pcmd_rip_up_hit(int view, double x, double y);
// The "VIA" button of CONNECTION Make, left of "RIP-UP" (world x 2180 to 2430 of view 3).
void pcmd_show_via_button();
void pcmd_remove_via_button();
int pcmd_via_button_hit(int view, double x, double y);
// Takes rubber edge k (joining vertices k - 1 and k of the vertex buffer) off the screen.
void pcmd_drop_rubber_edge(int k);
// Appends (x, y), whole mils, to the vertex buffer (nothing when it is full), makes it the last
// digitised point and draws the rubber edge from the vertex before.
void pcmd_add_vertex(double x, double y);

// Constrains the point (*x, *y) relative to the previous vertex (px, py) by the line angle
// (PcbLineAngle): 45 rounds the direction to the nearest multiple of 45 degrees (keeping the
// distance) and then, when snap is on and pitch is above 0, both coordinates to multiples of
// the pitch; 90 keeps the larger offset and takes the previous vertex's other coordinate (x
// kept on equal offsets); ANY leaves the point alone. Results are whole mils.
void pcmd_constrain_point(int angle, double px, double py, bool snap, int32_t pitch, double* x, double* y);

// How digitising ended.
enum PcmdDigitise : int {
    PCMD_DIGITISE_CLOSED = 0,   // an end rule closed the outline (or the table filled)
    PCMD_DIGITISE_MENU = 1,     // a menu pick (handed to the command loop)
    PCMD_DIGITISE_ENDED = 2,    // the input ended
};
// The end rules of a digitising run.
enum PcmdDigitiseMode : int {
    PCMD_OUTLINE = 0,    // a plane outline: a pick within the space tolerance of the previous or
                         // (from the second vertex on) the first vertex, or below y -50, closes
                         // it; 128 vertices close it by themselves
    PCMD_POLYLINE = 1,   // a silk polygon: only a menu pick or ended input finishes it; a pick made
                         // when `limit` vertices are held finishes it too; a pick off the
                         // board rings the bell; a rubber band runs from the last vertex to
                         // the cursor
};
// Digitises into the editor's vertex buffer (vertex_count holds the vertices so far; the
// caller sets it, 0 for a new outline). Picks are snapped to the grid and constrained by the
// line angle (an outline) or only snapped (a polyline); each added vertex extends the rubber
// polyline. A pick on "RIP-UP" removes the last vertex and its edge; other views ring the bell.
// `prompt_next`, when not null, is shown after every vertex added. The rubber edges stay until
// pcmd_clear_rubber().
PcmdDigitise pcmd_digitise_vertices(PcmdDigitiseMode mode, int limit, const char* prompt_next);
// Takes the rubber edges of the last digitising off the screen.
void pcmd_clear_rubber();

// Most points the vertex table holds while a corner is rounded.
constexpr int PCMD_ARC_TABLE_LIMIT = 100;
// Appends the inner points of an arc about (cx, cy) of radius r from `start` sweeping `sweep`
// degrees (signed) to x/y at *n: segments = max(round(r x |sweep| x 0.0174532 / 10000),
// round(|sweep| / 30)) within 1-99, the points at equal steps, rounded, the two ends left out
// (the caller holds them). Returns the segment count, or 0 (nothing added, quit flag set) when
// the table would pass PCMD_ARC_TABLE_LIMIT points.
int pcmd_arc_points(int32_t* x, int32_t* y, int* n, double cx, double cy, double r, double start, double sweep);

enum PcmdRound : int {
    PCMD_ROUNDED = 0,
    PCMD_ROUND_TOO_BIG = 1,    // the tangent would pass an adjacent edge ("Can't do it, too big radius")
    PCMD_ROUND_FULL = 2,       // the table would pass its limit (the quit flag is set)
    PCMD_ROUND_NO_CORNER = 3,  // an end of an open line, or no turn at the vertex
};
// Replaces inner vertex i (0 < i < *n - 1) of x/y by the first tangent point, the arc points
// and the second tangent point of a fillet of radius r. On any other result nothing changes.
int pcmd_round_vertex(int32_t* x, int32_t* y, int* n, int i, double r);
// The same for vertex i of a closed outline (first point repeated last): the closing vertex
// (0 or *n - 1) is rounded by starting the outline one vertex later, so that it becomes an
// inner vertex; the outline stays closed.
int pcmd_round_outline_vertex(int32_t* x, int32_t* y, int* n, int i, double r);
