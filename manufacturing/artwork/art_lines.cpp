// Tracks with their end adjustments and rounded bends, ground planes, the board outline,
// reference marks and texts in the artwork plots.
#include <cmath>
#include <set>

#include "manufacturing/artwork/art_draw.h"
#include "manufacturing/artwork/art_picture.h"

namespace {

constexpr double ONE_MM = 39.370078;
// Tracks this wide or wider get no bend arcs of the bend radius.
constexpr double WIDEST_ROUNDED = 234;
// Two segments of a bend meet when the arc's tangent points lie within this of them.
constexpr double MEET_TOLERANCE = 0.1;

double length(ArtPointD a, ArtPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The vertices of a track or plane from word 32 (x by its absolute value), repeats dropped.
std::vector<ArtPointD> vertices(const ArtElement& e) {
    const int32_t count = (e.w[11] & 0xFF) + 1;
    std::vector<ArtPointD> out;
    for (int32_t i = 0; i < count; ++i) {
        ArtPointD p{std::fabs(static_cast<double>(e.word(32 + 2 * i))), static_cast<double>(e.word(33 + 2 * i))};
        if (out.empty() || p.x != out.back().x || p.y != out.back().y) out.push_back(p);
    }
    return out;
}

// Moves an end point along its segment towards (positive d) or away from its neighbour.
ArtPointD move_along(ArtPointD end, ArtPointD neighbour, double d) {
    const double l = length(end, neighbour);
    if (l <= 0) return end;
    return {end.x + (neighbour.x - end.x) * d / l, end.y + (neighbour.y - end.y) * d / l};
}

// How far a track end moves at the element it ends on: back from a pad component's hole,
// on into a flat pack's pad. 0 for other ends.
double end_move(int32_t record, int32_t id, double width) {
    if (id <= 0 || record <= 0) return 0;
    ArtElement pad;
    if (!art_read_element(record, &pad)) return 0;
    const int type = pcb_id_type(id);
    if (type == PCB_COMPONENT && pad.type == PCB_COMPONENT) return (art_hole_diameter(pad) + width) / 2;
    if (type == PCB_FLAT_PACK) return -7;
    return 0;
}

void write_line(ArtPointD a, ArtPointD b, int side) {
    const double xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y};
    apf_write_polygon(APF_POLYLINE, 1, xs, ys, side);
}

double direction(double dx, double dy) { return std::atan2(dy, dx) * 180.0 / M_PI; }

// Tries to round the bend at v between a and b with radius t; the incoming and outgoing
// segments offer in and out of their length. Writes the line from *current to the first
// tangent point and the arc, and moves *current to the second tangent point.
bool round_bend(ArtPointD* current, ArtPointD a, ArtPointD v, ArtPointD b, double t, double in, double out,
                double max_half, int side) {
    const double la = length(a, v), lb = length(v, b);
    if (la <= 0 || lb <= 0 || t <= 0) return false;
    const double ux = (v.x - a.x) / la, uy = (v.y - a.y) / la;
    const double wx = (b.x - v.x) / lb, wy = (b.y - v.y) / lb;
    const double cross = ux * wy - uy * wx;
    const double dot = ux * wx + uy * wy;
    const double half = std::atan2(std::fabs(cross), dot) * 180.0 / M_PI / 2;
    if (half < 1.0 || half > max_half) return false;
    const double tangent = t * std::tan(half * M_PI / 180.0);
    if (tangent > in + MEET_TOLERANCE || tangent > out + MEET_TOLERANCE) return false;
    ArtPointD t1{std::round(v.x - ux * tangent), std::round(v.y - uy * tangent)};
    ArtPointD t2{std::round(v.x + wx * tangent), std::round(v.y + wy * tangent)};
    // The centre lies on the inner side of the bend, t from the first tangent point.
    const double nx = cross > 0 ? -uy : uy, ny = cross > 0 ? ux : -ux;
    ArtPointD c{std::round(v.x - ux * tangent + nx * t), std::round(v.y - uy * tangent + ny * t)};
    write_line(*current, t1, side);
    double s = direction(t1.x - c.x, t1.y - c.y), e = direction(t2.x - c.x, t2.y - c.y);
    if (cross < 0) std::swap(s, e);  // a right turn: the arc runs counter-clockwise from t2
    if (e <= s) e += 360;
    apf_write_arc(c.x, c.y, side, t, s, e);
    *current = t2;
    return true;
}

void write_holes_of(const ArtElement& plane, int side) {
    const WordStore* s = art_state().store;
    std::set<int32_t> seen;
    for (int32_t r = plane.w[26]; r > 0 && r <= ws_record_count(s) && seen.insert(r).second;) {
        ArtElement hole;
        if (!art_read_element(r, &hole) || hole.type != PCB_PLANE) break;
        art_write_points(APF_FILLED_POLYGON, vertices(hole), side);
        r = hole.w[26];
    }
}

std::vector<ArtPointD> points_of(const PcbPolyline& line) {
    std::vector<ArtPointD> out;
    for (const PcbPoint& p : line) out.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    return out;
}

}  // namespace

int32_t ArtElement::word(int32_t k) const {
    if (k >= 0 && k < 32) return w[k];
    return ws_peek(art_state().store, record, k);
}

bool art_read_element(int32_t record, ArtElement* e) {
    const WordStore* s = art_state().store;
    if (!s || record < 1 || record > ws_record_count(s)) return false;
    e->record = record;
    for (int k = 0; k < 32; ++k) e->w[k] = ws_peek(s, record, k);
    e->type = pcb_id_type(e->w[0]);
    return true;
}

void art_write_points(int kind, const std::vector<ArtPointD>& points, int side) {
    if (points.size() < 2) return;
    std::vector<double> xs, ys;
    for (const ArtPointD& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    apf_write_polygon(kind, static_cast<int>(points.size()) - 1, xs.data(), ys.data(), side);
}

void art_draw_track(const ArtElement& e, const ArtPlot& plot) {
    std::vector<ArtPointD> p = vertices(e);
    if (p.size() < 2) return;
    const ArtState& a = art_state();
    const double width = e.w[17];
    apf_set_line_width(width);
    // The ends stop short of a pad's hole, or run on into a flat pack's pad; an end never
    // passes the vertex next to it, and the two ends of one segment never cross.
    const size_t n = p.size();
    const double room_start = n == 2 ? length(p[0], p[1]) / 2 : length(p[0], p[1]);
    const double room_end = n == 2 ? length(p[n - 2], p[n - 1]) / 2 : length(p[n - 2], p[n - 1]);
    double d_start = end_move(e.w[6], e.w[8], width);
    double d_end = end_move(e.w[7], e.w[9], width);
    if (d_start > room_start) d_start = room_start;
    if (d_end > room_end) d_end = room_end;
    const ArtPointD start_neighbour = p[1], end_neighbour = p[n - 2];
    if (std::fabs(d_start) > 0.05) p[0] = move_along(p[0], start_neighbour, d_start);
    if (std::fabs(d_end) > 0.05) p[n - 1] = move_along(p[n - 1], end_neighbour, d_end);

    const bool rounded = a.set.rounded_bends && plot.kind != ART_PLOT_SILK;
    if (!rounded) {
        art_write_points(APF_POLYLINE, p, plot.view);
        return;
    }
    const double t = std::max(0.75 * width, ONE_MM);
    ArtPointD current = p[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        // A segment between two bends gives each of them half its length.
        const double in = length(p[i - 1], p[i]) / (i == 1 ? 1 : 2);
        const double out = length(p[i], p[i + 1]) / (i + 2 == n ? 1 : 2);
        bool done = width < WIDEST_ROUNDED && round_bend(&current, p[i - 1], p[i], p[i + 1], t, in, out, 87.0, plot.view);
        if (!done && width > 25)
            done = round_bend(&current, p[i - 1], p[i], p[i + 1], width / 2, in, out, 89.9, plot.view);
        if (!done) {
            write_line(current, p[i], plot.view);
            current = p[i];
        }
    }
    write_line(current, p[n - 1], plot.view);
}

void art_draw_plane(const ArtElement& e, const ArtPlot& plot) {
    const ArtState& a = art_state();
    std::vector<ArtPointD> outline = vertices(e);
    if (outline.size() < 2) return;
    apf_set_line_width(0);
    apf_begin_segment();
    write_holes_of(e, plot.view);
    if (a.set.plane_holes_open) {
        for (const ArtPlanePad& pp : a.plane_pads) {
            if (pp.plane != e.record) continue;
            ArtElement pad;
            int32_t x = 0, y = 0;
            if (!art_read_element(pp.record, &pad) ||
                !pcb_pad_position_at(a.store, pp.record, pad.type, pp.pad, &x, &y))
                continue;
            apf_write_flash(APF_DISC, x, y, plot.view, art_hole_diameter(pad) / 2.0, 0, 0, 0);
        }
    }
    const bool outside = (e.w[12] & 1) != 0;
    art_write_points(outside ? APF_FILLED_POLYGON : APF_FILLED_BOX, outline, plot.view);
    if (outside) art_write_points(APF_FILLED_POLYGON, art_inset_outline(a.set.margin), plot.view);
    apf_end_segment();
}

std::vector<ArtPointD> art_board_outline() {
    const PcbBoardDrawing& d = art_state().drawing;
    if (d.outline.empty()) return {};
    return points_of(d.outline.front());
}

std::vector<ArtPointD> art_inset_outline(double margin) {
    std::vector<ArtPointD> p = art_board_outline();
    // Work on the ring without its closing point.
    if (p.size() >= 2 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
    std::vector<ArtPointD> ring;
    for (const ArtPointD& q : p)
        if (ring.empty() || q.x != ring.back().x || q.y != ring.back().y) ring.push_back(q);
    const size_t n = ring.size();
    if (n < 3) return {};
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const ArtPointD& u = ring[i];
        const ArtPointD& v = ring[(i + 1) % n];
        area += u.x * v.y - v.x * u.y;
    }
    // Every edge moves inwards by the margin; each corner is where two moved edges meet.
    const double inward = area > 0 ? 1.0 : -1.0;
    std::vector<ArtPointD> out;
    for (size_t i = 0; i < n; ++i) {
        const ArtPointD& prev = ring[(i + n - 1) % n];
        const ArtPointD& cur = ring[i];
        const ArtPointD& next = ring[(i + 1) % n];
        const double l1 = length(prev, cur), l2 = length(cur, next);
        if (l1 <= 0 || l2 <= 0) continue;
        const double n1x = -(cur.y - prev.y) / l1 * inward, n1y = (cur.x - prev.x) / l1 * inward;
        const double n2x = -(next.y - cur.y) / l2 * inward, n2y = (next.x - cur.x) / l2 * inward;
        const double bx = n1x + n2x, by = n1y + n2y;
        const double cosine = n1x * n2x + n1y * n2y;
        if (1 + cosine < 1e-9) continue;  // the outline doubles back here
        const double k = margin / (1 + cosine);
        out.push_back({cur.x + bx * k, cur.y + by * k});
    }
    if (!out.empty()) out.push_back(out.front());
    return out;
}

void art_draw_board_outline(int view, bool inner_artwork) {
    const PcbBoardDrawing& d = art_state().drawing;
    apf_set_line_width(0);
    for (const PcbPolyline& line : d.outline) art_write_points(APF_POLYLINE, points_of(line), view);
    if (inner_artwork)
        for (const PcbPolyline& line : d.inner_artwork) art_write_points(APF_POLYLINE, points_of(line), view);
}

void art_draw_reference_marks(int view) {
    const ArtState& a = art_state();
    apf_set_line_width(0);
    if (!a.drawing.old_layout) {
        for (const PcbPolyline& line : a.drawing.reference_marks) art_write_points(APF_POLYLINE, points_of(line), view);
        return;
    }
    // Old boards: two 197-unit strokes at each corner, pointing away from the board.
    const double w = a.header.board_width, h = a.header.board_height, m = 197;
    const ArtPointD corners[4][3] = {
        {{-m, 0}, {0, 0}, {0, -m}},
        {{w + m, 0}, {w, 0}, {w, -m}},
        {{w + m, h}, {w, h}, {w, h + m}},
        {{-m, h}, {0, h}, {0, h + m}},
    };
    for (const auto& c : corners) art_write_points(APF_POLYLINE, {c[0], c[1], c[2]}, view);
}

void art_draw_text(const ArtElement& e, int view, bool mirror) {
    char text[96];
    ws_get_text(art_state().store, e.record, 28, text, sizeof text, 8);
    apf_set_text(e.w[11], e.w[25] & 3, mirror);
    apf_write_text(e.w[12], e.w[13], view, text);
}
