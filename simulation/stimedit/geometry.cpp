// Window arithmetic, typed window answers, row zooms, the splitter, ticks, labels and grid.
#include "simulation/stimedit/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "simulation/stimedit/stimuli.h"

namespace {

constexpr double kMinRows = SE_MIN_ROWS;

// Multiples of step from first on, below end; counted, so that a step lost in the
// magnitude of the times cannot stall the loop.
std::vector<double> steps_from(double first, double step, double end) {
    std::vector<double> out;
    // The negated tests also reject a NaN step, and a first time at or past the end yields no
    // ticks.
    if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(end) || first >= end) return out;
    double count = std::ceil((end - first) / step);
    // Caps the result at 100000 ticks; a NaN or infinite count also fails this test and yields
    // none.
    if (!(count < 100000.0)) return out;
    // The loop runs count + 1 times and the break drops any time at or past end. Example: first
    // 10, step 10, end 35 gives count 3 and the times 10, 20, 30.
    for (long i = 0; i < static_cast<long>(count) + 1; ++i) {
        double t = first + static_cast<double>(i) * step;
        if (t >= end) break;
        out.push_back(t);
    }
    return out;
}

}  // namespace

SeSpan se_fit_time_window(double start, double end, double max_time) {
    if (start > end) std::swap(start, end);
    // A maximum of 0 or less clamps both ends to 0, so the window is {0, 0}.
    double max = max_time > 0.0 ? max_time : 0.0;
    start = std::clamp(start, 0.0, max);
    end = std::clamp(end, 0.0, max);
    // A short window grows forward from the start, stopping at max. The start is then pulled back
    // to end minus the minimum width, but not below 0, so a window near max ends exactly at max.
    if (end - start < SE_MIN_TIME_WIDTH) {
        end = std::min(start + SE_MIN_TIME_WIDTH, max);
        start = std::max(0.0, end - SE_MIN_TIME_WIDTH);
    }
    return {start, end};
}

SeSpan se_place_span(SeSpan span, double lo, double hi) {
    if (span.lo > span.hi) std::swap(span.lo, span.hi);
    double width = span.hi - span.lo;
    // A span at least as wide as the range becomes the range itself.
    if (width >= hi - lo) return {lo, hi};
    // Each shift keeps the width. Only one of the two shifts can apply, because the width is less
    // than hi - lo.
    if (span.lo < lo) span = {lo, lo + width};
    if (span.hi > hi) span = {hi - width, hi};
    return span;
}

SeSpan se_centre_span(double c, double w, double lo, double hi) {
    return se_place_span({c - w / 2.0, c + w / 2.0}, lo, hi);
}

SeSpan se_zoom_times(double t1, double t2, double lo, double hi) {
    t1 = std::clamp(t1, lo, hi);
    t2 = std::clamp(t2, lo, hi);
    if (t1 > t2) std::swap(t1, t2);
    // A span too narrow to show is centred on the midpoint of the picks. se_place_span then moves
    // it back inside lo..hi.
    if (t2 - t1 < SE_MIN_TIME_WIDTH) return se_centre_span((t1 + t2) / 2.0, SE_MIN_TIME_WIDTH, lo, hi);
    return {t1, t2};
}

SeAnswer se_window_answer(const char* answer, bool ask_start, double max_time, SeSpan* window) {
    if (text_is_blank(answer ? answer : "", TEXT_BLANKS_SPACE_TAB)) return SE_ANSWER_EMPTY;
    // One number, or two apart by blanks and commas.
    const TextRealRules number{.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .size = TEXT_REAL_FLOAT, .finite = false};
    double first = 0.0, second = 0.0;
    size_t used = 0;
    int n = 0;
    // used receives the count of characters the first number took. The second number is only read
    // after at least one blank or comma.
    if (text_parse_real(answer, number, &first, &used) == TEXT_NUMBER_OK) {
        n = 1;
        const size_t apart = std::strspn(answer + used, " ,");
        if (apart > 0 && text_parse_real(answer + used + apart, number, &second) == TEXT_NUMBER_OK) n = 2;
    }
    // Both values are checked in single precision, and a non-finite one counts as not a number.
    const float a = static_cast<float>(first), b = static_cast<float>(second);
    if (n < 1 || !std::isfinite(a) || (n == 2 && !std::isfinite(b))) return SE_ANSWER_NOT_NUMBER;
    double max = max_time;
    if (n == 2) {
        double lo = std::clamp(static_cast<double>(a), 0.0, max);
        double hi = std::clamp(static_cast<double>(b), 0.0, max);
        if (lo > hi) std::swap(lo, hi);
        // Widening happens before se_fit_time_window, so a pair of equal picks still sets a
        // window.
        if (hi - lo < SE_MIN_TIME_WIDTH) hi = std::min(lo + SE_MIN_TIME_WIDTH, max);
        *window = se_fit_time_window(lo, hi, max);
        return SE_ANSWER_SET;
    }
    // A negative single answer returns before *window is touched.
    if (a < 0.0f) return SE_ANSWER_NEGATIVE;
    double value = std::min(static_cast<double>(a), max);
    SeSpan w = *window;
    if (ask_start) w.lo = value;
    else w.hi = value;
    *window = se_fit_time_window(w.lo, w.hi, max);
    return SE_ANSWER_SET;
}

SeAnswer se_max_time_answer(const char* answer, double* value) {
    if (text_is_blank(answer ? answer : "", TEXT_BLANKS_SPACE_TAB)) return SE_ANSWER_EMPTY;
    double v = 0.0;
    // The maximum time is kept in single precision: a number beyond its range is none.
    if (text_parse_real(answer, {.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .size = TEXT_REAL_FLOAT_RANGE}, &v) !=
        TEXT_NUMBER_OK)
        return SE_ANSWER_NOT_NUMBER;
    // The negated test also rejects NaN.
    if (!(v > 0.0)) return SE_ANSWER_NEGATIVE;
    *value = v;
    return SE_ANSWER_SET;
}

SeSpan se_zoom_rows_waveform(double y1, double y2, double top, double n) {
    if (y1 > y2) std::swap(y1, y2);
    // A band lower than the minimum grows up from the lower pick. When that passes top, it is held
    // at top and grows down from there.
    if (y2 - y1 < kMinRows) {
        y2 = y1 + kMinRows;
        if (y2 > top) {
            y2 = top;
            y1 = top - kMinRows;
        }
    }
    return se_place_span({y1, y2}, 0.0, n);
}

SeSpan se_zoom_rows_scroll(double v1, double v2, double n) {
    double a = std::min(v1, v2), b = std::max(v1, v2);
    if (b - a < kMinRows) {
        b = a + kMinRows;
        if (b > n) {
            b = n;
            a = std::max(0.0, n - kMinRows);
        }
    }
    // Strip values count from the top, so they are mirrored into rows. Example: n 100, a 10, b 40
    // gives rows 60..90.
    SeSpan rows = se_place_span({n - b, n - a}, 0.0, n);
    return rows;
}

double se_move_split(double split, double d) {
    double s = split + d;
    double most = SE_WAVES_RIGHT - SE_MARKS_WIDTH - SE_MIN_WAVES_WIDTH;
    if (s > most) s = most;
    // The lower bound is applied last, so it wins if the two bounds cross.
    if (s < SE_MIN_NAMES_WIDTH) s = SE_MIN_NAMES_WIDTH;
    return s;
}

SeSpan se_widen(double t0, double t1, double inner_lo, double inner_hi, double outer_lo, double outer_hi) {
    // per_ndc is the time covered by one NDC unit of the inner span. Example: 0..100 on 0.2..0.8
    // inside 0..1 gives per_ndc 166.7 and a window of -33.3..133.3.
    double per_ndc = (t1 - t0) / (inner_hi - inner_lo);
    return {t0 - (inner_lo - outer_lo) * per_ndc, t1 + (outer_hi - inner_hi) * per_ndc};
}

std::vector<double> se_overview_ticks(double max_time) {
    if (!(max_time > 0.0) || !std::isfinite(max_time)) return {};
    // Example: a maximum of 350 gives floor(2.54) - 1 = 1, a step of 10 and ticks 10 through 340.
    double step = std::pow(10.0, std::floor(std::log10(max_time)) - 1.0);
    return steps_from(step, step, max_time);
}

double se_scale_step(double start, double end) {
    // The exponent is held at 0 or more, so spans under 100 get a step of 1.
    double exponent = std::max(0.0, std::floor(std::log10(end - start)) - 1.0);
    return std::pow(10.0, exponent);
}

std::vector<double> se_scale_ticks(double start, double end) {
    if (!(end > start) || !std::isfinite(end - start)) return {};
    double step = se_scale_step(start, end);
    // Example: start 25, step 10 gives a first tick at 30. When start is itself a multiple of the
    // step, the first tick lies one step after it.
    return steps_from(start + step - std::fmod(start, step), step, end);
}

std::string se_time_label(double time) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", time);
    std::string s = text;
    // Trailing zeros are trimmed only when "%f" wrote a point. Example: "12.500000" becomes "12.5"
    // and "1000.000000" becomes "1000".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::vector<double> se_grid_lines(double origin, double pitch, double start, double end, double pixels) {
    std::vector<double> out;
    if (!(pitch > 0.0) || !(end > start) || !std::isfinite(origin) || !std::isfinite(pitch)) return out;
    // Lines less than one pixel apart are left out altogether.
    if (pitch / (end - start) * pixels < 1.0) return out;
    // k0 and k1 are the first and last whole multiples inside the range. Example: origin 0, pitch
    // 5 on 12..27 gives k 3 to 5, so lines at 15, 20 and 25.
    double k0 = std::ceil((start - origin) / pitch), k1 = std::floor((end - origin) / pitch);
    if (!(k1 >= k0) || k1 - k0 > 100000.0) return out;
    for (double k = k0; k <= k1; k += 1.0) out.push_back(origin + k * pitch);
    return out;
}
