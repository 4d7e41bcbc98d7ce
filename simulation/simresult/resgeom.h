// The timing diagram's geometry, without drawing: the rows, the mapping of times to x, the
// time axes, bus value texts, the choice of a picked transition and the windows that the
// commands set. Every function here is pure; resdiagram.h draws with them.
//
// The screen is 4095 units across. The diagram's times run from x 340 (the shown window's
// start) to x 3995 (its stop); the overview axis maps 0 .. the simulated span onto the same
// x range at y 300. Rows stand between the diagram's lower edge B and its top at y 2920.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double RES_X_LEFT = 340.0;
constexpr double RES_X_RIGHT = 3995.0;
constexpr double RES_X_WIDTH = 3655.0;
constexpr double RES_DIAGRAM_TOP = 2920.0;
constexpr double RES_OVERVIEW_Y = 300.0;
// Picks below this y are read on the overview scale, at or above it on the diagram's.
constexpr double RES_OVERVIEW_TOP = 600.0;

// ---- Rows ---------------------------------------------------------------------------------

struct ResLayout {
    int32_t bottom;   // the diagram's lower edge B
    int32_t pitch;    // the row pitch P (at least 1)
};
// The layout of n testpoints: without a user-set edge B is 2920 - 160 n - 80 below 14
// testpoints, else 600, and P is 80 up to 14 testpoints, else 2320 / (2n + 1); with the
// edge set by the user (held within RES_BOTTOM_LOWEST .. RES_BOTTOM_HIGHEST) P is the
// smaller of 80 and (2920 - B) / (2n + 1), and never below 1.
ResLayout resgeom_layout(int n, bool user_set, int32_t bottom);
// The base y of row k (1 at the top): 2920 - 2 P k.
int32_t resgeom_row_base(const ResLayout& l, int k);
// Whether row k is drawn: its base is not below the lower edge.
bool resgeom_row_shown(const ResLayout& l, int k);
// The row hit by a y: the first k from the top whose base <= y <= base + P, among the rows
// shown; 0 when none is.
int resgeom_row_at(const ResLayout& l, int n, double y);
// The size factor of the row names: the smaller of P / 33 and 1.33.
double resgeom_name_factor(int32_t pitch);
// The y of a value's level in a row: 1 at base + P, Z at base + P / 2, the others at base.
double resgeom_level_y(uint8_t value, double base, int32_t pitch);

// ---- Times and x --------------------------------------------------------------------------

// The x of a time of the shown window start .. stop.
double resgeom_x(double t, double start, double stop);
// The overview x of a time of 0 .. span.
double resgeom_overview_x(double t, double span);
// The x of a pick held within 340 .. 3995.
double resgeom_clamp_x(double x);
// The time of a picked x (clamped): below y 600 on the overview scale, t = (x - 340) / (3655
// / span); at 600 or above on the diagram scale, t = start + (x - 340) / (3655 / (stop -
// start)).
double resgeom_time_at(double x, double y, const double shown[2], double span);

// ---- Time axes -----------------------------------------------------------------------------

// The tick step of a range (ns): 1 below 50, else 10 ^ floor(log10(range / 50)).
int64_t resgeom_tick_step(double range);
// The label of a step: "%ld" and " ns"; from 1000 ns the step in thousands and " mms"; from
// 1,000,000 ns the step in millions and " ms".
std::string resgeom_step_label(int64_t step);

struct ResLine {
    double x1, y1, x2, y2;
};
// An arrow head: size s, tip (x, y), pointing in a direction.
enum ResArrowDirection : int { RES_RIGHT = 0, RES_UP = 1, RES_LEFT = 2, RES_DOWN = 3 };
struct ResArrow {
    double x, y, size;
    ResArrowDirection direction;
};
// The four points of an arrow head (tip, two base corners, tip again): 8 coordinates.
void resgeom_arrow_points(const ResArrow& a, float out[8]);

// What a time axis draws.
struct ResAxis {
    std::vector<ResLine> lines;      // base line, ticks, scale mark lines, in drawing order
    std::vector<ResArrow> arrows;    // the scale mark's two heads
    std::string label;               // the scale mark's label ("" without a scale mark)
    double label_x = 0, label_y = 0;
};
// The axis from x0 to x1 at height y for the times a .. b: with base_line its line from x0 to
// x1 first; a 25-unit tick up at x0; a tick at each multiple of the step after a (a cut to
// whole ns: a + step - a mod step) while its x is below x1, alternately drawn upwards and
// downwards; a 32-unit tick up at x1; with scale_mark, between the second and the third
// multiple (when the third lies before x1) two lines from 5 to 60 units below the axis, a
// line 40 below from the earlier tick to 20 past the later, heads of size 20 at both ticks
// pointing outwards, and the step's label at (later + 30, y - 65).
ResAxis resgeom_axis(double x0, double x1, double y, double a, double b, bool base_line, bool scale_mark);

// ---- Values --------------------------------------------------------------------------------

// The value text of a bus (bits[k] the value of bit k, ResValue): one character per group of
// four bits, the highest group first. Taking a group's bits from the lowest, an X bit first
// gives 'X', an N bit first 'N'; a group all Z gives 'Z'; otherwise its bits weighted 1, 2, 4,
// 8 (a Z among others counts as 1) give a hexadecimal digit.
std::string resgeom_bus_text(const std::vector<uint8_t>& bits);

// The transition a pick chooses among a row's transition times (in time order): of those
// inside start .. stop (both included), the last one before t and the first one at or
// after t; the nearer of the two, the later one when both are equally near. -1 when none
// lies inside.
int resgeom_pick_transition(const std::vector<double>& times, double start, double stop, double t);

// ---- Windows -------------------------------------------------------------------------------

// Makes a window at least 1 ns wide and puts it inside 0 .. span as a whole: a narrower one
// is widened from its start, then the window is shifted back inside (span is at least 1).
void resgeom_normalise(double w[2], double span);

// Reads a typed window "start, stop" (whole numbers, as "%ld, %ld" reads them). False when
// it does not hold two numbers.
bool resgeom_parse_window(const std::string& text, double* start, double* stop);
enum ResTypedWindow : int {
    RES_WINDOW_SET = 0,
    RES_WINDOW_ZERO = 1,    // equal values: "Not a zero window, please"
};
// A typed window: values below 0 become 0, above the span the span; a start above the stop
// exchanges them; a window that became narrower than 1 ns is normalised. out receives it.
ResTypedWindow resgeom_typed_window(double start, double stop, double span, double out[2]);
// A window picked by two x: both clamped and ordered; on the overview scale (overview true)
// a window of 1 ns or less is widened to 1 ns (start = span - 1 when its stop would pass the
// span): true; on the diagram scale of the shown window a window of 1 ns or less is refused
// (false, out unchanged).
bool resgeom_picked_window(double xa, double xb, bool overview, const double shown[2], double span, double out[2]);
// Pan: a window of the width starting at t, moved back to end at the span when it would
// pass it (and never before 0).
void resgeom_pan(double t, double width, double span, double out[2]);
// The percentage of the span that a window shows.
double resgeom_share(const double w[2], double span);

// Diagram bottom: the lower edge B for a picked y (at least 600, at most
// RES_BOTTOM_HIGHEST), and the dialogue lines under it: the larger of 2 and the whole part of
// (B / 4095 - 0.15) / the dialogue's line spacing (NDC), at most RES_DIALOGUE_MOST.
int32_t resgeom_bottom(double y);
int resgeom_dialogue_lines(int32_t bottom, double line_spacing);
