// The laser plotter's drawing of one picture: lines with linetype and pen, stroke texts,
// filled outlines, circles, arcs and pad flashes, in picture units, onto an LpBitmap.
//
// Lines go from dot to dot along the longer axis; where the linetype's pattern is on the
// pen is put down: one dot, or a square of pen x pen dots around it. Filled shapes are
// closed outlines (circles and arcs as chords) traced with the pen and put on the fill
// list; the fill sets every dot whose centre lies between the first and second crossing of
// its row with the outlines on the list, the third and fourth, and so on (so an inner
// outline leaves a hole), then empties the list.
//
// Wide lines: while the line width w is below 1.0 (picture units) and above a dot, segments,
// circles and arcs become bands: outlines at h = (w - d) / 2 on either side of the line,
// filled at once; the pen's dot takes the band out to w.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manufacturing/laserplot/lp_bitmap.h"

struct StrokeFont;

struct LpPoint {
    double x;
    double y;
};

struct LpEdge {
    double x0, y0, x1, y1;     // dot units
};

struct LpPainter {
    LpPainter(LpBitmap* bitmap, const LpScale& scale);

    // Drawing state.
    int32_t linetype = 1;      // 1 solid, 2 dashed, 3 dotted, 4 dash-dotted; others solid
    int pen = 1;               // dots
    double w = 0.0;            // line width in picture units
    double height_x = 0.0, height_y = 0.01;        // character height vector
    double width_x = 0.01 * 0.5454545, width_y = 0.0;   // character width vector
    double spacing = 0.0;
    double expansion = 1.0;

    void set_linewidth(double value);
    void set_expansion(double value);
    void set_spacing(double value);
    void set_char_vectors(double hx, double hy, double wx, double wy);

    // Items.
    void polyline(const std::vector<LpPoint>& points);
    void polygon(const std::vector<LpPoint>& points);           // waits for the next fill
    void text(double x, double y, const char* text, int length, const StrokeFont* font);
    void circle(double cx, double cy, double r);
    void arc(double cx, double cy, double r, double start, double end);
    void arc_through(double x1, double y1, double x2, double y2, double x3, double y3);
    void round_pad(double x, double y, double outer, double inner);
    void oval_pad(double x, double y, double size_x, double size_y, double hole);
    void disc(double x, double y, double r);                    // waits for the next fill
    // Fills the outlines waiting on the fill list (none: nothing happens).
    void fill_waiting();

    // Dot-level drawing, in dot units (for tests).
    void line(LpPoint a, LpPoint b, bool patterned, bool with_end);
    void put_pen(int64_t x, int64_t y);
    size_t waiting_edges() const { return fill_list.size(); }

private:
    LpBitmap* b;
    LpScale sc;
    double limit;              // dot coordinates are clipped to -limit .. limit
    int64_t step = 0;          // linetype step counter, from 0 at each item
    std::vector<LpEdge> fill_list;

    bool wide() const;
    double band_half() const;
    LpPoint dot(double px, double py) const;
    // Outline points of circles and arcs, in picture units.
    void arc_points(double cx, double cy, double r, double start, double sweep, std::vector<LpPoint>* out,
                    bool with_end) const;
    // Traces a picture-unit path with the pen (closed: back to its start).
    void trace(const std::vector<LpPoint>& points, bool closed, bool patterned);
    // Traces a closed outline solid and puts it on the fill list.
    void outline(const std::vector<LpPoint>& points);
    void band(LpPoint a, LpPoint b, double h);
    void ring(double cx, double cy, double r_outer, double r_inner);
};
