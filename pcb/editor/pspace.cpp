// The clearance test, the highlight box, the layer checks of commands and the marker list.
#include "pcb/editor/pspace.h"

#include <algorithm>
#include <vector>

#include "base/mem.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"

namespace {

// The box's interval [lo, hi] meets one of the bands (min, min + w) or (max - w, max).
bool band_hit(int32_t lo, int32_t hi, int32_t min, int32_t max, int32_t w) {
    // Strict comparisons make a mere touch miss: with min 0, max 1000 and w 50 the bands are (0,
    // 50) and (950, 1000); [40, 60] meets the low band, but [50, 60] meets neither.
    const bool low_band = lo < min + w && hi > min;
    const bool high_band = lo < max && hi > max - w;
    return low_band || high_band;
}

bool band_on_x(const PcbElementView& e, int32_t x1, int32_t x2, int32_t w) {
    return band_hit(x1, x2, e.w[2], e.w[4], w);
}
bool band_on_y(const PcbElementView& e, int32_t y1, int32_t y2, int32_t w) {
    return band_hit(y1, y2, e.w[3], e.w[5], w);
}

bool is_silk_text(const PcbElementView& e) { return e.type == PCB_TEXT && (e.w[18] & 1); }

}  // namespace

int pgeo_space_test(int32_t excluded, int type_filter, int32_t x1, int32_t y1, int32_t x2,
                    int32_t y2, int component, PcbSpaceMode mode, PcbViewSide side) {
    // Excluded 17 gives no stop and one skipped record, 17; excluded -17 gives stop 17 and no
    // skipped records; 0 gives neither.
    const int32_t skip = excluded > 0 ? excluded : 0;
    return pgeo_space_test_excluding(excluded < 0 ? -excluded : 0, &skip, skip ? 1 : 0, type_filter, x1, y1, x2, y2,
                                     component, mode, side);
}

namespace {

// What the test works with, taken once from the editor's state.
struct SpaceQuery {
    int type_filter;
    int32_t x1, y1, x2, y2;
    int component;
    bool side_mode;
    PcbViewSide side;
    // In side mode this is LAYER_NC for side N and LAYER_C otherwise; in layer mode it is the
    // working layer.
    int tested_layer;
    int work_layer;
    int32_t t;
};

SpaceQuery make_query(int type_filter, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int component,
                      PcbSpaceMode mode, PcbViewSide side) {
    const EditorState& ed = pcb_editor();
    const bool side_mode = mode == PGEO_SPACE_SIDE;
    return SpaceQuery{type_filter, x1, y1, x2, y2, component, side_mode, side,
                      side_mode ? (side == PCB_SIDE_N ? LAYER_NC : LAYER_C) : ed.work_layer, ed.work_layer,
                      ed.defaults.space_tolerance};
}

// Elements of these kinds never conflict, whatever the box.
bool never_conflicts(int type) { return type < 0 || type > PCB_VIA || type == PCB_TRACK || type == PCB_PLANE; }

// The box an element is tested by: the space-test box (words 14-17) of pad components and
// labelled edge connectors, else the bounding box.
const int32_t* tested_box(const PcbElementView& e) {
    const bool test_box = e.type == PCB_COMPONENT || (e.type == PCB_EDGE && e.w[6] > 0);
    return test_box ? &e.w[14] : &e.w[2];
}

// Whether the element conflicts with the query's box.
bool conflicts(const PcbElementView& e, const SpaceQuery& q_) {
    const int type_filter = q_.type_filter;
    const int32_t x1 = q_.x1, y1 = q_.y1, x2 = q_.x2, y2 = q_.y2, t = q_.t;
    if (never_conflicts(e.type)) return false;
    if (type_filter >= 0 && e.type != type_filter) return false;
    const int32_t* b = tested_box(e);
    // Each side of the element's box is widened by t, and equality counts: an element box ending
    // at x = 200 with t = 10 still meets a query starting at x1 = 210.
    if (!(b[2] + t >= x1 && b[3] + t >= y1 && b[0] - t <= x2 && b[1] - t <= y2)) return false;
    const int q = e.w[25] & 3;
    // Bit 0 of word 10 maps odd layers to 7 and even ones to 0, so this holds only when the tested
    // layer is 0 or 7 and matches.
    const bool by_layer = (e.w[10] & 1) * 7 == q_.tested_layer;
    // In side mode texts are settled here, before the silk exclusion below, so silk texts on layer
    // 0 or 7 can conflict when the working layer is the matching silk screen.
    if (e.type == PCB_TEXT && q_.side_mode) {
        if (type_filter >= 0)
            return e.w[10] == q_.work_layer || ((e.w[18] & 1) && e.w[10] == 0 && q_.work_layer == LAYER_SC) ||
                   ((e.w[18] & 1) && e.w[10] == 7 && q_.work_layer == LAYER_SNC);
        return e.w[10] == (q_.side == PCB_SIDE_N ? 7 : 0);
    }
    if (type_filter == PGEO_FILTER_NEW_PAD && e.type == PCB_PAD_GROUP) return false;
    if (is_silk_text(e)) return false;
    // The order of the two band tests follows the quarter turn but does not change the result.
    if (type_filter == PGEO_FILTER_NEW_PAD && e.type == PCB_FLAT_PACK && (e.w[11] & 0xFF) > 3) {
        const int32_t d = e.w[15] + t;
        const bool odd = (q % 2) != 0;
        return odd ? (band_on_x(e, x1, x2, d) || band_on_y(e, y1, y2, d))
                   : (band_on_y(e, y1, y2, d) || band_on_x(e, x1, x2, d));
    }
    if ((type_filter == PGEO_FILTER_NEW_PAD || type_filter == PCB_COMPONENT) && e.type == PCB_COMPONENT &&
        e.w[11] > 1) {
        // A land of 30 with t = 10 gives bands 70 wide; bit 4 of word 25 fixes the doubled land at
        // 112, and a land that is not positive counts as 28.
        const int32_t land = e.w[9] > 0 ? e.w[9] : 28;
        const int32_t w = ((e.w[25] & 0x10) ? 112 : 2 * land) + t;
        // The quarter turn's low bit compared with (word 11 == 2) picks the axis: a turn of 1 with
        // word 11 = 2 tests the y bands.
        const bool on_x = (q & 1) != (e.w[11] == 2 ? 1 : 0);
        return on_x ? band_on_x(e, x1, x2, w) : band_on_y(e, y1, y2, w);
    }
    // A component with a negative word 6 does not conflict unless a band test above already
    // decided it.
    if (e.type == PCB_COMPONENT && e.w[6] < 0) return false;
    if (e.type == PCB_PAD_GROUP) return e.w[10] == 0 || by_layer;
    if (e.type == PCB_TEXT || e.type == PCB_FLAT_PACK) return q_.component || by_layer;
    // Any other element that reaches this point conflicts by its widened box alone.
    return true;
}

// Cells of the clearance index, in mils.
constexpr int32_t kSpaceCell = 512;

// The elements of the working store that can conflict, by the cells of the board their tested
// boxes cover (a box reaching past the board is kept in the edge cells). It stays true while
// the store's stamp is the one it was built at; pgeo_space_index_added keeps it so across
// the storing of an element.
struct SpaceIndex {
    const WordStore* store = nullptr;
    uint64_t stamp = 0;
    int32_t width = -1, height = -1;
    int32_t cols = 0, rows = 0;
    std::vector<std::vector<int32_t>> cells;
    std::vector<uint8_t> element;  // by record: 1 for an element of the chain
    // Together with query this stops an element listed in several cells from being tested twice in
    // one query, without clearing the array each time.
    std::vector<uint32_t> seen;    // by record: the query that last took it
    uint32_t query = 0;

    // Clamping puts coordinates below 0 or beyond the board into the edge cells, so widened query
    // boxes and oversized elements still index.
    int32_t col(int32_t x) const { return std::clamp<int32_t>(x / kSpaceCell, 0, cols - 1); }
    int32_t row(int32_t y) const { return std::clamp<int32_t>(y / kSpaceCell, 0, rows - 1); }

    // Records outside 1..WS_MAX_RECORD are ignored; a chain element is marked before the conflict
    // filter, so a stop record that can never conflict still counts as one.
    void add(const PcbElementView& e) {
        if (e.record < 1 || e.record > WS_MAX_RECORD) return;
        element[static_cast<size_t>(e.record)] = 1;
        if (never_conflicts(e.type)) return;
        const int32_t* b = tested_box(e);
        // min and max let the box's corners come in either order.
        const int32_t c1 = col(std::min(b[0], b[2])), c2 = col(std::max(b[0], b[2]));
        const int32_t r1 = row(std::min(b[1], b[3])), r2 = row(std::max(b[1], b[3]));
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c) cells[static_cast<size_t>(r * cols + c)].push_back(e.record);
    }

    bool fits(const WordStore* s, const EditorState& ed) const {
        return store == s && stamp == s->stamp && width == ed.board_width && height == ed.board_height;
    }

    void build(const WordStore* s, const EditorState& ed) {
        store = s;
        stamp = s->stamp;
        width = ed.board_width;
        height = ed.board_height;
        // At least one column and one row, even for a zero or negative board size.
        cols = std::max<int32_t>(1, width / kSpaceCell + 1);
        rows = std::max<int32_t>(1, height / kSpaceCell + 1);
        cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), {});
        element.assign(WS_MAX_RECORD + 1, 0);
        seen.assign(WS_MAX_RECORD + 1, 0);
        query = 0;
        PcbElementView e;
        for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
            pcb_element_view(s, r, &e);
            add(e);
        }
    }
};

SpaceIndex& space_index() {
    // A single index serves all callers and is built on the first indexed test.
    static SpaceIndex index;
    return index;
}

}  // namespace

int pgeo_space_test_excluding(int32_t stop, const int32_t* excluded, size_t count, int type_filter, int32_t x1,
                              int32_t y1, int32_t x2, int32_t y2, int component, PcbSpaceMode mode, PcbViewSide side) {
    EditorState& ed = pcb_editor();
    WordStore* s = ed.work_store;
    // The board-extent test comes before the store test, so an off-board box is reported even with
    // no working store.
    if (x1 < 0 || y1 < 0 || x2 > ed.board_width || y2 > ed.board_height) return PGEO_SPACE_OFF_BOARD;
    if (!s) return PGEO_SPACE_FREE;
    const SpaceQuery q = make_query(type_filter, x1, y1, x2, y2, component, mode, side);
    PcbElementView e;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        // The walk breaks at the stop record before testing it, so neither it nor anything after
        // it in the chain is tested.
        if (stop > 0 && r == stop) break;
        // The excluded list is searched linearly for every record.
        if (count && std::find(excluded, excluded + count, r) != excluded + count) continue;
        pcb_element_view(s, r, &e);
        if (conflicts(e, q)) {
            ws_read_record(s, r);
            return e.type;
        }
    }
    return PGEO_SPACE_FREE;
}

int pgeo_space_test_indexed(int32_t excluded, int type_filter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int component, PcbSpaceMode mode, PcbViewSide side) {
    EditorState& ed = pcb_editor();
    WordStore* s = ed.work_store;
    if (x1 < 0 || y1 < 0 || x2 > ed.board_width || y2 > ed.board_height) return PGEO_SPACE_OFF_BOARD;
    if (!s) return PGEO_SPACE_FREE;
    SpaceIndex& index = space_index();
    if (!index.fits(s, ed)) index.build(s, ed);
    const SpaceQuery q = make_query(type_filter, x1, y1, x2, y2, component, mode, side);
    // The walk stops at an element of the chain; a record that is none stops nothing.
    int32_t stop = excluded < 0 && excluded >= -WS_MAX_RECORD ? -excluded : 0;
    // The plain walk would never meet a stop record that is not in the chain, so such a stop is
    // dropped to give the same result.
    if (stop && !index.element[static_cast<size_t>(stop)]) stop = 0;
    const int32_t skip = excluded > 0 ? excluded : 0;
    // When the counter wraps to 0, all marks are cleared and it restarts at 1, so no stale mark
    // can match a new query.
    if (++index.query == 0) {
        std::fill(index.seen.begin(), index.seen.end(), 0);
        index.query = 1;
    }
    // The chain's links rise, so the walk's first conflict is the lowest record that conflicts.
    const int32_t c1 = index.col(std::min(x1, x2) - q.t), c2 = index.col(std::max(x1, x2) + q.t);
    const int32_t r1 = index.row(std::min(y1, y2) - q.t), r2 = index.row(std::max(y1, y2) + q.t);
    int32_t first = 0;
    int type = PGEO_SPACE_FREE;
    PcbElementView e;
    for (int32_t row = r1; row <= r2; ++row)
        for (int32_t col = c1; col <= c2; ++col)
            for (int32_t r : index.cells[static_cast<size_t>(row * index.cols + col)]) {
                uint32_t& mark = index.seen[static_cast<size_t>(r)];
                if (mark == index.query) continue;
                mark = index.query;
                // Records at or past the stop would not be reached by the plain walk, and one
                // above the current first conflict cannot change the answer.
                if (r == skip || (stop && r >= stop) || (first && r > first)) continue;
                pcb_element_view(s, r, &e);
                if (!conflicts(e, q)) continue;
                first = r;
                type = e.type;
            }
    // Only the winning element is loaded into the record buffer, as the plain walk leaves it.
    if (first) ws_read_record(s, first);
    return type;
}

void pgeo_space_index_added(int32_t record, uint64_t stamp_before) {
    const EditorState& ed = pcb_editor();
    const WordStore* s = ed.work_store;
    SpaceIndex& index = space_index();
    // An index built for another store, stamp or board size is left as it is; its stale stamp
    // makes the next indexed test rebuild it.
    if (!s || index.store != s || index.stamp != stamp_before || index.width != ed.board_width ||
        index.height != ed.board_height)
        return;
    PcbElementView e;
    pcb_element_view(s, record, &e);
    index.add(e);
    // Taking the new stamp keeps fits true until the store changes again.
    index.stamp = s->stamp;
}

void pgeo_highlight_box(double x1, double y1, double x2, double y2) {
    pcmd_draw_rectangle(x1, y1, x2, y2, PCB_COLOUR_BY_LAYER);
}

int pgeo_check_command_layer(int type) {
    const EditorState& e = pcb_editor();
    const int layer = e.work_layer;
    // The voltage table is read only for copper layers, only with a store and only for non-track
    // commands.
    if (layer >= LAYER_C && layer <= LAYER_NC && type != PCB_TRACK && e.work_store) {
        VoltageLayerTable v;
        pcb_read_voltage_table(e.work_store, &v);
        if (v.flag[layer]) {
            pui_message("\nCommand disabled while Voltage layer selected", 0);
            return 0;
        }
    }
    bool ok = pcb_layer_active(layer);
    // Tracks and planes need only an active layer; other types also need C or NC, or one of the
    // silk screens for a text.
    if (type != PCB_TRACK && type != PCB_PLANE) {
        const bool side = layer == LAYER_C || layer == LAYER_NC;
        const bool silk = type == PCB_TEXT && (layer == LAYER_SC || layer == LAYER_SNC);
        ok = ok && (side || silk);
    }
    if (!ok) pui_message("\nCommand disabled while working side/layer not active", 0);
    return ok ? 1 : 0;
}

int pgeo_check_layer_active() {
    if (pcb_layer_active(pcb_editor().work_layer)) return 1;
    pui_message("\nCommand disabled while working side/layer not active", 0);
    return 0;
}

int pgeo_add_marker(RingNode* list, int segment, int32_t record) {
    if (!list) return 0;
    auto* m = mem_new<PcbMarker>();
    if (!m) return 0;
    m->segment = segment;
    m->record = record;
    // Inserting before the head puts the marker last in the ring.
    ring_insert_before(m, list);
    return 1;
}

void pgeo_clear_markers(RingNode* list) {
    // Each marker's segment is dropped before the marker is unlinked and freed; the head itself is
    // never freed.
    ring_for_each<PcbMarker>(list, [](PcbMarker* m) {
        pgeo_drop_segment(m->segment);
        ring_unlink(m);
        mem_delete(m);
    });
}
