// Pin and gate swapping: the pins at a pad, the exchange of two pads' copper, the netlist
// changes and the two COMPONENT commands with their back-annotation records.
#include "pcb/commands/pswap.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/ring.h"
#include "base/text.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pirp.h"
#include "pcb/editor/ppick.h"

namespace {

const DesignNetlist* loaded_netlist() {
    const EditorState& e = pcb_editor();
    return e.netlist_loaded && e.netlist && e.netlist->parts && e.netlist->current_level ? e.netlist : nullptr;
}

// The element a part is placed as: a member's group, else the element itself; the pad counted
// as that element counts it.
int32_t placed_element(const PcmdChain& c, int32_t record, int32_t* pad) {
    if (const int32_t group = pcmd_group_of(c, record)) {
        *pad += -c.word(record, 6) - 1;
        return group;
    }
    return record;
}

DlibPart* part_placed_as(const DesignNetlist* net, int32_t record) {
    DlibPart* part = nullptr;
    ring_for_each<DlibPart>(net->parts, [&](DlibPart* p) {
        if (!part && p->placed_record == record) part = p;
    });
    return part;
}

const std::string& pin_name(const PcmdPin& p) { return p.def->texts[0]; }

// The pad a pin name reads as, 0 when it reads as none.
int32_t pad_of_name(const std::string& name) {
    int32_t pad = 0;
    return text_to_int32(name.c_str(), &pad) && pad > 0 ? pad : 0;
}

// The pin of a func part of a part's type at a position.
PcmdPin pin_at(DlibPart* part, int32_t func_part, int32_t position) {
    PcmdPin p;
    const DlibComponentType* t = part ? part->type : nullptr;
    if (!t || func_part < 1 || static_cast<size_t>(func_part) > t->parts.size()) return p;
    const std::vector<int32_t>& pins = t->parts[static_cast<size_t>(func_part - 1)].pins;
    if (position < 0 || static_cast<size_t>(position) >= pins.size()) return p;
    const int32_t index = pins[static_cast<size_t>(position)];
    if (index < 0 || static_cast<size_t>(index) >= t->pin_entry.pins.size()) return p;
    p.part = part;
    p.func_part = func_part;
    p.position = position;
    p.pin = index;
    p.def = &t->pin_entry.pins[static_cast<size_t>(index)];
    return p;
}

// The connections of the current level, each with its pin, that belong to a part.
std::vector<DlibConnection*> connections_of(const DesignNetlist* net, const DlibPart* part) {
    std::vector<DlibConnection*> out;
    ring_for_each<DlibSignal>(net->current_level->signals, [&](DlibSignal* g) {
        ring_for_each<DlibConnection>(g->connections, [&](DlibConnection* k) {
            if (k->part == part) out.push_back(k);
        });
    });
    return out;
}

// Where a connection of a pin moves to: the given pin's place.
void move_connection(DlibConnection* k, const PcmdPin& to) {
    k->part = to.part;
    k->func_part = to.func_part;
    k->pin = to.pin;
}

// Each of two pins takes the other's net (a pin on no net leaves the other on none).
void exchange_nets(const PcmdPin& a, const PcmdPin& b) {
    DlibConnection* ka = pcmd_pin_connection(a);
    DlibConnection* kb = pcmd_pin_connection(b);
    if (ka) move_connection(ka, b);
    if (kb) move_connection(kb, a);
}

// The label of a component element as the records carry it.
std::string label_of(int32_t record) { return ws_text_field(pcb_editor().work_store, record, 6, 6); }

// The connection words of one pad, in order.
std::vector<int32_t> pad_words(const PcmdChain& c, PcmdPadRef p) {
    std::vector<int32_t> words;
    for (const PcmdConnection& k : pcmd_connections(c, p.first))
        if (k.pad == p.second) words.push_back(k.word);
    return words;
}

struct TrackEndRef {
    int32_t track;
    int end;
};

// The track ends tied to a pad (record, identity and pad number named).
std::vector<TrackEndRef> ends_on(const PcmdChain& c, PcmdPadRef p) {
    std::vector<TrackEndRef> out;
    const int32_t id = c.word(p.first, 0);
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_TRACK) continue;
        for (int end = 0; end < 2; ++end)
            if (c.word(r, 6 + end) == p.first && c.word(r, 8 + end) == id && c.word(r, 12 + end) == p.second)
                out.push_back({r, end});
    }
    return out;
}

// Checks that two pads' words can be exchanged; their word lists in *wa and *wb.
bool copper_fits(const PcmdChain& c, PcmdPadRef a, PcmdPadRef b, std::vector<int32_t>* wa, std::vector<int32_t>* wb) {
    *wa = pad_words(c, a);
    *wb = pad_words(c, b);
    if (wa->empty() || wb->empty()) return false;
    for (size_t i = wb->size(); i < wa->size(); ++i)
        if (c.word(a.first, (*wa)[i]) != 0) return false;
    for (size_t i = wa->size(); i < wb->size(); ++i)
        if (c.word(b.first, (*wb)[i]) != 0) return false;
    return true;
}

// The pad under a pick: a component or flat-pack pad, a member's in its own numbering.
bool picked_pad(double x, double y, PcmdPadRef* out) {
    for (int type : {PCB_COMPONENT, PCB_FLAT_PACK}) {
        int32_t index = 0;
        double px = 0, py = 0;
        if (pcb_pick_element(type, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE) && index > 0) {
            *out = {pcb_editor().work_store->buffer_record, index};
            return true;
        }
    }
    return false;
}

// Reads picks until one hits a pad: 1 with its pins (possibly none), 0 when the command ends.
int next_pad(PcmdPadRef* pad, std::vector<PcmdPin>* pins) {
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        if (!picked_pad(x, y, pad)) {
            pui_message("\nYou missed.", 0);
            continue;
        }
        *pins = pcmd_pins_at_pad(pad->first, pad->second);
        return 1;
    }
    return 0;
}

// The two pads of a swap: 1 with both pads and their first pins; 0 when the command ends.
// A pad without pins answers "\nNo logical connection to that pad." and the pair starts again.
int pick_two_pads(PcmdPadRef pads[2], PcmdPin pins[2]) {
    for (;;) {
        pcmd_show_prompt();
        std::vector<PcmdPin> found;
        if (!next_pad(&pads[0], &found)) return 0;
        if (found.empty()) {
            pui_message("\nNo logical connection to that pad.", 0);
            continue;
        }
        pins[0] = found.front();
        pui_message("\nPick the second pad", 0);
        if (!next_pad(&pads[1], &found)) return 0;
        if (found.empty()) {
            pui_message("\nNo logical connection to that pad.", 0);
            continue;
        }
        pins[1] = found.front();
        return 1;
    }
}

// "Go ahead" questions: 1 to go on; 0 for no (or a Q, or ended input).
int go_ahead(const char* question) { return pui_ask_yes_no_here(question) != 0; }

bool class_set(const std::string& text) { return !text.empty() && text != "#"; }

}  // namespace

std::vector<PcmdPin> pcmd_pins_at_pad(int32_t record, int32_t pad) {
    std::vector<PcmdPin> out;
    const DesignNetlist* net = loaded_netlist();
    if (!net) return out;
    const PcmdChain c;
    if (!c.is_start(record)) return out;
    const int32_t placed = placed_element(c, record, &pad);
    DlibPart* part = part_placed_as(net, placed);
    if (!part || !part->type) return out;
    const std::string number = text_format("%ld", static_cast<long>(pad));
    for (size_t f = 0; f < part->type->parts.size(); ++f)
        for (size_t i = 0; i < part->type->parts[f].pins.size(); ++i) {
            const PcmdPin p = pin_at(part, static_cast<int32_t>(f + 1), static_cast<int32_t>(i));
            if (p.def && pin_name(p) == number) out.push_back(p);
        }
    return out;
}

DlibConnection* pcmd_pin_connection(const PcmdPin& pin) {
    const DesignNetlist* net = loaded_netlist();
    if (!net || !pin.part) return nullptr;
    for (DlibConnection* k : connections_of(net, pin.part))
        if (k->func_part == pin.func_part && k->pin == pin.pin) return k;
    return nullptr;
}

bool pcmd_board_pad(int32_t record, int32_t pad, PcmdPadRef* out) {
    const PcmdChain c;
    if (!c.is_start(record) || pad < 1) return false;
    const int type = c.type(record);
    if (type == PCB_PAD_GROUP) {
        int32_t member = 0, member_pad = 0, number = pad;
        if (!ws_locate_pad_record(c.s, record, &member, &member_pad, &number) || !c.is_start(member)) return false;
        *out = {member, member_pad};
        return true;
    }
    if (!pcb_is_pad_type(type)) return false;
    PcbElementView v;
    pcb_element_view(c.s, record, &v);
    if (pad > pcb_pad_count(v)) return false;
    *out = {record, pad};
    return true;
}

int pcmd_swap_pad_copper(PcmdPadRef a, PcmdPadRef b) {
    const PcmdChain c;
    if (!c.s || !c.is_start(a.first) || !c.is_start(b.first)) return 0;
    if (a == b) return 1;
    std::vector<int32_t> wa, wb;
    if (!copper_fits(c, a, b, &wa, &wb)) {
        pui_message("\nNo more connections to that pad.", 0);
        return 0;
    }
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    pcb_pad_position_at(c.s, a.first, c.type(a.first), a.second, &ax, &ay);
    pcb_pad_position_at(c.s, b.first, c.type(b.first), b.second, &bx, &by);
    const std::vector<TrackEndRef> on_a = ends_on(c, a), on_b = ends_on(c, b);
    std::vector<int32_t> tracks;
    for (const auto* list : {&on_a, &on_b})
        for (const TrackEndRef& t : *list) tracks.push_back(t.track);
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    for (int32_t t : tracks) pcb_redraw(t, 1, 0, 0, PCB_COLOUR_BACKGROUND);

    auto retie = [&](const TrackEndRef& t, PcmdPadRef to, int32_t x, int32_t y) {
        pcmd_put(c.s, t.track, 6 + t.end, to.first);
        pcmd_put(c.s, t.track, 8 + t.end, c.word(to.first, 0));
        pcmd_put(c.s, t.track, 12 + t.end, to.second);
        const int32_t vertex = t.end == 0 ? 0 : (c.word(t.track, 11) & 0xFF);
        const int32_t old_x = ws_peek(c.s, t.track, 32 + 2 * vertex);
        pcmd_put(c.s, t.track, 32 + 2 * vertex, old_x < 0 ? -x : x);   // a mark keeps its sign
        pcmd_put(c.s, t.track, 33 + 2 * vertex, y);
    };
    for (const TrackEndRef& t : on_a) retie(t, b, bx, by);
    for (const TrackEndRef& t : on_b) retie(t, a, ax, ay);
    const size_t n = std::max(wa.size(), wb.size());
    for (size_t i = 0; i < n; ++i) {
        const int32_t va = i < wa.size() ? c.word(a.first, wa[i]) : 0;
        const int32_t vb = i < wb.size() ? c.word(b.first, wb[i]) : 0;
        if (i < wa.size()) pcmd_put(c.s, a.first, wa[i], vb);
        if (i < wb.size()) pcmd_put(c.s, b.first, wb[i], va);
    }
    for (int32_t t : tracks) {
        pgeo_update_bounding_box(c.s, t);
        pcb_redraw(t, 1, 0, 0, PCB_COLOUR_BY_LAYER);
    }
    pcb_mark_modified();
    return 1;
}

int pcmd_swap_pin_pair(int32_t record_a, int32_t pad_a, const PcmdPin& a, int32_t record_b, int32_t pad_b,
                       const PcmdPin& b) {
    const DesignNetlist* net = loaded_netlist();
    if (!net || !a.def || !b.def || a.part != b.part) return 0;
    // One name twice (the same pad picked twice) exchanges nothing; its record would make the
    // schematic take the pin off its net.
    if (pin_name(a) == pin_name(b)) return 1;
    if (!pcmd_swap_pad_copper({record_a, pad_a}, {record_b, pad_b})) return 0;
    // Every pin of the part named like one of the two moves to the other name: in its own func
    // part when that part has a pin of the other name, else to the picked pin.
    const std::string name_a = pin_name(a), name_b = pin_name(b);
    auto counterpart = [&](int32_t func_part, const std::string& name, const PcmdPin& fallback) {
        const DlibComponentType* t = a.part->type;
        const std::vector<int32_t>& pins = t->parts[static_cast<size_t>(func_part - 1)].pins;
        for (size_t i = 0; i < pins.size(); ++i) {
            const PcmdPin p = pin_at(a.part, func_part, static_cast<int32_t>(i));
            if (p.def && pin_name(p) == name) return p;
        }
        return fallback;
    };
    std::vector<std::pair<DlibConnection*, PcmdPin>> moves;
    for (DlibConnection* k : connections_of(net, a.part)) {
        const LibPinRecord* def = dlib_connection_pin(k, net->current_level);
        if (!def || k->func_part < 1 || static_cast<size_t>(k->func_part) > a.part->type->parts.size()) continue;
        if (def->texts[0] == name_a) moves.emplace_back(k, counterpart(k->func_part, name_b, b));
        else if (def->texts[0] == name_b) moves.emplace_back(k, counterpart(k->func_part, name_a, a));
    }
    for (auto& [k, to] : moves) move_connection(k, to);
    const PcmdChain c;
    int32_t pad = pad_a;
    pui_irp_swap_pins(label_of(placed_element(c, record_a, &pad)), name_a, name_b);
    return 1;
}

int pcmd_swap_gate_pair(int32_t record_a, const PcmdPin& a, int32_t record_b, const PcmdPin& b) {
    if (!loaded_netlist() || !a.part || !b.part || !a.part->type || !b.part->type) return 0;
    const std::vector<int32_t>& pins_a = a.part->type->parts[static_cast<size_t>(a.func_part - 1)].pins;
    const std::vector<int32_t>& pins_b = b.part->type->parts[static_cast<size_t>(b.func_part - 1)].pins;
    const size_t n = std::min(pins_a.size(), pins_b.size());
    struct Pair {
        PcmdPin a, b;
        bool copper;
        PcmdPadRef pad_a, pad_b;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < n; ++i) {
        Pair p{pin_at(a.part, a.func_part, static_cast<int32_t>(i)), pin_at(b.part, b.func_part, static_cast<int32_t>(i)),
               false, {}, {}};
        if (!p.a.def || !p.b.def) continue;
        const int32_t pa = pad_of_name(pin_name(p.a)), pb = pad_of_name(pin_name(p.b));
        p.copper = pa && pb && pcmd_board_pad(record_a, pa, &p.pad_a) && pcmd_board_pad(record_b, pb, &p.pad_b);
        pairs.push_back(p);
    }
    // Every exchange must fit before any is made.
    {
        const PcmdChain c;
        for (const Pair& p : pairs) {
            std::vector<int32_t> wa, wb;
            if (p.copper && p.pad_a != p.pad_b && !copper_fits(c, p.pad_a, p.pad_b, &wa, &wb)) {
                pui_message("\nNo more connections to that pad.", 0);
                return 0;
            }
        }
    }
    std::vector<std::pair<std::string, std::string>> names;
    for (const Pair& p : pairs) {
        if (p.copper) pcmd_swap_pad_copper(p.pad_a, p.pad_b);
        exchange_nets(p.a, p.b);
        names.emplace_back(pin_name(p.a), pin_name(p.b));
    }
    pcb_mark_modified();
    pui_irp_swap_gates(label_of(record_a), label_of(record_b), names);
    return 1;
}

void pcmd_swap_pins() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    PcmdPadRef pads[2];
    PcmdPin pins[2];
    while (pick_two_pads(pads, pins)) {
        if (pins[0].part != pins[1].part) {
            pui_message("\nSorry, both pins must be from the same component.", 0);
            continue;
        }
        if (pins[0].func_part != pins[1].func_part) {
            if (!go_ahead("Different func. parts, can't check equivalence. Go ahead")) {
                if (e.abort) return;
                continue;
            }
        } else if (class_set(pins[0].def->texts[4]) && class_set(pins[1].def->texts[4]) &&
                   pins[0].def->texts[4] != pins[1].def->texts[4]) {
            if (!go_ahead("Pins not logically equivalent. Go ahead")) {
                if (e.abort) return;
                continue;
            }
        }
        pcmd_swap_pin_pair(pads[0].first, pads[0].second, pins[0], pads[1].first, pads[1].second, pins[1]);
    }
}

void pcmd_swap_gates() {
    EditorState& e = pcb_editor();
    if (!e.work_store) return;
    PcmdPadRef pads[2];
    PcmdPin pins[2];
    while (pick_two_pads(pads, pins)) {
        if (pins[0].part == pins[1].part && pins[0].func_part == pins[1].func_part) {
            pui_message("\nSorry, both pins belong to the same func. part.", 0);
            continue;
        }
        if (pins[0].part->type != pins[1].part->type && !go_ahead("Different component types. Go ahead")) {
            if (e.abort) return;
            continue;
        }
        const PcmdChain c;
        int32_t pad = 0;
        const int32_t record_a = placed_element(c, pads[0].first, &pad);
        const int32_t record_b = placed_element(c, pads[1].first, &pad);
        pcmd_swap_gate_pair(record_a, pins[0], record_b, pins[1]);
    }
}
