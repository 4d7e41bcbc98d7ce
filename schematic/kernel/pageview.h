// The page view and page set-up: the page window on the current format, the ten pan panels
// around the page view, and the set-up of a page with its routing grid map.
//
// The page view's world point is (column, row) (see schprog.h). A format's page reaches from
// column -x margin 1 to C + x margin 2 and from row 0 to R + y margin; its grid columns are
// 0..C and its grid rows 1..R.
#pragma once

struct SheetFormat;
struct Page;

struct SchPageView {
    int rows, columns;             // R and C of the current format
    double rows_d, columns_d;
    double margin_y, margin_x1, margin_x2;
    double reference_width;        // world width of a page-reference field (W x 1.95, truncated)
    double grid_step;              // world units of one grid step (1.0)
    double limits[4];              // the page: column and row of its lower left and upper right
    double window[4];              // the page window (world)
    double format_scale;           // world units per device pixel of the whole page shown
    bool window_set;
};
SchPageView& sch_page_view();
void sch_page_view_reset();

// Sets the page-view values (grid counts, margins, page limits, grid step) from a format.
void sch_set_view(const SheetFormat* format);
// Sets the drawing scale from the format's page size (the scale at which the whole page fills
// the page view).
void sch_set_format_scale(const SheetFormat* format);

// Sets the page window (world corners in any order): clamped to the page, its lower left
// corner put on whole grid steps, and widened to the shape of the page view's viewport toward
// the right or the top; then view 4 gets it. The caller redraws.
void sch_set_page_window(double x0, double y0, double x1, double y1);
// The page window that shows the whole page of the current view values.
void sch_set_whole_page_window();

// Sets up the current page on a format: warns of placed parts outside its grid (check),
// keeps or reallocates the routing grid map (reporting "\nNOTE! Can't autoroute. Not enough
// memory" when none can be had), clears it, sets the page window for the page extent and lays
// the pan panels out again.
void sch_setup_page(SheetFormat* format, double x_extent, double y_extent, int check);

// Deletes the old pan panels and makes new ones around the page view: eight that move the
// window by half its size toward the sides and corners, two on the left and right that move
// it by a whole window, and the frame form around the page view.
void sch_layout_menus();
// Deletes the pan panels.
void sch_delete_pan_panels();
// The page was drawn on since the pan panels were laid out (a part or a connection drawn
// anew may cross them); sch_keep_panels_on_top then lays them out again, so that they stay
// over the page as a full redraw leaves them. The input reader calls it before each wait.
void sch_page_drawn_under_panels();
// Draws again what is shown over the page after the page was drawn anew with the pan panels
// laid out afresh: the buttons, lists and forms of the running command come in front of the
// panels again, in their order, for the eye and for the picks.
void sch_draw_forms_over_page();
void sch_keep_panels_on_top();

// What a pan panel does when picked: move the page window by dx, dy windows (the engine's
// sch_pan_page, set at start-up).
using SchPanHook = void (*)(double dx, double dy);
void sch_set_pan_hook(SchPanHook hook);
