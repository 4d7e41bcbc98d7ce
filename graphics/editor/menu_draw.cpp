// Menu drawing: panels, the "BUSY" segment, frame markers, the highlighted item and the
// two ready-made ways of marking items.
#include <algorithm>
#include <cstring>

#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/gk_display.h"

namespace {

const MenuConfig* config() { return menu_state().config; }

size_t label_length(const MenuItem* item) { return item->label ? std::strlen(item->label) : 0; }

void hide_and_delete(int segment) {
    if (!gk_segment_exists(segment)) return;
    gk_set_visibility(segment, 0);
    gk_delete_segment(segment);
}

void select_menu_text(const MenuConfig& c) {
    gk_select_transformation(c.menu_view);
    gk_set_text_precision(c.text_precision);
    gk_set_text_size(c.text_height, c.text_expansion, c.text_spacing, 0);
}

// The lowest and highest rows of a menu's enabled items; false when it has none.
bool panel_rows(const MenuConfig& c, const MenuRange& r, double* lowest, double* highest) {
    bool any = false;
    for (int i = r.first; i <= r.last; ++i) {
        const MenuItem& item = c.items[i];
        if (item.code <= 0) continue;
        *lowest = any ? std::min<double>(*lowest, item.row) : item.row;
        *highest = any ? std::max<double>(*highest, item.row) : item.row;
        any = true;
    }
    return any;
}

// The background box of a menu's panel (x1, y1, x2, y2); false when it has no enabled item.
bool panel_box(const MenuConfig& c, const MenuRange& r, double* box) {
    double lowest = 0, highest = 0;
    if (!panel_rows(c, r, &lowest, &highest)) return false;
    box[0] = c.panel_left;
    box[1] = lowest - 5.0;
    box[2] = c.panel_right;
    box[3] = highest + 40.0;
    return true;
}

// The range of a menu holding the item whose panel is on the screen, or null.
const MenuRange* shown_panel_of(const MenuConfig& c, const MenuItem* item) {
    if (!c.items || !c.ranges) return nullptr;
    long index = item - c.items;
    if (index < 0 || index >= c.item_count) return nullptr;
    for (int m = 1; m <= c.menu_count; ++m) {
        const MenuRange& r = c.ranges[m - 1];
        if (index < r.first || index > r.last) continue;
        Segment* s = gk_find_segment(c.panel_segment + m);
        if (s && (s->flags & SEG_VISIBLE)) return &r;
    }
    return nullptr;
}

// The box a highlighted item covers.
void item_box(const MenuConfig& c, const MenuItem* item, double* box) {
    box[0] = item->column;
    box[1] = item->row - c.row_below;
    box[2] = item->column + label_length(item) * c.char_width;
    box[3] = item->row + c.row_above;
}

// The corners of an item's frame as a closed polyline.
void frame_points(const MenuConfig& c, const MenuItem* item, float* xy) {
    double x1 = item->column - 2.0, y1 = item->row - 2.0;
    double x2 = item->column + label_length(item) * c.char_width + 2.0, y2 = item->row + 37.0;
    const double corners[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
    for (int i = 0; i < 10; ++i) xy[i] = static_cast<float>(corners[i]);
}

// Hiding a frame erased its lines: where its item's panel is shown, the lines are given the
// panel's background again and the label, which they touch, is written again.
void unframe(int mode) {
    const MenuConfig* c = config();
    MenuState& s = menu_state();
    if (!c || (mode != 1 && mode != 2)) return;
    int segment = c->marker_segment + mode;
    if (gk_segment_exists(segment)) gk_set_visibility(segment, 0);
    const MenuItem* item = s.framed[mode - 1];
    s.framed[mode - 1] = nullptr;
    if (!item || !shown_panel_of(*c, item)) return;
    select_menu_text(*c);
    float xy[10];
    frame_points(*c, item, xy);
    gk_set_line_colour(c->background_colour);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    gk_polyline(5, xy);
    gk_set_text_colour(c->label_colour);
    gk_text(item->column, item->row, item->label ? item->label : "");
}

void frames_hit(MenuItem* item) {
    if (item->code > 12) menu_mark_frame(item, 2);
}
void frames_opened(MenuItem* opener) { menu_mark_frame(opener, 1); }
void frames_closed() { menu_hide_frame(2); }

void highlight_hit(MenuItem* item) {
    if (item->code > 12) menu_highlight_item(item);
}
void highlight_opened(MenuItem*) { menu_highlight_item(nullptr); }
void highlight_closed() { menu_highlight_item(nullptr); }

// Draws again what lies under "BUSY" once it is hidden: hiding draws its letters in the
// background colour, which would cut holes into the label of the title row it stands over.
void redraw_under_busy(const MenuConfig& c) {
    const NormalisationTransformation* t = gk_find_transformation(c.menu_view, 0);
    if (!t || t->number == 0) return;
    // Its world box with a margin for the highlight's wider lines, to NDC, to device pixels.
    const double world[4] = {c.busy_x - 10.0, c.busy_y - 15.0, c.busy_x + 4.0 * c.char_width + 10.0,
                             c.busy_y + c.text_height + 15.0};
    float box[4];
    for (int k = 0; k < 2; ++k) {
        double nx = t->viewport[0] + (world[2 * k] - t->window[0]) * t->scale_x;
        double ny = t->viewport[1] + (world[2 * k + 1] - t->window[1]) * t->scale_y;
        gk_transform_point(&box[2 * k], &box[2 * k + 1], nx, ny, GK_NDC_TO_DEVICE);
    }
    gk_display_redraw_box(gk_display_pixel(box[0]), gk_display_pixel(box[1]), gk_display_pixel(box[2]),
                          gk_display_pixel(box[3]));
}

}  // namespace

const MenuMarking MENU_MARK_FRAMES = {frames_hit, frames_opened, frames_closed};
const MenuMarking MENU_MARK_HIGHLIGHT = {highlight_hit, highlight_opened, highlight_closed};

void menu_close_submenu(int16_t* submenu) {
    const MenuConfig* c = config();
    if (c && c->marking.closed) c->marking.closed();
    if (!submenu) return;
    if (c && *submenu > 0 && gk_segment_exists(c->panel_segment + *submenu))
        gk_set_visibility(c->panel_segment + *submenu, 0);
    *submenu = 0;
}

void menu_draw_panel(int menu) {
    const MenuConfig* c = config();
    if (!c || !c->items || !c->ranges || menu <= 0 || menu > c->menu_count) return;
    const MenuRange& r = c->ranges[menu - 1];
    if (r.first < 0 || r.last >= c->item_count || r.first > r.last) return;
    int segment = c->panel_segment + menu;
    if (gk_segment_exists(segment)) {
        gk_select_transformation(c->menu_view);
        gk_set_visibility(segment, 1);
        return;
    }
    select_menu_text(*c);
    MenuState& s = menu_state();
    if (!s.busy_made) {
        gk_set_text_colour(c->busy_colour);
        gk_text_segment(c->busy_segment, "BUSY", c->busy_x, c->busy_y);
        gk_set_highlighting(c->busy_segment, 1);
        s.busy_made = true;
    }
    double box[4];
    gk_create_segment(segment);
    if (panel_box(*c, r, box)) {
        gk_set_fill_colour(c->background_colour);
        gk_fill_box(box[0], box[1], box[2], box[3]);
    }
    for (int i = r.first; i <= r.last; ++i) {
        const MenuItem& item = c->items[i];
        if (item.code <= 0) continue;
        if (item.column == static_cast<float>(MENU_FIRST_COLUMN)) {
            gk_set_fill_colour(c->help_box_colour);
            gk_fill_box(c->panel_left, item.row, c->help_box_right, item.row + 35.0);
            gk_set_text_colour(c->help_text_colour);
            gk_text(c->panel_left, item.row, "?");
        }
        gk_set_text_colour(c->label_colour);
        gk_text(item.column, item.row, item.label ? item.label : "");
    }
    gk_close_segment();
    gk_set_visibility(segment, 1);
}

void menu_mark_frame(const MenuItem* item, int mode) {
    const MenuConfig* c = config();
    if (!c || !item || (mode != 1 && mode != 2)) return;
    int segment = c->marker_segment + mode;
    unframe(mode);
    if (gk_segment_exists(segment)) gk_delete_segment(segment);
    gk_select_transformation(c->menu_view);
    float frame[10];
    frame_points(*c, item, frame);
    menu_state().framed[mode - 1] = item;
    gk_create_segment(segment);
    gk_set_line_colour(c->marker_colour);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    gk_polyline(5, frame);
    gk_close_segment();
    gk_set_visibility(segment, 1);
}

void menu_hide_frame(int mode) { unframe(mode); }

void menu_highlight_item(const MenuItem* item) {
    const MenuConfig* c = config();
    if (!c) return;
    MenuState& s = menu_state();
    hide_and_delete(c->highlight_segment);
    // Hiding the highlight erased the item's place on the panel: draw it normal there again.
    double box[4], panel[4];
    const MenuRange* r = s.highlighted ? shown_panel_of(*c, s.highlighted) : nullptr;
    if (r && panel_box(*c, *r, panel)) {
        select_menu_text(*c);
        item_box(*c, s.highlighted, box);
        // The panel's background, where the highlight covered it.
        double x1 = std::max(box[0], panel[0]), y1 = std::max(box[1], panel[1]);
        double x2 = std::min(box[2], panel[2]), y2 = std::min(box[3], panel[3]);
        gk_set_fill_colour(c->background_colour);
        if (x1 < x2 && y1 < y2) gk_fill_box(x1, y1, x2, y2);
        gk_set_text_colour(c->label_colour);
        gk_text(s.highlighted->column, s.highlighted->row, s.highlighted->label ? s.highlighted->label : "");
    }
    s.highlighted = item;
    if (!item) return;
    select_menu_text(*c);
    gk_create_segment(c->highlight_segment);
    gk_set_fill_colour(c->marker_colour);
    item_box(*c, item, box);
    gk_fill_box(box[0], box[1], box[2], box[3]);
    gk_set_text_colour(c->background_colour);
    gk_text(item->column, item->row, item->label ? item->label : "");
    gk_close_segment();
    gk_set_visibility(c->highlight_segment, 1);
}

void menu_show_busy(int on) {
    const MenuConfig* c = config();
    if (!c || !gk_segment_exists(c->busy_segment)) return;
    gk_set_visibility(c->busy_segment, on ? 1 : 0);
    if (on) gk_set_highlighting(c->busy_segment, 1);
    else redraw_under_busy(*c);
}

void menu_busy_while_waiting(int waiting) {
    // Waits do not nest today; the depth keeps a nested one from showing "BUSY" too early.
    MenuState& s = menu_state();
    const MenuConfig* c = config();
    if (waiting) {
        if (s.wait_depth++ > 0) return;
        Segment* busy = c ? gk_find_segment(c->busy_segment) : nullptr;
        s.busy_hidden_by_wait = busy && (busy->flags & SEG_VISIBLE);
        if (s.busy_hidden_by_wait) menu_show_busy(0);
        return;
    }
    if (s.wait_depth == 0 || --s.wait_depth > 0) return;
    if (s.busy_hidden_by_wait) menu_show_busy(1);
    s.busy_hidden_by_wait = false;
}
