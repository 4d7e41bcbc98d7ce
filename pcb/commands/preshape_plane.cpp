// Reshaping planes and changing layers: GROUND PLANE MOVE-point, -line, MOVE entire and Swap
// layer, and CONNECTION Swap; the ties that would cross layers are undone.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/pspace.h"

namespace {

WordStore* store() { return pcb_editor().work_store; }

// A plane and its holes (its chain through word 26); a hole picked stands for its plane.
std::vector<int32_t> plane_and_holes(const PcmdChain& c, int32_t* plane) {
    const int32_t owner = c.word(*plane, 24);
    if (owner != *plane && c.is_start(owner) && c.type(owner) == PCB_PLANE) *plane = owner;
    std::vector<int32_t> out;
    PcbGroupWalk walk;
    pcb_group_walk_begin(&walk, c.s, *plane);
    for (int32_t r = *plane; r > 0; r = pcb_group_walk_next(&walk, r))
        if (c.is_start(r) && c.type(r) == PCB_PLANE && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    return out;
}

// The end of a track becomes free where it is (its pad, if any, lets it go).
void untie(int32_t track, int end) {
    pcmd_release_track_end(track, end);
    for (int32_t w : {6, 8, 12, 18}) pcmd_put(store(), track, w + end, 0);
}

}  // namespace

int pcmd_ask_copper_layer(const char* prompt, const char* illegal, const char* voltage) {
    EditorState& e = pcb_editor();
    VoltageLayerTable table;
    pcb_read_voltage_table(store(), &table);
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, prompt, TEXT_TRIM_BOTH);
        if (e.abort || !answer[0]) return -1;
        const int layer = pcb_parse_layer_letter(answer);
        if (e.quit) return -1;
        if (layer < LAYER_C || layer > LAYER_NC) {
            pui_message(illegal, 0);
            continue;
        }
        if (table.flag[layer]) {
            pui_message(voltage, 0);
            continue;
        }
        return layer;
    }
}

void pcmd_move_plane_point() {
    pcmd_for_each_polyline_pick(PCB_PLANE, [](const PcmdLinePick& pick) {
        const int32_t i = pcmd_hit_vertex(pick.line, pick.hit, pick.x, pick.y);
        int32_t nx = 0, ny = 0;
        if (!pcmd_digitise_point("\nDigitize the new location.", &nx, &ny)) return false;
        pcmd_move_vertex(pick.line.record, i, nx, ny);
        return true;
    });
}

void pcmd_move_plane_line() { pcmd_move_polyline_segment(PCB_PLANE); }

void pcmd_move_plane() {
    pcmd_for_each_polyline_pick(PCB_PLANE, [](const PcmdLinePick& pick) {
        EditorState& e = pcb_editor();
        int32_t plane = pick.line.record;
        const PcmdChain c;
        const std::vector<int32_t> chain = plane_and_holes(c, &plane);
        int32_t nx = 0, ny = 0;
        if (!pcmd_digitise_point("\nDigitize the new position", &nx, &ny)) return false;
        // The point picked on the plane is snapped as the new one is: the plane moves by whole
        // grid steps.
        double px = pick.x, py = pick.y;
        pcb_snap_to_grid(&px, &py);
        const int32_t dx = nx - num_round_to_long(px), dy = ny - num_round_to_long(py);
        // The holes lie inside the plane: its box is the chain's.
        const int32_t box[4] = {c.word(plane, 2) + dx, c.word(plane, 3) + dy, c.word(plane, 4) + dx,
                                c.word(plane, 5) + dy};
        if (box[0] < 0 || box[1] < 0 || box[2] > e.board_width || box[3] > e.board_height) {
            pgeo_highlight_box(box[0], box[1], box[2], box[3]);
            pui_message("\nNo room.", 0);
            pgeo_remove_highlight();
        } else if (dx != 0 || dy != 0) {
            std::vector<PcmdTiedEnd> ends;
            for (int32_t r : chain)
                for (const PcmdTiedEnd& t : pcmd_tied_ends(r)) ends.push_back(t);
            pgeo_draw_element_chain(plane, 0);
            // The plane with every hole of its chain.
            pgeo_transform_element_group(plane, 0, 0, dx, dy, 0, 0, 1);
            pgeo_draw_element_chain(plane, 1);
            for (const PcmdTiedEnd& t : ends) pcmd_move_tied_end(t, t.x + dx, t.y + dy);
        }
        return true;
    });
}

void pcmd_swap_track_layer() {
    pcmd_for_each_polyline_pick(PCB_TRACK, [](const PcmdLinePick& pick) {
        const int32_t track = pick.line.record;
        const int layer = pcmd_ask_copper_layer("\nLayer to swap to (C, N or 1 ... 6) = ", "\nIllegal layer.",
                                    "\nSorry, that is a voltage layer.");
        if (pcb_editor().quit || pcb_editor().abort) return false;
        const PcmdChain c;
        const int32_t from = c.word(track, 10);
        // No layer given, or the layer it is on already: nothing to swap, and no tie to undo.
        if (layer < 0 || layer == from) return true;
        // The track and every track of its layer tied to it end to end.
        std::set<int32_t> moving;
        std::vector<int32_t> stack{track};
        auto joined = [&](int32_t r) {
            return c.is_start(r) && c.type(r) == PCB_TRACK && c.word(r, 10) == from && pcmd_is_copper(r);
        };
        while (!stack.empty()) {
            const int32_t r = stack.back();
            stack.pop_back();
            if (!moving.insert(r).second) continue;
            for (int end = 0; end < 2; ++end) {
                const int32_t at = c.word(r, 6 + end);
                if (c.word(r, 8 + end) > 0 && joined(at) && c.word(at, 0) == c.word(r, 8 + end)) stack.push_back(at);
            }
            for (const PcmdTiedEnd& t : pcmd_tied_ends(r))
                if (joined(t.track)) stack.push_back(t.track);
        }
        for (int32_t r : moving) pgeo_draw_element_chain(r, 0);
        std::set<int32_t> left;   // copper that lost a tie and may keep a stale mark
        for (int32_t r : moving) {
            pcmd_put(c.s, r, 10, layer);
            for (int end = 0; end < 2; ++end) {
                const int32_t at = c.word(r, 6 + end), id = c.word(r, 8 + end);
                if (!at || id <= 0 || !c.is_start(at) || moving.count(at)) continue;
                const int type = c.type(at);
                // A pad through the board holds the end on every layer; a pad of one side only there.
                const bool through = type == PCB_VIA || type == PCB_COMPONENT;
                if (pcb_is_pad_type(type) && (through || pcb_pad_side(c.s, at, type, c.word(r, 12 + end)) == layer))
                    continue;
                untie(r, end);
                left.insert(at);
            }
            // Tracks of other layers tied to it stay behind.
            for (const PcmdTiedEnd& t : pcmd_tied_ends(r))
                if (!moving.count(t.track)) untie(t.track, t.end);
        }
        for (int32_t r : moving) pcmd_refresh_junction_marks(r);
        for (int32_t r : left) pcmd_refresh_junction_marks(r);
        pcb_mark_modified();
        pcmd_redraw_board();
        return true;
    });
}

void pcmd_swap_plane_layer() {
    pcmd_for_each_polyline_pick(PCB_PLANE, [](const PcmdLinePick& pick) {
        int32_t plane = pick.line.record;
        const int layer = pcmd_ask_copper_layer("\nLayer to swap to (C, N or Layer no.) = ", "\nIllegal layer",
                                    "\nSorry, can't swap to a voltage layer");
        if (pcb_editor().quit || pcb_editor().abort) return false;
        if (layer < 0) return true;
        const PcmdChain c;
        const std::vector<int32_t> chain = plane_and_holes(c, &plane);
        pgeo_draw_element_chain(plane, 0);
        for (int32_t r : chain) {
            pcmd_put(c.s, r, 10, layer);
            // Tracks tied to the plane from another layer now end free.
            for (const PcmdTiedEnd& t : pcmd_tied_ends(r))
                if (c.word(t.track, 10) != layer) untie(t.track, t.end);
        }
        pgeo_draw_element_chain(plane, 1);
        pcb_mark_modified();
        return true;
    });
}
