// Page drawing: format frame and title block, snap grid, page texts and polylines.
#include "schematic/kernel/pagedraw.h"

#include <cmath>
#include <cstring>

#include "base/datetime.h"
#include "base/text.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// File-wide drawing state: the page segment, the page the segments show and the view to draw
// through; it starts zeroed, and sch_draw_reset zeroes it again.
SchDrawState g_draw;

int colour(SchColour entry) { return sch_program().terminal.colours[entry]; }

bool colour_display() { return sch_program().terminal.capabilities[0] != 0; }

// Narrows world doubles to the float pairs gk_polyline takes; callers in this file pass 2 or 5
// points, well inside the 64-float buffer.
void world_polyline(const double* xy, int points) {
    float f[64];
    for (int i = 0; i < 2 * points && i < 64; ++i) f[i] = static_cast<float>(xy[i]);
    gk_polyline(points, f);
}

// A rectangle of world corners.
void world_box(double x0, double y0, double x1, double y1) {
    // Five corners, the last repeating the first, so the outline closes.
    const double xy[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    world_polyline(xy, 5);
}

// The snap grid: lines across the page every snap step of the working defaults, the row
// step along the rows and the column step along the columns.
void draw_snap_grid(const SchPageView& v) {
    const SchWorkingDefaults& d = sch_defaults();
    // Nothing is drawn when both steps are zero or negative; each direction is also skipped on its
    // own below.
    if (d.snap_x <= 0 && d.snap_y <= 0) return;
    // A colour display shows the grid in its own colour with solid lines; otherwise it takes the
    // format colour and linetype 3, so it stays distinct from the frame's solid lines.
    if (colour_display()) {
        gk_set_line_colour(colour(SCH_COLOUR_GRID));
        gk_set_linetype(1);
    } else {
        gk_set_line_colour(colour(SCH_COLOUR_FORMAT));
        gk_set_linetype(3);
    }
    if (d.snap_y > 0) {
        // Column lines step by snap_y: with 40 columns and snap_y 5, lines fall at columns 0, 5,
        // …, 40 (nine lines); with 42 columns the last line is still at 40.
        for (int c = 0; c <= v.columns; c += d.snap_y) {
            double x, y0, y1, unused;
            // A line runs from row 0 to the last row at column c; only the first call's x is used,
            // and the second call supplies just the far y.
            sch_page_to_world(0, c, &x, &y0);
            sch_page_to_world(v.rows, c, &unused, &y1);
            const double xy[4] = {x, y0, x, y1};
            world_polyline(xy, 2);
        }
    }
    if (d.snap_x > 0) {
        // Row lines step by snap_x in the same way, from column 0 to the last column.
        for (int r = 0; r <= v.rows; r += d.snap_x) {
            double x0, x1, y, unused;
            sch_page_to_world(r, 0, &x0, &y);
            sch_page_to_world(r, v.columns, &x1, &unused);
            const double xy[4] = {x0, y, x1, y};
            world_polyline(xy, 2);
        }
    }
    // Restores the solid linetype so that later drawing is not dotted.
    gk_set_linetype(1);
}

// Deletes the old segment before opening a new number, so a redraw replaces the old picture rather
// than adding to it; the caller's field is updated to the new number.
void begin_segment(int16_t& segment) {
    sch_clear_segment(segment);
    segment = static_cast<int16_t>(gk_new_segment_number());
    gk_create_segment(segment);
}

void end_segment(int16_t segment) {
    gk_close_segment();
    gk_set_visibility(segment, 1);
}

}  // namespace

SchDrawState& sch_draw_state() { return g_draw; }

// Value-initialises the state: no page segment, no drawn page, and view 0, which makes
// sch_begin_page_drawing use the page view.
void sch_draw_reset() { g_draw = SchDrawState{}; }

// Only a positive number whose segment still exists is hidden and deleted; n is zeroed in every
// case, keeping 0 as the "not drawn" value.
void sch_clear_segment(int16_t& n) {
    if (n > 0 && gk_segment_exists(n)) {
        gk_set_visibility(n, 0);
        gk_delete_segment(n);
    }
    n = 0;
}

// Returns out so the result can be passed straight to sch_draw_text; a null page shows an empty
// name in place of the page name.
const char* sch_format_text_shown(const Text* t, const Page* page, char* out, int cap) {
    const std::string& s = t->string;
    if (s == "*#*DATE*#*") {
        char day[DATE_TIME_TEXT];
        date_day_text(day);
        text_copy(out, static_cast<size_t>(cap), day);
    } else if (s == "*#*NAME*#*") {
        text_copy(out, static_cast<size_t>(cap), page ? page->name.c_str() : "");
    } else if (s == "*#*DESIGN*#*") {
        text_copy(out, static_cast<size_t>(cap), sch_program().design);
    } else {
        text_copy(out, static_cast<size_t>(cap), s.c_str());
    }
    return out;
}

void sch_draw_text(const Text* t, double drow, double dcolumn, const char* string) {
    const char* s = string ? string : t->string.c_str();
    // An empty string or a height of zero or less draws nothing.
    if (!*s || t->height <= 0) return;
    double x, y;
    // The offset is added in page coordinates, before the conversion to world coordinates.
    sch_page_to_world(t->x + drow, t->y + dcolumn, &x, &y);
    // A width equal to height × FONT_WIDTH_RATIO gives factor 1; a width of 0 or less keeps the
    // font's own proportions.
    double factor = t->width > 0 ? t->width / (t->height * FONT_WIDTH_RATIO) : 1.0;
    gk_set_text_precision(1);
    gk_set_text_size(t->height, factor, t->spacing, t->orientation);
    gk_text(x, y, s);
}

void sch_draw_polyline(const Polyline* p) {
    // Points are stored as flat row/column pairs, so a trailing odd value is ignored; fewer than
    // two points draws nothing.
    size_t points = p->points.size() / 2;
    if (points < 2) return;
    // Only the low three bits select the linetype; higher bits carry flags such as
    // SCH_LINE_NOT_DUMPED, and type 0 is drawn solid.
    int type = p->line_type & 7;
    gk_set_linetype(type ? type : 1);
    std::vector<float> xy(points * 2);
    for (size_t i = 0; i < points; ++i) {
        double x, y;
        sch_page_to_world(p->points[2 * i], p->points[2 * i + 1], &x, &y);
        xy[2 * i] = static_cast<float>(x);
        xy[2 * i + 1] = static_cast<float>(y);
    }
    if (p->width > 0) {
        gk_set_linewidth_mode(1);
        gk_set_linewidth(p->width);
    }
    gk_polyline(static_cast<int>(points), xy.data());
    // Width mode and width are reset after a wide line so that later lines are not widened.
    if (p->width > 0) {
        gk_set_linewidth_mode(0);
        gk_set_linewidth(1.0);
    }
    gk_set_linetype(1);
}

int sch_begin_page_drawing() {
    const KernelState& k = gk_state();
    // The previous transformation is 0 when none was selected.
    int previous = k.current_transformation ? k.current_transformation->number : 0;
    gk_select_transformation(g_draw.view > 0 ? static_cast<int>(g_draw.view) : static_cast<int>(SCH_VIEW_PAGE));
    return previous;
}

void sch_end_page_drawing(int previous) { gk_select_transformation(previous); }

void sch_redraw_page(const Page* page, int dump, int texts) {
    if (!page) return;
    SheetFormat* f = page->format;
    sch_begin_page_drawing();
    if (f) {
        begin_segment(f->segment);
        const SchPageView& v = sch_page_view();
        // A dump leaves out the outer border, the page frame and the snap grid.
        if (!dump) {
            gk_set_line_colour(colour(SCH_COLOUR_FORMAT));
            gk_set_linetype(1);
            world_box(v.limits[0], v.limits[1], v.limits[2], v.limits[3]);
            double x0, y0, x1, y1;
            sch_page_to_world(0, 0, &x0, &y0);
            sch_page_to_world(v.rows, v.columns, &x1, &y1);
            gk_set_linetype(3);
            world_box(x0, y0, x1, y1);
            gk_set_linetype(1);
            draw_snap_grid(v);
        }
        gk_set_text_colour(colour(SCH_COLOUR_FORMAT));
        gk_set_line_colour(colour(SCH_COLOUR_FORMAT));
        char shown[128];
        ring_for_each<Text>(f->texts, [&](Text* t) {
            // Page-numbered format texts are skipped because the page's own copies stand for them;
            // a dump without texts skips every format text.
            if ((t->flags & SCH_TEXT_PAGE_NUMBERED) || (dump && !texts)) return;
            sch_draw_text(t, 0, 0, sch_format_text_shown(t, page, shown, sizeof shown));
        });
        ring_for_each<Polyline>(f->polylines, [&](Polyline* p) {
            if (dump && (p->line_type & SCH_LINE_NOT_DUMPED)) return;
            sch_draw_polyline(p);
        });
        // The page's own copies of the format's page-numbered texts (pages.h) belong to the
        // frame.
        if (!dump)
            ring_for_each<Text>(page->texts, [&](Text* t) {
                if (t->flags & SCH_TEXT_PAGE_NUMBERED) sch_draw_text(t, 0, 0);
            });
        end_segment(f->segment);
        // Runs after the segment is closed, so the routing grid map sees the format's areas
        // blocked.
        sch_mark_format_areas(f);
    }
    // The page segment is rebuilt only when not dumping and with texts asked for.
    if (!dump && texts) {
        begin_segment(g_draw.page_segment);
        gk_set_text_colour(colour(SCH_COLOUR_PAGE_TEXT));
        gk_set_line_colour(colour(SCH_COLOUR_PAGE_TEXT));
        ring_for_each<Text>(page->texts, [](Text* t) {
            if (!(t->flags & SCH_TEXT_PAGE_NUMBERED)) sch_draw_text(t, 0, 0);
        });
        ring_for_each<Polyline>(page->polylines, [](Polyline* p) { sch_draw_polyline(p); });
        end_segment(g_draw.page_segment);
    }
    // Recorded even for a dump; sch_update_page_texts compares it with the current page before
    // redrawing.
    g_draw.drawn_page = page;
    sch_page_drawn_under_panels();
}

void sch_erase_page_segments(const Page* page, int format) {
    // The page segment is cleared even when page is null; parts and connections are reached
    // through the targets of the page's reference cells.
    sch_clear_segment(g_draw.page_segment);
    if (page) {
        ring_for_each<ReferenceCell>(page->placements, [](ReferenceCell* c) {
            sch_clear_segment(static_cast<Placement*>(c->target)->segment);
        });
        ring_for_each<ReferenceCell>(page->connections, [](ReferenceCell* c) {
            sch_clear_segment(static_cast<Connection*>(c->target)->segment);
        });
    }
    if (format && page && page->format) sch_clear_segment(page->format->segment);
    // Forgets the drawn page only when it is the page being erased.
    if (g_draw.drawn_page == page) g_draw.drawn_page = nullptr;
}
