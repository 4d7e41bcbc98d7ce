// The clearance test, the highlight box, the layer checks of commands and the marker list.
#include "pcb/editor/pspace.h"

#include <algorithm>

#include "base/mem.h"
#include "graphics/gk.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"

namespace {

// The box's interval [lo, hi] meets one of the bands (min, min + w) or (max - w, max).
bool band_hit(int32_t lo, int32_t hi, int32_t min, int32_t max, int32_t w) {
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
    const int32_t skip = excluded > 0 ? excluded : 0;
    return pgeo_space_test_excluding(excluded < 0 ? -excluded : 0, &skip, skip ? 1 : 0, type_filter, x1, y1, x2, y2,
                                     component, mode, side);
}

int pgeo_space_test_excluding(int32_t stop, const int32_t* excluded, size_t count, int type_filter, int32_t x1,
                              int32_t y1, int32_t x2, int32_t y2, int component, PcbSpaceMode mode, PcbViewSide side) {
    EditorState& ed = pcb_editor();
    WordStore* s = ed.work_store;
    if (x1 < 0 || y1 < 0 || x2 > ed.board_width || y2 > ed.board_height) return PGEO_SPACE_OFF_BOARD;
    if (!s) return PGEO_SPACE_FREE;
    const int32_t t = ed.defaults.space_tolerance;
    const bool side_mode = mode == PGEO_SPACE_SIDE;
    const int tested_layer = side_mode ? (side == PCB_SIDE_N ? LAYER_NC : LAYER_C) : ed.work_layer;
    PcbElementView e;
    for (int32_t r = pcb_first_element(s); r > 0; r = pcb_next_element(s, r)) {
        if (stop > 0 && r == stop) break;
        if (count && std::find(excluded, excluded + count, r) != excluded + count) continue;
        pcb_element_view(s, r, &e);
        if (e.type < 0 || e.type > PCB_VIA || e.type == PCB_TRACK || e.type == PCB_PLANE) continue;
        if (type_filter >= 0 && e.type != type_filter) continue;
        const bool test_box = e.type == PCB_COMPONENT || (e.type == PCB_EDGE && e.w[6] > 0);
        const int32_t* b = test_box ? &e.w[14] : &e.w[2];
        if (!(b[2] + t >= x1 && b[3] + t >= y1 && b[0] - t <= x2 && b[1] - t <= y2)) continue;
        bool conflict = false;
        const int q = e.w[25] & 3;
        const bool by_layer = (e.w[10] & 1) * 7 == tested_layer;
        if (e.type == PCB_TEXT && side_mode) {
            if (type_filter >= 0) {
                conflict = e.w[10] == ed.work_layer || ((e.w[18] & 1) && e.w[10] == 0 && ed.work_layer == LAYER_SC) ||
                           ((e.w[18] & 1) && e.w[10] == 7 && ed.work_layer == LAYER_SNC);
            } else {
                conflict = e.w[10] == (side == PCB_SIDE_N ? 7 : 0);
            }
        } else if (type_filter == PGEO_FILTER_NEW_PAD && e.type == PCB_PAD_GROUP) {
            conflict = false;
        } else if (is_silk_text(e)) {
            conflict = false;
        } else if (type_filter == PGEO_FILTER_NEW_PAD && e.type == PCB_FLAT_PACK && (e.w[11] & 0xFF) > 3) {
            const int32_t d = e.w[15] + t;
            const bool odd = (q % 2) != 0;
            conflict = odd ? (band_on_x(e, x1, x2, d) || band_on_y(e, y1, y2, d))
                           : (band_on_y(e, y1, y2, d) || band_on_x(e, x1, x2, d));
        } else if ((type_filter == PGEO_FILTER_NEW_PAD || type_filter == PCB_COMPONENT) && e.type == PCB_COMPONENT &&
                   e.w[11] > 1) {
            const int32_t land = e.w[9] > 0 ? e.w[9] : 28;
            const int32_t w = ((e.w[25] & 0x10) ? 112 : 2 * land) + t;
            const bool on_x = (q & 1) != (e.w[11] == 2 ? 1 : 0);
            conflict = on_x ? band_on_x(e, x1, x2, w) : band_on_y(e, y1, y2, w);
        } else if (e.type == PCB_COMPONENT && e.w[6] < 0) {
            conflict = false;
        } else if (e.type == PCB_PAD_GROUP) {
            conflict = e.w[10] == 0 || by_layer;
        } else if (e.type == PCB_TEXT || e.type == PCB_FLAT_PACK) {
            conflict = component || by_layer;
        } else {
            conflict = true;
        }
        if (conflict) {
            ws_read_record(s, r);
            return e.type;
        }
    }
    return PGEO_SPACE_FREE;
}

void pgeo_highlight_box(double x1, double y1, double x2, double y2) {
    pcmd_draw_rectangle(x1, y1, x2, y2, PCB_COLOUR_BY_LAYER);
}

int pgeo_check_command_layer(int type) {
    const EditorState& e = pcb_editor();
    const int layer = e.work_layer;
    if (layer >= LAYER_C && layer <= LAYER_NC && type != PCB_TRACK && e.work_store) {
        VoltageLayerTable v;
        pcb_read_voltage_table(e.work_store, &v);
        if (v.flag[layer]) {
            pui_message("\nCommand disabled while Voltage layer selected", 0);
            return 0;
        }
    }
    bool ok = pcb_layer_active(layer);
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
    ring_insert_before(m, list);
    return 1;
}

void pgeo_clear_markers(RingNode* list) {
    ring_for_each<PcbMarker>(list, [](PcbMarker* m) {
        pgeo_drop_segment(m->segment);
        ring_unlink(m);
        mem_delete(m);
    });
}
