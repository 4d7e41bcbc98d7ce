// Plane geometry of the layout editor: snapping, segment intersection, vertex cleaning,
// bounding boxes and the measuring of points against line elements.
#include "pcb/editor/pgeom.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pcb/editor/peditor.h"

// ---- Elements read from the store ----------------------------------------------------------

void pcb_element_view(const WordStore* s, int32_t record, PcbElementView* e) {
    e->record = record;
    for (int k = 0; k < WS_RECORD_WORDS; ++k) e->w[k] = ws_peek(s, record, k);
    e->type = pcb_id_type(e->w[0]);
    e->span_words = pcb_element_records(s, record) * WS_RECORD_WORDS;
}

// The vertex count comes from the low byte of word 11 plus one, capped by how many two-word points
// fit after the element's first record. For example, word 11 = 0x0205 asks for 6 points, but a
// one-record element has room for none and yields 0.
int32_t pcb_vertex_count(const PcbElementView& e) {
    const int32_t wanted = (e.w[11] & 0xFF) + 1;
    const int32_t room = std::max(0, (e.span_words - WS_RECORD_WORDS) / 2);
    return std::min(wanted, room);
}

// Vertex i sits at words WS_RECORD_WORDS + 2i and + 2i + 1 from the element's start. The sign of x
// is a mark that pcb_vertex_marked reads, so the coordinate returned is its absolute value.
PcbPoint pcb_vertex(const WordStore* s, const PcbElementView& e, int32_t i) {
    const int32_t x = ws_peek(s, e.record, WS_RECORD_WORDS + 2 * i);
    return {x < 0 ? -x : x, ws_peek(s, e.record, WS_RECORD_WORDS + 2 * i + 1)};
}

int pcb_vertex_marked(const WordStore* s, const PcbElementView& e, int32_t i) {
    return ws_peek(s, e.record, WS_RECORD_WORDS + 2 * i) < 0 ? 1 : 0;
}

bool pcb_is_member(const PcbElementView& e) {
    return (e.type == PCB_COMPONENT || e.type == PCB_FLAT_PACK) && e.w[6] < 0;
}

// Pad records start at word 28 for vias and members, and at 32 otherwise, four words each. The
// count in word 11 is clamped to what the element's span holds, and a count of zero or less gives
// 0.
int32_t pcb_pad_count(const PcbElementView& e) {
    const int32_t first = (e.type == PCB_VIA || pcb_is_member(e)) ? 28 : 32;
    if (e.w[11] <= 0) return 0;
    return std::min<int32_t>(e.w[11], std::max<int32_t>(0, (e.span_words - first) / 4));
}

// Bit 0x10 of word 25 must be set. The oval then shows on layer NC, or on layer C unless bit 0x40
// is also set.
bool pcb_oval_shown(const PcbElementView& e) {
    if (!(e.w[25] & 0x10)) return false;
    return pcb_layer_active(LAYER_NC) || (pcb_layer_active(LAYER_C) && !(e.w[25] & 0x40));
}

int32_t pcb_oval_length(const PcbElementView& e) { return pcb_is_member(e) ? e.w[27] : e.w[26]; }

// With bit 1 of word 18 set, word 10 picks the silk layer: 0 gives LAYER_SC and anything else
// LAYER_SNC.
int pcb_text_layer(const PcbElementView& e) {
    if (e.w[18] & 1) return e.w[10] == 0 ? LAYER_SC : LAYER_SNC;
    return e.w[10];
}

// The pad number is shifted by the offset in bits 2 to 14 of word 25 and wrapped into 1..n, then
// placed against a = w[10]/2 and half = n/2. For example, n = 20, w[10] = 10 and pad 7 give j = 7,
// which is row 1; with offset 16, j = (6+16)%20+1 = 3, which is row 0. With n ≤ 0, j is 1.
int pcb_flat_pack_row(const PcbElementView& e, int32_t pad) {
    const int32_t n = e.w[11];
    const int32_t offset = (e.w[25] & 0x7FFF) >> 2;
    const int32_t j = n > 0 ? (pad - 1 + offset) % n + 1 : 1;
    const int32_t a = e.w[10] / 2, half = n / 2;
    return j <= a ? 0 : j <= half ? 1 : j <= half + a ? 2 : 3;
}

// ---- Snapping and simple geometry -----------------------------------------------------------

void pcb_snap_to_grid(double* x, double* y) {
    // last_point keeps the rounded but unsnapped point. Snapping is skipped when it is off or the
    // pitch is not positive (NaN included). Otherwise it is measured from the grid origin: origin
    // 5, pitch 25 and x = 42 give 5 + 25·round(1.48) = 30.
    EditorState& ed = pcb_editor();
    *x = num_round(*x);
    *y = num_round(*y);
    ed.last_point[0] = *x;
    ed.last_point[1] = *y;
    const double g = ed.defaults.grid_pitch;
    if (!ed.defaults.snap || !(g > 0)) return;
    int32_t origin[2];
    pcb_grid_origin(origin);
    const double ox = origin[0], oy = origin[1];
    *x = ox + g * num_round((*x - ox) / g);
    *y = oy + g * num_round((*y - oy) / g);
}

void pcb_rotate_translate(double* x, double* y, double cos, double sin, double dx, double dy) {
    // Both inputs are saved because *x is overwritten before *y is computed from it.
    const double x0 = *x, y0 = *y;
    *x = dx + x0 * cos - y0 * sin;
    *y = dy + y0 * cos + x0 * sin;
}

double pcb_distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

int pcb_point_within_segment_span(double value, double a, double b, double margin) {
    return value >= std::min(a, b) - margin && value <= std::max(a, b) + margin ? 1 : 0;
}

namespace {

// A segment whose dx or dy is below kTolerance counts as vertical or horizontal. kOneDegree is one
// degree in radians, for the slope comparison.
constexpr double kTolerance = 0.1;
constexpr double kOneDegree = 0.0174532;
// Bounds are included; this absorbs the rounding of a computed crossing that lands on one.
constexpr double kBoundSlack = 1e-7;

bool within(double v, double a, double b) { return pcb_point_within_segment_span(v, a, b, kBoundSlack) != 0; }

}  // namespace

// Two vertical, two horizontal, or a segment that is both (a point) return PGEO_PARALLEL at (0,0).
// In every other case *x and *y hold the crossing of the two lines even when PGEO_OUTSIDE is
// returned. For example, (0,0)-(10,10) against (0,10)-(10,0) gives m1 = 1, m2 = -1 and the
// crossing (5,5).
int pgeo_intersect_segments(double* x, double* y, NumPoint p1, NumPoint p2, NumPoint p3,
                            NumPoint p4) {
    const double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y;
    const double dx2 = p4.x - p3.x, dy2 = p4.y - p3.y;
    const bool v1 = std::fabs(dx1) < kTolerance, v2 = std::fabs(dx2) < kTolerance;
    const bool h1 = std::fabs(dy1) < kTolerance, h2 = std::fabs(dy2) < kTolerance;
    if ((v1 && v2) || (h1 && h2) || (v1 && h1) || (v2 && h2)) {
        *x = *y = 0.0;
        return PGEO_PARALLEL;
    }
    if (v1 && h2) {
        *x = p1.x;
        *y = p3.y;
        return within(*x, p3.x, p4.x) && within(*y, p1.y, p2.y) ? PGEO_CROSSING : PGEO_OUTSIDE;
    }
    if (h1 && v2) {
        *x = p3.x;
        *y = p1.y;
        return within(*x, p1.x, p2.x) && within(*y, p3.y, p4.y) ? PGEO_CROSSING : PGEO_OUTSIDE;
    }
    if (v1 || v2) {
        if (v1) {
            *x = p1.x;
            *y = p3.y + (*x - p3.x) * dy2 / dx2;
        } else {
            *x = p3.x;
            *y = p1.y + (*x - p1.x) * dy1 / dx1;
        }
        // The non-vertical segment here is not horizontal either, so its y span decides whether
        // the point lies on it.
        return within(*y, p1.y, p2.y) && within(*y, p3.y, p4.y) ? PGEO_CROSSING : PGEO_OUTSIDE;
    }
    const double m1 = dy1 / dx1, m2 = dy2 / dx2;
    if (std::fabs(std::atan(m1) - std::atan(m2)) < kOneDegree) {
        *x = *y = 0.0;
        return PGEO_PARALLEL;
    }
    const double b1 = p1.y - m1 * p1.x, b2 = p3.y - m2 * p3.x;
    *x = (b2 - b1) / (m1 - m2);
    *y = m1 * *x + b1;
    // Neither line is vertical, so a point inside both x spans lies on both segments.
    return within(*x, p1.x, p2.x) && within(*x, p3.x, p4.x) ? PGEO_CROSSING : PGEO_OUTSIDE;
}

// ---- Vertex lists ------------------------------------------------------------------------

namespace {

// Drops repeated points and inner vertices whose angle lies outside [low, high] (or, with
// inclusive limits, outside (low, high)); repeats until nothing changes.
int clean_vertices(int32_t* x, int32_t* y, int* n, double low, double high, bool inclusive) {
    // A null or negative count returns 0. Each pass first drops consecutive duplicates, then tests
    // each inner vertex against the last kept point and the next raw point; the first and last
    // points always stay. A drop can change a neighbour's angle, so passes repeat until one drops
    // nothing. The return value counts duplicates as well as dropped vertices.
    if (!n || *n < 0) return 0;
    int dropped = 0;
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<PcbPoint> pts;
        pts.reserve(*n);
        for (int i = 0; i < *n; ++i) {
            if (!pts.empty() && pts.back().x == x[i] && pts.back().y == y[i]) {
                changed = true;
                continue;
            }
            pts.push_back({x[i], y[i]});
        }
        std::vector<PcbPoint> kept;
        kept.reserve(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0 || i + 1 == pts.size()) {
                kept.push_back(pts[i]);
                continue;
            }
            const PcbPoint a = kept.back(), b = pts[i], c = pts[i + 1];
            const double angle = num_vertex_angle({double(a.x), double(a.y)}, {double(b.x), double(b.y)},
                                                  {double(c.x), double(c.y)});
            const bool drop = inclusive ? (angle >= high || angle <= low) : (angle > high || angle < low);
            if (drop) {
                changed = true;
                continue;
            }
            kept.push_back(b);
        }
        dropped += *n - static_cast<int>(kept.size());
        *n = static_cast<int>(kept.size());
        for (int i = 0; i < *n; ++i) {
            x[i] = kept[i].x;
            y[i] = kept[i].y;
        }
    }
    return dropped;
}

}  // namespace

int pgeo_simplify_vertices(int32_t* x, int32_t* y, int* n) { return clean_vertices(x, y, n, 0.5, 179.5, false); }

// Corner checking uses wider, inclusive limits than pgeo_simplify_vertices. An angle of 3, or of
// 177, is dropped here but kept there.
int pgeo_check_outline_corners(int32_t* x, int32_t* y, int* n) {
    return clean_vertices(x, y, n, 5.0, 175.0, true);
}

// The box starts at {9999999, 9999999, 0, 0} and stays so with no vertices. Its maxima never fall
// below 0. It is written to words 2 to 5 of the element's record.
void pgeo_update_bounding_box(WordStore* s, int32_t record) {
    PcbElementView e;
    pcb_element_view(s, record, &e);
    int32_t box[4] = {9999999, 9999999, 0, 0};
    const int32_t n = pcb_vertex_count(e);
    for (int32_t i = 0; i < n; ++i) {
        const PcbPoint p = pcb_vertex(s, e, i);
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    ws_seek(s, record, 2);
    for (int k = 0; k < 4; ++k) ws_put_word(s, box[k]);
    // The buffered copy of the record is updated too, so the buffer and the store agree.
    if (s->buffer_record == record)
        for (int k = 0; k < 4; ++k) ws_buffer_word(s, 2 + k) = static_cast<int16_t>(box[k]);
}

// ---- A point against a line element -----------------------------------------------------------

int pcb_measure_polyline(const PcbPoint* p, int32_t count, double px, double py, double window,
                         PcbLineHit* hit) {
    // Vertices are tried first, so a vertex within the square window wins over a segment, with
    // kind 1 and a 1-based index. A segment is then measured along its dominant axis, not
    // perpendicularly. For example, segment (0,0)-(100,20), point (50,12) and window 5 give qy =
    // 10, a gap of 2, and a hit at (50,10) on segment 1.
    for (int32_t i = 0; i < count; ++i) {
        if (std::fabs(p[i].x - px) <= window && std::fabs(p[i].y - py) <= window) {
            *hit = {1, i + 1, double(p[i].x), double(p[i].y)};
            return 1;
        }
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        const double x1 = p[i].x, y1 = p[i].y, x2 = p[i + 1].x, y2 = p[i + 1].y;
        if (!pcb_point_within_segment_span(px, x1, x2, window) || !pcb_point_within_segment_span(py, y1, y2, window))
            continue;
        const double dx = x2 - x1, dy = y2 - y1;
        if (dx == 0 && dy == 0) continue;
        double qx = px, qy = py;
        if (std::fabs(dx) >= std::fabs(dy)) {
            qy = y1 + (px - x1) * dy / dx;
            if (std::fabs(qy - py) > window) continue;
        } else {
            qx = x1 + (py - y1) * dx / dy;
            if (std::fabs(qx - px) > window) continue;
        }
        *hit = {0, i + 1, num_round(qx), num_round(qy)};
        return 1;
    }
    return 0;
}

int pcb_measure_line_element(const WordStore* s, int32_t record, double px, double py,
                             double window, PcbLineHit* hit) {
    PcbElementView e;
    pcb_element_view(s, record, &e);
    // The points come through pcb_vertex, so their marks are stripped before measuring.
    const int32_t n = pcb_vertex_count(e);
    std::vector<PcbPoint> pts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) pts[i] = pcb_vertex(s, e, i);
    return pcb_measure_polyline(pts.data(), n, px, py, window, hit);
}

// Segment n runs from vertex n-1 to vertex n of the element in the store's buffer; n out of range
// gives -1. The result is 1 when the projection lies nearer the second end. For example, a =
// (0,0), b = (100,0) and p = (80,30) give t = 0.8, the point (80,0), and 1. For a zero-length
// segment, end_choice alone picks the end.
int pcb_nearest_point_on_track_segment(const WordStore* s, int32_t n, int end_choice,
                                       double px, double py, int32_t* out_x, int32_t* out_y) {
    PcbElementView e;
    pcb_element_view(s, s->buffer_record, &e);
    if (n < 1 || n + 1 > pcb_vertex_count(e)) return -1;
    const PcbPoint a = pcb_vertex(s, e, n - 1), b = pcb_vertex(s, e, n);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) {
        *out_x = end_choice ? b.x : a.x;
        *out_y = end_choice ? b.y : a.y;
        return end_choice ? 1 : 0;
    }
    const double t = ((px - a.x) * dx + (py - a.y) * dy) / len2;
    const double tc = std::clamp(t, 0.0, 1.0);
    *out_x = num_round_to_long(a.x + tc * dx);
    *out_y = num_round_to_long(a.y + tc * dy);
    // The unclamped t decides the end, so p = (-20,5) gives t = -0.2, the point (0,0), and 0.
    return t > 0.5 ? 1 : 0;
}
