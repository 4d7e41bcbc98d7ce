// SILK SCREEN Polygon, Circle, Arc, Line width, Move and Swap: lines drawn on the silk screen
// layers 8 (component side) and 9 (non-component side), and silk lines and texts moved or put on
// another layer.
#pragma once

#include <cstdint>

// The width of new silk lines in mils (set by Line width; 10 at start).
constexpr int32_t PCMD_SILK_WIDTH_START = 10;
// The limits Line width accepts, in mils: those of the working defaults' track width.
constexpr int32_t PCMD_SILK_WIDTH_MIN = 1;
constexpr int32_t PCMD_SILK_WIDTH_MAX = 250;
// The most vertices a silk polygon takes (100 segments, what a line element holds).
constexpr int PCMD_SILK_MAX_VERTICES = 101;
// The most segments of a circle.
constexpr int PCMD_SILK_MAX_SEGMENTS = 100;

// The current silk line width, and its reset to the start value (for start-up and tests).
int32_t pcmd_silk_width();
void pcmd_silk_reset();

// The segments of a circle of radius r drawn with lines of width w (0 < w <= r): the angle step
// pi w / (4 r), at most pi / 4, gives floor(2 pi / step) segments, at most 100.
int pcmd_silk_circle_segments(double r, double w);

// How an arc through three points is made.
enum PcmdArc : int {
    PCMD_ARC_OK = 0,
    PCMD_ARC_TOO_CLOSE = 1,   // start and middle, middle and end, or start and end coincide
    PCMD_ARC_STRAIGHT = 2,    // the three points lie on one line: no circle passes them
};
// The arc from (x[0], y[0]) through (x[1], y[1]) to (x[2], y[2]): its centre lies where the
// chords' perpendicular bisectors cross, its sweep runs from the start through the middle to
// the end and is cut into floor(|sweep| / 10) equal steps (one per 10 degrees; at most one step
// gives only the two ends). On PCMD_ARC_OK out_x/out_y (37 entries at least) receive the
// points, the start and end exactly as given and the others rounded to whole mils, *n their
// count, and *sweep the signed sweep in degrees (positive anticlockwise).
int pcmd_silk_arc_points(const int32_t x[3], const int32_t y[3], int32_t* out_x, int32_t* out_y, int* n,
                         double* sweep);

// "Polygon" (912): digitises a silk line vertex by vertex ("RIP-UP" takes the last one back)
// until a menu pick or the end of input, then stores it when two vertices or more are left after
// cleaning; a pick made when the line holds 101 vertices stores it and starts the next line.
void pcmd_silk_polygon();
// "Circle" (913): the centre and a point on the circumference give a closed silk line that
// starts and ends at that point; a radius below the line width is refused ("Too small
// circle."). Repeats until a menu pick.
void pcmd_silk_circle();
// "Arc" (914): the start, middle and end points give a silk line along the arc through them;
// points too close or on one straight line are refused. Repeats until a menu pick.
void pcmd_silk_arc();
// "Line width" (915): asks the width of new silk lines in the display unit within the limits
// above; an empty answer keeps it.
void pcmd_silk_line_width();
// "Move" (909) and "Swap" (916), by the current item's code. Move takes a text (positioned
// anew on its own layer, refused with "No room." where another text of that layer or the
// board's edge is in the way) or a silk line (dragged whole, snapped; refused with "No room."
// when a vertex would leave the board); copper tracks are not taken. Swap takes a text and
// asks the layer (C, N, SC or SN) to put it on; its box is rebuilt for that side and must lie
// on the board, and on a copper layer it is tested as a new pad there. Both repeat until a
// menu pick; the working layer is the same afterwards.
void pcmd_silk_move_or_swap();
