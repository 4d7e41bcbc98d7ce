// Drawing the timing-diagram screen through the graphics kernel: the texts beside the
// command strip, the overview axis with the marks of the shown window, the diagram's frame,
// time axes and labels, and the testpoint rows (resgeom.h gives the geometry). The same
// drawing goes to the display and, while Save diagram writes one, to a picture file.
//
// Texts: a character is 24 units wide at size factor 1 (RES_CHAR_HEIGHT high, the rest its
// spacing), so right-aligned texts end where the geometry says.
#pragma once

#include <string>

#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resgeom.h"

// The width of a character at size factor 1.
constexpr double RES_CHAR_ADVANCE = 24.0;

// The text style of the diagram's texts at a size factor, in the foreground colour.
void resdiagram_text_style(double factor);
// A polyline of two points, and an arrow head, in the current line attributes.
void resdiagram_line(double x1, double y1, double x2, double y2);
void resdiagram_arrow(double x, double y, double size, ResArrowDirection direction);
// Slanted hatch lines over the box x0 .. x1, base .. base + height: each crosses `slant`
// units horizontally over the height (negative: slanting the other way), `gap` apart, cut
// off at the box's ends.
void resdiagram_hatch(double x0, double x1, double base, double height, double slant, double gap);
// Draws an axis as resgeom_axis gives it.
void resdiagram_axis(const ResAxis& axis);

// The texts "Simulated" and "time:" and the overview axis for 0 .. span with its "0" and
// span labels (the parts of the screen that the fault-coverage screen shares).
void resdiagram_draw_overview(double span);
// The whole timing-diagram screen of the display d of a result of the span (with the title
// "Timing diagram for: <design>"): the overview with the shown-window marks and, when d has
// testpoints, the frame, axes, labels and every row that fits. With segments each row's
// name goes into a segment of its own (the display), else it is drawn plainly (a picture).
void resdiagram_draw(const ResDisplay& d, double span, const std::string& design, bool segments);
// Deletes the name segments of the rows (before the screen is drawn again).
void resdiagram_forget_names(const ResDisplay& d);

// The layout of the rows of d as drawn.
ResLayout resdiagram_layout(const ResDisplay& d);
// Draws one row: its name and its waveform over the shown window.
void resdiagram_draw_row(ResTestpoint& t, const ResLayout& l, int k, const ResDisplay& d, bool segments);

// Marks a picked transition at time t of row k: a downward arrow head of size 16 whose tip
// is 8 units above the top of the row.
void resdiagram_mark_transition(const ResLayout& l, int k, double x);
// Marks a picked time on the overview axis: a vertical line from y 407 down to 316.
void resdiagram_mark_overview(double x);
