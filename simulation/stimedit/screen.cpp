// The screen areas of the stimuli editor: transformations, viewports and windows.
#include "simulation/stimedit/screen.h"

#include "graphics/gk.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/state.h"

namespace {

void set_box(int area, bool window, double x1, double y1, double x2, double y2) {
    const float box[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                          static_cast<float>(y2)};
    if (window) gk_set_window(area, box);
    else gk_set_viewport(area, box);
}

void viewport(int area, double x1, double y1, double x2, double y2) { set_box(area, false, x1, y1, x2, y2); }
void window(int area, double x1, double y1, double x2, double y2) { set_box(area, true, x1, y1, x2, y2); }

// The bands of the areas below the signals (NDC y).
constexpr double kWindowLabelsBottom = 0.09067;
constexpr double kScaleBottom = 0.0544;
constexpr double kOverviewBottom = 0.02267;

// One device pixel in NDC across and up. Areas whose edges meet share a row or column of
// pixels; the area that is not drawn to its edge gives it up, so that clearing one area
// never erases the outline of its neighbour.
double pixel_x() {
    const WorkstationDescription* ws = gk_state().current;
    return ws && ws->scale_x > 1.0f ? 1.0 / ws->scale_x : 1.0 / 1023.0;
}
double pixel_y() {
    const WorkstationDescription* ws = gk_state().current;
    return ws && ws->scale_y > 1.0f ? 1.0 / ws->scale_y : 1.0 / 1022.67;
}

}  // namespace

void se_setup_areas() {
    // The drawing area first: every later one takes input before it.
    window(SE_AREA_DRAWING, 0, 0, 1, 0.805926);
    viewport(SE_AREA_DRAWING, 0, 0, SE_DRAWING_RIGHT, SE_SIGNALS_TOP);
    window(SE_AREA_MENU, 2700, 0, 3200, 2400);
    viewport(SE_AREA_MENU, SE_DRAWING_RIGHT, 0, 1, 0.75);
    window(SE_AREA_DIALOGUE, 0, 1909.19, 2700, 2045);
    viewport(SE_AREA_DIALOGUE, 0, 0.68216, SE_DRAWING_RIGHT, 0.7246);
    window(SE_AREA_MARKS, 0, 0, 1, 25);
    window(SE_AREA_NAME_BOX, 0, 0, 30, 12);
    se_set_viewports();
    se_set_windows();
    se_lower_drawing_area();
}

void se_lower_drawing_area() { gk_set_input_priority(SE_AREA_DRAWING, -1, 0); }

void se_set_viewports() {
    double split = se_editor().split;
    double waves_left = split + SE_MARKS_WIDTH;
    double px = pixel_x(), py = pixel_y();
    // The waveforms keep their whole viewport (times map onto it); the names, the marks
    // and the stimuli name box end a pixel before their right-hand neighbour, the scroll
    // strip begins a pixel after the waveforms, and the window labels end a pixel below
    // the signal areas.
    viewport(SE_AREA_NAMES, 0, SE_SIGNALS_BOTTOM, split - px, SE_SIGNALS_TOP);
    viewport(SE_AREA_MARKS, split, SE_SIGNALS_BOTTOM, waves_left - px, SE_SIGNALS_TOP);
    viewport(SE_AREA_WAVES, waves_left, SE_SIGNALS_BOTTOM, SE_WAVES_RIGHT, SE_SIGNALS_TOP);
    viewport(SE_AREA_SCROLL, SE_WAVES_RIGHT + px, SE_SIGNALS_BOTTOM, SE_DRAWING_RIGHT, SE_SIGNALS_TOP);
    viewport(SE_AREA_WINDOW_LABELS, split, kWindowLabelsBottom, SE_DRAWING_RIGHT, SE_SIGNALS_BOTTOM - py);
    viewport(SE_AREA_SCALE, split, kScaleBottom, SE_DRAWING_RIGHT, kWindowLabelsBottom);
    viewport(SE_AREA_OVERVIEW, split, kOverviewBottom, SE_DRAWING_RIGHT, kScaleBottom);
    viewport(SE_AREA_OVERVIEW_LABELS, split, 0, SE_DRAWING_RIGHT, kOverviewBottom);
    viewport(SE_AREA_NAME_BOX, 0, 0, split - px, kScaleBottom);
    // The label lines keep the scale of their viewports.
    window(SE_AREA_WINDOW_LABELS, 0, 0, SE_DRAWING_RIGHT - split, SE_LABEL_HEIGHT - py);
    window(SE_AREA_OVERVIEW_LABELS, 0, 0, SE_DRAWING_RIGHT - split, SE_LABEL_HEIGHT);
}

void se_set_windows() {
    SeEditor& e = se_editor();
    const Stimuli* s = e.current;
    double start = s ? s->header.time_start : 0.0, end = s ? s->header.time_end : 1000.0;
    double first = s ? s->header.row_first : 0.0, last = s ? s->header.row_last : SE_MIN_ROWS;
    double max_time = s ? s->header.max_time : 1000.0;
    double n = se_scroll_range(s);
    double split = e.split, waves_left = split + SE_MARKS_WIDTH;
    window(SE_AREA_WAVES, 0, first, end - start, last);
    window(SE_AREA_MARKS, 0, first, 1, last);
    // The names keep the shape of their characters: the window's width follows its
    // viewport's proportions.
    double w = (last - first) * (split - pixel_x()) / (SE_SIGNALS_TOP - SE_SIGNALS_BOTTOM);
    window(SE_AREA_NAMES, 0, first, w, last);
    window(SE_AREA_SCROLL, 0, 0, 5, n);
    SeSpan scale = se_widen(0, end - start, waves_left, SE_WAVES_RIGHT, split, SE_DRAWING_RIGHT);
    window(SE_AREA_SCALE, scale.lo, 0, scale.hi, 8);
    SeSpan overview = se_widen(0, max_time, waves_left, SE_WAVES_RIGHT, split, SE_DRAWING_RIGHT);
    window(SE_AREA_OVERVIEW, overview.lo, 0, overview.hi, 7);
}

double se_time_base(int area) {
    const Stimuli* s = se_editor().current;
    if (!s) return 0.0;
    return (area == SE_AREA_WAVES || area == SE_AREA_SCALE) ? s->header.time_start : 0.0;
}

double se_world_x(int area, double time) { return time - se_time_base(area); }

double se_time_at(int area, double x) { return x + se_time_base(area); }
