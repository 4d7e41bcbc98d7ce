// The laser plotter's rasteriser: the picture header, the scales, and the item loop.

#include "manufacturing/laserplot/lp_raster.h"

#include <algorithm>
#include <cmath>

#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/pfread.h"
#include "manufacturing/laserplot/lp_geometry.h"
#include "utilities/console/text_dialogue.h"

// ---- Picture header --------------------------------------------------------------------

namespace {

constexpr int HEADER_RECORDS = 10;
// More words than any writer puts into item 500.
constexpr int HEADER_WORDS = 16;

// Opens the picture and moves to the fields of its "GKSM 500" item when one begins within
// the first ten records.
LpHeaderResult open_header(PictureReader* r, const char* picture) {
    if (!pfr_open(r, picture)) return LP_HEADER_CANT_OPEN;
    int32_t item;
    while (pfr_next_item(r, &item) && r->record_number <= HEADER_RECORDS)
        if (item == 500) return LP_HEADER_OK;
    pfr_close(r);
    return LP_HEADER_MISSING;
}

}  // namespace

LpHeaderResult lp_read_header(const char* picture, LpPictureHeader* header) {
    // The writers differ in what precedes the numbers (a name, none, integer sizes, a board
    // format's name with blanks in it): the last four fields are the numbers, the words before
    // them, joined by one blank, the format's name. The fields are counted first, then read.
    PictureReader r;
    LpHeaderResult found = open_header(&r, picture);
    if (found != LP_HEADER_OK) return found;
    char word[PFR_RECORD_CAP];
    int n = 0;
    while (n <= HEADER_WORDS && pfr_word(&r, word, sizeof word)) ++n;
    pfr_close(&r);
    if (n < 4 || n > HEADER_WORDS) return LP_HEADER_BAD;
    if (open_header(&r, picture) != LP_HEADER_OK) return LP_HEADER_BAD;
    header->format.clear();
    for (int i = 0; i < n - 4 && pfr_word(&r, word, sizeof word); ++i) {
        if (i > 0) header->format += ' ';
        header->format += word;
    }
    double v[4];
    bool ok = true;
    for (double& x : v) ok = ok && pfr_real(&r, &x) == 1;
    pfr_close(&r);
    if (!ok) return LP_HEADER_BAD;
    header->width_mm = v[0];
    header->height_mm = v[1];
    header->extent_x = v[2];
    header->extent_y = v[3];
    for (double x : v)
        if (!(x > 0.0)) return LP_HEADER_BAD;
    return LP_HEADER_OK;
}

LpScale lp_scale(const LpPictureHeader& h, const LaserSettings& s) {
    LpScale sc;
    sc.sx = h.width_mm / h.extent_x / s.dot_mm;
    sc.sy = sc.sx * s.xycorr;
    sc.d = 1.0 / sc.sx;
    return sc;
}

bool lp_scale_usable(const LpScale& sc) {
    auto good = [](double v) { return std::isfinite(v) && v > 0.0; };
    return good(sc.sx) && good(sc.sy) && good(sc.d);
}

// ---- Progress --------------------------------------------------------------------------

void lp_show_ruler(BufferedFile* out) {
    txt_puts(out, "0    1    2    3    4    5    6    7    8    9\n");
    txt_puts(out, "__________________________________________________\n");
    txt_puts(out, "!    !    !    !    !    !    !    !    !    !\n");
}

// ---- Item loop -------------------------------------------------------------------------

namespace {

// The default font of the run, made current at the start of a picture without a font.
int g_default_font = -1;

void select_font(const std::string& name) {
    if (g_default_font >= 0) gk_select_font(g_default_font);
    if (!name.empty()) gk_load_font(name.c_str());
}

struct Progress {
    BufferedFile* out;
    int shown = 0;
    void to(long long part, long long whole) {
        if (!out) return;
        int due = whole > 0 ? static_cast<int>(std::min<long long>(part, whole) * LP_RULER_COLUMNS / whole) : LP_RULER_COLUMNS;
        while (shown < due) {
            txt_puts(out, ".");
            ++shown;
        }
    }
};

// Points of an item: n, then n pairs, as picture coordinates.
bool read_points(PictureReader* r, std::vector<LpPoint>* points) {
    int32_t n;
    if (!pfr_integer(r, &n) || n < 1 || !pfr_count_fits(r, n, 2)) return false;
    std::vector<float> xy(2 * static_cast<size_t>(n));
    if (!pfr_points(r, n, xy.data())) return false;
    points->resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) (*points)[i] = {xy[2 * i], xy[2 * i + 1]};
    return true;
}

bool read_reals(PictureReader* r, double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!pfr_real(r, &v[i])) return false;
    return true;
}

void text_item(LpPainter& p, PictureReader* r) {
    double xy[2];
    int32_t length;
    char text[PFR_TEXT_MAX + 1];
    if (!read_reals(r, xy, 2) || !pfr_integer(r, &length) || !pfr_text(r, length, text, sizeof text)) return;
    p.text(xy[0], xy[1], text, length, font_current());
}

void do_item(LpPainter& p, PictureReader* r, int32_t item) {
    std::vector<LpPoint> points;
    double v[6];
    int32_t k[2];
    switch (item) {
    case 11:
        if (read_points(r, &points)) p.polyline(points);
        break;
    case 13:
        text_item(p, r);
        break;
    case 14:
    case 403:
        if (read_points(r, &points)) p.polygon(points);
        break;
    case 22:
        if (pfr_integer(r, &k[0])) p.linetype = k[0];
        break;
    case 23:
        if (pfr_real(r, &v[0])) p.set_linewidth(v[0]);
        break;
    case 30:
        if (pfr_integer(r, &k[0]) && k[0] >= 0 && k[0] <= 127) gk_select_font(k[0]);
        break;
    case 31:
        if (pfr_real(r, &v[0])) p.set_expansion(v[0]);
        break;
    case 32:
        if (pfr_real(r, &v[0])) p.set_spacing(v[0]);
        break;
    case 34:
        if (read_reals(r, v, 4)) p.set_char_vectors(v[0], v[1], v[2], v[3]);
        break;
    case 82:
        p.fill_waiting();
        break;
    case 300:
        if (read_reals(r, v, 3)) p.circle(v[0], v[1], v[2]);
        break;
    case 301:
        if (read_reals(r, v, 5)) p.arc(v[0], v[1], v[2], v[3], v[4]);
        break;
    case 302:
        if (read_reals(r, v, 6)) p.arc_through(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
    case 400:
        if (read_reals(r, v, 4)) p.round_pad(v[0], v[1], v[2], v[3]);
        break;
    case 401:
        if (read_reals(r, v, 5)) p.oval_pad(v[0], v[1], v[2], v[3], v[4]);
        break;
    case 402:
        if (read_reals(r, v, 3)) p.disc(v[0], v[1], v[2]);
        break;
    default:
        break;   // items without a drawing are passed over
    }
}

}  // namespace

bool lp_open_fonts() {
    g_default_font = -1;
    // The font ring belongs to the graphics kernel; no workstation is opened. The font
    // hooks go in first, so that closing the kernel frees the fonts through them.
    font_install_hooks();
    if (gk_open_kernel() != 1 || gk_open_stroke_fonts() != 1) return false;
    g_default_font = gk_state().font;
    return true;
}

LpRasterResult lp_rasterise(const char* picture, const LpScale& scale, const std::string& font_name,
                            LpBitmap* bitmap, BufferedFile* out) {
    PictureReader r;
    if (!pfr_open(&r, picture)) return LP_RASTER_CANT_OPEN;
    select_font(font_name);
    LpPainter painter(bitmap, scale);
    Progress progress{out};
    int32_t item;
    while (pfr_next_item(&r, &item)) {
        if (item == 0) break;
        do_item(painter, &r, item);
        progress.to(r.consumed, r.size);
    }
    // Outlines still waiting at the end are filled, as a segment's end would have filled them.
    painter.fill_waiting();
    progress.to(1, 1);
    pfr_close(&r);
    if (out) {
        txt_printf(out, "\n%ld bits set", static_cast<long>(bitmap->set));
        txt_printf(out, ",  %ld bits lost\n", static_cast<long>(bitmap->lost));
    }
    return LP_RASTER_DONE;
}
