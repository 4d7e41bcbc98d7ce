// Digitising of outlines and polylines: line-angle constraint, the RIP-UP button, rubber
// edges, and the arcs that round a corner.
#include "pcb/commands/pdigit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/num.h"
#include "graphics/editor/input.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pview.h"

namespace {

// Rubber edge k (joining vertices k - 1 and k) lives in segment kRubberBase + k.
constexpr int kRubberBase = 300;
// The two buttons' segments sit just below the rubber edges, which start at kRubberBase + 1, so
// dropping rubber edges never takes a button off the screen.
constexpr int kRipUpSegment = 299;
constexpr int kViaSegment = 298;
constexpr double kPi = 3.14159265358979323846;

// Boxes are x1, y1, x2, y2 in message-view units; both are 250 by 125, with VIA 20 units left of
// RIP-UP.
const float kRipUpBox[4] = {2450.0f, 1915.0f, 2700.0f, 2040.0f};
const float kViaBox[4] = {2180.0f, 1915.0f, 2430.0f, 2040.0f};

// Gives the current transformation's number, or 0 when none is set; callers reselect the view
// afterwards only when it is nonzero.
int saved_view() {
    return gk_state().current_transformation ? gk_state().current_transformation->number : 0;
}

// Redraws rubber edge k from vertex k - 1 to vertex k in the drawing view; x is drawn by its
// absolute value because a negative x marks a vertex.
void draw_edge(int k) {
    const EditorState& e = pcb_editor();
    const int saved = saved_view();
    pui_select_view(PCB_VIEW_DRAWING);
    const int n = kRubberBase + k;
    // Dropping the segment first makes a redraw of edge k replace the old line rather than add a
    // second one.
    pgeo_drop_segment(n);
    gk_create_segment(n);
    gk_set_segment_mode(n, 0);
    gk_set_line_colour(PCB_COLOUR_HIGHLIGHT);
    const float xy[4] = {float(std::abs(e.vertex_x[k - 1])), float(e.vertex_y[k - 1]), float(std::abs(e.vertex_x[k])),
                         float(e.vertex_y[k])};
    gk_polyline(2, xy);
    gk_close_segment();
    if (saved) pui_select_view(saved);
}

// Rounds to the nearest whole unit through num_round_to_long.
int32_t whole(double v) { return num_round_to_long(v); }

}  // namespace

namespace {

// The buttons' labels in the stroke text of the menus (the message strip has the menu
// view's scale, so the labels read as the items do).
constexpr double kLabelHeight = 35.0;
constexpr double kLabelExpansion = 0.9;
constexpr double kLabelSpacing = 8.0;

// A button of the message strip: its frame and label, centred, in a segment of its own.
void show_button(int segment, const float* b, const char* label) {
    const int saved = saved_view();
    pui_select_view(PCB_VIEW_MESSAGE);
    pgeo_drop_segment(segment);
    gk_create_segment(segment);
    gk_set_line_colour(PCB_COLOUR_TEXT);
    const float xy[10] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3], b[0], b[1]};
    gk_polyline(5, xy);
    gk_select_font(1);
    gk_set_text_precision(1);
    gk_set_text_size(kLabelHeight, kLabelExpansion, kLabelSpacing, 0);
    gk_set_text_colour(PCB_COLOUR_TEXT);
    // Each character takes a cell of glyph width plus spacing, and the last one has no trailing
    // spacing; the label is then centred, e.g. in a 125-high box the baseline sits at 1915 + (125
    // - 35) / 2 = 1960.
    const double cell = FONT_WIDTH_RATIO * kLabelHeight * kLabelExpansion + kLabelSpacing;
    const double width = cell * static_cast<double>(std::strlen(label)) - kLabelSpacing;
    gk_text(b[0] + (b[2] - b[0] - width) / 2.0, b[1] + (b[3] - b[1] - kLabelHeight) / 2.0, label);
    gk_close_segment();
    if (saved) pui_select_view(saved);
}

// Takes a button off the screen (undrawn, not only forgotten) and drops its segment.
void remove_button(int segment) { pgeo_drop_segment(segment); }

// A hit needs the message view, and the box edges count as inside.
int button_hit(const float* b, int view, double x, double y) {
    return view == PCB_VIEW_MESSAGE && x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3];
}

}  // namespace

void pcmd_show_rip_up() { show_button(kRipUpSegment, kRipUpBox, "RIP-UP"); }
void pcmd_remove_rip_up() { remove_button(kRipUpSegment); }
int pcmd_rip_up_hit(int view, double x, double y) { return button_hit(kRipUpBox, view, x, y); }
void pcmd_show_via_button() { show_button(kViaSegment, kViaBox, "VIA"); }
void pcmd_remove_via_button() { remove_button(kViaSegment); }
int pcmd_via_button_hit(int view, double x, double y) { return button_hit(kViaBox, view, x, y); }
void pcmd_drop_rubber_edge(int k) { pgeo_drop_segment(kRubberBase + k); }

// Appends a vertex, ignoring it when the buffer is full; coordinates are truncated, so callers
// pass whole values, and every vertex after the first gets its rubber edge drawn.
void pcmd_add_vertex(double x, double y) {
    EditorState& e = pcb_editor();
    const int n = e.vertex_count;
    if (n < 0 || n >= PCB_VERTEX_BUFFER) return;
    e.vertex_x[n] = static_cast<int32_t>(x);
    e.vertex_y[n] = static_cast<int32_t>(y);
    e.vertex_count = n + 1;
    e.last_point[0] = x;
    e.last_point[1] = y;
    if (n > 0) draw_edge(n);
}

// In 45-degree mode the direction from the previous point is rounded to the nearest multiple of 45
// degrees, keeping the length, then optionally snapped to the pitch; e.g. from (0, 0) to (100, 30)
// the angle 16.7 rounds to 0, giving (104.4, 0) and then 104.
void pcmd_constrain_point(int angle, double px, double py, bool snap, int32_t pitch, double* x, double* y) {
    const double dx = *x - px, dy = *y - py;
    if (angle == PCB_ANGLE_45) {
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            const double a = std::round(std::atan2(dy, dx) / (kPi / 4)) * (kPi / 4);
            *x = px + len * std::cos(a);
            *y = py + len * std::sin(a);
        }
        if (snap && pitch > 0) {
            *x = num_round(*x / pitch) * pitch;
            *y = num_round(*y / pitch) * pitch;
        }
    } else if (angle == PCB_ANGLE_90) {
        // In 90-degree mode the larger offset wins and the other coordinate is copied from the
        // previous point; a tie goes horizontal.
        if (std::fabs(dx) >= std::fabs(dy))
            *y = py;
        else
            *x = px;
    }
    *x = whole(*x);
    *y = whole(*y);
}

// Reads clicks until the command ends, a menu item is picked, or the shape closes; each accepted
// click is snapped, checked and appended with pcmd_add_vertex.
PcmdDigitise pcmd_digitise_vertices(PcmdDigitiseMode mode, int limit, const char* prompt_next) {
    EditorState& e = pcb_editor();
    const double tolerance = e.defaults.space_tolerance;
    for (;;) {
        int view = -1;
        double x = 0, y = 0;
        // A polyline shows a rubber band from its last vertex to the cursor.
        const bool band = mode == PCMD_POLYLINE && e.vertex_count > 0;
        if (band) {
            pui_select_view(PCB_VIEW_DRAWING);
            gk_echo_rubber_band(1, std::abs(e.vertex_x[e.vertex_count - 1]), e.vertex_y[e.vertex_count - 1]);
        }
        const EditorInput in = editor_next_input(view, x, y);
        if (band) gk_echo_rubber_band(0, 0, 0);
        // A menu pick is reported apart from other endings so the caller can run the picked item.
        if (editor_input_ends_command(in))
            return in.kind == EDITOR_INPUT_MENU ? PCMD_DIGITISE_MENU : PCMD_DIGITISE_ENDED;
        view = in.view;
        x = in.x;
        y = in.y;
        // RIP-UP is tested before the view check because the button lives in the message view; it
        // removes the last vertex together with its rubber edge.
        if (pcmd_rip_up_hit(view, x, y)) {
            if (e.vertex_count > 0) {
                pgeo_drop_segment(kRubberBase + e.vertex_count - 1);
                --e.vertex_count;
            }
            continue;
        }
        if (view != PCB_VIEW_DRAWING) {
            gk_bell(1);
            continue;
        }
        const int n = e.vertex_count;
        // A polyline closes on the click after its limit is reached, and that click adds no
        // vertex.
        if (mode == PCMD_POLYLINE && n >= limit) return PCMD_DIGITISE_CLOSED;
        pcb_snap_to_grid(&x, &y);
        // Only outlines are constrained, relative to the previous vertex and after the grid snap.
        if (n > 0 && mode == PCMD_OUTLINE)
            pcmd_constrain_point(e.line_angle, e.vertex_x[n - 1], e.vertex_y[n - 1], e.defaults.snap != 0,
                                 e.defaults.grid_pitch, &x, &y);
        x = whole(x);
        y = whole(y);
        // A polyline's vertices lie on the board: a negative x would read as a mark.
        if (mode == PCMD_POLYLINE && (x < 0 || y < 0 || x > e.board_width || y > e.board_height)) {
            gk_bell(1);
            continue;
        }
        if (mode == PCMD_OUTLINE) {
            // An outline closes without adding the click when it falls more than 50 below zero or
            // within the tolerance of its last or first vertex.
            if (y < -50) return PCMD_DIGITISE_CLOSED;
            if (n > 0 && pcb_distance(x, y, e.vertex_x[n - 1], e.vertex_y[n - 1]) < tolerance)
                return PCMD_DIGITISE_CLOSED;
            if (n > 0 && pcb_distance(x, y, e.vertex_x[0], e.vertex_y[0]) < tolerance) return PCMD_DIGITISE_CLOSED;
        }
        pcmd_add_vertex(x, y);
        // An outline closes itself once the buffer is one short of full, so one slot stays free.
        if (mode == PCMD_OUTLINE && e.vertex_count >= PCB_VERTEX_BUFFER - 1) return PCMD_DIGITISE_CLOSED;
        if (prompt_next) pui_message(prompt_next, 0);
    }
}

// Drops every possible rubber edge regardless of the vertex count; edge 0 is never drawn.
void pcmd_clear_rubber() {
    for (int k = 1; k < PCB_VERTEX_BUFFER; ++k) pgeo_drop_segment(kRubberBase + k);
}

// Splits the sweep into max(round(arc length / 10000), round(degrees / 30)) pieces, clamped to
// 1-99, and appends only the inner points at *n; e.g. r 20000 over 90 degrees gives 3 pieces and
// points at start + 30 and start + 60.
int pcmd_arc_points(int32_t* x, int32_t* y, int* n, double cx, double cy, double r, double start, double sweep) {
    const double a = std::fabs(sweep);
    long segments = std::max(num_round_to_long(r * a * 0.0174532 / 10000.0), num_round_to_long(a / 30.0));
    segments = std::clamp<long>(segments, 1, 99);
    // On overflow the editor is told to quit and nothing is written.
    if (*n + segments - 1 > PCMD_ARC_TABLE_LIMIT) {
        pcb_editor().quit = true;
        return 0;
    }
    const double step = sweep / segments;
    for (long k = 1; k < segments; ++k) {
        const double t = (start + k * step) * kPi / 180.0;
        x[*n] = whole(cx + r * std::cos(t));
        y[*n] = whole(cy + r * std::sin(t));
        ++*n;
    }
    return static_cast<int>(segments);
}

// Replaces vertex i by the first tangent point, the arc's inner points and the second tangent
// point; straight or reversing corners are left alone, and the tangent distance is r * tan(turn /
// 2).
int pcmd_round_vertex(int32_t* x, int32_t* y, int* n, int i, double r) {
    if (i <= 0 || i >= *n - 1) return PCMD_ROUND_NO_CORNER;
    const double ax = x[i - 1], ay = y[i - 1], bx = x[i], by = y[i], cx = x[i + 1], cy = y[i + 1];
    const double in = pgeo_direction_angle(ax, ay, bx, by), out = pgeo_direction_angle(bx, by, cx, cy);
    double turn = pgeo_normalize_angle(out - in);
    if (turn > 180.0) turn -= 360.0;
    if (std::fabs(turn) < 1e-9 || std::fabs(std::fabs(turn) - 180.0) < 1e-9) return PCMD_ROUND_NO_CORNER;
    const double t = r * std::tan(std::fabs(turn) * kPi / 360.0);
    const double l1 = pcb_distance(ax, ay, bx, by), l2 = pcb_distance(bx, by, cx, cy);
    // E.g. (0, 0), (200, 0), (200, 200) with r 100: t is 100, tangent points are (100, 0) and
    // (200, 100), and the centre is (100, 100); either edge shorter than t refuses the corner.
    if (t > l1 || t > l2) return PCMD_ROUND_TOO_BIG;
    const double u1x = (bx - ax) / l1, u1y = (by - ay) / l1, u2x = (cx - bx) / l2, u2y = (cy - by) / l2;
    const double t1x = bx - t * u1x, t1y = by - t * u1y, t2x = bx + t * u2x, t2y = by + t * u2y;
    // The centre lies on the inner side of the turn: left of the incoming edge for a left turn.
    const double side = turn > 0 ? 1.0 : -1.0;
    const double ox = t1x - side * r * u1y, oy = t1y + side * r * u1x;
    const double start = pgeo_direction_angle(ox, oy, t1x, t1y);

    // Early check that the untouched head and tail plus two tangent points fit before any arc is
    // made.
    if (i + 2 + (*n - i - 1) > PCMD_ARC_TABLE_LIMIT) {
        pcb_editor().quit = true;
        return PCMD_ROUND_FULL;
    }
    // The scratch buffers are larger than the table so arc points written before the final size
    // check stay in bounds.
    std::vector<int32_t> bx_(static_cast<size_t>(2 * PCMD_ARC_TABLE_LIMIT + 4)), by_(bx_.size());
    int m = 0;
    for (int k = 0; k < i; ++k, ++m) {
        bx_[m] = x[k];
        by_[m] = y[k];
    }
    bx_[m] = whole(t1x);
    by_[m] = whole(t1y);
    ++m;
    // The arc's inner points must leave room for the second tangent point and the rest.
    const int rest = 1 + (*n - i - 1);
    int room = m;
    // On any failure x, y and n are left as they were, so the outline stays unchanged.
    if (!pcmd_arc_points(bx_.data(), by_.data(), &room, ox, oy, r, start, turn) ||
        room + rest > PCMD_ARC_TABLE_LIMIT) {
        pcb_editor().quit = true;
        return PCMD_ROUND_FULL;
    }
    m = room;
    bx_[m] = whole(t2x);
    by_[m] = whole(t2y);
    ++m;
    for (int k = i + 1; k < *n; ++k) {
        bx_[m] = x[k];
        by_[m] = y[k];
        ++m;
    }
    std::copy(bx_.begin(), bx_.begin() + m, x);
    std::copy(by_.begin(), by_.begin() + m, y);
    *n = m;
    return PCMD_ROUNDED;
}

// Rounds a corner of a closed outline whose last vertex repeats the first; fewer than four entries
// means fewer than three corners, and inner indices go straight to pcmd_round_vertex.
int pcmd_round_outline_vertex(int32_t* x, int32_t* y, int* n, int i, double r) {
    const int count = *n;
    if (count < 4) return PCMD_ROUND_NO_CORNER;
    if (i > 0 && i < count - 1) return pcmd_round_vertex(x, y, n, i, r);
    // An outline longer than the table (a digitised one holds up to 129 points) has no room
    // for an arc; the turned copy below is only as long as the table.
    if (count > PCMD_ARC_TABLE_LIMIT) {
        pcb_editor().quit = true;
        return PCMD_ROUND_FULL;
    }
    // The closing vertex: the outline v0 v1 ... v(m-1) v0 becomes v1 ... v(m-1) v0 v1.
    const int m = count - 1;
    std::vector<int32_t> rx(static_cast<size_t>(PCMD_ARC_TABLE_LIMIT + 1)), ry(rx.size());
    for (int k = 0; k < m; ++k) {
        rx[k] = x[(k + 1) % m];
        ry[k] = y[(k + 1) % m];
    }
    rx[m] = rx[0];
    ry[m] = ry[0];
    int rn = count;
    const int result = pcmd_round_vertex(rx.data(), ry.data(), &rn, m - 1, r);
    if (result != PCMD_ROUNDED) return result;
    // The rounded, turned copy replaces the outline, so it now starts at v1 rather than v0.
    std::copy(rx.begin(), rx.begin() + rn, x);
    std::copy(ry.begin(), ry.begin() + rn, y);
    *n = rn;
    return PCMD_ROUNDED;
}
