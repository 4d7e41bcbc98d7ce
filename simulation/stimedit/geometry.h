// Arithmetic of the stimuli editor's views: time and row windows and how picks, typed
// answers and zooms change them, the splitter, axis ticks, time labels and grid lines.
// Nothing here draws; the display and the input routine call these.
#pragma once

#include <string>
#include <vector>

struct SeSpan {
    double lo;
    double hi;
};

// ---- Time window --------------------------------------------------------------------------

// A time window kept inside 0 to the maximum time and at least 1 ns wide (the whole range
// when the maximum time is shorter); the ends are ordered first.
SeSpan se_fit_time_window(double start, double end, double max_time);

// A span moved, keeping its width, so that it lies inside lo..hi (a span wider than that
// range is cut to it).
SeSpan se_place_span(SeSpan span, double lo, double hi);

// A span of width w centred on c, then placed inside lo..hi.
SeSpan se_centre_span(double c, double w, double lo, double hi);

// The time window of a rubber-band zoom between two picked times: the times ordered, a span
// under 1 ns widened to 1 ns about its centre and the result placed inside lo..hi.
SeSpan se_zoom_times(double t1, double t2, double lo, double hi);

enum SeAnswer { SE_ANSWER_EMPTY, SE_ANSWER_NOT_NUMBER, SE_ANSWER_NEGATIVE, SE_ANSWER_SET };

// A typed answer to "Start time (ns) = " (ask_start) or "Stop time (ns) = ", read as
// "%f%*[ ,]%f". Two numbers set both ends: negatives become 0, values above the maximum
// time the maximum time, the smaller is the start, and ends less than 1 ns apart give
// stop = start + 1 (not beyond the maximum time). One number sets the end that was asked
// (above the maximum time: the maximum time; negative: SE_ANSWER_NEGATIVE), the ends are
// exchanged when the start lies after the stop. Every window set is at least 1 ns wide.
// A text that is not a number (or is infinite) gives SE_ANSWER_NOT_NUMBER, an empty one
// SE_ANSWER_EMPTY; *window changes only with SE_ANSWER_SET.
SeAnswer se_window_answer(const char* answer, bool ask_start, double max_time, SeSpan* window);

// A typed maximum time: SE_ANSWER_SET with a value above 0 that single precision holds,
// SE_ANSWER_NEGATIVE for a number not above 0, SE_ANSWER_NOT_NUMBER (also for a number
// beyond single precision) or SE_ANSWER_EMPTY.
SeAnswer se_max_time_answer(const char* answer, double* value);

// ---- Row window --------------------------------------------------------------------------

// Rows of a rubber band in the waveform area (y of the signal areas, bottom up): ordered,
// a span under 25 rows extended upwards to 25 from the lower pick, or downwards from top
// (the present window's top) when it would pass it; then kept inside 0..n.
SeSpan se_zoom_rows_waveform(double y1, double y2, double top, double n);
// Rows of a rubber band on the scroll strip, whose values a < b count from the top: a span
// under 25 rows is extended downwards to b = a + 25 (held at the strip's end); the row
// window is first = n - b, last = n - a.
SeSpan se_zoom_rows_scroll(double v1, double v2, double n);

// ---- Splitter ------------------------------------------------------------------------------

// The left edge of the signal-marks strip (NDC) at start-up, the strip's width and the
// right edge of the waveform area.
constexpr double SE_SPLIT_START = 0.1125;
constexpr double SE_MARKS_WIDTH = 0.01875;
constexpr double SE_WAVES_RIGHT = 0.825;
constexpr double SE_MIN_NAMES_WIDTH = 0.01;
constexpr double SE_MIN_WAVES_WIDTH = 0.1;

// The splitter moved by d (NDC): the names column keeps at least 0.01 and the waveform
// area at least SE_MIN_WAVES_WIDTH.
double se_move_split(double split, double d);

// The window of an axis whose time range t0..t1 fills inner_lo..inner_hi of a viewport
// running from outer_lo to outer_hi (NDC): the range widened in proportion.
SeSpan se_widen(double t0, double t1, double inner_lo, double inner_hi, double outer_lo, double outer_hi);

// ---- Axes and grid -------------------------------------------------------------------------

// Ticks of the overview axis: every multiple of 10^(floor(log10(max)) - 1) from one step on,
// below the maximum time.
std::vector<double> se_overview_ticks(double max_time);
// The step of the time-window scale's ticks: 10^e with e = floor(log10(end - start)) - 1,
// at least 0 (end above start).
double se_scale_step(double start, double end);
// Ticks of the time-window scale: every se_scale_step, the first at start + step - (start
// modulo step), then every step below the end.
std::vector<double> se_scale_ticks(double start, double end);
// A time as "%f" without trailing zeros and point ("1000", "12.5").
std::string se_time_label(double time);
// Times of the grid lines inside start..end: origin + k x pitch for every whole k. None for
// a pitch of 0 or less, or one under a pixel (pixels: the width of start..end in pixels).
std::vector<double> se_grid_lines(double origin, double pitch, double start, double end, double pixels);
