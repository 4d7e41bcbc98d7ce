// Pad groups: storing a group and its members at the store's end, building one from a
// footprint, positioning and placing it.
#include "pcb/commands/pgroup.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/num.h"
#include "base/text.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pmove.h"

namespace {

// The current work store; it can be null, and most functions below return early when it is.
WordStore* store() { return pcb_editor().work_store; }

// One word of the shared record buffer that the element being built is assembled in.
int32_t& buf(int word) { return pcmd_buffer_word(word); }
void clear_buffer() { pcmd_clear_buffer(); }

// Grows box to cover by. For example, {0,0,10,10} widened by {5,-2,20,8} gives {0,-2,20,10}.
void widen(int32_t box[4], const int32_t by[4]) {
    box[0] = std::min(box[0], by[0]);
    box[1] = std::min(box[1], by[1]);
    box[2] = std::max(box[2], by[2]);
    box[3] = std::max(box[3], by[3]);
}

// Swaps coordinates so that [0],[1] is the low corner and [2],[3] the high one.
void order(int32_t b[4]) {
    if (b[0] > b[2]) std::swap(b[0], b[2]);
    if (b[1] > b[3]) std::swap(b[1], b[3]);
}

// A local box turned by q quarter turns (corners ordered).
void turn_box(int32_t b[4], int q) {
    // Both corners are turned, then reordered, since a turn can swap which corner is the low one.
    int32_t ax, ay, bx, by;
    pcb_turn_quadrant(b[0], b[1], q, &ax, &ay);
    pcb_turn_quadrant(b[2], b[3], q, &bx, &by);
    b[0] = ax;
    b[1] = ay;
    b[2] = bx;
    b[3] = by;
    order(b);
}

}  // namespace

// The box is taken from buffer words 2..5 before storing. The outline points go in as continuation
// words after one record's worth of words. previous starts at the group itself, so the first
// member is linked from the group's word 26. Returns the record number, which callers treat as
// failure when it is 0.
int32_t pcmd_store_group(PcmdGroupStore* g, const std::vector<int32_t>& points) {
    WordStore* s = store();
    if (!s) return 0;
    for (int k = 0; k < 4; ++k) g->box[k] = buf(2 + k);
    const int32_t record = pcb_store_element(s, WS_RECORD_WORDS + static_cast<int32_t>(points.size()), PCB_STORE_AT_END,
                                             nullptr, points.data(), static_cast<int32_t>(points.size()));
    g->group = record;
    g->previous = record;
    g->members = 0;
    g->pads = 0;
    return record;
}

int32_t pcmd_store_member(PcmdGroupStore* g, int32_t size_words, const std::vector<int32_t>& continuation) {
    WordStore* s = store();
    if (!s || !g->group) return 0;
    buf(26) = 0;
    int32_t box[4] = {buf(2), buf(3), buf(4), buf(5)};
    const int32_t pads = buf(11);
    // The continuation words begin at word 32; the connection words of a row's first pad lie in
    // the first record and were set in the buffer.
    const int32_t record = pcb_store_element(s, size_words, PCB_STORE_AT_END, nullptr, continuation.data(),
                                             static_cast<int32_t>(continuation.size()));
    if (!record) return 0;
    // Links the new record from the previous member's (or the group's) word 26, extending the
    // chain.
    ws_seek(s, g->previous, 26);
    ws_put_word(s, record);
    ws_read_record(s, record);
    g->previous = record;
    ++g->members;
    g->pads += pads;
    // The group box grows by each member's box, and the pad total by its pad count.
    widen(g->box, box);
    return record;
}

// Clears buffer words 6 onward and writes the box, translated by (cx, cy), into words 2..5 and
// 14..17. It also stores the negated first pad number, the group's word 0, the group record and
// the translated reference point. Callers then overwrite the words they need. Example: local box
// {-10,-5,10,5} at (1000,2000) becomes {990,1995,1010,2005}.
void pcmd_offset_member(const PcmdGroupStore* g, int32_t cx, int32_t cy, const int32_t local_box[4], int32_t ref_x,
                        int32_t ref_y, int32_t first_pad) {
    WordStore* s = store();
    for (int w = 6; w < WS_RECORD_WORDS; ++w) buf(w) = 0;
    const int32_t box[4] = {local_box[0] + cx, local_box[1] + cy, local_box[2] + cx, local_box[3] + cy};
    for (int k = 0; k < 4; ++k) {
        buf(2 + k) = box[k];
        buf(14 + k) = box[k];
    }
    buf(6) = -first_pad;
    buf(7) = ws_peek(s, g->group, 0);
    buf(8) = g->group;
    buf(12) = ref_x + cx;
    buf(13) = ref_y + cy;
}

// Run once, after every member is stored. It replaces the outline box written at the start with
// the accumulated box, and writes the pad total to word 9, the member count to word 19 and the end
// record to word 28.
void pcmd_finish_group(const PcmdGroupStore* g) {
    WordStore* s = store();
    if (!s || !g->group) return;
    ws_seek(s, g->group, 2);
    for (int k = 0; k < 4; ++k) ws_put_word(s, g->box[k]);
    ws_seek(s, g->group, 9);
    ws_put_word(s, g->pads);
    ws_seek(s, g->group, 19);
    ws_put_word(s, g->members);
    ws_seek(s, g->group, 28);
    ws_put_word(s, pcb_end_record(s));
}

// Zeroes every record from group to the end record. A group of 1 or less, or one past the end, is
// ignored. The highest numbers of the three element kinds are then counted again from the store,
// so numbers handed to the zeroed elements can be reused.
void pcmd_abandon_group(int32_t group) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s || group <= 1) return;
    const int32_t end = pcb_end_record(s);
    if (group > end) return;
    ws_seek(s, group, 0);
    pcb_put_zero_words(s, (end - group + 1) * WS_RECORD_WORDS);
    pcb_forget_chain_end(s);
    for (int t : {PCB_COMPONENT, PCB_PAD_GROUP, PCB_FLAT_PACK}) e.highest[t] = pcb_highest_number(s, t);
}

// Stretches only the outline's x coordinates about cx by adjusted/library, keeping the negative
// sign that marks pen-up points. For example, cx 1000, x 1100, library 100, adjusted 150 gives
// 1150. The point count (word 11 + 1) is limited to what fits at two words per point in the
// continuation records. Results are clamped to ±32767.
void pcmd_stretch_group_outline(int32_t record, int32_t cx, int32_t library, int32_t adjusted) {
    WordStore* s = store();
    if (!s || library == 0 || library == adjusted) return;
    const int32_t points = ws_peek(s, record, 11) + 1;
    const int32_t room = (pcb_element_records(s, record) - 1) * WS_RECORD_WORDS / 2;
    const double ratio = static_cast<double>(adjusted) / library;
    for (int32_t i = 0; i < std::min(points, room); ++i) {
        const int32_t word = WS_RECORD_WORDS + 2 * i;
        const int32_t stored = ws_peek(s, record, word);
        const int32_t x = stored < 0 ? -stored : stored;
        const int32_t nx = std::clamp(num_round_to_long((x - cx) * ratio + cx), -32767, 32767);
        ws_seek(s, record, word);
        ws_put_word(s, stored < 0 ? -nx : nx);
    }
}

namespace {

// Builds the group of a footprint at the store's end around (cx, cy); 0 when the store refused.
int32_t build_group(const Footprint& fp, int32_t cx, int32_t cy, const char* type_name, int outline_layer) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    // The low bit of the working layer, used as the side of SMD and polygon members.
    const int side = e.work_layer & 1;
    // For outline layer 15, the outline and polygon pads are mirrored in x about cx.
    const int32_t mirror_outline = outline_layer == 15 ? -1 : 1;
    // The outline, translated; the box over it.
    std::vector<int32_t> points;
    // Starts inverted, so the first point sets the box.
    int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const FpPoint& p : fp.outline) {
        const int32_t x = mirror_outline * p.x + cx, y = p.y + cy;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
        // A pen-up point is stored with its x negated; pcmd_stretch_group_outline and the box
        // recomputation below rely on that.
        points.push_back(p.pen_up ? -x : x);
        points.push_back(y);
    }
    clear_buffer();
    // Fails before anything is stored if no pad group id can be issued.
    const ElementId id = pcb_new_element_id(s, PCB_PAD_GROUP, &e.highest[PCB_PAD_GROUP]);
    if (!id) return 0;
    s->record_buffer[1] = id;
    for (int k = 0; k < 4; ++k) buf(2 + k) = box[k];
    buf(9) = fp.total_pads;
    buf(10) = outline_layer;
    // Holds the point count minus one, which pcmd_stretch_group_outline adds back.
    buf(11) = static_cast<int32_t>(fp.outline.size()) - 1;
    buf(12) = cx;
    buf(13) = cy;
    // The type name is cut to 10 characters.
    const std::string name = std::string(type_name ? type_name : "").substr(0, 10);
    ws_set_buffer_text(s, 15, name.c_str(), 10);
    PcmdGroupStore g;
    if (!pcmd_store_group(&g, points)) return 0;
    // A pad row whose pitch was adjusted stretches the outline; the box follows.
    bool stretched = false;
    // Each pad row whose pitch was adjusted stretches the outline in turn.
    for (const FpMember& m : fp.members) {
        if (m.kind != FP_PAD_ROW) continue;
        const FpDimension& pitch = fp.dims[static_cast<size_t>(m.dim[0])];
        if (pitch.library == 0 || pitch.library == pitch.value) continue;
        pcmd_stretch_group_outline(g.group, cx, pitch.library, pitch.value);
        stretched = true;
    }
    // After stretching, only the x extents are recomputed, using the stored points with the pen-up
    // sign removed; stretching does not move y.
    if (stretched) {
        g.box[0] = INT32_MAX;
        g.box[2] = INT32_MIN;
        for (size_t i = 0; i < fp.outline.size(); ++i) {
            const int32_t x = std::abs(ws_peek(s, g.group, WS_RECORD_WORDS + 2 * static_cast<int32_t>(i)));
            g.box[0] = std::min(g.box[0], x);
            g.box[2] = std::max(g.box[2], x);
        }
    }

    // A negative index means no dimension and gives 0.
    auto value = [&](int index) { return index >= 0 ? fp.dims[static_cast<size_t>(index)].value : 0; };
    int32_t pad = 1;
    for (const FpMember& m : fp.members) {
        switch (m.kind) {
        case FP_PAD_ROW: {
            const int32_t n = m.count, p = value(m.dim[0]), r = value(m.dim[1]);
            const int32_t hole = value(m.dim[2]), land = value(m.dim[3]), oval = value(m.dim[4]);
            const int q = m.turns & 3;
            // A single row (r 0 or n 1) spans (n-1) pitches; two rows span ceil(n/2)-1 pitches and
            // r up. Example: n 14, p 100, r 300 gives {0,0,600,300}; n 1 gives an empty box.
            int32_t b[4] = {0, 0, (r == 0 || n == 1) ? (n - 1) * p : (n / 2 + n % 2 - 1) * p, n == 1 ? 0 : r};
            // A staggered row with an even count starts half a pitch to the left; p 100 gives -50.
            if (m.staggered && n % 2 == 0) b[0] = -p / 2;
            turn_box(b, q);
            const int32_t ox = value(m.offset_x), oy = value(m.offset_y);
            b[0] += ox;
            b[2] += ox;
            b[1] += oy;
            b[3] += oy;
            // The margin is half the land, or half the hole when land is 0 or less, plus 25; land
            // 62 gives 56. For oval pads, the axis chosen by the turn's parity uses oval/2 + 25
            // instead.
            const int32_t w = (land > 0 ? land / 2 : hole / 2) + 25;
            const bool ovals = oval > 0 || m.oval_nc;
            const int32_t along = oval / 2 + 25;
            const int32_t wx = ovals && (q & 1) ? along : w, wy = ovals && !(q & 1) ? along : w;
            b[0] -= wx;
            b[2] += wx;
            b[1] -= wy;
            b[3] += wy;
            ElementId mid = pcb_new_element_id(s, PCB_COMPONENT, &e.highest[PCB_COMPONENT]);
            if (!mid) return 0;
            pcmd_offset_member(&g, cx, cy, b, ox, oy, pad);
            s->record_buffer[1] = mid;
            // A plain pad (land smaller than hole) stores -1 as the land radius and fills its
            // connection words with -1.
            const bool plain = land < hole;
            buf(9) = plain ? -1 : land / 2;
            buf(10) = hole;
            buf(11) = n;
            buf(18) = p;
            buf(19) = r;
            // Packs the turn into bits 0-1, with 4 for staggered, 0x10 for oval and 0x40 for oval
            // on NC only.
            buf(25) = q | (m.staggered ? 4 : 0) | (oval > 0 ? 0x10 : 0) | (m.oval_nc ? 0x40 : 0);
            buf(27) = oval;
            for (int k = 28; k < 32; ++k) buf(k) = plain ? -1 : 0;
            // Each pad after the first takes 4 continuation words; n 14 gives 52 words and a
            // member size of 28 + 56 = 84.
            const std::vector<int32_t> more(static_cast<size_t>(4 * (n - 1)), plain ? -1 : 0);
            if (!pcmd_store_member(&g, 28 + 4 * n, more)) return 0;
            // Pad numbers run on, so the next member's first pad follows this row's last.
            pad += n;
            break;
        }
        case FP_OVAL_PADS:
        case FP_CIRCULAR_PADS:
            for (const FpPad& one : m.pads) {
                const int32_t hole = value(one.hole), land = value(one.land), x = value(one.x), y = value(one.y);
                const bool ovalpad = m.kind == FP_OVAL_PADS;
                // A negative land falls back to the hole radius. Oval pads use fixed half-sizes of
                // 28 and 56, swapped by an odd turn.
                const int32_t radius = land >= 0 ? land / 2 : hole / 2;
                const int q = one.turns & 3;
                const int32_t hx = ovalpad ? ((q & 1) ? 56 : 28) : radius, hy = ovalpad ? ((q & 1) ? 28 : 56) : radius;
                const int32_t b[4] = {x - hx, y - hy, x + hx, y + hy};
                ElementId mid = pcb_new_element_id(s, PCB_COMPONENT, &e.highest[PCB_COMPONENT]);
                if (!mid) return 0;
                pcmd_offset_member(&g, cx, cy, b, x, y, pad);
                s->record_buffer[1] = mid;
                buf(9) = land < 0 ? -1 : land / 2;
                buf(10) = hole;
                buf(11) = 1;
                if (ovalpad) {
                    const int32_t oval = value(one.oval);
                    buf(25) = q | (oval > 0 ? 0x10 : 0) | (one.oval_nc ? 0x40 : 0);
                    buf(27) = oval;
                }
                for (int k = 28; k < 32; ++k) buf(k) = land < 0 ? -1 : 0;
                // A single pad fits in one record, so there are no continuation words.
                if (!pcmd_store_member(&g, WS_RECORD_WORDS, {})) return 0;
                ++pad;
            }
            break;
        case FP_SMD_ROW: {
            const int32_t n = m.count, W = value(m.dim[3]), D = value(m.dim[4]);
            // The box is centred, and an odd width's extra unit goes to the right: W 25 gives x
            // -12..13.
            int32_t b[4] = {-(W / 2), -(D / 2), W - W / 2, D / 2};
            turn_box(b, m.turns & 3);
            int32_t ox = value(m.offset_x);
            const int32_t oy = value(m.offset_y);
            // Off the C layer, the box and x offset are mirrored, then the box is reordered.
            if (e.work_layer != LAYER_C) {
                b[0] = -b[0];
                b[2] = -b[2];
                order(b);
                ox = -ox;
            }
            b[0] += ox;
            b[2] += ox;
            b[1] += oy;
            b[3] += oy;
            ElementId mid = pcb_new_element_id(s, PCB_FLAT_PACK, &e.highest[PCB_FLAT_PACK]);
            if (!mid) return 0;
            pcmd_offset_member(&g, cx, cy, b, ox, oy, pad);
            s->record_buffer[1] = mid;
            buf(9) = value(m.dim[0]);
            // The first row times 2, plus the side bit.
            buf(10) = m.first_row * 2 + side;
            buf(11) = n;
            buf(14) = value(m.dim[1]);
            buf(15) = value(m.dim[2]);
            // The turn plus 4 times the pin 1 offset.
            buf(25) = (m.turns & 3) + 4 * m.pin1_offset;
            const std::vector<int32_t> more(static_cast<size_t>(4 * (n - 1)), 0);
            if (!pcmd_store_member(&g, 28 + 4 * n, more)) return 0;
            pad += n;
            break;
        }
        case FP_POLYGON_PADS:
            for (const FpPad& one : m.pads) {
                std::vector<int32_t> xs, ys;
                for (const FpPoint& p : one.polygon) {
                    xs.push_back(mirror_outline * p.x + cx);
                    ys.push_back(p.y + cy);
                }
                // Closes the polygon by appending the first point, or, once FP_MAX_POINTS is
                // reached, by overwriting the last point.
                if (xs.back() != xs.front() || ys.back() != ys.front()) {
                    if (xs.size() < FP_MAX_POINTS) {
                        xs.push_back(xs.front());
                        ys.push_back(ys.front());
                    } else {
                        xs.back() = xs.front();
                        ys.back() = ys.front();
                    }
                }
                int n = static_cast<int>(xs.size());
                // Simplifying can lower n; only the first n vertices are used below.
                pgeo_simplify_vertices(xs.data(), ys.data(), &n);
                int32_t b[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
                std::vector<int32_t> more;
                for (int i = 0; i < n; ++i) {
                    b[0] = std::min(b[0], xs[i]);
                    b[1] = std::min(b[1], ys[i]);
                    b[2] = std::max(b[2], xs[i]);
                    b[3] = std::max(b[3], ys[i]);
                    more.push_back(xs[i]);
                    more.push_back(ys[i]);
                }
                ElementId mid = pcb_new_element_id(s, PCB_FLAT_PACK, &e.highest[PCB_FLAT_PACK]);
                if (!mid) return 0;
                // The points are on the board already: no offset to add.
                pcmd_offset_member(&g, 0, 0, b, xs[0], ys[0], pad);
                s->record_buffer[1] = mid;
                buf(10) = side;
                buf(11) = 1;
                buf(14) = 0;
                buf(15) = n - 1;
                buf(16) = 0;
                buf(17) = 0;
                // One record plus two words per vertex.
                if (!pcmd_store_member(&g, WS_RECORD_WORDS + 2 * n, more)) return 0;
                ++pad;
            }
            break;
        case FP_NO_PADS: break;
        }
    }
    // Reached only if every member was stored; any earlier return leaves a partial group for the
    // caller to abandon.
    pcmd_finish_group(&g);
    return g.group;
}

// A copper side is needed when the first style is 1 or any member is an SMD row or polygon pads.
bool needs_copper_side(const Footprint& fp) {
    if (fp.first_style == 1) return true;
    for (const FpMember& m : fp.members)
        if (m.kind == FP_SMD_ROW || m.kind == FP_POLYGON_PADS) return true;
    return false;
}

}  // namespace

// Returns 0 once the group is placed. It returns 1 when nothing was placed, and
// pcmd_place_result's value when positioning ends some other way.
int pcmd_place_pad_group(DlibPart* part, const char* label, const char* type_name, const Footprint& fp) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s || fp.kind != FP_PAD_GROUP) return 1;
    if (needs_copper_side(fp) && e.work_layer != LAYER_C && e.work_layer != LAYER_NC) {
        pui_message("\nFirst select C or NC side as working layer, please.", 0);
        return 1;
    }
    // With first style 1, the outline goes on LAYER_SC plus the working layer; otherwise on layer
    // 0.
    const int outline_layer = fp.first_style == 1 ? LAYER_SC + e.work_layer : 0;
    // Built around the middle of the drawing window, fractions dropped.
    const int32_t cx = static_cast<int32_t>((e.view.window[0] + e.view.window[2]) / 2);
    const int32_t cy = static_cast<int32_t>((e.view.window[1] + e.view.window[3]) / 2);
    // The end record before building; if building fails, pcmd_abandon_group zeroes from here on.
    const int32_t before = pcb_end_record(s);
    if (!pcb_room_at_end(s, 1)) {
        pui_message("\nBoard full.", 0);
        return 1;
    }
    const int32_t group = build_group(fp, cx, cy, type_name, outline_layer);
    if (!group) {
        pcmd_abandon_group(before);
        return 1;
    }
    // The low bit of the outline layer chooses mirroring.
    const int mirror = (outline_layer & 1) ? -1 : 1;
    int32_t box[4] = {ws_peek(s, group, 2), ws_peek(s, group, 3), ws_peek(s, group, 4), ws_peek(s, group, 5)};
    // Repeats until the room check accepts the box; after a refusal, positioning starts again from
    // the centre.
    for (;;) {
        double x = cx, y = cy;
        int q = 0;
        int32_t placed[4] = {box[0], box[1], box[2], box[3]};
        // pcmd_position_box updates x, y, q and the placed box; any outcome other than positioned
        // abandons the group.
        const PcmdPosition at = pcmd_position_box(&x, &y, placed, &q, mirror);
        if (at != PCMD_POSITIONED) {
            pcmd_abandon_group(group);
            return pcmd_place_result(at);
        }
        const PcmdRoom room =
            pcmd_check_room(group, {}, -1, placed, outline_layer == 0 ? 1 : 0, "\nNo room!", nullptr);
        if (room == PCMD_ROOM_ABANDON) {
            pcmd_abandon_group(group);
            return 1;
        }
        if (room == PCMD_ROOM_REFUSED) continue;
        const int32_t nx = num_round_to_long(x), ny = num_round_to_long(y);
        // Moves the whole chain from (cx, cy) to the rounded point with q turns and the mirror.
        pgeo_transform_element_group(group, cx, cy, nx, ny, q, 0, mirror);
        // The label and type name go into group words 6 and 20 only once the group is placed.
        ws_put_text(s, group, 6, label ? label : "", 6);
        ws_put_text(s, group, 20, type_name ? type_name : "", 8);
        pgeo_draw_element_chain(group, 1);
        // Records on the part which group it placed.
        if (part) part->placed_record = group;
        e.last_point[0] = nx;
        e.last_point[1] = ny;
        pcb_mark_modified();
        return 0;
    }
}
