// List windows (see lists.h).

#include "graphics/lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"

namespace {

// The scroll field is placed from columns + 0.5 to the right edge of the form.
constexpr double kScrollCells = 2.0;   // room for the scroll field: a gap and the field

bool needs_scroll(const ListWindow* l) { return l->entry_count > l->rows; }

// An index out of range, or a null entry, reads as empty text, so callers may index past the list.
const char* entry_text(const ListWindow* l, int i) {
    if (i < 0 || i >= l->entry_count || !l->entries || !l->entries[i]) return "";
    return l->entries[i];
}

// The largest first_shown that still fills every row. Example: 20 entries and 12 rows give 8;
// fewer entries than rows give 0.
int first_limit(const ListWindow* l) { return std::max(0, l->entry_count - l->rows); }

// Fills (or refreshes) the entry field with the entries from first_shown on.
void fill_entries(ListWindow* l, bool redraw) {
    FormField* f = l->entry_field;
    if (!f) return;
    // Rows are filled top-down: row k goes at height rows - 1 - k + text_dy, so entry first_shown
    // sits in the top row. Rows past the last entry get empty text. shown_count is kept so that
    // picks on empty rows miss.
    int shown = std::min<int>(l->rows, l->entry_count - l->first_shown);
    if (shown < 0) shown = 0;
    for (int k = 0; k < l->rows; ++k) {
        const char* text = k < shown ? entry_text(l, l->first_shown + k) : "";
        form_set_field_text(f, l->text_dx, l->rows - 1 - k + l->text_dy, k, text);
    }
    l->shown_count = static_cast<int16_t>(shown);
    if (redraw) form_update_field(f, -1, nullptr, f->line_items, -1, -1, 1);
}

// The thumb's resting mark in the scroll field: a box at the place of the first entry shown.
void make_thumb_mark(ListWindow* l) {
    FormField* s = l->scroll_field;
    if (!s) return;
    RingNode* lines = s->line_items;
    // The field's old lines are freed and rebuilt as two closed boxes: the field's outline, then
    // the mark.
    form_free_lines(&lines);
    // p runs from 0 at the first position to 1 at first_limit. The mark, at most one row tall,
    // slides from the field's top down to its bottom. Example: a field 0..12 with 12 rows,
    // first_shown 4 of 8 gives p = 0.5 and top = 12 - 0.5 * 11 = 6.5, so the mark spans 5.5 to
    // 6.5.
    double p = first_limit(l) > 0 ? static_cast<double>(l->first_shown) / first_limit(l) : 0;
    double height = std::min(1.0, l->rows / 4.0);
    double top = s->box[3] - p * (s->box[3] - s->box[1] - height);
    double x0 = s->box[0] + 0.2, x1 = s->box[2] - 0.2;
    const float xy[10] = {static_cast<float>(x0), static_cast<float>(top - height), static_cast<float>(x1),
                          static_cast<float>(top - height), static_cast<float>(x1), static_cast<float>(top),
                          static_cast<float>(x0), static_cast<float>(top), static_cast<float>(x0),
                          static_cast<float>(top - height)};
    int old_colour = gk_state().line_colour;
    // The field's outline in the frame colour, the thumb's mark in its own.
    const float* b = s->box;
    const float outline[10] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3], b[0], b[1]};
    gk_set_line_colour(l->colour_frame);
    form_append_line(&lines, 5, outline);
    gk_set_line_colour(l->colour_thumb);
    form_append_line(&lines, 5, xy);
    // The caller's line colour is put back, so building the mark leaves the kernel's colour
    // unchanged.
    gk_set_line_colour(old_colour);
    s->line_items = lines;
}

int entry_callback(FormField* field, intptr_t user) {
    auto* l = reinterpret_cast<ListWindow*>(user);
    if (l->disabled) return -1;
    double px = field->form->pick_x, py = field->form->pick_y;
    // Each shown row is hit-tested over one unit per character of its text and one unit of height,
    // so a pick past a row's text misses. A hit stores the absolute index and returns -2, which
    // ends list_select's loop. Any other outcome returns -1.
    for (int k = 0; k < l->shown_count && k < field->entry_count; ++k) {
        const FormFieldText* e = field->entries[k];
        if (!e) continue;
        double length = e->text ? static_cast<double>(std::strlen(e->text)) : 0;
        if (e->x <= px && px <= e->x + length && e->y <= py && py <= e->y + 1) {
            l->selected = static_cast<int16_t>(l->first_shown + k);
            return -2;
        }
    }
    return -1;
}

int scroll_callback(FormField* field, intptr_t user) {
    auto* l = reinterpret_cast<ListWindow*>(user);
    // Picks are ignored when the list is disabled or has no scrolling to do.
    if (l->disabled || !needs_scroll(l)) return -1;
    Form* form = field->form;
    gk_select_transformation(form->transformation);
    gk_set_device_clip(1, field->box);
    // The thumb: a bar across the field, built at the pick point and dragged along.
    double px = form->pick_x, py = form->pick_y;
    // The bar is one unit tall and centred on the pick's height. It is echoed while the locator is
    // dragged and clipped to the field. Its segment number is taken once and kept for later drags.
    if (l->thumb_segment <= 0) l->thumb_segment = static_cast<int16_t>(gk_new_segment_number());
    gk_delete_segment(l->thumb_segment);
    gk_set_segment_origin(px, py);
    gk_create_segment(l->thumb_segment);
    gk_set_line_colour(l->colour_thumb);
    const float bar[10] = {field->box[0] + 0.1f, static_cast<float>(py - 0.25), field->box[2] - 0.1f,
                           static_cast<float>(py - 0.25), field->box[2] - 0.1f, static_cast<float>(py + 0.25),
                           field->box[0] + 0.1f, static_cast<float>(py + 0.25), field->box[0] + 0.1f,
                           static_cast<float>(py - 0.25)};
    gk_polyline(5, bar);
    gk_close_segment();
    gk_set_segment_origin(0, 0);
    gk_echo_segment(l->thumb_segment);
    int t = form->transformation;
    double x = px, y = py;
    int key = gk_request_locator(&t, &x, &y);
    gk_echo_segment(0);
    gk_delete_segment(l->thumb_segment);
    gk_select_transformation(form->transformation);
    gk_set_device_clip(0, nullptr);
    const float* b = field->box;
    // A release with key 0, in another transformation or outside the field rings the bell and
    // leaves the list as it was.
    if (key == 0 || t != form->transformation || x < b[0] || x > b[2] || y < b[1] || y > b[3]) {
        gk_bell(1);
        return -1;
    }
    // The release height maps linearly to first_shown. Example: a field 0..12 with y = 3 and
    // first_limit 8 gives p = 0.75 and first entry 6. The clamp keeps the result in
    // 0..first_limit.
    double p = (b[3] - y) / (b[3] - b[1]);
    int first = static_cast<int>(std::lround(p * first_limit(l)));
    l->first_shown = static_cast<int16_t>(std::clamp(first, 0, first_limit(l)));
    fill_entries(l, true);
    make_thumb_mark(l);
    form_update_field(l->scroll_field, -1, nullptr, l->scroll_field->line_items, -1, -1, 1);
    // The result is always -1, so a modal list keeps waiting for an entry pick after scrolling.
    return -1;
}

void make_form(ListWindow* l) {
    KernelState& k = gk_state();
    double w = l->box[2] - l->box[0], h = l->box[3] - l->box[1];
    // The entry field is as wide as the entry width, or as the longest entry if that is longer.
    // Rows are the given rows, cut to the entry count, and never fewer than 1.
    int longest = l->entry_width;
    for (int i = 0; i < l->entry_count; ++i)
        longest = std::max<int>(longest, static_cast<int>(std::strlen(entry_text(l, i))));
    l->columns = static_cast<int16_t>(std::max(1, longest));
    l->rows = static_cast<int16_t>(std::max(1, std::min<int>(l->rows_given, std::max<int>(1, l->entry_count))));
    bool scroll = needs_scroll(l);
    double units = l->columns + (scroll ? kScrollCells : 0);
    // Cells share the box less 0.01 of width and 0.02 of height. A box too small for that leaves
    // the list without a form, and list_select then shows nothing.
    double cw = (w - 0.01) / units, rh = (h - 0.02) / l->rows;
    if (cw <= 0 || rh <= 0) return;
    l->cell_width = static_cast<float>(cw);
    l->cell_height = static_cast<float>(rh);
    l->text_dx = 0;
    l->text_dy = static_cast<float>(0.002 / rh);
    // The form's window is in cell units, with margins of 0.005 (NDC) at the left, right and
    // bottom and 0.015 at the top, converted into cells.
    const float window[4] = {static_cast<float>(-0.005 / cw), static_cast<float>(-0.005 / rh),
                             static_cast<float>(units + 0.005 / cw), static_cast<float>(l->rows + 0.015 / rh)};
    l->form = form_create(gk_new_segment_number(), window, l->box);
    if (!l->form) return;
    // A list is a passing box: what lay under it comes back when it closes.
    l->form->save_screen = 1;
    // Characters are 0.6 of a cell wide; the spacing fills the cell.
    double text_height_ndc = rh - 0.0026666;
    double text_height = text_height_ndc / rh;
    double width_factor = 0.6 * cw / (FONT_WIDTH_RATIO * text_height_ndc);
    const float entry_box[4] = {0, 0, static_cast<float>(l->columns), static_cast<float>(l->rows)};
    int old_precision = k.text_precision;
    gk_set_text_precision(1);   // the list's texts scale with the list
    l->entry_field = form_add_field(l->form, entry_box, l->colour_entry_box, l->colour_entry_text, l->rows,
                                    text_height, width_factor, 0.4, gk_new_segment_number(), nullptr,
                                    entry_callback, reinterpret_cast<intptr_t>(l));
    if (scroll) {
        const float scroll_box[4] = {static_cast<float>(l->columns + 0.5), 0, static_cast<float>(units),
                                     static_cast<float>(l->rows)};
        l->scroll_field = form_add_field(l->form, scroll_box, l->colour_scroll_box, l->colour_thumb, 0,
                                         text_height, width_factor, 0.4, gk_new_segment_number(), nullptr,
                                         scroll_callback, reinterpret_cast<intptr_t>(l));
        if (l->scroll_field) l->scroll_field->highlight = 0;
        make_thumb_mark(l);
    }
    // The caller's text precision is restored after both fields are added.
    gk_set_text_precision(old_precision);
    if (l->entry_field) {
        l->entry_field->highlight = 0;
        fill_entries(l, false);
    }
}

void drop_form(ListWindow* l) {
    if (!l->form) return;
    // The scroll field's line items are detached and freed before the form is deleted. The
    // pointers are then cleared, so make_form can build a fresh form later.
    form_hide(l->form);
    if (l->scroll_field) {
        RingNode* lines = l->scroll_field->line_items;
        l->scroll_field->line_items = nullptr;
        form_free_lines(&lines);
    }
    form_delete(l->form);
    l->form = nullptr;
    l->entry_field = nullptr;
    l->scroll_field = nullptr;
}

}  // namespace

ListWindow* list_create(double x0, double y0, double x1, double y1, int count, int entry_width,
                        int rows, char** entries) {
    ListWindow* l = mem_new<ListWindow>();
    if (!l) return nullptr;
    l->box[0] = static_cast<float>(x0);
    l->box[1] = static_cast<float>(y0);
    l->box[2] = static_cast<float>(x1);
    l->box[3] = static_cast<float>(y1);
    // The count is clamped to the int16 range, and the entry width and rows to at least 1. No form
    // is built here; list_select builds it on first use.
    l->entry_count = static_cast<int16_t>(std::clamp(count, 0, 32767));
    l->entry_width = static_cast<int16_t>(std::clamp(entry_width, 1, 32767));
    l->rows_given = static_cast<int16_t>(std::clamp(rows, 1, 32767));
    l->rows = l->rows_given;
    l->entries = entries;
    l->modal = 1;
    l->colour_entry_text = 1;
    l->colour_thumb = 1;
    l->colour_frame = 1;
    l->selected = -1;
    return l;
}

void list_select(ListWindow* list) {
    if (!list) return;
    // The form is laid out on first use. If the layout fails, nothing is shown.
    if (!list->form) make_form(list);
    if (!list->form) return;
    form_show(list->form, 2, 0, list->colour_frame);
    // A list that is not modal returns once shown; its call-backs then run on picks read by the
    // caller.
    if (!list->modal) return;
    for (;;) {
        int t = -1;
        double x = 0, y = 0;
        // Key 0 cancels and leaves selected as it is. Picks in other transformations are skipped.
        // Only a -2 from the entry call-back ends the wait.
        int key = gk_request_locator(&t, &x, &y);
        if (key == 0) return;
        if (t != list->form->transformation) continue;
        if (form_pick(t, x, y) == -2) return;
    }
}

void list_set_entries(ListWindow* list, char** entries, ListEntryChange change) {
    if (!list) return;
    list->entries = entries;
    if (!list->form) return;
    // The form is rebuilt when the entries need a scroll field it lacks, or when rows were cut
    // below the given rows and the entries exceed them. A form that was shown is shown again.
    bool layout_changed = list->entry_count > list->rows && !list->scroll_field;
    if (layout_changed || (list->rows < list->rows_given && list->entry_count > list->rows)) {
        // More entries than the form was laid out for: lay it out afresh.
        bool shown = list->form->shown;
        drop_form(list);
        make_form(list);
        if (shown && list->form) form_show(list->form, 2, 0, list->colour_frame);
        return;
    }
    // first_shown is pulled back so that it still fills the rows.
    if (list->first_shown > first_limit(list)) list->first_shown = static_cast<int16_t>(first_limit(list));
    if (change == LIST_APPEND) {
        // Only the rows from the previous shown_count on are filled, and the field is redrawn only
        // when the form is shown.
        int old = list->shown_count;
        int shown = std::min<int>(list->rows, list->entry_count - list->first_shown);
        for (int k = old; k < shown; ++k)
            form_update_field(list->entry_field, k, entry_text(list, list->first_shown + k), list->entry_field->line_items,
                              -1, -1, 0);
        list->shown_count = static_cast<int16_t>(std::max(old, shown));
        if (list->form->shown) form_update_field(list->entry_field, -1, nullptr, list->entry_field->line_items, -1, -1, 1);
        return;
    }
    fill_entries(list, change == LIST_REDRAW && list->form->shown);
}

void list_sort(ListWindow* list, int first, int step, ListCompare cmp) {
    // Every step-th entry from first on is taken, stably sorted and written back into the same
    // slots; the other entries keep their places. Example: first 1 and step 2 over 5 entries sort
    // slots 1 and 3. Only the pointers move, and null entries compare as empty.
    if (!list || !list->entries || first < 0 || step < 1 || first >= list->entry_count) return;
    ListCompare compare = cmp ? cmp : text_compare;
    std::vector<char*> picked;
    for (int i = first; i < list->entry_count; i += step) picked.push_back(list->entries[i]);
    std::stable_sort(picked.begin(), picked.end(), [&](const char* a, const char* b) {
        return compare(a ? a : "", b ? b : "") < 0;
    });
    size_t k = 0;
    for (int i = first; i < list->entry_count; i += step) list->entries[i] = picked[k++];
}

void list_delete(ListWindow* list) {
    if (!list) return;
    drop_form(list);
    // The thumb segment is deleted only if a drag ever made one. The entries are not freed.
    if (list->thumb_segment > 0) gk_delete_segment(list->thumb_segment);
    mem_delete(list);
}
