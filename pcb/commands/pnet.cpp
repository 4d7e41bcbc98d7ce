// Net labels and voltages of copper: Highlight, Auto erase, Rename and Assign voltage.
#include "pcb/commands/pnet.h"

#include <algorithm>
#include <cstring>

#include "base/ring.h"
#include "base/text.h"
#include "graphics/editor/event.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

namespace {

// The longest net label the commands here take.
constexpr size_t kLabelMax = 20;

// The traced net: its label and its pads, sorted, for the drawing's hook.
struct NetState {
    std::string traced;
    // Kept sorted and free of duplicates by pcmd_net_pads, which both traced_pad's binary search
    // and pad_elements' collapsing of neighbours rely on.
    std::vector<PcmdPadRef> pads;
};
// The one traced net: filled by pcmd_highlight_label, reset as a whole by pcmd_clear_highlight,
// and read by the drawing through the traced_pad hook.
NetState g_net;

WordStore* store() { return pcb_editor().work_store; }

bool same_label(const std::string& a, const std::string& b) { return pcb_net_labels_match(a.c_str(), b.c_str()) != 0; }

// The net label is text at word 20 of a copper record; write_label stores it at the same word with
// the same 8, so the two must change together.
std::string label_of(int32_t record) { return ws_text_field(store(), record, 20, 8); }

// Copper (the rule of pcmd_is_copper, read from a chain taken once for a whole walk): tracks on
// the copper layers, planes and holes that are no blocking area.
bool labelled_copper(const PcmdChain& c, int32_t r) {
    const int type = c.type(r);
    // A track counts only on a layer from LAYER_C to LAYER_NC inclusive, read from word 10.
    if (type == PCB_TRACK) return c.word(r, 10) >= LAYER_C && c.word(r, 10) <= LAYER_NC;
    // Every other type, pads included, is not labelled copper; a plane is left out only when word
    // 13 is exactly 1.
    return type == PCB_PLANE && c.word(r, 13) != 1;
}

// Installed as the editor's pad_in_traced_net hook; returns 1 or 0 so the drawing can ask it per
// pad.
int traced_pad(int32_t record, int32_t pad) {
    return std::binary_search(g_net.pads.begin(), g_net.pads.end(), PcmdPadRef{record, pad}) ? 1 : 0;
}

// The pad-like elements of a pad list, each once.
std::vector<int32_t> pad_elements(const std::vector<PcmdPadRef>& pads) {
    std::vector<int32_t> out;
    for (const PcmdPadRef& p : pads)
        if (out.empty() || out.back() != p.first) out.push_back(p.first);
    return out;
}

// Adds pad `pad` of the placed element at record, as the drawing numbers it: a pad group's pad
// as the pad of the member holding it. A pad the element does not have is passed over.
void add_pad(const PcmdChain& c, int32_t record, int32_t pad, std::vector<PcmdPadRef>* out) {
    // Pad numbers start at 1, and a record that is not an element start is skipped.
    if (!c.is_start(record) || pad < 1) return;
    const int type = c.type(record);
    if (type == PCB_PAD_GROUP) {
        int32_t member = 0, member_pad = 0, number = pad;
        // number starts as the group's pad; the lookup gives the member record and that member's
        // own pad number, and only that pair is added.
        if (ws_locate_pad_record(c.s, record, &member, &member_pad, &number) && c.is_start(member))
            out->push_back({member, member_pad});
        return;
    }
    // Any type that is neither a pad group nor a pad type adds nothing.
    if (!pcb_is_pad_type(type)) return;
    PcbElementView v;
    pcb_element_view(c.s, record, &v);
    // A pad number past the element's pad count is passed over silently.
    if (pad <= pcb_pad_count(v)) out->push_back({record, pad});
}

// The netlist when one is loaded.
const DesignNetlist* loaded_netlist() {
    const EditorState& e = pcb_editor();
    // All three must hold: the loaded flag, the netlist pointer and a non-null parts ring;
    // otherwise callers see no netlist.
    return e.netlist_loaded && e.netlist && e.netlist->parts ? e.netlist : nullptr;
}

}  // namespace

std::vector<PcmdPadRef> pcmd_net_pads(const std::string& label) {
    std::vector<PcmdPadRef> pads;
    const DesignNetlist* net = loaded_netlist();
    // Empty when no netlist is loaded, the label is empty or there is no work store.
    if (!net || label.empty() || !store()) return pads;
    const PcmdChain c;
    // Pads come from two sources: the signals of the current level, then the power pins of every
    // part.
    if (const DlibLevel* level = net->current_level) {
        ring_for_each<DlibSignal>(level->signals, [&](DlibSignal* g) {
            // Bus signals are skipped, and names are compared with pcb_net_labels_match rather
            // than exactly.
            if ((g->flags & DLIB_SIGNAL_KIND) == DLIB_SIGNAL_BUS || !same_label(g->name, label)) return;
            ring_for_each<DlibConnection>(g->connections, [&](DlibConnection* k) {
                // A part with no placed record has no pads on the board and adds nothing.
                if (!k->part || !k->part->placed_record) return;
                const LibPinRecord* pin = dlib_connection_pin(k, level);
                int32_t pad = 0;
                // The pin's first text is read as the pad number; a text that is not a number adds
                // nothing.
                if (pin && text_to_int32(pin->texts[0].c_str(), &pad)) add_pad(c, k->part->placed_record, pad, &pads);
            });
        });
    }
    ring_for_each<DlibPart>(net->parts, [&](DlibPart* p) {
        if (!p->placed_record || !p->type) return;
        for (const DlibPowerPin& pp : p->type->power_pins)
            if (same_label(pp.supply, label)) add_pad(c, p->placed_record, pp.pin, &pads);
    });
    std::sort(pads.begin(), pads.end());
    // A pad reached both by a signal and by a power pin appears once after this.
    pads.erase(std::unique(pads.begin(), pads.end()), pads.end());
    return pads;
}

// Unlike pcmd_net_pads, parts need not be placed here; only a name match counts.
int pcmd_label_in_schematic(const std::string& label) {
    const DesignNetlist* net = loaded_netlist();
    if (!net || label.empty()) return 0;
    bool found = false;
    if (net->current_level)
        ring_for_each<DlibSignal>(net->current_level->signals, [&](DlibSignal* g) {
            if ((g->flags & DLIB_SIGNAL_KIND) != DLIB_SIGNAL_BUS && same_label(g->name, label)) found = true;
        });
    ring_for_each<DlibPart>(net->parts, [&](DlibPart* p) {
        if (!p->type) return;
        for (const DlibPowerPin& pp : p->type->power_pins)
            if (same_label(pp.supply, label)) found = true;
    });
    return found ? 1 : 0;
}

// ---- Highlight ---------------------------------------------------------------------------------

void pcmd_clear_highlight() {
    EditorState& e = pcb_editor();
    pgeo_clear_markers(e.markers);
    // Taken before g_net is reset, since the reset drops the pad list.
    const std::vector<int32_t> elements = pad_elements(g_net.pads);
    const bool traced = e.traced_net != 0;
    e.traced_net = 0;
    g_net = NetState{};
    // Nothing is redrawn unless a net was traced; elements erased since then fail is_start below.
    if (!traced || !store()) return;
    const PcmdChain c;
    for (int32_t r : elements)
        if (c.is_start(r)) pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BY_LAYER);
}

const std::string& pcmd_traced_label() { return g_net.traced; }

// Returns how many copper records were marked; pads are not counted, they show through the hook.
int32_t pcmd_highlight_label(const std::string& label) {
    EditorState& e = pcb_editor();
    // Clearing first keeps at most one net traced; an empty label leaves none.
    pcmd_clear_highlight();
    if (label.empty() || !store()) return 0;
    g_net.traced = label;
    g_net.pads = pcmd_net_pads(label);
    e.traced_net = 1;
    // The hook is set after the pads are filled, so the redraw below finds them.
    e.pad_in_traced_net = traced_pad;
    const PcmdChain c;
    int32_t marked = 0;
    for (int32_t r : c.starts) {
        if (!labelled_copper(c, r) || !same_label(label_of(r), label)) continue;
        const int segment = pgeo_mark_element(r);
        // A segment the marker list does not take is dropped, so none is left without a marker.
        if (segment && pgeo_add_marker(e.markers, segment, r))
            ++marked;
        else if (segment)
            pgeo_drop_segment(segment);
    }
    // Redrawn so the hook paints the net's pads.
    for (int32_t r : pad_elements(g_net.pads)) pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BY_LAYER);
    return marked;
}

namespace {

// The schematic net of a pad: its signal, else the supply of a power pin on it.
std::string pad_net(int32_t record, int32_t pad) {
    // Left empty when the pad has no schematic net.
    std::string label;
    pcmd_schematic_net_of_pad(record, pad, &label);
    return label;
}

// The net a pick names: a component or flat-pack pad's schematic net, a copper track's label.
// False (with "\nYou missed." on a miss) when the pick names none.
bool picked_label(double x, double y, std::string* label) {
    int32_t pad = 0;
    double px = 0, py = 0;
    WordStore* s = store();
    if (pcb_pick_element(PCB_PICK_ANY, 0, &pad, &px, &py, x, y, PCB_SCOPE_ACTIVE)) {
        // The store's buffer record is the element the pick hit.
        const int32_t r = s->buffer_record;
        const int type = pcb_id_type(ws_peek(s, r, 0));
        if (type == PCB_COMPONENT || type == PCB_FLAT_PACK) {
            *label = pad_net(r, pad);
            return true;
        }
        if (type == PCB_TRACK) {
            // A track off the copper layers gives false with no message.
            if (!pcmd_copper_track(r)) return false;
            *label = label_of(r);
            return true;
        }
        if (type == PCB_PLANE) {
            // A plane is not named by a pick here: only the bell, no message.
            gk_bell(1);
            return false;
        }
    }
    // Reached on a failed pick and also for types not handled above, such as an edge connector.
    pui_message("\nYou missed.", 0);
    return false;
}

// Reads an upper-cased label after the prompt; empty for an empty answer or ended input.
std::string ask_label(const char* prompt) {
    // Room for kLabelMax characters and the terminator.
    char answer[kLabelMax + 1] = {};
    editor_read_line(prompt, answer, sizeof answer);
    // Ended input gives empty; callers check abort themselves to tell it from an empty answer.
    if (pcb_editor().abort) return "";
    return ascii_upper_copy(answer);
}

// The next input of a command that takes a pick or a typed name: 1 a pick in the drawing view,
// 2 a key in the drawing view or an input that starts a typed line, 0 when the command ends.
int pick_or_key(double* x, double* y) {
    for (;;) {
        const EditorInput in = editor_next_input(-1, *x, *y);
        if (editor_input_ends_command(in)) return 0;
        *x = in.x;
        *y = in.y;
        if (in.view == PCB_VIEW_DRAWING && in.kind == EDITOR_INPUT_PICK) return 1;
        // A pick in another view is neither, so it rings the bell and input is read again.
        if (in.kind == EDITOR_INPUT_LINE || in.view == PCB_VIEW_DRAWING) return 2;
        gk_bell(1);
    }
}

}  // namespace

void pcmd_highlight_net() {
    if (!store()) return;
    for (;;) {
        pcmd_show_prompt();
        double x = 0, y = 0;
        const int input = pick_or_key(&x, &y);
        if (input == 0) return;
        std::string label;
        if (input == 1) {
            // A failed pick just asks again.
            if (!picked_label(x, y, &label)) continue;
        } else {
            label = ask_label("\nNetwork name = ");
            if (pcb_editor().abort) return;
        }
        // An empty label, such as a pad with no net, leaves any present highlight as it is.
        if (label.empty()) continue;
        pui_message(text_format("\nNetwork label: %s", label.c_str()).c_str(), 0);
        pcmd_highlight_label(label);
    }
}

// ---- Auto erase --------------------------------------------------------------------------------

namespace {

bool in_marker_list(int32_t record) {
    bool found = false;
    // The whole ring is walked; found stays true once set.
    ring_for_each<PcbMarker>(pcb_editor().markers, [&](PcbMarker* m) { found = found || m->record == record; });
    return found;
}

}  // namespace

void pcmd_auto_erase_tracks() {
    EditorState& e = pcb_editor();
    // The netlist is needed to tell which labels the schematic knows.
    if (!store() || !loaded_netlist()) {
        pui_message("\nCan't do it, no schematic net list", 0);
        return;
    }
    // Existing markers, such as those left by Highlight, are the erasable set; only with none are
    // new ones made.
    if (ring_is_empty(e.markers)) {
        const PcmdChain c;
        for (int32_t r : c.starts) {
            // The type test keeps planes out; an unlabelled track is marked too, since an empty
            // label is never found in the schematic.
            if (c.type(r) != PCB_TRACK || !labelled_copper(c, r) || pcmd_label_in_schematic(label_of(r))) continue;
            const int segment = pgeo_mark_element(r);
            if (segment && !pgeo_add_marker(e.markers, segment, r)) pgeo_drop_segment(segment);
        }
        if (ring_is_empty(e.markers)) {
            pui_message("\nNo connections to erase.", 0);
            return;
        }
    }
    pcmd_for_each_pick(PCB_TRACK, "\nYou missed", [](int32_t r) {
        // A picked track off the copper layers is ignored with no message.
        if (!pcmd_copper_track(r)) return true;
        if (!in_marker_list(r))
            pui_message("\nOnly highlighted tracks, please", 0);
        else
            pcmd_erase_connection(r);   // the erase takes the track's marker with it
        return true;
    });
}

// ---- Rename ------------------------------------------------------------------------------------

namespace {

// Records of the copper carrying the label.
std::vector<int32_t> copper_labelled(const std::string& label) {
    std::vector<int32_t> out;
    const PcmdChain c;
    for (int32_t r : c.starts)
        if (labelled_copper(c, r) && same_label(label_of(r), label)) out.push_back(r);
    return out;
}

void write_label(int32_t record, const std::string& label) { ws_put_text(store(), record, 20, label.c_str(), 8); }

}  // namespace

int32_t pcmd_rename_label(const std::string& old_label, const std::string& new_label) {
    if (old_label.empty() || new_label.empty() || !store()) return 0;
    const std::vector<int32_t> records = copper_labelled(old_label);
    for (int32_t r : records) write_label(r, new_label);
    // Modified only when a record changed; three tracks labelled GND give 3.
    if (!records.empty()) pcb_mark_modified();
    return static_cast<int32_t>(records.size());
}

void pcmd_rename_net() {
    EditorState& e = pcb_editor();
    if (!store()) return;
    // With menu code 321 only the picked track is renamed, not its whole net.
    const bool single = pui_current_code() == 321;
    for (;;) {
        pcmd_show_prompt();
        double x = 0, y = 0;
        const int input = pick_or_key(&x, &y);
        if (input == 0) return;
        int32_t picked = 0;
        std::string old_label;
        std::string prompt = "\nNew identity = ";
        if (input == 1) {
            picked = pcmd_pick_at(PCB_TRACK, x, y, "\nYou missed.");
            // A miss or a non-copper track asks for the next input.
            if (!picked || !pcmd_copper_track(picked)) continue;
            old_label = label_of(picked);
            prompt = text_format("\nOld identity = %s\nNew identity = ", old_label.c_str());
        } else {
            // Only a picked track says which single track is meant.
            if (single) {
                gk_bell(1);
                continue;
            }
            old_label = ask_label("\nOld identity = ");
            if (e.abort) return;
            if (old_label.empty()) continue;
            // A typed old label must be on some copper, else the command asks again.
            if (copper_labelled(old_label).empty()) {
                pui_message(text_format("\n%s not found.", old_label.c_str()).c_str(), 0);
                continue;
            }
        }
        for (;;) {
            const std::string new_label = ask_label(prompt.c_str());
            if (e.abort) return;
            // An empty answer or the same label ends this track's rename with no change.
            if (new_label.empty() || same_label(new_label, old_label)) break;
            if (!copper_labelled(new_label).empty() &&
                !pui_ask_yes_no_here(text_format("%s already exists, OK to merge", new_label.c_str()).c_str())) {
                if (e.quit || e.abort) return;
                continue;
            }
            // A track without a label is a net of its own.
            if (single || old_label.empty()) {
                // picked is a track here: typed entry is refused in single mode, and an empty
                // typed old label loops back, so both cases come only from a pick.
                write_label(picked, new_label);
                pcb_mark_modified();
            } else {
                // Renames all copper with the old label, planes included.
                pcmd_rename_label(old_label, new_label);
            }
            break;
        }
    }
}

// ---- Assign voltage ----------------------------------------------------------------------------

PcmdVoltageAnswer pcmd_parse_voltage(const char* text, int32_t* volts) {
    // A null or empty text is EMPTY; volts is written only for SET.
    if (!text || text[0] == '\0') return PCMD_VOLTAGE_EMPTY;
    if ((text[0] == 'N' || text[0] == 'n') && text[1] == '\0') return PCMD_VOLTAGE_NONE;
    int32_t v = 0;
    // Must be a number above PCMD_NO_VOLTAGE and at most 32767: "5" gives SET with 5, "40000"
    // gives ILLEGAL.
    if (!text_to_int32(text, &v) || v <= PCMD_NO_VOLTAGE || v > 32767) return PCMD_VOLTAGE_ILLEGAL;
    *volts = v;
    return PCMD_VOLTAGE_SET;
}

int pcmd_set_voltage(int32_t record, PcmdVoltageAnswer answer, int32_t volts) {
    const PcmdChain c;
    if (!c.is_start(record) || !labelled_copper(c, record)) return 0;
    // EMPTY and ILLEGAL write nothing and return 0.
    if (answer != PCMD_VOLTAGE_NONE && answer != PCMD_VOLTAGE_SET) return 0;
    // A plane with a non-zero word 24 has that record written instead, which is checked again
    // below.
    if (c.type(record) == PCB_PLANE && c.word(record, 24) != 0) record = c.word(record, 24);
    if (!c.is_start(record) || !labelled_copper(c, record)) return 0;
    const bool set = answer == PCMD_VOLTAGE_SET;
    pcmd_put(c.s, record, 14, set ? 1 : 0);
    // Word 14 flags a voltage and word 15 holds it; NONE clears both to 0.
    pcmd_put(c.s, record, 15, set ? volts : 0);
    // Planes pass the voltage on through pgeo_copy_net_attributes.
    if (c.type(record) == PCB_PLANE) pgeo_copy_net_attributes(PGEO_COPY_VOLTAGE, record);
    pcb_mark_modified();
    return 1;
}

void pcmd_assign_voltage() {
    EditorState& e = pcb_editor();
    if (!store()) return;
    // Menu code 409 picks planes, every other code tracks.
    const bool plane = pui_current_code() == 409;
    pcmd_for_each_pick(plane ? PCB_PLANE : PCB_TRACK, "\nYou missed.", [&](int32_t r) {
        const PcmdChain c;
        // A plane that is not copper says "You missed."; a non-copper track is passed over
        // silently.
        if (plane ? !labelled_copper(c, r) : !pcmd_copper_track(r)) {
            if (plane) pui_message("\nYou missed.", 0);
            return true;
        }
        for (;;) {
            char answer[81];
            pui_prompt_line(answer, sizeof answer, "\nVoltage (N for none) = ", TEXT_TRIM_BOTH);
            // Ended input returns false, unlike every other path of this callback.
            if (e.abort) return false;
            int32_t volts = 0;
            const PcmdVoltageAnswer a = pcmd_parse_voltage(answer, &volts);
            // An empty answer leaves the record unchanged and goes to the next pick.
            if (a == PCMD_VOLTAGE_EMPTY) return true;
            if (a != PCMD_VOLTAGE_ILLEGAL) {
                pcmd_set_voltage(r, a, volts);
                return true;
            }
            // An illegal value asks for the voltage again for the same record.
            pui_message("\nIllegal value.", 0);
        }
    });
}
