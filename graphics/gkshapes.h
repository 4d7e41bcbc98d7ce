// Small shapes drawn through the graphics kernel's polyline in the current line attributes,
// for the programs that draw lines and box outlines by their corner coordinates.
#pragma once

// A line from (x1, y1) to (x2, y2).
void gk_draw_line(double x1, double y1, double x2, double y2);
// The outline of the box with the corners (x1, y1) and (x2, y2): one closed polyline of five
// points.
void gk_draw_box_outline(double x1, double y1, double x2, double y2);
