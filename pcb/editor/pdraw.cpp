// Board drawing: board format, grid, tracks, pads, planes with their hatching, texts.
#include "pcb/editor/pdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "pcb/board/pads.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/phatch.h"
#include "pcb/editor/pview.h"

namespace {

// Half the side of the hexagon that stands for a circle, as a share of its radius.
constexpr double kHex = 0.5775;
// Radius of a via's land, also used for a flat-pack pad that has no width.
constexpr int32_t kViaLand = 28;

// What one repaint reads once.
struct DrawPass {
    // The board outline, read once by the first plane hatched in a pass and reused by every later
    // plane of that pass.
    PcbBoardDrawing board;
    PcbGroupWalk walk;
    // Set by the first hatched plane; after that, board and walk are not read again in this pass.
    bool board_read = false;
};
// Set by pcb_redraw and pcb_redraw_area for one pass and then put back to the outer pass, so
// nested repaints each keep their own. When it is null, draw_plane_words uses a local pass.
DrawPass* g_pass = nullptr;

WordStore* store() { return pcb_editor().work_store; }

void set_colour(int c) { gk_set_line_colour(c); }

void poly(const std::vector<float>& xy) {
    // A polyline needs two points (four floats); a lone point or an empty list draws nothing.
    if (xy.size() >= 4) gk_polyline(static_cast<int>(xy.size() / 2), xy.data());
}

void line(double x1, double y1, double x2, double y2) {
    const float xy[4] = {float(x1), float(y1), float(x2), float(y2)};
    gk_polyline(2, xy);
}

void box(double x1, double y1, double x2, double y2) {
    const float xy[10] = {float(x1), float(y1), float(x2), float(y1), float(x2),
                          float(y2), float(x1), float(y2), float(x1), float(y1)};
    gk_polyline(5, xy);
}

// A circle as a hexagon with flats at the radius left and right.
void circle(double cx, double cy, double r) {
    // A radius of zero, a negative radius or a NaN draws nothing.
    if (!(r > 0)) return;
    // The vertices are (cx±r, cy±s) and (cx, cy±2s). With r = 10, s is 5.775, so the top vertex
    // lies at cy+11.55. The seventh point repeats the first to close the figure.
    const double s = r * kHex;
    const float xy[14] = {float(cx + r), float(cy - s), float(cx + r), float(cy + s), float(cx), float(cy + 2 * s),
                          float(cx - r), float(cy + s), float(cx - r), float(cy - s), float(cx), float(cy - 2 * s),
                          float(cx + r), float(cy - s)};
    gk_polyline(7, xy);
}

// A box of half sizes (hx, hy) about a centre, turned by a quadrant.
void turned_box(double cx, double cy, double hx, double hy, int q) {
    // Odd quadrants swap the half sizes: hx 20 and hy 5 turned by 1 give a box 10 wide and 40
    // high.
    if (q & 1) std::swap(hx, hy);
    box(cx - hx, cy - hy, cx + hx, cy + hy);
}

// The layer a pad group's outline is drawn on: 0, the silk screen of the component side (8)
// or of the other side (15 = 8 + 7, or 9); -1 for anything else.
int group_outline_layer(int32_t w10) {
    switch (w10) {
    case 0: return LAYER_C;
    case 8: return LAYER_SC;
    case 9:
    case 15: return LAYER_SNC;
    default: return -1;
    }
}

// Polyline with pen-up marks: a vertex with a negative x starts a new line.
void draw_marked_points(const WordStore* s, int32_t record, int32_t first_word, int32_t count) {
    std::vector<float> xy;
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = ws_peek(s, record, first_word + 2 * i);
        const int32_t y = ws_peek(s, record, first_word + 2 * i + 1);
        // A negative x flushes the points gathered so far and starts a new line at |x|. So (10,0),
        // (20,0), (-30,5), (40,5) draw two lines: 10→20 and 30→40.
        if (x < 0) {
            poly(xy);
            xy.clear();
            x = -x;
        }
        xy.push_back(float(x));
        xy.push_back(float(y));
    }
    // Draws the last line; a lone point left here draws nothing.
    poly(xy);
}

void draw_text_words(const PcbElementView& e, int colour) {
    const int layer = pcb_text_layer(e);
    if (!pcb_layer_active(layer)) return;
    const StrokeFont* font = font_current();
    if (!font) return;
    char text[256];
    // The text is read from word 28 of the element's record onward.
    ws_get_text(store(), e.record, 28, text, sizeof text, 8);
    const int len = static_cast<int>(std::strlen(text));
    const double h = e.w[11];
    // An empty text or a height that is not positive returns before the colour is changed.
    if (len == 0 || !(h > 0)) return;
    set_colour(colour < 0 ? pcb_layer_colour(layer) : colour);
    const double width = h * FONT_WIDTH_RATIO;
    // A text of the non-component side (word 10 not 0) reads mirrored in x about its origin,
    // as its box lies.
    struct Mirror {
        bool on;
        double axis2;   // twice the origin's x
    } mirror{e.w[10] != 0, 2.0 * e.w[12]};
    // The height is word 11 and the width is height × FONT_WIDTH_RATIO. The turn is the low two
    // bits of word 25 in quarter turns, so 3 gives 270 degrees.
    font_stroke_text(
        font, e.w[12], e.w[13], text, len, width, h, h - width, (e.w[25] & 3) * 90.0,
        [](const float* xy, int n, void* context) {
            const Mirror& m = *static_cast<const Mirror*>(context);
            if (!m.on) {
                gk_polyline(n, xy);
                return;
            }
            // The flip is made on a copy, so the font's point buffer stays as it is.
            std::vector<float> flipped(xy, xy + 2 * n);
            for (int i = 0; i < n; ++i) flipped[2 * i] = float(m.axis2 - flipped[2 * i]);
            gk_polyline(n, flipped.data());
        },
        &mirror);
}

// The segments in the element's highlight ring (the space violation report fills it), drawn
// again over the element in the highlight colour at the highlight width.
void draw_ring_segments(const PcbElementView& e) {
    const int hw = pcb_highlight_word(e.type);
    // pcb_highlight_word gives the first of the two words that hold the ring handle. It is
    // negative for types that have no ring.
    if (hw < 0) return;
    const uint32_t handle = ws_handle_of(e.w[hw], e.w[hw + 1]);
    const WsHighlightRing* ring = handle ? ws_ring(store(), handle) : nullptr;
    if (!ring || ring->segments.empty()) return;
    const int32_t n = pcb_vertex_count(e);
    // Ring segments are drawn 3 wide, and the width goes back to 1, which is the repaint's
    // default.
    gk_set_linewidth(3.0);
    for (int32_t k : ring->segments) {
        // Segment k joins vertices k-1 and k, so any k outside 1..n-1 is skipped.
        if (k < 1 || k >= n) continue;
        const PcbPoint a = pcb_vertex(store(), e, k - 1), b = pcb_vertex(store(), e, k);
        if (e.type == PCB_TRACK) {
            // Track segments keep their own width (word 17) and are only recoloured; other
            // elements get a thin line.
            pcmd_draw_track_segment(a.x, a.y, b.x, b.y, e.w[17], PCB_COLOUR_HIGHLIGHT);
        } else {
            set_colour(PCB_COLOUR_HIGHLIGHT);
            line(a.x, a.y, b.x, b.y);
        }
    }
    gk_set_linewidth(1.0);
}

void draw_track_words(const PcbElementView& e, int colour) {
    const int layer = e.w[10];
    if (!pcb_layer_active(layer)) return;
    // The connection view chooses among copper connections; silk-screen lines always show.
    const int filter = pcb_editor().connection_view;
    // Copper layers below LAYER_SC are hidden unless word 27 shares a bit with the chosen filter.
    if (filter != PCB_SHOW_ALL && layer < LAYER_SC && (e.w[27] & filter) == 0) return;
    const int c = colour < 0 ? pcb_layer_colour(layer) : colour;
    const int32_t n = pcb_vertex_count(e);
    // A track of one vertex draws as a zero-length segment, which is a hexagon of half the track
    // width round that point.
    if (n == 1) {
        const PcbPoint p = pcb_vertex(store(), e, 0);
        pcmd_draw_track_segment(p.x, p.y, p.x, p.y, e.w[17], c);
    }
    for (int32_t i = 0; i + 1 < n; ++i) {
        const PcbPoint a = pcb_vertex(store(), e, i), b = pcb_vertex(store(), e, i + 1);
        pcmd_draw_track_segment(a.x, a.y, b.x, b.y, e.w[17], c);
    }
    // Ring segments are drawn only in layer colours; a forced colour, such as the background used
    // for erasing, skips them.
    if (colour < 0) draw_ring_segments(e);
}

// The hatch callback: each crossing pair becomes one horizontal line from x1 to x2 at y.
void hatch_line(int32_t y, int32_t x1, int32_t x2, void*) { line(x1, y, x2, y); }

void draw_plane_words(const PcbElementView& e, int colour) {
    const int layer = e.w[10];
    if (!pcb_layer_active(layer)) return;
    set_colour(colour < 0 ? pcb_layer_colour(layer) : colour);
    // The plane's outline lies in the words after the record header, with pen-up marks between its
    // parts.
    draw_marked_points(store(), e.record, WS_RECORD_WORDS, pcb_vertex_count(e));
    if (colour < 0) draw_ring_segments(e);
    // Set again because draw_ring_segments may have left the highlight colour current.
    set_colour(colour < 0 ? pcb_layer_colour(layer) : colour);
    // No hatch when word 24 is not zero or when word 28 is zero.
    if (e.w[24] != 0 || e.w[28] == 0) return;
    // A repaint of one element reads the board outline and the chain here.
    DrawPass local;
    // Inside a repaint the pass is shared, so the board and the walk are read once however many
    // planes are hatched. A lone plane reads them into its local pass on every call.
    DrawPass* pass = g_pass ? g_pass : &local;
    if (!pass->board_read) {
        const EditorState& ed = pcb_editor();
        pcb_read_board_drawing_layout(store(), &pass->board,
                                      ws_peek(store(), 1, 1) == 5 || ed.old_board_mode == 2);
        pcb_group_walk_begin(&pass->walk, store(), e.record);
        pass->board_read = true;
    }
    const double* shown = pcb_editor().view.shown;
    // A full crossing list only shortens the hatch: a repaint never stops the running command.
    pcmd_draw_hatch(store(), e.record, pass->board, shown[1], shown[3], &pass->walk, hatch_line, nullptr);
}

void draw_group_outline(const PcbElementView& e, int colour) {
    const int layer = group_outline_layer(e.w[10]);
    if (!pcb_layer_active(layer)) return;
    set_colour(colour < 0 ? pcb_layer_colour(layer) : colour);
    // room is the number of (x, y) pairs that fit after the header words. If the span gives room 5
    // and word 11 is 7, count is min(8, 5) = 5 points, so the read never passes the record.
    const int32_t room = std::max(0, (e.span_words - WS_RECORD_WORDS) / 2);
    const int32_t count = std::min<int32_t>(e.w[11] + 1, room);
    draw_marked_points(store(), e.record, WS_RECORD_WORDS, std::max(count, 0));
}

void draw_pads(const PcbElementView& e, int colour) {
    const bool c_on = pcb_layer_active(LAYER_C), n_on = pcb_layer_active(LAYER_NC);
    // Nothing is drawn when neither copper side is shown.
    if (!c_on && !n_on) return;
    const int32_t n = pcb_pad_count(e);
    for (int32_t i = 1; i <= n; ++i) {
        int32_t x = 0, y = 0;
        // Stops at the first pad whose position is not found; later pads are not drawn.
        if (!pcb_pad_position_words(e.w, e.type, i, &x, &y)) return;
        pcb_draw_pad(e, i, x, y, colour);
    }
}

void draw_board_format(int colour) {
    const EditorState& ed = pcb_editor();
    PcbBoardDrawing d;
    pcb_read_board_drawing_layout(store(), &d, ws_peek(store(), 1, 1) == 5 || ed.old_board_mode == 2);
    set_colour(colour < 0 ? PCB_COLOUR_OUTLINE : colour);
    // All three groups (outline, inner artwork, reference marks) share one colour.
    for (const auto* group : {&d.outline, &d.inner_artwork, &d.reference_marks})
        for (const PcbPolyline& pl : *group) {
            std::vector<float> xy;
            for (const PcbPoint& p : pl) {
                xy.push_back(float(p.x));
                xy.push_back(float(p.y));
            }
            // A one-point polyline is doubled so that it draws as a dot.
            if (pl.size() == 1) {
                xy.push_back(xy[0]);
                xy.push_back(xy[1]);
            }
            poly(xy);
        }
}

// A marker segment of its own, drawn in XOR so that taking it away restores the board.
void begin_marker_segment(int n) {
    // Any earlier segment of this number is dropped first, so the new marker replaces it rather
    // than adding to it.
    pgeo_drop_segment(n);
    gk_create_segment(n);
    gk_set_segment_mode(n, 0);
}

// The marker segments on the board (the cross, the highlight box, highlighted elements) that
// are shown. They are drawn in XOR: a repaint takes them off first and puts them back over
// the new picture, so that the screen and the kernel keep agreeing on what is shown (a
// marker wiped by a clear and later XORed away would leave its picture behind).
std::vector<int> shown_markers() {
    std::vector<int> out;
    auto add = [&](int n) {
        const Segment* seg = gk_find_segment(n);
        // Only visible XOR segments are collected; hidden markers stay hidden through the repaint.
        if (seg && (seg->flags & SEG_VISIBLE) && (seg->flags & SEG_XOR)) out.push_back(n);
    };
    add(PCB_SEG_MARK);
    add(PCB_SEG_HIGHLIGHT);
    if (RingNode* list = pcb_editor().markers)
        for (PcbMarker* m = ring_first_as<PcbMarker>(list); m; m = ring_first_as<PcbMarker>(m)) add(m->segment);
    return out;
}

void show_markers(const std::vector<int>& markers, int visible) {
    for (int n : markers) gk_set_visibility(n, visible);
}

void raise_highest(const PcbElementView& e) {
    // Types outside 0..PCB_VIA are ignored, which keeps the index inside highest. Each type keeps
    // the largest id number seen.
    if (e.type < 0 || e.type > PCB_VIA) return;
    int32_t& h = pcb_editor().highest[e.type];
    h = std::max(h, pcb_id_number(e.w[0]));
}

}  // namespace

void pcb_draw_element(const PcbElementView& e, int colour) {
    switch (e.type) {
    case PCB_TEXT: draw_text_words(e, colour); break;
    case PCB_TRACK: draw_track_words(e, colour); break;
    case PCB_COMPONENT:
    case PCB_EDGE:
    case PCB_FLAT_PACK:
    case PCB_VIA: draw_pads(e, colour); break;
    case PCB_PAD_GROUP: draw_group_outline(e, colour); break;
    case PCB_PLANE: draw_plane_words(e, colour); break;
    default: break;
    }
}

void pcb_draw_pad(const PcbElementView& e, int32_t pad, int32_t x, int32_t y, int colour) {
    const EditorState& ed = pcb_editor();
    const bool smd = e.type == PCB_EDGE || e.type == PCB_FLAT_PACK;
    // Through-hole pads draw on the component side when it is shown, else on the other side.
    // Surface pads use their own side and are skipped when it is hidden.
    int layer = pcb_layer_active(LAYER_C) ? LAYER_C : LAYER_NC;
    if (smd) {
        layer = pcb_pad_side(store(), e.record, e.type, pad);
        if (!pcb_layer_active(layer)) return;
    }
    int c = colour;
    if (c < 0) {
        // Bit 0x8000 of word 25, or membership in the traced net, draws the pad in the highlight
        // colour.
        const bool marked = (e.w[25] & 0x8000) != 0 || pcb_pad_in_traced_net(e.record, pad);
        c = marked ? PCB_COLOUR_HIGHLIGHT : pcb_layer_colour(layer);
    }
    set_colour(c);
    const int q = e.w[25] & 3;
    switch (e.type) {
    case PCB_VIA:
        circle(x, y, kViaLand);
        // A via is a land of radius kViaLand with the default hole inside.
        circle(x, y, ed.defaults.pad_hole_diameter / 2.0);
        return;
    case PCB_EDGE: {
        // A finger from the board edge line to the contact's length, half a pitch wide.
        const double p = e.w[9], l = e.w[28];
        // With pitch p 100 and length l 200, inner is 30 and the unturned corners are (-25, -170)
        // and (25, 30). A pitch above 100 makes inner 40.
        const double inner = 30 + (p > 100 ? 10 : 0);
        double lx1 = -p / 4, ly1 = -(l - inner), lx2 = p / 4, ly2 = inner;
        int32_t ax, ay, bx, by;
        pcb_turn_quadrant(int32_t(lx1), int32_t(ly1), q, &ax, &ay);
        pcb_turn_quadrant(int32_t(lx2), int32_t(ly2), q, &bx, &by);
        box(x + ax, y + ay, x + bx, y + by);
        return;
    }
    case PCB_FLAT_PACK: {
        // A width of zero or less draws a round land.
        if (e.w[14] <= 0) {
            circle(x, y, kViaLand);
            return;
        }
        const int row = pcb_flat_pack_row(e, pad);
        double hx = e.w[14] / 2.0, hy = e.w[15] / 2.0;
        // Odd rows swap width and height before the quadrant turn.
        if (row & 1) std::swap(hx, hy);
        turned_box(x, y, hx, hy, q);
        return;
    }
    default: break;
    }
    // Pad components and pad-group members.
    const double hole = e.w[10] / 2.0;
    // A negative word 9 draws only the hole.
    if (e.w[9] < 0) {
        circle(x, y, hole);
        return;
    }
    // A positive word 9 is the land radius; zero takes half the default land diameter.
    const double r = e.w[9] > 0 ? e.w[9] : ed.defaults.pad_land_diameter / 2.0;
    if (pcb_oval_shown(e)) {
        const double length = pcb_oval_length(e);
        // An oval of zero length falls back to r and draws as a square.
        const double half = length > 0 ? length / 2 : r;
        // Odd quadrants lay the oval along x, even ones along y.
        if (q & 1) box(x - half, y - r, x + half, y + r);
        else box(x - r, y - half, x + r, y + half);
    } else if (pad == 1 && ed.defaults.draw_pad1_square && !pcb_is_member(e)) {
        box(x - r, y - r, x + r, y + r);
    } else {
        circle(x, y, r);
    }
    // The hole is drawn over whatever land came before.
    circle(x, y, hole);
}

void pcb_draw_track(int32_t record, int colour) {
    PcbElementView e;
    pcb_element_view(store(), record, &e);
    if (e.type == PCB_TRACK) draw_track_words(e, colour);
}

void pcmd_draw_track_segment(double x1, double y1, double x2, double y2, double width, int colour) {
    // A negative colour keeps the current one, as draw_track_words' callers set it.
    if (colour >= 0) set_colour(colour);
    const double h = width / 2;
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    // A zero or negative width draws the centre line alone.
    if (!(h > 0)) {
        line(x1, y1, x2, y2);
        return;
    }
    // A zero length draws a hexagon of radius h.
    if (len == 0) {
        circle(x1, y1, h);
        return;
    }
    // For (0,0)→(10,0) with width 4: h is 2, u is (1,0) and n is (0,1). The edges run (0,2)→(10,2)
    // and (10,-2)→(0,-2), the end points sit at (12,±1.155) and (-2,∓1.155), and the path closes
    // at (0,2).
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // Edge lines, then a half hexagon round each end.
    std::vector<float> xy;
    auto add = [&](double px, double py) {
        xy.push_back(float(px));
        xy.push_back(float(py));
    };
    const double s = h * kHex;
    add(x1 + nx * h, y1 + ny * h);
    add(x2 + nx * h, y2 + ny * h);
    add(x2 + ux * h + nx * s, y2 + uy * h + ny * s);
    add(x2 + ux * h - nx * s, y2 + uy * h - ny * s);
    add(x2 - nx * h, y2 - ny * h);
    add(x1 - nx * h, y1 - ny * h);
    add(x1 - ux * h - nx * s, y1 - uy * h - ny * s);
    add(x1 - ux * h + nx * s, y1 - uy * h + ny * s);
    add(x1 + nx * h, y1 + ny * h);
    poly(xy);
}

void pcb_draw_line(double x1, double y1, double x2, double y2) { line(x1, y1, x2, y2); }

void pcb_draw_box(double cx, double cy, double hx, double hy) { box(cx - hx, cy - hy, cx + hx, cy + hy); }

void pcmd_draw_rectangle(double x1, double y1, double x2, double y2, int colour) {
    // The caller's view is saved and put back, so drawing here does not change the selected
    // transformation.
    const int saved = gk_state().current_transformation ? gk_state().current_transformation->number : 0;
    pui_select_view(PCB_VIEW_DRAWING);
    // A negative colour makes the box the highlight marker, replacing any earlier one; a given
    // colour draws it straight, outside any segment.
    if (colour < 0) {
        begin_marker_segment(PCB_SEG_HIGHLIGHT);
        set_colour(PCB_COLOUR_HIGHLIGHT);
        box(x1, y1, x2, y2);
        gk_close_segment();
        pcb_editor().highlight_shown = true;
    } else {
        set_colour(colour);
        box(x1, y1, x2, y2);
    }
    pui_select_view(saved);
}

void pgeo_drop_segment(int n) {
    // A missing segment is ignored; an existing one is hidden before it is deleted.
    if (!gk_segment_exists(n)) return;
    gk_set_visibility(n, 0);
    gk_delete_segment(n);
}

void pgeo_remove_highlight() {
    pgeo_drop_segment(PCB_SEG_HIGHLIGHT);
    pcb_editor().highlight_shown = false;
}

void pcmd_mark_point() {
    const EditorState& e = pcb_editor();
    const int saved = gk_state().current_transformation ? gk_state().current_transformation->number : 0;
    pui_select_view(PCB_VIEW_DRAWING);
    begin_marker_segment(PCB_SEG_MARK);
    set_colour(PCB_COLOUR_HIGHLIGHT);
    const double x = e.last_point[0], y = e.last_point[1];
    // A cross 30 units across, centred on the last point.
    line(x - 15, y, x + 15, y);
    line(x, y - 15, x, y + 15);
    gk_close_segment();
    pui_select_view(saved);
}

void pgeo_draw_ground_plane(int32_t record, int colour) {
    PcbElementView e;
    pcb_element_view(store(), record, &e);
    if (e.type == PCB_PLANE) draw_plane_words(e, colour);
}

void pgeo_draw_text_element(int32_t record, int colour) {
    PcbElementView e;
    pcb_element_view(store(), record, &e);
    if (e.type == PCB_TEXT) draw_text_words(e, colour);
}

void pgeo_draw_element_chain(int32_t record, int draw) {
    // draw 0 erases the chain by drawing it in the background colour.
    pcb_redraw(record, 0, 0, 0, draw ? PCB_COLOUR_BY_LAYER : PCB_COLOUR_BACKGROUND);
}

void pcb_draw_grid() {
    const EditorState& e = pcb_editor();
    // With grid pitch 25 and displayed pitch 4, the dots are 100 units apart.
    const double step = double(e.defaults.grid_pitch) * e.defaults.displayed_pitch;
    if (e.defaults.grid_pitch <= 0 || e.defaults.displayed_pitch <= 0 || !(step > 0)) return;
    const NormalisationTransformation* t = gk_find_transformation(PCB_VIEW_DRAWING, 0);
    const WorkstationDescription* ws = gk_state().current;
    if (!t || !ws) return;
    const double pixels = step * std::fabs(t->scale_x * ws->scale_x);
    // Dots less than 3 pixels apart are not drawn.
    if (pixels < 3.0) return;
    const double* w = e.view.shown;
    int32_t origin[2];
    pcb_grid_origin(origin);
    const double ox = origin[0], oy = origin[1];
    set_colour(PCB_COLOUR_GRID);
    // The first dot is the nearest grid line from the origin not below the window edge. With ox
    // 10, w[0] 95 and step 25, ceil(85/25) is 4, giving 110. Each dot is a zero-length line.
    for (double x = ox + std::ceil((w[0] - ox) / step) * step; x <= w[2]; x += step)
        for (double y = oy + std::ceil((w[1] - oy) / step) * step; y <= w[3]; y += step) line(x, y, x, y);
}

int pgeo_mark_element(int32_t record) {
    WordStore* s = store();
    // Returns 0 without a store, for a record that is not an element, or when no segment number is
    // free.
    if (!s || pcb_element_records(s, record) <= 0) return 0;
    const int n = gk_new_segment_number();
    if (n <= 0) return 0;
    const int saved = gk_state().current_transformation ? gk_state().current_transformation->number : 0;
    pui_select_view(PCB_VIEW_DRAWING);
    begin_marker_segment(n);
    // Draws only this element (single 1) in the highlight colour into the new segment. The number
    // returned lets the caller drop it later.
    pcb_redraw(record, 1, 0, 0, PCB_COLOUR_HIGHLIGHT);
    gk_close_segment();
    pui_select_view(saved);
    return n;
}

void pcb_redraw(int32_t first_record, int single, int clear, int grid, int colour) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return;
    KernelState& k = gk_state();
    const int saved = k.current_transformation ? k.current_transformation->number : 0;
    // in_redraw is saved and put back, so an inner repaint leaves it as the outer one set it.
    const bool nested = e.in_redraw;
    e.in_redraw = true;
    // A first record of 0 also resets the window to the whole board, then takes the whole-board
    // branch below.
    if (first_record == 0) pui_set_whole_board_window();
    pui_select_view(PCB_VIEW_DRAWING);
    // Markers are taken off only when the viewport is cleared; otherwise the list is empty and
    // both show_markers calls do nothing.
    const std::vector<int> markers = clear ? shown_markers() : std::vector<int>{};
    show_markers(markers, 0);
    if (clear) gk_clear_viewport(PCB_VIEW_DRAWING);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    DrawPass pass;
    DrawPass* outer = g_pass;
    g_pass = &pass;
    PcbElementView v;
    // Records 0 and 1 mean the whole board: format, grid if asked and shown, then every element.
    if (first_record <= 1) {
        draw_board_format(colour);
        if (grid && e.grid_display) pcb_draw_grid();
        for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
            pcb_element_view(s, r, &v);
            raise_highest(v);
            pcb_draw_element(v, colour);
        }
    } else if (single) {
        // One element: no chain to walk, so the board is not walked either.
        if (pcb_element_records(s, first_record) > 0) {
            pcb_element_view(s, first_record, &v);
            raise_highest(v);
            pcb_draw_element(v, colour);
        }
    } else {
        PcbGroupWalk walk;
        pcb_group_walk_begin(&walk, s, first_record);
        // The chain is drawn only when first_record is one of the walk's start records;
        // binary_search needs walk.starts in ascending order.
        if (std::binary_search(walk.starts.begin(), walk.starts.end(), first_record)) {
            for (int32_t r = first_record; r > 0; r = pcb_group_walk_next(&walk, r)) {
                pcb_element_view(s, r, &v);
                raise_highest(v);
                pcb_draw_element(v, colour);
            }
        }
    }
    // The outer pass comes back before the markers are redrawn over the picture.
    g_pass = outer;
    show_markers(markers, 1);
    e.in_redraw = nested;
    pui_select_view(saved);
}

void pcb_redraw_area(const int32_t area[4]) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return;
    KernelState& k = gk_state();
    const int saved = k.current_transformation ? k.current_transformation->number : 0;
    pui_select_view(PCB_VIEW_DRAWING);
    float d[4];
    // The area's corners are moved to device coordinates and clipped; an area wholly off the clip
    // box returns with the view restored.
    gk_transform_point(&d[0], &d[1], area[0], area[1], GK_WORLD_TO_DEVICE);
    gk_transform_point(&d[2], &d[3], area[2], area[3], GK_WORLD_TO_DEVICE);
    if (!gk_clip_box(&d[0], &d[1], &d[2], &d[3], k.clip_box)) {
        pui_select_view(saved);
        return;
    }
    const bool nested = e.in_redraw;
    e.in_redraw = true;
    const std::vector<int> markers = shown_markers();
    show_markers(markers, 0);
    // Everything drawn now is cut to the area: the board outside it stays as it is.
    std::memcpy(k.clip_box, d, sizeof d);
    if (k.current && k.current->ops.apply_clip) k.current->ops.apply_clip(k.clip_box);
    const int16_t clipping = k.clipping;
    k.clipping = 1;
    gk_set_fill_colour(PCB_COLOUR_BACKGROUND);
    // The area is filled with the background first, which wipes the old picture there.
    gk_fill_box(area[0], area[1], area[2], area[3]);
    gk_set_linetype(1);
    gk_set_linewidth(1.0);
    DrawPass pass;
    DrawPass* outer = g_pass;
    g_pass = &pass;
    draw_board_format(PCB_COLOUR_BY_LAYER);
    if (e.grid_display) pcb_draw_grid();
    // Wide tracks, lands and texts reach a little past the boxes their words give.
    constexpr int32_t kReach = 130;
    const int32_t x1 = std::min(area[0], area[2]) - kReach, x2 = std::max(area[0], area[2]) + kReach;
    const int32_t y1 = std::min(area[1], area[3]) - kReach, y2 = std::max(area[1], area[3]) + kReach;
    PcbElementView v;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        pcb_element_view(s, r, &v);
        const int32_t* w = v.w;
        // Elements whose box in words 2 to 5 misses the area widened by kReach are skipped.
        if (std::max(w[2], w[4]) < x1 || std::min(w[2], w[4]) > x2 || std::max(w[3], w[5]) < y1 ||
            std::min(w[3], w[5]) > y2)
            continue;
        pcb_draw_element(v, PCB_COLOUR_BY_LAYER);
    }
    g_pass = outer;
    k.clipping = clipping;
    gk_apply_clipping();
    show_markers(markers, 1);
    e.in_redraw = nested;
    pui_select_view(saved);
}

void pcb_element_area(int32_t record, int32_t area[4]) {
    WordStore* s = store();
    area[0] = area[1] = area[2] = area[3] = 0;
    if (!s || pcb_element_records(s, record) <= 0) return;
    constexpr int32_t kReach = 130;
    int32_t x1 = std::min(ws_peek(s, record, 2), ws_peek(s, record, 4));
    int32_t y1 = std::min(ws_peek(s, record, 3), ws_peek(s, record, 5));
    int32_t x2 = std::max(ws_peek(s, record, 2), ws_peek(s, record, 4));
    int32_t y2 = std::max(ws_peek(s, record, 3), ws_peek(s, record, 5));
    const int type = pcb_id_type(ws_peek(s, record, 0));
    // For these types, words 14 to 17 give a second box that widens the area.
    if (type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_VIA) {
        x1 = std::min({x1, ws_peek(s, record, 14), ws_peek(s, record, 16)});
        y1 = std::min({y1, ws_peek(s, record, 15), ws_peek(s, record, 17)});
        x2 = std::max({x2, ws_peek(s, record, 14), ws_peek(s, record, 16)});
        y2 = std::max({y2, ws_peek(s, record, 15), ws_peek(s, record, 17)});
    }
    // The margin is 130 on every side, so an element spanning x 1000..1200 gives x 870..1330.
    area[0] = x1 - kReach;
    area[1] = y1 - kReach;
    area[2] = x2 + kReach;
    area[3] = y2 + kReach;
}

void pcb_redraw_element_area(int32_t record) {
    WordStore* s = store();
    if (!s || pcb_element_records(s, record) <= 0) return;
    int32_t area[4];
    pcb_element_area(record, area);
    pcb_redraw_area(area);
}

void pcmd_redraw_screen() {
    // The workstation is cleared and its stored segments drawn again, the markers among them. They
    // are then toggled off and back on round the board drawing, so they end up over it.
    gk_clear_workstation(1);
    if (gk_state().current) gk_redraw_segments(gk_state().current->name);
    // The markers go back over the board once it is drawn.
    const std::vector<int> markers = shown_markers();
    show_markers(markers, 0);
    pcb_redraw(1, 0, 0, 1, PCB_COLOUR_BY_LAYER);
    show_markers(markers, 1);
    tw_clear();
}

void pcmd_redraw_board() {
    // clear 1 makes pcb_redraw take the markers off and put them back itself.
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    tw_clear();
}
