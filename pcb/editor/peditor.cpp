// The layout editor's shared state and the board facts it keeps from the header.
#include "pcb/editor/peditor.h"

#include <algorithm>

#include "base/mem.h"

const int PCB_DEFAULT_LAYER_COLOURS[PCB_LAYER_COUNT] = {2, 3, 11, 4, 13, 14, 15, 6, 1, 9};

namespace {

EditorState g_editor;

// The drawing viewport of view 4 (NDC): the width of the message strip, from above the
// status panel up to the message strip.
constexpr float kDrawingViewport[4] = {0.0f, 0.0625f, 0.84375f, 0.65f};

}  // namespace

EditorState& pcb_editor() { return g_editor; }

void pcb_editor_reset() {
    EditorState& e = g_editor;
    if (e.markers) {
        // The nodes only: the marker segments belong to the graphics kernel, which start-up
        // and tests set up afresh (pgeo_clear_markers takes them off the screen first).
        ring_for_each<PcbMarker>(e.markers, [](PcbMarker* m) {
            ring_unlink(m);
            mem_delete(m);
        });
        mem_dispose(e.markers);
    }
    e = EditorState{};
    e.defaults = pcb_default_working_defaults();
    e.work_layer = LAYER_C;
    e.line_angle = PCB_ANGLE_ANY;
    for (int i = 0; i < PCB_LAYER_COUNT; ++i) {
        e.layer_active[i] = true;
        e.layer_colour[i] = PCB_DEFAULT_LAYER_COLOURS[i];
    }
    std::copy(kDrawingViewport, kDrawingViewport + 4, e.view.viewport);
    e.view.pan_allowed = true;
    e.monitor.position[0] = 0.70;
    e.monitor.position[1] = 0.705;
    e.markers = ring_new();
}

void pcb_mark_modified() { g_editor.design_modified = true; }

void pcb_editor_load_header() {
    EditorState& e = g_editor;
    const WordStore* s = e.work_store;
    if (!s) return;
    PcbHeader h;
    pcb_read_header(s, &h);
    e.board_width = h.board_width;
    e.board_height = h.board_height;
    e.grid_origin[0] = h.grid_origin_x;
    e.grid_origin[1] = h.grid_origin_y;
    const int32_t displayed = e.defaults.displayed_pitch;
    const int connect = e.defaults.connect_on_demand;
    e.defaults = h.defaults;
    e.defaults.displayed_pitch = displayed;
    e.defaults.connect_on_demand = connect;
}

void pcb_editor_count_highest() {
    EditorState& e = g_editor;
    for (int t = 0; t < 8; ++t) e.highest[t] = e.work_store ? pcb_highest_number(e.work_store, t) : 0;
}

void pcb_grid_origin(int32_t origin[2]) {
    const EditorState& e = g_editor;
    origin[0] = e.work_store ? ws_peek(e.work_store, 2, 14) : e.grid_origin[0];
    origin[1] = e.work_store ? ws_peek(e.work_store, 2, 15) : e.grid_origin[1];
}

int pcb_layer_colour(int layer) {
    if (layer < 0 || layer >= PCB_LAYER_COUNT) return PCB_COLOUR_BACKGROUND;
    return g_editor.layer_colour[layer];
}

int pcb_layer_active(int layer) {
    return layer >= 0 && layer < PCB_LAYER_COUNT && g_editor.layer_active[layer] ? 1 : 0;
}

int pcb_pad_in_traced_net(int32_t record, int32_t pad) {
    const EditorState& e = g_editor;
    if (e.traced_net == 0 || !e.pad_in_traced_net) return 0;
    return e.pad_in_traced_net(record, pad) ? 1 : 0;
}
