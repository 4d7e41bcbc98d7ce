// Drawing of the axes, labels, scroll strip, marks, names, waveforms and grid.
#include "simulation/stimedit/draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/gkshapes.h"
#include "simulation/stimedit/geometry.h"
#include "simulation/stimedit/screen.h"
#include "simulation/stimedit/state.h"
#include "simulation/stimedit/stimuli.h"

namespace {

constexpr int kBackground = 0;
constexpr int kInk = 1;
// Linetype used for dashed lines: the Z midline in monochrome and the monochrome grid.
constexpr int kDashed = 3;

// Labels of the two label lines.
constexpr double kLabelHeight = 0.0136;
constexpr double kLabelExpansion = 0.916667;
constexpr double kLabelSpacing = 0.003;
constexpr double kLabelY = 0.004533;

// Opens a drawing's segment: deleted, made again and visible. The number is taken from the
// kernel's counter the first time.
void open_segment(int* number) {
    // A number of 0 or less is replaced by a fresh one and written back, so the caller's field
    // keeps it. Deleting before creating makes each draw replace the segment's old contents.
    if (*number <= 0) *number = gk_new_segment_number();
    gk_delete_segment(*number);
    gk_create_segment(*number);
}

void line(double x1, double y1, double x2, double y2) { gk_draw_line(x1, y1, x2, y2); }

void outline(double x1, double y1, double x2, double y2) { gk_draw_box_outline(x1, y1, x2, y2); }

void ink() {
    gk_set_line_colour(kInk);
    gk_set_text_colour(kInk);
    gk_set_fill_colour(kInk);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
}

void begin_area(int area) {
    gk_clear_viewport(area);
    gk_select_transformation(area);
    ink();
    gk_set_text_precision(1);
    gk_select_font(1);
}

// Width of one label character: the height times the font's width ratio times the expansion.
double label_cell() { return kLabelHeight * FONT_WIDTH_RATIO * kLabelExpansion; }
double label_width(const std::string& text) {
    // n characters take n cells and n - 1 gaps, so "100" is 3 * (cell + 0.003) - 0.003 wide; an
    // empty label is 0.
    return text.empty() ? 0.0 : text.size() * (label_cell() + kLabelSpacing) - kLabelSpacing;
}

// The two labels of a label line: the first centred under the axis start, the second
// ending half a character right of the axis end.
void draw_labels(int area, int* segment, const std::string& first, const std::string& second) {
    begin_area(area);
    open_segment(segment);
    gk_set_text_size(kLabelHeight, kLabelExpansion, kLabelSpacing, 0);
    double split = se_editor().split;
    // The axis runs from the marks strip's width to the waves area's right edge, less the split.
    double start = SE_MARKS_WIDTH, end = SE_WAVES_RIGHT - split;
    gk_text(start - label_cell() / 2.0, kLabelY, first.c_str());
    // The second label is shifted left by its whole width, so its last character ends half a cell
    // past the axis end.
    gk_text(end + label_cell() / 2.0 - label_width(second), kLabelY, second.c_str());
    gk_close_segment();
}

const Stimuli* current() { return se_editor().current; }

// Starts drawing a view: its window recomputed when asked, the area cleared and its segment
// opened. Null, with nothing drawn, without a current stimuli.
const Stimuli* open_view(bool recompute, int area, int* segment) {
    // Windows are recomputed before the check, so this happens even when there is no current
    // stimuli.
    if (recompute) se_set_windows();
    const Stimuli* s = current();
    if (!s) return nullptr;
    begin_area(area);
    open_segment(segment);
    return s;
}

// Draws the pieces of a waveform in the waveform area.
void draw_pieces(const std::vector<SeWavePiece>& pieces, double base) {
    SeEditor& e = se_editor();
    // Times are drawn relative to the waves area's time base, so each x is shifted by it.
    double origin = se_time_base(SE_AREA_WAVES);
    for (const SeWavePiece& p : pieces) {
        double x1 = p.from - origin, x2 = p.to - origin;
        switch (p.kind) {
        case SeWavePiece::LINE: {
            std::vector<float> xy(p.points.size());
            // Only x values are shifted; y values are copied. Both are narrowed to float for
            // gk_polyline.
            for (size_t i = 0; i + 1 < p.points.size(); i += 2) {
                xy[i] = static_cast<float>(p.points[i] - origin);
                xy[i + 1] = static_cast<float>(p.points[i + 1]);
            }
            gk_set_linetype(1);
            gk_polyline(static_cast<int>(xy.size() / 2), xy.data());
            break;
        }
        case SeWavePiece::X_SPAN:
            // In colour, X and Z both fill the band; monochrome tells them apart by a hatched box
            // for X and a dashed midline for Z.
            if (e.mode == SE_MODE_COLOR) {
                gk_fill_box(x1, base, x2, base + 1.0);
            } else {
                gk_set_linetype(1);
                outline(x1, base, x2, base + 1.0);
                for (double f : {0.25, 0.5, 0.75}) line(x1, base + f, x2, base + f);
            }
            break;
        case SeWavePiece::Z_SPAN:
            if (e.mode == SE_MODE_COLOR) {
                gk_fill_box(x1, base, x2, base + 1.0);
            } else {
                gk_set_linetype(kDashed);
                line(x1, base + 0.5, x2, base + 0.5);
                gk_set_linetype(1);
            }
            break;
        }
    }
}

// True when a signal's band lies at least partly inside the row window.
bool band_shown(const StimuliSignal* s, double n) {
    const StimuliHeader& h = current()->header;
    // A band spans base..base + 1, with base = n - row. For n 10 and row 3 it is 7..8: shown when
    // row_first is 7.5, hidden once row_first passes 8.
    double base = n - s->row;
    return !(base + 1.0 < h.row_first || base > h.row_last);
}

// Collects waveform points into polylines of at most SE_POLYLINE_POINTS points.
struct PolylineBuffer {
    std::vector<SeWavePiece>* out;
    std::vector<double> points;
    void add(double x, double y) {
        points.push_back(x);
        points.push_back(y);
        // At 499 points the polyline is sent and the next one starts at its last point, so the
        // chain joins without a gap.
        if (points.size() / 2 == static_cast<size_t>(SE_POLYLINE_POINTS)) {
            double lx = points[points.size() - 2], ly = points.back();
            emit();
            points = {lx, ly};
        }
    }
    void start(double x, double y) {
        end();
        add(x, y);
    }
    void emit() {
        // Fewer than two points make no line, so a lone point is dropped.
        if (points.size() >= 4) out->push_back(SeWavePiece{SeWavePiece::LINE, points, 0.0, 0.0});
        points.clear();
    }
    void end() { emit(); }
};

// Only 0 and 1 are drawn as lines; every other value is drawn as a span.
bool logic(int v) { return v == SE_LOW || v == SE_HIGH; }

}  // namespace

std::vector<SeWavePiece> se_waveform_pieces(const StimuliSignal* signal, double start, double end, double base) {
    std::vector<SeWavePiece> out;
    StimuliTransition* t = se_first_transition(signal);
    if (!t) return out;
    // LOW sits at the base, HIGH one unit above, and every other value at the middle.
    auto level = [base](int v) { return base + (v == SE_LOW ? 0.0 : v == SE_HIGH ? 1.0 : 0.5); };
    // The value in force at the start: the last transition before it; without one the
    // drawing begins at the first transition.
    StimuliTransition* before = nullptr;
    // The walk stops at the first transition whose mean is not before start; the last one passed
    // gives the value in force.
    for (StimuliTransition* u = t; u && u->mean < start; u = se_next_transition(u)) before = u;
    double last_x;
    int p;
    StimuliTransition* next;
    if (before) {
        last_x = start;
        p = before->value;
        next = se_next_transition(before);
    } else {
        last_x = t->mean;
        p = t->value;
        next = se_next_transition(t);
    }
    // A window that ends before the drawing's first point yields no pieces.
    if (last_x > end) return out;
    PolylineBuffer line{&out, {}};
    // An X or Z start opens no line; its span is added when the next transition or the window end
    // closes it.
    if (logic(p)) line.add(last_x, level(p));
    auto span = [&](int v, double from, double to) {
        // Any value other than SE_UNDEFINED becomes a Z span.
        out.push_back(SeWavePiece{v == SE_UNDEFINED ? SeWavePiece::X_SPAN : SeWavePiece::Z_SPAN, {}, from, to});
    };
    // A transition exactly at end is still drawn.
    for (StimuliTransition* u = next; u && u->mean <= end; u = se_next_transition(u)) {
        double x = u->mean;
        int v = u->value;
        // A 0/1 change is a vertical step: for LOW to HIGH at x = 5 with base 2, the line gets (5,
        // 2) then (5, 3).
        if (logic(p) && logic(v)) {
            line.add(x, level(p));
            line.add(x, level(v));
        } else if (p == SE_UNDEFINED || p == SE_TRISTATE) {
            // The running line is closed before the span so the X or Z area stays its own piece; a
            // following 0/1 starts a new line at x.
            line.end();
            span(p, last_x, x);
            if (logic(v)) {
                // Out of Z the line rises or falls from the middle of the band.
                if (p == SE_TRISTATE) line.add(x, base + 0.5);
                line.add(x, level(v));
            }
        } else {
            // From 0 or 1 into X or Z.
            line.add(x, level(p));
            if (v == SE_TRISTATE) line.add(x, base + 0.5);
            // Ending here keeps the line from running through the X/Z stretch, whose span is added
            // when that value is left.
            line.end();
        }
        last_x = x;
        p = v;
    }
    // The last value reaches to the window end, as a line at its level or as a span.
    if (logic(p)) {
        line.add(end, level(p));
        line.end();
    } else {
        line.end();
        span(p, last_x, end);
    }
    return out;
}

void se_draw_overview(bool max_changed) {
    SeEditor& e = se_editor();
    const Stimuli* s = open_view(max_changed, SE_AREA_OVERVIEW, &e.seg.overview);
    if (!s) return;
    double max = s->header.max_time;
    // The axis runs up the left side at 0, along y 1 to max, and up the right end; ticks run from
    // 3 down to 1.
    const float axis[8] = {0, 5, 0, 1, static_cast<float>(max), 1, static_cast<float>(max), 5};
    gk_polyline(4, axis);
    for (double t : se_overview_ticks(max)) line(t, 3, t, 1);
    // The box marking the time window appears only when the window is narrower than 0..max.
    if (s->header.time_start > 0.0f || s->header.time_end < s->header.max_time)
        outline(s->header.time_start, 2, s->header.time_end, 3.5);
    gk_close_segment();
    draw_labels(SE_AREA_OVERVIEW_LABELS, &e.seg.overview_labels, "0", se_time_label(max));
}

void se_draw_scale(bool recompute) {
    SeEditor& e = se_editor();
    const Stimuli* s = open_view(recompute, SE_AREA_SCALE, &e.seg.scale);
    if (!s) return;
    // Everything is drawn relative to the window: the axis runs 0..w and each tick is shifted by
    // start.
    double start = s->header.time_start, end = s->header.time_end, w = end - start;
    const float axis[8] = {0, 7, 0, 2, static_cast<float>(w), 2, static_cast<float>(w), 7};
    gk_polyline(4, axis);
    for (double t : se_scale_ticks(start, end)) line(t - start, 5, t - start, 2);
    gk_close_segment();
    draw_labels(SE_AREA_WINDOW_LABELS, &e.seg.window_labels, se_time_label(start), se_time_label(end));
}

void se_draw_scroll(bool recompute) {
    SeEditor& e = se_editor();
    const Stimuli* s = open_view(recompute, SE_AREA_SCROLL, &e.seg.scroll);
    if (!s) return;
    double n = se_scroll_range(s);
    outline(0, 0, 5, n);
    for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g)) {
        // The signal in row r gets its mark across the middle of its band, at n - r + 0.5, so
        // higher rows sit lower.
        double y = n - g->row + 0.5;
        line(1, y, 4, y);
    }
    // The thumb covers the shown rows and is drawn only when the row window is narrower than 0..n.
    if (s->header.row_first > 0.0f || s->header.row_last < n) gk_fill_box(2, s->header.row_first, 3, s->header.row_last);
    gk_close_segment();
}

void se_draw_marks(bool recompute) {
    SeEditor& e = se_editor();
    const Stimuli* s = open_view(recompute, SE_AREA_MARKS, &e.seg.marks);
    if (!s) return;
    double n = se_scroll_range(s);
    outline(0, s->header.row_first, 1, s->header.row_last);
    // Bands are filled only while the time window starts exactly at 0.
    if (s->header.time_start == 0.0f)
        for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g))
            if (band_shown(g, n)) gk_fill_box(0, n - g->row, 1, n - g->row + 1.0);
    gk_close_segment();
}

void se_draw_stimuli_name() {
    SeEditor& e = se_editor();
    const Stimuli* s = current();
    // The box and its segment are drawn even without a current stimuli, and are then left without
    // a name.
    begin_area(SE_AREA_NAME_BOX);
    open_segment(&e.seg.name_box);
    outline(0, 0, 30, 12);
    gk_set_text_size(5, 0.91, 1, 0);
    if (s) gk_text(3, 3, s->name.c_str());
    gk_close_segment();
}

void se_delete_names() {
    for (StimuliSignal* g = se_first_signal(current()); g; g = se_next_signal(g)) {
        if (g->name_segment > 0) gk_delete_segment(g->name_segment);
        // 0 marks a signal with no name segment, so the next draw takes a new number.
        g->name_segment = 0;
    }
}

void se_draw_names(bool recompute) {
    if (recompute) se_set_windows();
    const Stimuli* s = current();
    begin_area(SE_AREA_NAMES);
    // The names area is cleared before the check, so without a stimuli it is left blank.
    if (!s) return;
    double n = se_scroll_range(s);
    for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g)) {
        // A signal keeps its segment number; a name out of view leaves its segment empty.
        int number = g->name_segment;
        // The origin is set before opening and reset after closing, so it applies only around this
        // name's segment.
        gk_set_segment_origin(0.5, n - g->row);
        open_segment(&number);
        g->name_segment = static_cast<int16_t>(number);
        if (band_shown(g, n)) {
            gk_set_text_size(1, 0.9, 0.3, 0);
            gk_text(0.5, n - g->row, g->name.c_str());
        }
        gk_close_segment();
        gk_set_segment_origin(0, 0);
    }
}

void se_draw_waveforms(bool recompute) {
    SeEditor& e = se_editor();
    if (recompute) se_set_windows();
    const Stimuli* s = current();
    begin_area(SE_AREA_WAVES);
    // The area was cleared under the overlays: their exclusive-or images are dropped, not
    // undone.
    for (int* overlay : {&e.seg.grid, &e.seg.time_display, &e.seg.distribution})
        if (*overlay > 0) {
            open_segment(overlay);
            gk_close_segment();
        }
    open_segment(&e.seg.waves);
    if (s) {
        double n = se_scroll_range(s);
        for (StimuliSignal* g = se_first_signal(s); g; g = se_next_signal(g)) {
            // Hidden signals and bands wholly outside the row window draw nothing.
            if (g->hidden || !band_shown(g, n)) continue;
            double base = n - g->row;
            draw_pieces(se_waveform_pieces(g, s->header.time_start, s->header.time_end, base), base);
        }
    }
    gk_close_segment();
    // The overlays emptied above are drawn again over the new waveforms.
    if (e.grid) se_draw_grid();
    if (e.time_display && e.time_display_hook) e.time_display_hook();
}

void se_overlay_remove(int* segment) {
    if (*segment <= 0) return;
    // The waves area's transformation is selected before the image is hidden and the segment
    // reopened.
    gk_select_transformation(SE_AREA_WAVES);
    // Hiding draws the exclusive-or image once more, which takes it away; the number stays
    // in use with an empty segment.
    gk_set_visibility(*segment, 0);
    open_segment(segment);
    gk_close_segment();
}

void se_overlay_open(int* segment) {
    se_overlay_remove(segment);
    gk_select_transformation(SE_AREA_WAVES);
    ink();
    open_segment(segment);
    // The mode is set right after opening, before the caller draws into the segment.
    gk_set_segment_mode(*segment, 2);
}

void se_hide_grid() { se_overlay_remove(&se_editor().seg.grid); }

void se_draw_grid() {
    SeEditor& e = se_editor();
    const Stimuli* s = current();
    // The old grid is taken away first, so with the grid off or no stimuli the segment stays
    // empty.
    se_hide_grid();
    if (!s || !e.grid) return;
    const StimuliHeader& h = s->header;
    const NormalisationTransformation* t = gk_find_transformation(SE_AREA_WAVES, 0);
    const WorkstationDescription* ws = gk_state().current;
    // The viewport's width scaled by the workstation's x scale, or 0 when either is missing, is
    // passed on to se_grid_lines.
    double pixels = t && ws ? (t->viewport[2] - t->viewport[0]) * ws->scale_x : 0.0;
    std::vector<double> lines = se_grid_lines(h.grid_origin, h.grid_pitch, h.time_start, h.time_end, pixels);
    se_overlay_open(&e.seg.grid);
    if (!e.colour) gk_set_linetype(kDashed);
    // Each grid line is placed relative to the window in x and spans only the shown rows.
    for (double x : lines) line(x - h.time_start, h.row_first, x - h.time_start, h.row_last);
    gk_set_linetype(1);
    gk_close_segment();
}

void se_draw_views() {
    // The windows are computed once here, so each part below is drawn with false.
    se_set_windows();
    se_draw_scale(false);
    se_draw_overview(false);
    se_draw_waveforms(false);
    se_draw_marks(false);
    se_draw_scroll(false);
    se_draw_names(false);
}

void se_draw_drawing() {
    se_draw_views();
    se_draw_stimuli_name();
}

void se_make_current(Stimuli* stimuli) {
    SeEditor& e = se_editor();
    // A null stimuli changes nothing.
    if (!stimuli) return;
    // Names are deleted while the old stimuli is still current, because se_delete_names walks the
    // current stimuli's signals.
    if (e.current && e.current != stimuli) se_delete_names();
    e.current = stimuli;
    // The selected signal and transition belong to the old stimuli and are dropped.
    e.signal = nullptr;
    e.transition = nullptr;
    e.default_deviation = stimuli->header.default_deviation;
    e.default_value = stimuli->header.default_value;
    se_draw_drawing();
}
