// The text box shared by the silk-screen text commands.
#include "pcb/commands/ptext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pstore.h"

namespace {
// A text's length in character widths: the last character's spacing is not counted.
double text_widths(int32_t characters) { return characters - 0.333; }
}  // namespace

int32_t pcmd_text_length(int32_t characters, int32_t size) {
    return num_round_to_long(text_widths(characters) * size);
}

int32_t pcmd_text_half_length(int32_t characters, int32_t size) {
    return num_round_to_long(text_widths(characters) * size * 0.5);
}

void pcmd_text_box(int32_t characters, int32_t size, int32_t x, int32_t y, int quadrant, int mirror, int32_t box[4]) {
    const int32_t l = pcmd_text_length(characters, size), h = size;
    // Corners of the unturned box relative to the start point, turned a quarter at a time.
    int32_t cx[2] = {0, l}, cy[2] = {0, h};
    for (int q = 0; q < (quadrant & 3); ++q) {
        for (int k = 0; k < 2; ++k) {
            const int32_t t = cx[k];
            cx[k] = -cy[k];
            cy[k] = t;
        }
    }
    if (mirror < 0) {
        cx[0] = -cx[0];
        cx[1] = -cx[1];
    }
    box[0] = x + std::min(cx[0], cx[1]);
    box[2] = x + std::max(cx[0], cx[1]);
    box[1] = y + std::min(cy[0], cy[1]);
    box[3] = y + std::max(cy[0], cy[1]);
}

namespace {

// The most characters a free text takes.
constexpr size_t kTextMax = 80;

// Positions, tests and stores one text on the working silk layer; owner 0 for a free text.
// False when the command is to end (input ended or abandoned).
bool place_text(const std::string& text, int32_t owner, double x, double y) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    const int32_t n = static_cast<int32_t>(text.size());
    const int32_t h = e.defaults.text_size;
    const bool far = e.work_layer == LAYER_SNC;
    const int mirror = far ? -1 : 1;
    // A text that fits the board in neither direction can never be placed.
    const int32_t length = pcmd_text_length(n, h);
    if (length > e.board_width && length > e.board_height) {
        pui_message("\nNo room.", 0);
        return true;
    }
    int quadrant = 0;
    int32_t box[4];
    for (;;) {
        double rx = x, ry = y;
        int q = 0;
        pcmd_text_box(n, h, num_round_to_long(rx), num_round_to_long(ry), 0, mirror, box);
        const PcmdPosition how = pcmd_position_box(&rx, &ry, box, &q, mirror);
        if (how != PCMD_POSITIONED) {
            if (how == PCMD_POSITION_VIEW) editor_hand_over_menu_input();
            return how == PCMD_POSITION_EMPTY;
        }
        x = num_round_to_long(rx);
        y = num_round_to_long(ry);
        quadrant = q & 3;
        pcmd_text_box(n, h, static_cast<int32_t>(x), static_cast<int32_t>(y), quadrant, mirror, box);
        if (e.quit) break;
        if (owner) {
            // A label may lie over its component and anything else; only the board's edge counts.
            const int r = pgeo_space_test(0, PGEO_FILTER_NEW_PAD, box[0], box[1], box[2], box[3], 0,
                                          PGEO_SPACE_LAYER, static_cast<PcbViewSide>(e.view.side));
            if (r != PGEO_SPACE_OFF_BOARD) break;
            pgeo_highlight_box(box[0], box[1], box[2], box[3]);
            pui_message("\nNo room.", 0);
            pgeo_remove_highlight();
            continue;
        }
        const PcmdRoom room = pcmd_check_room(0, {}, PGEO_FILTER_NEW_PAD, box, 0, "\nNo room.", nullptr);
        if (room == PCMD_ROOM_FREE) break;
        if (room == PCMD_ROOM_ABANDON) return false;
    }
    if (e.abort) return false;
    pcmd_clear_buffer();
    const ElementId id = pcb_new_element_id(s, PCB_TEXT, &e.highest[PCB_TEXT]);
    if (!id) return false;
    int32_t& b0 = pcmd_buffer_word(0);
    b0 = id;
    for (int k = 0; k < 4; ++k) pcmd_buffer_word(2 + k) = box[k];
    pcmd_buffer_word(8) = quadrant;
    pcmd_buffer_word(9) = n;
    pcmd_buffer_word(10) = far ? 7 : 0;
    pcmd_buffer_word(11) = h;
    pcmd_buffer_word(12) = static_cast<int32_t>(x);
    pcmd_buffer_word(13) = static_cast<int32_t>(y);
    pcmd_buffer_word(18) = 1;
    pcmd_buffer_word(24) = owner;
    pcmd_buffer_word(25) = quadrant;
    const int32_t r = pgeo_insert_fixed_element(28 + (n + 1) / 2, PGEO_AT_END, text.c_str(), nullptr);
    if (!r) return false;
    if (owner) pcmd_put(s, owner, 24, r);
    return !e.quit;
}

}  // namespace

void pcmd_use_silk_layer() {
    EditorState& e = pcb_editor();
    if (e.work_layer != LAYER_SC && e.work_layer != LAYER_SNC) {
        e.work_layer = LAYER_SC;
        pui_refresh_status_panel();
        pui_message("\nNote! Working layer set to Silk screen, Component side", 0);
    }
    if (!pcb_layer_active(e.work_layer)) pui_message("\nNote! Working layer not visible", 0);
}

void pcmd_text_new() {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    if (!s) return;
    pcmd_use_silk_layer();
    for (;;) {
        pcmd_show_prompt();
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in)) return;
        const int view = in.view, key = in.key;
        double x = in.x, y = in.y;
        if (in.kind == EDITOR_INPUT_LINE) {
            // Any input there asks for a free text. A letter typed there (a pick on the strip
            // may have gone to scrolling the dialogue window, so the user starts typing) is the
            // text's first character, not lost: it stands after the prompt and the line goes on.
            std::string first;
            if (!editor_is_pick(key) && key > ' ' && key < 0x7F) first.assign(1, static_cast<char>(key));
            const std::string prompt = "\nText = " + first;
            char answer[kTextMax + 1] = {};
            const int n = pui_prompt_line(answer, sizeof answer - first.size(), prompt.c_str(),
                                          first.empty() ? TEXT_TRIM_BOTH : TEXT_TRIM_TRAILING);
            if (e.abort || (n <= 0 && first.empty())) return;
            if (!place_text(first + answer, 0, e.board_width / 2.0, e.board_height / 2.0)) return;
            continue;
        }
        if (view != PCB_VIEW_DRAWING || x < 0 || y < 0 || x > e.board_width || y > e.board_height) {
            gk_bell(1);
            continue;
        }
        int32_t r = pcmd_pick_at(PCB_ANY_PAD, x, y, "\nYou missed.");
        if (!r) continue;
        const PcmdChain c;
        if (pcmd_is_member(c, r)) r = pcmd_group_of(c, r);
        const int type = r ? c.type(r) : -1;
        if (type != PCB_COMPONENT && type != PCB_EDGE && type != PCB_FLAT_PACK && type != PCB_PAD_GROUP) continue;
        if (c.word(r, 24) != 0) {
            pui_message("\nSorry, this component already has an attached label.", 0);
            continue;
        }
        const std::string label = ws_text_field(s, r, 6, 6);
        if (label.empty()) continue;
        if (!place_text(label, r, x, y)) return;
    }
}
