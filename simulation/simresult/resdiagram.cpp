// Drawing the timing-diagram screen: overview, frame, axes, labels and rows.
#include "simulation/simresult/resdiagram.h"

#include <cstdint>

#include "base/text.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/gkshapes.h"
#include "simulation/simresult/resscreen.h"
#include "simulation/simresult/reswave.h"

namespace {

constexpr int kSolid = 1;
constexpr int kDashed = 3;
constexpr double kTextFactor = 1.5;

// Sets foreground line and fill colour with solid lines, the state that each drawing routine here
// starts from.
void ink() {
    gk_set_line_colour(RES_FOREGROUND);
    gk_set_fill_colour(RES_FOREGROUND);
    gk_set_linetype(kSolid);
}

void outline(double x1, double y1, double x2, double y2) { gk_draw_box_outline(x1, y1, x2, y2); }

// A character is 24 units times the factor wide, so "100" at factor 1.5 is 108 units.
double text_width(const std::string& text, double factor) { return text.size() * RES_CHAR_ADVANCE * factor; }

// A text ending at x.
void text_ending(double x, double y, const std::string& text, double factor) {
    gk_text(x - text_width(text, factor), y, text.c_str());
}

}  // namespace

void resdiagram_hatch(double x0, double x1, double base, double height, double slant, double gap) {
    double run = slant < 0 ? -slant : slant;
    // Lines start run units left of x0 and go on to run units past x1, so slanted lines that enter
    // the box through its top or bottom are drawn too.
    for (double u = x0 - run + gap; u < x1 + run; u += gap) {
        // The line from (u, base) to (u + slant, base + height), as s runs from 0 to 1.
        double s0 = 0.0, s1 = 1.0;
        // at0 and at1 are the values of s where the line crosses x0 and x1, and s is cut to their
        // overlap with 0 .. 1. Example: x0 0, x1 100, slant 30, u -15 gives at0 0.5, so the line
        // runs from (0, base + height/2) to (15, base + height).
        double at0 = (x0 - u) / slant, at1 = (x1 - u) / slant;
        if (at0 > at1) std::swap(at0, at1);
        if (at0 > s0) s0 = at0;
        if (at1 < s1) s1 = at1;
        // Lines wholly outside the box are skipped.
        if (!(s0 < s1)) continue;
        resdiagram_line(u + slant * s0, base + height * s0, u + slant * s1, base + height * s1);
    }
}

namespace {

// One span of a single-signal row, from x0 to x1, by its value.
void draw_span(uint8_t value, double x0, double x1, double base, int32_t pitch) {
    double top = base + pitch;
    bool colour = resscreen_colour();
    double width = x1 - x0;
    switch (value) {
    case RES_LOW:
    case RES_HIGH: {
        double y = resgeom_level_y(value, base, pitch);
        resdiagram_line(x0, y, x1, y);
        break;
    }
    // Z is a dashed line through the middle of the row, over a filled box on a colour screen.
    case RES_Z:
        if (colour) gk_fill_box(x0, base, x1, top);
        gk_set_linetype(kDashed);
        resdiagram_line(x0, base + pitch / 2.0, x1, base + pitch / 2.0);
        gk_set_linetype(kSolid);
        break;
    case RES_X:
        if (colour) gk_fill_box(x0, base, x1, top);
        outline(x0, base, x1, top);
        // On a monochrome screen X is marked by four horizontal lines. They are drawn only when a
        // fifth of the row is more than 1 unit high and the span is wider than 10 units.
        if (!colour && pitch / 5.0 > 1.0 && width > 10.0) {
            for (int k = 1; k < 5; ++k) resdiagram_line(x0, top - k * pitch / 5.0, x1, top - k * pitch / 5.0);
        }
        break;
    default:
        // Any other value is a box. On a monochrome screen it is hatched when wider than 24 units,
        // with gap 15 below a width of 80 and 30 from there.
        if (colour) gk_fill_box(x0, base, x1, top);
        outline(x0, base, x1, top);
        if (!colour && width > 24.0) resdiagram_hatch(x0, x1, base, pitch, 30.0, width < 80.0 ? 15.0 : 30.0);
        break;
    }
}

void draw_signal_row(const ResTestpoint& t, const ResDisplay& d, double base, int32_t pitch) {
    const double start = d.shown[0], stop = d.shown[1];
    // The row starts at the left edge with the value held at the window's start, so a level set
    // before the window still shows.
    uint8_t value = reswave_value_before(t, start);
    double x = RES_X_LEFT;
    for (auto* w = ring_first_as<ResWave>(t.waves); w; w = ring_first_as<ResWave>(w)) {
        if (w->time < start) continue;
        // The loop stops at the first change after the window, which relies on the changes being
        // in time order.
        if (w->time > stop) break;
        double at = resgeom_x(w->time, start, stop);
        draw_span(value, x, at, base, pitch);
        // A change to X gets no edge, since the X box's own outline marks it.
        if (w->new_value != RES_X)
            resdiagram_line(at, resgeom_level_y(value, base, pitch), at, resgeom_level_y(w->new_value, base, pitch));
        value = w->new_value;
        x = at;
    }
    // The last value runs on to the right edge.
    draw_span(value, x, RES_X_RIGHT, base, pitch);
}

void draw_bus_span(const std::string& text, double x0, double x1, double base, int32_t pitch, double factor) {
    outline(x0, base, x1, base + pitch);
    // The text is centred only when it fits in the span; a narrower span shows just its outline.
    double free = (x1 - x0) - text_width(text, factor);
    if (!text.empty() && free > 0.0) gk_text(x0 + free / 2.0, base + 0.1 * pitch, text.c_str());
}

void draw_bus_row(const ResTestpoint& t, const ResDisplay& d, double base, int32_t pitch, double factor) {
    const double start = d.shown[0], stop = d.shown[1];
    std::string text = reswave_text_before(t, start);
    double x = RES_X_LEFT;
    resdiagram_text_style(factor);
    for (auto* w = ring_first_as<ResWave>(t.waves); w; w = ring_first_as<ResWave>(w)) {
        if (w->time < start) continue;
        if (w->time > stop) break;
        double at = resgeom_x(w->time, start, stop);
        draw_bus_span(text, x, at, base, pitch, factor);
        text = w->text;
        x = at;
    }
    draw_bus_span(text, x, RES_X_RIGHT, base, pitch, factor);
}

}  // namespace

void resdiagram_text_style(double factor) {
    double height = RES_CHAR_HEIGHT * factor;
    gk_select_transformation(RES_VIEW);
    gk_set_text_precision(1);
    // The spacing makes each character advance exactly RES_CHAR_ADVANCE * factor whatever its
    // height. text_width and the right-aligned texts rely on this.
    gk_set_text_size(height, 1.0, RES_CHAR_ADVANCE * factor - height * FONT_WIDTH_RATIO, 0);
    gk_set_text_colour(RES_FOREGROUND);
}

void resdiagram_line(double x1, double y1, double x2, double y2) { gk_draw_line(x1, y1, x2, y2); }

void resdiagram_arrow(double x, double y, double size, ResArrowDirection direction) {
    float xy[8];
    resgeom_arrow_points(ResArrow{x, y, size, direction}, xy);
    gk_polyline(4, xy);
}

void resdiagram_axis(const ResAxis& axis) {
    for (const ResLine& l : axis.lines) resdiagram_line(l.x1, l.y1, l.x2, l.y2);
    for (const ResArrow& a : axis.arrows) resdiagram_arrow(a.x, a.y, a.size, a.direction);
    if (!axis.label.empty()) {
        resdiagram_text_style(kTextFactor);
        gk_text(axis.label_x, axis.label_y, axis.label.c_str());
    }
}

void resdiagram_draw_overview(double span) {
    gk_select_transformation(RES_VIEW);
    ink();
    resdiagram_text_style(1.33);
    gk_text(5, 300, "Simulated");
    gk_text(5, 234, "time:");
    resdiagram_axis(resgeom_axis(RES_X_LEFT, RES_X_RIGHT, RES_OVERVIEW_Y, 0.0, span, true, true));
    resdiagram_text_style(kTextFactor);
    gk_text(332, 230, "0");
    text_ending(RES_X_RIGHT, 230, text_format("%ld", static_cast<long>(span)), kTextFactor);
}

ResLayout resdiagram_layout(const ResDisplay& d) {
    return resgeom_layout(resdisplay_testpoint_count(d), d.layout_set != 0, d.bottom);
}

void resdiagram_forget_names(const ResDisplay& d) {
    ring_for_each<ResTestpoint>(d.testpoints, [](ResTestpoint* t) {
        // The segment is deleted only when it still exists. Setting the number to 0 keeps the next
        // resdiagram_draw_row from deleting that number again.
        if (t->segment > 0 && gk_segment_exists(t->segment)) gk_delete_segment(t->segment);
        t->segment = 0;
    });
}

void resdiagram_draw_row(ResTestpoint& t, const ResLayout& l, int k, const ResDisplay& d, bool segments) {
    double base = resgeom_row_base(l, k);
    double factor = resgeom_name_factor(l.pitch);
    gk_select_transformation(RES_VIEW);
    ink();
    resdiagram_text_style(factor);
    // The name is right-aligned one character's width left of the diagram's edge, so a 5-letter
    // name at factor 1 starts 144 units left of it.
    double x = RES_X_LEFT - (t.name.size() + 1) * RES_CHAR_ADVANCE * factor;
    if (segments) {
        if (t.segment > 0 && gk_segment_exists(t.segment)) gk_delete_segment(t.segment);
        t.segment = gk_new_segment_number();
        // If the segment cannot be opened, the name is not drawn on the display at all.
        if (t.segment > 0 && gk_create_segment(t.segment)) {
            gk_text(x, base, t.name.c_str());
            gk_close_segment();
        }
    } else {
        gk_text(x, base, t.name.c_str());
    }
    if (t.bus) {
        draw_bus_row(t, d, base, l.pitch, factor);
    } else {
        draw_signal_row(t, d, base, l.pitch);
    }
}

void resdiagram_draw(const ResDisplay& d, double span, const std::string& design, bool segments) {
    resdiagram_draw_overview(span);
    // Marks the shown window on the overview. The start's arrow head points right and the stop's
    // points left, both on a line from y 407 to 316.
    for (int k = 0; k < 2; ++k) {
        double x = resgeom_overview_x(d.shown[k], span);
        resdiagram_line(x, 407, x, 316);
        resdiagram_arrow(x, 374, 33, k == 0 ? RES_RIGHT : RES_LEFT);
    }
    resdiagram_text_style(kTextFactor);
    gk_text(1487, 2965, ("Timing diagram for: " + design).c_str());
    int n = resdisplay_testpoint_count(d);
    // With no testpoints, only the overview and the title are drawn.
    if (n == 0) return;
    ResLayout l = resdiagram_layout(d);
    outline(RES_X_LEFT, l.bottom, RES_X_RIGHT, RES_DIAGRAM_TOP);
    resdiagram_axis(resgeom_axis(RES_X_LEFT, RES_X_RIGHT, l.bottom, d.shown[0], d.shown[1], false, true));
    resdiagram_axis(resgeom_axis(RES_X_LEFT, RES_X_RIGHT, RES_DIAGRAM_TOP, d.shown[0], d.shown[1], false, false));
    resdiagram_text_style(kTextFactor);
    gk_text(RES_X_LEFT, 2965, text_format("%ld", static_cast<long>(d.shown[0])).c_str());
    text_ending(RES_X_RIGHT, 2965, text_format("%ld", static_cast<long>(d.shown[1])), kTextFactor);
    int k = 1;
    // Rows are numbered from 1 and drawn in list order until resgeom_row_shown says row k no
    // longer fits.
    for (auto* t = ring_first_as<ResTestpoint>(d.testpoints); t && resgeom_row_shown(l, k);
         t = ring_first_as<ResTestpoint>(t), ++k)
        resdiagram_draw_row(*t, l, k, d, segments);
}

void resdiagram_mark_transition(const ResLayout& l, int k, double x) {
    gk_select_transformation(RES_VIEW);
    ink();
    // The arrow tip sits 8 units above the top of row k, which is base + pitch.
    resdiagram_arrow(x, resgeom_row_base(l, k) + l.pitch + 8, 16, RES_DOWN);
}

void resdiagram_mark_overview(double x) {
    gk_select_transformation(RES_VIEW);
    ink();
    resdiagram_line(x, 407, x, 316);
}
