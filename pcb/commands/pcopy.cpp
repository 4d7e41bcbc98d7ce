// Copying tracks to other contacts and ground planes (with their holes) to other places, once or
// in a series of equal steps.
#include "pcb/commands/pcopy.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pratsnest.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pscreen.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"

namespace {

constexpr int kTrackStep = 335;
constexpr int kPlaneStep = 414;
constexpr int32_t kManyCopies = 30;

WordStore* store() { return pcb_editor().work_store; }

// The vertices of a line element (x by its absolute value) relative to its vertex 0, into rx/ry;
// returns the last index n (-1 when it has fewer than two vertices).
int32_t relative_vertices(int32_t record, int32_t* rx, int32_t* ry, PcbPoint* first) {
    PcbElementView v;
    pcb_element_view(store(), record, &v);
    const int32_t count = std::min(pcb_vertex_count(v), PCMD_COPY_VERTICES);
    if (count < 2) return -1;
    *first = pcb_vertex(store(), v, 0);
    for (int32_t i = 0; i < count; ++i) {
        const PcbPoint p = pcb_vertex(store(), v, i);
        rx[i] = p.x - first->x;
        ry[i] = p.y - first->y;
    }
    return count - 1;
}

// Marks the point with the cross of the last digitised point.
void mark(int32_t x, int32_t y) {
    EditorState& e = pcb_editor();
    e.last_point[0] = x;
    e.last_point[1] = y;
    pcmd_mark_point();
}

// The count of further copies of a series, for "&Step": "\nNumber of additional copies = " until a
// whole number from 0 on (empty is 0); more than 30 are confirmed. False when the input ended.
bool ask_copies(int32_t* count) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[32];
        const int length = pui_prompt_line(answer, sizeof answer, "\nNumber of additional copies = ", TEXT_TRIM_BOTH);
        if (e.abort || e.quit) return false;
        int32_t n = 0;
        if (length > 0 && (!text_to_int32(answer, &n) || n < 0)) {
            // A negative count would never count down to the end of the series.
            pui_message("\nIllegal value.", 0);
            continue;
        }
        if (n > kManyCopies && !pui_ask_yes_no_here(text_format("Do you really want %d more copies?", static_cast<int>(n)).c_str())) {
            if (e.abort || e.quit) return false;
            continue;
        }
        *count = n;
        return true;
    }
}

// The element of a type under (px, py) on the working layer, as a track end: a pad of a pad-like
// type (its centre is the contact point), or a point of a track or copper plane (its vertex or
// segment number). False when none is there.
bool contact_of_type(int type, double px, double py, TrackEnd* end, double* x, double* y) {
    WordStore* s = store();
    *end = TrackEnd{};
    if (pcb_is_pad_type(type)) {
        int32_t pad = 0;
        if (!pcb_pick_element(type, 0, &pad, x, y, px, py, PCB_SCOPE_WORK) || pad < 1) return false;
        end->index = pad;
        int32_t cx = 0, cy = 0;
        if (pcb_pad_position_at(s, s->buffer_record, type, pad, &cx, &cy)) {
            *x = cx;
            *y = cy;
        }
    } else if (type == PCB_TRACK || type == PCB_PLANE) {
        PcbLineHit hit{};
        if (!pcmd_pick_line_element(type, 0, px, py, x, y, PCB_SCOPE_WORK, &hit)) return false;
        // A blocking area is no copper.
        if (type == PCB_PLANE && ws_peek(s, s->buffer_record, 13) == 1) return false;
        end->index = hit.vertex ? hit.index - 1 : hit.index;
    } else {
        return false;
    }
    end->record = s->buffer_record;
    end->identity = ws_peek(s, end->record, 0);
    *x = num_round(*x);
    *y = num_round(*y);
    return true;
}

// The net an end starts with: a pad of a component or flat pack its schematic net (with the
// voltage of a supply), a track or plane its voltage; the join takes the rest from the copper.
void end_net(TrackEnd* end) {
    WordStore* s = store();
    const int type = pcb_id_type(end->identity);
    if (type == PCB_COMPONENT || type == PCB_FLAT_PACK) {
        pcmd_schematic_net_of_pad(end->record, end->index, &end->label);
        int32_t volts = 0;
        if (pcmd_supply_voltage(end->label.c_str(), &volts)) {
            end->voltage_flag = 1;
            end->voltage = volts;
        }
    } else if (type == PCB_TRACK || type == PCB_PLANE) {
        end->voltage_flag = ws_peek(s, end->record, 14) & 1;
        end->voltage = ws_peek(s, end->record, 15);
    }
}

// The free connection word a pad end takes, the next free one when `taken` holds the first on the
// same pad; -1 when none is left.
int32_t pad_slot(const TrackEnd& end, const TrackEnd* taken) {
    WordStore* s = store();
    int32_t first = 0;
    const int32_t count = pcb_pad_connection_words(pcb_id_type(end.identity), static_cast<int16_t>(ws_peek(s, end.record, 6)),
                                                   ws_peek(s, end.record, 11), end.index, &first);
    const int32_t span = pcb_element_records(s, end.record) * WS_RECORD_WORDS;
    for (int32_t i = 0; i < count && first + i < span; ++i) {
        if (ws_peek(s, end.record, first + i) != 0) continue;
        if (taken && taken->record == end.record && taken->index == end.index && taken->slot == i) continue;
        return i;
    }
    return -1;
}

// What one copy of a track series did.
enum CopyStep : int {
    COPY_MADE = 0,       // stored and joined; the series may go on
    COPY_LAST = 1,       // stored and joined; its end is free, so the series ends
    COPY_FAILED = 2,     // nothing stored (message shown): back to picking a track
    COPY_REFUSED = 3,    // the join was refused and the copy taken away: the command ends
};

// One track copy of the source with its start on `start` at the contact point (ox, oy).
CopyStep copy_track(int32_t source, int end_type, TrackEnd start, int32_t ox, int32_t oy, int32_t n,
                    const int32_t* rx, const int32_t* ry) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    end_net(&start);
    int32_t box[4];
    if (pcmd_shift_copy_vertices(PCB_TRACK, n, ox, oy, box, rx, ry)) {
        pui_message("\nNo room for TRACK.", 0);
        return COPY_FAILED;
    }
    TrackEnd end{};
    bool last = end_type == 0;
    if (!last) {
        double x = e.vertex_x[n], y = e.vertex_y[n];
        if (contact_of_type(end_type, e.vertex_x[n], e.vertex_y[n], &end, &x, &y)) end_net(&end);
        else last = true;
    }
    if (last) end = TrackEnd{};
    for (TrackEnd* t : {&start, &end}) {
        if (!t->record || !pcb_is_pad_type(pcb_id_type(t->identity))) continue;
        t->slot = pad_slot(*t, t == &end ? &start : nullptr);
        if (t->slot < 0) {
            pui_message("\nSorry, no more connections to that pad", 0);
            return COPY_FAILED;
        }
    }
    const ElementId id = pcb_new_element_id(s, PCB_TRACK, &e.highest[PCB_TRACK]);
    if (!id) return COPY_FAILED;
    auto slot_of = [](const TrackEnd& t) { return t.record && pcb_is_pad_type(pcb_id_type(t.identity)) ? t.slot : 0; };
    pcmd_clear_buffer();
    const int32_t words[][2] = {{0, id},
                                {2, box[0]},
                                {3, box[1]},
                                {4, box[2]},
                                {5, box[3]},
                                {6, start.record},
                                {7, end.record},
                                {8, start.identity},
                                {9, end.identity},
                                {10, e.work_layer},
                                {11, n},
                                {12, start.index},
                                {13, end.index},
                                {14, ws_peek(s, source, 14)},
                                {15, ws_peek(s, source, 15)},
                                {16, ws_peek(s, source, 16)},
                                {17, ws_peek(s, source, 17)},
                                {18, slot_of(start)},
                                {19, slot_of(end)}};
    for (const auto& [word, value] : words) pcmd_buffer_word(word) = value;
    if (!pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) {
        pui_message("\nToo many bends in Track.", 0);
        return COPY_FAILED;
    }
    const int32_t record = s->buffer_record;
    if (!pcmd_join_track_ends(record, &start, &end)) {
        ws_read_record(s, record);
        pcmd_erase_element(PCMD_ERASE);
        e.refused = true;
        return COPY_REFUSED;
    }
    return last ? COPY_LAST : COPY_MADE;
}

// The working layer takes a copied track: copper, and no voltage layer.
bool track_layer_allowed() {
    const int layer = pcb_editor().work_layer;
    if (layer >= LAYER_SC) {
        pui_message("\nCommand disabled while Silk screen layer selected", 0);
        return false;
    }
    VoltageLayerTable v;
    pcb_read_voltage_table(store(), &v);
    if (layer >= LAYER_C && layer <= LAYER_NC && v.flag[layer]) {
        pui_message("\nCommand disabled while Voltage layer selected", 0);
        return false;
    }
    return pgeo_check_layer_active() != 0;
}

// Shows the item's prompt and picks the line element of a type (a track or a plane) to copy: its
// record, 0 after "\nYou missed.", or -1 when the command ends (a menu pick, ended input). The
// picked point goes to (*px, *py).
int32_t pick_source(int type, double* px, double* py) {
    pcmd_show_prompt();
    if (!pcmd_next_pick(px, py)) return -1;
    double x = *px, y = *py;
    if (!pcmd_pick_line_element(type, 0, *px, *py, &x, &y, PCB_SCOPE_ACTIVE)) {
        pui_message("\nYou missed.", 0);
        return 0;
    }
    return store()->buffer_record;
}

}  // namespace

int pcmd_supply_voltage(const char* label, int32_t* volts) {
    const int32_t v = pchk_supply_voltage(label ? label : "");
    if (v == PCMD_NO_VOLTAGE) return 0;
    *volts = v;
    return 1;
}

int pcmd_shift_copy_vertices(int type, int32_t n, int32_t ox, int32_t oy, int32_t box[4], const int32_t* rx,
                             const int32_t* ry) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s || n < 0 || n >= PCMD_COPY_VERTICES) return 1;
    if (type == PCB_PLANE && ws_buffer_word(s, 12) > 0) return 1;
    box[0] = box[1] = INT32_MAX;
    box[2] = box[3] = INT32_MIN;
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t x = rx[i] + ox, y = ry[i] + oy;
        e.vertex_x[i] = x;
        e.vertex_y[i] = y;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    e.vertex_count = n + 1;
    return (box[0] > 0 && box[1] > 0 && box[2] < e.board_width && box[3] < e.board_height) ? 0 : 1;
}

PcmdPlaneCopy pcmd_store_plane_copy(int32_t owner, int32_t owner_identity, int type, int32_t n, int32_t ox,
                                    int32_t oy, int layer, int32_t box[4], const int32_t* rx, const int32_t* ry) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return PCMD_PLANE_NO_ROOM;
    if (pcmd_shift_copy_vertices(type, n, ox, oy, box, rx, ry)) {
        pui_message("\nNo room for Ground Plane", 0);
        return PCMD_PLANE_NO_ROOM;
    }
    // The source's label is written anew: a long text must not be shared with the source.
    const std::string label = ws_text_field(s, s->buffer_record, 20, 8);
    const ElementId id = pcb_new_element_id(s, PCB_PLANE, &e.highest[PCB_PLANE]);
    if (!id) {
        e.refused = true;
        return PCMD_PLANE_REFUSED;
    }
    const int32_t words[][2] = {{0, id},
                                {2, box[0]},
                                {3, box[1]},
                                {4, box[2]},
                                {5, box[3]},
                                {10, layer},
                                {11, (ws_buffer_word(s, 11) & ~0xFF) | n},
                                {24, owner},
                                {25, owner ? owner_identity : 0},
                                {26, owner ? ws_peek(s, owner, 26) : 0},
                                {29, 0},
                                {30, 0}};
    for (const auto& [word, value] : words) ws_buffer_word(s, word) = value;
    for (int k = 20; k < 24; ++k) ws_buffer_word(s, k) = 0;
    ws_set_buffer_text(s, 21, label.c_str(), 8);
    if (!pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) {
        pui_message("\nToo many bends in Ground Plane.", 0);
        e.refused = true;
        return PCMD_PLANE_REFUSED;
    }
    if (owner) pcmd_put(s, owner, 26, s->buffer_record);
    return PCMD_PLANE_STORED;
}

// ---- CONNECTION Copy and &Step -------------------------------------------------------------------

void pcmd_copy_net() {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s || !track_layer_allowed()) return;
    const bool stepping_command = pui_current_code() == kTrackStep;
    int32_t rx[PCMD_COPY_VERTICES], ry[PCMD_COPY_VERTICES];
    for (;;) {
        double px = 0, py = 0;
        const int32_t source = pick_source(PCB_TRACK, &px, &py);
        if (source < 0) return;
        if (source == 0) continue;
        if (ws_peek(s, source, 10) >= LAYER_SC) {
            pui_message("\nSorry, not a track. It's a line in silk screen layer", 0);
            continue;
        }
        pui_message(text_format("\nNetwork: %s", ws_text_field(s, source, 20, 8).c_str()).c_str(), 0);
        const int start_type = pcb_id_type(std::abs(ws_peek(s, source, 8)));
        const int end_type = ws_peek(s, source, 9) == 0 ? 0 : pcb_id_type(std::abs(ws_peek(s, source, 9)));
        if (ws_peek(s, source, 8) == 0 || start_type == 0) continue;
        PcbPoint first{};
        const int32_t n = relative_vertices(source, rx, ry, &first);
        if (n < 1) continue;
        int32_t prev_x = first.x, prev_y = first.y, step_x = 0, step_y = 0, count = 0;
        mark(prev_x, prev_y);
        bool stepping = false;
        for (;;) {
            TrackEnd start{};
            double cx = 0, cy = 0;
            if (!stepping) {
                pui_message("\nDigitise the contact point for the new network", 0);
                if (!pcmd_next_pick(&px, &py)) return;
                if (!contact_of_type(start_type, px, py, &start, &cx, &cy)) break;
                step_x = static_cast<int32_t>(cx) - prev_x;
                step_y = static_cast<int32_t>(cy) - prev_y;
            } else if (!contact_of_type(start_type, prev_x + step_x, prev_y + step_y, &start, &cx, &cy)) {
                break;
            }
            const CopyStep made = copy_track(source, end_type, start, static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                                             n, rx, ry);
            if (made == COPY_REFUSED) return;
            if (made == COPY_FAILED) break;
            prev_x = static_cast<int32_t>(cx);
            prev_y = static_cast<int32_t>(cy);
            mark(prev_x, prev_y);
            if (count > 0) {
                --count;
            } else if (stepping_command) {
                if (!ask_copies(&count)) return;
                stepping = true;
            }
            if (made == COPY_LAST || (stepping_command && count == 0)) break;
        }
        if (e.abort) return;
    }
}

// ---- GROUND PLANE Copy and &Step -----------------------------------------------------------------

namespace {

// The position of the copies of one plane series: digitised for the first copy (snapped, whole
// mils; the step is the point minus the picked point), the previous one plus the step after.
struct PlaneSeries {
    int32_t picked_x, picked_y;
    int32_t at_x, at_y;
    int32_t step_x = 0, step_y = 0;
    int32_t count = 0;
    bool stepping = false;
    // The next position; `pass_menu` hands a menu pick to the command loop. False ends the command.
    bool advance(const char* prompt, bool pass_menu) {
        if (stepping) {
            at_x += step_x;
            at_y += step_y;
            return true;
        }
        pui_message(prompt, 0);
        for (;;) {
            const EditorInput in = editor_next_input(-1, 0, 0);
            // A menu pick ends the copying; only a caller that owns the command hands it on.
            if (in.kind == EDITOR_INPUT_MENU && !pass_menu) return false;
            if (editor_input_ends_command(in)) return false;
            double px = in.x, py = in.y;
            if (in.view != PCB_VIEW_DRAWING) {
                gk_bell(1);
                continue;
            }
            pcb_snap_to_grid(&px, &py);
            at_x = num_round_to_long(px);
            at_y = num_round_to_long(py);
            step_x = at_x - picked_x;
            step_y = at_y - picked_y;
            return true;
        }
    }
};

// The layer a plane is copied to: its own, or one typed after "Copy to another layer". -1 ends.
int plane_layer(int own) {
    EditorState& e = pcb_editor();
    if (!pui_ask_yes_no_here("Copy to another layer")) return (e.abort || e.quit) ? -1 : own;
    VoltageLayerTable v;
    pcb_read_voltage_table(store(), &v);
    for (;;) {
        char answer[16];
        const int length = pui_prompt_line(answer, sizeof answer, "C, N or layer No. : ", TEXT_TRIM_BOTH);
        if (e.abort) return -1;
        if (length == 0) return own;
        const int layer = pcb_parse_layer_letter(answer);
        if (e.quit) return -1;
        // Planes lie on copper; a voltage layer is a plane already.
        if (layer >= LAYER_C && layer <= LAYER_NC && !v.flag[layer]) return layer;
        pui_message("\nIllegal layer", 0);
    }
}

// The holes of a plane in the order of its hole chain.
std::vector<int32_t> holes_of(int32_t plane) {
    const PcmdChain c;
    std::vector<int32_t> out;
    PcbGroupWalk walk;
    pcb_group_walk_begin(&walk, c.s, plane);
    for (int32_t h = pcb_group_walk_next(&walk, plane); h > 0; h = pcb_group_walk_next(&walk, h)) {
        if (c.type(h) != PCB_PLANE || c.word(h, 24) != plane) break;
        out.push_back(h);
    }
    return out;
}

// The copy count of a series after a copy: one less, or asked for "&Step". False ends the command.
bool next_count(bool stepping_command, bool* stepping, int32_t* count) {
    if (*count > 0) {
        --*count;
        return true;
    }
    if (!stepping_command) return true;
    if (!ask_copies(count)) return false;
    *stepping = true;
    return true;
}

}  // namespace

void pcmd_copy_plane() {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return;
    const bool stepping_command = pui_current_code() == kPlaneStep;
    int32_t rx[PCMD_COPY_VERTICES], ry[PCMD_COPY_VERTICES];
    for (;;) {
        double px = 0, py = 0;
        const int32_t source = pick_source(PCB_PLANE, &px, &py);
        if (source < 0) return;
        if (source == 0) continue;
        PcbPoint first{};
        const int32_t n = relative_vertices(source, rx, ry, &first);
        if (n < 1) continue;
        const int32_t picked_x = num_round_to_long(px), picked_y = num_round_to_long(py);
        const int32_t grab_x = picked_x - first.x, grab_y = picked_y - first.y;
        PlaneSeries series{picked_x, picked_y, picked_x, picked_y};
        int32_t box[4];
        if (ws_peek(s, source, 24) > 0) {
            // A hole: copies within its own plane, on its own layer.
            const int32_t owner = ws_peek(s, source, 24), owner_id = ws_peek(s, source, 25);
            const int layer = ws_peek(s, source, 10);
            for (;;) {
                if (!series.advance("Digitise new position of hole.\n", true)) return;
                ws_read_record(s, source);
                const PcmdPlaneCopy made = pcmd_store_plane_copy(owner, owner_id, PCB_PLANE, n, series.at_x - grab_x,
                                                                 series.at_y - grab_y, layer, box, rx, ry);
                if (!next_count(stepping_command, &series.stepping, &series.count)) return;
                if (made != PCMD_PLANE_STORED || (stepping_command && series.count == 0)) break;
            }
            continue;
        }
        const int layer = plane_layer(ws_peek(s, source, 10));
        if (layer < 0) return;
        for (;;) {
            if (!series.advance("Digitise new position of Ground Plane.\n", false)) return;
            char answer[64];
            pui_prompt_line(answer, sizeof answer, "\nLabel = ", TEXT_TRIM_BOTH);
            if (e.abort) return;
            text_upper(answer);
            const int32_t ox = series.at_x - grab_x, oy = series.at_y - grab_y;
            ws_read_record(s, source);
            if (pcmd_store_plane_copy(0, 0, PCB_PLANE, n, ox, oy, layer, box, rx, ry) != PCMD_PLANE_STORED) break;
            const int32_t plane = s->buffer_record, plane_id = ws_peek(s, plane, 0);
            ws_put_text(s, plane, 20, answer, 8);
            bool failed = false;
            for (int32_t h : holes_of(source)) {
                // The hole keeps its place within the plane: its vertices relative to the plane's vertex 0.
                PcbPoint hole_first{};
                int32_t hx[PCMD_COPY_VERTICES], hy[PCMD_COPY_VERTICES];
                const int32_t hn = relative_vertices(h, hx, hy, &hole_first);
                if (hn < 1) continue;
                for (int32_t i = 0; i <= hn; ++i) {
                    hx[i] += hole_first.x - first.x;
                    hy[i] += hole_first.y - first.y;
                }
                ws_read_record(s, h);
                if (pcmd_store_plane_copy(plane, plane_id, PCB_PLANE, hn, ox, oy, layer, box, hx, hy) !=
                    PCMD_PLANE_STORED) {
                    failed = true;
                    break;
                }
                ws_put_text(s, s->buffer_record, 20, answer, 8);
            }
            if (ws_peek(s, source, 28)) pcb_redraw(source, 1, 0, 0, PCB_COLOUR_BY_LAYER);
            if (!next_count(stepping_command, &series.stepping, &series.count)) return;
            if (failed || !series.stepping || series.count == 0) break;
        }
    }
}
