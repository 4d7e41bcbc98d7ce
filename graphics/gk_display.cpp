// The display workstation "FLASH" over the raster display.
#include "graphics/gk_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "graphics/gk_device.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/raster/raster.h"

namespace {

struct DisplayState {
    // This table maps a colour index to a raster palette entry. It has no initialiser; it is
    // filled by identity_map and by the palette's map entries.
    int colour_map[256];
    int line_colour = 1;        // colour indexes; mapped when drawn
    int fill_colour = 1;
    int text_colour = 1;
    int style = RAS_SOLID;
    bool global_xor = false;
    bool stroke_text = false;   // opened for stroke text (not "-QD")
    int precision = 0;
    // Segment drawing in progress.
    bool drawing_segment = false;
    // While this is set, every primitive is drawn in the background entry, so a non-XOR segment is
    // painted out.
    bool erasing = false;
    bool segment_xor = false;
    bool highlight = false;
    // Cursor position readout.
    int readout_mode = 0;
    // The readout's transformation number.
    int readout_t = 0;
    int readout_decimals = 0;
    // Items 0 and 1 are the reference point for distances; items 2 and 3 are where the readout
    // text is drawn.
    float readout_points[4] = {0, 0, 0, 0};
    float readout_steps[2] = {0, 0};
};

DisplayState g_disp;

KernelState& K() { return gk_state(); }

void identity_map() {
    for (int i = 0; i < 256; ++i) g_disp.colour_map[i] = i;
}

int entry_of(int index) {
    // While erasing, every colour maps to entry 0. Otherwise the index wraps to 0..255, so index
    // 257 uses map slot 1.
    if (g_disp.erasing) return g_disp.colour_map[0];
    return g_disp.colour_map[index & 0xFF];
}

// XOR when the global mode says so, or the segment being drawn (stored, or open and
// receiving primitives) has its XOR bit.
void apply_mode() {
    Segment* open = K().open_segment;
    // While gk_draw_segment redraws a stored segment, that segment's XOR flag decides the mode.
    // Otherwise the open segment's flag decides it, and with no open segment only the global mode
    // counts.
    bool segment = g_disp.drawing_segment ? g_disp.segment_xor : (open && (open->flags & SEG_XOR));
    ras_set_xor(g_disp.global_xor || segment);
}

int pix(float v) { return gk_display_pixel(v); }

// ---- Slots -----------------------------------------------------------------------------

void d_polyline(int count, const float* xy) {
    // count is a number of floats, so a trailing odd float is ignored and a count below 2 draws
    // nothing.
    int n = count / 2;
    if (n < 1) return;
    std::vector<int> p(2 * n);
    for (int i = 0; i < 2 * n; ++i) p[i] = pix(xy[i]);
    ras_set_colour(entry_of(g_disp.line_colour));
    ras_set_line_style(g_disp.style);
    apply_mode();
    ras_polyline(p.data(), n);
    if (g_disp.highlight) {
        // A highlighted segment's lines are drawn three pixels wide.
        static const int off[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        std::vector<int> q(p.size());
        // Four copies, each shifted one pixel left, right, up or down, surround the line and make
        // it three pixels wide.
        for (const auto& o : off) {
            for (int i = 0; i < n; ++i) {
                q[2 * i] = p[2 * i] + o[0];
                q[2 * i + 1] = p[2 * i + 1] + o[1];
            }
            ras_polyline(q.data(), n);
        }
    }
}

void d_set_linetype(int type) {
    // Types 2, 3 and 4 select a pattern; type 1 and any other value give a solid line.
    switch (type) {
    case 2: g_disp.style = RAS_DASHED; break;
    case 3: g_disp.style = RAS_DOTTED; break;
    case 4: g_disp.style = RAS_DASH_DOT; break;
    default: g_disp.style = RAS_SOLID; break;
    }
}

void d_set_linewidth(double) {}

void d_text(float x, float y, const char* text, int length) {
    KernelState& k = K();
    // The stroke routine is used only when the workstation allows stroke text and the precision is
    // nonzero; otherwise the bitmap routine is used. With no routine installed, the text is not
    // drawn.
    GkTextRoutine routine = (g_disp.precision != 0 && g_disp.stroke_text) ? k.stroke_text : k.bitmap_text;
    if (!routine) return;
    ras_set_colour(entry_of(g_disp.text_colour));
    apply_mode();
    routine(x, y, text, length);
}

void d_set_char_size(double width, double height, double spacing, int angle) {
    WorkstationDescription* ws = gk_display_description();
    ws->char_width = static_cast<float>(width);
    ws->char_height = static_cast<float>(height);
    ws->char_spacing = static_cast<float>(spacing);
    ws->char_angle = static_cast<int16_t>(angle);
}

void d_clear() { ras_clear(g_disp.colour_map[0]); }

void d_clear_viewport(const NormalisationTransformation* t) {
    float x1, y1, x2, y2;
    WorkstationDescription* ws = gk_display_description();
    // Normalised viewport corners are mapped to device coordinates as (n - window) * scale +
    // viewport. For example, with window 0..1 and viewport 0..1023, n = 0.5 gives 511.5, which pix
    // rounds to 512.
    x1 = (t->viewport[0] - ws->window[0]) * ws->scale_x + ws->viewport[0];
    y1 = (t->viewport[1] - ws->window[1]) * ws->scale_y + ws->viewport[1];
    x2 = (t->viewport[2] - ws->window[0]) * ws->scale_x + ws->viewport[0];
    y2 = (t->viewport[3] - ws->window[1]) * ws->scale_y + ws->viewport[1];
    // XOR is turned off so the box is painted rather than toggled, and the clip is widened so the
    // current clip box cannot cut it. Both are restored afterwards.
    bool saved_xor = ras_xor();
    ras_set_xor(false);
    ras_clip_whole_screen();
    ras_set_colour(g_disp.colour_map[0]);
    ras_fill_box(pix(x1), pix(y1), pix(x2), pix(y2));
    const float* c = K().clip_box;
    ras_set_clip(pix(c[0]), pix(c[1]), pix(c[2]), pix(c[3]));
    ras_set_xor(saved_xor);
}

void d_set_text_precision(int precision) {
    // On a "-QD" workstation the request is ignored, so the precision stays 0 and text stays
    // bitmap.
    if (g_disp.stroke_text) g_disp.precision = precision;
}

void d_set_colour_representation(int index, double r, double g, double b) {
    // Components in 0..1 become 0..255. For example, 0.5 gives 127.5, which lround makes 128.
    ras_set_palette(index, static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
                    static_cast<int>(std::lround(b * 255)));
}

void d_set_fill_colour(int index) { g_disp.fill_colour = index; }
void d_set_line_colour(int index) { g_disp.line_colour = index; }
void d_set_text_colour(int index) { g_disp.text_colour = index; }

void d_set_segment_mode(Segment*, int n, int mode) {
    // Only the special segment number -999 sets the global mode. Mode 1 turns XOR off and any
    // other mode turns it on; all other segment numbers are ignored.
    if (n == -999) g_disp.global_xor = (mode != 1);
}

void d_create_segment(Segment* s, int) {
    // A segment that already has lists keeps them; no second set is made.
    if (!s || s->lists) return;
    auto* l = mem_new<SegmentLists>();
    if (!l) return;
    l->polylines = ring_new();
    l->texts = ring_new();
    l->boxes = ring_new();
    l->fills = ring_new();
    if (!l->polylines || !l->texts || !l->boxes || !l->fills) {
        // Without all four lists the segment keeps nothing (its primitives are only drawn);
        // a primitive stored on a missing list would be lost.
        for (RingNode** head : {&l->polylines, &l->texts, &l->boxes, &l->fills}) mem_dispose(*head);
        mem_delete(l);
        return;
    }
    // The reference point is the kernel's origin converted to device coordinates. d_shift_segment
    // moves it and d_echo_segment measures the drag image from it.
    gk_transform_point(&l->ref_x, &l->ref_y, K().origin_x, K().origin_y, GK_WORLD_TO_DEVICE);
    s->lists = l;
}

void d_delete_segment(Segment* s, int) {
    if (s) gk_free_segment_lists(s);
}

void d_set_visibility(Segment* s, int visible) { gk_draw_segment(s, visible); }

void d_set_highlighting(Segment* s, int on) {
    // Hidden segments, and segments that keep no primitives, are left unchanged.
    if (!(s->flags & SEG_VISIBLE) || !(s->flags & SEG_HOLDS_PRIMITIVES)) return;
    if (on && (s->flags & SEG_XOR)) {
        // Drawing an XOR image over itself takes it away: the plain image goes first.
        s->flags &= static_cast<uint8_t>(~SEG_HIGHLIGHTED);
        gk_draw_segment(s, 0);
        s->flags |= SEG_HIGHLIGHTED;
    }
    // For a non-XOR segment, drawing with on = 0 erases in the background colour. For an XOR
    // segment it toggles the wide image off. Either way, the plain image is drawn afterwards.
    if (!on) {
        // Wipe the wide lines first, then draw the plain picture.
        s->flags |= SEG_HIGHLIGHTED;
        gk_draw_segment(s, 0);
        s->flags &= static_cast<uint8_t>(~SEG_HIGHLIGHTED);
    }
    gk_draw_segment(s, 1);
}

void d_shift_segment(Segment* s, double dx, double dy) {
    if (!s || !s->lists) return;
    WorkstationDescription* ws = gk_display_description();
    // The shift comes in workstation window units and is scaled to device pixels, because the
    // stored primitives hold device coordinates. Only the stored coordinates change; nothing is
    // redrawn here.
    float ddx = static_cast<float>(dx * ws->scale_x), ddy = static_cast<float>(dy * ws->scale_y);
    SegmentLists* l = s->lists;
    l->ref_x += ddx;
    l->ref_y += ddy;
    for (auto* p = ring_first_as<PolylinePrimitive>(l->polylines); p; p = ring_first_as<PolylinePrimitive>(p))
        for (int i = 0; i < p->count / 2; ++i) {
            p->points[2 * i] += ddx;
            p->points[2 * i + 1] += ddy;
        }
    for (auto* t = ring_first_as<TextPrimitive>(l->texts); t; t = ring_first_as<TextPrimitive>(t)) {
        t->x += ddx;
        t->y += ddy;
    }
    for (auto* b = ring_first_as<BoxPrimitive>(l->boxes); b; b = ring_first_as<BoxPrimitive>(b)) {
        b->x1 += ddx;
        b->x2 += ddx;
        b->y1 += ddy;
        b->y2 += ddy;
    }
    for (auto* f = ring_first_as<FillPrimitive>(l->fills); f; f = ring_first_as<FillPrimitive>(f)) {
        f->cx += ddx;
        f->cy += ddy;
        for (int i = 0; i < f->count / 2; ++i) {
            f->points[2 * i] += ddx;
            f->points[2 * i + 1] += ddy;
        }
    }
}

// The dragged image of a segment: its lines and box outlines relative to its reference point.
void d_echo_segment(EchoItem* e, int build) {
    // The previous image is always freed first, so a call with build = 0 just clears it.
    mem_dispose(e->image);
    e->image_count = 0;
    if (!build || !e->segment || !e->segment->lists) return;
    SegmentLists* l = e->segment->lists;
    std::vector<float> lines;
    // A polyline of k points gives k - 1 edges, and a box gives 4 edges, with 4 floats per edge.
    // For example, a 3-point polyline plus one box give 6 edges (24 floats).
    for (auto* p = ring_first_as<PolylinePrimitive>(l->polylines); p; p = ring_first_as<PolylinePrimitive>(p))
        for (int i = 0; i + 1 < p->count / 2; ++i)
            lines.insert(lines.end(), {p->points[2 * i] - l->ref_x, p->points[2 * i + 1] - l->ref_y,
                                       p->points[2 * i + 2] - l->ref_x, p->points[2 * i + 3] - l->ref_y});
    for (auto* b = ring_first_as<BoxPrimitive>(l->boxes); b; b = ring_first_as<BoxPrimitive>(b)) {
        float x1 = b->x1 - l->ref_x, y1 = b->y1 - l->ref_y, x2 = b->x2 - l->ref_x, y2 = b->y2 - l->ref_y;
        lines.insert(lines.end(), {x1, y1, x2, y1, x2, y1, x2, y2, x2, y2, x1, y2, x1, y2, x1, y1});
    }
    if (lines.empty()) return;
    e->image = static_cast<float*>(mem_alloc(sizeof(float) * lines.size()));
    if (!e->image) return;
    std::memcpy(e->image, lines.data(), sizeof(float) * lines.size());
    // image_count counts edges, not floats.
    e->image_count = static_cast<int32_t>(lines.size() / 4);
}

void d_fill_box(float x1, float y1, float x2, float y2) {
    ras_set_colour(entry_of(g_disp.fill_colour));
    apply_mode();
    ras_fill_box(pix(x1), pix(y1), pix(x2), pix(y2));
}

void d_set_readout(int mode, int t, int decimals, const float* points, const float* steps) {
    g_disp.readout_mode = mode;
    g_disp.readout_t = t;
    g_disp.readout_decimals = decimals;
    // Both arrays are copied in full, so the caller must supply 4 points and 2 steps.
    std::memcpy(g_disp.readout_points, points, sizeof g_disp.readout_points);
    std::memcpy(g_disp.readout_steps, steps, sizeof g_disp.readout_steps);
}

void d_inquire_readout(int* mode, int* t, int* decimals, float* points, float* steps) {
    *mode = g_disp.readout_mode;
    *t = g_disp.readout_t;
    *decimals = g_disp.readout_decimals;
    std::memcpy(points, g_disp.readout_points, sizeof g_disp.readout_points);
    std::memcpy(steps, g_disp.readout_steps, sizeof g_disp.readout_steps);
}

// The readout text of the cursor at device (x, y): world distances from the reference point
// (modes 1 and 2) or world coordinates, in steps when the format is integral and steps are set.
void readout_text(int x, int y, char* out, size_t cap) {
    NormalisationTransformation* t = gk_find_transformation(g_disp.readout_t, 0);
    WorkstationDescription* ws = gk_display_description();
    out[0] = '\0';
    // Mode 0 or an unknown transformation leaves the text empty.
    if (!t || g_disp.readout_mode == 0) return;
    double dx = x, dy = y;
    if (g_disp.readout_mode == 1 || g_disp.readout_mode == 2) {
        dx -= g_disp.readout_points[0];
        dy -= g_disp.readout_points[1];
    }
    // Transformation 0 counts as unit scale; any other transformation adds its own scale to the
    // workstation's.
    double sx = ws->scale_x * (t->number ? t->scale_x : 1.0), sy = ws->scale_y * (t->number ? t->scale_y : 1.0);
    double wx = dx / sx, wy = dy / sy;
    if (g_disp.readout_mode == 3) {
        // In mode 3 the device point is mapped back through the workstation and then the
        // transformation, so the readout shows coordinates rather than distances.
        wx = ((x - ws->viewport[0]) / ws->scale_x + ws->window[0] - t->viewport[0]) / (t->number ? t->scale_x : 1.0) +
             (t->number ? t->window[0] : 0.0);
        wy = ((y - ws->viewport[1]) / ws->scale_y + ws->window[1] - t->viewport[1]) / (t->number ? t->scale_y : 1.0) +
             (t->number ? t->window[1] : 0.0);
    }
    // Both values are shown only in mode 1 when both steps are positive; otherwise only x is
    // shown.
    bool two = g_disp.readout_mode == 1 && g_disp.readout_steps[0] > 0 && g_disp.readout_steps[1] > 0;
    int d = g_disp.readout_decimals;
    if (d <= 0) {
        // A positive step counts device-pixel distance in steps. For example, dx = 35 with a step
        // of 10 gives 3.5, which lround makes 4. Without a step, the world value is rounded.
        long vx = std::lround(g_disp.readout_steps[0] > 0 ? dx / g_disp.readout_steps[0] : wx);
        long vy = std::lround(g_disp.readout_steps[1] > 0 ? dy / g_disp.readout_steps[1] : wy);
        if (two) std::snprintf(out, cap, "%4ld, %4ld", vx, vy);
        else std::snprintf(out, cap, "%4ld", vx);
    } else {
        char fmt[64];
        // The field is five wider than the decimals, so 2 decimals build "%7.2f".
        if (two) std::snprintf(fmt, sizeof fmt, "%%%d.%df, %%%d.%df", d + 5, d, d + 5, d);
        else std::snprintf(fmt, sizeof fmt, "%%%d.%df", d + 5, d);
        if (two) std::snprintf(out, cap, fmt, wx, wy);
        else std::snprintf(out, cap, fmt, wx);
    }
}

void draw_readout(int x, int y) {
    if (g_disp.readout_mode == 0) return;
    char text[64];
    readout_text(x, y, text, sizeof text);
    float px = g_disp.readout_points[2], py = g_disp.readout_points[3];
    // Mode 2 puts the text at a fixed spot 120 pixels from the right edge and 16 from the far
    // vertical edge, ignoring the stored position.
    if (g_disp.readout_mode == 2) {
        px = static_cast<float>(gk_display_width() - 120);
        py = static_cast<float>(gk_display_height() - 16);
    }
    // The text is drawn in XOR, so a second call with the same cursor position removes it.
    gk_display_bitmap_text(px, py, text, 1, true);
}

// Echo items and the readout, drawn (and removed again) in XOR at the cursor.
void draw_echo(int x, int y) {
    KernelState& k = K();
    bool saved_xor = ras_xor();
    int saved_colour = ras_colour();
    ras_set_xor(true);
    ras_set_line_style(RAS_SOLID);
    int c = g_disp.colour_map[k.line_colour & 0xFF];
    // A line colour that maps to entry 0 is drawn with entry 15 instead.
    ras_set_colour(c ? c : 15);
    // Everything here is XOR, so calling this twice at the same cursor position leaves the screen
    // as it was. Callers pair each call.
    if (k.echoes) {
        for (EchoItem* e = ring_first_as<EchoItem>(k.echoes); e; e = ring_first_as<EchoItem>(e)) {
            if (e->kind == ECHO_POLYLINE) {
                std::vector<int> p(2 * e->count);
                for (int i = 0; i < e->count; ++i) {
                    p[2 * i] = x + pix(e->device_x[i]);
                    p[2 * i + 1] = y + pix(e->device_y[i]);
                }
                ras_polyline(p.data(), e->count);
            } else if (e->kind == ECHO_RUBBER_BAND) {
                ras_line(pix(e->anchor_device[0]), pix(e->anchor_device[1]), x, y);
            } else if (e->kind == ECHO_SEGMENT && e->image) {
                for (int i = 0; i < e->image_count; ++i) {
                    const float* l = e->image + 4 * i;
                    // Segment image edges are offsets from the reference point, added to the
                    // cursor position.
                    int seg[4] = {x + pix(l[0]), y + pix(l[1]), x + pix(l[2]), y + pix(l[3])};
                    ras_polyline(seg, 2);
                }
            }
        }
    }
    ras_set_colour(saved_colour);
    ras_set_xor(saved_xor);
    draw_readout(x, y);
}

int chord_key(const RasEvent& first) {
    // The middle button is '2' whatever follows: it is answered at once.
    if (first.buttons & RAS_BUTTON_MIDDLE) return '2';
    // The buttons are read again 200 ms after the first one: a second button pressed in
    // that time, or still held with the first, makes the pair count as the middle button.
    int buttons = first.buttons;
    int64_t until = first.time_ms + 200;
    ras_sleep_ms(200);
    RasEvent next;
    // Only button and move events inside the 200 ms window are consumed. Any other event stops the
    // draining and is left queued.
    while (ras_peek_event(&next) && next.time_ms <= until &&
           (next.kind == RAS_EVENT_BUTTON || next.kind == RAS_EVENT_MOVE)) {
        if (next.kind == RAS_EVENT_BUTTON) buttons |= next.buttons;
        ras_poll_event(&next);
    }
    int px, py, held;
    ras_pointer(&px, &py, &held);
    buttons |= held;
    // For example, left at t = 1000 and right at t = 1150 give '2'. Left alone gives '1'. Any
    // other combination gives '3'.
    if ((buttons & RAS_BUTTON_MIDDLE) || ((buttons & RAS_BUTTON_LEFT) && (buttons & RAS_BUTTON_RIGHT))) return '2';
    return (buttons & RAS_BUTTON_LEFT) ? '1' : '3';
}

int d_request_locator(int has_start, float* x, float* y) {
    KernelState& k = K();
    if (k.device_clip_flag)
        ras_confine_pointer(pix(k.device_clip_box[0]), pix(k.device_clip_box[1]), pix(k.device_clip_box[2]),
                            pix(k.device_clip_box[3]));
    else
        ras_confine_pointer_screen();
    // If the caller supplies a start point, the pointer is moved there before reading. Otherwise
    // the locator starts where the pointer already is.
    if (has_start) ras_warp_pointer(pix(*x), pix(*y));
    int px, py, held;
    ras_pointer(&px, &py, &held);
    ras_show_crosshair(true);
    draw_echo(px, py);
    int key = GK_LOCATOR_CANCELLED;
    for (;;) {
        RasEvent ev;
        // A closed display gives no input: the request is cancelled.
        if (!ras_wait_event(&ev, -1)) break;
        if (ev.kind == RAS_EVENT_MOVE) {
            // The echo at the old position is drawn again to remove it, then drawn at the new
            // position.
            draw_echo(px, py);
            px = ev.x;
            py = ev.y;
            draw_echo(px, py);
        } else if (ev.kind == RAS_EVENT_BUTTON) {
            draw_echo(px, py);
            px = ev.x;
            py = ev.y;
            draw_echo(px, py);
            key = chord_key(ev);
            break;
        } else if (ev.kind == RAS_EVENT_KEY) {
            if (ev.key == ' ' && g_disp.readout_mode != 0) {
                // The space bar makes the cursor the readout's reference point.
                draw_readout(px, py);
                g_disp.readout_points[0] = static_cast<float>(px);
                g_disp.readout_points[1] = static_cast<float>(py);
                draw_readout(px, py);
                continue;
            }
            key = ev.key;
            break;
        } else if (ev.kind == RAS_EVENT_QUIT) {
            key = GK_LOCATOR_CANCELLED;
            break;
        }
    }
    // Removes the last echo before returning. The result is in device pixels.
    draw_echo(px, py);
    ras_show_crosshair(false);
    ras_confine_pointer_screen();
    *x = static_cast<float>(px);
    *y = static_cast<float>(py);
    return key;
}

void d_close() { ras_close(); }

int d_open(const char* terminal_type, const GkOpenArgs* args) {
    KernelState& k = K();
    WorkstationDescription* ws = gk_display_description();
    if (!ras_open()) {
        plat_console_puts("Can't initialize graphics\n");
        // A display that cannot open, or a pixel font that cannot be read, ends the process.
        plat_exit(1);
    }
    if (k.font_hooks.read_pixfonts && !k.font_hooks.read_pixfonts()) plat_exit(1);
    ws->viewport[0] = 0;
    ws->viewport[1] = 0;
    ws->viewport[2] = static_cast<float>(ras_width() - 1);
    ws->viewport[3] = static_cast<float>(ras_height() - 1);
    // The scale maps the window onto the whole raster. For example, a 1024 by 768 raster and a 1
    // by 0.75 window give 1023 and about 1022.7.
    ws->scale_x = (ws->viewport[2] - ws->viewport[0]) / (ws->window[2] - ws->window[0]);
    ws->scale_y = (ws->viewport[3] - ws->viewport[1]) / (ws->window[3] - ws->window[1]);
    identity_map();
    ras_clear(0);
    // The palette loads while the map is still the identity; then the colour list's map entries
    // (negative blue, with red as the entry) overwrite single slots.
    gk_load_palette(terminal_type, args && args->program ? args->program : "");
    for (ColourEntry* e = ring_first_as<ColourEntry>(ws->colours); e; e = ring_first_as<ColourEntry>(e))
        if (e->blue < 0 && e->index >= 0 && e->index <= 255) {
            long entry = std::lround(e->red);
            if (entry >= 0 && entry <= 255) g_disp.colour_map[e->index] = static_cast<int>(entry);
        }
    // The raster is cleared again because the background entry may have changed.
    ras_clear(g_disp.colour_map[0]);
    size_t len = std::strlen(terminal_type);
    // A terminal type ending in "-QD" gets bitmap text only.
    g_disp.stroke_text = !(len >= 3 && std::strcmp(terminal_type + len - 3, "-QD") == 0);
    g_disp.precision = 0;
    gk_set_line_colour(1);
    return 1;
}

void d_driver_service() { ras_present(); }

void draw_caret() {
    const GkDialogueHooks& dialogue = K().dialogue;
    float cx, cy, h;
    if (!dialogue.caret || !dialogue.caret(&cx, &cy, &h)) return;
    bool saved_xor = ras_xor();
    int saved_colour = ras_colour();
    ras_set_xor(true);
    ras_set_colour(g_disp.colour_map[1] ? g_disp.colour_map[1] : 15);
    ras_clip_whole_screen();
    // The caret is an 8 by 2 pixel bar just below the dialogue's caret point, drawn in XOR so each
    // call toggles it.
    ras_fill_box(pix(cx), pix(cy) - 2, pix(cx) + 7, pix(cy) - 1);
    const float* c = K().clip_box;
    ras_set_clip(pix(c[0]), pix(c[1]), pix(c[2]), pix(c[3]));
    ras_set_colour(saved_colour);
    ras_set_xor(saved_xor);
}

int d_read_line(char* buffer, int max_length) {
    // beyond counts characters typed past max_length. They are not stored, but backspace takes
    // them away first. The buffer needs max_length + 1 bytes.
    int length = 0, beyond = 0;
    bool caret = false;
    buffer[0] = '\0';
    const GkDialogueHooks& dialogue = K().dialogue;
    if (dialogue.echo_begin) dialogue.echo_begin();
    for (;;) {
        RasEvent ev;
        // Each 200 ms without input toggles the caret, which makes it blink.
        if (!ras_wait_event(&ev, 200)) {
            if (!ras_is_open()) break;   // no display to type on: the line ends empty
            draw_caret();
            caret = !caret;
            continue;
        }
        if (ev.kind == RAS_EVENT_QUIT) {
            // The window's close box: the line ends empty, and the command loop learns of
            // the close (ras_take_close_request) once the command has ended.
            length = 0;
            beyond = 0;
            buffer[0] = '\0';
            if (caret) {
                draw_caret();
                caret = false;
            }
            if (dialogue.echo_text) dialogue.echo_text(buffer, 0);
            break;
        }
        if (ev.kind != RAS_EVENT_KEY) continue;
        int c = ev.key;
        if (c == 13 || c == 10) break;
        // The caret is removed before any edit so that its XOR image stays in step with the text
        // echo.
        if (caret) {
            draw_caret();
            caret = false;
        }
        if (c >= 32 && c <= 126) {
            // For example, with max_length 3, typing "abcd" keeps "abc" with beyond = 1. One
            // backspace brings beyond back to 0, and Return then gives 3.
            if (length < max_length) buffer[length++] = static_cast<char>(c);
            else ++beyond;
        } else if (c == 8 || c == 127) {
            if (beyond > 0) --beyond;
            else if (length > 0) --length;
        } else if (c == 21) {
            length = 0;
            beyond = 0;
        } else {
            continue;
        }
        buffer[length] = '\0';
        if (dialogue.echo_text) dialogue.echo_text(buffer, length);
    }
    if (caret) draw_caret();
    buffer[length] = '\0';
    // The line-too-long result is given only if extra characters remain when the line ends.
    return beyond > 0 ? GK_LINE_TOO_LONG : length;
}

int d_read_key() {
    for (;;) {
        RasEvent ev;
        // A typed key 27 cannot be told apart from a closed display or a window close.
        if (!ras_wait_event(&ev, -1)) return 27;   // a closed display: as closing the window
        if (ev.kind == RAS_EVENT_KEY) return ev.key;
        if (ev.kind == RAS_EVENT_QUIT) return 27;
    }
}

void d_bell(int times) {
    for (int i = 0; i < times; ++i) ras_bell();
}

int d_key_waiting() { return ras_key_waiting() ? 1 : 0; }

GkScreenArea* d_screen_area(GkScreenArea* handle, const float* box, int restore) {
    // With a handle, the call releases it, first writing its pixels back when restore is set, and
    // gives null. Without a handle, it saves the box.
    if (handle) {
        if (restore && handle->pixels) ras_write_rect(handle->x1, handle->y1, handle->x2, handle->y2, handle->pixels);
        mem_dispose(handle->pixels);
        mem_dispose(handle);
        return nullptr;
    }
    if (!box) return nullptr;
    // Corners may come in any order and are clamped to the raster. For example, 10.4 to 20.6 gives
    // columns 10 to 21, which is 12 columns.
    int x1 = std::clamp(pix(std::min(box[0], box[2])), 0, ras_width() - 1);
    int x2 = std::clamp(pix(std::max(box[0], box[2])), 0, ras_width() - 1);
    int y1 = std::clamp(pix(std::min(box[1], box[3])), 0, ras_height() - 1);
    int y2 = std::clamp(pix(std::max(box[1], box[3])), 0, ras_height() - 1);
    auto* area = mem_new<GkScreenArea>();
    if (!area) return nullptr;
    // One byte is stored per pixel.
    size_t bytes = static_cast<size_t>(x2 - x1 + 1) * static_cast<size_t>(y2 - y1 + 1);
    area->pixels = static_cast<uint8_t*>(mem_alloc(bytes));
    if (!area->pixels) {
        mem_dispose(area);
        return nullptr;
    }
    area->x1 = x1;
    area->y1 = y1;
    area->x2 = x2;
    area->y2 = y2;
    ras_read_rect(x1, y1, x2, y2, area->pixels);
    return area;
}

void d_apply_clip(const float* box) {
    if (box) ras_set_clip(pix(box[0]), pix(box[1]), pix(box[2]), pix(box[3]));
    else ras_clip_whole_screen();
}

void d_show_free_memory(float x, float y) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(mem_free_total()));
    gk_display_bitmap_text(x, y, text, 1, false);
}

GkFileName* d_list_files(const char* pattern) {
    GkFileName* head = nullptr;
    GkFileName** tail = &head;
    for (const std::string& name : plat_find_files(pattern)) {
        auto* node = mem_new<GkFileName>();
        // If an allocation fails, the list built so far is returned; no match gives null.
        if (!node) break;
        // The tail pointer keeps the names in the order plat_find_files gave them.
        text_assign(&node->name, name.c_str());
        *tail = node;
        tail = &node->next;
    }
    return head;
}

WorkstationDescription make_display_description() {
    WorkstationDescription ws{};
    WorkstationOps& o = ws.ops;
    o.polyline = d_polyline;
    o.request_locator = d_request_locator;
    o.create_segment = d_create_segment;
    o.delete_segment = d_delete_segment;
    o.set_linetype = d_set_linetype;
    o.set_linewidth = d_set_linewidth;
    o.set_visibility = d_set_visibility;
    o.set_highlighting = d_set_highlighting;
    o.shift_segment = d_shift_segment;
    o.text = d_text;
    o.set_char_size = d_set_char_size;
    o.clear = d_clear;
    o.clear_viewport = d_clear_viewport;
    o.set_text_precision = d_set_text_precision;
    o.set_colour_representation = d_set_colour_representation;
    o.set_fill_colour = d_set_fill_colour;
    o.set_segment_mode = d_set_segment_mode;
    o.echo_segment = d_echo_segment;
    o.set_segment_origin = nullptr;
    // Slots 22-29 are the dialogue window's; it fills them (tw_install_hooks).
    o.set_line_colour = d_set_line_colour;
    o.set_text_colour = d_set_text_colour;
    o.fill_box = d_fill_box;
    o.fill_circle = gk_scan_fill;
    o.fill_area = gk_scan_fill;
    o.set_readout = d_set_readout;
    o.inquire_readout = d_inquire_readout;
    o.close = d_close;
    o.open = d_open;
    o.driver_service = d_driver_service;
    o.read_line = d_read_line;
    o.read_key = d_read_key;
    o.bell = d_bell;
    o.key_waiting = d_key_waiting;
    o.screen_area = d_screen_area;
    o.apply_clip = d_apply_clip;
    o.show_free_memory = d_show_free_memory;
    o.list_files = d_list_files;
    // The name is space-padded to its 21-character capacity.
    std::memcpy(ws.name, "FLASH                ", 21);
    ws.name_capacity = 21;
    // The window is 1 wide and 0.75 high; d_open derives the device scales from it.
    ws.window[2] = 1.0f;
    ws.window[3] = 0.75f;
    ws.scale_x = ws.scale_y = 1.0f;
    ws.char_height = ws.char_width = ws.char_spacing = -999.0f;
    ws.capabilities = 0x0D;
    ws.compare_length = 3;
    return ws;
}

WorkstationDescription g_display = make_display_description();

// The colour map is made an identity at static initialisation, so mapping works before d_open
// runs.
struct DisplayInit {
    DisplayInit() { identity_map(); }
} g_display_init;

}  // namespace

WorkstationDescription* gk_display_description() { return &g_display; }

// Restores the description, drawing state and colour map to what they were at start-up.
void gk_display_reset_for_tests() {
    ras_reset_for_tests();
    g_display = make_display_description();
    g_disp = DisplayState();
    identity_map();
}

int gk_display_colour_entry(int index) { return g_disp.colour_map[index & 0xFF]; }
int gk_display_width() { return ras_width(); }
int gk_display_height() { return ras_height(); }

int gk_display_pixel(float v) {
    // Values are clamped to plus or minus 1e9, with NaN going low. Rounding is half up, so 2.5
    // gives 3 and -2.5 gives -2.
    if (!(v > -1.0e9f)) return -1000000000;   // also NaN
    if (v > 1.0e9f) return 1000000000;
    return static_cast<int>(std::floor(v + 0.5f));
}

void gk_display_bitmap_text(float x, float y, const char* text, int colour, bool xor_mode) {
    GkTextRoutine routine = K().bitmap_text;
    if (!routine || !text || !*text) return;
    bool saved_xor = ras_xor();
    int saved_colour = ras_colour();
    ras_set_xor(xor_mode);
    // colour is an index, mapped through the colour map. XOR mode and the current colour are
    // restored afterwards.
    ras_set_colour(g_disp.colour_map[colour & 0xFF]);
    routine(x, y, text, static_cast<int>(std::strlen(text)));
    ras_set_colour(saved_colour);
    ras_set_xor(saved_xor);
}

void gk_display_redraw_box(int x1, int y1, int x2, int y2) {
    KernelState& k = K();
    // A closed display or an empty box does nothing.
    if (!ras_is_open() || x1 > x2 || y1 > y2) return;
    bool saved_xor = ras_xor();
    int saved_colour = ras_colour();
    ras_set_xor(false);
    ras_set_clip(x1, y1, x2, y2);
    ras_set_colour(g_disp.colour_map[0]);
    ras_fill_box(x1, y1, x2, y2);
    if (k.segments) {
        // The box is widened so pix rounds back to the edge pixels: x1 - 0.5 gives x1 and x2 +
        // 0.49 gives x2.
        const float box[4] = {static_cast<float>(x1) - 0.5f, static_cast<float>(y1) - 0.5f, static_cast<float>(x2) + 0.49f,
                              static_cast<float>(y2) + 0.49f};
        for (Segment* s = ring_first_as<Segment>(k.segments); s; s = ring_first_as<Segment>(s)) {
            if (s->workstation != &g_display || !(s->flags & SEG_VISIBLE) || !(s->flags & SEG_HOLDS_PRIMITIVES) ||
                !s->lists)
                continue;
            float bounds[4];
            // gk_draw_segment clips to the segment's bounds, so they are narrowed to the box for
            // the redraw and then restored. An empty overlap is skipped.
            std::memcpy(bounds, s->bounds, sizeof bounds);
            s->bounds[0] = std::max(bounds[0], box[0]);
            s->bounds[1] = std::max(bounds[1], box[1]);
            s->bounds[2] = std::min(bounds[2], box[2]);
            s->bounds[3] = std::min(bounds[3], box[3]);
            if (s->bounds[0] <= s->bounds[2] && s->bounds[1] <= s->bounds[3]) gk_draw_segment(s, 1);
            std::memcpy(s->bounds, bounds, sizeof bounds);
        }
    }
    const float* c = k.clip_box;
    ras_set_clip(pix(c[0]), pix(c[1]), pix(c[2]), pix(c[3]));
    ras_set_colour(saved_colour);
    ras_set_xor(saved_xor);
}

// ---- Segment drawing ---------------------------------------------------------------------

void gk_draw_segment(Segment* segment, int on) {
    KernelState& k = K();
    if (!segment || !segment->lists) return;
    SegmentLists* l = segment->lists;
    WorkstationOps& o = g_display.ops;
    bool xor_segment = segment->flags & SEG_XOR;
    // The segment's bounds are the clip box while it is drawn.
    o.apply_clip(segment->bounds);
    float saved_clip[4];
    std::memcpy(saved_clip, k.clip_box, sizeof saved_clip);
    std::memcpy(k.clip_box, segment->bounds, sizeof saved_clip);
    g_disp.drawing_segment = true;
    g_disp.segment_xor = xor_segment;
    // Erasing applies only to non-XOR segments; an XOR segment is removed by drawing it again.
    g_disp.erasing = !on && !xor_segment;
    g_disp.highlight = (segment->flags & SEG_HIGHLIGHTED) != 0;
    int saved_line = g_disp.line_colour, saved_fill = g_disp.fill_colour, saved_text = g_disp.text_colour;
    int saved_style = g_disp.style, saved_precision = g_disp.precision;
    float saved_size[3] = {g_display.char_width, g_display.char_height, g_display.char_spacing};
    // Areas first, so that the lines and texts of the segment stay on top of them (a form's
    // frame over its background, a field's line items over its box).
    bool highlight = g_disp.highlight;
    g_disp.highlight = false;
    for (auto* b = ring_first_as<BoxPrimitive>(l->boxes); b; b = ring_first_as<BoxPrimitive>(b)) {
        g_disp.fill_colour = b->colour;
        d_fill_box(b->x1, b->y1, b->x2, b->y2);
    }
    for (auto* f = ring_first_as<FillPrimitive>(l->fills); f; f = ring_first_as<FillPrimitive>(f))
        if (f->filled) gk_scan_fill(l, f);
    g_disp.highlight = highlight;
    for (auto* p = ring_first_as<PolylinePrimitive>(l->polylines); p; p = ring_first_as<PolylinePrimitive>(p)) {
        // Only the low six bits of the stored line type select the pattern.
        d_set_linetype(p->linetype & 0x3F);
        g_disp.line_colour = p->colour;
        d_polyline(p->count, p->points);
    }
    g_disp.highlight = false;
    uint8_t saved_font = g_display.font;
    for (auto* t = ring_first_as<TextPrimitive>(l->texts); t; t = ring_first_as<TextPrimitive>(t)) {
        // Each text is drawn again in the stroke font it was made with.
        g_display.font = static_cast<uint8_t>((saved_font & 0x80) | (t->font & 0x7F));
        g_disp.text_colour = t->colour & 0xFF;
        if (g_disp.stroke_text) g_disp.precision = (t->font & 0x80) ? 1 : 0;
        // Only the low nine bits of the stored angle are used.
        d_set_char_size(t->width, t->height, t->spacing, t->angle & 0x1FF);
        if (t->text && *t->text) d_text(t->x, t->y, t->text, static_cast<int>(std::strlen(t->text)));
    }
    g_display.font = saved_font;
    g_disp.erasing = false;
    g_disp.segment_xor = false;
    g_disp.drawing_segment = false;
    g_disp.line_colour = saved_line;
    g_disp.fill_colour = saved_fill;
    g_disp.text_colour = saved_text;
    g_disp.style = saved_style;
    g_disp.precision = saved_precision;
    d_set_char_size(saved_size[0], saved_size[1], saved_size[2], g_display.char_angle);
    std::memcpy(k.clip_box, saved_clip, sizeof saved_clip);
    o.apply_clip(k.clip_box);
    // The mode is set again now that drawing_segment is false, so the open segment or the global
    // mode decides XOR.
    apply_mode();
}
