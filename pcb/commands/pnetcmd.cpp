// Track widths, fixing of rats-nest links, the routing area, ground-plane hatching, erasing of
// blocking areas and planes, and component sockets.
#include <algorithm>
#include <cstring>

#include "base/num.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/ppick.h"
#include "platform/ascii.h"

namespace {

// The colour of the routing area's frame.
constexpr int kRoutingAreaColour = 15;
// Word 25 of a pad component: the socket flag.
constexpr int32_t kSocketFlag = 8;

// Word 10 of a track is its layer; a track on either silk-screen layer is a line of the silk
// screen, and every copper test below turns it away.
bool silk_layer(int32_t layer) { return layer == LAYER_SC || layer == LAYER_SNC; }

// Words 2 to 5 of an element are its box (x1, y1, x2, y2) and the test is inclusive: with box {0,
// 0, 100, 100} an element boxed 10, 10, 100, 90 counts, while one reaching x 101 does not.
bool box_holds(const double box[4], const PcmdChain& c, int32_t r) {
    return c.word(r, 2) >= box[0] && c.word(r, 3) >= box[1] && c.word(r, 4) <= box[2] && c.word(r, 5) <= box[3];
}

// A box of the group commands, by two corners after the item's prompt; one without width or
// height gets `small` and is asked again. False when the command ends.
bool ask_box(double box[4], const char* small) {
    for (;;) {
        pcmd_show_prompt();
        if (!pcmd_digitise_box(box)) return false;
        // Both sides must be strictly positive: a box digitised as a line or a point shows the
        // message, and the prompt comes again, so the group commands never run on an empty area.
        if (box[2] > box[0] && box[3] > box[1]) return true;
        pui_message(small, 0);
    }
}

// A copper track of the chain (not a silk-screen line).
bool copper(const PcmdChain& c, int32_t r) {
    return c.is_start(r) && c.type(r) == PCB_TRACK && !silk_layer(c.word(r, 10));
}

// Draws an element anew after a change that may take something away from its picture: first in
// the background, then by layer (a pad group and a plane with their chains).
void redraw(int32_t record) { pcmd_unhighlight_element(record); }

}  // namespace

// The type test comes first, so a pick on a pad or a plane is refused without a message; only a
// silk-screen line gets one.
int pcmd_copper_track(int32_t record) {
    const PcmdChain c;
    if (!c.is_start(record) || c.type(record) != PCB_TRACK) return 0;
    if (!silk_layer(c.word(record, 10))) return 1;
    pui_message("\nSorry, not a track. It's a line in silk screen layer", 0);
    return 0;
}

// ---- Widths -------------------------------------------------------------------------------------

int pcmd_set_track_width(int32_t record, int32_t width) {
    const PcmdChain c;
    if (!copper(c, record) || width < PCMD_TRACK_WIDTH_MIN || width > PCMD_TRACK_WIDTH_MAX) return 0;
    // The box before the change is kept so that, when the track becomes narrower, the strip its
    // wider picture covered is repainted as well as the new one.
    int32_t before[4];
    pcb_element_area(record, before);
    // The old picture is wiped in the background colour before any word changes, since a narrower
    // track drawn over it would leave the old edges showing.
    pcb_redraw(record, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    pcmd_put(c.s, record, 16, pcb_width_code(width));
    pcmd_put(c.s, record, 17, width);
    pgeo_update_bounding_box(c.s, record);
    pcb_redraw_area(before);
    pcb_redraw_element_area(record);
    pcb_mark_modified();
    return 1;
}

int32_t pcmd_change_widths_in_box(const double box[4], int32_t old_width, int32_t new_width) {
    const PcmdChain c;
    if (!c.s) return 0;
    int32_t changed = 0;
    // The count comes from pcmd_set_track_width's result, so a new width outside the limits
    // changes and counts nothing.
    for (int32_t r : c.starts)
        if (copper(c, r) && box_holds(box, c, r) && c.word(r, 17) == old_width)
            changed += pcmd_set_track_width(r, new_width);
    return changed;
}

void pcmd_width_one() {
    EditorState& e = pcb_editor();
    pcmd_for_each_pick(PCB_TRACK, "\nYou missed.", [&](int32_t r) {
        if (!pcmd_copper_track(r)) return true;
        // The current width in word 17 is where the edit starts; when no value comes back the
        // track keeps its width, otherwise the value is rounded to a whole number.
        double width = ws_peek(e.work_store, r, 17);
        const std::string prompt = text_format("\nTrack width %s = ", pui_unit_text());
        if (pui_edit_value(&width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX, prompt.c_str()))
            pcmd_set_track_width(r, num_round_to_long(width));
        return !e.abort;
    });
}

void pcmd_width_group() {
    EditorState& e = pcb_editor();
    double box[4];
    while (ask_box(box, "\nA bigger rectangle, please.")) {
        int32_t old_width = 0, new_width = 0;
        const char* unit = pui_unit_text();
        // Both widths must be given; leaving either empty drops this box and the loop asks for
        // another.
        if (pcmd_edit_value_prompt(&old_width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX,
                                   text_format("\nOld track width %s = ", unit), 1000) &&
            pcmd_edit_value_prompt(&new_width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX,
                                   text_format("\nNew Track width %s = ", unit), 1000))
            pcmd_change_widths_in_box(box, old_width, new_width);
        if (e.abort) return;
    }
}

// ---- Fixing -------------------------------------------------------------------------------------

namespace {

// The kinds that carry a fix mark in word 27 (members do not: theirs is the pad length).
bool fixable(const PcmdChain& c, int32_t r) {
    // A component or flat pack that is a member of a pad group is refused, so only the group
    // itself carries the mark for its pads.
    switch (c.type(r)) {
    case PCB_TRACK: return !silk_layer(c.word(r, 10));
    case PCB_COMPONENT:
    case PCB_FLAT_PACK: return !pcmd_is_member(c, r);
    case PCB_EDGE:
    case PCB_PAD_GROUP:
    case PCB_VIA: return true;
    default: return false;
    }
}

// Word 27 is read as bits, 1 for a rats-nest link and 2 for an auto-routed one: a mark of 3
// matches every kind, a mark of 2 only ALL and AUTO_ROUTED, and 0 none.
bool fix_matches(int32_t mark, PcmdFixKind kind) {
    switch (kind) {
    case PCMD_FIX_RATS_NEST: return (mark & 1) != 0;
    case PCMD_FIX_AUTO_ROUTED: return (mark & 2) != 0;
    default: return mark != 0;
    }
}

}  // namespace

int pcmd_fix_element(int32_t record) {
    const PcmdChain c;
    if (!c.is_start(record)) return 0;
    if (pcmd_is_member(c, record)) record = pcmd_group_of(c, record);
    if (!record || !fixable(c, record) || c.word(record, 27) == 0) return 0;
    // The whole word is cleared, not only the bit the kind asked about, so fixing a rats-nested
    // element also drops an auto-routed bit on it.
    pcmd_put(c.s, record, 27, 0);
    redraw(record);
    pcb_mark_modified();
    return 1;
}

int32_t pcmd_fix_in_box(const double box[4], PcmdFixKind kind) {
    const PcmdChain c;
    if (!c.s) return 0;
    int32_t fixed = 0;
    for (int32_t r : c.starts)
        if (fixable(c, r) && box_holds(box, c, r) && fix_matches(c.word(r, 27), kind)) fixed += pcmd_fix_element(r);
    return fixed;
}

void pcmd_fix_one() {
    pcmd_for_each_pick(PCB_PICK_ANY, "\nYou missed.", [](int32_t r) {
        const PcmdChain c;
        if (c.type(r) == PCB_TRACK && !pcmd_copper_track(r)) return true;
        const int32_t owner = pcmd_is_member(c, r) ? pcmd_group_of(c, r) : r;
        // A pick that is neither fixable nor inside a group rings the bell; an element whose word
        // 27 is already 0 is passed silently by pcmd_fix_element.
        if (owner && fixable(c, owner))
            pcmd_fix_element(owner);
        else
            gk_bell(1);
        return true;
    });
}

void pcmd_fix_group() {
    EditorState& e = pcb_editor();
    double box[4];
    while (ask_box(box, "\nA bigger box, please")) {
        for (;;) {
            char answer[81];
            pui_prompt_line(answer, sizeof answer, "\nAll, rats Nested or auto Routed : ", TEXT_TRIM_BOTH);
            if (e.abort) return;
            if (answer[0] == '\0') break;
            // Only a one-character answer is read, in either case: "A" or "n" choose a kind, while
            // "All" becomes the null character and gets the reminder.
            const char k = answer[1] == '\0' ? ascii_upper(answer[0]) : '\0';
            if (k == 'A' || k == 'N' || k == 'R') {
                pcmd_fix_in_box(box, k == 'A' ? PCMD_FIX_ALL : k == 'N' ? PCMD_FIX_RATS_NEST : PCMD_FIX_AUTO_ROUTED);
                break;
            }
            pui_message("\nA, N or R please.", 0);
        }
    }
}

// ---- The routing area ---------------------------------------------------------------------------

void pcmd_read_routing_area(int32_t area[4]) {
    const WordStore* s = pcb_editor().work_store;
    for (int k = 0; k < 4; ++k) area[k] = s ? ws_peek(s, 2, 22 + k) : 0;
}

void pcmd_write_routing_area(const int32_t area[4]) {
    WordStore* s = pcb_editor().work_store;
    if (!s) return;
    for (int k = 0; k < 4; ++k) pcmd_put(s, 2, 22 + k, area[k]);
    pcb_mark_modified();
}

void pcmd_routing_area() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    // ROUTE-all writes the board's full extent rather than four zeros, so afterwards a frame along
    // the board edge is shown instead of the whole-board message.
    if (pui_current_code() == 331) {
        const int32_t whole[4] = {0, 0, e.board_width, e.board_height};
        pcmd_write_routing_area(whole);
        pcmd_show_prompt();
        return;
    }
    for (;;) {
        int32_t area[4];
        pcmd_read_routing_area(area);
        if (area[0] == 0 && area[1] == 0 && area[2] == 0 && area[3] == 0)
            pui_message("\nCurrently the whole board is selected for routing.", 0);
        else
            pcmd_draw_rectangle(area[0], area[1], area[2], area[3], kRoutingAreaColour);
        pcmd_show_prompt();
        double box[4];
        const int got = pcmd_digitise_box(box);
        // The frame goes with a repaint of the board.
        pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
        // The repaint comes before this test so the frame is gone even when the command ends
        // without a new box.
        if (!got) return;
        // The area lies on the board: every pad does.
        const int32_t limit[4] = {e.board_width, e.board_height, e.board_width, e.board_height};
        // Each corner is rounded and clamped into the board: on a 10000 by 8000 board, a box from
        // (-20, 50.4) to (12000, 7000) is stored as 0, 50, 10000, 7000.
        for (int k = 0; k < 4; ++k) area[k] = std::clamp<int32_t>(num_round_to_long(box[k]), 0, limit[k]);
        pcmd_write_routing_area(area);
    }
}

// ---- Hatching -----------------------------------------------------------------------------------

namespace {

// A ground plane, not a hole in one nor a blocking area.
bool copper_plane(const PcmdChain& c, int32_t r) {
    // Word 24 holds the plane a hole belongs to (0 for a plane itself), and word 13 equal to 1
    // marks a blocking area; both are turned away.
    return c.is_start(r) && c.type(r) == PCB_PLANE && c.word(r, 24) == 0 && c.word(r, 13) != 1;
}

}  // namespace

int32_t pcmd_set_all_hatching(bool on) {
    const PcmdChain c;
    if (!c.s) return 0;
    int32_t changed = 0;
    for (int32_t r : c.starts) {
        // Holes are never changed. Switching off clears every other plane, blocking areas
        // included, while switching on also needs a copper plane on an active layer.
        if (c.type(r) != PCB_PLANE || c.word(r, 24) != 0) continue;
        if (on && (!copper_plane(c, r) || !pcb_layer_active(c.word(r, 10)))) continue;
        const int32_t want = on ? 1 : 0;
        // Planes already in the wanted state are skipped, so the result counts real changes and an
        // unchanged board is not marked modified.
        if (c.word(r, 28) == want) continue;
        pcmd_put(c.s, r, 28, want);
        ++changed;
    }
    if (changed) pcb_mark_modified();
    return changed;
}

void pcmd_show_hatch() {
    const int code = pui_current_code();
    if (code == 413 || code == 417) {
        pcmd_set_all_hatching(code == 413);
        pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
        return;
    }
    pcmd_for_each_pick(PCB_PLANE, "\nYou missed.", [](int32_t r) {
        const PcmdChain c;
        if (c.word(r, 24) != 0) r = c.word(r, 24);   // a hole stands for its plane
        if (!copper_plane(c, r)) {
            gk_bell(1);
            return true;
        }
        // Any nonzero switch counts as on and becomes 0, and 0 becomes 1.
        pcmd_put(c.s, r, 28, c.word(r, 28) ? 0 : 1);
        pcb_mark_modified();
        redraw(r);
        return true;
    });
}

// ---- Blocking areas and planes ------------------------------------------------------------------

void pcmd_erase_area() {
    // Code 338 erases only blocking areas (word 13 equal to 1) and code 402 only the others,
    // planes and holes; a pick of the wrong kind is reported as a miss and the next pick follows.
    const bool blocking = pui_current_code() == 338;
    pcmd_for_each_pick(PCB_PLANE, "\nYou missed.", [&](int32_t r) {
        const PcmdChain c;
        if ((c.word(r, 13) == 1) != blocking)
            pui_message("\nYou missed.", 0);
        else
            pcmd_erase_line_element(r, 0, PCMD_LINE_ERASE);
        return true;
    });
}

// ---- Sockets ------------------------------------------------------------------------------------

void pcmd_toggle_socket() {
    pcmd_for_each_pick(PCB_COMPONENT, "\nYou missed.", [](int32_t r) {
        const PcmdChain c;
        if (c.type(r) != PCB_COMPONENT || pcmd_is_member(c, r)) return true;
        pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BACKGROUND);
        // The exclusive or flips the bit that place_pads sets as 0x08 for a socket, and keeps the
        // quadrant, stagger, oval and plus bits of word 25 as they were.
        pcmd_put(c.s, r, 25, c.word(r, 25) ^ kSocketFlag);
        pcb_redraw_element_area(r);
        pcb_mark_modified();
        return true;
    });
}
