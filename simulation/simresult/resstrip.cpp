// The command strip's menu: the geometry and hit rule of its items, its lists and highlight.
#include "simulation/simresult/resstrip.h"

#include "base/text.h"
#include "graphics/gk.h"
#include "simulation/simresult/resscreen.h"

namespace {

// Segments: list k is drawn in kListSegment + k, the highlight in kHighlightSegment.
constexpr int kListSegment = 310;
// The lists use segments 311 to 316, since RES_MENU_LISTS is 6, so they never reach this number.
constexpr int kHighlightSegment = 320;

// Matches the box width that resstrip_box gives each item.
constexpr double kItemWidth = 300.0;
constexpr double kFirstLineY = 88.0;
constexpr double kLabelFactor = 1.33;

// The highlight is drawn once, at the first item it marks, and afterwards moved.
float g_highlight_origin = 0.0f;

// The items of list k; false when no menu is installed or it has no such list.
bool list_items(int k, MenuItem** first, MenuItem** last) {
    const MenuConfig* c = menu_state().config;
    // Ranges are indexed from 0 for list 1, so list k reads ranges[k - 1]. A range that is
    // reversed or runs past the item count gives false.
    if (!c || !c->items || !c->ranges || k < 1 || k > c->menu_count) return false;
    const MenuRange& r = c->ranges[k - 1];
    if (r.first < 0 || r.last >= c->item_count || r.first > r.last) return false;
    *first = &c->items[r.first];
    *last = &c->items[r.last];
    return true;
}

// The label's lines: the first, and the second after the '\n' (empty when there is none).
std::string line_of(const MenuItem* item, int k) {
    // A null label is read as empty, so both of its lines are empty.
    std::string label = item->label ? item->label : "";
    size_t cut = label.find('\n');
    // substr with npos returns the whole label when it has no '\n'.
    if (k == 0) return label.substr(0, cut);
    return cut == std::string::npos ? "" : label.substr(cut + 1);
}

void make_highlight(const MenuItem* item) {
    double x = item->column;
    // The column is recorded so that resstrip_highlight can later shift the segment relative to
    // where it was drawn.
    g_highlight_origin = item->column;
    gk_select_transformation(RES_VIEW);
    gk_create_segment(kHighlightSegment);
    gk_set_segment_mode(kHighlightSegment, 0);
    // In colour, a filled box from x to x + 290 is used; otherwise a 5-point closed outline from x
    // - 5 to x + 305, whose first point is repeated to close it.
    if (resscreen_colour()) {
        gk_set_fill_colour(RES_FOREGROUND);
        gk_fill_box(x, 30.0, x + 290.0, 140.0);
    } else {
        const float outline[10] = {static_cast<float>(x - 5), 30, static_cast<float>(x + 305), 30,
                                   static_cast<float>(x + 305), 140, static_cast<float>(x - 5), 140,
                                   static_cast<float>(x - 5), 30};
        gk_set_line_colour(RES_FOREGROUND);
        gk_set_linetype(1);
        gk_polyline(5, outline);
    }
    gk_close_segment();
}

}  // namespace

ResBox resstrip_box(const MenuItem* item) {
    return {item->column, item->column + kItemWidth, 0.0, RES_STRIP_TOP};
}

int resstrip_hit_rule(const MenuItem* item, double x, double y) {
    // The help strip is tested before the box. Example: column 400 and row 35 give x from 360 up
    // to, but not including, 400 and y from 83 to the top of the strip.
    if (x >= item->column - 40.0 && x < item->column && y >= item->row + 48.0 && y <= RES_STRIP_TOP)
        return MENU_ON_HELP;
    ResBox b = resstrip_box(item);
    if (x >= b.left && x <= b.right && y >= b.bottom && y <= b.top) return MENU_ON_ITEM;
    return MENU_ON_NOTHING;
}

std::string resstrip_label(const MenuItem* item) {
    if (!item) return "";
    std::string label = line_of(item, 0);
    std::string second = line_of(item, 1);
    if (!second.empty()) label += " " + second;
    return label;
}

// A null item gives "TRA0".
std::string resstrip_topic(const MenuItem* item) { return text_format("TRA%d", item ? item->code : 0); }

void resstrip_show_list(int k) {
    MenuItem *first = nullptr, *last = nullptr;
    if (!list_items(k, &first, &last)) return;
    int segment = kListSegment + k;
    gk_select_transformation(RES_VIEW);
    // A segment that already exists is only made visible again and is not redrawn, so its labels
    // stay as they were first drawn.
    if (gk_segment_exists(segment)) {
        gk_set_visibility(segment, 1);
        return;
    }
    gk_create_segment(segment);
    if (resscreen_xor()) gk_set_segment_mode(segment, 0);
    gk_set_fill_colour(RES_BACKGROUND);
    // The background is cleared from the first item's column to the right edge of the last item's
    // box.
    gk_fill_box(first->column, 0, resstrip_box(last).right, RES_STRIP_TOP);
    for (const MenuItem* i = first; i <= last; ++i) {
        double x = i->column;
        gk_set_fill_colour(RES_BACKGROUND);
        // This clears the room on the left of the item where the "?" of its help strip is written.
        gk_fill_box(x - 40.0, 78.0, x, 128.0);
        resscreen_text_style(kLabelFactor, RES_FOREGROUND);
        gk_text(x - 30.0, kFirstLineY, "?");
        gk_text(x, kFirstLineY, line_of(i, 0).c_str());
        std::string second = line_of(i, 1);
        if (!second.empty()) gk_text(x, i->row, second.c_str());
    }
    gk_close_segment();
    gk_set_visibility(segment, 1);
}

void resstrip_hide_list(int k) {
    if (k > 0 && gk_segment_exists(kListSegment + k)) gk_set_visibility(kListSegment + k, 0);
}

void resstrip_draw() {
    const MenuState& s = menu_state();
    if (!s.config) return;
    resstrip_show_list(MENU_MAIN);
    // The open list is drawn only when it is a submenu; list 1 is always drawn.
    if (s.current_submenu > MENU_MAIN) resstrip_show_list(s.current_submenu);
    if (s.current_item) resstrip_highlight(s.current_item);
}

void resstrip_highlight(const MenuItem* item) {
    if (!item) return;
    if (!gk_segment_exists(kHighlightSegment)) {
        make_highlight(item);
    } else {
        // The highlight is hidden before it is shifted and is shown again below.
        resstrip_show_highlight(false);
        // The shift is given as a fraction of the screen width. Example: origin 100 and column 700
        // give 600 / RES_SCREEN_WIDTH.
        gk_set_segment_shift(kHighlightSegment, (item->column - g_highlight_origin) / RES_SCREEN_WIDTH, 0.0);
    }
    gk_set_visibility(kHighlightSegment, 1);
}

void resstrip_show_highlight(bool on) {
    if (!gk_segment_exists(kHighlightSegment)) return;
    Segment* s = gk_find_segment(kHighlightSegment);
    bool shown = s && (s->flags & SEG_VISIBLE);
    // The visibility is set only when it differs from the wanted state.
    if (shown != on) gk_set_visibility(kHighlightSegment, on ? 1 : 0);
}

void resstrip_free() {
    for (int k = 1; k <= RES_MENU_LISTS; ++k)
        if (gk_segment_exists(kListSegment + k)) gk_delete_segment(kListSegment + k);
    if (gk_segment_exists(kHighlightSegment)) gk_delete_segment(kHighlightSegment);
    // With the origin reset, the next highlight is created afresh at its item.
    g_highlight_origin = 0.0f;
}
