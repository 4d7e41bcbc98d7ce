// Picking elements: pads by their lands and pad rectangles, texts by their box, tracks and
// planes by their vertices and segments, and the board outline.
#include "pcb/editor/ppick.h"

#include <cmath>
#include <limits>
#include <vector>

#include "pcb/board/pads.h"
#include "pcb/editor/peditor.h"

namespace {

// Every helper reads elements through the editor's working store; the public functions test it for
// null before any walk.
WordStore* store() { return pcb_editor().work_store; }

// Words 2 and 4 bound x and words 3 and 5 bound y, edges included; pcb_pick_element runs this
// cheap test before any pad or text test.
bool in_box(const PcbElementView& e, double x, double y) {
    return x >= e.w[2] && x <= e.w[4] && y >= e.w[3] && y <= e.w[5];
}

// With PCB_SCOPE_WORK only the working layer counts; any other scope accepts every active layer.
bool layer_in_scope(int layer, PcbLayerScope scope) {
    return scope == PCB_SCOPE_WORK ? layer == pcb_editor().work_layer : pcb_layer_active(layer) != 0;
}

// The land of a pad component's pad at (cx, cy) holds the point.
bool on_land(const PcbElementView& e, double cx, double cy, double x, double y) {
    // A negative word 9 means word 10 holds the land's diameter, so half of it is the radius;
    // otherwise word 9 is the radius itself (word 9 = -1, word 10 = 60 gives r = 30).
    const double r = e.w[9] < 0 ? e.w[10] / 2.0 : e.w[9];
    // A shown oval is tested as a rectangle of half-width r and half-height half the oval length,
    // and bit 0 of word 25 swaps the axes: r = 30 with an oval length of 100 and the bit set gives
    // hx = 50, hy = 30.
    if (e.w[9] >= 0 && pcb_oval_shown(e)) {
        double hx = r, hy = pcb_oval_length(e) / 2.0;
        if (e.w[25] & 1) std::swap(hx, hy);
        return std::fabs(x - cx) <= hx && std::fabs(y - cy) <= hy;
    }
    // A round land holds the point when its distance from the centre is at most r, so the rim
    // counts.
    return pcb_distance(x, y, cx, cy) <= r;
}

// The pad hit at (x, y), or 0; its centre in (*cx, *cy).
int32_t pad_hit(const PcbElementView& e, double x, double y, PcbLayerScope scope, int32_t* cx, int32_t* cy) {
    const int32_t n = pcb_pad_count(e);
    // Components and vias are tested land by land; edge connectors and flat packs fall through to
    // the nearest-pad search below.
    if (e.type == PCB_COMPONENT || e.type == PCB_VIA) {
        // With a single pad, a via hits once the caller's box test has passed, and a component
        // hits when its land at words 12 and 13 holds the point; the contact point is the picked
        // point itself, not the pad's centre.
        if (n == 1) {
            if (e.type == PCB_VIA || on_land(e, e.w[12], e.w[13], x, y)) {
                *cx = static_cast<int32_t>(x);
                *cy = static_cast<int32_t>(y);
                return 1;
            }
            return 0;
        }
        // Pads are numbered from 1 and the first land holding the point wins, so overlapping lands
        // resolve to the lower number.
        for (int32_t i = 1; i <= n; ++i) {
            int32_t px = 0, py = 0;
            pcb_pad_position_words(e.w, e.type, i, &px, &py);
            if (on_land(e, px, py, x, y)) {
                *cx = px;
                *cy = py;
                return i;
            }
        }
        return 0;
    }
    // Edge connectors and flat packs: the nearest pad on a layer in scope.
    int32_t best = 0;
    // Starting at infinity lets the first in-scope pad always become the best; if every pad is out
    // of scope, best stays 0.
    double best_d = std::numeric_limits<double>::infinity();
    for (int32_t i = 1; i <= n; ++i) {
        if (!layer_in_scope(pcb_pad_side(store(), e.record, e.type, i), scope)) continue;
        int32_t px = 0, py = 0;
        pcb_pad_position_words(e.w, e.type, i, &px, &py);
        const double d = pcb_distance(x, y, px, py);
        // The strict comparison keeps the lower-numbered pad when two are equally near.
        if (d < best_d) {
            best_d = d;
            best = i;
            *cx = px;
            *cy = py;
        }
    }
    // Edge connectors, and flat packs whose pad width (word 14) is 0, return the nearest pad
    // without testing its rectangle.
    if (best == 0 || e.type == PCB_EDGE || e.w[14] == 0) return best;
    // A flat pack's nearest pad must hold the point in its words 14 by 15 rectangle; an odd row
    // swaps the axes and bit 0 of word 25 swaps them again, so both together leave them unswapped.
    double hx = e.w[14] / 2.0, hy = e.w[15] / 2.0;
    if (pcb_flat_pack_row(e, best) & 1) std::swap(hx, hy);
    if (e.w[25] & 1) std::swap(hx, hy);
    return std::fabs(x - *cx) <= hx && std::fabs(y - *cy) <= hy ? best : 0;
}

// A text hits on any active layer; the scope is not consulted.
bool text_hit(const PcbElementView& e) { return pcb_layer_active(pcb_text_layer(e)) != 0; }

// PCB_PICK_ANY and PCB_PICK_COPPER accept tracks and planes, and copper also rejects a plane whose
// word 13 is 1 and any layer (word 10) outside LAYER_C..LAYER_NC; other requests need the exact
// type.
bool line_candidate(const PcbElementView& e, int type, PcbLayerScope scope) {
    if (type == PCB_PICK_ANY || type == PCB_PICK_COPPER) {
        if (e.type != PCB_TRACK && e.type != PCB_PLANE) return false;
        if (type == PCB_PICK_COPPER && ((e.type == PCB_PLANE && e.w[13] == 1) || e.w[10] < LAYER_C || e.w[10] > LAYER_NC))
            return false;
    } else if (e.type != type) {
        return false;
    }
    // Pad-group requests skip the layer scope; every other request must be on a layer in scope.
    return type == PCB_PAD_GROUP || layer_in_scope(e.w[10], scope);
}

// Measures the point against a candidate with the aperture of the walk (0 tight, 1 wide).
bool try_line(const PcbElementView& e, int walk, double x, double y, PcbLineHit* hit) {
    const EditorState& ed = pcb_editor();
    const double t = ed.defaults.space_tolerance;
    double aperture = t;
    // Only tracks get a width-based aperture: t = 10 and width 20 give 20 on walk 0 and 30 on walk
    // 1; other elements use t on both walks.
    if (e.type == PCB_TRACK) aperture = walk == 0 ? e.w[17] : 2 * t + e.w[17] / 2.0;
    // The bounding box widened by the aperture rejects far elements before the costlier
    // measurement.
    if (x < e.w[2] - aperture || x > e.w[4] + aperture || y < e.w[3] - aperture || y > e.w[5] + aperture)
        return false;
    return pcb_measure_line_element(store(), e.record, x, y, aperture, hit) != 0;
}

}  // namespace

bool pcb_editor_board_outline(PcbPolyline* line) {
    WordStore* s = store();
    // Cleared first so that every false return leaves the line empty.
    line->clear();
    if (!s) return false;
    PcbBoardDrawing d;
    // The pair layout is read when the store's word peeked at (1, 1) is 5 or the editor's old
    // board mode is 2.
    pcb_read_board_drawing_layout(s, &d, ws_peek(s, 1, 1) == 5 || pcb_editor().old_board_mode == 2);
    if (d.outline.empty() || d.outline.front().empty()) return false;
    *line = d.outline.front();
    return true;
}

int pcmd_pick_line_element(int type, int32_t record_hint, double px, double py, double* x,
                           double* y, PcbLayerScope scope, PcbLineHit* hit) {
    WordStore* s = store();
    PcbLineHit local{};
    // A local hit lets callers pass null while the measurement still has somewhere to write.
    PcbLineHit* h = hit ? hit : &local;
    *h = PcbLineHit{};
    // The rounded point is stored before any test, so every miss reports it in (*x, *y).
    const double rx = num_round(px), ry = num_round(py);
    *x = rx;
    *y = ry;
    if (!s) return 0;
    if (type == PCB_OUTLINE) {
        ws_read_record(s, 2);
        PcbPolyline line;
        if (!pcb_editor_board_outline(&line)) return 0;
        if (!pcb_measure_polyline(line.data(), static_cast<int32_t>(line.size()), rx, ry, 78.0, h)) return 0;
        *x = h->x;
        *y = h->y;
        return h->index;
    }
    // Hint -42 gives first 42 and never 0; hint 42 gives first 0 and never 42; hint 0 gives
    // neither.
    const int32_t first = record_hint < 0 ? -record_hint : 0;
    const int32_t never = record_hint > 0 ? record_hint : 0;
    PcbElementView e;
    // Every candidate is tried with the tight aperture before any gets the wide one, so a close
    // hit on a later element wins over a loose hit on an earlier one.
    for (int walk = 0; walk < 2; ++walk) {
        if (first > 0) {
            pcb_element_view(s, first, &e);
            if (line_candidate(e, type, scope) && try_line(e, walk, rx, ry, h)) {
                ws_read_record(s, first);
                *x = h->x;
                *y = h->y;
                return h->index;
            }
        }
        for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
            // The hinted element was already tried this walk, and the excluded one is never taken.
            if (r == first || r == never) continue;
            pcb_element_view(s, r, &e);
            if (!line_candidate(e, type, scope) || !try_line(e, walk, rx, ry, h)) continue;
            ws_read_record(s, r);
            *x = h->x;
            *y = h->y;
            return h->index;
        }
    }
    *h = PcbLineHit{};
    return 0;
}

int pcb_pick_element(int type, int32_t record_hint, int32_t* index, double* x, double* y,
                     double px, double py, PcbLayerScope scope) {
    WordStore* s = store();
    const double rx = num_round(px), ry = num_round(py);
    *index = 0;
    *x = rx;
    *y = ry;
    if (!s) return 0;
    // Line types are handed over whole; the vertex or segment number becomes *index and the result
    // is reduced to 1 or 0.
    if (type == PCB_TRACK || type == PCB_PLANE || type == PCB_OUTLINE) {
        PcbLineHit hit{};
        const int n = pcmd_pick_line_element(type, record_hint, px, py, x, y, scope, &hit);
        *index = n;
        return n > 0 ? 1 : 0;
    }
    const bool members = type == PCB_PAD_GROUP;
    PcbElementView e;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        pcb_element_view(s, r, &e);
        if (members) {
            // A pad-group request takes any member, whatever the member's own type.
            if (!pcb_is_member(e)) continue;
        } else if (type != PCB_PICK_ANY && e.type != type) {
            continue;
        }
        if (!in_box(e, rx, ry)) continue;
        int32_t cx = 0, cy = 0, pad = 0;
        switch (e.type) {
        case PCB_COMPONENT:
        case PCB_VIA:
        case PCB_EDGE:
        case PCB_FLAT_PACK: pad = pad_hit(e, rx, ry, scope, &cx, &cy); break;
        // A text's contact point is its origin in words 12 and 13, and *index stays 0.
        case PCB_TEXT:
            if (!text_hit(e)) continue;
            ws_read_record(s, r);
            *x = e.w[12];
            *y = e.w[13];
            return 1;
        // Other element types are passed over here; tracks and planes reach only the line pick
        // below.
        default: continue;
        }
        if (pad == 0) continue;
        ws_read_record(s, r);
        *index = pad;
        *x = cx;
        *y = cy;
        return 1;
    }
    // The line pick runs only after the whole chain yields no pad or text, so those win over a
    // track anywhere.
    if (type == PCB_PICK_ANY) {
        PcbLineHit hit{};
        const int n = pcmd_pick_line_element(PCB_PICK_ANY, record_hint, px, py, x, y, scope, &hit);
        *index = n;
        return n > 0 ? 1 : 0;
    }
    return 0;
}
