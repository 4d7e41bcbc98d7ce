// The TEXT & LINES menu's lines and curves: polylines, circles, arcs and splines drawn on the
// current page, and the line width and type given to new and picked lines.
#include <cstdio>
#include <string>
#include <vector>

#include "schematic/commands/cmdloop.h"
#include "schematic/commands/drawcmds.h"
#include "schematic/commands/drawask.h"
#include "schematic/commands/drawops.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/schprog.h"

namespace {

using namespace scmd;

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// A polyline of the points with the current width and type, linked to the page and drawn.
void add_polyline(Page* page, const std::vector<float>& points) {
    // Puts the text in the prompt area through its C-string form.
    const ScmdDrawingState& s = scmd_drawing_state();
    // Each new polyline takes the line type and width currently set in the drawing state; the
    // float count is the row/column values, two per point.
    Polyline* p = sdb_new_polyline(s.line_type, s.line_width, points.data(), static_cast<int>(points.size()));
    // When no polyline could be made, nothing is linked or drawn.
    if (!p) return;
    ring_insert_before(p, page->polylines);
    // Registered with true, as the move code does after offsetting an item; it is taken out with
    // false.
    scmd_grid_item(nullptr, p, true);
    scmd_page_items_changed();
}

// One snapped point on the page; INPUT_END ends the command, INPUT_OTHER or INPUT_TYPED a line.
Input snapped_point(const char* prompt, double* row, double* column) {
    show(prompt);
    Input in = read(row, column);
    // Only a page point is snapped; any other input leaves row and column as read.
    if (in == INPUT_PAGE) sch_snap_point(row, column);
    return in;
}

}  // namespace

void scmd_polyline() {
    sch_flush_prompt();
    Page* page = sdb_state().current_page;
    if (!page) return;
    std::vector<float> points;
    for (;;) {
        bool more = collect_points(page_plane(), points);
        // A polyline needs at least two points (four values); a shorter collection is not added,
        // and the loop goes on only while collect_points reports more.
        if (points.size() >= 4) add_polyline(page, points);
        if (!more) return;
    }
}

void scmd_circle() {
    sch_flush_prompt();
    Page* page = sdb_state().current_page;
    if (!page) return;
    double r0, c0, r1, c1;
    for (;;) {
        Input in = snapped_point("\nDigitize the center!", &r0, &c0);
        if (in == INPUT_END) return;
        // Anything but a page point asks for the center again.
        if (in != INPUT_PAGE) continue;
        // Other and typed inputs repeat this prompt; a page point, the end of input or any other
        // kind of input leaves it.
        do in = snapped_point("\nDigitize a point on the circumference!", &r1, &c1);
        while (in == INPUT_OTHER || in == INPUT_TYPED);
        if (in == INPUT_END) return;
        std::vector<float> points;
        // When no circle points come back, the message is shown and the next center is asked for,
        // so the circle is dropped rather than the command ended.
        if (scmd_circle_points(r0, c0, r1, c1, points) != SCMD_CURVE_DONE) {
            show("\nToo small circle.");
            continue;
        }
        add_polyline(page, points);
    }
}

void scmd_arc() {
    sch_flush_prompt();
    Page* page = sdb_state().current_page;
    if (!page) return;
    for (;;) {
        double p[6];
        // arc_points reads three snapped points as row/column pairs into p, with false ending the
        // command.
        if (!scmd::arc_points(snapped_point, p)) return;
        std::vector<float> points;
        if (scmd_arc_points(p, points) != SCMD_CURVE_DONE) {
            show("\nThe three points lie on a line --- no arc.");
            continue;
        }
        add_polyline(page, points);
    }
}

void scmd_spline() {
    sch_flush_prompt();
    Page* page = sdb_state().current_page;
    if (!page) return;
    std::vector<float> control, points;
    for (;;) {
        bool more = collect_points(page_plane(), control);
        while (scmd_spline_points(control, points) == SCMD_CURVE_DONE) {
            // The candidate is shown on the page while the question is open.
            const ScmdDrawingState& st = scmd_drawing_state();
            Polyline* shown = sdb_new_polyline(st.line_type, st.line_width, points.data(), static_cast<int>(points.size()));
            // The candidate is linked and drawn before the question, so a failed allocation ends
            // the command.
            if (!shown) return;
            ring_insert_before(shown, page->polylines);
            sch_redraw_page_contents();
            if (sch_ask_yes_no(SCH_VIEW_ANSWER, "Spline OK")) {
                scmd_grid_item(nullptr, shown, true);
                scmd_page_items_changed();
                break;
            }
            // A rejected candidate was never passed to scmd_grid_item, so it is freed and the page
            // redrawn without it.
            sdb_free_polyline(shown);
            sch_redraw_page_contents();
            show("\nPick a point to move");
            double row, column;
            if (!next_page_point(&row, &column)) return;
            // control.size() marks that no point was found; any distance below SCH_FAR picks the
            // nearest one.
            size_t best = control.size();
            double best_d = SCH_FAR;
            const double tolerance = sch_group_state().pick_tolerance;
            // Steps over row/column pairs; a trailing unpaired value is skipped.
            for (size_t i = 0; i + 1 < control.size(); i += 2) {
                double d = sch_point_distance_squared(control[i], control[i + 1], row, column, tolerance);
                if (d < best_d) best_d = d, best = i;
            }
            if (best == control.size()) {
                show("\nYou missed");
                continue;
            }
            Input in = snapped_point("\nDigitize the new location.", &row, &column);
            if (in == INPUT_END) return;
            // A non-page input keeps the old point, and the spline is computed again from the
            // unchanged control points.
            if (in == INPUT_PAGE) {
                control[best] = static_cast<float>(row);
                control[best + 1] = static_cast<float>(column);
            }
        }
        if (!more) return;
    }
}

void scmd_line_attributes() {
    sch_flush_prompt();
    // The attribute is chosen first; when the chooser gives nothing, no line is touched.
    if (!scmd_choose_line_attribute(item_code())) return;
    const ScmdDrawingState& s = scmd_drawing_state();
    Page* page = sdb_state().current_page;
    if (!page) return;
    double row, column;
    while (next_page_point(&row, &column)) {
        int index;
        Polyline* p = sch_pick_polyline_at(page->polylines, row, column, &index, nullptr);
        if (!p) {
            show("\nYou missed.");
            continue;
        }
        p->width = static_cast<float>(s.line_width);
        // Only the low three bits are replaced: a line_type of 0x1A with a current type of 3
        // becomes 0x18 | 3 = 0x1B.
        p->line_type = static_cast<uint8_t>((p->line_type & ~0x07) | s.line_type);
        scmd_page_items_changed();
    }
}
