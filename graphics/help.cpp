// Help page viewer (see help.h).

#include "graphics/help.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/elog.h"
#include "base/lgn.h"
#include "base/text.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "graphics/pfread.h"
#include "platform/files.h"

namespace {

// One state is shared by every viewer call: the remembered program and directory, and the page
// segment. Its segment starts at 0, which means no segment number has been taken yet.
HelpState g_help;

constexpr double kPi = 3.14159265358979323846;
// Arcs are drawn as chords of at most this angle (radians), one chord per step.
constexpr double kArcStep = 0.1745329;   // 10 degrees
// Page counting and page-by-page showing both stop at this page number.
constexpr int kMaxPages = 99;

// Text size as the page's items 31, 32 and 34 give it.
struct TextState {
    double height = 0.02, width = 0.0109091, angle = 0, expansion = 1, spacing = 0;
    // The factor is the wanted width over the font's own width at this height, times the
    // expansion. For height 0.02, width 0.02 * FONT_WIDTH_RATIO and expansion 1, the factor is 1.
    // A height of 0 or less uses factor 1, which avoids dividing by zero. The angle is rounded to
    // whole degrees.
    void apply() const {
        double factor = height > 0 ? width / (height * FONT_WIDTH_RATIO) * expansion : 1;
        gk_set_text_size(height, factor, spacing, static_cast<int>(std::lround(angle)));
    }
};

// Reading stops at the first real that fails, so v may be partly filled; callers use v only when
// this returns true.
bool read_reals(PictureReader* r, double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!pfr_real(r, &v[i])) return false;
    return true;
}

// n points after their count; false (nothing to draw) when the item does not hold them.
bool read_point_list(PictureReader* r, std::vector<float>* xy) {
    int32_t n;
    // The count must be at least 1, and pfr_count_fits must accept n pairs before 2n floats are
    // allocated.
    if (!pfr_integer(r, &n) || n < 1 || !pfr_count_fits(r, n, 2)) return false;
    xy->assign(2 * static_cast<size_t>(n), 0.0f);
    return pfr_points(r, n, xy->data()) == 1;
}

// At least two points (four floats) are needed; a single point draws nothing.
void polyline(const std::vector<float>& xy) {
    if (xy.size() >= 4) gk_polyline(static_cast<int>(xy.size() / 2), xy.data());
}

void draw_arc(double cx, double cy, double r, double a0, double a1, double line_width) {
    // A page is outside input: values that are no numbers draw nothing.
    for (double v : {cx, cy, r, a0, a1, line_width})
        if (!std::isfinite(v)) return;
    // A positive r sweeps counter-clockwise and a negative r sweeps clockwise, in both cases with
    // radius |r|. For example, r = 1, a0 = 6, a1 = 1 gives a sweep of -5 + 2π ≈ 1.283. For r = -1,
    // a0 = 1, a1 = 6, the sweep is 5 - 2π ≈ -1.283. Equal angles give a sweep of 0.
    double radius = std::fabs(r);
    double sweep;
    if (r >= 0) {
        sweep = a1 - a0;
        if (sweep < 0) sweep += 2 * kPi;
    } else {
        sweep = a1 - a0;
        if (sweep > 0) sweep -= 2 * kPi;
    }
    // Finite but huge angles can still subtract to an infinite sweep, for example 1e308 -
    // (-1e308).
    if (!std::isfinite(sweep)) return;
    // More than one turn draws nothing new: the line stops after a full circle, while the
    // end strokes stay at a0 and a0 + sweep.
    double drawn = std::fabs(sweep) > 2 * kPi ? std::copysign(2 * kPi, sweep) : sweep;
    // For a quarter turn, 1.5708 / 0.1745329 ≈ 9.00002 gives 9 chords and 10 points. A zero sweep
    // still gives one step, that is two equal points.
    int steps = static_cast<int>(std::fabs(drawn) / kArcStep);
    if (steps < 1) steps = 1;
    std::vector<float> xy;
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + drawn * i / steps;
        xy.push_back(static_cast<float>(cx + radius * std::cos(a)));
        xy.push_back(static_cast<float>(cy + radius * std::sin(a)));
    }
    polyline(xy);
    // Short radial strokes at both ends, as wide as the line.
    double h = line_width / 2;
    // With a line width of 0, no end strokes are drawn.
    if (h <= 0) return;
    for (double a : {a0, a0 + sweep}) {
        const float stroke[4] = {static_cast<float>(cx + (radius - h) * std::cos(a)),
                                 static_cast<float>(cy + (radius - h) * std::sin(a)),
                                 static_cast<float>(cx + (radius + h) * std::cos(a)),
                                 static_cast<float>(cy + (radius + h) * std::sin(a))};
        gk_polyline(2, stroke);
    }
}

void draw_oval_pad(double x, double y, double xs, double ys, double hole) {
    std::vector<float> xy;
    auto put = [&](double px, double py) {
        xy.push_back(static_cast<float>(px));
        xy.push_back(static_cast<float>(py));
    };
    // A negative size on either axis gives a rectangle of |xs| by |ys|.
    if (xs < 0 || ys < 0) {
        double hx = std::fabs(xs) / 2, hy = std::fabs(ys) / 2;
        put(x - hx, y - hy);
        put(x + hx, y - hy);
        put(x + hx, y + hy);
        put(x - hx, y + hy);
    } else {
        // Two semicircular ends of the shorter size around the core along the longer axis.
        bool wide = xs >= ys;
        double s = wide ? ys : xs;
        double core = ((wide ? xs : ys) - s) / 2;
        double radius = s / 2;
        constexpr int kSteps = 8;
        for (int end = 0; end < 2; ++end) {
            double base = (wide ? -kPi / 2 : 0) + end * kPi;
            double ox = wide ? (end == 0 ? core : -core) : 0;
            double oy = wide ? 0 : (end == 0 ? core : -core);
            for (int i = 0; i <= kSteps; ++i) {
                double a = base + kPi * i / kSteps;
                put(x + ox + radius * std::cos(a), y + oy + radius * std::sin(a));
            }
        }
    }
    gk_fill_area(static_cast<int>(xy.size() / 2), xy.data(), 1);
    // The hole circle is drawn after the pad has been filled, so it lies over it.
    if (hole > 0) gk_fill_circle(x, y, hole, 0, 0);
}

// Items are read until the reader has no more or until item 0. Each case reads its own operands
// and draws only when every read succeeds. Text size and line width start from their defaults for
// each page. The line width is kept because arcs use it for their end strokes.
void draw_items(PictureReader* r) {
    TextState text;
    double line_width = 0;
    int32_t item;
    std::vector<float> xy;
    double v[6];
    while (pfr_next_item(r, &item)) {
        switch (item) {
        case 0:
            return;
        case 11:
            if (read_point_list(r, &xy)) polyline(xy);
            break;
        case 13: {
            int32_t length;
            char s[PFR_TEXT_MAX + 1];
            // The text is two reals for the position, an integer length, and then that many
            // characters into a buffer of PFR_TEXT_MAX + 1.
            if (read_reals(r, v, 2) && pfr_integer(r, &length) && pfr_text(r, length, s, sizeof s))
                gk_text(v[0], v[1], s);
            break;
        }
        case 14:
        case 403:
            // A filled area needs at least three points (six floats).
            if (read_point_list(r, &xy) && xy.size() >= 6) gk_fill_area(static_cast<int>(xy.size() / 2), xy.data(), 1);
            break;
        case 22: {
            int32_t type;
            if (pfr_integer(r, &type)) gk_set_linetype(type);
            break;
        }
        case 23:
            // A negative width is ignored, so the previous width stays in force for lines and
            // arcs.
            if (read_reals(r, v, 1) && v[0] >= 0) {
                line_width = v[0];
                gk_set_linewidth(v[0]);
            }
            break;
        case 30: {
            int32_t font, precision;
            if (pfr_integer(r, &font) && pfr_integer(r, &precision)) {
                gk_select_font(font);
                gk_set_text_precision(precision);
            }
            break;
        }
        case 31:
            if (read_reals(r, v, 1)) {
                text.expansion = v[0];
                text.apply();
            }
            break;
        case 32:
            if (read_reals(r, v, 1)) {
                text.spacing = v[0];
                text.apply();
            }
            break;
        case 34:
            if (read_reals(r, v, 4)) {
                // The first pair is the height vector and the second the width vector. The text
                // angle follows the width vector, folded into [0, 360). Example: a width vector of
                // (0, -0.011) gives -90, which becomes 270.
                text.height = std::hypot(v[0], v[1]);
                text.width = std::hypot(v[2], v[3]);
                text.angle = std::atan2(v[3], v[2]) * 180 / kPi;
                if (text.angle < 0) text.angle += 360;
                text.apply();
            }
            break;
        case 300:
        case 402:
            // Only a positive radius draws.
            if (read_reals(r, v, 3) && v[2] > 0) gk_fill_circle(v[0], v[1], v[2], 0, 1);
            break;
        case 301:
            if (read_reals(r, v, 5)) draw_arc(v[0], v[1], v[2], v[3], v[4], line_width);
            break;
        case 400:
            if (read_reals(r, v, 4) && v[2] > 0) {
                // A round pad of radius v[2], with the hole of radius v[3] drawn over it when v[3]
                // is positive.
                gk_fill_circle(v[0], v[1], v[2], 0, 1);
                if (v[3] > 0) gk_fill_circle(v[0], v[1], v[3], 0, 0);
            }
            break;
        case 401:
            if (read_reals(r, v, 5)) draw_oval_pad(v[0], v[1], v[2], v[3], v[4]);
            break;
        default:
            break;   // 72, 61, 81, 82 and the rest: nothing to draw
        }
    }
}

// Pages are counted from 1 while their files exist. The first missing number ends the count, so
// later pages are not offered.
int count_pages(const char* program, const char* topic) {
    int pages = 0;
    char name[320];
    while (pages < kMaxPages) {
        help_page_name(name, sizeof name, program, topic, pages + 1);
        if (!plat_exists(name)) break;
        ++pages;
    }
    return pages;
}

}  // namespace

HelpState& help_state() { return g_help; }

void help_reset_for_tests() {
    // The segment is deleted before the reset, because the cleared state no longer holds its
    // number.
    if (g_help.segment > 0) gk_delete_segment(g_help.segment);
    g_help = HelpState{};
}

void help_page_name(char* out, size_t cap, const char* program, const char* topic, int k) {
    // The directory is resolved again only when the program changes or while the directory is
    // still empty. A null program or topic counts as empty. A program name longer than the stored
    // copy never compares equal, so it is resolved on every call.
    if (std::strcmp(g_help.program, program ? program : "") != 0 || g_help.directory[0] == '\0') {
        std::snprintf(g_help.program, sizeof g_help.program, "%s", program ? program : "");
        char logical[80];
        std::snprintf(logical, sizeof logical, "%s_doc", g_help.program);
        lgn_resolve(g_help.directory, sizeof g_help.directory, logical, 0);
    }
    // Example: directory "/doc/plot/", topic "Axes", k = 3 gives "/doc/plot/axes.p3". The whole
    // name, directory included, is lower-cased.
    std::snprintf(out, cap, "%s%s.p%d", g_help.directory, topic ? topic : "", k);
    text_lower(out);
}

int help_draw_page(const char* file) {
    PictureReader reader;
    PictureReader* r = &reader;
    // The file is opened first, so a page that cannot be opened leaves the current page and
    // segment alone.
    if (!pfr_open(r, file)) return 0;
    KernelState& k = gk_state();
    int old_mode = k.linewidth_mode;
    if (g_help.segment <= 0) g_help.segment = static_cast<int16_t>(gk_new_segment_number());
    // The old page goes from the screen before its segment is dropped.
    gk_set_visibility(g_help.segment, 0);
    gk_delete_segment(g_help.segment);
    gk_create_segment(g_help.segment);
    gk_set_visibility(g_help.segment, 0);
    // Every page starts from the same attributes, whatever the caller had set. The line-width mode
    // is restored afterwards, and the line width is set to 1.0.
    gk_set_linewidth_mode(1);
    gk_set_linetype(1);
    gk_set_linewidth(0);
    gk_set_line_colour(1);
    gk_set_fill_colour(1);
    gk_set_text_colour(1);
    gk_set_text_precision(1);
    TextState{}.apply();
    // Drawing goes into the open segment, which is still invisible and is shown only after it is
    // closed.
    draw_items(r);
    pfr_close(r);
    gk_close_segment();
    gk_set_visibility(g_help.segment, 1);
    gk_set_linewidth_mode(old_mode);
    gk_set_linewidth(1.0);
    return 1;
}

int help_show_pages(const char* program, const char* topic, int transformation, int clear_viewport) {
    NormalisationTransformation* t = gk_find_transformation(transformation, 0);
    if (!t) return 0;
    char name[320];
    // Page 1 must exist. Otherwise the failure is logged and 1 is returned with nothing drawn.
    help_page_name(name, sizeof name, program, topic, 1);
    if (!plat_exists(name)) {
        char message[400];
        std::snprintf(message, sizeof message, "\nCan't open %s", name);
        elog_write(message);
        return 1;
    }
    // Each page is drawn into the same name buffer. The page's viewport is cleared, the
    // transformation is selected and raised to input priority before the page is drawn, and a page
    // that fails to draw is logged.
    auto draw = [&](int page) {
        help_page_name(name, sizeof name, program, topic, page);
        if (clear_viewport >= 0) gk_clear_viewport(clear_viewport);
        gk_select_transformation(transformation);
        gk_set_input_priority(transformation, -1, 1);
        if (!help_draw_page(name)) {
            char message[400];
            std::snprintf(message, sizeof message, "\nCan't open %s", name);
            elog_write(message);
        }
    };
    draw(1);

    // Entry 0 is the quit text and entry p is "P" followed by p, so a chosen index is the page
    // number itself. The texts vector owns the strings, and entries points into them for as long
    // as the list lives.
    int pages = count_pages(program, topic);
    std::vector<char*> entries;
    std::vector<std::vector<char>> texts(static_cast<size_t>(pages) + 1);
    static const char kQuit[] = "<- QUIT ->";
    texts[0].assign(kQuit, kQuit + sizeof kQuit);
    for (int p = 1; p <= pages; ++p) {
        char number[12];
        std::snprintf(number, sizeof number, "%d", p);
        texts[p].resize(12);
        std::snprintf(texts[p].data(), texts[p].size(), "%c%s", 'P', number);
    }
    for (auto& s : texts) entries.push_back(s.data());
    const float* vp = t->viewport;
    // The list takes the top-right corner of the transformation's viewport, 0.12 wide and 0.09
    // high, with entries of 5 characters and up to 12 rows.
    ListWindow* list = list_create(vp[2] - 0.12, vp[3] - 0.09, vp[2], vp[3], static_cast<int>(entries.size()), 5, 12,
                                   entries.data());
    // When the list cannot be made, page 1 stays on the screen.
    if (!list) return 1;
    for (;;) {
        // Selected is reset before each pick. Both a cancelled locator (-1) and "<- QUIT ->" (0)
        // end the loop.
        list->selected = -1;
        list_select(list);
        int chosen = list->selected;
        if (chosen <= 0) break;
        // The list comes back on top of the new page.
        if (list->form) form_hide(list->form);
        draw(chosen);
    }
    list_delete(list);
    // The page leaves the screen, but its segment number stays in the state for the next call.
    gk_set_visibility(g_help.segment, 0);
    gk_delete_segment(g_help.segment);
    return 1;
}

int help_show_page_by_page(const char* program, const char* topic, int transformation, int clear_viewport,
                           int (*more)()) {
    if (!gk_find_transformation(transformation, 0)) return 0;
    char name[320];
    // The loop ends at the first missing page, at a no from more, or, when more is null, after
    // page 1. A page that fails to draw here is not logged.
    for (int page = 1; page <= kMaxPages; ++page) {
        help_page_name(name, sizeof name, program, topic, page);
        if (!plat_exists(name)) {
            if (page == 1) {
                char message[400];
                std::snprintf(message, sizeof message, "\nCan't open %s", name);
                elog_write(message);
            }
            break;
        }
        if (clear_viewport >= 0) gk_clear_viewport(clear_viewport);
        gk_select_transformation(transformation);
        gk_set_input_priority(transformation, -1, 1);
        help_draw_page(name);
        if (!more || !more()) break;
    }
    // The segment is deleted only if one was ever taken.
    if (g_help.segment > 0) {
        gk_set_visibility(g_help.segment, 0);
        gk_delete_segment(g_help.segment);
    }
    return 1;
}
