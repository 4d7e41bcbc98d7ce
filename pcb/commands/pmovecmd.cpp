// COMPONENT Move and the moving routines: the element with its members or partner, its
// label text and the ends of the tracks tied to its pads.
#include "pcb/commands/pmovecmd.h"

#include <algorithm>
#include <vector>

#include "base/num.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pposition.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"

namespace {

WordStore* store() { return pcb_editor().work_store; }

void draw(int32_t record, int on) { pgeo_draw_element_chain(record, on); }

// The tracks tied to the pads of one element follow the pads.
void retie(const PcmdChain& c, int32_t record) {
    const int type = c.type(record);
    const int32_t id = c.word(record, 0);
    for (const PcmdConnection& k : pcmd_connections(c, record)) {
        const int32_t t = c.word(record, k.word);
        if (t <= 0 || !c.is_start(t) || c.type(t) != PCB_TRACK) continue;
        for (int end = 0; end < 2; ++end) {
            if (c.word(t, 6 + end) != record || c.word(t, 8 + end) != id || c.word(t, 12 + end) != k.pad) continue;
            int32_t x = 0, y = 0;
            if (!pcb_pad_position_at(c.s, record, type, k.pad, &x, &y)) continue;
            PcbElementView v;
            pcb_element_view(c.s, t, &v);
            const int32_t n = pcb_vertex_count(v);
            if (n < 1) continue;
            pcmd_tie_to_track(t, end, end == 0 ? 1 : n - 1, x, y);
        }
    }
}

struct Moving {
    int32_t record = 0;
    int type = 0;
    int32_t partner = 0;                 // a double-sided edge connector's other side
    std::vector<int32_t> members;        // a pad group's
    int32_t ref_x = 0, ref_y = 0;        // the reference point
    int quadrant = 0;
    int mirror = 1;
};

Moving describe(const PcmdChain& c, int32_t record, int type) {
    Moving m;
    m.record = record;
    m.type = type;
    const PcmdFrame f = pcmd_frame_of(c, record);
    m.ref_x = f.x;
    m.ref_y = f.y;
    m.quadrant = f.quadrant;
    m.mirror = f.mirror;
    if (type == PCB_PAD_GROUP) m.members = pcmd_members(c, record);
    if (type == PCB_EDGE) m.partner = pcmd_edge_partner(record);
    return m;
}

// The elements that stay out of the clearance test: the element, its members, its partner and
// their label texts.
std::vector<int32_t> own_elements(const PcmdChain& c, const Moving& m) {
    std::vector<int32_t> own{m.record};
    own.insert(own.end(), m.members.begin(), m.members.end());
    if (m.partner) own.push_back(m.partner);
    for (int32_t r : std::vector<int32_t>(own))
        if (int32_t label = pcmd_label_of(c, r)) own.push_back(label);
    return own;
}

bool has_test_box(int type) { return type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_VIA; }

// A box of board units (x1, y1, x2, y2, in any order).
struct Box {
    int32_t v[4];
};
Box box_of(const PcmdChain& c, int32_t r) { return {{c.word(r, 2), c.word(r, 3), c.word(r, 4), c.word(r, 5)}}; }

// The boxes of the picture of a moving element: its own, its members', partner's and label
// text's, and those of the tracks tied to their pads, which move along. Undrawing paints the
// background over them, so whatever lay under the old picture loses those pixels.
std::vector<Box> old_image(const PcmdChain& c, const std::vector<int32_t>& own) {
    std::vector<Box> boxes;
    for (int32_t r : own) {
        boxes.push_back(box_of(c, r));
        if (!pcb_is_pad_type(c.type(r))) continue;
        for (const PcmdConnection& k : pcmd_connections(c, r)) {
            const int32_t t = c.word(r, k.word);
            if (t > 0 && c.is_start(t) && c.type(t) == PCB_TRACK) boxes.push_back(box_of(c, t));
        }
    }
    return boxes;
}

// Paints the board again where the old picture lay (each box widened by what wide tracks and
// lands reach past it), so that the planes' hatch and the copper under it come back as a
// redraw shows them.
void redraw_under(const std::vector<Box>& boxes) {
    constexpr int32_t kReach = 130;
    for (const Box& b : boxes) {
        const int32_t area[4] = {std::min(b.v[0], b.v[2]) - kReach, std::min(b.v[1], b.v[3]) - kReach,
                                 std::max(b.v[0], b.v[2]) + kReach, std::max(b.v[1], b.v[3]) + kReach};
        pcb_redraw_area(area);
    }
}

// The element (with its members or partner) to (nx, ny) in quadrant q: words rewritten, drawn
// again, its label text shifted, the track ends on its pads moved along.
void apply(const Moving& m, int32_t nx, int32_t ny, int q) {
    EditorState& e = pcb_editor();
    std::vector<Box> under;
    {
        const PcmdChain before;
        under = old_image(before, own_elements(before, m));
    }
    draw(m.record, 0);
    if (m.partner) draw(m.partner, 0);
    pgeo_transform_element_group(m.record, m.ref_x, m.ref_y, nx, ny, q, m.quadrant, m.mirror);
    if (m.partner) pgeo_transform_element_group(m.partner, m.ref_x, m.ref_y, nx, ny, q, m.quadrant, 1);
    draw(m.record, 1);
    if (m.partner) draw(m.partner, 1);
    // The label texts shift by the move of the reference point.
    pcmd_move_attached_label(m.record, nx - m.ref_x, ny - m.ref_y);
    if (m.partner) pcmd_move_attached_label(m.partner, nx - m.ref_x, ny - m.ref_y);
    const PcmdChain after;
    if (m.type == PCB_PAD_GROUP) {
        for (int32_t member : m.members) retie(after, member);
    } else {
        retie(after, m.record);
    }
    if (m.partner) retie(after, m.partner);
    // The new picture was drawn over whatever lies there; the board's order puts some of that
    // (a plane's hatch) over it, as a redraw would.
    const std::vector<Box> over = old_image(after, own_elements(after, m));
    under.insert(under.end(), over.begin(), over.end());
    redraw_under(under);
    e.last_point[0] = nx;
    e.last_point[1] = ny;
    pcb_mark_modified();
}

void move(int32_t record, int type) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    const PcmdChain c;
    if (!s || !c.is_start(record)) return;
    const Moving m = describe(c, record, type);
    const std::vector<int32_t> own = own_elements(c, m);
    const int32_t box[4] = {c.word(record, 2), c.word(record, 3), c.word(record, 4), c.word(record, 5)};
    const int32_t test[4] = {c.word(record, 14), c.word(record, 15), c.word(record, 16), c.word(record, 17)};
    // A via or single pad is tested as one is placed: between the pad rows of a component and
    // inside a pad group's outline it has room.
    const bool one_pad = type == PCB_VIA || (type == PCB_COMPONENT && c.word(record, 11) == 1);
    const int filter = one_pad ? PGEO_FILTER_NEW_PAD : PGEO_FILTER_ANY;
    double x = m.ref_x, y = m.ref_y;
    int q = m.quadrant;
    for (;;) {
        x = m.ref_x;
        y = m.ref_y;
        q = m.quadrant;
        int32_t placed[4] = {box[0], box[1], box[2], box[3]};
        bool positioned;
        if (e.defaults.digitise_by_default) {
            pui_message("\nDigitize the new position.", 0);
            ws_read_record(s, record);
            positioned = pgeo_drag_element(&x, &y, placed, &q, m.mirror) != 0;
        } else {
            positioned = pcmd_position_box(&x, &y, placed, &q, m.mirror) == PCMD_POSITIONED;
        }
        if (!positioned) {
            // The drag took the element off and put it back on top: what the board draws over
            // it (a plane's hatch) is drawn again, as a redraw would.
            if (e.defaults.digitise_by_default) redraw_under(old_image(PcmdChain{}, own));
            editor_hand_over_menu_input();
            return;
        }
        const int32_t nx = num_round_to_long(x), ny = num_round_to_long(y);
        int32_t space[4] = {placed[0], placed[1], placed[2], placed[3]};
        if (has_test_box(type)) pgeo_transform_box(test, m.ref_x, m.ref_y, nx, ny, q, m.quadrant, m.mirror, space);
        const PcmdRoom room = pcmd_check_room(0, own, filter, space, 1,
                                              type == PCB_COMPONENT ? "\nNo room." : "\nNo room!", nullptr);
        if (room == PCMD_ROOM_FREE) break;
        // Back at its place: drawn again, and what the board draws over it (a plane's hatch)
        // with it, as a redraw would.
        draw(record, 1);
        redraw_under(old_image(PcmdChain{}, own));
        if (room == PCMD_ROOM_ABANDON) return;
    }
    if (e.quit) {
        draw(record, 1);
        redraw_under(old_image(PcmdChain{}, own));
        return;
    }
    apply(m, num_round_to_long(x), num_round_to_long(y), q);
}

}  // namespace

void pcmd_move_element_to(int32_t record, int type, int32_t x, int32_t y, int quadrant) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record)) return;
    apply(describe(c, record, type), x, y, quadrant & 3);
}

void pcmd_move_component(int32_t record, int type) { move(record, type == PCB_VIA ? PCB_VIA : PCB_COMPONENT); }
void pcmd_move_flatpack(int32_t record) { move(record, PCB_FLAT_PACK); }
void pcmd_move_edge_connector(int32_t record) { move(record, PCB_EDGE); }
void pcmd_move_pad_group(int32_t record) { move(record, PCB_PAD_GROUP); }

void pcmd_move_attached_label(int32_t record, int32_t dx, int32_t dy) {
    const PcmdChain c;
    const int32_t label = pcmd_label_of(c, record);
    if (!label || (dx == 0 && dy == 0)) return;
    pcb_redraw(label, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    for (int32_t w : {2, 4, 12}) {
        ws_seek(c.s, label, w);
        ws_put_word(c.s, c.word(label, w) + dx);
        ws_put_word(c.s, c.word(label, w + 1) + dy);
    }
    pcb_redraw(label, 1, 0, 0, PCB_COLOUR_BY_LAYER);
    pcb_mark_modified();
}

void pcmd_move_picked(double x, double y, const char* other) {
    const int32_t r = pcmd_pick_at(PCB_ANY_PAD, x, y, "\nYou missed.");
    if (!r) return;
    const PcmdChain c;
    if (pcmd_is_member(c, r)) {
        if (const int32_t group = pcmd_group_of(c, r)) pcmd_move_pad_group(group);
        return;
    }
    switch (c.type(r)) {
    case PCB_COMPONENT: pcmd_move_component(r, PCB_COMPONENT); break;
    case PCB_EDGE: pcmd_move_edge_connector(r); break;
    case PCB_FLAT_PACK: pcmd_move_flatpack(r); break;
    default: pui_message(other, 0); break;
    }
}

void pcmd_move() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        pcmd_move_picked(x, y, "\nYou missed.");
        if (menu_state().input_pending || e.abort || e.quit) return;
        pcmd_show_prompt();
    }
}
