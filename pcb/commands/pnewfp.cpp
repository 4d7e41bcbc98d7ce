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
#include "graphics/editor/menu.h"
#include "graphics/editor/pui_menu.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/psymbol.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

namespace {

enum Field : int {
    F_COUNT, F_PITCH, F_ROW, F_STAGGER, F_HOLE, F_LAND, F_OVAL, F_OVAL_NC, F_OVAL_LEN, F_PLUS,
    F_PIN_DISTANCE, F_FIRST_ROW, F_PAD_WIDTH, F_PAD_DEPTH, F_OUT_WIDTH, F_OUT_DEPTH, F_OFFSET, F_LAYER,
};

enum Variant : int { PAD_1 = 0, PAD_2 = 1, PAD_N = 2, FLAT_PACK = 3 };

struct Params {
    int32_t count = 0, pitch = 0, row = 0, hole = 0, land = 0, oval_length = 104;
    bool staggered = false, oval = false, oval_nc = false, plus = false;
    int32_t first_row = 5, pad_width = 25, pad_depth = 70, width = 400, depth = 400, offset = 0;
    int side = LAYER_C;   // a flat pack's copper side: 0 or 7
};

struct NewFootprint {
    Variant variant = PAD_1;
    std::vector<Field> rows;
    Params p;
};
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
    }
    return "";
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
    }
    return "";
}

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
        if (answer[0] == '\0' || e.abort) return 0;
        double v = 0;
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
        if (confirm && n >= 251 &&
            !pui_ask_yes_no_here(text_format("%ld pins !!  Are you serious?", static_cast<long>(n)).c_str()))
            continue;
        *value = n;
        return 1;
    }
}

void edit_length(int32_t* value, int32_t minimum, int32_t maximum, const char* prompt) {
    double v = *value;
    if (pui_edit_value(&v, minimum, maximum, prompt)) *value = num_round_to_long(v);
}

void edit_field(Field f) {
    Params& p = g_new.p;
    switch (f) {
    case F_COUNT: {
        const bool pads = g_new.variant == PAD_N;
        if (!ask_count(&p.count, 3, PCMD_MAX_PINS, "\nTotal number of pins = ", true)) return;
        if (pads && pcmd_standard_pad_layout(p.count, &p.pitch, &p.row)) p.staggered = false;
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
    }
}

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
        const std::string label = ascii_upper_copy(answer);
        if (label.size() > 6) {
            pui_message("\nMax. 6 characters, please.", 0);
            continue;
        }
        int32_t number = 0;
        if (pgeo_find_label(label.c_str(), 0, &number)) {
            pui_message(text_format("\n%s already placed on board.", label.c_str()).c_str(), 0);
            continue;
        }
        DlibPart* part = e.netlist && e.netlist->parts ? dlib_find_part(label.c_str(), e.netlist->parts) : nullptr;
        if (part && psym_current(part->type)) {
            pui_message(text_format("\nSorry, %s already has a pcb symbol.", label.c_str()).c_str(), 0);
            continue;
        }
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
int32_t& buf(int word) { return pcmd_buffer_word(word); }

// The words of a pad layout that say where its pads lie (the placement point at the origin).
void pad_words(const Params& p, int q, int32_t words[WS_RECORD_WORDS]) {
    std::fill(words, words + WS_RECORD_WORDS, 0);
    words[11] = p.count;
    words[18] = p.count > 1 ? p.pitch : 0;
    words[19] = g_new.variant == PAD_N ? p.row : 0;
    words[25] = q | (p.staggered ? 0x04 : 0);
}

// The body box of a pad layout around its placement point at the origin.
void pad_body(const Params& p, int32_t box[4]) {
    int32_t words[WS_RECORD_WORDS];
    pad_words(p, 0, words);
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
    const bool socket = e.defaults.socket_on_dil && p.count >= 2;
    const int filter = p.count == 1 ? PGEO_FILTER_NEW_PAD : PGEO_FILTER_ANY;
    int32_t local[4];
    pad_body(p, local);
    for (;;) {
        double x = kStart, y = kStart;
        int q = 0;
        int32_t box[4] = {local[0] + kStart, local[1] + kStart, local[2] + kStart, local[3] + kStart};
        const PcmdPosition at = pcmd_position_box(&x, &y, box, &q, 1);
        if (at == PCMD_POSITION_VIEW && menu_state().last_event.view == PCB_VIEW_MENU) pui_pass_pick_to_main_loop();
        if (at != PCMD_POSITIONED) return;
        const int32_t c = socket ? e.defaults.outline_clearance : 0;
        const int32_t space[4] = {box[0] - c, box[1] - c, box[2] + c, box[3] + c};
        const PcmdRoom room = pcmd_check_room(0, {}, filter, space, 1, "\nNo room!", nullptr);
        if (room == PCMD_ROOM_ABANDON) return;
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
        buf(9) = num_round_to_long(p.land / 2.0);
        buf(10) = p.hole;
        buf(11) = p.count;
        buf(12) = num_round_to_long(x);
        buf(13) = num_round_to_long(y);
        buf(18) = words[18];
        buf(19) = words[19];
        buf(25) = words[25] | (socket ? 0x08 : 0) | (p.oval ? 0x10 : 0) | (p.plus ? 0x20 : 0) | (p.oval_nc ? 0x40 : 0);
        buf(26) = p.oval ? p.oval_length : 0;
        ws_set_buffer_text(s, 30, l.label.c_str(), 6);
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
        int32_t box[4] = {kStart - hw, kStart - hd, kStart - hw + p.width, kStart - hd + p.depth};
        const PcmdPosition at = pcmd_position_box(&x, &y, box, &q, mirror);
        if (at == PCMD_POSITION_VIEW && menu_state().last_event.view == PCB_VIEW_MENU) pui_pass_pick_to_main_loop();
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
        buf(10) = p.first_row * 2 + (p.side == LAYER_NC ? 1 : 0);
        buf(11) = p.count;
        buf(12) = num_round_to_long((box[0] + box[2]) / 2.0);
        buf(13) = num_round_to_long((box[1] + box[3]) / 2.0);
        buf(14) = p.pad_width;
        buf(15) = p.pad_depth;
        buf(25) = q + 4 * p.offset;
        if (!pgeo_insert_fixed_element(WS_RECORD_WORDS + 4 * p.count, PGEO_AT_END, nullptr, l.part)) return;
        e.last_point[0] = num_round_to_long(x);
        e.last_point[1] = num_round_to_long(y);
        return;
    }
}

// The form of the variant; false when it was left (QUIT, a menu pick, ended input).
bool run_form(const char* title) {
    std::vector<const char*> labels;
    for (Field f : g_new.rows) labels.push_back(field_label(f, g_new.variant));
    Form* form = pcmd_form_open(title, static_cast<int>(g_new.rows.size()), labels.data(), row_callback,
                                PCMD_BUTTONS_OK_QUIT);
    if (!form) return false;
    show_all();
    return pcmd_form_run(form) == PCMD_FORM_OK;
}

void begin_command() {
    pui_close_submenu(&menu_state().current_submenu);
    pui_clear_dialogue();
}

}  // namespace

int pcmd_standard_pad_layout(int32_t pins, int32_t* pitch, int32_t* row) {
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
    begin_command();
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    if (e.work_layer != LAYER_C && e.work_layer != LAYER_NC) {
        pui_message("\nFirst select C or NC side as working layer, please.", 0);
        return;
    }
    NewLabel label;
    if (!ask_label(&label)) return;
    g_new = NewFootprint{};
    g_new.variant = FLAT_PACK;
    Params& p = g_new.p;
    p.count = 20;
    p.pitch = 50;
    p.side = e.work_layer;
    g_new.rows = {F_COUNT, F_PIN_DISTANCE, F_FIRST_ROW, F_PAD_WIDTH, F_PAD_DEPTH, F_OUT_WIDTH, F_OUT_DEPTH, F_OFFSET,
                  F_LAYER};
    if (!run_form("NEW FLATPACK")) return;
    place_flat_pack(label);
}
