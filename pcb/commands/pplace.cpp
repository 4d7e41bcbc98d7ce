// The placement engine (components and flat packs) and COMPONENT Place with its choice area.
#include "pcb/commands/pplace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pgroup.h"
#include "pcb/commands/pmovecmd.h"
#include "pcb/commands/psymbol.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"

namespace {

WordStore* store() { return pcb_editor().work_store; }
int32_t& buf(int word) { return pcmd_buffer_word(word); }
void clear_buffer() { pcmd_clear_buffer(); }

// The body box: the outline's first two points, x times mirror, ordered.
void body_box(const Footprint& fp, int mirror, int32_t b[4]) {
    const FpPoint& a = fp.outline[0];
    const FpPoint& c = fp.outline[1];
    b[0] = std::min(mirror * a.x, mirror * c.x);
    b[1] = std::min(a.y, c.y);
    b[2] = std::max(mirror * a.x, mirror * c.x);
    b[3] = std::max(a.y, c.y);
}

// The digitised reference point starts at (10, 10).
constexpr int32_t kStart = 10;

// A negative index marks a dimension the footprint does not use, and it reads as 0; an unused oval
// length therefore gives oval 0 and clears bit 4 of word 25.
int32_t value(const Footprint& fp, int index) { return index >= 0 ? fp.dims[static_cast<size_t>(index)].value : 0; }

// Repeats positioning until the room check passes, then fills the record buffer and stores a
// component with four words per pin after the header. A refused room starts positioning again from
// kStart; an abandoned check ends this placement.
PcmdPlaceResult place_pad_component(const PcmdPlaceAs& as, const Footprint& fp) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    const int32_t n = fp.count;
    const int32_t pitch = value(fp, fp.dim[0]), row = value(fp, fp.dim[1]);
    const int32_t hole = value(fp, fp.dim[2]), land = value(fp, fp.dim[3]), oval = value(fp, fp.dim[4]);
    // The socket flag needs the default switched on and at least two pins. It widens the room
    // check by the outline clearance and sets bit 3 of word 25.
    const bool socket = e.defaults.socket_on_dil && n >= 2;
    const int filter = n == 1 ? PGEO_FILTER_NEW_PAD : PGEO_FILTER_ANY;
    int32_t local[4];
    body_box(fp, 1, local);
    for (;;) {
        // Each attempt starts from the reference point (kStart, kStart), with the body box shifted
        // by the same amount, so pcmd_position_box moves box and point together.
        double x = kStart, y = kStart;
        int q = 0;
        int32_t box[4] = {local[0] + kStart, local[1] + kStart, local[2] + kStart, local[3] + kStart};
        const PcmdPosition at = pcmd_position_box(&x, &y, box, &q, 1);
        // Any outcome other than a position, such as a quit, a menu pick or a request for another
        // shape, is turned into the matching place result.
        if (at != PCMD_POSITIONED) return pcmd_place_result(at);
        const int32_t c = socket ? e.defaults.outline_clearance : 0;
        const int32_t space[4] = {box[0] - c, box[1] - c, box[2] + c, box[3] + c};
        const PcmdRoom room = pcmd_check_room(0, {}, filter, space, 1, "\nNo room!", nullptr);
        // An abandoned check ends the whole Place command only when abort is set; otherwise only
        // this component stays unplaced.
        if (room == PCMD_ROOM_ABANDON) return e.abort ? PCMD_PLACE_ENDED : PCMD_NOT_PLACED;
        if (room == PCMD_ROOM_REFUSED) continue;
        clear_buffer();
        // An id of 0 means no element id could be issued, and nothing is stored.
        const ElementId id = pcb_new_element_id(s, PCB_COMPONENT, &e.highest[PCB_COMPONENT]);
        if (!id) return PCMD_NOT_PLACED;
        s->record_buffer[1] = id;
        // Words 2-5 hold the body box and words 14-17 the checked space, which is wider by the
        // clearance when a socket is added.
        for (int k = 0; k < 4; ++k) {
            buf(2 + k) = box[k];
            buf(14 + k) = space[k];
        }
        ws_set_buffer_text(s, 7, as.label.c_str(), 6);
        // A land no larger than the hole makes a plain hole. Land 60 with hole 40 gives word 9 =
        // 30; land 40 with hole 40 gives -1.
        const bool plain = land <= hole;
        buf(9) = plain ? -1 : land / 2;
        buf(10) = hole;
        buf(11) = n;
        buf(12) = num_round_to_long(x);
        buf(13) = num_round_to_long(y);
        buf(18) = pitch;
        buf(19) = row;
        ws_set_buffer_text(s, 21, as.type->name.c_str(), 8);
        // Bits 0-1 hold the quadrant chosen while positioning, and bits 2-6 hold staggered,
        // socket, oval, polarity and oval_nc.
        buf(25) = q | (fp.staggered ? 0x04 : 0) | (socket ? 0x08 : 0) | (oval > 0 ? 0x10 : 0) | (fp.polarity ? 0x20 : 0) |
                  (fp.oval_nc ? 0x40 : 0);
        buf(26) = oval;
        ws_set_buffer_text(s, 30, as.label.c_str(), 6);
        // For example, 14 pins need WS_RECORD_WORDS + 56 words.
        const int32_t size = WS_RECORD_WORDS + 4 * n;
        const int32_t record = pgeo_insert_fixed_element(size, PGEO_AT_END, nullptr, as.part);
        if (!record) return PCMD_NOT_PLACED;
        if (plain) {
            // No track may end on a plain hole.
            ws_seek(s, record, WS_RECORD_WORDS);
            for (int32_t i = 0; i < (n == 1 ? 32 : 4 * n); ++i) ws_put_word(s, -1);
            ws_read_record(s, record);
        }
        // The last point is the rounded placed reference point, the same value as words 12 and 13.
        e.last_point[0] = buf(12);
        e.last_point[1] = buf(13);
        return PCMD_PLACED;
    }
}

// Flat packs are mirrored by the working layer, so one of the two sides C or NC must be selected
// first; on NC the x of the body box is negated.
PcmdPlaceResult place_flat_pack(const PcmdPlaceAs& as, const Footprint& fp) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (e.work_layer != LAYER_C && e.work_layer != LAYER_NC) {
        pui_message("\nFirst select C or NC side as working layer, please.", 0);
        return PCMD_NOT_PLACED;
    }
    const int mirror = e.work_layer == LAYER_C ? 1 : -1;
    int32_t local[4];
    body_box(fp, mirror, local);
    for (;;) {
        double x = kStart, y = kStart;
        int q = 0;
        int32_t box[4] = {local[0] + kStart, local[1] + kStart, local[2] + kStart, local[3] + kStart};
        const PcmdPosition at = pcmd_position_box(&x, &y, box, &q, mirror);
        if (at != PCMD_POSITIONED) return pcmd_place_result(at);
        // Unlike a pad component, a flat pack's room check uses its own box with no clearance, and
        // 0 is passed as the last argument.
        const PcmdRoom room = pcmd_check_room(0, {}, PGEO_FILTER_ANY, box, 0, "\nNo room!", nullptr);
        if (room == PCMD_ROOM_ABANDON) return e.abort ? PCMD_PLACE_ENDED : PCMD_NOT_PLACED;
        if (room == PCMD_ROOM_REFUSED) continue;
        clear_buffer();
        const ElementId id = pcb_new_element_id(s, PCB_FLAT_PACK, &e.highest[PCB_FLAT_PACK]);
        if (!id) return PCMD_NOT_PLACED;
        s->record_buffer[1] = id;
        for (int k = 0; k < 4; ++k) buf(2 + k) = box[k];
        ws_set_buffer_text(s, 7, as.label.c_str(), 6);
        buf(9) = value(fp, fp.dim[0]);
        // Word 10 packs the first row, doubled, with the low bit of the working layer's number:
        // first_row 3 on a layer with an odd number gives 7.
        buf(10) = fp.first_row * 2 + (e.work_layer & 1);
        buf(11) = fp.count;
        // The centre of the placed box: x from 10 to 110 gives word 12 = 60. This is not the
        // positioned point that goes into last_point.
        buf(12) = num_round_to_long((box[0] + box[2]) / 2.0);
        buf(13) = num_round_to_long((box[1] + box[3]) / 2.0);
        buf(14) = value(fp, fp.dim[1]);
        buf(15) = value(fp, fp.dim[2]);
        ws_set_buffer_text(s, 21, as.type->name.c_str(), 8);
        // For example, quadrant 2 with a pin 1 offset of 5 gives 2 + 20 = 22.
        buf(25) = q + 4 * fp.pin1_offset;
        if (!pgeo_insert_fixed_element(WS_RECORD_WORDS + 4 * fp.count, PGEO_AT_END, nullptr, as.part))
            return PCMD_NOT_PLACED;
        e.last_point[0] = num_round_to_long(x);
        e.last_point[1] = num_round_to_long(y);
        return PCMD_PLACED;
    }
}

}  // namespace

// A null part, or a part without a component type, is refused before any symbol is read.
PcmdPlaceResult pcmd_place_component(DlibPart* part) {
    if (!part || !part->type) return PCMD_NOT_PLACED;
    return pcmd_place_footprint(PcmdPlaceAs{part->type, part->label, part});
}

// Reads the type's current pcb symbol and reports a missing or absent one. It then asks for the
// footprint's dimensions and passes the footprint to the builder for its kind. Quitting the
// dimension form returns PCMD_PLACE_ENDED, which ends Place.
PcmdPlaceResult pcmd_place_footprint(const PcmdPlaceAs& as) {
    EditorState& e = pcb_editor();
    if (!as.type || !e.work_store) return PCMD_NOT_PLACED;
    Footprint fp;
    switch (psym_read(as.type, fp)) {
    case PSYM_OK: break;
    case PSYM_NONE:
        pui_message(text_format("\nNo pcb symbol for %s.", as.label.c_str()).c_str(), 0);
        return PCMD_NOT_PLACED;
    case PSYM_MISSING: {
        const DlibPcbSymbol* symbol = psym_current(as.type);
        pui_message(text_format("\n%s not found.", symbol ? symbol->name.c_str() : "").c_str(), 0);
        return PCMD_NOT_PLACED;
    }
    // A bad symbol returns without a message of its own here.
    case PSYM_BAD: return PCMD_NOT_PLACED;
    }
    if (fp.kind != FP_COMPONENT && fp.kind != FP_PAD_GROUP && fp.kind != FP_FLAT_PACK) {
        // Nothing to build: the component is done with, so Place does not offer it again.
        pui_message(text_format("\nPcb symbol %s is of an unknown kind (%ld).", fp.name.c_str(),
                                static_cast<long>(fp.kind))
                        .c_str(),
                    0);
        return PCMD_PLACED;
    }
    if (!psym_ask_dimensions(fp)) return PCMD_PLACE_ENDED;
    switch (fp.kind) {
    case FP_COMPONENT: return place_pad_component(as, fp);
    case FP_FLAT_PACK: return place_flat_pack(as, fp);
    default:
        // The int returned by pcmd_place_pad_group is cast straight to PcmdPlaceResult.
        return static_cast<PcmdPlaceResult>(
            pcmd_place_pad_group(as.part, as.label.c_str(), as.type->name.c_str(), fp));
    }
}

// ---- Place --------------------------------------------------------------------------------

namespace {

// Palette entries of the outlines in the choice area.
constexpr int kChoiceColour = 5;
// The outline being placed is drawn in this palette entry.
constexpr int kPlacingColour = 15;
// Placed outlines are drawn in this palette entry.
constexpr int kPlacedColour = 8;
// The room around an outline in its slot, and the narrowest step the staircase keeps.
constexpr int32_t kMargin = 39;
// The margin is kept on both sides, so a slot is the outline's extent plus 78 in each direction.
constexpr int32_t kSlotExtra = 2 * kMargin;
// The staircase is kept in a table of this many steps; a full table is a full area.
constexpr size_t kMaxSteps = 64;

// One offered part: its outline in footprint coordinates, drawn shifted so that (min_x, min_y)
// falls kMargin inside the lower left of box.
struct Slot {
    DlibPart* part;
    double box[4];            // in the choice area
    std::vector<FpPoint> outline;
    int32_t min_x, min_y;     // the outline's lower left
    bool taken = false;       // placed in this command (also a footprint that places nothing)
};

// One step of the staircase: from x to the next step's x the area is free below level.
struct Step {
    // The left end of this step; the step reaches to the next step's x, or to the area's width for
    // the last one.
    double x;
    // The height below which the area is still free over this step's span.
    double level;
};

// Packs the parts' outlines into the choice area as a skyline. Each slot goes under the lowest
// free level across its width, and then that span drops to the slot's bottom. lay_out must run
// before at() can find anything.
class ChoiceArea {
public:
    std::vector<Slot> slots;
    double window_bottom = 0;

    // Lays the slots out from the top down; false when the area is full (the rest not shown).
    void lay_out(const std::vector<DlibPart*>& parts) {
        // At first a single step covers the whole width, free up to the full height.
        steps_ = {{0.0, PCMD_CHOICE_HEIGHT}};
        // The search for the next slot starts just after the step last used and wraps round once.
        size_t from = 0;
        for (DlibPart* part : parts) {
            if (full_) break;
            const DlibPcbSymbol* symbol = psym_current(part->type);
            Footprint fp;
            // A part without a readable symbol gets no slot, so it cannot be picked in this
            // command.
            if (!symbol || psym_read(part->type, fp) != PSYM_OK) {
                pui_message(text_format("\nNo pcb symbol for %s.", part->label.c_str()).c_str(), 0);
                continue;
            }
            // The extent covers every outline point, not only the body box's first two.
            int32_t b[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (const FpPoint& p : fp.outline) {
                b[0] = std::min(b[0], p.x);
                b[1] = std::min(b[1], p.y);
                b[2] = std::max(b[2], p.x);
                b[3] = std::max(b[3], p.y);
            }
            // An outline 200 by 100 gives a slot 278 by 178.
            const double w = double(b[2]) - b[0] + kSlotExtra, h = double(b[3]) - b[1] + kSlotExtra;
            // A part that cannot fit even in an empty area is reported and skipped, and layout
            // goes on with the rest.
            if (w > PCMD_CHOICE_WIDTH || h > PCMD_CHOICE_HEIGHT) {
                pui_message(text_format("\nNo room for %s\n", part->label.c_str()).c_str(), 0);
                continue;
            }
            double x = 0, m = 0;
            // When no step can take a slot, the area counts as full and the remaining parts are
            // not offered.
            if (!find(w, h, &from, &x, &m)) {
                full_ = true;
                break;
            }
            // The slot hangs from level m: its top is m and its bottom m - h.
            Slot slot{part, {x, m - h, x + w, m}, fp.outline, b[0], b[1]};
            slots.push_back(slot);
            take(x, w, m - h);
        }
    }

    // Returns the first slot whose box holds the point, edges included, or null.
    Slot* at(double x, double y) {
        for (Slot& s : slots)
            if (x >= s.box[0] && x <= s.box[2] && y >= s.box[1] && y <= s.box[3]) return &s;
        return nullptr;
    }

private:
    std::vector<Step> steps_;
    bool full_ = false;


    // The first step start from `from` on (once round) where a slot w x h fits.
    bool find(double w, double h, size_t* from, double* x, double* m) const {
        const size_t n = steps_.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (*from + k) % n;
            const double start = steps_[i].x;
            if (start + w > PCMD_CHOICE_WIDTH) continue;
            double low = steps_[i].level;
            for (size_t j = i + 1; j < n && steps_[j].x < start + w; ++j) low = std::min(low, steps_[j].level);
            if (low < h) continue;
            *x = start;
            *m = low;
            *from = i + 1;
            return true;
        }
        return false;
    }

    // The span x..x + w comes down to level; a step left narrower than a slot's margins on its
    // right is taken in.
    void take(double x, double w, double level) {
        double right = x + w;
        double after = steps_.front().level;
        for (const Step& s : steps_)
            if (s.x <= right) after = s.level;
        for (const Step& s : steps_) {
            if (s.x <= right) continue;
            if (s.x - right < kSlotExtra) {
                right = s.x;
                after = s.level;
            }
            break;
        }
        std::vector<Step> out;
        for (const Step& s : steps_)
            if (s.x < x) out.push_back(s);
        out.push_back({x, level});
        // No closing step is added when the span reaches the area's right edge.
        if (right < PCMD_CHOICE_WIDTH) out.push_back({right, after});
        for (const Step& s : steps_)
            if (s.x > right) out.push_back(s);
        // Repeated points go, and a step at the level of the one before runs on.
        steps_.clear();
        // Where two steps share an x the later level wins, and a step at the level of the one
        // before it is dropped, so the table stays as short as possible.
        for (const Step& s : out) {
            if (!steps_.empty() && steps_.back().x == s.x) steps_.back().level = s.level;
            else if (steps_.empty() || steps_.back().level != s.level) steps_.push_back(s);
        }
        // Reaching kMaxSteps marks the area full, so later parts get no slot.
        if (steps_.size() >= kMaxSteps) full_ = true;
    }
};

// Shows a strip PCMD_CHOICE_SHOWN high of the choice area, starting at bottom.
void set_choice_window(double bottom) {
    const float window[4] = {0.0f, float(bottom), float(PCMD_CHOICE_WIDTH), float(bottom + PCMD_CHOICE_SHOWN)};
    gk_set_window(PCB_VIEW_CHOICE, window);
    gk_set_viewport(PCB_VIEW_CHOICE, PCMD_CHOICE_VIEWPORT);
}

void draw_slot(const Slot& slot, int colour) {
    pui_select_view(PCB_VIEW_CHOICE);
    gk_set_line_colour(colour);
    const double ox = slot.box[0] + kMargin - slot.min_x, oy = slot.box[1] + kMargin - slot.min_y;
    std::vector<float> line;
    // Only runs of at least two points, four floats, are drawn.
    auto flush = [&] {
        if (line.size() >= 4) gk_polyline(static_cast<int>(line.size() / 2), line.data());
        line.clear();
    };
    for (const FpPoint& p : slot.outline) {
        // A pen_up point ends the current run and starts a new one.
        if (p.pen_up) flush();
        line.push_back(float(ox + p.x));
        line.push_back(float(oy + p.y));
    }
    flush();
    if (const StrokeFont* font = font_current()) {
        const std::string& label = slot.part->label;
        // The label's height is at most 78 and shrinks so that the label plus one character fits
        // the slot's width: width 278 with "IC12" gives 278 / 5 = 55.6.
        const double h = std::min(kMargin * 2.0, (slot.box[2] - slot.box[0]) / (label.size() + 1));
        font_stroke_text(font, slot.box[0] + kMargin, slot.box[3] - kMargin - h / 2, label.c_str(),
                         static_cast<int>(label.size()), h * FONT_WIDTH_RATIO, h, h * 0.3, 0.0,
                         [](const float* xy, int n, void*) { gk_polyline(n, xy); }, nullptr);
    }
    pui_select_view(PCB_VIEW_DRAWING);
}

void clear_choice() {
    gk_clear_viewport(PCB_VIEW_CHOICE);
    pui_select_view(PCB_VIEW_DRAWING);
}

// Collects the netlist parts not yet placed whose label starts with the prefix, compared
// case-sensitively; an empty prefix takes them all.
std::vector<DlibPart*> qualifying(const std::string& prefix) {
    std::vector<DlibPart*> parts;
    EditorState& e = pcb_editor();
    if (!e.netlist || !e.netlist->parts) return parts;
    ring_for_each<DlibPart>(e.netlist->parts, [&](DlibPart* p) {
        if (p->placed_record || p->placed_without_element) return;
        if (!prefix.empty() && p->label.compare(0, prefix.size(), prefix) != 0) return;
        parts.push_back(p);
    });
    return parts;
}

}  // namespace

// Offers the unplaced netlist components as outlines in a choice area beside the narrowed drawing.
// A '1' pick on a slot places that part, a '2' pick scrolls the area, and a pick in the drawing
// moves an element. The loop ends when every slot is taken or on quit, abort or a command-ending
// input, and then the full drawing viewport is restored.
void pcmd_place() {
    EditorState& e = pcb_editor();
    if (!e.work_store || !e.netlist_loaded || !e.netlist || !e.netlist->parts) {
        pui_message("\nNo design loaded (use FETCH DESIGN)", 0);
        return;
    }
    std::string prefix;
    if (!pui_ask_yes_no_here("All components")) {
        if (e.quit || e.abort) return;
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "Component prefix = ", TEXT_TRIM_BOTH);
        // An empty prefix answer ends the command instead of offering all parts.
        if (answer[0] == '\0' || e.abort) return;
        prefix = ascii_upper_copy(answer);
    }
    std::vector<DlibPart*> parts = qualifying(prefix);
    if (parts.empty()) {
        std::string message = "\nNo more unplaced components";
        if (!prefix.empty()) message += text_format(" with prefix %s", prefix.c_str());
        pui_message(message.c_str(), 0);
        return;
    }

    // The drawing narrows; the choice area opens beside it.
    const double window[4] = {e.view.window[0], e.view.window[1], e.view.window[2], e.view.window[3]};
    const float full[4] = {e.view.viewport[0], e.view.viewport[1], e.view.viewport[2], e.view.viewport[3]};
    // The drawing's viewport now ends where the choice viewport begins.
    const float narrow[4] = {full[0], full[1], PCMD_CHOICE_VIEWPORT[0], full[3]};
    pui_set_drawing_window(PUI_WINDOW_KEEP, window[0], window[1], window[2], window[3], narrow);
    ChoiceArea area;
    // The first view shows the top of the area, where layout starts.
    area.window_bottom = PCMD_CHOICE_HEIGHT - PCMD_CHOICE_SHOWN;
    set_choice_window(area.window_bottom);
    gk_set_input_priority(PCB_VIEW_CHOICE, PCB_VIEW_MENU, 0);
    pui_refresh_status_panel();
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    area.lay_out(parts);
    clear_choice();
    for (const Slot& slot : area.slots) draw_slot(slot, kChoiceColour);
    // Counts slots, not parts: parts left out by lay_out do not hold the loop open.
    size_t remaining = area.slots.size();

    pui_message(pui_current_prompt(), 0);
    while (remaining > 0 && !e.abort && !e.quit) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in)) break;
        const int view = in.view, key = in.key;
        const double x = num_round(in.x), y = num_round(in.y);
        // A drawing pick is handed to pcmd_move_picked without leaving Place.
        if (view == PCB_VIEW_DRAWING && in.kind == EDITOR_INPUT_PICK) {
            pcmd_move_picked(x, y, "\nContact not found.");
            continue;
        }
        if (view != PCB_VIEW_CHOICE || (key != '1' && key != '2')) {
            gk_bell(1);
            continue;
        }
        if (key == '2') {
            // Scrolling centres the shown strip on the picked y.
            area.window_bottom = y - PCMD_CHOICE_SHOWN / 2;
            set_choice_window(area.window_bottom);
            clear_choice();
            for (const Slot& slot : area.slots)
                if (!slot.taken && !slot.part->placed_record) draw_slot(slot, kChoiceColour);
            continue;
        }
        Slot* slot = area.at(x, y);
        // A slot already taken in this command, or whose part was placed meanwhile, only rings the
        // bell.
        if (!slot || slot->taken || slot->part->placed_record) {
            gk_bell(1);
            continue;
        }
        DlibPart* part = slot->part;
        pui_message(text_format("\nPlacing %s", part->label.c_str()).c_str(), 0);
        draw_slot(*slot, kPlacingColour);
        // Comparing the event count after placement tells whether the engine read any input.
        const long read_before = e.events_read;
        PcmdPlaceResult result = pcmd_place_component(part);
        // Each PCMD_NEXT_SHAPE moves the type on to its next pcb symbol and places again, naming
        // that shape in the message.
        while (result == PCMD_NEXT_SHAPE && !e.abort) {
            psym_next(part->type);
            const DlibPcbSymbol* symbol = psym_current(part->type);
            pui_message(text_format("\nPlacing %s, shape %s", part->label.c_str(), symbol ? symbol->name.c_str() : "")
                            .c_str(),
                        0);
            result = pcmd_place_component(part);
        }
        if (result == PCMD_PLACED) {
            slot->taken = true;
            // A footprint of no known kind stored nothing; the part still counts as placed
            // until the design is fetched again.
            if (!part->placed_record) part->placed_without_element = true;
            draw_slot(*slot, kPlacedColour);
            --remaining;
            continue;
        }
        // An unplaced part is offered again in the normal colour.
        draw_slot(*slot, kChoiceColour);
        // An ended placement passes the pending menu input on and leaves the loop.
        if (result == PCMD_PLACE_ENDED) {
            editor_hand_over_menu_input();
            break;
        }
        // A pick in the choice area that ended the positioning is the next input; when the
        // engine read nothing (a footprint missing from its library), the slot pick stays
        // answered and the loop waits for new input.
        if (e.events_read != read_before && menu_state().last_event.view == PCB_VIEW_CHOICE && !e.quit)
            e.event_carried = true;
    }

    // The choice area goes; the drawing takes its whole viewport again.
    clear_choice();
    // The choice view's transformation is deleted after its viewport has been cleared.
    gk_delete_transformation(PCB_VIEW_CHOICE);
    pui_set_drawing_window(PUI_WINDOW_KEEP, window[0], window[1], window[2], window[3], full);
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    pui_clear_dialogue();
    pgeo_drop_segment(PCB_SEG_MARK);
}
