// Moving a track vertex with the tracks tied to it, moving element groups, and the highlight
// marks of redrawn segments.
#include "pcb/editor/pmove.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"

namespace {

// The vertices (record, index) a tie has moved: tracks tied to tracks can form rings, and
// each vertex moves once.
using MovedVertices = std::set<std::pair<int32_t, int32_t>>;

WordStore* store() { return pcb_editor().work_store; }

bool element_at(const WordStore* s, int32_t record) {
    return record > 1 && record <= ws_record_count(s) && pcb_element_records(s, record) > 0;
}

// The record buffer and its record number, put back when the scope ends.
struct SavedBuffer {
    WordStore* s;
    int32_t words[WS_RECORD_WORDS + 1];
    int32_t record;
    explicit SavedBuffer(WordStore* store) : s(store), record(store->buffer_record) {
        pcb_copy_longs(words, store->record_buffer, WS_RECORD_WORDS);
    }
    ~SavedBuffer() {
        pcb_copy_longs(s->record_buffer, words, WS_RECORD_WORDS);
        s->buffer_record = record;
    }
};

int current_view() {
    const NormalisationTransformation* t = gk_state().current_transformation;
    return t ? t->number : 0;
}

// Segment n (1-based: vertices n - 1 and n, 0-based) of a track in a colour.
void draw_segment(const PcbElementView& v, int32_t n, int colour) {
    const WordStore* s = store();
    const PcbPoint a = pcb_vertex(s, v, n - 1), b = pcb_vertex(s, v, n);
    pcmd_draw_track_segment(a.x, a.y, b.x, b.y, v.w[17], colour);
}

void tie(int32_t record, int end, int32_t segment, int32_t x, int32_t y, MovedVertices* moved) {
    WordStore* s = store();
    if (!s || !element_at(s, record)) return;
    PcbElementView v;
    pcb_element_view(s, record, &v);
    if (v.type != PCB_TRACK) return;
    if (segment < 1) segment = 1;
    const int32_t n = pcb_vertex_count(v);
    const int32_t index = end == 0 ? segment - 1 : segment;
    if (index < 0 || index >= n || !moved->insert({record, index}).second) return;
    const bool junction = pcb_vertex_marked(s, v, index) != 0;
    const PcbPoint was = pcb_vertex(s, v, index);
    // The segments that meet at the vertex, 1-based.
    std::vector<int32_t> touched;
    if (index >= 1) touched.push_back(index);
    if (index + 1 <= n - 1) touched.push_back(index + 1);
    const bool shown = pcb_layer_active(v.w[10]) != 0;
    const int saved_view = current_view();
    if (shown) {
        pui_select_view(PCB_VIEW_DRAWING);
        for (int32_t sg : touched) {
            gk_set_linewidth(1.0);
            pgeo_update_highlight_marks(record, sg, PGEO_HIGHLIGHT_PEN);
            draw_segment(v, sg, PCB_COLOUR_BACKGROUND);
        }
        gk_set_linewidth(1.0);
    }
    ws_seek(s, record, WS_RECORD_WORDS + 2 * index);
    ws_put_word(s, junction ? -x : x);
    ws_put_word(s, y);
    if (shown) {
        for (int32_t sg : touched) {
            pgeo_update_highlight_marks(record, sg, PGEO_HIGHLIGHT_REMOVE);
            draw_segment(v, sg, pcb_layer_colour(v.w[10]));
        }
        pui_select_view(saved_view);
    }
    pgeo_update_bounding_box(s, record);
    pcb_mark_modified();
    if (!junction) return;
    // The tracks whose start or end lies on the moved vertex or on a segment at it follow: an
    // end holds the vertex k it lies on, or the segment k that ends at vertex k. An end at the
    // vertex goes with it; an end on segment `index` or `index + 1` goes to the point of that
    // segment nearest to where it was.
    const PcbPoint next = index + 1 < n ? pcb_vertex(s, v, index + 1) : PcbPoint{};
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        if (r == record || pcb_id_type(ws_peek(s, r, 0)) != PCB_TRACK) continue;
        for (int other_end = 0; other_end < 2; ++other_end) {
            const int32_t k = ws_peek(s, r, 12 + other_end);
            if (ws_peek(s, r, 6 + other_end) != record || ws_peek(s, r, 8 + other_end) <= 0) continue;
            if (k != index && !(k == index + 1 && k < n)) continue;
            PcbElementView t;
            pcb_element_view(s, r, &t);
            const int32_t count = pcb_vertex_count(t);
            if (count < 1) continue;
            const PcbPoint p = pcb_vertex(s, t, other_end == 0 ? 0 : count - 1);
            int32_t nx = x, ny = y;
            if (k == index + 1 && p.x == next.x && p.y == next.y) continue;   // at a vertex that stays
            if (!(k == index && ((p.x == was.x && p.y == was.y) || k == 0))) {
                ws_read_record(s, record);
                if (pcb_nearest_point_on_track_segment(s, k, 0, p.x, p.y, &nx, &ny) < 0) continue;
            }
            tie(r, other_end, other_end == 0 ? 1 : count - 1, nx, ny, moved);
        }
    }
}

// A point (x, y) moved as pgeo_transform_element_group moves every point.
struct GroupTransform {
    int32_t ox, oy, nx, ny;
    int quarter;   // quarter turns, 0-3
    int mirror;
    void apply(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) const {
        int32_t tx = 0, ty = 0;
        pcb_turn_quadrant(mirror * (x - ox), y - oy, quarter, &tx, &ty);
        *out_x = nx + mirror * tx;
        *out_y = ny + ty;
    }
};

void put(WordStore* s, int32_t record, int32_t word, int32_t value) {
    ws_seek(s, record, word);
    ws_put_word(s, value);
}

// A box of four words, its corners moved and put in order.
void move_box(WordStore* s, int32_t record, int32_t word, const GroupTransform& g) {
    int32_t ax, ay, bx, by;
    g.apply(ws_peek(s, record, word), ws_peek(s, record, word + 1), &ax, &ay);
    g.apply(ws_peek(s, record, word + 2), ws_peek(s, record, word + 3), &bx, &by);
    put(s, record, word, std::min(ax, bx));
    put(s, record, word + 1, std::min(ay, by));
    put(s, record, word + 2, std::max(ax, bx));
    put(s, record, word + 3, std::max(ay, by));
}

// count (x, y) pairs from word 32, each x with its sign mark kept.
void move_pairs(WordStore* s, const PcbElementView& v, int32_t count, const GroupTransform& g) {
    const int32_t room = std::max(0, (v.span_words - WS_RECORD_WORDS) / 2);
    count = std::clamp(count, 0, room);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t word = WS_RECORD_WORDS + 2 * i;
        const int32_t x = ws_peek(s, v.record, word), y = ws_peek(s, v.record, word + 1);
        int32_t tx, ty;
        g.apply(x < 0 ? -x : x, y, &tx, &ty);
        put(s, v.record, word, x < 0 ? -tx : tx);
        put(s, v.record, word + 1, ty);
    }
}

void move_element(WordStore* s, int32_t record, const GroupTransform& g) {
    PcbElementView v;
    pcb_element_view(s, record, &v);
    move_box(s, record, 2, g);
    switch (v.type) {
    case PCB_TRACK:
    case PCB_PLANE: move_pairs(s, v, pcb_vertex_count(v), g); return;
    case PCB_PAD_GROUP: move_pairs(s, v, v.w[11] + 1, g); break;
    case PCB_FLAT_PACK:
        if (v.w[14] == 0) move_pairs(s, v, v.w[15] + 1, g);
        break;
    case PCB_COMPONENT:
    case PCB_EDGE:
    case PCB_VIA: move_box(s, record, 14, g); break;
    case PCB_TEXT: break;
    default: return;
    }
    // Fixed elements: the origin, and the quadrant turned the way the points were.
    int32_t x, y;
    g.apply(v.w[12], v.w[13], &x, &y);
    put(s, record, 12, x);
    put(s, record, 13, y);
    const int q = (v.w[25] + g.mirror * g.quarter) & 3;
    put(s, record, 25, (v.w[25] & ~3) | q);
}

}  // namespace

void pgeo_update_highlight_marks(int32_t record, int32_t segment, PgeoHighlight mode) {
    WordStore* s = store();
    if (!s || !element_at(s, record)) return;
    const int hw = pcb_highlight_word(pcb_id_type(ws_peek(s, record, 0)));
    if (hw < 0) return;
    const uint32_t handle = ws_handle_of(ws_peek(s, record, hw), ws_peek(s, record, hw + 1));
    if (WsHighlightRing* ring = handle ? ws_ring(s, handle) : nullptr) {
        auto it = std::find(ring->segments.begin(), ring->segments.end(), segment);
        if (it != ring->segments.end()) {
            if (mode == PGEO_HIGHLIGHT_REMOVE) ring->segments.erase(it);
            else gk_set_linewidth(3.0);
        }
        if (ring->segments.empty()) {
            ws_reference_free(s, handle);
            put(s, record, hw, 0);
            put(s, record, hw + 1, 0);
            if (s->buffer_record == record) ws_buffer_word(s, hw) = ws_buffer_word(s, hw + 1) = 0;
        }
    }
    if (mode == PGEO_HIGHLIGHT_PEN) gk_set_line_colour(PCB_COLOUR_BACKGROUND);
}

void pcmd_tie_to_track(int32_t record, int end, int32_t segment, int32_t x, int32_t y) {
    WordStore* s = store();
    if (!s) return;
    SavedBuffer saved(s);
    MovedVertices moved;
    tie(record, end, segment, x, y, &moved);
}

void pgeo_transform_box(const int32_t in[4], int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y,
                        int new_quadrant, int old_quadrant, int mirror, int32_t out[4]) {
    const GroupTransform g{old_x, old_y, new_x, new_y, (new_quadrant - old_quadrant) & 3, mirror < 0 ? -1 : 1};
    int32_t ax, ay, bx, by;
    g.apply(in[0], in[1], &ax, &ay);
    g.apply(in[2], in[3], &bx, &by);
    out[0] = std::min(ax, bx);
    out[1] = std::min(ay, by);
    out[2] = std::max(ax, bx);
    out[3] = std::max(ay, by);
}

void pgeo_transform_element_group(int32_t record, int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y,
                                  int new_quadrant, int old_quadrant, int mirror) {
    WordStore* s = store();
    if (!s || !element_at(s, record)) return;
    const GroupTransform g{old_x, old_y, new_x, new_y, (new_quadrant - old_quadrant) & 3, mirror < 0 ? -1 : 1};
    PcbGroupWalk walk;
    pcb_group_walk_begin(&walk, s, record);
    bool buffer_moved = false;
    for (int32_t r = record; r > 0; r = pcb_group_walk_next(&walk, r)) {
        move_element(s, r, g);
        buffer_moved = buffer_moved || r == s->buffer_record;
    }
    if (buffer_moved) ws_read_record(s, s->buffer_record);
    pcb_mark_modified();
}
