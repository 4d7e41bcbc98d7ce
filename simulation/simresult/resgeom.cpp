// The timing diagram's geometry: rows, times and x, time axes, bus texts, picks, windows.
#include "simulation/simresult/resgeom.h"

#include <cctype>
#include <cmath>

#include "base/text.h"
#include "simulation/simresult/resdisplay.h"

namespace {

constexpr int32_t kFullPitch = 80;
constexpr int kFewRows = 14;

int32_t within(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---- Rows ---------------------------------------------------------------------------------

ResLayout resgeom_layout(int n, bool user_set, int32_t bottom) {
    // rows is 2n + 1 pitches: one row and one gap per testpoint, plus one more.
    ResLayout l{RES_BOTTOM_LOWEST, kFullPitch};
    int64_t rows = 2 * static_cast<int64_t>(n < 0 ? 0 : n) + 1;
    if (user_set) {
        l.bottom = within(bottom, RES_BOTTOM_LOWEST, RES_BOTTOM_HIGHEST);
        // Example: edge 1000 with 5 testpoints gives 1920 / 11 = 174, held at 80; with 40
        // testpoints it gives 1920 / 81 = 23.
        int64_t p = (static_cast<int64_t>(RES_DIAGRAM_TOP) - l.bottom) / rows;
        l.pitch = static_cast<int32_t>(p < kFullPitch ? p : kFullPitch);
    } else {
        // Three testpoints give B = 2920 - 480 - 80 = 2360. Exactly 14 keep B 600 and P 80, and
        // their lowest base 2920 - 2240 = 680 still fits. Twenty give P = 2320 / 41 = 56.
        if (n < kFewRows) l.bottom = static_cast<int32_t>(RES_DIAGRAM_TOP) - 160 * n - 80;
        if (n > kFewRows) l.pitch = static_cast<int32_t>((static_cast<int64_t>(RES_DIAGRAM_TOP) - 600) / rows);
    }
    // With many rows the quotient can be 0; the pitch is kept at 1.
    if (l.pitch < 1) l.pitch = 1;
    return l;
}

int32_t resgeom_row_base(const ResLayout& l, int k) {
    int64_t base = static_cast<int64_t>(RES_DIAGRAM_TOP) - 2 * static_cast<int64_t>(l.pitch) * k;
    // A huge k is held at INT32_MIN / 2 instead of leaving the int32 range.
    return base < INT32_MIN / 2 ? INT32_MIN / 2 : static_cast<int32_t>(base);
}

bool resgeom_row_shown(const ResLayout& l, int k) { return resgeom_row_base(l, k) >= l.bottom; }

int resgeom_row_at(const ResLayout& l, int n, double y) {
    // Rows go downwards from the top, so the search ends at the first row not shown.
    for (int k = 1; k <= n && resgeom_row_shown(l, k); ++k) {
        double base = resgeom_row_base(l, k);
        // The gap of P between a row's top and the next row's base hits no row.
        if (base <= y && y <= base + l.pitch) return k;
    }
    return 0;
}

double resgeom_name_factor(int32_t pitch) {
    // Pitch 33 gives 1.0; the full pitch 80 would give 2.42 and is held at 1.33.
    double f = pitch / 33.0;
    return f < 1.33 ? f : 1.33;
}

double resgeom_level_y(uint8_t value, double base, int32_t pitch) {
    // LOW, X, N and any other value lie on the base line.
    if (value == RES_HIGH) return base + pitch;
    if (value == RES_Z) return base + pitch / 2.0;
    return base;
}

// ---- Times and x --------------------------------------------------------------------------

double resgeom_x(double t, double start, double stop) {
    double width = stop - start;
    // A zero, negative or NaN width puts every time at the left edge instead of dividing by it.
    if (!(width > 0.0)) return RES_X_LEFT;
    return RES_X_LEFT + (t - start) * (RES_X_WIDTH / width);
}

double resgeom_overview_x(double t, double span) { return resgeom_x(t, 0.0, span); }

double resgeom_clamp_x(double x) { return x < RES_X_LEFT ? RES_X_LEFT : x > RES_X_RIGHT ? RES_X_RIGHT : x; }

double resgeom_time_at(double x, double y, const double shown[2], double span) {
    x = resgeom_clamp_x(x);
    if (y < RES_OVERVIEW_TOP) return (x - RES_X_LEFT) / (RES_X_WIDTH / span);
    return shown[0] + (x - RES_X_LEFT) / (RES_X_WIDTH / (shown[1] - shown[0]));
}

// ---- Time axes -----------------------------------------------------------------------------

int64_t resgeom_tick_step(double range) {
    if (!(range >= 50.0)) return 1;
    // Ranges beyond what a run can span keep the step within 64 bits.
    double e = std::floor(std::log10(range / 50.0));
    if (e > 17) e = 17;
    int64_t step = 1;
    for (int k = 0; k < static_cast<int>(e); ++k) step *= 10;
    // log10 of an exact power of ten may come out a hair low: check the next power.
    if (step * 10 <= range / 50.0 && step <= INT64_MAX / 100) step *= 10;
    return step;
}

std::string resgeom_step_label(int64_t step) {
    // 2,000,000 ns gives "2 ms", 5000 ns "5 mms" and 100 ns "100 ns"; the division cuts, so
    // 2,500,000 also gives "2 ms".
    if (step >= 1000000) return text_format("%ld %cs", static_cast<long>(step / 1000000), 'm');
    if (step >= 1000) return text_format("%ld mms", static_cast<long>(step / 1000));
    return text_format("%ld %cs", static_cast<long>(step), 'n');
}

void resgeom_arrow_points(const ResArrow& a, float out[8]) {
    double s = a.size;
    double c[4];
    switch (a.direction) {
    // The base corners stand s behind the tip on both sides; a right arrow's corners are at x - s.
    // RES_DOWN and any other direction take the default.
    case RES_RIGHT: c[0] = a.x - s, c[1] = a.y + s, c[2] = a.x - s, c[3] = a.y - s; break;
    case RES_UP: c[0] = a.x - s, c[1] = a.y - s, c[2] = a.x + s, c[3] = a.y - s; break;
    case RES_LEFT: c[0] = a.x + s, c[1] = a.y - s, c[2] = a.x + s, c[3] = a.y + s; break;
    default: c[0] = a.x + s, c[1] = a.y + s, c[2] = a.x - s, c[3] = a.y + s; break;
    }
    const double xy[8] = {a.x, a.y, c[0], c[1], c[2], c[3], a.x, a.y};
    for (int k = 0; k < 8; ++k) out[k] = static_cast<float>(xy[k]);
}

ResAxis resgeom_axis(double x0, double x1, double y, double a, double b, bool base_line, bool scale_mark) {
    ResAxis axis;
    if (base_line) axis.lines.push_back({x0, y, x1, y});
    axis.lines.push_back({x0, y, x0, y + 25});
    int64_t step = resgeom_tick_step(b - a);
    // An empty or reversed range gives scale 0, and then the tick loop does not run.
    double scale = (b - a) > 0.0 ? (x1 - x0) / (b - a) : 0.0;
    // The first multiple after a, a cut to whole ns.
    double whole = std::trunc(a);
    // Example: a = 123.7 with step 10 gives whole 123, fmod 3, first 130. a = 120 also gives 130,
    // so a tick never falls on a itself.
    double first = whole + static_cast<double>(step) - std::fmod(whole, static_cast<double>(step));
    std::vector<double> multiples;
    bool up = true;
    for (double m = first; scale > 0.0; m += static_cast<double>(step)) {
        double x = x0 + (m - a) * scale;
        if (!(x < x1)) break;
        multiples.push_back(x);
        // Both forms cover the same segment; only the drawing direction alternates.
        axis.lines.push_back(up ? ResLine{x, y, x, y + 25} : ResLine{x, y + 25, x, y});
        up = !up;
        // A range of many thousand steps cannot occur (the step grows with the range); keep
        // a damaged value from drawing without end.
        if (multiples.size() > 10000) break;
    }
    axis.lines.push_back({x1, y, x1, y + 32});
    if (scale_mark && multiples.size() >= 3) {
        double e = multiples[1], l = multiples[2];
        axis.lines.push_back({e, y - 5, e, y - 60});
        axis.lines.push_back({l, y - 5, l, y - 60});
        axis.lines.push_back({e, y - 40, l + 20, y - 40});
        axis.arrows.push_back({e, y - 40, 20, RES_LEFT});
        axis.arrows.push_back({l, y - 40, 20, RES_RIGHT});
        axis.label = resgeom_step_label(step);
        axis.label_x = l + 30;
        axis.label_y = y - 65;
    }
    return axis;
}

// ---- Values --------------------------------------------------------------------------------

std::string resgeom_bus_text(const std::vector<uint8_t>& bits) {
    std::string text;
    if (bits.empty()) return text;
    size_t highest = bits.size() - 1;
    // Groups run from the highest down. Example: bits 1,0,1,1,Z,1 (bit 0 first) give group 1 as Z
    // counted 1 plus 2 = '3', and group 0 as 1 + 4 + 8 = 'D', so the text is "3D".
    for (size_t g = highest / 4 + 1; g-- > 0;) {
        char c = 0;
        bool all_z = true;
        int digit = 0;
        for (size_t k = 0; k < 4; ++k) {
            size_t b = g * 4 + k;
            // The highest group may have fewer than four bits; the missing ones count as 0.
            if (b > highest) break;
            uint8_t v = bits[b];
            // Only the first X or N from the lowest bit decides the character.
            if (!c && (v == RES_X || v == RES_N)) c = v == RES_X ? 'X' : 'N';
            if (v != RES_Z) all_z = false;
            if (v == RES_HIGH || v == RES_Z) digit |= 1 << k;
        }
        if (!c) c = all_z ? 'Z' : "0123456789ABCDEF"[digit];
        text += c;
    }
    return text;
}

int resgeom_pick_transition(const std::vector<double>& times, double start, double stop, double t) {
    int before = -1, after = -1;
    for (size_t k = 0; k < times.size(); ++k) {
        double w = times[k];
        // Times outside the window are skipped without ending the scan, since times before start
        // precede those inside.
        if (w < start || w > stop) continue;
        if (w < t) {
            before = static_cast<int>(k);
        } else {
            after = static_cast<int>(k);
            break;
        }
    }
    if (before < 0) return after;
    if (after < 0) return before;
    // Example: times 10, 20, 40 with t 27 give before 20 and after 40; 7 < 13 picks index 1. Equal
    // distances fail the strict test and pick after.
    return t - times[static_cast<size_t>(before)] < times[static_cast<size_t>(after)] - t ? before : after;
}

// ---- Windows -------------------------------------------------------------------------------

void resgeom_normalise(double w[2], double span) {
    if (!std::isfinite(w[0])) w[0] = 0.0;
    // A bad start becomes 0 and a bad stop the start, so the width falls to the 1 ns minimum.
    if (!std::isfinite(w[1])) w[1] = w[0];
    double width = w[1] - w[0];
    if (!(width >= 1.0)) width = 1.0;
    if (width > span) width = span;
    double start = w[0] < 0.0 ? 0.0 : w[0];
    // Example with span 100: 95 .. 95.5 becomes 95 .. 96, and 120 .. 130 keeps its width 10 and
    // shifts to 90 .. 100.
    if (start + width > span) start = span - width;
    w[0] = start;
    w[1] = start + width;
}

bool resgeom_parse_window(const std::string& text, double* start, double* stop) {
    // "%ld, %ld": blanks before each number, the comma right behind the first.
    const char* p = text.c_str();
    double v[2];
    for (int k = 0; k < 2; ++k) {
        while (*p == ' ' || *p == '\t') ++p;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        double n = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            // Beyond any span: the value is clamped to the span afterwards anyway.
            if (n < 1e15) n = n * 10 + (*p - '0');
            ++p;
        }
        v[k] = negative ? -n : n;
        if (k == 0) {
            if (*p != ',') return false;
            ++p;
        }
    }
    *start = v[0];
    *stop = v[1];
    return true;
}

ResTypedWindow resgeom_typed_window(double start, double stop, double span, double out[2]) {
    // Equality is tested before clipping. -5, -3 pass, clip to 0, 0 and are widened to 0 .. 1;
    // 150, 200 with span 100 become 99 .. 100.
    if (start == stop) return RES_WINDOW_ZERO;
    auto clip = [span](double v) { return v < 0.0 ? 0.0 : v > span ? span : v; };
    start = clip(start);
    stop = clip(stop);
    if (start > stop) std::swap(start, stop);
    out[0] = start;
    out[1] = stop;
    resgeom_normalise(out, span);
    return RES_WINDOW_SET;
}

bool resgeom_picked_window(double xa, double xb, bool overview, const double shown[2], double span, double out[2]) {
    xa = resgeom_clamp_x(xa);
    xb = resgeom_clamp_x(xb);
    if (xa > xb) std::swap(xa, xb);
    // y 0 selects the overview scale in resgeom_time_at; 600 selects the shown window's scale.
    double y = overview ? 0.0 : RES_OVERVIEW_TOP;
    double start = resgeom_time_at(xa, y, shown, span);
    double stop = resgeom_time_at(xb, y, shown, span);
    if (overview) {
        // Example with span 1000: overview picks at x 340 and 341 give times 0 and about 0.27,
        // which are widened to 0 .. 1.
        if (stop - start <= 1.0) {
            stop = start + 1.0;
            if (stop > span) {
                start = span - 1.0;
                stop = span;
            }
        }
    } else if (stop - start <= 1.0) {
        return false;
    }
    out[0] = start;
    out[1] = stop;
    return true;
}

void resgeom_pan(double t, double width, double span, double out[2]) {
    out[0] = t;
    out[1] = t + width;
    if (out[1] > span) {
        out[1] = span;
        out[0] = span - width;
    }
    // A width above the span makes span - width negative; the start falls back to 0, leaving 0 ..
    // span.
    if (out[0] < 0.0) out[0] = 0.0;
}

double resgeom_share(const double w[2], double span) { return (w[1] - w[0]) * 100.0 / span; }

int32_t resgeom_bottom(double y) {
    // Picks below the overview line and NaN give the lowest edge; the cast cuts the fraction.
    if (!(y >= RES_OVERVIEW_TOP)) return RES_BOTTOM_LOWEST;
    if (y > RES_BOTTOM_HIGHEST) return RES_BOTTOM_HIGHEST;
    return static_cast<int32_t>(y);
}

int resgeom_dialogue_lines(int32_t bottom, double line_spacing) {
    // bottom / 4095 turns the edge into NDC. Example: bottom 2000 with spacing 0.03 gives (0.488 -
    // 0.15) / 0.03 = 11.28, so 11 lines. Bottom 600 gives a negative count, raised to 2, as is any
    // spacing of 0 or below.
    double lines = line_spacing > 0.0 ? std::floor((bottom / 4095.0 - 0.15) / line_spacing) : 0.0;
    if (!(lines >= RES_DIALOGUE_FEWEST)) return RES_DIALOGUE_FEWEST;
    if (lines > RES_DIALOGUE_MOST) return RES_DIALOGUE_MOST;
    return static_cast<int>(lines);
}
