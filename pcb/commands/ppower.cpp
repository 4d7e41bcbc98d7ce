// Power connect and Auto label.
#include "pcb/commands/ppower.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptext.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pstore.h"

namespace {

// The store is fetched from the editor at each call rather than cached, so code here always works
// on the editor's current work store.
WordStore* store() { return pcb_editor().work_store; }
int32_t& buf(int word) { return pcmd_buffer_word(word); }

// The power layer carrying the voltage (its flag set), or -1.
int power_layer_of(int32_t voltage) {
    // The voltage table is read afresh on each call; the first flagged entry of the eight with
    // that voltage wins, so a voltage on two flagged layers gives the lower index.
    VoltageLayerTable t;
    pcb_read_voltage_table(store(), &t);
    for (int k = 0; k < 8; ++k)
        if (t.flag[k] && t.voltage[k] == voltage) return k;
    return -1;
}

// The bounds are inclusive, so a pick exactly on the far corner (board_width, board_height) still
// counts as on the board.
bool on_board(double x, double y) {
    const EditorState& e = pcb_editor();
    return x >= 0 && y >= 0 && x <= e.board_width && y <= e.board_height;
}

// A connection word Power connect has written, with what it held before the command.
struct TouchedWord {
    // record and word locate the connection word written; before is the value it held when the
    // command first touched it.
    int32_t record, word, before;
};

// Whether any word written still differs from what it held: a pad tied and untied again in
// the same command leaves the board as it was.
bool any_changed(const PcmdChain& c, const std::vector<TouchedWord>& touched) {
    for (const TouchedWord& t : touched)
        if (c.word(t.record, t.word) != t.before) return true;
    return false;
}

}  // namespace

void pcmd_power_connect() {
    EditorState& e = pcb_editor();
    int layer = -1;
    for (;;) {
        char answer[64];
        if (pui_prompt_line(answer, sizeof answer, "\nVoltage level to connect/disconnect pads", TEXT_TRIM_BOTH) == 0) {
            pui_clear_dialogue();
            return;
        }
        int32_t voltage = 0;
        if (!text_to_int32(answer, &voltage)) {
            pui_message("\nIllegal value.", 0);
            continue;
        }
        layer = power_layer_of(voltage);
        if (layer >= 0) break;
        pui_message("\nNo such power layer", 0);
    }
    // Layer k is stored as -(k + 10), so layer 0 gives -10 and layer 7 gives -17, the range the
    // rats-nest walk reads back as a power tie.
    const int32_t code = -(layer + 10);
    // Kept so that design_modified can be recomputed after each toggle, and can fall back to its
    // old value, rather than only ever being set.
    const bool modified_before = e.design_modified;
    std::vector<TouchedWord> touched;
    pui_message("\nPick the pads you want to connect/disconnect", 0);
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        if (!on_board(x, y)) {
            gk_bell(1);
            continue;
        }
        int32_t pad = 0;
        double px = 0, py = 0;
        // A pick that finds nothing, or finds a pad number below 1, counts as a miss.
        if (!pcb_pick_element(PCB_COMPONENT, 0, &pad, &px, &py, x, y, PCB_SCOPE_ACTIVE) || pad < 1) {
            pui_message("\nYou missed.", 0);
            continue;
        }
        const int32_t r = store()->buffer_record;
        const PcmdChain c;
        // For a member of a group, the group's label is shown in the message rather than the
        // member's own.
        const int32_t group = pcmd_is_member(c, r) ? pcmd_group_of(c, r) : 0;
        const std::string label = ws_text_field(c.s, group ? group : r, 6, 6);
        int32_t free_word = 0, tied = 0;
        // Of the pad's connection words, the first holding the code marks it tied and the first
        // holding 0 is free; a tied word wins, so picking the same pad again unties it.
        for (const PcmdConnection& k : pcmd_connections(c, r)) {
            if (k.pad != pad) continue;
            if (c.word(r, k.word) == code && !tied) tied = k.word;
            if (c.word(r, k.word) == 0 && !free_word) free_word = k.word;
        }
        char text[96];
        const int32_t written = tied ? tied : free_word;
        bool seen = false;
        // Only the first write to a word records its before value; later writes keep that
        // original, so any_changed compares with the board as it was before the command.
        for (const TouchedWord& t : touched) seen = seen || (t.record == r && t.word == written);
        if (written && !seen) touched.push_back({r, written, c.word(r, written)});
        if (tied) {
            pcmd_put(c.s, r, tied, 0);
            std::snprintf(text, sizeof text, "\n%s, pad %ld disconnected", label.c_str(), static_cast<long>(pad));
        } else if (free_word) {
            pcmd_put(c.s, r, free_word, code);
            std::snprintf(text, sizeof text, "\n%s, pad %ld connected", label.c_str(), static_cast<long>(pad));
        } else {
            // With neither a tied nor a free word, nothing was written and nothing is added to
            // touched.
            pcmd_report_connection_limit(c.word(r, 0), pad);
            continue;
        }
        // For example, tying and then untying one pad makes any_changed false, so the flag returns
        // to what it was before the command.
        e.design_modified = modified_before || any_changed(c, touched);
        pui_message(text, 0);
        if (e.abort) return;
    }
}

int pcmd_place_label(int32_t record, bool* placed, bool* no_room) {
    // This is the form Auto label uses: the test goes through the editor's index of the board.
    return pcmd_place_label_by(record, placed, no_room, pgeo_space_test_indexed);
}

int pcmd_place_label_by(int32_t record, bool* placed, bool* no_room, PcmdSpaceTest space_test) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    *placed = false;
    *no_room = false;
    // Word 6 is read as a signed 16-bit value, and its low half must be positive; a nonzero word
    // 24 means a label text is already linked, so no label is placed twice.
    const int32_t w6 = static_cast<int16_t>(ws_peek(s, record, 6) & 0xFFFF);
    if (w6 <= 0 || ws_peek(s, record, 24) != 0) return 0;
    const std::string label = ws_text_field(s, record, 6, 6);
    if (label.empty()) return 0;
    const int type = pcb_id_type(ws_peek(s, record, 0));
    const int32_t n = static_cast<int32_t>(label.size());
    const int32_t h = e.defaults.text_size;
    const int32_t w2 = pcmd_text_half_length(n, h);
    const int32_t w = 2 * w2;
    // Only edge connectors and flat packs can sit on the far side, taken from bit 0 of their word
    // 10.
    const bool far_side = (type == PCB_EDGE || type == PCB_FLAT_PACK) && (ws_peek(s, record, 10) & 1);
    const int32_t x1 = ws_peek(s, record, 2), y1 = ws_peek(s, record, 3), x2 = ws_peek(s, record, 4),
                  y2 = ws_peek(s, record, 5);
    // cx and cy are the centre of the element's box, and d is the gap kept between that box and
    // the label.
    const int32_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, d = 39;
    // The candidates in order lie past y1, x2, y2 and x1, then past x2, y2, x1 and y1 again with
    // the other orientation, and last centred on the element; even indices are horizontal (w by
    // h), odd ones vertical (h by w).
    const int32_t boxes[10][4] = {
        {cx - w2, y1 - d - h, cx + w2, y1 - d},      {x2 + d, cy - w2, x2 + d + h, cy + w2},
        {cx - w2, y2 + d, cx + w2, y2 + d + h},      {x1 - d - h, cy - w2, x1 - d, cy + w2},
        {x2 + d, cy - h / 2, x2 + d + w, cy + h / 2}, {cx - h / 2, y2 + d, cx + h / 2, y2 + d + w},
        {x1 - d - w, cy - h / 2, x1 - d, cy + h / 2}, {cx - h / 2, y1 - d - w, cx + h / 2, y1 - d},
        {cx - w2, cy - h / 2, cx + w2, cy + h / 2},   {cx - h / 2, cy - w2, cx + h / 2, cy + w2},
    };
    const PcbViewSide side = far_side ? PCB_SIDE_N : PCB_SIDE_C;
    for (int k = 0; k < 10; ++k) {
        const int32_t* b = boxes[k];
        // The element itself is excluded, and only texts are tested on the side the label goes to.
        if (space_test(record, PCB_TEXT, b[0], b[1], b[2], b[3], 0, PGEO_SPACE_SIDE, side) !=
            PGEO_SPACE_FREE)
            continue;
        // The store's stamp is taken before insertion so that pgeo_space_index_added can bring the
        // index up to date with what the insertion added.
        const uint64_t stamp = s->stamp;
        // The quadrant is 0 for the even, horizontal candidates and 1 for the odd, vertical ones.
        const int quadrant = k & 1;
        pcmd_clear_buffer();
        const ElementId id = pcb_new_element_id(s, PCB_TEXT, &e.highest[PCB_TEXT]);
        // When no id can be had, the function returns 0 with both *placed and *no_room false.
        if (!id) return 0;
        buf(0) = id;
        for (int j = 0; j < 4; ++j) buf(2 + j) = b[j];
        buf(9) = n;
        buf(10) = far_side ? 7 : 0;
        buf(11) = h;
        // The start point: the lower left of a horizontal text, the lower right of a vertical
        // one, the other end in x on the non-component side.
        const bool right = (quadrant == 1) != far_side;
        buf(12) = right ? b[2] : b[0];
        buf(13) = b[1];
        buf(18) = 1;
        // The text points back to its element here, and the element is pointed at the text once it
        // is stored.
        buf(24) = record;
        buf(25) = quadrant;
        const int32_t r = pgeo_insert_fixed_element(WS_RECORD_WORDS, PGEO_AT_END, label.c_str(), nullptr);
        if (!r) return 0;
        pcmd_put(s, record, 24, r);
        pgeo_space_index_added(r, stamp);
        *placed = true;
        const int layer = far_side ? LAYER_SNC : LAYER_SC;
        // A displayed silk layer needs no note.
        if (pcb_layer_active(layer)) return 0;
        return far_side ? PCMD_NOTE_N_HIDDEN : PCMD_NOTE_C_HIDDEN;
    }
    *no_room = true;
    return 0;
}

void pcmd_auto_label() {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s) return;
    // Labels go on the silk screen, so any other work layer is switched to the component-side silk
    // before placing.
    if (e.work_layer != LAYER_SC && e.work_layer != LAYER_SNC) {
        e.work_layer = LAYER_SC;
        pui_refresh_status_panel();
    }
    char question[96];
    std::snprintf(question, sizeof question, "Character width (%s) : %1.3lf", pui_unit_text(),
                  pui_to_display_units(e.defaults.text_size));
    // Answering yes keeps the shown width; otherwise the size is edited within 1 to 255 and saved
    // to the working defaults.
    if (!pui_ask_yes_no_here(question)) {
        if (e.quit) return;
        double size = e.defaults.text_size;
        if (!pui_edit_value(&size, 1, 255, "\nText size = ")) {
            pui_clear_dialogue();
            return;
        }
        // The edited size is rounded, so 12.5 becomes a whole value before it is stored.
        e.defaults.text_size = num_round_to_long(size);
        pcb_write_working_defaults(s, &e.defaults);
    }
    const std::vector<int32_t> starts = pcb_element_starts(s);
    int notes = 0;
    bool told = false;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t r = starts[i];
        const int type = pcb_id_type(ws_peek(s, r, 0));
        bool label = type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_FLAT_PACK;
        if (type == PCB_PAD_GROUP) {
            // A pad group gets a label only when its word 10 is a multiple of 8.
            label = ws_peek(s, r, 10) % 8 == 0;
            // The walk goes on behind the group's members.
            const int32_t past = ws_peek(s, r, 28);
            while (i + 1 < starts.size() && starts[i + 1] < past) ++i;
        }
        if (!label) continue;
        bool placed = false, no_room = false;
        // The note bits of every label are ORed together, so a single message can cover both sides
        // at the end.
        notes |= pcmd_place_label(r, &placed, &no_room);
        if (no_room) {
            // The header is shown once, and each crowded element's label is then appended after
            // it.
            if (!told) pui_message("\nNo room for Label.", 0);
            told = true;
            const std::string name = " " + ws_text_field(s, r, 6, 6);
            pui_message(name.c_str(), 0);
        }
        if (e.abort) return;
    }
    // With both bits set, both silk layers are hidden and one combined note is shown.
    if ((notes & 3) == 3)
        pui_message("\nNote! Screen print layers not displayed", 0);
    else if (notes & PCMD_NOTE_C_HIDDEN)
        pui_message("\nNote! Screen print on component side not displayed", 0);
    else if (notes & PCMD_NOTE_N_HIDDEN)
        pui_message("\nNote! Screen print on non-component side not displayed", 0);
}
