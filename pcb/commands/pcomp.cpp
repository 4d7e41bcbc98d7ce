// Copy and &Step, Polarity, Hole size, Space outline, Swap and the Hidden pads report.
#include "pcb/commands/pcomp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pgroup.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pmove.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"

namespace {

// Every helper reads and writes through the editor's working store; buf returns a reference, so
// buf(k) = v writes word k of the command record buffer.
WordStore* store() { return pcb_editor().work_store; }
int32_t& buf(int word) { return pcmd_buffer_word(word); }

// ---- Copy and &Step -------------------------------------------------------------------------

// The words of a copy moved from frame `from` to the point (x, y) in quadrant q, as
// pgeo_transform_element_group moves an element, in the record buffer.
void move_buffer(int type, const PcmdFrame& from, int32_t x, int32_t y, int q) {
    // The body box in words 2 to 5 is carried from the original's frame to the new point and
    // quadrant; out is reused by each of the transforms below.
    int32_t box[4] = {buf(2), buf(3), buf(4), buf(5)}, out[4];
    pgeo_transform_box(box, from.x, from.y, x, y, q, from.quadrant, from.mirror, out);
    for (int k = 0; k < 4; ++k) buf(2 + k) = out[k];
    // Only these three types have the second box in words 14 to 17 moved with the body.
    if (type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_VIA) {
        const int32_t test[4] = {buf(14), buf(15), buf(16), buf(17)};
        pgeo_transform_box(test, from.x, from.y, x, y, q, from.quadrant, from.mirror, out);
        for (int k = 0; k < 4; ++k) buf(14 + k) = out[k];
    }
    // The point in words 12 and 13 goes through the box transform as a box with both corners
    // equal, so out[0] and out[1] give the moved point.
    const int32_t point[4] = {buf(12), buf(13), buf(12), buf(13)};
    pgeo_transform_box(point, from.x, from.y, x, y, q, from.quadrant, from.mirror, out);
    buf(12) = out[0];
    buf(13) = out[1];
    // The number of quarter turns from the old quadrant to the new one, modulo 4: from quadrant 3
    // to quadrant 1 gives (1 - 3) & 3 = 2.
    const int quarter = (q - from.quadrant) & 3;
    // Only the low two bits of word 25 change. With mirror 0 they stay as they were; with mirror 1
    // and quarter 2, bits 01 become (1 + 2) & 3 = 11.
    buf(25) = (buf(25) & ~3) | ((buf(25) + from.mirror * quarter) & 3);
}

// Takes the first record of an element into the buffer with its text fields emptied (so that
// new texts never write into the original's long texts) and a new identity.
bool take_words(int32_t record, int type, const std::string& label) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    // The type name is taken from the store before the buffer is loaded and its text words
    // cleared, so it can be written back as a text of the copy's own at word 21.
    const std::string type_name = ws_text_field(s, record, 20, 8);
    ws_read_record(s, record);
    for (int w : {6, 7, 8, 20, 21, 22, 23, 29, 30, 31}) buf(w) = 0;
    // A failure leaves the original's words in the buffer and returns false, so the caller stores
    // nothing.
    const ElementId id = pcb_new_element_id(s, type, &e.highest[type]);
    if (!id) return false;
    s->record_buffer[1] = id;
    buf(1) = 0;
    buf(24) = 0;
    // The label goes to word 7 (6 words) for every type, and also to word 30 for a component.
    ws_set_buffer_text(s, 7, label.c_str(), 6);
    ws_set_buffer_text(s, 21, type_name.c_str(), 8);
    if (type == PCB_COMPONENT) ws_set_buffer_text(s, 30, label.c_str(), 6);
    return true;
}

// The copy of a component or flat pack at (x, y) in quadrant q; its record, 0 when refused.
int32_t copy_fixed(int32_t original, const PcmdFrame& from, const std::string& label, int32_t x, int32_t y, int q) {
    const PcmdChain c;
    const int type = c.type(original);
    // The size covers every record of the element, in words, so the copy gets as many records as
    // the original.
    const int32_t size = pcb_element_records(c.s, original) * WS_RECORD_WORDS;
    const bool plain = type == PCB_COMPONENT && c.word(original, 9) == -1;
    if (!take_words(original, type, label)) return 0;
    move_buffer(type, from, x, y, q);
    // No vertices are handed to the insert of a fixed element.
    pcb_editor().vertex_count = 0;
    const int32_t record = pgeo_insert_fixed_element(size, PGEO_AT_END, nullptr, nullptr);
    // On a plain component every word after the first record is set to -1 in the store, and the
    // record is read again so the buffer matches the store.
    if (record && plain) {
        ws_seek(c.s, record, WS_RECORD_WORDS);
        for (int32_t i = WS_RECORD_WORDS; i < size; ++i) ws_put_word(c.s, -1);
        ws_read_record(c.s, record);
    }
    return record;
}

// The copy of a pad group, built as a group of its own at the store's end and moved to (x, y).
int32_t copy_group(int32_t original, const PcmdFrame& from, const std::string& label, int32_t x, int32_t y, int q) {
    EditorState& e = pcb_editor();
    const PcmdChain c;
    WordStore* s = c.s;
    // The store's end before the copy is kept: each failure below cuts the store back to it
    // through pcmd_abandon_group, so no half-built group remains.
    const int32_t before = pcb_end_record(s);
    const std::vector<int32_t> members = pcmd_members(c, original);
    const int32_t last = c.word(original, 11);
    // The number of point pairs the records after the first can hold. The loop stops at the
    // smaller of this and the last point index in word 11 plus one; for example, with 3 records it
    // holds WS_RECORD_WORDS pairs.
    const int32_t room = (pcb_element_records(s, original) - 1) * WS_RECORD_WORDS / 2;
    std::vector<int32_t> points;
    for (int32_t i = 0; i <= last && i < room; ++i) {
        points.push_back(c.word(original, WS_RECORD_WORDS + 2 * i));
        points.push_back(c.word(original, WS_RECORD_WORDS + 2 * i + 1));
    }
    if (!take_words(original, PCB_PAD_GROUP, label)) return 0;
    buf(26) = 0;
    buf(28) = 0;
    PcmdGroupStore g;
    if (!pcmd_store_group(&g, points)) {
        pcmd_abandon_group(before);
        return 0;
    }
    // Each member is copied in chain order and hung on the new group.
    for (int32_t m : members) {
        const int type = c.type(m);
        const int32_t size = pcb_element_records(s, m) * WS_RECORD_WORDS;
        const bool plain = type == PCB_COMPONENT && c.word(m, 9) == -1;
        const bool polygon = type == PCB_FLAT_PACK && c.word(m, 14) == 0;
        std::vector<int32_t> more;
        // Extra words: a flat pack with word 14 equal to 0 keeps its own words, a plain component
        // gets -1, and any other member gets 0.
        for (int32_t w = WS_RECORD_WORDS; w < size; ++w) more.push_back(polygon ? c.word(m, w) : plain ? -1 : 0);
        ws_read_record(s, m);
        const ElementId id = pcb_new_element_id(s, type, &e.highest[type]);
        if (!id) {
            pcmd_abandon_group(before);
            return 0;
        }
        s->record_buffer[1] = id;
        // The member names the new group by its identity (word 0 of the group record) and by its
        // record.
        buf(7) = ws_peek(s, g.group, 0);
        buf(8) = g.group;
        // Words 28 onward of the member's first record are cleared the same way as its extra
        // words.
        for (int w = 28; w < WS_RECORD_WORDS; ++w) buf(w) = plain ? -1 : 0;
        if (!pcmd_store_member(&g, size, more)) {
            pcmd_abandon_group(before);
            return 0;
        }
    }
    pcmd_finish_group(&g);
    // Members are stored in the original's frame; the whole group is then moved at once, as a Move
    // moves a group.
    pgeo_transform_element_group(g.group, from.x, from.y, x, y, q, from.quadrant, from.mirror);
    pgeo_draw_element_chain(g.group, 1);
    pcb_mark_modified();
    return g.group;
}

// The box a copy at (x, y) in quadrant q is tested with.
void copy_test_box(const PcmdChain& c, int32_t original, const PcmdFrame& from, int32_t x, int32_t y, int q,
                   int32_t out[4]) {
    const int type = c.type(original);
    // A component is tested with its space-test box in words 14 to 17; any other type with its
    // body box in words 2 to 5.
    const int w = type == PCB_COMPONENT ? 14 : 2;
    const int32_t box[4] = {c.word(original, w), c.word(original, w + 1), c.word(original, w + 2),
                            c.word(original, w + 3)};
    pgeo_transform_box(box, from.x, from.y, x, y, q, from.quadrant, from.mirror, out);
}

// Asks the label of a copy until one is free; empty when the user gave none (or quit).
std::string ask_label(int type) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, type == PCB_FLAT_PACK ? "\nIdentity = " : "\nComponent label = ",
                        TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return std::string();
        const std::string label = ascii_upper_copy(answer);
        int32_t number = 0;
        // pgeo_find_label may load another record into the buffer; on a hit, the record that was
        // there before is read back.
        const int32_t kept = store()->buffer_record;
        if (pgeo_find_label(label.c_str(), 0, &number)) {
            ws_read_record(store(), kept);
            pui_message("\nAmbiguous identity.", 0);
            continue;
        }
        // A label that belongs to a netlist part not yet placed is refused as well, and the label
        // is asked again.
        if (e.netlist_loaded && e.netlist && e.netlist->parts && dlib_find_part(label.c_str(), e.netlist->parts)) {
            pui_message("\nLabel already exists (unplaced component).", 0);
            continue;
        }
        return label;
    }
}

int32_t make_copy(int32_t original, const PcmdFrame& from, const std::string& label, int32_t x, int32_t y, int q) {
    const PcmdChain c;
    return c.type(original) == PCB_PAD_GROUP ? copy_group(original, from, label, x, y, q)
                                             : copy_fixed(original, from, label, x, y, q);
}

void copy_series(int32_t original) {
    EditorState& e = pcb_editor();
    const PcmdChain c;
    const int type = c.type(original);
    const PcmdFrame from = pcmd_frame_of(c, original);
    const std::string label = ask_label(type);
    // The label is asked before any positioning, so an empty answer leaves without moving
    // anything.
    if (label.empty()) return;
    // The first copy, positioned as a Move positions.
    double x = from.x, y = from.y;
    int q = from.quadrant;
    // Each try starts again from the original's own position and quadrant.
    for (;;) {
        x = from.x;
        y = from.y;
        q = from.quadrant;
        int32_t box[4] = {c.word(original, 2), c.word(original, 3), c.word(original, 4), c.word(original, 5)};
        // Any outcome other than positioned hands the pending menu input back to the editor and
        // ends the copy.
        if (pcmd_position_box(&x, &y, box, &q, from.mirror) != PCMD_POSITIONED) {
            editor_hand_over_menu_input();
            return;
        }
        int32_t test[4];
        copy_test_box(c, original, from, num_round_to_long(x), num_round_to_long(y), q, test);
        // A pad group counts as a component for the room test only when its word 10 is 0; fixed
        // elements always count.
        const int component = type == PCB_PAD_GROUP ? (c.word(original, 10) == 0 ? 1 : 0) : 1;
        const PcmdRoom room = pcmd_check_room(0, {}, PGEO_FILTER_ANY, test, component, "\nNo room.", nullptr);
        // A room answer that is neither abandon nor free leads to positioning again.
        if (room == PCMD_ROOM_ABANDON) return;
        if (room == PCMD_ROOM_FREE) break;
    }
    int32_t px = num_round_to_long(x), py = num_round_to_long(y);
    if (!make_copy(original, from, label, px, py, q)) return;
    // Only "&Step" (215) goes on to the series.
    if (pui_current_code() != 215) return;

    // &Step: more copies at the same offset.
    const int32_t dx = px - from.x, dy = py - from.y;
    int32_t count = 0;
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nNumber of additional copies = ", TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return;
        int64_t typed = 0;
        // Only plain digits of up to 9 characters are taken, with no minus sign.
        if (text_parse_integer(answer, {.form = TEXT_FORM_PLAIN, .minus = false, .max_chars = 9}, &typed) !=
            TEXT_NUMBER_OK) {
            pui_message("\nIllegal value.", 0);
            continue;
        }
        count = static_cast<int32_t>(typed);
        // A count of 31 or more must be confirmed; a "no" asks for the count again unless quit or
        // abort is set.
        if (count >= 31 && !pui_ask_yes_no_here(text_format("Do you really want %ld more copies?",
                                                            static_cast<long>(count))
                                                    .c_str())) {
            if (e.quit || e.abort) return;
            continue;
        }
        break;
    }
    for (int32_t k = 0; k < count && !e.quit && !e.abort; ++k) {
        const std::string next = ask_label(type);
        // An empty label stops the series early.
        if (next.empty()) break;
        px += dx;
        py += dy;
        int32_t test[4];
        copy_test_box(c, original, from, px, py, q, test);
        const int component = type == PCB_PAD_GROUP ? (c.word(original, 10) == 0 ? 1 : 0) : 1;
        if (pcmd_check_room(0, {}, PGEO_FILTER_ANY, test, component, "\nNo room.", "\nNo room.") != PCMD_ROOM_FREE) {
            // The series ends here.
            e.quit = true;
            break;
        }
        if (!make_copy(original, from, next, px, py, q)) break;
    }
    // The series is over: the next command starts afresh.
    e.quit = false;
}

}  // namespace

void pcmd_copy_component() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_ANY_PAD, x, y, "\nYou missed.");
        if (!r) continue;
        const PcmdChain c;
        int32_t original = 0;
        // A picked pad group member copies its whole group; a flat pack is copied only when the
        // command's layer and active-layer checks pass; any other pick copies nothing.
        if (pcmd_is_member(c, r)) original = pcmd_group_of(c, r);
        else if (c.type(r) == PCB_COMPONENT) original = r;
        else if (c.type(r) == PCB_FLAT_PACK && pgeo_check_command_layer(PCB_FLAT_PACK) && pgeo_check_layer_active())
            original = r;
        if (original) copy_series(original);
        // Pending menu input or an abort ends the picking loop.
        if (menu_state().input_pending || e.abort) return;
        pcmd_show_prompt();
    }
}

// ---- Polarity -------------------------------------------------------------------------------

void pcmd_polarity() {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_ANY_PAD, x, y, "\nYou missed.");
        if (!r) continue;
        const PcmdChain c;
        int32_t target = 0;
        if (pcmd_is_member(c, r)) {
            const int32_t group = pcmd_group_of(c, r);
            // A member counts only when its word 6 is -1 and its group's word 9 is 2; a component
            // counts when word 11 is 2. Other picks ring the bell.
            if (group && c.word(r, 6) == -1 && c.word(group, 9) == 2) target = group;
        } else if (c.type(r) == PCB_COMPONENT) {
            if (c.word(r, 11) == 2) target = r;
        } else {
            gk_bell(1);
            continue;
        }
        if (!target) continue;
        pgeo_draw_element_chain(target, 0);
        // XOR flips bit 0x20 of word 25, so picking the same element twice restores it. The chain
        // is drawn with 0 before the change and with 1 after.
        pcmd_put(c.s, target, 25, c.word(target, 25) ^ 0x20);
        pgeo_draw_element_chain(target, 1);
        pcb_mark_modified();
    }
}

// ---- Hole size ------------------------------------------------------------------------------

void pcmd_hole_size() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_COMPONENT, x, y, "\nYou missed");
        if (!r) continue;
        // An active quit is answered like a miss, and the next pick is awaited.
        if (e.quit) {
            pui_message("\nYou missed", 0);
            continue;
        }
        const PcmdChain c;
        // Word 9 holds the land radius; an element without a positive radius is treated as a miss.
        if (c.word(r, 9) <= 0) {
            pui_message("\nYou missed", 0);
            continue;
        }
        // A member's values go to every pad-component member of its group, asked at the first.
        const int32_t group = pcmd_is_member(c, r) ? pcmd_group_of(c, r) : 0;
        // A member whose group cannot be found is skipped.
        if (pcmd_is_member(c, r) && !group) continue;
        std::vector<int32_t> targets;
        if (group) {
            for (int32_t m : pcmd_members(c, group))
                if (c.type(m) == PCB_COMPONENT) targets.push_back(m);
        } else {
            targets.push_back(r);
        }
        if (targets.empty()) continue;
        const int32_t first = targets.front();
        const bool member = group != 0;
        // The pad length sits in word 27 for a group member and in word 26 for a component on its
        // own.
        const int oval_word = member ? 27 : 26;
        // The land is shown and edited as a diameter, twice the stored radius: a radius of 30 is
        // shown as 60.
        int32_t hole = c.word(first, 10), land = 2 * c.word(first, 9), length = c.word(first, oval_word);
        if (!pcmd_edit_value(&hole, 19, 780, "Hole diameter", hole, 1000)) continue;
        if (!pcmd_edit_value(&land, 19, 780, "Land diameter", land, 1000)) continue;
        // Pad length is asked only when bit 0x10 of the first target's word 25 marks an oval pad.
        if ((c.word(first, 25) & 0x10) && !pcmd_edit_value(&length, 19, 780, "Pad length", length, 1000)) continue;
        // Each target with the new land is tested, the element's own group and label aside.
        std::vector<int32_t> own = targets;
        if (group) own.push_back(group);
        if (int32_t label = pcmd_label_of(c, group ? group : r)) own.push_back(label);
        bool refused = false;
        for (int32_t t : targets) {
            // The box grows by the change in radius. A new land of 80 over an old radius of 30
            // grows each side by 10; a smaller land gives a negative grow and shrinks the box.
            const int32_t grow = land / 2 - c.word(t, 9);
            const int w = member ? 2 : 14;
            const int32_t box[4] = {c.word(t, w) - grow, c.word(t, w + 1) - grow, c.word(t, w + 2) + grow,
                                    c.word(t, w + 3) + grow};
            if (pcmd_check_room(0, own, PGEO_FILTER_ANY, box, 1, "\nNo room.", nullptr) != PCMD_ROOM_FREE) {
                refused = true;
                break;
            }
        }
        if (refused) continue;
        const int32_t drawn = group ? group : r;
        // The area of the old and the new lands is painted again in the board's order: what
        // lies over the pads (a plane's hatch) stays over them, as a redraw draws it.
        int32_t area[4];
        pcb_element_area(drawn, area);
        // The clamp at 0 means that shrinking pads repaint only the old area, which already covers
        // the smaller lands.
        const int32_t wider = std::max<int32_t>(0, land / 2 - c.word(first, 9));
        area[0] -= wider;
        area[1] -= wider;
        area[2] += wider;
        area[3] += wider;
        pgeo_draw_element_chain(drawn, 0);
        for (int32_t t : targets) {
            pcmd_put(c.s, t, 10, hole);
            // The land is stored as a radius with integer division: a diameter of 81 is stored as
            // 40.
            pcmd_put(c.s, t, 9, land / 2);
            if (c.word(t, 25) & 0x10) pcmd_put(c.s, t, oval_word, length);
        }
        pcb_redraw_area(area);
        pcb_mark_modified();
    }
}

// ---- Space outline --------------------------------------------------------------------------

void pcmd_space_outline() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_ANY_PAD, x, y, "\nYou missed.");
        if (!r || e.quit) continue;
        const PcmdChain c;
        const int type = c.type(r);
        // Group members, types other than component or edge connector, and elements of one pad or
        // none (word 11 at most 1) are ignored.
        if (pcmd_is_member(c, r) || (type != PCB_COMPONENT && type != PCB_EDGE) || c.word(r, 11) <= 1) continue;
        if (type == PCB_COMPONENT && !pgeo_check_layer_active()) continue;
        if (type == PCB_EDGE && !pgeo_check_command_layer(PCB_EDGE)) continue;
        pui_message("\nDigitize diag. opposite corners of outline", 0);
        double corners[4];
        if (!pcmd_digitise_box(corners)) return;
        // The far corner is clipped to the board's width and height before rounding.
        int32_t box[4] = {num_round_to_long(corners[0]), num_round_to_long(corners[1]),
                          num_round_to_long(std::min<double>(corners[2], e.board_width)),
                          num_round_to_long(std::min<double>(corners[3], e.board_height))};
        // The box is widened to contain the body box: with a body from x 100 to 300 and corners
        // digitised from 150 to 250, the box spans 100 to 300.
        box[0] = std::min(box[0], c.word(r, 2));
        box[1] = std::min(box[1], c.word(r, 3));
        box[2] = std::max(box[2], c.word(r, 4));
        box[3] = std::max(box[3], c.word(r, 5));
        std::vector<int32_t> own{r};
        if (int32_t label = pcmd_label_of(c, r)) own.push_back(label);
        if (pcmd_check_room(0, own, PGEO_FILTER_ANY, box, 1, "\nNo room.", "\nNo room.") != PCMD_ROOM_FREE) {
            pcmd_show_prompt();
            continue;
        }
        int32_t before[4];
        // The old area is kept before words 14 to 17 change, so the old outline can be repainted
        // after the element is drawn in background colour.
        pcb_element_area(r, before);
        pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BACKGROUND);
        ws_seek(c.s, r, 14);
        for (int k = 0; k < 4; ++k) ws_put_word(c.s, box[k]);
        pcb_redraw_area(before);
        pcb_redraw_element_area(r);
        pcb_mark_modified();
        pcmd_show_prompt();
    }
}

// ---- Swap -----------------------------------------------------------------------------------

void pcmd_swap_side() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_ANY_PAD, x, y, "\nYou missed.");
        if (!r) continue;
        const PcmdChain c;
        const int type = c.type(r);
        if ((type != PCB_FLAT_PACK && type != PCB_EDGE) || pcmd_is_member(c, r)) {
            pui_message("\nOnly flatpacks and edge connectors may be swapped.", 0);
            continue;
        }
        // Bit 0 of word 10 chooses the target side: set gives LAYER_C, clear gives LAYER_NC. The
        // write below flips that bit.
        const int target = (c.word(r, 10) & 1) ? LAYER_C : LAYER_NC;
        VoltageLayerTable v;
        pcb_read_voltage_table(c.s, &v);
        if (v.flag[target]) {
            pui_message("\nSorry, that is a voltage layer.", 0);
            continue;
        }
        const int w = type == PCB_EDGE ? 14 : 2;
        const int32_t box[4] = {c.word(r, w), c.word(r, w + 1), c.word(r, w + 2), c.word(r, w + 3)};
        std::vector<int32_t> own{r};
        if (int32_t label = pcmd_label_of(c, r)) own.push_back(label);
        // The work layer is switched to the target only for the room test and restored before the
        // result is used, so a refusal leaves the layer unchanged.
        const int layer = e.work_layer;
        e.work_layer = target;
        const PcmdRoom room = pcmd_check_room(0, own, PGEO_FILTER_ANY, box, 0, "\nNo room.", "\nNo room.");
        e.work_layer = layer;
        if (room != PCMD_ROOM_FREE) continue;
        bool tracked = false;
        // Any connection word above 0 means a track is tied to the element, and the swap is
        // refused.
        for (const PcmdConnection& k : pcmd_connections(c, r)) tracked = tracked || c.word(r, k.word) > 0;
        if (tracked) {
            pui_message("\nOnly unconnected components may be swapped.", 0);
            continue;
        }
        pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BACKGROUND);
        pcmd_put(c.s, r, 10, c.word(r, 10) ^ 1);
        pcb_redraw_element_area(r);
        pcb_mark_modified();
    }
}

// ---- Hidden pads ----------------------------------------------------------------------------

std::vector<PcmdHiddenPad> pcmd_find_hidden_pads() {
    std::vector<PcmdHiddenPad> found;
    const PcmdChain c;
    if (!c.s) return found;
    // The covering components by the grid cells their boxes reach, so that a pad is only
    // compared with the components near it.
    constexpr int32_t kCell = 1024;
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> cells;
    // Floor division puts negative coordinates in the lower cell: -1 goes to cell -1, 1023 to cell
    // 0, and 1024 to cell 1.
    auto cell = [](int32_t v) { return static_cast<int32_t>(std::floor(v / static_cast<double>(kCell))); };
    for (int32_t r : c.starts) {
        // Only components of more than one pad can cover; each one is listed in every cell its
        // body box reaches.
        if (c.type(r) != PCB_COMPONENT || c.word(r, 11) <= 1) continue;
        for (int32_t i = cell(c.word(r, 2)); i <= cell(c.word(r, 4)); ++i)
            for (int32_t j = cell(c.word(r, 3)); j <= cell(c.word(r, 5)); ++j) cells[{i, j}].push_back(r);
    }
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        // Candidates are single-pad components outside any group, and every via.
        const bool pad = (type == PCB_COMPONENT && c.word(r, 11) == 1 && !pcmd_is_member(c, r)) || type == PCB_VIA;
        if (!pad) continue;
        // A cover whose box contains the pad's box also contains the pad's lower corner, so it is
        // listed in that corner's cell; looking up that one cell misses no cover.
        auto it = cells.find({cell(c.word(r, 2)), cell(c.word(r, 3))});
        if (it == cells.end()) continue;
        for (int32_t cover : it->second) {
            // The containment test is inclusive on all four sides. The first cover found, in store
            // order, is the one reported.
            if (c.word(r, 2) >= c.word(cover, 2) && c.word(r, 3) >= c.word(cover, 3) && c.word(r, 4) <= c.word(cover, 4) &&
                c.word(r, 5) <= c.word(cover, 5)) {
                found.push_back({r, cover});
                break;
            }
        }
    }
    return found;
}

void pcmd_report_hidden_pads() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    // A quit or abort at the colour question ends the report before anything is searched.
    const bool colour = pui_ask_yes_no_here("Colour trace") != 0;
    if (e.quit || e.abort) return;
    const std::vector<PcmdHiddenPad> hidden = pcmd_find_hidden_pads();
    if (hidden.empty()) {
        pui_message("\nNo pads or vias under components.", 0);
        return;
    }
    BufferedFile* report = pui_open_report();
    if (e.abort) return;
    pui_report_heading(report, "Hidden Pads Under Components");
    WordStore* s = e.work_store;
    for (const PcmdHiddenPad& h : hidden) {
        const int32_t id = ws_peek(s, h.record, 0);
        // Each line gives the pad's type letter and number, the cover's number, and the cover's
        // 6-word text at word 6 between angle brackets.
        const std::string line =
            text_format("%c%ld is under P%ld  <", pcb_type_letter(pcb_id_type(id)), static_cast<long>(pcb_id_number(id)),
                        static_cast<long>(pcb_id_number(ws_peek(s, h.cover, 0)))) +
            ws_text_field(s, h.cover, 6, 6) + ">\n";
        pui_report_line(report, line.c_str());
        // With colour on, each hidden pad is also redrawn in the highlight colour.
        if (colour) pcb_redraw(h.record, 1, 0, 0, PCB_COLOUR_HIGHLIGHT);
    }
    pui_close_report(report);
}
