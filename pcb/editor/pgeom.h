// Plane geometry of the layout editor: snapping, turning, distances, segment intersection,
// angles, cleaning of digitised vertex lists, bounding boxes of line elements and the
// measuring of a point against a track, a plane outline or the board outline.
//
// Coordinates are mils (board units); doubles where the Part computes with reals.
#pragma once

#include <cstdint>

#include "base/num.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"

// ---- Elements read from the store ----------------------------------------------------------

// The first record of an element, sign-extended, with what readers need to walk its
// continuation records without running into the next element.
struct PcbElementView {
    int32_t record;
    int type;                 // pcb_id_type of word 0 (15 for an erased element)
    int32_t w[WS_RECORD_WORDS];
    int32_t span_words;       // words the element owns (its records x 32)
};
// Reads the element at record (no change to the store's position or record buffer).
void pcb_element_view(const WordStore* s, int32_t record, PcbElementView* e);
// The vertices of a line element (track, ground plane): (word 11 low byte) + 1, but never
// more than its own records hold.
int32_t pcb_vertex_count(const PcbElementView& e);
// Vertex i (0-based) of a line element; x by its absolute value (the sign is a mark).
PcbPoint pcb_vertex(const WordStore* s, const PcbElementView& e, int32_t i);
// 1 when vertex i carries the mark of a negative x.
int pcb_vertex_marked(const WordStore* s, const PcbElementView& e, int32_t i);
// A pad component or flat pack that belongs to a pad group (word 6 negative).
bool pcb_is_member(const PcbElementView& e);
// The pads of a pad-like element (word 11), but never more than its records hold
// connection words for.
int32_t pcb_pad_count(const PcbElementView& e);
// The pads of the element are shown oblong: oval pads (word 25 bit 4) while the
// non-component side is active, or the component side is and the ovals are not limited to
// the non-component side (bit 6). Drawing and picking follow the same rule.
bool pcb_oval_shown(const PcbElementView& e);
// The oval length of a pad: word 26, word 27 for a pad-group member.
int32_t pcb_oval_length(const PcbElementView& e);
// The layer of a text: a silk-screen text (word 18 bit 0) lies on 8 by the component side
// and 9 by the other (word 10 not 0); a copper text on word 10.
int pcb_text_layer(const PcbElementView& e);
// The row of a flat-pack pad in the element's own frame: 0 bottom, 1 right, 2 top, 3 left.
int pcb_flat_pack_row(const PcbElementView& e, int32_t pad);

// ---- Snapping and simple geometry -----------------------------------------------------------

// Records the point rounded to whole mils as the last digitised point; then, when snap is
// on and the grid pitch g is above 0, x becomes ox + g x round((x - ox) / g) and y likewise,
// (ox, oy) being the grid origin. Uses the editor's working defaults.
void pcb_snap_to_grid(double* x, double* y);

// x' = dx + x cos - y sin, y' = dy + y cos + x sin.
void pcb_rotate_translate(double* x, double* y, double cos, double sin, double dx, double dy);
double pcb_distance(double x1, double y1, double x2, double y2);
// 1 when min(a, b) - margin <= value <= max(a, b) + margin.
int pcb_point_within_segment_span(double value, double a, double b, double margin);

enum PcbIntersection : int {
    PGEO_PARALLEL = -1,   // no single crossing: parallel, collinear or a segment is a point
    PGEO_OUTSIDE = 0,     // the lines cross outside one of the segments (the point is set)
    PGEO_CROSSING = 1,    // the segments meet (ends included)
};
// Intersection of the segments p1-p2 and p3-p4 with a tolerance of 0.1 for nearly vertical,
// nearly horizontal and point-like segments and of one degree between slopes. The crossing
// point goes to *x, *y ((0, 0) for PGEO_PARALLEL).
int pgeo_intersect_segments(double* x, double* y, NumPoint p1, NumPoint p2, NumPoint p3,
                            NumPoint p4);

inline int pgeo_sign(double v) { return num_sign_real(v); }
// An angle brought into 0 <= a < 360.
inline double pgeo_normalize_angle(double degrees) { return num_normalise_angle(degrees); }
// Direction in degrees of the vector from (x1, y1) to (x2, y2); an x difference within
// 0.001 counts as vertical (90 or 270).
inline double pgeo_direction_angle(double x1, double y1, double x2, double y2) {
    return num_direction(x2 - x1, y2 - y1);
}

// ---- Vertex lists ------------------------------------------------------------------------

// Cleans a digitised vertex list in place: consecutive equal points are dropped, and so is
// an inner vertex where the path runs straight on (angle above 179.5 degrees) or folds
// back (below 0.5). *n is updated; returns the number of points dropped.
int pgeo_simplify_vertices(int32_t* x, int32_t* y, int* n);
// The same for the corners of an outline with the limits 175 and 5 degrees: flat and folded
// corners are flagged and dropped. Returns the number of corners corrected.
int pgeo_check_outline_corners(int32_t* x, int32_t* y, int* n);

// Recomputes words 2-5 of the line element at record from its vertices (x by its absolute
// value); the minimum starts at 9999999 and the maximum at 0. The record buffer is updated
// too when it holds that record.
void pgeo_update_bounding_box(WordStore* s, int32_t record);

// ---- A point against a line element -----------------------------------------------------------

struct PcbLineHit {
    int vertex;       // 1 when a vertex was hit, 0 for a segment
    int32_t index;    // vertex number (1-based), or segment number (segment k joins vertices k, k + 1)
    double x, y;      // the point on the element, whole mils
};
// Measures a point against a polyline (x by absolute value): the first vertex within the
// square pick window of half size `window` is the answer; otherwise the first segment whose
// span (widened by the window) holds the point and whose position at the point's x (a
// mainly horizontal segment) or y (mainly vertical) lies within the window. 1 when hit.
int pcb_measure_polyline(const PcbPoint* points, int32_t count, double px, double py,
                         double window, PcbLineHit* hit);
// The same against the vertices of the line element at record.
int pcb_measure_line_element(const WordStore* s, int32_t record, double px, double py,
                             double window, PcbLineHit* hit);

// The point of segment n (vertices n and n + 1, 1-based, of the track whose record the store's
// record buffer names) nearest to (px, py), rounded to whole mils. Returns which end is
// nearer (0 vertex n, 1 vertex n + 1); a segment of length 0 answers with the chosen end.
// -1, leaving the outputs alone, when the track has no such segment.
int pcb_nearest_point_on_track_segment(const WordStore* s, int32_t n, int end_choice,
                                       double px, double py, int32_t* out_x, int32_t* out_y);
