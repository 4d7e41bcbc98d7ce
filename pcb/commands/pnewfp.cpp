// NEW_pad-1, -2, -n and NEW_flatpack: the label question, the footprint forms, and the
// positioning and storing of the new element.
#include "pcb/commands/pnewfp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "graphics/tw.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/psymbol.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/ppick.h"
#include "pcb/commands/perase.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

namespace {

// Each row of a footprint form is one Field: field_label gives its name, field_text its shown
// value, and edit_field the change a click makes. Several rows share a parameter: F_PITCH,
// F_PIN_DISTANCE and F_PAD_PITCH all edit pitch with different limits, and F_COUNT and F_PADS both
// edit count.
enum Field : int {
    F_COUNT, F_PITCH, F_ROW, F_STAGGER, F_HOLE, F_LAND, F_OVAL, F_OVAL_NC, F_OVAL_LEN, F_PLUS,
    F_PIN_DISTANCE, F_FIRST_ROW, F_PAD_WIDTH, F_PAD_DEPTH, F_OUT_WIDTH, F_OUT_DEPTH, F_OFFSET, F_LAYER,
    F_PADS, F_PAD_PITCH, F_CONTACT, F_KEY, F_SIDE, F_TYPE, F_ROW_C, F_ROW_NC, F_DIRECT,
};

// PAD_1 and PAD_2 come from menu codes 220 and 221, and PAD_N from any other code of the pad
// command; FLAT_PACK and EDGE each have their own command.
enum Variant : int { PAD_1 = 0, PAD_2 = 1, PAD_N = 2, FLAT_PACK = 3, EDGE = 4 };

// Lengths are whole numbers in board units, shown through pui_display_length_text; every command
// starts from these defaults and then sets its own count and pitch.
struct Params {
    int32_t count = 0, pitch = 0, row = 0, hole = 0, land = 0, oval_length = 104;
    bool staggered = false, oval = false, oval_nc = false, plus = false;
    int32_t first_row = 5, pad_width = 25, pad_depth = 70, width = 400, depth = 400, offset = 0;
    int side = LAYER_C;   // a flat pack's or edge connector's copper side: 0 or 7
    // Edge connectors.
    int32_t contact = 275, key = 0;
    bool double_sided = true;
    // The connector's numbering type, 0 to 3, cycled by its row; a single-sided connector is
    // stored as type 0 whatever this holds.
    int type = 0;
    double direct_x = -1, direct_y = -1;   // typed coordinates; both negative: digitise
};

struct NewFootprint {
    Variant variant = PAD_1;
    std::vector<Field> rows;
    Params p;
};
// One footprint is built at a time: the form's row callback receives only a row index, so it reads
// and edits this global, which each command resets before filling its rows.
NewFootprint g_new;

const char* field_label(Field f, Variant v) {
    switch (f) {
    case F_COUNT: return "Number of Pins";
    case F_PITCH: return "Pin pitch";
    case F_ROW: return "Row distance";
    case F_STAGGER: return "Staggered rows";
    case F_HOLE: return "Hole diameter";
    case F_LAND: return "Land diameter";
    case F_OVAL: return v == PAD_N ? "Oval pads" : "Oval pad";
    case F_OVAL_NC: return "Oval NC only";
    case F_OVAL_LEN: return "Oval pad length";
    case F_PLUS: return "+ Sign at pin";
    case F_PIN_DISTANCE: return "Pin distance";
    case F_FIRST_ROW: return "Pins per row";
    case F_PAD_WIDTH: return "Pad width";
    case F_PAD_DEPTH: return "Pad depth";
    case F_OUT_WIDTH: return "Outl. width";
    case F_OUT_DEPTH: return "Outl. depth";
    case F_OFFSET: return "Pin 1 offset";
    case F_LAYER: return "Layer";
    case F_PADS: return "Number of Pads";
    case F_PAD_PITCH: return "Pad pitch";
    case F_CONTACT: return "Pad length";
    case F_KEY: return "Polarising key";
    case F_SIDE: return "Side";
    case F_TYPE: return "Connector type";
    case F_ROW_C: return "C";
    case F_ROW_NC: return "NC";
    case F_DIRECT: return "Direct place";
    }
    return "";
}

// The direct-place row sets both coordinates or resets both to -1, so either one being
// non-negative means typed placement.
bool direct_place(const Params& p) { return p.direct_x >= 0 || p.direct_y >= 0; }

// The first three contact numbers of a row of the connector type, the second row's as for 50
// pads.
std::string contact_row(const Params& p, bool second) {
    // Indexed by type and row. A single-sided connector always reads type 0's first row, and its
    // second row is never shown; a double-sided type 2 shows 1, 2, 3 for C and 50, 49, 48 for NC.
    static const int kRows[4][2][3] = {
        {{1, 2, 3}, {1, 2, 3}}, {{1, 3, 5}, {2, 4, 6}}, {{1, 2, 3}, {50, 49, 48}}, {{1, 2, 3}, {26, 27, 28}}};
    if (second && !p.double_sided) return "";
    const int* r = kRows[p.double_sided ? p.type : 0][second ? 1 : 0];
    return text_format("%d, %d, %d", r[0], r[1], r[2]);
}

std::string count_text(int32_t v) { return text_format("%ld", static_cast<long>(v)); }
std::string yes_no(bool flag) { return flag ? "YES" : "NO"; }

std::string field_text(Field f) {
    const Params& p = g_new.p;
    switch (f) {
    case F_COUNT: return count_text(p.count);
    case F_PITCH: return pui_display_length_text(p.pitch);
    case F_ROW: return pui_display_length_text(p.row);
    case F_STAGGER: return yes_no(p.staggered);
    case F_HOLE: return pui_display_length_text(p.hole);
    case F_LAND: return pui_display_length_text(p.land);
    case F_OVAL: return yes_no(p.oval);
    case F_OVAL_NC: return yes_no(p.oval_nc);
    case F_OVAL_LEN: return pui_display_length_text(p.oval_length);
    case F_PLUS: return p.plus ? "ON" : "OFF";
    case F_PIN_DISTANCE: return pui_display_length_text(p.pitch);
    case F_FIRST_ROW: return count_text(p.first_row);
    case F_PAD_WIDTH: return pui_display_length_text(p.pad_width);
    case F_PAD_DEPTH: return pui_display_length_text(p.pad_depth);
    case F_OUT_WIDTH: return pui_display_length_text(p.width);
    case F_OUT_DEPTH: return pui_display_length_text(p.depth);
    case F_OFFSET: return count_text(p.offset);
    case F_LAYER: return p.side == LAYER_C ? "C" : "NC";
    case F_PADS: return count_text(p.count);
    case F_PAD_PITCH: return pui_display_length_text(p.pitch);
    case F_CONTACT: return pui_display_length_text(p.contact);
    case F_KEY: return count_text(p.key);
    case F_SIDE: return p.double_sided ? "DOUBLE" : "SINGLE";
    case F_TYPE: return count_text(p.type);
    case F_ROW_C: return contact_row(p, false);
    case F_ROW_NC: return contact_row(p, true);
    case F_DIRECT:
        if (!direct_place(p)) return "OFF";
        return text_format("%s,%s", pui_display_length_text(p.direct_x).c_str(),
                           pui_display_length_text(p.direct_y).c_str());
    }
    return "";
}

// A double-sided connector of type 0 has its contacts in pairs, one on each side.
bool pairs_needed(const Params& p) { return p.double_sided && p.type == 0; }

// Every row is refilled after each edit because one change can move others: a new pin count clamps
// the first-row and offset counts, and a new type changes both contact rows.
void show_all() {
    for (size_t i = 0; i < g_new.rows.size(); ++i) pcmd_form_set_row(static_cast<int>(i), field_text(g_new.rows[i]));
}

// A whole number of at least `minimum` (below, or not a number: "\nIllegal value."), at most
// `maximum`; a count of 251 or more must be confirmed. 1 with *value set, 0 for an empty answer.
int ask_count(int32_t* value, int32_t minimum, int32_t maximum, const char* prompt, bool confirm) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, prompt, TEXT_TRIM_BOTH);
        // An empty answer or an abort leaves *value as it was.
        if (answer[0] == '\0' || e.abort) return 0;
        double v = 0;
        // A fraction such as 2.5 fails the floor test and counts as illegal, like text and values
        // below the minimum; only values above the maximum get the range message, and either way
        // the question comes again.
        if (!pui_parse_real(answer, &v) || v != std::floor(v) || v < minimum) {
            pui_message("\nIllegal value.", 0);
            continue;
        }
        if (v > maximum) {
            pui_message(text_format("\nSorry, must be between %ld and %ld", static_cast<long>(minimum),
                                    static_cast<long>(maximum))
                            .c_str(),
                        0);
            continue;
        }
        const int32_t n = static_cast<int32_t>(v);
        // Refusing the confirmation asks for the count again rather than ending.
        if (confirm && n >= 251 &&
            !pui_ask_yes_no_here(text_format("%ld pins !!  Are you serious?", static_cast<long>(n)).c_str()))
            continue;
        *value = n;
        return 1;
    }
}

void edit_length(int32_t* value, int32_t minimum, int32_t maximum, const char* prompt) {
    double v = *value;
    // The edit starts from the current value and stores it rounded; when pui_edit_value reports no
    // value the parameter keeps its old one.
    if (pui_edit_value(&v, minimum, maximum, prompt)) *value = num_round_to_long(v);
}

void edit_field(Field f) {
    Params& p = g_new.p;
    switch (f) {
    case F_COUNT: {
        // Only a pad layout looks up a standard count: 16 pins set pitch 100 and row 300 and turn
        // staggering off, while an unlisted count such as 15 keeps the pitch and row already set.
        const bool pads = g_new.variant == PAD_N;
        if (!ask_count(&p.count, 3, PCMD_MAX_PINS, "\nTotal number of pins = ", true)) return;
        if (pads && pcmd_standard_pad_layout(p.count, &p.pitch, &p.row)) p.staggered = false;
        // Neither count may exceed the pins: with 10 pins in the first row, cutting 20 pins to 8
        // leaves 8 in the first row.
        p.first_row = std::min(p.first_row, p.count);
        p.offset = std::min(p.offset, p.count);
        return;
    }
    case F_FIRST_ROW: ask_count(&p.first_row, 0, p.count, "\nNumber of pins in the first row = ", false); return;
    case F_OFFSET: ask_count(&p.offset, 0, p.count, "\nOffset for pin 1 = ", false); return;
    case F_PITCH: edit_length(&p.pitch, 10, 2000, "\nPin distance = "); return;
    case F_PIN_DISTANCE: edit_length(&p.pitch, 1, 2000, "\nPin distance = "); return;
    case F_ROW: edit_length(&p.row, 10, 10000, "\nRow distance = "); return;
    case F_HOLE: edit_length(&p.hole, 0, 780, "\nHole diameter = "); return;
    case F_LAND: edit_length(&p.land, 0, 780, "\nLand diameter = "); return;
    case F_OVAL_LEN:
        // The pad length matters only for oval pads, so this row ignores clicks while oval is off;
        // switching oval off also clears oval NC, which toggles only while oval is on.
        if (p.oval) edit_length(&p.oval_length, 1, 780, "\nPad length = ");
        return;
    case F_PAD_WIDTH: edit_length(&p.pad_width, 0, 2000, "\nPad width = "); return;
    case F_PAD_DEPTH: edit_length(&p.pad_depth, 1, 2000, "\nPad depth = "); return;
    case F_OUT_WIDTH: edit_length(&p.width, 1, 20000, "\nOutline width = "); return;
    case F_OUT_DEPTH: edit_length(&p.depth, 1, 20000, "\nOutline depth = "); return;
    case F_STAGGER: p.staggered = !p.staggered; return;
    case F_OVAL:
        p.oval = !p.oval;
        if (!p.oval) p.oval_nc = false;
        return;
    case F_OVAL_NC:
        if (p.oval) p.oval_nc = !p.oval_nc;
        return;
    case F_PLUS: p.plus = !p.plus; return;
    case F_LAYER: p.side = p.side == LAYER_C ? LAYER_NC : LAYER_C; return;
    case F_PADS:
        // The question starts from the current count and repeats after an odd count for a
        // double-sided type 0 connector, whose contacts come in pairs; a key beyond the new count
        // is pulled back to it.
        for (int32_t n = p.count;;) {
            if (!ask_count(&n, 1, PCMD_MAX_PINS, "\nTotal number of pins = ", true)) return;
            if (pairs_needed(p) && n % 2 != 0) {
                pui_message("\nOnly even number of pins for this type of connector.", 0);
                continue;
            }
            p.count = n;
            p.key = std::min(p.key, n);
            return;
        }
    case F_PAD_PITCH: edit_length(&p.pitch, 10, 2000, "\nPin distance = "); return;
    case F_CONTACT: edit_length(&p.contact, 40, 2000, "\nLength of contact = "); return;
    case F_KEY: ask_count(&p.key, 0, p.count, "\nPosition of polarising key = ", false); return;
    case F_SIDE:
        // Going from single to double sided with type 0 needs an even count, so 21 pads refuse the
        // switch; going back to single sided is always allowed.
        if (!p.double_sided && p.type == 0 && p.count % 2 != 0) {
            pui_message("\nCan't make a type 0 double sided connector with odd number of pins.", 0);
            return;
        }
        p.double_sided = !p.double_sided;
        return;
    case F_TYPE:
        if (!p.double_sided) {
            pui_message("\nNot relevant for single sided connector.", 0);
            return;
        }
        // Types cycle 0, 1, 2, 3, 0; with 21 pads the step from 3 lands on 1 instead of 0.
        p.type = (p.type + 1) % 4;
        if (p.type == 0 && p.count % 2 != 0) {
            // Type 0 is passed over, so that the other types stay within reach.
            pui_message("\nCan't make a type 0 double sided connector with odd number of pins.", 0);
            p.type = 1;
        }
        return;
    case F_ROW_C:
    case F_ROW_NC: return;
    case F_DIRECT: {
        // The edit starts from the previous coordinates, or 0 when placement is digitised. An
        // empty X answer turns direct placement off; an empty Y keeps both earlier coordinates.
        double x = std::max(p.direct_x, 0.0), y = std::max(p.direct_y, 0.0);
        if (!pui_edit_value(&x, 0, 32767, "\nX coord = ")) {
            p.direct_x = p.direct_y = -1;
            return;
        }
        if (!pui_edit_value(&y, 0, 32767, "\nY coord = ")) return;
        p.direct_x = num_round_to_long(x);
        p.direct_y = num_round_to_long(y);
        return;
    }
    }
}

// The form passes the row index as user data. An index beyond the rows does nothing; after an edit
// every row is shown again.
int row_callback(FormField*, intptr_t user) {
    const size_t row = static_cast<size_t>(user);
    if (row >= g_new.rows.size()) return 1;
    edit_field(g_new.rows[row]);
    show_all();
    return 1;
}

// ---- The label ---------------------------------------------------------------------------------

struct NewLabel {
    std::string label;
    DlibPart* part = nullptr;   // the linked netlist component, or null
};

// Asks the label until one is taken (1) or the answer is empty or the input ended (0).
int ask_label(NewLabel* out) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nComponent label = ", TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return 0;
        // The label is upper-cased before every test, so "u12" and "U12" are the same; more than
        // six characters are refused, as the record keeps six.
        const std::string label = ascii_upper_copy(answer);
        if (label.size() > 6) {
            pui_message("\nMax. 6 characters, please.", 0);
            continue;
        }
        int32_t number = 0;
        // A label already on the board is refused, and so is a netlist part whose type already has
        // a current pcb symbol.
        if (pgeo_find_label(label.c_str(), 0, &number)) {
            pui_message(text_format("\n%s already placed on board.", label.c_str()).c_str(), 0);
            continue;
        }
        DlibPart* part = e.netlist && e.netlist->parts ? dlib_find_part(label.c_str(), e.netlist->parts) : nullptr;
        if (part && psym_current(part->type)) {
            pui_message(text_format("\nSorry, %s already has a pcb symbol.", label.c_str()).c_str(), 0);
            continue;
        }
        // An unplaced netlist part must be linked on purpose: a no asks for another label, unless
        // it came with an abort, which ends the question.
        if (part &&
            !pui_ask_yes_no_here(
                text_format("%s already exists (unplaced). Link this pcb symbol to it", label.c_str()).c_str())) {
            if (e.abort) return 0;
            continue;
        }
        out->label = label;
        out->part = part;
        return 1;
    }
}

// ---- Positioning and storing -----------------------------------------------------------------

WordStore* store() { return pcb_editor().work_store; }
// A word of the record buffer, which the new element is written into before it is stored.
int32_t& buf(int word) { return pcmd_buffer_word(word); }

// The words of a pad layout that say where its pads lie (the placement point at the origin).
void pad_words(const Params& p, int q, int32_t words[WS_RECORD_WORDS]) {
    // Cleared first, so that pcb_pad_position_words sees only the count, the pitch, the row
    // distance, and the quadrant with its stagger bit.
    std::fill(words, words + WS_RECORD_WORDS, 0);
    words[11] = p.count;
    // A single pad has no pitch, and only PAD_N has a second row.
    words[18] = p.count > 1 ? p.pitch : 0;
    words[19] = g_new.variant == PAD_N ? p.row : 0;
    words[25] = q | (p.staggered ? 0x04 : 0);
}

// The body box of a pad layout around its placement point at the origin.
void pad_body(const Params& p, int32_t box[4]) {
    int32_t words[WS_RECORD_WORDS];
    pad_words(p, 0, words);
    // Starting from the extreme values, the box takes the minimum and maximum over every pad
    // centre at quadrant 0.
    box[0] = box[1] = INT32_MAX;
    box[2] = box[3] = INT32_MIN;
    for (int32_t i = 1; i <= p.count; ++i) {
        int32_t x = 0, y = 0;
        pcb_pad_position_words(words, PCB_COMPONENT, i, &x, &y);
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    // The box grows by half the largest of land, hole and oval length: land 60, hole 32 and oval
    // length 104 give 52 on each side.
    const int32_t r = std::max({p.land, p.hole, p.oval ? p.oval_length : 0}) / 2;
    box[0] -= r;
    box[1] -= r;
    box[2] += r;
    box[3] += r;
}

// The digitised reference point starts at (10, 10), as Place's.
constexpr int32_t kStart = 10;

void place_pads(const NewLabel& l) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    const Params& p = g_new.p;
    // A socket is added only to layouts of two pads or more, and only when the board defaults ask
    // for it.
    const bool socket = e.defaults.socket_on_dil && p.count >= 2;
    const int filter = p.count == 1 ? PGEO_FILTER_NEW_PAD : PGEO_FILTER_ANY;
    int32_t local[4];
    pad_body(p, local);
    for (;;) {
        double x = kStart, y = kStart;
        int q = 0;
        // The body box is moved to the start point (10, 10) and handed to positioning; what comes
        // back is stored as the element's box.
        int32_t box[4] = {local[0] + kStart, local[1] + kStart, local[2] + kStart, local[3] + kStart};
        const PcmdPosition at = pcmd_position_box(&x, &y, box, &q, 1);
        // A pick in the view area hands the menu input back, and any outcome other than a position
        // ends the command.
        if (at == PCMD_POSITION_VIEW) editor_hand_over_menu_input();
        if (at != PCMD_POSITIONED) return;
        const int32_t c = socket ? e.defaults.outline_clearance : 0;
        // With a socket, the room-test box grows by the outline clearance on every side; that
        // grown box is also stored as the space box in words 14 to 17.
        const int32_t space[4] = {box[0] - c, box[1] - c, box[2] + c, box[3] + c};
        const PcmdRoom room = pcmd_check_room(0, {}, filter, space, 1, "\nNo room!", nullptr);
        if (room == PCMD_ROOM_ABANDON) return;
        // A refusal goes back to positioning from (10, 10) again; an abandon ends the command.
        if (room == PCMD_ROOM_REFUSED) continue;
        pcmd_clear_buffer();
        const ElementId id = pcb_new_element_id(s, PCB_COMPONENT, &e.highest[PCB_COMPONENT]);
        if (!id) return;
        s->record_buffer[1] = id;
        int32_t words[WS_RECORD_WORDS];
        pad_words(p, q, words);
        for (int k = 0; k < 4; ++k) {
            buf(2 + k) = box[k];
            buf(14 + k) = space[k];
        }
        ws_set_buffer_text(s, 7, l.label.c_str(), 6);
        // Word 9 is the land radius: a land of 60 stores 30.
        buf(9) = num_round_to_long(p.land / 2.0);
        buf(10) = p.hole;
        buf(11) = p.count;
        buf(12) = num_round_to_long(x);
        buf(13) = num_round_to_long(y);
        buf(18) = words[18];
        buf(19) = words[19];
        // Above the quadrant and stagger bits: 0x08 socket (the bit Socket ON/OFF toggles), 0x10
        // oval, 0x20 plus sign, 0x40 oval on NC only.
        buf(25) = words[25] | (socket ? 0x08 : 0) | (p.oval ? 0x10 : 0) | (p.plus ? 0x20 : 0) | (p.oval_nc ? 0x40 : 0);
        buf(26) = p.oval ? p.oval_length : 0;
        ws_set_buffer_text(s, 30, l.label.c_str(), 6);
        // The record takes the fixed words plus four per pad; when the insert is refused,
        // last_point stays as it was.
        if (!pgeo_insert_fixed_element(WS_RECORD_WORDS + 4 * p.count, PGEO_AT_END, nullptr, l.part)) return;
        e.last_point[0] = buf(12);
        e.last_point[1] = buf(13);
        return;
    }
}

void place_flat_pack(const NewLabel& l) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    const Params& p = g_new.p;
    const int mirror = p.side == LAYER_C ? 1 : -1;
    const int32_t hw = p.width / 2, hd = p.depth / 2;
    for (;;) {
        double x = kStart, y = kStart;
        int q = 0;
        // A box of the outline's width and depth, centred on (10, 10): 400 by 400 gives -190, -190
        // to 210, 210.
        int32_t box[4] = {kStart - hw, kStart - hd, kStart - hw + p.width, kStart - hd + p.depth};
        const PcmdPosition at = pcmd_position_box(&x, &y, box, &q, mirror);
        if (at == PCMD_POSITION_VIEW) editor_hand_over_menu_input();
        if (at != PCMD_POSITIONED) return;
        const PcmdRoom room = pcmd_check_room(0, {}, PGEO_FILTER_ANY, box, 0, "\nNo room!", nullptr);
        if (room == PCMD_ROOM_ABANDON) return;
        if (room == PCMD_ROOM_REFUSED) continue;
        pcmd_clear_buffer();
        const ElementId id = pcb_new_element_id(s, PCB_FLAT_PACK, &e.highest[PCB_FLAT_PACK]);
        if (!id) return;
        s->record_buffer[1] = id;
        for (int k = 0; k < 4; ++k) buf(2 + k) = box[k];
        ws_set_buffer_text(s, 7, l.label.c_str(), 6);
        buf(9) = p.pitch;
        // The first-row count is doubled and the NC side adds 1: 5 pins in the first row on NC
        // store 11.
        buf(10) = p.first_row * 2 + (p.side == LAYER_NC ? 1 : 0);
        buf(11) = p.count;
        // The placement point is the centre of the placed box, while last_point below keeps the
        // digitised point.
        buf(12) = num_round_to_long((box[0] + box[2]) / 2.0);
        buf(13) = num_round_to_long((box[1] + box[3]) / 2.0);
        buf(14) = p.pad_width;
        buf(15) = p.pad_depth;
        // The quadrant plus four times the pin 1 offset: quadrant 1 with offset 3 stores 13.
        buf(25) = q + 4 * p.offset;
        if (!pgeo_insert_fixed_element(WS_RECORD_WORDS + 4 * p.count, PGEO_AT_END, nullptr, l.part)) return;
        e.last_point[0] = num_round_to_long(x);
        e.last_point[1] = num_round_to_long(y);
        return;
    }
}

// ---- Edge connectors ---------------------------------------------------------------------------

// The point on the board outline where a connector goes, with the side of the board it sits on.
struct EdgePoint {
    int32_t x = 0, y = 0;
    // The side code from pcmd_edge_side; edge_body turns the connector's shape by it, and it is
    // stored in word 25.
    int side = 0;
};

enum EdgeFound : int { EDGE_FOUND, EDGE_MISSED, EDGE_SLANTED };

// Moves (x, y), clamped into the board's extent, onto the outline edge under it.
EdgeFound find_edge(double x, double y, EdgePoint* out) {
    const EditorState& e = pcb_editor();
    // The point is clamped into the board first, so a point off the board is searched for at the
    // board's border.
    x = std::clamp(x, 0.0, static_cast<double>(e.board_width));
    y = std::clamp(y, 0.0, static_cast<double>(e.board_height));
    PcbPolyline outline;
    if (!pcb_editor_board_outline(&outline)) return EDGE_MISSED;
    double ox = 0, oy = 0;
    PcbLineHit hit{};
    // Missed when there is no outline, when the pick finds no outline line, or when the line's
    // index is below 1.
    if (!pcmd_pick_line_element(PCB_OUTLINE, 0, x, y, &ox, &oy, PCB_SCOPE_ACTIVE, &hit) || hit.index < 1) return EDGE_MISSED;
    const int32_t count = static_cast<int32_t>(outline.size());
    // A vertex hit stands for the edge that starts there (the last vertex: the edge ending there).
    int32_t k = hit.index;
    if (k >= count) k = count - 1;
    if (k < 1) return EDGE_MISSED;
    const PcbPoint a = outline[k - 1], b = outline[k];
    const bool vertical = a.x == b.x, horizontal = a.y == b.y;
    // A zero-length edge is both horizontal and vertical, and a slanted one is neither; both are
    // turned down.
    if (vertical == horizontal) return EDGE_SLANTED;
    // The point is snapped onto the edge: on a vertical edge x comes from the edge and y from the
    // found point, on a horizontal edge the other way round.
    out->x = vertical ? a.x : static_cast<int32_t>(ox);
    out->y = vertical ? static_cast<int32_t>(oy) : a.y;
    out->side = pcmd_edge_side(outline.data(), count, out->x, out->y, vertical);
    return EDGE_FOUND;
}

// The contact positions along the edge: the pairs of a two-row type share one.
int32_t edge_positions(const Params& p) {
    // Two-row types share one position per pair, so 21 pads of type 1 take 11 positions; type 0
    // and single-sided connectors take one per pad, and type 0's other side is a second element.
    return p.double_sided && p.type != 0 ? (p.count + 1) / 2 : p.count;
}

// The body box of a connector of the form's parameters at a point of an edge of the side.
void edge_body(const Params& p, const EdgePoint& at, int32_t box[4]) {
    const int32_t margin = p.pitch >= 102 ? 40 : 30;
    // Along the edge the body runs from -margin to past the last position (20 single-sided pads at
    // pitch 100 span -30 to 1930), and across it from 0 to the contact length.
    const int32_t along[2] = {-margin, (edge_positions(p) - 1) * p.pitch + margin};
    box[0] = box[1] = INT32_MAX;
    box[2] = box[3] = INT32_MIN;
    for (int32_t u : along)
        for (int32_t v : {0, p.contact}) {
            int32_t x = 0, y = 0;
            // Each of the four corners is turned by the side code and moved to the edge point; the
            // box is their minimum and maximum.
            pcb_turn_quadrant(u, v, at.side, &x, &y);
            box[0] = std::min(box[0], at.x + x);
            box[1] = std::min(box[1], at.y + y);
            box[2] = std::max(box[2], at.x + x);
            box[3] = std::max(box[3], at.y + y);
        }
}

// Asks typed coordinates for a direct placement again; false when they were left empty.
bool ask_direct(Params& p) {
    double x = std::max(p.direct_x, 0.0), y = std::max(p.direct_y, 0.0);
    // Unlike the form's row, an empty answer to either coordinate ends the placement here.
    if (!pui_edit_value(&x, 0, 32767, "\nX coord = ") || !pui_edit_value(&y, 0, 32767, "\nY coord = ")) return false;
    p.direct_x = num_round_to_long(x);
    p.direct_y = num_round_to_long(y);
    return true;
}

// Where the connector goes: digitised (twice at the same place to fix it) or typed ("Placement
// OK" to fix it), on a straight edge of the outline, with room. False when the command ends.
bool position_edge(Params& p, EdgePoint* at, int32_t body[4]) {
    const char* digitise = "\nDigitize the position of the edge connector (on the board outline)";
    // Set when the confirming pick found a different edge point; that point becomes the new
    // candidate without another pick being asked.
    bool have_point = false;
    for (;;) {
        double x = 0, y = 0;
        if (direct_place(p)) {
            x = p.direct_x;
            y = p.direct_y;
        } else if (!have_point) {
            pui_message(digitise, 0);
            if (!pcmd_next_pick(&x, &y)) return false;
        }
        if (!have_point) {
            const EdgeFound found = find_edge(x, y, at);
            // After a miss or a slanted edge, typed coordinates are asked again, while a digitised
            // placement asks for a new pick on the next pass.
            if (found != EDGE_FOUND) {
                pui_message(found == EDGE_MISSED ? "\nYou missed" : "\nYou must put it on a horizontal or vertical edge",
                            0);
                if (direct_place(p) && !ask_direct(p)) return false;
                continue;
            }
        }
        have_point = false;
        edge_body(p, *at, body);
        const PcmdRoom room = pcmd_check_room(0, {}, PGEO_FILTER_ANY, body, 0, "\nNo room.", "\nNo room.");
        if (room == PCMD_ROOM_ABANDON) return false;
        if (room == PCMD_ROOM_REFUSED) {
            if (direct_place(p) && !ask_direct(p)) return false;
            continue;
        }
        // The body stays highlighted while the placement is confirmed, and the highlight is
        // removed before the answer is acted on.
        pgeo_highlight_box(body[0], body[1], body[2], body[3]);
        if (direct_place(p)) {
            const int ok = pui_ask_yes_no_here("Placement OK");
            pgeo_remove_highlight();
            if (ok) return true;
            // After a no, the command ends on quit, abort or empty coordinates; new coordinates
            // are tested from the start.
            if (pcb_editor().quit || pcb_editor().abort || !ask_direct(p)) return false;
            continue;
        }
        pui_message("\nDigitise the same location again to fix.", 0);
        const int picked = pcmd_next_pick(&x, &y);
        pgeo_remove_highlight();
        if (!picked) return false;
        EdgePoint again;
        const EdgeFound found = find_edge(x, y, &again);
        // Fixing needs the second pick to land on exactly the same edge point and side; a
        // different valid point becomes the next candidate.
        if (found == EDGE_FOUND && again.x == at->x && again.y == at->y && again.side == at->side) return true;
        if (found != EDGE_FOUND) {
            pui_message(found == EDGE_MISSED ? "\nYou missed" : "\nYou must put it on a horizontal or vertical edge", 0);
            continue;
        }
        *at = again;
        have_point = true;
    }
}

// Writes and stores one connector element on a copper side (0 or 7); its record, 0 when the
// store refused it.
int32_t store_edge(const Params& p, const EdgePoint& at, const int32_t body[4], const std::string& label, int side,
                   DlibPart* part) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    pcmd_clear_buffer();
    const ElementId id = pcb_new_element_id(s, PCB_EDGE, &e.highest[PCB_EDGE]);
    if (!id) return 0;
    s->record_buffer[1] = id;
    for (int k = 0; k < 4; ++k) buf(2 + k) = body[k];
    // The space-test box keeps a margin of 39 except on a side lying on the board's extent.
    buf(14) = body[0] > 0 ? body[0] - 39 : body[0];
    buf(15) = body[1] > 0 ? body[1] - 39 : body[1];
    buf(16) = body[2] < e.board_width ? body[2] + 39 : body[2];
    buf(17) = body[3] < e.board_height ? body[3] + 39 : body[3];
    ws_set_buffer_text(s, 7, label.c_str(), 6);
    // A single-sided connector is stored as type 0 whatever the form says; word 10 is then the
    // type times two, plus 1 on NC.
    const int type = p.double_sided ? p.type : 0;
    buf(9) = p.pitch;
    buf(10) = type * 2 + (side == LAYER_NC ? 1 : 0);
    buf(11) = p.count;
    buf(12) = at.x;
    buf(13) = at.y;
    buf(18) = p.key;
    // Word 19 holds the contact paired with the key, or 0 when there is no key or no partner.
    buf(19) = p.key ? pcmd_edge_key_partner(type, p.count, p.key) : 0;
    buf(25) = at.side;
    buf(28) = p.contact;
    const int32_t keyed[2] = {buf(18), buf(19)};
    const int32_t record = pgeo_insert_fixed_element(WS_RECORD_WORDS + 4 * p.count, PGEO_AT_END, nullptr, part);
    if (!record) return 0;
    // No track may end on the key or the contact opposite it.
    for (int32_t pad : keyed) {
        // 0 (no key or no partner) and numbers beyond the pads are skipped.
        if (pad < 1 || pad > p.count) continue;
        int32_t first = 0;
        pcb_pad_connection_words(PCB_EDGE, 0, p.count, pad, &first);
        // The pad's connection words start at the offset that pcb_pad_connection_words gives, and
        // all four are set to -1.
        ws_seek(s, record, first);
        for (int k = 0; k < 4; ++k) ws_put_word(s, -1);
    }
    return record;
}

// The label of the second element of a double-sided type 0 connector: repeated while empty; a
// label in use is refused. False when the input ended or the command was abandoned.
bool ask_opposite_label(std::string* label) {
    EditorState& e = pcb_editor();
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nLabel for opposite side of board = ", TEXT_TRIM_BOTH);
        // Unlike the first label, this one cannot be left empty: only abort, quit or closed input
        // end the question.
        if (e.abort || e.quit || !tw_input_open()) return false;
        if (answer[0] == '\0') continue;
        const std::string typed = ascii_upper_copy(answer);
        if (typed.size() > 6) {
            pui_message("\nMax. 6 characters, please.", 0);
            continue;
        }
        int32_t number = 0;
        const bool in_netlist =
            e.netlist && e.netlist->parts && dlib_find_part(typed.c_str(), e.netlist->parts) != nullptr;
        // The second element gets no netlist part, so any label the netlist knows is refused here,
        // placed or not.
        if (pgeo_find_label(typed.c_str(), 0, &number) || in_netlist) {
            pui_message("\nLabel already exists.", 0);
            continue;
        }
        *label = typed;
        return true;
    }
}

void place_edge(const NewLabel& l) {
    EditorState& e = pcb_editor();
    Params& p = g_new.p;
    EdgePoint at;
    int32_t body[4];
    if (!position_edge(p, &at, body)) return;
    const int32_t first = store_edge(p, at, body, l.label, p.side, l.part);
    if (!first) return;
    e.last_point[0] = at.x;
    e.last_point[1] = at.y;
    // Only a double-sided type 0 connector has a second element: the same contacts on the other
    // copper side, with the same point and body.
    if (!pairs_needed(p)) return;
    std::string opposite;
    if (!ask_opposite_label(&opposite)) {
        // Without the second element the first is erased again, so a type 0 double-sided connector
        // never stays on one side only.
        pcmd_erase_component(first, 0, 0);
        return;
    }
    if (!store_edge(p, at, body, opposite, p.side == LAYER_C ? LAYER_NC : LAYER_C, nullptr)) {
        pcmd_erase_component(first, 0, 0);
        return;
    }
    pgeo_draw_element_chain(first, 1);
}

// The form of the variant; false when it was left (QUIT, a menu pick, ended input).
bool run_form(const char* title) {
    std::vector<const char*> labels;
    // The labels are field_label's static strings, one per row in the order of g_new.rows, so row
    // i of the form edits g_new.rows[i].
    for (Field f : g_new.rows) labels.push_back(field_label(f, g_new.variant));
    Form* form = pcmd_form_open(title, static_cast<int>(g_new.rows.size()), labels.data(), row_callback,
                                PCMD_BUTTONS_OK_QUIT);
    if (!form) return false;
    show_all();
    // Only OK leads on to placement; QUIT, a menu pick or ended input leave the board as it was.
    return pcmd_form_run(form) == PCMD_FORM_OK;
}

void begin_command() {
    pui_close_submenu(&menu_state().current_submenu);
    pui_clear_dialogue();
}

// The start of a footprint made on one copper side (flat packs, edge connectors): the working
// layer must be C or NC, which becomes the form's side; then the label. False when it ends.
bool begin_on_copper_side(Variant variant, NewLabel* label) {
    begin_command();
    EditorState& e = pcb_editor();
    if (!e.work_store) return false;
    // The working layer becomes the element's copper side, so it must be C or NC.
    if (e.work_layer != LAYER_C && e.work_layer != LAYER_NC) {
        pui_message("\nFirst select C or NC side as working layer, please.", 0);
        return false;
    }
    if (!ask_label(label)) return false;
    // g_new is reset only after the label is taken, so a refused label leaves the previous form's
    // state as it was.
    g_new = NewFootprint{};
    g_new.variant = variant;
    g_new.p.side = e.work_layer;
    return true;
}

}  // namespace

int pcmd_standard_pad_layout(int32_t pins, int32_t* pitch, int32_t* row) {
    // Only these pin counts have a standard layout; any other count returns 0 and leaves pitch and
    // row as they were.
    static const int32_t kStandard[] = {4, 6, 8, 14, 16, 18, 20, 22, 24, 28, 40, 48, 64};
    if (std::find(std::begin(kStandard), std::end(kStandard), pins) == std::end(kStandard)) return 0;
    *pitch = pins == 4 ? 200 : 100;
    if (pins < 22) *row = 300;
    else if (pins == 22) *row = 400;
    else if (pins == 48 || pins == 64) *row = 900;
    else *row = 600;
    return 1;
}

void pcmd_new_pad() {
    begin_command();
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    NewLabel label;
    if (!ask_label(&label)) return;
    g_new = NewFootprint{};
    const int code = pui_current_code();
    // Menu code 220 makes a single pad, 221 a pair, and any other code a layout of n pads.
    g_new.variant = code == 220 ? PAD_1 : code == 221 ? PAD_2 : PAD_N;
    Params& p = g_new.p;
    p.hole = e.defaults.pad_hole_diameter;
    // The field means the diameter: it starts with the default land when that is larger than
    // the hole.
    p.land = e.defaults.pad_land_diameter > p.hole ? e.defaults.pad_land_diameter : 0;
    switch (g_new.variant) {
    case PAD_1:
        p.count = 1;
        g_new.rows = {F_HOLE, F_LAND, F_OVAL, F_OVAL_LEN};
        break;
    case PAD_2:
        p.count = 2;
        p.pitch = 300;
        g_new.rows = {F_PITCH, F_HOLE, F_LAND, F_OVAL, F_OVAL_LEN, F_PLUS};
        break;
    default:
        p.count = 14;
        p.pitch = 100;
        p.row = 300;
        p.oval = p.oval_nc = true;
        g_new.rows = {F_COUNT, F_PITCH, F_ROW, F_STAGGER, F_HOLE, F_LAND, F_OVAL, F_OVAL_NC, F_OVAL_LEN};
        break;
    }
    if (!run_form("NEW PAD LAYOUT")) return;
    place_pads(label);
}

void pcmd_new_flatpack() {
    NewLabel label;
    if (!begin_on_copper_side(FLAT_PACK, &label)) return;
    Params& p = g_new.p;
    p.count = 20;
    p.pitch = 50;
    g_new.rows = {F_COUNT, F_PIN_DISTANCE, F_FIRST_ROW, F_PAD_WIDTH, F_PAD_DEPTH, F_OUT_WIDTH, F_OUT_DEPTH, F_OFFSET,
                  F_LAYER};
    if (!run_form("NEW FLATPACK")) return;
    place_flat_pack(label);
}

int32_t pcmd_edge_key_partner(int type, int32_t n, int32_t key) {
    // With 50 contacts, type 1 pairs neighbours (key 3 gives 4, key 4 gives 3), type 2 mirrors
    // (key 1 gives 50), and type 3 shifts by half (key 1 gives 26). Type 0 gives 0.
    if (key < 1 || key > n) return 0;
    int32_t partner = 0;
    switch (type) {
    case 1: partner = key % 2 != 0 ? key + 1 : key - 1; break;
    case 2: partner = n - key + 1; break;
    case 3: partner = key <= n / 2 ? key + n / 2 : key - n / 2; break;
    default: return 0;
    }
    if (partner < 1 || partner > n) return 0;
    // With an odd count one position has a contact on one side only (type 2: the middle one,
    // type 3: the last one of the second half); the number found then lies on the key's own
    // side and is no partner. Type 1's pairs always differ in side.
    if (type != 1 && (key <= n / 2) == (partner <= n / 2)) return 0;
    // With 21 contacts of type 2, key 11 meets itself (21 - 11 + 1) and gets 0, while key 10 gets
    // 12.
    return partner;
}

int pcmd_edge_side(const PcbPoint* outline, int32_t count, int32_t x, int32_t y, bool vertical) {
    // Crossings of a ray from the point (towards -x from a vertical edge, towards -y from a
    // horizontal one), each edge counted half-open so that a vertex on the ray counts once and
    // the edge under the point (which the ray runs along or starts on) not at all.
    int crossings = 0;
    // A closing point that repeats the first is left out of the edge count; an open outline
    // instead gets the edge from its last point back to the first through the modulo.
    const bool closed = count > 1 && outline[0].x == outline[count - 1].x && outline[0].y == outline[count - 1].y;
    const int32_t edges = closed ? count - 1 : count;
    for (int32_t i = 0; i < edges && count > 1; ++i) {
        const PcbPoint a = outline[i], b = outline[(i + 1) % count];
        // Across the ray is the coordinate the ray keeps; along, the one it runs down.
        const double a1 = vertical ? a.y : a.x, b1 = vertical ? b.y : b.x;
        const double a2 = vertical ? a.x : a.y, b2 = vertical ? b.x : b.y;
        const double c1 = vertical ? y : x, c2 = vertical ? x : y;
        // Edges parallel to the ray have the same coordinate across it at both ends and are
        // skipped here, so the division below never divides by zero.
        if ((a1 > c1) == (b1 > c1)) continue;
        const double at = a2 + (c1 - a1) * (b2 - a2) / (b1 - a1);
        if (at < c2) ++crossings;
    }
    const bool board_behind = crossings % 2 != 0;
    // On the outline (0,0), (100,0), (100,50), (0,50), (0,0), the point (100, 20) on the right
    // edge crosses only the left edge and gets 1; (0, 20) on the left edge crosses none and gets
    // 3.
    if (vertical) return board_behind ? 1 : 3;
    return board_behind ? 2 : 0;
}

void pcmd_new_edge_connector() {
    NewLabel label;
    if (!begin_on_copper_side(EDGE, &label)) return;
    Params& p = g_new.p;
    p.count = 20;
    p.pitch = 100;
    g_new.rows = {F_PADS, F_PAD_PITCH, F_CONTACT, F_KEY, F_SIDE, F_TYPE, F_ROW_C, F_ROW_NC, F_DIRECT, F_LAYER};
    if (!run_form("NEW EDGE CONNECTOR")) return;
    place_edge(label);
}
