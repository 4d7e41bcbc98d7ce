// Retained segments, output primitives, attributes and the scan-line fill.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/elog.h"
#include "base/mem.h"
#include "base/num.h"
#include "base/text.h"
#include "graphics/gk.h"

namespace {

KernelState& K() { return gk_state(); }
// The current workstation's ops table, or null when none is selected; callers in this file test
// both the table and the slot before calling.
WorkstationOps* ops() { return K().current ? &K().current->ops : nullptr; }

// Primitives are stored when the open segment keeps them, drawn when no segment is open or
// the open one is visible.
SegmentLists* storing_lists() {
    // Null when no segment is open or the open segment has no lists; the output primitives below
    // store a copy only when this is non-null.
    Segment* s = K().open_segment;
    return s ? s->lists : nullptr;
}

bool drawing_now() {
    Segment* s = K().open_segment;
    return !s || (s->flags & SEG_VISIBLE);
}

// gk_close_segment turns this flag into SEG_HOLDS_PRIMITIVES, so a segment counts as holding
// primitives once any output reached this point while it was open, even if nothing was stored or
// shown.
void mark_drawn() {
    if (K().open_segment) K().open_segment_drawn = true;
}

// Device coordinates, or NDC while a picture file is open.
void to_device(float* x, float* y, double wx, double wy) {
    gk_transform_point(x, y, wx, wy, K().picture ? GK_WORLD_TO_NDC : GK_WORLD_TO_DEVICE);
}

// Lengths such as circle radii and linewidths scale by x only: the transformation's x scale, times
// the workstation's x scale unless a picture file is open, since picture output stays in NDC.
// Example: transformation scale 0.01 and workstation scale 800 give 8 device units per world unit.
double x_scale_to_device() {
    KernelState& k = K();
    double t = k.current_transformation ? k.current_transformation->scale_x : 1.0;
    if (k.picture) return t;
    return t * (k.current ? k.current->scale_x : 1.0);
}

// The point array is freed first and the node is unlinked before it is disposed, so the ring never
// points at freed memory.
void free_polyline(PolylinePrimitive* p) {
    mem_dispose(p->points);
    ring_unlink(p);
    mem_dispose(p);
}

// One point where a fill row meets an edge. Direction +1 or -1 raises or lowers the sum in
// gk_scan_fill, and 0 marks a polygon edge that toggles it instead.
struct Crossing {
    double x;
    int direction;
};

// Appends the x of every edge of f that row y crosses, closing the polygon by joining the last
// vertex back to the first. Horizontal edges add nothing, because the row either misses them or
// runs along them.
void polygon_crossings(const FillPrimitive* f, double y, int direction, std::vector<Crossing>* out) {
    int n = f->count / 2;
    for (int i = 0; i < n; ++i) {
        double x1 = f->points[2 * i], y1 = f->points[2 * i + 1];
        int j = (i + 1) % n;
        double x2 = f->points[2 * j], y2 = f->points[2 * j + 1];
        if (y1 == y2) continue;
        // Half-open in y, so a vertex on the row counts once for two edges that pass it
        // and twice or never for a peak, which keeps the spans between the edges.
        double lo = std::min(y1, y2), hi = std::max(y1, y2);
        if (y < lo || y >= hi) continue;
        // Linear interpolation along the edge, rounded by num_round; for example, edge
        // (0,0)-(10,10) at y = 4 gives x = 4.
        double x = x1 + num_safe_divide((y - y1) * (x2 - x1), y2 - y1);
        out->push_back({num_round(x), direction});
    }
}

// Fills box as min x, min y, max x, max y, the same order as the clip box. A circle uses its
// centre plus or minus the radius, and a polygon uses its vertices, so it needs at least one
// point.
void fill_bounds(const FillPrimitive* f, float* box) {
    if (f->kind == FILL_CIRCLE) {
        box[0] = f->cx - f->radius;
        box[1] = f->cy - f->radius;
        box[2] = f->cx + f->radius;
        box[3] = f->cy + f->radius;
        return;
    }
    box[0] = box[2] = f->points[0];
    box[1] = box[3] = f->points[1];
    for (int i = 1; i < f->count / 2; ++i) {
        box[0] = std::min(box[0], f->points[2 * i]);
        box[2] = std::max(box[2], f->points[2 * i]);
        box[1] = std::min(box[1], f->points[2 * i + 1]);
        box[3] = std::max(box[3], f->points[2 * i + 1]);
    }
}

// Takes the fill colour current at creation, so a later gk_set_fill_colour leaves stored fills
// unchanged; filled is normalised to 0 or 1.
FillPrimitive* new_fill(int kind, int filled) {
    auto* f = mem_new<FillPrimitive>();
    if (!f) return nullptr;
    f->kind = static_cast<uint8_t>(kind);
    f->colour = static_cast<uint8_t>(K().fill_colour);
    f->filled = static_cast<uint8_t>(filled ? 1 : 0);
    return f;
}

// Draws through the workstation first, passing no lists, then either hands f to the open segment's
// fills ring or frees it with its point array; after this call the caller no longer owns f.
void output_fill(FillPrimitive* f) {
    SegmentLists* lists = storing_lists();
    mark_drawn();
    WorkstationOps* o = ops();
    if (drawing_now() && o) {
        // Only a workstation with the slot for the fill's kind draws it; without that slot the
        // fill may still be stored.
        if (f->kind == FILL_CIRCLE && o->fill_circle) o->fill_circle(nullptr, f);
        if (f->kind == FILL_AREA && o->fill_area) o->fill_area(nullptr, f);
    }
    if (lists) {
        ring_insert_before(f, lists->fills);
    } else {
        mem_dispose(f->points);
        mem_dispose(f);
    }
}

}  // namespace

// ---- Segments --------------------------------------------------------------------------

void gk_set_segment_counter(int first) {
    // Out-of-range numbers are clamped so they fit the int16_t fields, and the counter restarts at
    // the new first number.
    first = std::clamp(first, -1, 32767);
    K().segment_first = static_cast<int16_t>(first);
    K().segment_counter = static_cast<int16_t>(first);
}

// Hands out numbers above segment_first up to 32767, skipping numbers held by any segment on any
// workstation. Numbering continues after the last one given and wraps to first + 1: with first =
// 10 and counter 32766, the next calls try 32767, then 11, 12 and so on. Returns -1 when first is
// already 32767 or every number is taken.
int gk_new_segment_number() {
    KernelState& k = K();
    int first = k.segment_first;
    int range = 32767 - first;
    if (range <= 0) {
        elog_write("Exceeding segment number limit\n");
        return -1;
    }
    // One walk of the ring marks the numbers in use.
    std::vector<bool> used(range, false);
    if (k.segments)
        for (Segment* s = ring_first_as<Segment>(k.segments); s; s = ring_first_as<Segment>(s))
            if (s->number > first) used[s->number - first - 1] = true;
    bool told = false;   // the limit is reported once a call
    for (int tries = 0; tries < range; ++tries) {
        // A counter outside (first, 32767) restarts at first + 1, which also covers a counter left
        // over from a different first.
        int next = (k.segment_counter >= 32767 || k.segment_counter < first) ? first + 1 : k.segment_counter + 1;
        k.segment_counter = static_cast<int16_t>(next);
        // Reaching 32767 is logged even when that number is free and returned.
        if (next == 32767) {
            elog_write("Exceeding segment number limit\n");
            told = true;
        }
        if (!used[next - first - 1]) return next;
    }
    if (!told) elog_write("Exceeding segment number limit\n");
    return -1;
}

// Matches both the number and the current workstation, so the same number can name different
// segments on different workstations.
Segment* gk_find_segment(int n) {
    KernelState& k = K();
    if (!k.segments) return nullptr;
    for (Segment* s = ring_first_as<Segment>(k.segments); s; s = ring_first_as<Segment>(s))
        if (s->number == n && s->workstation == k.current) return s;
    return nullptr;
}

int gk_segment_exists(int n) { return gk_find_segment(n) ? 1 : 0; }

// Opens segment n, reusing a segment with that number on the current workstation or making a new
// visible one. Negative numbers are refused, and nothing happens before the segment ring exists.
// The kernel enters GK_SEGMENT_OPEN and the drawn flag is reset even if allocation then fails.
int gk_create_segment(int n) {
    KernelState& k = K();
    if (n < 0 || !k.segments) return 0;
    k.state = GK_SEGMENT_OPEN;
    k.open_segment_drawn = false;
    Segment* s = gk_find_segment(n);
    if (!s) {
        s = mem_new<Segment>();
        if (!s) return 0;
        s->flags = SEG_VISIBLE | SEG_HOLDS_PRIMITIVES;
        s->number = static_cast<int16_t>(n);
        s->workstation = k.current;
        // A new segment's bounds start as the current device clip box, and it records the current
        // transformation's number, or 0 if none.
        std::memcpy(s->bounds, k.clip_box, sizeof s->bounds);
        s->transformation = k.current_transformation ? k.current_transformation->number : 0;
        ring_insert_before(s, k.segments);
    }
    k.open_segment = s;
    // The workstation is told only after open_segment is set.
    if (ops() && ops()->create_segment) ops()->create_segment(s, n);
    return 1;
}

// Closes whatever segment is open and returns the state to GK_WS_ACTIVE. SEG_HOLDS_PRIMITIVES is
// decided from whether any output was marked while the segment was open. Calling this with no
// segment open still notifies the workstation.
void gk_close_segment() {
    KernelState& k = K();
    if (k.state == GK_SEGMENT_OPEN) k.state = GK_WS_ACTIVE;
    if (ops() && ops()->close_segment) ops()->close_segment();
    // A linetype set while the segment kept primitives reaches the workstation now.
    if (k.open_segment && k.open_segment->lists && ops() && ops()->set_linetype) ops()->set_linetype(k.linetype);
    if (k.open_segment) {
        // A reused segment that got no output this time loses SEG_HOLDS_PRIMITIVES, which makes
        // gk_set_visibility and gk_redraw_segments skip it.
        if (k.open_segment_drawn) k.open_segment->flags |= SEG_HOLDS_PRIMITIVES;
        else k.open_segment->flags &= static_cast<uint8_t>(~SEG_HOLDS_PRIMITIVES);
    }
    k.open_segment = nullptr;
    k.open_segment_drawn = false;
}

// Acts only when the visibility changes and the segment holds primitives. The workstation is
// called before the flag changes, so s->flags still holds the old visibility during that call.
void gk_set_visibility(int n, int visible) {
    Segment* s = gk_find_segment(n);
    if (!s) return;
    bool now = s->flags & SEG_VISIBLE;
    if (now == (visible != 0) || !(s->flags & SEG_HOLDS_PRIMITIVES)) return;
    if (ops() && ops()->set_visibility) ops()->set_visibility(s, visible ? 1 : 0);
    if (visible) s->flags |= SEG_VISIBLE;
    else s->flags &= static_cast<uint8_t>(~SEG_VISIBLE);
}

// Does nothing when the state already matches. On a workstation without capability bit 1, turning
// highlighting off first hides a segment that holds primitives. The flag then changes, and the
// highlighting slot is told either way.
void gk_set_highlighting(int n, int on) {
    Segment* s = gk_find_segment(n);
    if (!s) return;
    bool now = s->flags & SEG_HIGHLIGHTED;
    if (now == (on != 0)) return;
    WorkstationOps* o = ops();
    bool colour = K().current && (K().current->capabilities & 1);
    if (!colour && !on && (s->flags & SEG_HOLDS_PRIMITIVES) && o && o->set_visibility) o->set_visibility(s, 0);
    if (on) s->flags |= SEG_HIGHLIGHTED;
    else s->flags &= static_cast<uint8_t>(~SEG_HIGHLIGHTED);
    if (o && o->set_highlighting) o->set_highlighting(s, on ? 1 : 0);
}

// n = -999 sets the kernel's drawing mode and passes a null segment. Otherwise mode 1 clears
// SEG_XOR and any other mode sets it. The workstation is told even when no segment n is found,
// with s null.
void gk_set_segment_mode(int n, int mode) {
    Segment* s = nullptr;
    if (n == -999) {
        K().drawing_mode = static_cast<int16_t>(mode);
    } else {
        s = gk_find_segment(n);
        if (s) {
            if (mode == 1) s->flags &= static_cast<uint8_t>(~SEG_XOR);
            else s->flags |= SEG_XOR;
        }
    }
    if (ops() && ops()->set_segment_mode) ops()->set_segment_mode(s, n, mode);
}

// Kept in the kernel and passed on; gk_text_segment sets it around one text and resets it to 0, 0.
void gk_set_segment_origin(double x, double y) {
    K().origin_x = x;
    K().origin_y = y;
    if (ops() && ops()->set_segment_origin) ops()->set_segment_origin(x, y);
}

// s keeps the absolute shift while the workstation receives only the change: shifting to 5, 0 and
// then to 8, 0 passes 5, 0 and then 3, 0.
void gk_set_segment_shift(int n, double dx, double dy) {
    Segment* s = gk_find_segment(n);
    if (!s) return;
    double ddx = dx - s->shift_x, ddy = dy - s->shift_y;
    s->shift_x = static_cast<float>(dx);
    s->shift_y = static_cast<float>(dy);
    if (ops() && ops()->shift_segment) ops()->shift_segment(s, ddx, ddy);
}

// The workstation is asked to delete n even when no such segment is found here. Deleting the open
// segment closes it without gk_close_segment's flag update. Echo items that point at the segment
// are cleared before it is freed, so none keeps a pointer to it.
void gk_delete_segment(int n) {
    KernelState& k = K();
    Segment* s = gk_find_segment(n);
    if (ops() && ops()->delete_segment) ops()->delete_segment(s, n);
    if (!s) return;
    if (k.open_segment == s) {
        k.open_segment = nullptr;
        if (k.state == GK_SEGMENT_OPEN) k.state = GK_WS_ACTIVE;
    }
    for (EchoItem* e = ring_first_as<EchoItem>(k.echoes); e; e = ring_first_as<EchoItem>(e))
        if (e->segment == s) e->segment = nullptr;
    gk_free_segment_lists(s);
    ring_unlink(s);
    mem_dispose(s);
}

// On the workstation matched by whole name, redraws every segment it owns that is visible and
// holds primitives, by asking its set_visibility slot to show it. A workstation without that slot
// is skipped entirely.
void gk_redraw_segments(const char* workstation) {
    KernelState& k = K();
    WorkstationDescription* ws = gk_find_workstation(workstation, GK_WHOLE_NAME);
    if (!ws || !k.segments || !ws->ops.set_visibility) return;
    for (Segment* s = ring_first_as<Segment>(k.segments); s; s = ring_first_as<Segment>(s))
        if (s->workstation == ws && (s->flags & SEG_VISIBLE) && (s->flags & SEG_HOLDS_PRIMITIVES))
            ws->ops.set_visibility(s, 1);
}

// The device is cleared in every case. Unless keep is set, the current workstation's segments also
// lose SEG_VISIBLE, so a later gk_redraw_segments skips them.
void gk_clear_workstation(int keep) {
    KernelState& k = K();
    if (ops() && ops()->clear) ops()->clear();
    if (keep || !k.segments) return;
    for (Segment* s = ring_first_as<Segment>(k.segments); s; s = ring_first_as<Segment>(s))
        if (s->workstation == k.current) s->flags &= static_cast<uint8_t>(~SEG_VISIBLE);
}

// Replaces segment n with one holding a single text at x, y. The old segment is deleted first, and
// the origin is set before the segment opens and reset to 0, 0 after it closes. XOR mode is set
// only when text_segment_xor is on.
void gk_text_segment(int n, const char* text, double x, double y) {
    gk_delete_segment(n);
    gk_set_segment_origin(x, y);
    gk_create_segment(n);
    if (K().text_segment_xor) gk_set_segment_mode(n, 0);
    gk_text(x, y, text);
    gk_close_segment();
    gk_set_segment_origin(0, 0);
}

// Frees every stored primitive with the arrays it owns, then the four ring heads, then the lists
// block. Boxes own no arrays, so ring_clear disposes of them in one call.
void gk_free_segment_lists(Segment* segment) {
    if (!segment || !segment->lists) return;
    SegmentLists* l = segment->lists;
    if (l->polylines)
        while (auto* p = ring_first_as<PolylinePrimitive>(l->polylines)) free_polyline(p);
    if (l->texts)
        while (auto* t = ring_first_as<TextPrimitive>(l->texts)) {
            mem_dispose(t->text);
            ring_unlink(t);
            mem_dispose(t);
        }
    if (l->boxes) ring_clear(l->boxes, RING_DISPOSE);
    if (l->fills)
        while (auto* f = ring_first_as<FillPrimitive>(l->fills)) {
            mem_dispose(f->points);
            ring_unlink(f);
            mem_dispose(f);
        }
    // The heads go last because the loops above walk from them.
    for (RingNode** head : {&l->polylines, &l->texts, &l->boxes, &l->fills}) mem_dispose(*head);
    mem_dispose(segment->lists);
}

// ---- Output primitives -----------------------------------------------------------------

void gk_polyline(int n, const float* xy) {
    // Transforms the n points to device or NDC, stores a copy when the open segment keeps
    // primitives, and draws when drawing_now allows. Fewer than 2 points or a null array do
    // nothing.
    KernelState& k = K();
    if (n < 2 || !xy) return;
    // Large polylines are transformed in a heap buffer, small ones on the stack.
    float local[2 * 1000];
    float* pts = n > 1000 ? static_cast<float*>(mem_alloc(sizeof(float) * 2 * n)) : local;
    if (!pts) return;
    for (int i = 0; i < n; ++i) to_device(&pts[2 * i], &pts[2 * i + 1], xy[2 * i], xy[2 * i + 1]);
    mark_drawn();
    if (SegmentLists* lists = storing_lists()) {
        auto* p = mem_new<PolylinePrimitive>();
        float* copy = static_cast<float*>(mem_alloc(sizeof(float) * 2 * n));
        // count is an int16_t holding 2n, so at most 16383 points are kept (32766 values). A
        // longer line is still drawn but not stored, and a failed allocation drops only the stored
        // copy.
        if (p && copy && n <= 16383) {
            std::memcpy(copy, pts, sizeof(float) * 2 * n);
            // The linetype goes in the low six bits and linewidth_mode in bit 0x40.
            p->linetype = static_cast<uint8_t>((k.linetype & 0x3F) | (k.linewidth_mode ? 0x40 : 0));
            p->colour = static_cast<uint8_t>(k.line_colour);
            p->count = static_cast<int16_t>(2 * n);
            p->linewidth = k.linewidth;
            p->points = copy;
            ring_insert_before(p, lists->polylines);
        } else {
            mem_dispose(copy);
            mem_dispose(p);
        }
    }
    if (drawing_now() && ops() && ops()->polyline) {
        // Slot 6 waits while the open segment keeps primitives; what is drawn now still
        // shows the linetype it is kept with, as its redraw will.
        if (storing_lists() && ops()->set_linetype) ops()->set_linetype(k.linetype);
        ops()->polyline(2 * n, pts);
    }
    // Only the heap buffer is freed.
    if (pts != local) mem_dispose(pts);
}

// With clipping on, a box wholly outside the clip box is dropped and the rest is cut to it, with
// its corners put in min, max order. With clipping off, the corners are kept as transformed.
void gk_fill_box(double x1, double y1, double x2, double y2) {
    KernelState& k = K();
    float d[4];
    to_device(&d[0], &d[1], x1, y1);
    to_device(&d[2], &d[3], x2, y2);
    if (k.clipping && !gk_clip_box(&d[0], &d[1], &d[2], &d[3], k.clip_box)) return;
    mark_drawn();
    if (SegmentLists* lists = storing_lists()) {
        if (auto* b = mem_new<BoxPrimitive>()) {
            b->colour = static_cast<uint8_t>(k.fill_colour);
            b->x1 = d[0];
            b->y1 = d[1];
            b->x2 = d[2];
            b->y2 = d[3];
            ring_insert_before(b, lists->boxes);
        }
    }
    if (drawing_now() && ops() && ops()->fill_box) ops()->fill_box(d[0], d[1], d[2], d[3]);
}

// The radius is scaled by the x factor alone, and the angle is converted from degrees by
// 0.0174532, about pi / 180, so 90 becomes about 1.5708.
void gk_fill_circle(double x, double y, double radius, double angle, int filled) {
    FillPrimitive* f = new_fill(FILL_CIRCLE, filled);
    if (!f) return;
    to_device(&f->cx, &f->cy, x, y);
    f->radius = static_cast<float>(radius * x_scale_to_device());
    f->angle = static_cast<float>(angle * 0.0174532);
    output_fill(f);
}

// At most 16383 points, since count stores 2n in an int16_t; if allocation fails, nothing is drawn
// or stored.
void gk_fill_area(int n, const float* xy, int filled) {
    if (n < 1 || n > 16383 || !xy) return;
    FillPrimitive* f = new_fill(FILL_AREA, filled);
    if (!f) return;
    f->points = static_cast<float*>(mem_alloc(sizeof(float) * 2 * n));
    if (!f->points) {
        mem_dispose(f);
        return;
    }
    for (int i = 0; i < n; ++i) to_device(&f->points[2 * i], &f->points[2 * i + 1], xy[2 * i], xy[2 * i + 1]);
    f->count = static_cast<int16_t>(2 * n);
    output_fill(f);
}

// While a picture file is open, the text goes to the picture hook in NDC and is neither stored nor
// drawn on the workstation. Otherwise at most 80 characters are kept, stored with the
// workstation's current character size, and drawn when non-empty.
void gk_text(double x, double y, const char* text) {
    KernelState& k = K();
    if (!text) return;
    if (k.picture) {
        float nx, ny;
        gk_transform_point(&nx, &ny, x, y, GK_WORLD_TO_NDC);
        if (k.picture_hooks.text) k.picture_hooks.text(nx, ny, text);
        return;
    }
    char s[81];
    text_substring(s, sizeof s, text, 1, 80);
    float dx, dy;
    gk_transform_point(&dx, &dy, x, y, GK_WORLD_TO_DEVICE);
    mark_drawn();
    WorkstationDescription* ws = k.current;
    if (SegmentLists* lists = storing_lists()) {
        if (auto* t = mem_new<TextPrimitive>()) {
            // Bit 0x80 holds whether text_precision is set and the low seven bits hold the font;
            // the angle keeps nine bits, with linewidth_mode in 0x200.
            t->font = static_cast<uint8_t>((k.text_precision ? 0x80 : 0) | (k.font & 0x7F));
            t->angle = static_cast<int16_t>((k.char_angle & 0x1FF) | (k.linewidth_mode ? 0x200 : 0));
            t->colour = static_cast<int16_t>(k.text_colour & 0xFF);
            t->linewidth = k.linewidth;
            t->width = ws ? ws->char_width : 0;
            t->height = ws ? ws->char_height : 0;
            t->spacing = ws ? ws->char_spacing : 0;
            t->x = dx;
            t->y = dy;
            text_assign(&t->text, s);
            ring_insert_before(t, lists->texts);
        }
    }
    int len = static_cast<int>(std::strlen(s));
    if (len > 0 && drawing_now() && ops() && ops()->text) ops()->text(dx, dy, s, len);
}

// Keeps the requested size in the kernel, then derives device sizes for the current workstation
// from the transformation and workstation scales. Height scales by y and spacing by x; width is
// the height times 0.5454545, the width factor and the ratio of x to y scale. Height 10 with
// factor 1 and equal scales gives a width of about 5.45.
void gk_set_text_size(double height, double width_factor, double spacing, int angle) {
    KernelState& k = K();
    k.char_height = height;
    k.width_factor = width_factor;
    k.char_spacing = spacing;
    k.char_angle = static_cast<int16_t>(angle);
    // With a picture file open, only the hook is told and the workstation sizes stay unchanged.
    if (k.picture) {
        if (k.picture_hooks.text_size) k.picture_hooks.text_size(height, width_factor, spacing, angle);
        return;
    }
    WorkstationDescription* ws = k.current;
    if (!ws) return;
    NormalisationTransformation* t = k.current_transformation;
    double tx = t ? t->scale_x : 1.0, ty = t ? t->scale_y : 1.0;
    double h = height * ty * ws->scale_y;
    double sp = spacing * tx * ws->scale_x;
    double w = h * 0.5454545 * width_factor * (ws->scale_x / ws->scale_y);
    ws->char_height = static_cast<float>(h);
    ws->char_width = static_cast<float>(w);
    ws->char_spacing = static_cast<float>(sp);
    ws->char_angle = static_cast<int16_t>(angle);
    if (ws->ops.set_char_size) ws->ops.set_char_size(w, h, sp, angle);
}

void gk_set_text_precision(int precision) {
    K().text_precision = static_cast<int16_t>(precision);
    if (ops() && ops()->set_text_precision) ops()->set_text_precision(precision);
}

// Reorders each pair to min, max and rejects a box lying wholly outside clip; touching an edge
// still counts as inside. Otherwise the box is clamped in place. clip is min x, min y, max x, max
// y.
int gk_clip_box(float* x1, float* y1, float* x2, float* y2, const float* clip) {
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
    if (*x2 < clip[0] || *x1 > clip[2] || *y2 < clip[1] || *y1 > clip[3]) return 0;
    *x1 = std::max(*x1, clip[0]);
    *y1 = std::max(*y1, clip[1]);
    *x2 = std::min(*x2, clip[2]);
    *y2 = std::min(*y2, clip[3]);
    return 1;
}

// Moves x, y to the nearest direction that is a multiple of 45 degrees from the reference, keeping
// its distance; halves round away from zero. Example: reference 0, 0 and point 3, 1 give an angle
// of about 18.4 degrees, q about 0.41 and k = 0, so the point becomes about 3.16, 0, or 3, 0 with
// round set. A point on the reference is left alone.
void gk_snap_to_45_degrees(double ref_x, double ref_y, double* x, double* y, int round) {
    double dx = *x - ref_x, dy = *y - ref_y;
    if (dx == 0 && dy == 0) return;
    const double pi = 3.14159265358979323846;
    double r = std::sqrt(dx * dx + dy * dy);
    double a = std::atan2(dy, dx);
    if (a == 0 && dx < 0) a = pi;
    double q = a / (pi / 4);
    double k = q < 0 ? -std::floor(-q + 0.5) : std::floor(q + 0.5);
    double nx = r * std::cos(k * pi / 4), ny = r * std::sin(k * pi / 4);
    if (round) {
        nx = nx < 0 ? -std::floor(-nx + 0.5) : std::floor(nx + 0.5);
        ny = ny < 0 ? -std::floor(-ny + 0.5) : std::floor(ny + 0.5);
    }
    *x = ref_x + nx;
    *y = ref_y + ny;
}

// ---- Attributes ------------------------------------------------------------------------

void gk_set_linetype(int type) {
    // The kernel always keeps the new type. The workstation is told only on a change and only
    // while no segment keeps primitives; in that case gk_close_segment and gk_polyline send it
    // later.
    KernelState& k = K();
    bool changed = k.linetype != type;
    k.linetype = static_cast<uint8_t>(type);
    if (changed && !storing_lists() && ops() && ops()->set_linetype) ops()->set_linetype(type);
}

// In linewidth_mode 1 the width is in world units: the kernel keeps it scaled to device units and
// the workstation gets 1.0. For example, width 0.5 with x scale 4 keeps 2. In other modes both get
// the width as given. Nothing is sent while a segment keeps primitives.
void gk_set_linewidth(double width) {
    KernelState& k = K();
    double value = width, device = width;
    if (k.linewidth_mode == 1) {
        device = width * x_scale_to_device();
        value = 1.0;
    }
    bool changed = k.linewidth != static_cast<float>(device);
    k.linewidth = static_cast<float>(device);
    if (changed && !storing_lists() && ops() && ops()->set_linewidth) ops()->set_linewidth(value);
}

// gk_set_linewidth reads this, so it must be set before the width it applies to.
void gk_set_linewidth_mode(int mode) { K().linewidth_mode = static_cast<uint8_t>(mode); }

void gk_set_line_colour(int index) {
    K().line_colour = static_cast<int16_t>(index);
    if (ops() && ops()->set_line_colour) ops()->set_line_colour(index);
}

void gk_set_text_colour(int index) {
    K().text_colour = static_cast<int16_t>(index);
    if (ops() && ops()->set_text_colour) ops()->set_text_colour(index);
}

void gk_set_fill_colour(int index) {
    K().fill_colour = static_cast<int16_t>(index);
    if (ops() && ops()->set_fill_colour) ops()->set_fill_colour(index);
}

// ---- Scan-line fill --------------------------------------------------------------------

void gk_scan_fill(SegmentLists* lists, FillPrimitive* fill) {
    // Draws a fill using only the workstation's polyline slot: the polygon outline, then one
    // horizontal line per device row for each span inside the shape. Unfilled circles and polygons
    // in lists, other than fill itself, cut holes. Line colour, type and width are replaced while
    // drawing and restored from the kernel at the end.
    KernelState& k = K();
    WorkstationOps* o = ops();
    if (!o || !o->polyline || !fill) return;
    // A polygon needs at least two points (count 4).
    if (fill->kind == FILL_AREA && fill->count < 4) return;
    float box[4];
    fill_bounds(fill, box);
    // A shape whose bounds miss the clip box draws nothing, not even its outline.
    if (box[2] < k.clip_box[0] || box[0] > k.clip_box[2] || box[3] < k.clip_box[1] || box[1] > k.clip_box[3]) return;
    if (o->set_line_colour) o->set_line_colour(fill->colour);
    if (o->set_linetype) o->set_linetype(0);
    if (o->set_linewidth) o->set_linewidth(1.0);
    if (fill->kind == FILL_AREA) {
        int n = fill->count / 2;
        // The outline is closed by repeating the first point.
        std::vector<float> outline(fill->points, fill->points + 2 * n);
        outline.push_back(fill->points[0]);
        outline.push_back(fill->points[1]);
        o->polyline(2 * (n + 1), outline.data());
    }
    double top_row, bottom_row;
    if (fill->kind == FILL_CIRCLE) {
        top_row = std::trunc(fill->cy + fill->radius);
        bottom_row = std::trunc(fill->cy - fill->radius);
    } else {
        top_row = std::trunc(box[3]);
        bottom_row = std::trunc(box[1]);
    }
    // Rows outside the clip box show nothing: a shape far larger than the screen (a zoomed-in
    // pad) walks only the rows that can show.
    top_row = std::min(top_row, std::ceil(static_cast<double>(k.clip_box[3])));
    bottom_row = std::max(bottom_row, std::floor(static_cast<double>(k.clip_box[1])));
    int top = 0, bottom = 1;   // nothing, unless the rows are real numbers
    if (top_row >= bottom_row) {
        top = static_cast<int>(top_row);
        bottom = static_cast<int>(bottom_row);
    }
    std::vector<Crossing> xs;
    // Rows run from top to bottom, and each row's crossings are collected afresh.
    for (int row = top; row >= bottom; --row) {
        double y = row;
        xs.clear();
        if (fill->kind == FILL_CIRCLE) {
            double dy = y - fill->cy, r = fill->radius;
            // A row through the circle adds an entering crossing at the left and a leaving one at
            // the right.
            if (dy * dy <= r * r) {
                double d = std::sqrt(r * r - dy * dy);
                xs.push_back({fill->cx - d, +1});
                xs.push_back({fill->cx + d, -1});
            }
        } else {
            polygon_crossings(fill, y, 0, &xs);
        }
        if (lists && lists->fills) {
            for (auto* h = ring_first_as<FillPrimitive>(lists->fills); h; h = ring_first_as<FillPrimitive>(h)) {
                // The fill itself and filled shapes are skipped; only unfilled shapes act as
                // holes.
                if (h == fill || h->filled) continue;
                if (h->kind == FILL_CIRCLE) {
                    double dy = y - h->cy, r = h->radius;
                    // A hole circle reverses the directions, leaving at its left edge and entering
                    // at its right. The strict bounds skip rows that only touch it.
                    if (y > h->cy - r && y < h->cy + r) {
                        double d = std::sqrt(std::max(0.0, r * r - dy * dy));
                        xs.push_back({h->cx - d, -1});
                        xs.push_back({h->cx + d, +1});
                    }
                } else if (h->count >= 4) {
                    polygon_crossings(h, y, 0, &xs);
                }
            }
        }
        if (xs.empty()) continue;
        // The sort is stable, so at equal x the fill's own crossings stay ahead of hole crossings
        // added after them.
        std::stable_sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // sum counts how deep the row is inside. A span starts where sum rises from 0 to 1 and is
        // drawn where it falls back to 0. Direction-0 crossings add +1 and -1 by turns for a
        // polygon fill and change nothing for a circle fill. Example: a circle fill from x 5 to 15
        // with a hole from 8 to 12 gives 5 (+1), 8 (-1), 12 (+1), 15 (-1) and spans 5 to 8 and 12
        // to 15.
        int sum = 0, toggle = +1;
        double start = 0;
        for (const Crossing& c : xs) {
            int before = sum;
            if (c.direction == 0) {
                if (fill->kind == FILL_AREA) {
                    sum += toggle;
                    toggle = -toggle;
                }
            } else {
                sum += c.direction;
            }
            if (before == 0 && sum == 1) start = c.x;
            if (before == 1 && sum == 0) {
                float span[4] = {static_cast<float>(start), static_cast<float>(y), static_cast<float>(c.x),
                                 static_cast<float>(y)};
                o->polyline(4, span);
            }
        }
    }
    // Marks the open segment as drawn, then restores the kernel's line attributes; in
    // linewidth_mode 1 the width goes back to 1.0, as gk_set_linewidth sends it.
    mark_drawn();
    if (o->set_linetype) o->set_linetype(k.linetype);
    if (o->set_linewidth) o->set_linewidth(k.linewidth_mode == 1 ? 1.0 : k.linewidth);
    if (o->set_line_colour) o->set_line_colour(k.line_colour);
}
