// The plane outline commands: Make, Hole, Slot, Round corner and BLOCK-set.
#include "pcb/commands/pplane.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "graphics/editor/menu.h"
#include "pcb/board/board.h"
#include "pcb/commands/pdigit.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

namespace {

// The command codes pui_current_code reports for BLOCK-set, Make, Hole, Round corner and Slot.
constexpr int kBlockSet = 336, kMake = 401, kHole = 408, kRound = 410, kSlot = 416;

WordStore* store() { return pcb_editor().work_store; }
// A reference into the element buffer, so assignments build the element that store_plane inserts.
int32_t& buf(int word) { return pcmd_buffer_word(word); }

// Picks a plane (or hole) on the board: its record, with the hit in *hit; 0 after a menu pick or
// ended input (*ended set).
int32_t pick_plane(PcbLineHit* hit, bool* ended) {
    double x = 0, y = 0;
    *ended = false;
    // Only a plane hit or an ending input leaves the loop; a pick that misses prints a message and
    // waits for another.
    while (pcmd_next_pick(&x, &y)) {
        double px = 0, py = 0;
        // On a hit the picked element has been read into the store's buffer, so buffer_record
        // names it.
        if (pcmd_pick_line_element(PCB_PLANE, 0, x, y, &px, &py, PCB_SCOPE_ACTIVE, hit)) return store()->buffer_record;
        pui_message("\nYou missed.", 0);
    }
    *ended = true;
    return 0;
}

// The closing of a digitised outline: first vertex repeated, corners checked, points cleaned.
void close_outline() {
    EditorState& e = pcb_editor();
    int n = e.vertex_count;
    // The first vertex is repeated only when the last differs, written at index n, one past the
    // digitised points.
    if (n > 0 && (e.vertex_x[n - 1] != e.vertex_x[0] || e.vertex_y[n - 1] != e.vertex_y[0])) {
        e.vertex_x[n] = e.vertex_x[0];
        e.vertex_y[n] = e.vertex_y[0];
        ++n;
    }
    // Corners are checked only with snap on and a positive grid pitch; simplification always runs
    // and may lower n.
    if (e.defaults.snap && e.defaults.grid_pitch > 0) pgeo_check_outline_corners(e.vertex_x, e.vertex_y, &n);
    pgeo_simplify_vertices(e.vertex_x, e.vertex_y, &n);
    e.vertex_count = n;
}

// Asks the radius and rounds vertex i of the vertex buffer's closed outline. 1 when rounded.
bool ask_and_round(int i) {
    EditorState& e = pcb_editor();
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "\nRadius %s = ", pui_unit_text());
    double radius = 0;
    // A cancelled edit leaves the outline untouched; the radius is kept within
    // PCMD_RADIUS_MIN..PCMD_RADIUS_MAX.
    if (!pui_edit_value(&radius, PCMD_RADIUS_MIN, PCMD_RADIUS_MAX, prompt)) return false;
    int n = e.vertex_count;
    // The count goes by pointer because rounding can change it; vertex_count takes it only when
    // the result is PCMD_ROUNDED, and any other failure but a too big radius returns quietly.
    const int result = pcmd_round_outline_vertex(e.vertex_x, e.vertex_y, &n, i, radius);
    if (result == PCMD_ROUND_TOO_BIG) {
        pui_message("\nCan't do it, too big radius", 0);
        return false;
    }
    if (result != PCMD_ROUNDED) return false;
    e.vertex_count = n;
    return true;
}

// The vertex of the buffer's outline nearest a pick within the pick window, or -1.
int vertex_at(double x, double y) {
    const EditorState& e = pcb_editor();
    std::vector<PcbPoint> pts;
    for (int k = 0; k < e.vertex_count; ++k) pts.push_back({e.vertex_x[k], e.vertex_y[k]});
    PcbLineHit hit{};
    // Twice the space tolerance, but never under 20: a tolerance of 5 gives 20, one of 15 gives
    // 30.
    const double window = std::max<int32_t>(2 * e.defaults.space_tolerance, 20);
    if (!pcb_measure_polyline(pts.data(), static_cast<int32_t>(pts.size()), x, y, window, &hit) || !hit.vertex)
        return -1;
    // The hit index runs one ahead of the vertex arrays, so a hit index of 3 is vertex 2.
    return static_cast<int>(hit.index) - 1;
}

// Bounding box words 2-5 of the buffer from the vertex buffer.
void box_from_vertices() {
    const EditorState& e = pcb_editor();
    // With no vertices the box stays {9999999, 9999999, 0, 0}.
    int32_t b[4] = {9999999, 9999999, 0, 0};
    for (int k = 0; k < e.vertex_count; ++k) {
        // x is taken as its absolute value because round_corner carries a marked vertex with a
        // negated x; the box uses the true position.
        const int32_t x = std::abs(e.vertex_x[k]), y = e.vertex_y[k];
        b[0] = std::min(b[0], x);
        b[1] = std::min(b[1], y);
        b[2] = std::max(b[2], x);
        b[3] = std::max(b[3], y);
    }
    for (int k = 0; k < 4; ++k) buf(2 + k) = b[k];
}

// Stores the element of the buffer with the vertex buffer; its record, or 0 with the message.
int32_t store_plane() {
    // Any failed insert is reported as too many bends and gives 0, which callers use to recompute
    // the highest plane number.
    if (!pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) {
        pui_message("\nToo many bends in Ground Plane.", 0);
        return 0;
    }
    return store()->buffer_record;
}

// Make, BLOCK-set and Hole share this path: Hole first picks a plane, then all digitise a closed
// outline, may round one vertex, ask about the fill, build the buffer and store it.
void make_or_hole(int code) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    int32_t plane = 0;
    if (code == kHole) {
        PcbLineHit hit{};
        bool ended = false;
        plane = pick_plane(&hit, &ended);
        if (!plane) return;
        // A hole picked stands for the plane it belongs to.
        if (ws_peek(s, plane, 24) > 0 && pcb_id_type(ws_peek(s, ws_peek(s, plane, 24), 0)) == PCB_PLANE)
            plane = ws_peek(s, plane, 24);
        pui_message("\nDigitise hole", 0);
    }
    e.vertex_count = 0;
    const PcmdDigitise how = pcmd_digitise_vertices(PCMD_OUTLINE, 0, nullptr);
    pcmd_clear_rubber();
    pgeo_clear_markers(e.markers);
    // Only a closed digitise of at least four vertices goes on; a quit also ends here.
    if (how != PCMD_DIGITISE_CLOSED || e.vertex_count < 4 || e.quit) return;
    close_outline();
    bool rounded = false;
    if (pui_ask_yes_no_here("Radius")) {
        pui_message("\nDigitise the vertex to be rounded", 0);
        double x = 0, y = 0;
        // An ended pick abandons the command before anything is stored; a missed vertex below only
        // prints, and the outline goes on unrounded.
        if (!pcmd_next_pick(&x, &y)) return;
        const int i = vertex_at(x, y);
        if (i < 0)
            pui_message("\nYou missed.", 0);
        else
            rounded = ask_and_round(i);
    }
    // An ended input answered neither question: nothing is stored.
    if (e.quit || e.abort) return;
    const int fill = pui_ask_yes_no_here(code == kBlockSet ? "Block inside the area" : "Fill inside bounary");
    // The count is checked again because closing, simplifying and rounding can change it.
    if (e.quit || e.abort || e.vertex_count <= 3) return;

    pcmd_clear_buffer();
    // The new identity comes from the highest plane number; 0 means no identity could be had and
    // nothing is stored.
    buf(0) = pcb_new_element_id(s, PCB_PLANE, &e.highest[PCB_PLANE]);
    if (!buf(0)) return;
    box_from_vertices();
    // Word 11 is one less than the stored vertices, as the last repeats the first: a square stored
    // with 5 vertices gives 4.
    buf(11) = e.vertex_count - 1;
    buf(19) = rounded ? 1 : 0;
    std::string label;
    // A hole copies the plane's layer and words 12-15, links words 24 and 25 to the plane's record
    // and identity, takes the plane's word 26 as its own, and takes the plane's label.
    if (plane) {
        buf(10) = ws_peek(s, plane, 10);
        for (int k : {12, 13, 14, 15}) buf(k) = ws_peek(s, plane, k);
        buf(24) = plane;
        buf(25) = ws_peek(s, plane, 0);
        buf(26) = ws_peek(s, plane, 26);
        label = ws_text_field(s, plane, 20, 8);
    } else {
        buf(10) = e.work_layer;
        // Word 12 is 0 for a filled plane and 1 otherwise; word 13 is 1 only for BLOCK-set.
        buf(12) = fill ? 0 : 1;
        buf(13) = code == kBlockSet ? 1 : 0;
    }
    const int32_t r = store_plane();
    if (!r) {
        // Recomputing the highest number from the store gives back the number taken for the failed
        // element.
        e.highest[PCB_PLANE] = pcb_highest_number(s, PCB_PLANE);
        return;
    }
    if (plane) {
        // The plane's word 26 now names the new hole, which already holds the old word 26, so the
        // hole joins the front of the chain.
        pcmd_put(s, plane, 26, r);
        if (!label.empty()) ws_put_text(s, r, 20, label.c_str(), 8);
        return;
    }
    // A label is asked only on layers below 8; it is uppercased and stored in up to 8 characters.
    if (e.work_layer < 8) {
        char answer[64];
        if (pui_prompt_line(answer, sizeof answer, "\nLabel = ", TEXT_TRIM_BOTH) > 0) {
            for (char* c = answer; *c; ++c) *c = ascii_upper(*c);
            ws_put_text(s, r, 20, answer, 8);
        }
    }
}

// Every reference to the element at `from` (identity from_id) now names `to` (identity to_id):
// hole links of planes, track ends and pad connection words.
void repoint(int32_t from, int32_t from_id, int32_t to, int32_t to_id) {
    // Planes keep a hole's parent in words 24-25 and the chain link in word 26; tracks keep end
    // records in words 6-7 and end identities in words 8-9, where a negated identity keeps its
    // sign.
    WordStore* s = store();
    const PcmdChain c;
    for (int32_t r : c.starts) {
        // The old and new elements themselves are left as they are.
        if (r == from || r == to) continue;
        const int type = c.type(r);
        if (type == PCB_PLANE) {
            if (c.word(r, 24) == from) {
                pcmd_put(s, r, 24, to);
                pcmd_put(s, r, 25, to_id);
            }
            if (c.word(r, 26) == from) pcmd_put(s, r, 26, to);
        } else if (type == PCB_TRACK) {
            for (int end = 0; end < 2; ++end) {
                if (c.word(r, 6 + end) != from) continue;
                pcmd_put(s, r, 6 + end, to);
                const int32_t id = c.word(r, 8 + end);
                if (id == from_id) pcmd_put(s, r, 8 + end, to_id);
                if (id == -from_id) pcmd_put(s, r, 8 + end, -to_id);
            }
        } else if (pcb_is_pad_type(type)) {
            for (const PcmdConnection& k : pcmd_connections(c, r))
                if (c.word(r, k.word) == from) pcmd_put(s, r, k.word, to);
        }
    }
}

void round_corner() {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    PcbLineHit hit{};
    bool ended = false;
    int32_t old = 0;
    // Picks repeat until one lands on a vertex; an ended input or a menu pick ends the command.
    for (;;) {
        old = pick_plane(&hit, &ended);
        if (!old) return;
        if (hit.vertex) break;
        pui_message("\nYou missed.", 0);
    }
    PcbElementView v;
    pcb_element_view(s, old, &v);
    // At most PCMD_ARC_TABLE_LIMIT vertices are copied, a marked one with a negated x.
    const int32_t count = std::min<int32_t>(pcb_vertex_count(v), PCMD_ARC_TABLE_LIMIT);
    for (int32_t k = 0; k < count; ++k) {
        const PcbPoint p = pcb_vertex(s, v, k);
        e.vertex_x[k] = pcb_vertex_marked(s, v, k) ? -p.x : p.x;
        e.vertex_y[k] = p.y;
    }
    e.vertex_count = count;
    if (!ask_and_round(static_cast<int>(hit.index) - 1) || e.quit) return;

    // The new element takes every word of the old one but its identity, box, size and the flag.
    const std::string label = ws_text_field(s, old, 20, 8);
    const int32_t old_id = ws_peek(s, old, 0);
    pcmd_clear_buffer();
    // Words 20-23 hold the label field, which is left clear here and written after the store.
    for (int k = 1; k < WS_RECORD_WORDS; ++k)
        if (k < 20 || k > 23) buf(k) = ws_peek(s, old, k);
    buf(1) = 0;
    const int32_t new_id = pcb_new_element_id(s, PCB_PLANE, &e.highest[PCB_PLANE]);
    if (!new_id) return;
    buf(0) = new_id;
    box_from_vertices();
    buf(11) = e.vertex_count - 1;
    buf(19) = 1;
    const int32_t r = store_plane();
    if (!r) {
        e.highest[PCB_PLANE] = pcb_highest_number(s, PCB_PLANE);
        return;
    }
    if (!label.empty()) ws_put_text(s, r, 20, label.c_str(), 8);
    // References move to the new element before the old one is erased, so nothing is left naming
    // the erased record.
    repoint(old, old_id, r, new_id);
    // The old record is read back into the buffer because pcmd_erase_element erases the buffer's
    // element.
    ws_read_record(s, old);
    pcmd_erase_element(PCMD_ERASE);
    pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BY_LAYER);
}

}  // namespace

void pcmd_plane_outline() {
    EditorState& e = pcb_editor();
    const int code = pui_current_code();
    // The plane layer is checked first, and Slot is refused with a message; Round corner runs
    // without the rip-up display, which brackets Make, BLOCK-set and Hole.
    if (!pgeo_check_command_layer(PCB_PLANE)) return;
    if (code == kSlot) {
        pui_message("\nThis command is not yet implemented", 0);
        return;
    }
    pcmd_show_prompt();
    e.quit = false;
    if (code == kRound) {
        round_corner();
        return;
    }
    pcmd_show_rip_up();
    make_or_hole(code);
    pcmd_remove_rip_up();
}
