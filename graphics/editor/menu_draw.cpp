// Menu drawing: panels, the "BUSY" segment, frame markers, the highlighted item and the
// two ready-made ways of marking items.
#include <algorithm>
#include <cstring>

#include "graphics/editor/menu.h"
#include "graphics/gk.h"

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
    bool any = false;
    double lowest = 0, highest = 0;
    for (int i = r.first; i <= r.last; ++i) {
        const MenuItem& item = c->items[i];
        if (item.code <= 0) continue;
        lowest = any ? std::min<double>(lowest, item.row) : item.row;
        highest = any ? std::max<double>(highest, item.row) : item.row;
        any = true;
    }
    gk_create_segment(segment);
    if (any) {
        gk_set_fill_colour(c->background_colour);
        gk_fill_box(c->panel_left, lowest - 5.0, c->panel_right, highest + 40.0);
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
    hide_and_delete(segment);
    gk_select_transformation(c->menu_view);
    double x1 = item->column - 2.0, y1 = item->row - 2.0;
    double x2 = item->column + label_length(item) * c->char_width + 2.0, y2 = item->row + 37.0;
    const float frame[10] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                             static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                             static_cast<float>(x1), static_cast<float>(y2), static_cast<float>(x1),
                             static_cast<float>(y1)};
    gk_create_segment(segment);
    gk_set_line_colour(c->marker_colour);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    gk_polyline(5, frame);
    gk_close_segment();
    gk_set_visibility(segment, 1);
}

void menu_hide_frame(int mode) {
    const MenuConfig* c = config();
    if (!c || (mode != 1 && mode != 2)) return;
    if (gk_segment_exists(c->marker_segment + mode)) gk_set_visibility(c->marker_segment + mode, 0);
}

void menu_highlight_item(const MenuItem* item) {
    const MenuConfig* c = config();
    if (!c) return;
    hide_and_delete(c->highlight_segment);
    if (!item) return;
    select_menu_text(*c);
    gk_create_segment(c->highlight_segment);
    gk_set_fill_colour(c->marker_colour);
    gk_fill_box(item->column, item->row - c->row_below, item->column + label_length(item) * c->char_width,
                item->row + c->row_above);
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
}
