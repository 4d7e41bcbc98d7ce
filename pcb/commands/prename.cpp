// Renaming components and networks: Rename-1, Rename all with its reading order, and the
// GROUND PLANE Rename.
#include "pcb/commands/prename.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "base/num.h"
#include "base/ring.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pirp.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

namespace {

// Uses floor rather than truncation so coordinates just below zero fall in band -1 instead of
// sharing band 0 with 0-179; with bands of 180, 179 gives 0 and 180 gives 1.
int32_t band(int32_t v) {
    return static_cast<int32_t>(std::floor(static_cast<double>(v) / PCB_RENAME_BAND));
}

// One element to renumber: its record, its label as stored, the label's letter prefix, and its
// position from words 12 and 13, which sets its place in the reading order.
struct Candidate {
    int32_t record;
    std::string label;
    std::string prefix;
    PcbPoint at;
};

// The labelled pad-like elements and pad groups in chain order (a pad group's members, which
// carry no label, are passed over through its word 28).
std::vector<Candidate> candidates(WordStore* s) {
    std::vector<Candidate> out;
    // Walks the element chain until the next record is 0 or less; next may be replaced below to
    // skip a pad group's members.
    for (int32_t r = pcb_first_element(s); r > 0;) {
        const int type = pcb_id_type(ws_peek(s, r, 0));
        int32_t next = pcb_next_element(s, r);
        // The low half of word 6, read as a signed 16-bit value, is negative on a pad-group
        // member; members are passed over because their group carries the label.
        const bool member = static_cast<int16_t>(ws_peek(s, r, 6) & 0xFFFF) < 0;
        // Vias count as pad types but are never renumbered.
        if ((pcb_is_pad_type(type) || type == PCB_PAD_GROUP) && type != PCB_VIA && !member) {
            const std::string label = ws_text_field(s, r, 6, 6);
            const std::string prefix = pcb_label_prefix(label);
            // A label with no leading letter gives an empty prefix and is left out, so it keeps
            // its label.
            if (!prefix.empty()) out.push_back({r, label, prefix, {ws_peek(s, r, 12), ws_peek(s, r, 13)}});
        }
        // The jump past the members is taken only when word 28 lies ahead of r, inside the store
        // and on an element; otherwise the walk steps on normally.
        if (type == PCB_PAD_GROUP) {
            const int32_t past = ws_peek(s, r, 28);
            if (past > r && past <= ws_record_count(s) && pcb_element_records(s, past) > 0) next = past;
        }
        r = next;
    }
    return out;
}

// The label text attached to the element at record gets the new text; it grows or shrinks
// about its centre along its reading direction.
void relabel_text(WordStore* s, int32_t record, const std::string& label) {
    // Word 24 of the element names its label text; the text must be a text element whose own word
    // 24 points back at record, else nothing changes.
    const int32_t t = ws_peek(s, record, 24);
    if (t <= 1 || t > ws_record_count(s) || pcb_element_records(s, t) <= 0) return;
    if (pcb_id_type(ws_peek(s, t, 0)) != PCB_TEXT || ws_peek(s, t, 24) != record) return;
    int32_t before[4];
    // The old area is saved and painted in background before any word changes, so it can be
    // painted again once the new text is in place.
    pcb_element_area(t, before);
    pcb_redraw(t, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    const int32_t old_count = ws_peek(s, t, 9);
    const int32_t new_count = static_cast<int32_t>(label.size());
    // The box changes by the change in character count times word 11; with 3 characters becoming 4
    // and word 11 at 60, grow is 60.
    const int32_t grow = (new_count - old_count) * ws_peek(s, t, 11);
    // Half of the change goes to the low side and the rest (grow - half) to the high side, so the
    // box changes by exactly grow even when grow is odd.
    const int32_t half = num_round_to_long(grow / 2.0);
    int32_t dx = 0, dy = 0;
    // The unit step of the reading direction comes from the quadrant in the low two bits of word
    // 25; on the other side (word 10 set) x is reversed.
    pcb_turn_quadrant(1, 0, ws_peek(s, t, 25) & 3, &dx, &dy);
    if (ws_peek(s, t, 10) != 0) dx = -dx;   // the other side reads mirrored
    const int axis = dx != 0 ? 0 : 1;       // the box grows along x or along y
    const int32_t low = ws_peek(s, t, 2 + axis) - half, high = ws_peek(s, t, 4 + axis) + (grow - half);
    ws_seek(s, t, 2 + axis);
    ws_put_word(s, low);
    ws_seek(s, t, 4 + axis);
    ws_put_word(s, high);
    ws_seek(s, t, 9);
    ws_put_word(s, new_count);
    ws_seek(s, t, 12);
    // The anchor in words 12 and 13 moves back half the growth along the reading direction, which
    // keeps the text's centre fixed.
    ws_put_word(s, ws_peek(s, t, 12) - dx * half);
    ws_put_word(s, ws_peek(s, t, 13) - dy * half);
    ws_put_text(s, t, 28, label.c_str(), 8);
    // The board where the old text lay and where the new one lies is painted again.
    pcb_redraw_area(before);
    pcb_redraw_element_area(t);
}

}  // namespace

std::vector<size_t> pcb_rename_order(const std::vector<PcbPoint>& positions, int32_t board_width,
                                     int32_t board_height, const PcbRenameOrder& order) {
    struct Key {
        int32_t first, second;
    };
    std::vector<Key> keys;
    for (const PcbPoint& p : positions) {
        // Coordinates are mirrored so the smaller key always comes first; from the right edge, x
        // becomes board_width - x.
        const int32_t x = order.left_to_right ? p.x : board_width - p.x;
        // Top to bottom flips y: on a board 4000 high, y 3900 becomes 100 (band 0) and y 100
        // becomes 3900 (band 21), so the upper element is taken first.
        const int32_t y = order.top_to_bottom ? board_height - p.y : p.y;
        // Rows first compares the band of y, then the band of x; columns first does the reverse.
        keys.push_back(order.horizontal ? Key{band(y), band(x)} : Key{band(x), band(y)});
    }
    std::vector<size_t> index(positions.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = i;
    // A stable sort keeps elements that share both bands in chain order.
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        if (keys[a].first != keys[b].first) return keys[a].first < keys[b].first;
        return keys[a].second < keys[b].second;
    });
    return index;
}

std::string pcb_label_prefix(const std::string& label) {
    std::string prefix;
    for (char c : label) {
        // Stops at the first character that is not a letter, so "R1A" gives "R".
        if (!ascii_is_letter(c)) break;
        prefix += ascii_upper(c);
    }
    return prefix;
}

int pcmd_rename_components(const PcbRenameOrder& order, bool by_type) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return 0;
    const std::vector<Candidate> found = candidates(s);
    std::vector<PcbPoint> positions;
    positions.reserve(found.size());
    for (const Candidate& c : found) positions.push_back(c.at);
    // One counter per prefix by type, else a single counter under the empty key; components R then
    // C are named R1, C1 by type, and R1, C2 otherwise.
    std::map<std::string, long> counters;
    int changed = 0;
    for (size_t i : pcb_rename_order(positions, e.board_width, e.board_height, order)) {
        const Candidate& c = found[i];
        const long number = ++counters[by_type ? c.prefix : std::string()];
        const std::string label = c.prefix + std::to_string(number);
        // A label that already matches is skipped: it is not rewritten, annotated or counted.
        if (label == c.label) continue;
        // Word 6 is written first, then the label text, then the ".REN_COM" record from the old
        // label to the new one.
        ws_put_text(s, c.record, 6, label.c_str(), 6);
        relabel_text(s, c.record, label);
        pui_irp_rename(c.label, label);
        ++changed;
    }
    if (changed) pcb_mark_modified();
    return changed;
}

void pcmd_rename_all() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    bool answers[4];
    const char* const questions[4] = {"Number by type", "Left to right", "Top to bottom",
                                      "Priority in horizontal direction"};
    // Answers in order: by type, left to right, top to bottom, rows first; a quit or abort at any
    // question leaves every label as it was.
    for (int i = 0; i < 4; ++i) {
        answers[i] = pui_ask_yes_no_here(questions[i]) != 0;
        if (e.quit || e.abort) return;
    }
    pcmd_rename_components(PcbRenameOrder{answers[1], answers[2], answers[3]}, answers[0]);
}

int pcmd_rename_component(int32_t record, const std::string& label) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    const PcmdChain c;
    // Only the start record of an element may be renamed.
    if (!s || label.empty() || !c.is_start(record)) return 0;
    const int type = c.type(record);
    // A pad-group member is refused; its group is renamed instead.
    if (!(type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_PAD_GROUP || type == PCB_FLAT_PACK) ||
        pcmd_is_member(c, record))
        return 0;
    int32_t number = 0;
    // A label already on another component or pad is refused.
    if (pgeo_find_label(label.c_str(), record, &number)) return 0;
    const std::string old = ws_text_field(s, record, 6, 6);
    // The same label counts as success but writes no annotation record.
    if (old == label) return 1;
    // A part of the netlist not placed yet owns its label as well: taking it would give the
    // schematic two components of one identity and the placement of that part this one's.
    const bool netlist = e.netlist && e.netlist_loaded && e.netlist->parts;
    bool taken = false;
    if (netlist)
        ring_for_each<DlibPart>(e.netlist->parts, [&](DlibPart* p) {
            if (p->placed_record != record && p->label == label) taken = true;
        });
    if (taken) return 0;
    // The rename is reported before the board words change.
    pui_irp_rename(old, label);
    ws_put_text(s, record, 6, label.c_str(), 6);
    relabel_text(s, record, label);
    // The netlist follows the board, as the schematic will once it reads the record.
    if (netlist)
        ring_for_each<DlibPart>(e.netlist->parts, [&](DlibPart* p) {
            if (p->placed_record == record) p->label = label;
        });
    pcb_mark_modified();
    return 1;
}

int pcmd_rename_network(int32_t record, const std::string& label) {
    WordStore* s = pcb_editor().work_store;
    const PcmdChain c;
    if (!s || label.empty() || !c.is_start(record) || !pcmd_is_copper(record)) return -1;
    // When the pick lands on a plane whose word 24 names another plane, the rename goes to that
    // plane, which the header calls the hole's plane.
    if (c.type(record) == PCB_PLANE && c.word(record, 24) != 0 && c.is_start(c.word(record, 24)) &&
        c.type(c.word(record, 24)) == PCB_PLANE)
        record = c.word(record, 24);
    // The old label is read before it is overwritten, because the joined-copper pass looks for
    // copper carrying it.
    const std::string old = ws_text_field(s, record, 20, 8);
    ws_put_text(s, record, 20, label.c_str(), 8);
    if (c.type(record) == PCB_PLANE) pgeo_copy_net_attributes(PGEO_COPY_LABEL, record);
    pcb_mark_modified();
    bool joined = false;
    const long n = pcmd_relabel_joined_copper(record, old.c_str(), label.c_str(), &joined);
    if (joined) pui_message(text_format("%4ld new label%s.\n", n, n > 1 ? "s" : "").c_str(), 0);
    return static_cast<int>(n);
}

namespace {

// The component, edge connector, pad group or flat pack under a pick (a member: its group).
int32_t picked_component(double x, double y) {
    // The types are tried in this order and the first hit wins.
    for (int type : {PCB_COMPONENT, PCB_EDGE, PCB_FLAT_PACK}) {
        int32_t index = 0;
        double px = 0, py = 0;
        if (!pcb_pick_element(type, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE)) continue;
        // A successful pick leaves the picked element's record in buffer_record.
        const int32_t r = pcb_editor().work_store->buffer_record;
        const PcmdChain c;
        // A pick on a member renames its group; a member without a group gives 0, read as a miss.
        if (const int32_t group = pcmd_group_of(c, r)) return group;
        return pcmd_is_member(c, r) ? 0 : r;
    }
    return 0;
}

std::string ask_upper(const std::string& prompt) {
    char answer[81] = {};
    pui_prompt_line(answer, sizeof answer, prompt.c_str(), TEXT_TRIM_BOTH);
    // An abort returns an empty label, which callers treat like an empty answer.
    if (pcb_editor().abort) return "";
    return ascii_upper_copy(answer);
}

void rename_picked_component(double x, double y) {
    const int32_t r = picked_component(x, y);
    if (!r) {
        pui_message("\nYou missed.", 0);
        return;
    }
    WordStore* s = pcb_editor().work_store;
    // Asks again after a refused label until it is accepted or the answer is empty.
    for (;;) {
        const std::string label =
            ask_upper(text_format("\nOld label = %s, New label = ", ws_text_field(s, r, 6, 6).c_str()));
        if (label.empty()) return;
        if (pcmd_rename_component(r, label)) return;
        pui_message("\nAmbiguous label.", 0);
    }
}

void rename_picked_network(double x, double y) {
    double px = 0, py = 0;
    // A working layer above LAYER_NC is treated as a miss, as is a pick with no copper under it.
    if (pcb_editor().work_layer > LAYER_NC || pcmd_pick_line_element(PCB_PICK_COPPER, 0, x, y, &px, &py, PCB_SCOPE_WORK) <= 0) {
        pui_message("\nYou missed.", 0);
        return;
    }
    WordStore* s = pcb_editor().work_store;
    const int32_t r = s->buffer_record;
    const bool plane = pcb_id_type(ws_peek(s, r, 0)) == PCB_PLANE;
    const std::string label = ask_upper(text_format("\nOld label = %s, New %s label = ",
                                                    ws_text_field(s, r, 20, 8).c_str(), plane ? "Ground Plane" : "Track"));
    if (label.empty()) return;
    pcmd_rename_network(r, label);
}

}  // namespace

void pcmd_rename() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    // Code 407 is the GROUND PLANE rename; any other code renames components.
    const bool network = pui_current_code() == 407;
    pcmd_show_prompt();
    double x = 0, y = 0;
    // Each pick is handled in turn until pcmd_next_pick returns false, which ends the command.
    while (pcmd_next_pick(&x, &y)) {
        if (network)
            rename_picked_network(x, y);
        else
            rename_picked_component(x, y);
        if (e.abort) return;
        pcmd_show_prompt();
    }
}
