// The input routine: the control panel, typed windows, drags of the window mark, the
// thumb and the splitter, rubber-band zooms and middle-button centring.
#include "simulation/stimedit/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "simulation/stimedit/dialog.h"
#include "simulation/stimedit/draw.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

constexpr size_t kAnswer = 81;
constexpr int kFieldColour = 8;
constexpr int kInk = 1;

Stimuli* current() { return se_editor().current; }

bool time_area(int area) { return area == SE_AREA_WAVES || area == SE_AREA_SCALE || area == SE_AREA_OVERVIEW; }

// The world box of an area's window.
void window_box(int area, float* box) {
    const NormalisationTransformation* t = gk_find_transformation(area, 0);
    for (int i = 0; i < 4; ++i) box[i] = t ? t->window[i] : 0.0f;
}

// Reads the second point of a drag or zoom in an area: the cursor is kept inside the box
// (world units of the area) and starts at (x, y). Returns the key, with the area and point.
int second_point(int area, const float* box, double x, double y, int* t2, double* x2, double* y2) {
    gk_select_transformation(area);
    gk_set_device_clip(1, box);
    *t2 = area;
    *x2 = x;
    *y2 = y;
    int key = gk_request_locator(t2, x2, y2);
    gk_set_device_clip(0, nullptr);
    return key;
}

// A polyline echo of a closed box, given relative to the cursor.
void echo_box(double x1, double y1, double x2, double y2, double cx, double cy, int on) {
    const float xs[5] = {static_cast<float>(x1 - cx), static_cast<float>(x2 - cx), static_cast<float>(x2 - cx),
                         static_cast<float>(x1 - cx), static_cast<float>(x1 - cx)};
    const float ys[5] = {static_cast<float>(y1 - cy), static_cast<float>(y1 - cy), static_cast<float>(y2 - cy),
                         static_cast<float>(y2 - cy), static_cast<float>(y1 - cy)};
    gk_echo_polyline(on, 5, xs, ys);
}

void views_changed() { se_draw_views(); }

// ---- Typed answers on the label lines ------------------------------------------------------

// Asks until the answer, read by parse (an SeAnswer from the text), is set or empty; true
// when it was set.
template <class Parse>
bool ask_until_set(const char* prompt, Parse parse) {
    for (;;) {
        char answer[kAnswer];
        se_read_string(prompt, answer, sizeof answer);
        switch (parse(answer)) {
        case SE_ANSWER_EMPTY:
            return false;
        case SE_ANSWER_NOT_NUMBER:
            se_message("\nA floating-point number, please.", true);
            break;
        case SE_ANSWER_NEGATIVE:
            se_message("\nA positive number, please.", true);
            break;
        case SE_ANSWER_SET:
            return true;
        }
    }
}

void ask_max_time() {
    double value = 0.0;
    if (!ask_until_set("\nMax time (ns) = ", [&](const char* a) { return se_max_time_answer(a, &value); })) return;
    if (se_adjust_max_time(current(), value)) current()->modified = true;
    views_changed();
}

void ask_window_end(double x) {
    Stimuli* s = current();
    bool ask_start = x < (SE_DRAWING_RIGHT - se_editor().split) / 2.0;
    const char* prompt = ask_start ? "\nStart time (ns) = " : "\nStop time (ns) = ";
    SeSpan window{s->header.time_start, s->header.time_end};
    auto parse = [&](const char* a) { return se_window_answer(a, ask_start, s->header.max_time, &window); };
    if (!ask_until_set(prompt, parse)) return;
    se_set_time_window(window.lo, window.hi);
    views_changed();
}

// ---- Drags ---------------------------------------------------------------------------------

// Drags the outline of a box (world units of an area) from a pick at (x, y) to a second
// pick in the same area, the cursor kept inside it. True with the distance dragged; false
// (after the bell when the pick fell elsewhere) when there was no such pick.
bool drag_box(int area, double x1, double y1, double x2, double y2, double x, double y, double* dx, double* dy) {
    gk_select_transformation(area);
    echo_box(x1, y1, x2, y2, x, y, 1);
    float box[4];
    window_box(area, box);
    int t2;
    double px, py;
    int key = second_point(area, box, x, y, &t2, &px, &py);
    gk_echo_polyline(0, 0, nullptr, nullptr);
    if (key == 0) return false;
    if (t2 != area) {
        gk_bell(1);
        return false;
    }
    *dx = px - x;
    *dy = py - y;
    return true;
}

// The window mark of the overview axis dragged along it.
void drag_window_mark(double x, double y) {
    Stimuli* s = current();
    double start = s->header.time_start, end = s->header.time_end, dx, dy;
    if (!drag_box(SE_AREA_OVERVIEW, start, 2, end, 3.5, x, y, &dx, &dy)) return;
    SeSpan w = se_place_span({start + dx, end + dx}, 0.0, s->header.max_time);
    se_set_time_window(w.lo, w.hi);
    views_changed();
}

// The thumb of the scroll strip dragged along the strip.
void drag_thumb(double x, double y) {
    Stimuli* s = current();
    double first = s->header.row_first, last = s->header.row_last, dx, dy;
    if (!drag_box(SE_AREA_SCROLL, 1, first, 2, last, x, y, &dx, &dy)) return;
    SeSpan rows = se_place_span({first + dy, last + dy}, 0.0, se_scroll_range(s));
    se_set_row_window(rows.lo, rows.hi);
    views_changed();
}

// The splitter between the names and the waveforms moved sideways.
void drag_splitter(double x, double y) {
    Stimuli* s = current();
    gk_select_transformation(SE_AREA_MARKS);
    echo_box(0, s->header.row_first, 1, s->header.row_last, x, y, 1);
    double nx1, ny1;
    editor_view_to_ndc(SE_AREA_MARKS, x, y, &nx1, &ny1);
    int key;
    int t2;
    double x2, y2;
    for (;;) {
        t2 = SE_AREA_MARKS;
        x2 = x;
        y2 = y;
        key = gk_request_locator(&t2, &x2, &y2);
        if (key == 0 || t2 == SE_AREA_MARKS || t2 == SE_AREA_WAVES || t2 == SE_AREA_NAMES) break;
        gk_bell(1);
    }
    gk_select_transformation(SE_AREA_MARKS);
    gk_echo_polyline(0, 0, nullptr, nullptr);
    if (key == 0) return;
    double nx2, ny2;
    editor_view_to_ndc(t2, x2, y2, &nx2, &ny2);
    SeEditor& e = se_editor();
    e.split = se_move_split(e.split, nx2 - nx1);
    se_set_viewports();
    se_set_windows();
    gk_clear_viewport(SE_AREA_DRAWING);
    se_draw_drawing();
}

// ---- Zooms -----------------------------------------------------------------------------------

// A rubber band in an area from (x, y) to a second pick; false when it ended otherwise.
bool rubber_band(int area, const float* box, double x, double y, int* t2, double* x2, double* y2) {
    gk_select_transformation(area);
    gk_echo_rubber_band(1, x, y);
    int key = second_point(area, box, x, y, t2, x2, y2);
    gk_select_transformation(area);
    gk_echo_rubber_band(0, 0, 0);
    return key != 0;
}

// A pick on the time-window scale: a zoom to a second time on the scale or the overview
// axis, inside the present window.
void zoom_from_scale(double x, double y) {
    Stimuli* s = current();
    float box[4];
    window_box(SE_AREA_SCALE, box);
    // The cursor may go down over the overview axis, which lies 7 scale units below.
    box[1] = -7.0f;
    int t2;
    double x2, y2;
    if (!rubber_band(SE_AREA_SCALE, box, x, y, &t2, &x2, &y2)) return;
    if (t2 != SE_AREA_SCALE && t2 != SE_AREA_OVERVIEW) {
        gk_bell(1);
        return;
    }
    SeSpan w = se_zoom_times(se_time_at(SE_AREA_SCALE, x), se_time_at(t2, x2), s->header.time_start,
                             s->header.time_end);
    se_set_time_window(w.lo, w.hi);
    views_changed();
}

// A band of rows on the scroll strip from a pick on its left half.
void zoom_rows_on_strip(double y) {
    Stimuli* s = current();
    float box[4];
    window_box(SE_AREA_SCROLL, box);
    int t2;
    double x2, y2;
    if (!rubber_band(SE_AREA_SCROLL, box, 1.0, y, &t2, &x2, &y2)) return;
    if (t2 != SE_AREA_SCROLL) {
        gk_bell(1);
        return;
    }
    double n = se_scroll_range(s);
    SeSpan rows = se_zoom_rows_scroll(n - y, n - y2, n);
    se_set_row_window(rows.lo, rows.hi);
    views_changed();
}

void centre_on(double x, double y) {
    Stimuli* s = current();
    double t = se_time_at(SE_AREA_WAVES, x);
    SeSpan w = se_centre_span(t, s->header.time_end - s->header.time_start, 0.0, s->header.max_time);
    SeSpan rows = se_centre_span(y, s->header.row_last - s->header.row_first, 0.0, se_scroll_range(s));
    se_set_time_window(w.lo, w.hi);
    se_set_row_window(rows.lo, rows.hi);
    views_changed();
}

// ---- Control panel -------------------------------------------------------------------------

enum PanelField : intptr_t { FIELD_SNAP = 10, FIELD_GRID, FIELD_ZOOM, FIELD_TIME, FIELD_ROWS, FIELD_VIEW };

void whole_time() {
    Stimuli* s = current();
    se_set_time_window(0.0, s->header.max_time);
}

void all_rows() { se_set_row_window(0.0, se_scroll_range(current())); }

int panel_callback(FormField*, intptr_t user) {
    SeEditor& e = se_editor();
    if (!e.current) return static_cast<int>(user);
    switch (user) {
    case FIELD_SNAP:
        e.snap = !e.snap;
        se_update_panel();
        break;
    case FIELD_GRID:
        e.grid = !e.grid;
        se_update_panel();
        if (e.grid) se_draw_grid();
        else se_hide_grid();
        break;
    case FIELD_ZOOM:
        se_zoom();
        break;
    case FIELD_TIME:
        whole_time();
        views_changed();
        break;
    case FIELD_ROWS:
        all_rows();
        views_changed();
        break;
    case FIELD_VIEW:
        whole_time();
        all_rows();
        views_changed();
        break;
    default:
        break;
    }
    return static_cast<int>(user);
}

// Icon lines of a 20 x 20 cell, scaled by 0.7 and placed at (x, 3).
void icon_line(RingNode** ring, double x, std::initializer_list<double> cell) {
    std::vector<float> xy;
    for (auto it = cell.begin(); it != cell.end(); it += 2) {
        xy.push_back(static_cast<float>(x + *it * 0.7));
        xy.push_back(static_cast<float>(3.0 + *(it + 1) * 0.7));
    }
    form_append_line(ring, static_cast<int>(xy.size() / 2), xy.data());
}

// A horizontal shaft with heads at both ends, and the same upright.
void double_arrow_across(RingNode** ring, double x) {
    icon_line(ring, x, {2, 10, 18, 10});
    icon_line(ring, x, {6, 12, 2, 10, 6, 8});
    icon_line(ring, x, {14, 12, 18, 10, 14, 8});
}
void double_arrow_upright(RingNode** ring, double x) {
    icon_line(ring, x, {10, 2, 10, 18});
    icon_line(ring, x, {8, 6, 10, 2, 12, 6});
    icon_line(ring, x, {8, 14, 10, 18, 12, 14});
}

RingNode* icon(PanelField field, double x) {
    RingNode* ring = nullptr;
    gk_set_line_colour(kInk);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    switch (field) {
    case FIELD_ZOOM:
        // Four arrows pointing outwards: left, right, down and up.
        icon_line(&ring, x, {10, 10, 2, 10});
        icon_line(&ring, x, {6, 12, 2, 10, 6, 8});
        icon_line(&ring, x, {10, 10, 18, 10});
        icon_line(&ring, x, {14, 12, 18, 10, 14, 8});
        icon_line(&ring, x, {10, 10, 10, 2});
        icon_line(&ring, x, {8, 6, 10, 2, 12, 6});
        icon_line(&ring, x, {10, 10, 10, 18});
        icon_line(&ring, x, {8, 14, 10, 18, 12, 14});
        break;
    case FIELD_TIME:
        icon_line(&ring, x, {2, 4, 2, 16});
        icon_line(&ring, x, {18, 4, 18, 16});
        double_arrow_across(&ring, x);
        break;
    case FIELD_ROWS:
        icon_line(&ring, x, {4, 2, 16, 2});
        icon_line(&ring, x, {4, 18, 16, 18});
        double_arrow_upright(&ring, x);
        break;
    case FIELD_VIEW:
        icon_line(&ring, x, {2, 2, 18, 2, 18, 18, 2, 18, 2, 2});
        double_arrow_across(&ring, x);
        double_arrow_upright(&ring, x);
        break;
    default:
        break;
    }
    return ring;
}

constexpr double kPanelText = 10.0;
constexpr double kPanelExpansion = 0.9;
constexpr double kPanelSpacing = 1.0;

FormField* panel_field(Form* form, PanelField field, double x1, double x2) {
    const float box[4] = {static_cast<float>(x1), 3, static_cast<float>(x2), 17};
    return form_add_field(form, box, kFieldColour, kInk, 1, kPanelText, kPanelExpansion, kPanelSpacing,
                          gk_new_segment_number(), icon(field, x1), panel_callback, field);
}

const char* on_off(bool flag) { return flag ? "On" : "Off"; }

}  // namespace

int se_read_input(int* view, double* x, double* y) {
    for (;;) {
        // A question or drag served here may have met the close: the caller's wait ends too.
        if (se_closing()) return 0;
        int t = *view;
        double px = time_area(t) ? se_world_x(t, *x) : *x, py = *y;
        int key = gk_request_locator(&t, &px, &py);
        if (key == 0) return 0;
        Stimuli* s = current();
        SeEditor& e = se_editor();
        bool served = false;
        if (editor_is_pick(key) && s) {
            served = true;
            double n = se_scroll_range(s);
            if (e.panel && t == e.panel->transformation) {
                form_pick(t, px, py);
            } else if (t == SE_AREA_OVERVIEW_LABELS) {
                ask_max_time();
            } else if (t == SE_AREA_WINDOW_LABELS) {
                ask_window_end(px);
            } else if (e.pass_time_axes && (t == SE_AREA_OVERVIEW || t == SE_AREA_SCALE)) {
                served = false;
            } else if (t == SE_AREA_OVERVIEW && py < 4.0 &&
                       (s->header.time_start > 0.0f || s->header.time_end < s->header.max_time) &&
                       px >= s->header.time_start && px <= s->header.time_end) {
                drag_window_mark(px, py);
            } else if (t == SE_AREA_SCALE) {
                zoom_from_scale(px, py);
            } else if (t == SE_AREA_SCROLL) {
                double v = n - py;   // counted from the top
                bool partial = s->header.row_first > 0.0f || s->header.row_last < n;
                if (px < 2.5 && n > SE_MIN_ROWS) zoom_rows_on_strip(py);
                else if (partial && v >= n - s->header.row_last && v <= n - s->header.row_first) drag_thumb(px, py);
            } else if (t == SE_AREA_MARKS) {
                drag_splitter(px, py);
            } else if (t == SE_AREA_WAVES && key == '2') {
                centre_on(px, py);
            } else {
                served = false;
            }
        }
        if (served) continue;
        *view = t;
        *x = time_area(t) ? se_time_at(t, px) : px;
        *y = py;
        return key;
    }
}

void se_set_time_window(double start, double end) {
    Stimuli* s = current();
    if (!s) return;
    SeSpan w = se_fit_time_window(start, end, s->header.max_time);
    s->header.time_start = static_cast<float>(w.lo);
    s->header.time_end = static_cast<float>(w.hi);
    // Single precision may bring the ends together far from 0: keep them apart.
    if (!(s->header.time_end > s->header.time_start)) {
        s->header.time_end = std::nextafter(s->header.time_start, s->header.max_time + 1.0f);
        if (!(s->header.time_end > s->header.time_start)) s->header.time_start = std::nextafter(s->header.time_end, 0.0f);
    }
}

void se_set_row_window(double first, double last) {
    Stimuli* s = current();
    if (!s) return;
    SeSpan rows = se_place_span({first, last}, 0.0, se_scroll_range(s));
    s->header.row_first = static_cast<float>(rows.lo);
    s->header.row_last = static_cast<float>(rows.hi);
}

void se_zoom() {
    Stimuli* s = current();
    if (!s || se_closing()) return;
    const EditorInput first = editor_next_input_from(nullptr, -1, 0, 0);
    if (first.kind == EDITOR_INPUT_CLOSED) return;
    const int t1 = first.view;
    const double x1 = first.x, y1 = first.y;
    if (t1 != SE_AREA_OVERVIEW && t1 != SE_AREA_SCALE && t1 != SE_AREA_SCROLL && t1 != SE_AREA_WAVES) {
        gk_bell(1);
        return;
    }
    float box[4];
    window_box(t1, box);
    int t2;
    double x2, y2;
    if (!rubber_band(t1, box, x1, y1, &t2, &x2, &y2)) return;
    if (t2 != t1) {
        gk_bell(1);
        return;
    }
    double n = se_scroll_range(s);
    if (t1 == SE_AREA_SCROLL) {
        SeSpan rows = se_zoom_rows_scroll(n - y1, n - y2, n);
        se_set_row_window(rows.lo, rows.hi);
    } else {
        double lo = t1 == SE_AREA_SCALE ? s->header.time_start : 0.0;
        double hi = t1 == SE_AREA_SCALE ? s->header.time_end : s->header.max_time;
        SeSpan w = se_zoom_times(se_time_at(t1, x1), se_time_at(t1, x2), lo, hi);
        if (t1 == SE_AREA_WAVES) {
            SeSpan rows = se_zoom_rows_waveform(y1, y2, s->header.row_last, n);
            se_set_row_window(rows.lo, rows.hi);
        }
        se_set_time_window(w.lo, w.hi);
    }
    views_changed();
}

int se_adjust_max_time(Stimuli* stimuli, double time) {
    if (!stimuli) return 0;
    double needed = se_max_time_needed(stimuli, time);
    if (static_cast<float>(needed) == stimuli->header.max_time) return 0;
    stimuli->header.max_time = static_cast<float>(needed);
    if (stimuli == current()) se_draw_overview(true);
    return 1;
}

void se_make_panel() {
    SeEditor& e = se_editor();
    if (e.panel) {
        form_show(e.panel, 2, 0, kInk);
        return;
    }
    Form* form = form_create(gk_new_segment_number(), SE_PANEL_WINDOW, SE_PANEL_VIEWPORT);
    if (!form) return;
    e.panel = form;
    gk_set_text_precision(1);
    form_add_label(form, kInk, kPanelText, kPanelExpansion, kPanelSpacing, 4, 4, "Snap");
    form_add_label(form, kInk, kPanelText, kPanelExpansion, kPanelSpacing, 74, 4, "Grid");
    e.snap_field = panel_field(form, FIELD_SNAP, 41, 69);
    form_set_field_text(e.snap_field, 42, 4, 0, on_off(e.snap));
    e.grid_field = panel_field(form, FIELD_GRID, 111, 139);
    form_set_field_text(e.grid_field, 112, 4, 0, on_off(e.grid));
    panel_field(form, FIELD_ZOOM, 153, 167);
    panel_field(form, FIELD_TIME, 183, 197);
    panel_field(form, FIELD_ROWS, 213, 227);
    panel_field(form, FIELD_VIEW, 243, 257);
    form_show(form, 2, 0, kInk);
}

void se_update_panel() {
    SeEditor& e = se_editor();
    if (e.snap_field) form_update_field(e.snap_field, 0, on_off(e.snap), nullptr, -1, -1, 1);
    if (e.grid_field) form_update_field(e.grid_field, 0, on_off(e.grid), nullptr, -1, -1, 1);
}
