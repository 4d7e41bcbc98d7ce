// The laser plotter's drawing of lines, texts, fills, circles, arcs and pad flashes.

#include "manufacturing/laserplot/lp_geometry.h"

#include <algorithm>
#include <cmath>

#include "graphics/fonts.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// Dot coordinates beyond this are clamped before anything else (a garbage coordinate must
// not overflow the integer dot numbers).
constexpr double HUGE_DOTS = 1e12;
// Chords of circles stay within this many dots of the true curve.
constexpr double CHORD_TOLERANCE = 0.1;
constexpr int CHORDS_MAX = 4096;
// Sizes and factors from a picture that are plainly out of scale are held here.
constexpr double EXPANSION_MAX = 100.0;

bool pattern_on(int32_t type, int64_t k) {
    switch (type) {
    case 2: return k % 24 < 16;                  // 16 on, 8 off
    case 3: return k % 8 == 0;                   // 1 on, 7 off
    case 4: {                                    // 19 on, 6 off, 1 on, 6 off
        int64_t m = k % 32;
        return m < 19 || m == 25;
    }
    default: return true;
    }
}

int64_t floor_dot(double v) { return static_cast<int64_t>(std::floor(v)); }

// Infinities are clamped to the far dots; only a value that is no number (0 x infinity, or
// infinity less infinity, from sizes that overflowed) cannot be placed.
bool placeable(LpPoint p) { return !std::isnan(p.x) && !std::isnan(p.y); }

// Clips the segment a-b to the square -limit..limit (Liang-Barsky). False when nothing is
// left.
bool clip(LpPoint* a, LpPoint* b, double limit) {
    double t0 = 0.0, t1 = 1.0;
    double dx = b->x - a->x, dy = b->y - a->y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a->x + limit, limit - a->x, a->y + limit, limit - a->y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    LpPoint s = *a;
    *a = {s.x + t0 * dx, s.y + t0 * dy};
    *b = {s.x + t1 * dx, s.y + t1 * dy};
    return true;
}

}  // namespace

LpPainter::LpPainter(LpBitmap* bitmap, const LpScale& scale) : b(bitmap), sc(scale) {
    limit = 4.0 * std::max(bitmap->width, bitmap->height) + 64.0;
}

// ---- State -----------------------------------------------------------------------------

void LpPainter::set_linewidth(double value) {
    w = value;
    if (value >= 1.0) pen = static_cast<int>(std::lround(std::min(value, static_cast<double>(LP_PEN_MAX))));
}

void LpPainter::set_expansion(double value) {
    expansion = std::clamp(value, -EXPANSION_MAX, EXPANSION_MAX);
}

void LpPainter::set_spacing(double value) { spacing = value; }

void LpPainter::set_char_vectors(double hx, double hy, double wx, double wy) {
    height_x = hx;
    height_y = hy;
    width_x = wx;
    width_y = wy;
}

bool LpPainter::wide() const { return w < 1.0 && w > sc.d; }

double LpPainter::band_half() const { return (w - sc.d) / 2.0; }

LpPoint LpPainter::dot(double px, double py) const {
    return {std::clamp(px * sc.sx, -HUGE_DOTS, HUGE_DOTS), std::clamp(py * sc.sy, -HUGE_DOTS, HUGE_DOTS)};
}

// ---- Dots and lines --------------------------------------------------------------------

void LpPainter::put_pen(int64_t x, int64_t y) {
    if (pen <= 1) {
        lp_set_dot(b, x, y);
        return;
    }
    int64_t x0 = x - (pen - 1) / 2, y0 = y - (pen - 1) / 2;
    for (int j = 0; j < pen; ++j) lp_fill_span(b, y0 + j, x0, x0 + pen - 1);
}

void LpPainter::line(LpPoint a, LpPoint c, bool patterned, bool with_end) {
    LpPoint from = a, to = c;
    if (!placeable(from) || !placeable(to) || !clip(&from, &to, limit)) return;
    int64_t x0 = floor_dot(from.x), y0 = floor_dot(from.y);
    int64_t x1 = floor_dot(to.x), y1 = floor_dot(to.y);
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int64_t steps = std::max(adx, ady);
    int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t count = with_end ? steps + 1 : steps;
    for (int64_t k = 0; k < count; ++k) {
        int64_t x, y;
        // The longer axis steps one dot at a time; the other follows by the rounded
        // fraction travelled.
        if (adx >= ady) {
            x = x0 + sx * k;
            y = y0 + (steps ? sy * ((2 * k * ady + steps) / (2 * steps)) : 0);
        } else {
            y = y0 + sy * k;
            x = x0 + sx * ((2 * k * adx + steps) / (2 * steps));
        }
        if (!patterned || pattern_on(linetype, step)) put_pen(x, y);
        ++step;
    }
}

void LpPainter::trace(const std::vector<LpPoint>& points, bool closed, bool patterned) {
    step = 0;
    size_t n = points.size();
    if (n == 0) return;
    std::vector<LpPoint> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = dot(points[i].x, points[i].y);
    if (n == 1) {
        line(d[0], d[0], patterned, true);
        return;
    }
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) line(d[i], d[(i + 1) % n], patterned, i + 1 == segments);
}

void LpPainter::outline(const std::vector<LpPoint>& points) {
    trace(points, true, false);
    size_t n = points.size();
    std::vector<LpPoint> d(n);
    for (size_t i = 0; i < n; ++i) {
        d[i] = dot(points[i].x, points[i].y);
        // An outline with a point that cannot be placed is not closed: it is not filled.
        if (!placeable(d[i])) return;
    }
    for (size_t i = 0; i < n; ++i) {
        LpPoint a = d[i], c = d[(i + 1) % n];
        if (a.y != c.y) fill_list.push_back({a.x, a.y, c.x, c.y});
    }
}

// ---- Fill ------------------------------------------------------------------------------

void LpPainter::fill_waiting() {
    if (fill_list.empty()) return;
    struct Span {
        int64_t first, last;   // rows whose centres the edge crosses
        const LpEdge* e;
    };
    std::vector<Span> spans;
    spans.reserve(fill_list.size());
    for (const LpEdge& e : fill_list) {
        double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
        // Rows j with lo <= j + 0.5 < hi, within the drawing limits.
        int64_t first = static_cast<int64_t>(std::ceil(std::max(lo, -limit) - 0.5));
        int64_t last = static_cast<int64_t>(std::ceil(std::min(hi, limit) - 0.5)) - 1;
        if (first <= last) spans.push_back({first, last, &e});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& c) { return a.first < c.first; });
    std::vector<const Span*> active;
    std::vector<double> xs;
    size_t next = 0;
    int64_t row = spans.empty() ? 0 : spans[0].first;
    while (next < spans.size() || !active.empty()) {
        // Only the outlines' own rows are walked: an empty stretch is jumped over.
        if (active.empty()) row = std::max(row, spans[next].first);
        while (next < spans.size() && spans[next].first <= row) active.push_back(&spans[next++]);
        double yc = static_cast<double>(row) + 0.5;
        xs.clear();
        for (const Span* s : active) {
            const LpEdge& e = *s->e;
            xs.push_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            double a = std::clamp(xs[i], -limit, limit), c = std::clamp(xs[i + 1], -limit, limit);
            // Dots whose centres lie in [a, c).
            lp_fill_span(b, row, static_cast<int64_t>(std::ceil(a - 0.5)), static_cast<int64_t>(std::ceil(c - 0.5)) - 1);
        }
        active.erase(std::remove_if(active.begin(), active.end(), [row](const Span* s) { return s->last <= row; }),
                     active.end());
        ++row;
    }
    fill_list.clear();
}

// ---- Curves ----------------------------------------------------------------------------

void LpPainter::arc_points(double cx, double cy, double r, double start, double sweep, std::vector<LpPoint>* out,
                           bool with_end) const {
    double radius_dots = std::fabs(r) * std::max(std::fabs(sc.sx), std::fabs(sc.sy));
    int n = 4;
    if (radius_dots > CHORD_TOLERANCE) {
        double step_angle = 2.0 * std::acos(1.0 - CHORD_TOLERANCE / std::min(radius_dots, HUGE_DOTS));
        double wanted = std::ceil(std::fabs(sweep) / step_angle);
        n = static_cast<int>(std::clamp(wanted, 4.0, static_cast<double>(CHORDS_MAX)));
    }
    int count = with_end ? n + 1 : n;
    for (int i = 0; i < count; ++i) {
        double a = start + sweep * i / n;
        out->push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

void LpPainter::circle(double cx, double cy, double r) {
    if (wide()) {
        double h = band_half();
        ring(cx, cy, r + h, r - h);
        fill_waiting();
        return;
    }
    std::vector<LpPoint> pts;
    arc_points(cx, cy, r, 0.0, 2 * PI, &pts, false);
    trace(pts, true, true);
}

void LpPainter::ring(double cx, double cy, double r_outer, double r_inner) {
    std::vector<LpPoint> pts;
    arc_points(cx, cy, r_outer, 0.0, 2 * PI, &pts, false);
    outline(pts);
    if (r_inner > 0.0) {
        pts.clear();
        arc_points(cx, cy, r_inner, 0.0, 2 * PI, &pts, false);
        outline(pts);
    }
}

void LpPainter::arc(double cx, double cy, double r, double start, double end) {
    // Counter-clockwise from the start angle to the end angle.
    double sweep = end - start;
    if (!std::isfinite(sweep)) return;
    sweep = std::fmod(sweep, 2 * PI);
    if (sweep <= 0.0) sweep += 2 * PI;
    std::vector<LpPoint> pts;
    if (wide()) {
        double h = band_half();
        arc_points(cx, cy, r + h, start, sweep, &pts, true);
        if (r - h > 0.0) {
            std::vector<LpPoint> inner;
            arc_points(cx, cy, r - h, start, sweep, &inner, true);
            pts.insert(pts.end(), inner.rbegin(), inner.rend());
        } else {
            pts.push_back({cx, cy});
        }
        outline(pts);
        fill_waiting();
        return;
    }
    arc_points(cx, cy, r, start, sweep, &pts, true);
    trace(pts, false, true);
}

void LpPainter::arc_through(double x1, double y1, double x2, double y2, double x3, double y3) {
    // The circle through the three points; on a straight line the two segments are drawn.
    double d = 2.0 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
    if (std::fabs(d) < 1e-12) {
        polyline({{x1, y1}, {x2, y2}, {x3, y3}});
        return;
    }
    double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
    double cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / d;
    double cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / d;
    double r = std::hypot(x1 - cx, y1 - cy);
    double a1 = std::atan2(y1 - cy, x1 - cx), a3 = std::atan2(y3 - cy, x3 - cx);
    // The arc runs from the first point to the third through the second: clockwise when the
    // points turn clockwise.
    if (d > 0) arc(cx, cy, r, a1, a3);
    else arc(cx, cy, r, a3, a1);
}

// ---- Lines and polygons ----------------------------------------------------------------

void LpPainter::band(LpPoint a, LpPoint c, double h) {
    double dx = c.x - a.x, dy = c.y - a.y;
    double len = std::hypot(dx, dy);
    std::vector<LpPoint> pts;
    if (len == 0.0 || !std::isfinite(len)) {
        arc_points(a.x, a.y, h, 0.0, 2 * PI, &pts, false);
    } else {
        // Along the left side to the far end, round its half circle, back along the right
        // side and round the near end.
        double normal = std::atan2(dx, -dy);
        arc_points(c.x, c.y, h, normal, -PI, &pts, true);
        arc_points(a.x, a.y, h, normal - PI, -PI, &pts, true);
    }
    outline(pts);
    fill_waiting();
}

void LpPainter::polyline(const std::vector<LpPoint>& points) {
    if (points.empty()) return;
    if (wide()) {
        double h = band_half();
        if (points.size() == 1) band(points[0], points[0], h);
        for (size_t i = 0; i + 1 < points.size(); ++i) band(points[i], points[i + 1], h);
        return;
    }
    trace(points, false, true);
}

void LpPainter::polygon(const std::vector<LpPoint>& points) {
    if (points.size() < 2) {
        trace(points, false, false);
        return;
    }
    outline(points);
}

namespace {

struct TextContext {
    LpPainter* painter;
    std::vector<LpPoint> stroke;
};

}  // namespace

void LpPainter::text(double x, double y, const char* text, int length, const StrokeFont* font) {
    double width = std::hypot(width_x, width_y);
    double ux = width > 0 ? width_x / width : 1.0, uy = width > 0 ? width_y / width : 0.0;
    StrokeCell cell{width_x * expansion,
                    width_y * expansion,
                    height_x,
                    height_y,
                    width_x * expansion + spacing * ux,
                    width_y * expansion + spacing * uy};
    TextContext context{this, {}};
    font_stroke_text_cell(
        font, x, y, text, length, cell,
        [](const float* xy, int n, void* c) {
            TextContext& t = *static_cast<TextContext*>(c);
            t.stroke.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) t.stroke[i] = {xy[2 * i], xy[2 * i + 1]};
            t.painter->trace(t.stroke, false, false);
        },
        &context);
}

// ---- Pad flashes -----------------------------------------------------------------------

void LpPainter::round_pad(double x, double y, double outer, double inner) {
    double d = sc.d;
    if (outer - inner > d) {
        ring(x, y, outer - d / 2, inner != 0.0 ? inner + d / 2 : 0.0);
        fill_waiting();
        return;
    }
    std::vector<LpPoint> pts;
    arc_points(x, y, (outer + inner) / 2, 0.0, 2 * PI, &pts, false);
    trace(pts, true, false);
}

void LpPainter::oval_pad(double x, double y, double size_x, double size_y, double hole) {
    double d = sc.d;
    if (size_x < 0 && size_y < 0) {
        // Square corners: the outline half a dot inside the size, filled.
        double hx = -size_x / 2 - d / 2, hy = -size_y / 2 - d / 2;
        if (hx < 0) hx = 0;
        if (hy < 0) hy = 0;
        outline({{x - hx, y - hy}, {x + hx, y - hy}, {x + hx, y + hy}, {x - hx, y + hy}});
        fill_waiting();
        return;
    }
    double ax = std::fabs(size_x), ay = std::fabs(size_y);
    double s = std::min(ax, ay);
    double core = (std::max(ax, ay) - s) / 2;
    LpPoint a{x, y}, c{x, y};
    if (ax >= ay) {
        a.x -= core;
        c.x += core;
    } else {
        a.y -= core;
        c.y += core;
    }
    if (s > d) {
        if (hole != 0.0) {
            std::vector<LpPoint> pts;
            arc_points(x, y, std::fabs(hole) + d / 2, 0.0, 2 * PI, &pts, false);
            outline(pts);
        }
        band(a, c, (s - d) / 2);
        return;
    }
    trace({a, c}, false, false);
}

void LpPainter::disc(double x, double y, double r) {
    std::vector<LpPoint> pts;
    arc_points(x, y, r + sc.d / 2, 0.0, 2 * PI, &pts, false);
    outline(pts);
}
