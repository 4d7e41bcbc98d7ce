// Picture-file writer (see pfwrite.h).

#include "graphics/pfwrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/datetime.h"
#include "base/mem.h"
#include "base/rfile.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"

namespace {

// True from the opening of a picture file until its next item: applying the same clipping
// again then (activating the workstation, selecting a transformation without clipping)
// writes nothing new.
bool g_just_opened = false;
// False when the last picture file closed lost a record on the way.
bool g_last_whole = true;

// Every writer reaches the picture file through the kernel state, so a null here means no file is
// open and the writers below put nothing anywhere.
RecordFile* file() { return gk_state().picture; }

void put_integer(int32_t v) { rf_put_integer(file(), v, -1); }
void put_real(double v) { rf_put_real(file(), v, 6, -1); }

// Starts item n only while a file is open and reports whether it did, so that callers write their
// fields under `if (item(n))`. Without a file nothing is written and the fields are skipped too.
bool item(int32_t n) {
    if (!file()) return false;
    pf_begin_item(n);
    return true;
}

// The y and x scales of the current transformation (1 under transformation 0).
void transformation_scales(double* sx, double* sy) {
    // With no current transformation, or under transformation 0, both scales are 1, so text sizes
    // pass through unchanged.
    NormalisationTransformation* t = gk_state().current_transformation;
    *sx = t && t->number != 0 ? t->scale_x : 1.0;
    *sy = t && t->number != 0 ? t->scale_y : 1.0;
}

// The name is not used: the record file comes from args->picture. A null args opens nothing and
// returns 0.
int open_slot(const char*, const GkOpenArgs* args) { return args ? pf_open(args->picture) : 0; }

}  // namespace

int pf_open(RecordFile* f) {
    KernelState& k = gk_state();
    if (!f) return 0;
    char* buffer = rf_new_buffer(PF_RECORD);
    // The descriptor owns the buffer from the open on, also when the open fails.
    if (!buffer || !rf_open(f, buffer, PF_RECORD)) return 0;
    // Set before the viewport call below, because item() finds the file through the kernel state;
    // set any later, item 72 would not be written.
    k.picture = f;
    rf_put_string(f, "GKSM TALVEK-GKS 3.2 ");
    char stamp[DATE_TIME_TEXT];
    rf_put_string(f, date_time_text(stamp));
    static const float unit[4] = {0, 0, 1, 1};
    // Besides item 72 with the unit box, this recomputes the workstation's scales and applies the
    // clipping, which writes item 61 through the clipping hook. The header record is flushed when
    // item 72 begins.
    if (k.current) pf_write_viewport(k.current, unit);
    // Set only after the item 61 written above, so that record is still pending when the next
    // pf_write_clip compares against it. pf_begin_item and pf_write_record clear the flag again.
    g_just_opened = true;
    return 1;
}

void pf_close() {
    KernelState& k = gk_state();
    if (!k.picture) return;
    // Items are flushed only when the next one begins, so the closing item 0 needs the explicit
    // rf_write_record that follows.
    pf_begin_item(0);
    g_just_opened = false;
    rf_write_record(k.picture);
    // Only a result of 1 counts as whole; any other result is kept for pf_last_picture_whole.
    g_last_whole = rf_close(k.picture) == 1;
    rf_free(k.picture);
    // Cleared after the free so that file() and item() no longer see the freed descriptor.
    k.picture = nullptr;
}

bool pf_last_picture_whole() { return g_last_whole; }

void pf_write_viewport(WorkstationDescription* ws, const float* box) {
    if (!ws) return;
    std::memcpy(ws->viewport, box, sizeof ws->viewport);
    // Each scale is the viewport extent over the window extent. For example, window 0..2 and
    // viewport 0..1 give a scale of 0.5.
    ws->scale_x = (ws->viewport[2] - ws->viewport[0]) / (ws->window[2] - ws->window[0]);
    ws->scale_y = (ws->viewport[3] - ws->viewport[1]) / (ws->window[3] - ws->window[1]);
    // The scales, the transformation and the clipping are updated whether or not a file is open;
    // only item 72 depends on one.
    if (item(72)) {
        put_real(box[0]);
        put_real(box[2]);
        put_real(box[1]);
        put_real(box[3]);
    }
    // The transformation is recomputed from the new viewport before the clipping is applied again.
    gk_compute_transformation();
    gk_apply_clipping();
}

void pf_begin_item(int32_t n) {
    RecordFile* f = file();
    if (!f) return;
    g_just_opened = false;
    // Flushes the record that is still pending, so that each item opens a record of its own.
    rf_write_record(f);
    rf_put_string(f, "GKSM");
    rf_put_integer(f, n, -1);
}

void pf_write_record(const char* text) {
    RecordFile* f = file();
    if (!f || !text) return;
    g_just_opened = false;
    rf_write_record(f);
    rf_put_string(f, text);   // cut at the record length
}

void pf_write_polyline(int count, const float* xy) {
    if (count < 0 || !item(11)) return;
    // count holds coordinates, so an odd count drops the last one. For example, count 5 writes 2
    // points.
    int n = count / 2;
    put_integer(n);
    for (int i = 0; i < n; ++i) {
        put_real(xy[2 * i]);
        put_real(xy[2 * i + 1]);
    }
}

void pf_write_fill_box(float x1, float y1, float x2, float y2) {
    if (!item(14)) return;
    put_integer(4);
    // Written as a 4-point polygon, item 14 like pf_write_fill_area, with corners in the order
    // (x1,y1), (x1,y2), (x2,y2), (x2,y1).
    const float corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    for (float v : corners) put_real(v);
}

void pf_write_linetype(int type) {
    if (item(22)) put_integer(type);
}

void pf_write_linewidth(double width) {
    if (item(23)) put_real(width);
}

void pf_write_text_font(int precision) {
    if (!item(30)) return;
    // Only the low 7 bits of the font go out. For example, font 0x85 is written as 5.
    put_integer(gk_state().font & 0x7F);
    put_integer(precision);
}

void pf_write_create_segment(Segment*, int n) {
    if (item(81)) put_integer(n);
}

void pf_write_close_segment() { item(82); }

void pf_write_rename_segment(int old_n, int new_n) {
    if (!item(83)) return;
    put_integer(old_n);
    put_integer(new_n);
}

void pf_write_delete_segment(Segment* segment, int n) {
    // The segment's own number is written when a segment is given; n is used only without one.
    if (item(84)) put_integer(segment ? segment->number : n);
}

void pf_write_segment_transformation(Segment* segment, double dx, double dy) {
    if (!item(91)) return;
    put_integer(segment ? segment->number : 0);
    // The fields are the segment number, then 1 0 and the x shift, then 0 1 and the y shift; only
    // the shifts vary.
    rf_put_string(file(), " 1 0");
    put_real(segment ? segment->shift_x : dx);
    rf_put_string(file(), " 0 1");
    put_real(segment ? segment->shift_y : dy);
}

void pf_write_visibility(Segment* segment, int visible) {
    if (!segment || !item(92)) return;
    put_integer(segment->number);
    // The flag is inverted: a visible segment is written as 0 and an invisible one as 1.
    put_integer(visible ? 0 : 1);
}

void pf_write_highlighting(Segment* segment, int on) {
    if (!segment || !item(93)) return;
    put_integer(segment->number);
    put_integer(on ? 1 : 0);
}

void pf_write_clear() {
    if (item(1)) put_integer(1);
}

void pf_write_fill_circle(SegmentLists*, FillPrimitive* fill) {
    // A hole (filled 0) has no item: as a disc it would fill what must stay empty.
    if (!fill || !fill->filled || !item(402)) return;
    put_real(fill->cx);
    put_real(fill->cy);
    put_real(fill->radius);
}

void pf_write_fill_area(SegmentLists*, FillPrimitive* fill) {
    // Fewer than 2 coordinates writes nothing, and an odd count drops the last coordinate.
    if (!fill || !fill->filled || fill->count < 2 || !fill->points || !item(14)) return;
    int n = fill->count / 2;
    put_integer(n);
    for (int i = 0; i < 2 * n; ++i) put_real(fill->points[i]);
}

void pf_write_text(double x, double y, const char* text) {
    if (!file()) return;
    char s[PF_TEXT_MAX + 1];
    // Trailing blanks are trimmed both before and after the cut at PF_TEXT_MAX. Take 78 letters, 2
    // blanks and 5 more letters: the first trim removes nothing, the cut leaves 80 characters
    // ending in the 2 blanks, and the second trim leaves 78.
    size_t n = text ? std::strlen(text) : 0;
    while (n > 0 && text[n - 1] == ' ') --n;
    // A text holds at most a record; a longer one is cut.
    if (n > PF_TEXT_MAX) n = PF_TEXT_MAX;
    while (n > 0 && text[n - 1] == ' ') --n;
    for (size_t i = 0; i < n; ++i) s[i] = (text[i] == '\r' || text[i] == '\n') ? '\x7f' : text[i];
    s[n] = '\0';
    // The result is not checked, because the file was checked at the top.
    item(13);
    put_real(x);
    put_real(y);
    // pfr_text reads the string back by this count, so blanks inside the string survive.
    put_integer(static_cast<int32_t>(n));
    rf_put_string(file(), " ");
    rf_put_string(file(), s);
}

void pf_write_char_vectors(double height, double width_factor, int angle) {
    if (!item(34)) return;
    double sx, sy;
    transformation_scales(&sx, &sy);
    // Height follows the y scale; width is derived from the scaled height, FONT_WIDTH_RATIO and
    // the width factor.
    double h = height * sy;
    double w = h * FONT_WIDTH_RATIO * width_factor;
    double v[4];
    // v[0..1] is the up vector and v[2..3] the base vector. The right angles are set exactly. Any
    // other angle rotates (0,h) and (w,0) through sine and cosine; for example, 90 gives up (-h,0)
    // and base (0,w).
    switch (angle) {
    case 0: v[0] = 0; v[1] = h; v[2] = w; v[3] = 0; break;
    case 90: v[0] = -h; v[1] = 0; v[2] = 0; v[3] = w; break;
    case 180: v[0] = 0; v[1] = -h; v[2] = -w; v[3] = 0; break;
    case 270: v[0] = h; v[1] = 0; v[2] = 0; v[3] = -w; break;
    default: {
        double r = angle * 0.017453293;
        v[0] = -h * std::sin(r);
        v[1] = h * std::cos(r);
        v[2] = w * std::cos(r);
        v[3] = w * std::sin(r);
    }
    }
    for (double c : v) put_real(c);
}

void pf_write_spacing(double spacing) {
    if (!item(32)) return;
    double sx, sy;
    transformation_scales(&sx, &sy);
    // Spacing follows the x scale.
    put_real(spacing * sx);
}

void pf_write_text_size(double height, double width_factor, double spacing, int angle) {
    pf_write_char_vectors(height, width_factor, angle);
    pf_write_spacing(spacing);
}

void pf_write_clip(const float* box, int clipping_on, int applied) {
    RecordFile* f = file();
    if (!f) return;
    char text[PF_RECORD + 1];
    // Clipping switched off while it is being applied writes a fixed text; every other case writes
    // the box (or the unit box when clipping is off) as reals.
    if (!clipping_on && applied) {
        std::snprintf(text, sizeof text, "GKSM 61 0 1 0 1");
    } else {
        static const float unit[4] = {0, 0, 1, 1};
        const float* b = clipping_on ? box : unit;
        std::snprintf(text, sizeof text, "GKSM 61 %1.6f %1.6f %1.6f %1.6f", b[0], b[2], b[1], b[3]);
    }
    // Activating the workstation right after opening it applies the same clipping again;
    // the repeat says nothing new and is not written.
    const char* pending = rf_buffer(f);
    size_t n = std::strlen(text);
    // A repeat is skipped only while the file is just opened and the pending record matches the
    // new text with nothing but blanks after it, up to PF_RECORD or the end of the buffer.
    if (g_just_opened && std::strncmp(pending, text, n) == 0) {
        bool rest_blank = true;
        for (int i = static_cast<int>(n); i < PF_RECORD && pending[i]; ++i) rest_blank &= pending[i] == ' ';
        if (rest_blank) return;
    }
    pf_begin_item(61);
    // pf_begin_item has already written "GKSM" and the item number, so only the fields after the
    // first 7 characters of text are added.
    rf_put_string(f, text + 7);
}

void pf_install_hooks() {
    WorkstationDescription* mo = gk_picture_description();
    // The "MO" slots are set only when that description exists; the kernel's text, size and
    // clipping hooks below are set in any case.
    if (mo) {
        WorkstationOps& o = mo->ops;
        o.polyline = pf_write_polyline;
        o.create_segment = pf_write_create_segment;
        o.close_segment = pf_write_close_segment;
        o.rename_segment = pf_write_rename_segment;
        o.delete_segment = pf_write_delete_segment;
        o.set_linetype = pf_write_linetype;
        o.set_linewidth = pf_write_linewidth;
        o.set_visibility = pf_write_visibility;
        o.set_highlighting = pf_write_highlighting;
        o.shift_segment = pf_write_segment_transformation;
        o.clear = pf_write_clear;
        o.set_text_precision = pf_write_text_font;
        o.fill_box = pf_write_fill_box;
        o.fill_circle = pf_write_fill_circle;
        o.fill_area = pf_write_fill_area;
        o.close = pf_close;
        o.open = open_slot;
    }
    KernelState& k = gk_state();
    k.picture_hooks.text = pf_write_text;
    k.picture_hooks.text_size = pf_write_text_size;
    k.picture_hooks.clipping = pf_write_clip;
}
