// Texts, lines and curves: attributes, checks, rotation, alignment, picking and the geometry of
// circles, arcs and splines.
#include "schematic/commands/drawops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/schprog.h"

namespace {

// The attributes new texts and lines take. The initialiser must stay equal to the one in
// scmd_drawing_reset, since both describe the starting state.
ScmdDrawingState g_state{{2.54, 1.905, 0.8382}, 1, 1};

// Appends one point as two floats, row first, so each point occupies two consecutive entries of
// out.
void push(std::vector<float>& out, double row, double column) {
    out.push_back(static_cast<float>(row));
    out.push_back(static_cast<float>(column));
}

}  // namespace

ScmdDrawingState& scmd_drawing_state() { return g_state; }

void scmd_drawing_reset() { g_state = ScmdDrawingState{{2.54, 1.905, 0.8382}, 1, 1}; }

const char* scmd_line_type_name(int type) {
    static const char* const names[] = {"Solid", "Dashed", "Dotted", "Dot-dash"};
    // Types run 1-4, so the index is type - 1; 0, or anything above 4, gives the empty name.
    return type >= 1 && type <= 4 ? names[type - 1] : "";
}

ScmdSizeResult scmd_parse_text_size(const char* answer, double mm[3]) {
    double v[3];
    if (!answer) return SCMD_SIZE_INCOMPLETE;
    size_t at = 0;
    // Each number is read where the previous one stopped; used counts the characters consumed, so
    // "2.54 1.9 0" yields three values.
    for (double& x : v) {
        size_t used = 0;
        // Non-finite values are accepted here so they are reported as REFUSED rather than
        // INCOMPLETE.
        if (text_parse_real(answer + at, {.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .finite = false}, &x, &used) !=
            TEXT_NUMBER_OK)
            return SCMD_SIZE_INCOMPLETE;
        at += used;
    }
    for (double x : v)
        if (!std::isfinite(x)) return SCMD_SIZE_REFUSED;
    // mm is written only on success. For example, "2 0 1" is refused for its zero width and leaves
    // mm unchanged.
    if (v[0] <= 0 || v[1] <= 0 || v[2] < 0) return SCMD_SIZE_REFUSED;
    std::copy(v, v + 3, mm);
    return SCMD_SIZE_OK;
}

const char* scmd_size_message(ScmdSizeResult result) {
    switch (result) {
    case SCMD_SIZE_INCOMPLETE: return "\nIncomplete parameters....ignored.";
    case SCMD_SIZE_REFUSED: return "\nHeight and width must be above 0, spacing not below 0....ignored.";
    default: return "";
    }
}

void scmd_apply_text_size(Text* text, const double mm[3], bool size) {
    if (!text) return;
    if (size) {
        // Millimetres become units by dividing by 2.54, so 5.08 mm is stored as 2.
        text->height = static_cast<float>(mm[0] / SCMD_MM_PER_UNIT);
        text->width = static_cast<float>(mm[1] / SCMD_MM_PER_UNIT);
    } else {
        text->spacing = static_cast<float>(mm[2] / SCMD_MM_PER_UNIT);
    }
}

Text* scmd_new_text(double row, double column) {
    const double* mm = g_state.text_mm;
    Text* t = sdb_new_text(row, column, mm[0] / SCMD_MM_PER_UNIT, mm[1] / SCMD_MM_PER_UNIT);
    if (t) t->spacing = static_cast<float>(mm[2] / SCMD_MM_PER_UNIT);
    return t;
}

bool scmd_parse_line_width(const char* answer, int* width) {
    if (!answer) return false;
    int64_t v = 0;
    // Only whole numbers 0-32767 followed by nothing but spaces pass; width is untouched on
    // failure.
    if (text_parse_integer(answer, {.tail = TEXT_TAIL_BLANKS, .tail_blanks = TEXT_BLANKS_SPACE, .low = 0, .high = 32767},
                           &v) != TEXT_NUMBER_OK)
        return false;
    *width = static_cast<int>(v);
    return true;
}

bool scmd_choose_line_attribute(int code) {
    // Maps both menus onto one scale: 1209 and 915 give k = 1 (Linwid), 1215 and 921 give k = 7
    // (Lintyp). For example, code 1212 gives k = 4 and width 3.
    const int k = code - (code < 1000 ? 914 : 1208);
    char message[64];
    if (k >= 1 && k <= 6) {
        // k 2-5 set widths 1-4; k = 1 only shows the current width.
        if (k >= 2 && k <= 5) g_state.line_width = k - 1;
        if (k == 6) {
            char answer[32];
            for (;;) {
                // An empty answer keeps the current width; an illegal one asks again.
                if (sch_read_line("\nLine width = ", answer, sizeof answer) == 0) break;
                if (scmd_parse_line_width(answer, &g_state.line_width)) break;
                sch_show_prompt("\nIllegal line width.");
            }
        }
        std::snprintf(message, sizeof message, "\nCurrent line width = %d", g_state.line_width);
    } else if (k >= 7 && k <= 11) {
        // k 8-11 set types 1-4; k = 7 only shows the current type.
        if (k >= 8) g_state.line_type = k - 7;
        std::snprintf(message, sizeof message, "\nCurrent line type : %s", scmd_line_type_name(g_state.line_type));
    } else {
        return false;
    }
    sch_show_prompt(message);
    return true;
}

namespace {

// The COMPONENT rotation code that a text rotation code stands for.
int component_code(int code) {
    // 0 marks a code that is no text rotation; scmd_is_text_rotation relies on this.
    switch (code) {
    case 1221: case 939: return 217;
    case 1222: case 940: return 218;
    case 1227: case 943: return 219;
    case 1228: case 944: return 220;
    case 1229: case 945: return 221;
    default: return 0;
    }
}

}  // namespace

bool scmd_is_text_rotation(int code) { return component_code(code) != 0; }

int scmd_text_rotation(int code, int a, int n) {
    return scmd_rotated_orientation(component_code(code), sdb_normal_orientation(a), n);
}

bool scmd_align_text(Text* text, const Text* reference) {
    if (!text || !reference || text == reference) return false;
    // A snapshot taken before any change, so the return value can tell whether anything moved or
    // resized.
    const float before[5] = {text->x, text->y, text->height, text->width, text->spacing};
    const int16_t orientation = text->orientation;
    text->height = reference->height;
    text->width = reference->width;
    text->spacing = reference->spacing;
    text->orientation = reference->orientation;
    // Orientation 0 or 180 gives an even quotient and copies the row; 90 or 270 copies the column.
    // For example, 270 / 90 = 3, so x is copied.
    if ((sdb_normal_orientation(reference->orientation) / 90) % 2 == 0) text->y = reference->y;
    else text->x = reference->x;
    const float after[5] = {text->x, text->y, text->height, text->width, text->spacing};
    return orientation != text->orientation || !std::equal(before, before + 5, after);
}

Text* scmd_pick_text(RingNode* texts, double row, double column, bool numbered) {
    Text* found = nullptr;
    ring_for_each<Text>(texts, [&](Text* t) {
        // Only the first text in ring order whose extent holds the point is kept; later
        // overlapping texts are ignored.
        if (found || (!numbered && (t->flags & SCH_TEXT_PAGE_NUMBERED))) return;
        double box[4];
        sch_text_extent(t, box);
        // box holds the lowest row and column, then the highest.
        if (row >= box[0] && row <= box[2] && column >= box[1] && column <= box[3]) found = t;
    });
    return found;
}

ScmdCurveResult scmd_circle_points(double row, double column, double prow, double pcolumn, std::vector<float>& out) {
    out.clear();
    double r = std::hypot(prow - row, pcolumn - column);
    // Written as !(r >= …) so that a NaN radius is also refused.
    if (!(r >= 0.0001)) return SCMD_CURVE_TOO_SMALL;
    // The angle step gives chords of about 0.7844 units, but never more than a quarter of π. For r
    // = 10 the step is 0.07844 and n = 80; for r = 0.5 the cap gives n = 8.
    double step = std::min(0.7844 / r, 0.785398);
    long n = static_cast<long>(6.2831854 / step);
    // At most SCMD_MAX_POINTS - 1 steps, leaving room for the closing point.
    n = std::clamp<long>(n, 3, SCMD_MAX_POINTS - 1);
    for (long k = 0; k < n; ++k) {
        double a = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
        push(out, row + r * std::cos(a), column + r * std::sin(a));
    }
    out.push_back(out[0]);
    out.push_back(out[1]);
    return SCMD_CURVE_DONE;
}

ScmdCurveResult scmd_arc_points(const double* p, std::vector<float>& out) {
    out.clear();
    const double ax = p[0], ay = p[1], bx = p[2], by = p[3], cx = p[4], cy = p[5];
    // Twice the signed area of the triangle; it is zero when the points are collinear.
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // Three points on a line (or two of them equal) have no circle through them.
    const double span = std::max({std::fabs(ax - bx), std::fabs(ay - by), std::fabs(cx - bx), std::fabs(cy - by), 1.0});
    // The threshold scales with span squared, so the test does not depend on the drawing's size;
    // span is at least 1.
    if (std::fabs(d) < 1e-9 * span * span) return SCMD_CURVE_ON_A_LINE;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // The circumcentre: the point equally far from all three points.
    const double ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    const double r = std::hypot(ax - ox, ay - oy);
    const double deg = 57.2957795;
    const double start = std::atan2(ay - oy, ax - ox) * deg;
    // Angles are measured from the start point and brought into [0, 360).
    auto from_start = [&](double x, double y) {
        double a = std::atan2(y - oy, x - ox) * deg - start;
        while (a < 0) a += 360.0;
        while (a >= 360.0) a -= 360.0;
        return a;
    };
    const double middle = from_start(bx, by), end = from_start(cx, cy);
    // Counter-clockwise when the middle point comes first that way, else clockwise.
    const double sweep = middle < end ? end : end - 360.0;
    double length = std::fabs(sweep) / 360.0 * 6.2831854 * r;
    // About one step per unit of arc length, at least 1. The min before the cast keeps a huge
    // length from overflowing long.
    long n = std::clamp<long>(static_cast<long>(std::min(length, 1e9)), 1, SCMD_MAX_POINTS - 1);
    // The ends are pushed exactly, so the result has n + 1 points.
    push(out, ax, ay);
    for (long k = 1; k < n; ++k) {
        double a = (start + sweep * static_cast<double>(k) / static_cast<double>(n)) / deg;
        push(out, ox + r * std::cos(a), oy + r * std::sin(a));
    }
    push(out, cx, cy);
    return SCMD_CURVE_DONE;
}

std::vector<double> scmd_spline_tangents(const std::vector<double>& v) {
    const size_t n = v.size();
    std::vector<double> d(n, 0.0);
    if (n < 2) return d;
    // The tridiagonal system, solved by forward elimination and back substitution.
    std::vector<double> diag(n, 4.0), rhs(n);
    diag[0] = 2.0;
    diag[n - 1] = 2.0;
    rhs[0] = 3.0 * (v[1] - v[0]);
    rhs[n - 1] = 3.0 * (v[n - 1] - v[n - 2]);
    for (size_t i = 1; i + 1 < n; ++i) rhs[i] = 3.0 * (v[i + 1] - v[i - 1]);
    for (size_t i = 1; i < n; ++i) {
        double m = 1.0 / diag[i - 1];
        diag[i] -= m;
        rhs[i] -= m * rhs[i - 1];
    }
    d[n - 1] = rhs[n - 1] / diag[n - 1];
    // Runs i from n - 2 down to 0. For two values a and a + Δ, both tangents come out as Δ, a
    // straight line.
    for (size_t i = n - 1; i-- > 0;) d[i] = (rhs[i] - d[i + 1]) / diag[i];
    return d;
}

ScmdCurveResult scmd_spline_points(const std::vector<float>& control, std::vector<float>& out) {
    out.clear();
    const size_t n = control.size() / 2;
    if (n < 3) return SCMD_CURVE_TOO_FEW;
    std::vector<double> xs(n), ys(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        xs[i] = control[2 * i];
        ys[i] = control[2 * i + 1];
        if (i) total += std::hypot(xs[i] - xs[i - 1], ys[i] - ys[i - 1]);
    }
    const std::vector<double> dx = scmd_spline_tangents(xs), dy = scmd_spline_tangents(ys);
    // About one sample per unit of chord, fewer when the whole would pass the point count.
    const double room = static_cast<double>(SCMD_MAX_POINTS - 1 - static_cast<int>(n));
    // When the total chord exceeds the room, every span is scaled down by the same factor.
    const double density = total > room ? room / total : 1.0;
    push(out, xs[0], ys[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double chord = std::hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]) * density;
        // A span whose scaled chord is 1 or less gives only its end point.
        if (chord > 1.0) {
            // A chord of 3.5 gives 4 steps: points at t = 0.25, 0.5 and 0.75.
            const long steps = static_cast<long>(std::ceil(chord));
            for (long k = 1; k < steps; ++k) {
                const double t = static_cast<double>(k) / static_cast<double>(steps);
                const double t2 = t * t, t3 = t2 * t;
                // The cubic Hermite basis: the end values are weighted by h00 and h01, the
                // tangents by h10 and h11.
                const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
                push(out, h00 * xs[i] + h10 * dx[i] + h01 * xs[i + 1] + h11 * dx[i + 1],
                     h00 * ys[i] + h10 * dy[i] + h01 * ys[i + 1] + h11 * dy[i + 1]);
            }
        }
        push(out, xs[i + 1], ys[i + 1]);
    }
    return SCMD_CURVE_DONE;
}

void scmd_grid_item(const Text* text, const Polyline* polyline, bool add) {
    // Page-numbered texts are never marked, so adding or removing them leaves the map untouched.
    if (text && (text->flags & SCH_TEXT_PAGE_NUMBERED)) return;
    sch_mark_item_in_grid(text, polyline, SCH_CELL_OBSTACLE, add ? 1 : 0);
}

void scmd_page_items_changed() {
    Page* page = sdb_state().current_page;
    // Texts and lines were added, moved, changed or taken off in place.
    if (page) sdb_note_change(SDB_PAGE_CHANGED, nullptr, page);
    // A redraw happens only when the current page is the one on screen; the modified mark is set
    // in every case.
    if (page && sch_draw_state().drawn_page == page) sch_redraw_page_contents();
    sch_mark_modified();
}
