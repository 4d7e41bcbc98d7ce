// Storing and joining tracks: the net of connected tracks, planes and pads, the label and
// voltage carried over it, the ties of a new track's ends and a pad's net in the netlist.
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ring.h"
#include "base/text.h"
#include "pcb/board/board.h"
#include "pcb/commands/pdigit.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pstore.h"

namespace {

// Copper is an element start on a layer from LAYER_C to LAYER_NC that is a track, or a plane other
// than a forbidden routing area (word 13 = 1).
bool copper_at(const PcmdChain& c, int32_t r) {
    if (!c.is_start(r)) return false;
    const int type = c.type(r);
    const int32_t layer = c.word(r, 10);
    if (layer < LAYER_C || layer > LAYER_NC) return false;
    if (type == PCB_TRACK) return true;
    return type == PCB_PLANE && c.word(r, 13) != 1;
}

}  // namespace

// The net is built once from every element start. Tracks link to the copper their ends name and
// register on the pads they end on. Planes link to their holes and a hole to its owning plane. Pad
// elements register every copper their connection words name. Links are not deduplicated, so a
// pair can appear twice; the walks below skip repeats with a visited set.
PcmdCopperNet::PcmdCopperNet(const PcmdChain& c) {
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        if (type == PCB_TRACK && copper_at(c, r)) {
            for (int end = 0; end < 2; ++end) {
                const int32_t at = c.word(r, 6 + end), id = c.word(r, 8 + end);
                // An end is used only when it has an identity and the record it names is a start
                // whose word 0 still holds that identity; a stale end is skipped.
                if (id <= 0 || !c.is_start(at) || c.word(at, 0) != id) continue;
                if (copper_at(c, at)) {
                    link(r, at);
                } else if (pcb_is_pad_type(c.type(at))) {
                    // The pad number of the end comes from word 12 or 13.
                    pad(r, at, c.word(r, 12 + end));
                }
            }
        } else if (type == PCB_PLANE && copper_at(c, r)) {
            // A plane's holes follow it through word 26; a hole names its plane in word 24.
            PcbGroupWalk walk;
            pcb_group_walk_begin(&walk, c.s, r);
            for (int32_t h = pcb_group_walk_next(&walk, r); h > 0; h = pcb_group_walk_next(&walk, h))
                if (c.type(h) == PCB_PLANE && copper_at(c, h)) link(r, h);
            const int32_t owner = c.word(r, 24);
            // A hole names its plane in word 24. The owner != r test keeps an element from linking
            // to itself.
            if (owner != r && copper_at(c, owner) && c.type(owner) == PCB_PLANE) link(r, owner);
        } else if (pcb_is_pad_type(type)) {
            for (const PcmdConnection& k : pcmd_connections(c, r)) {
                const int32_t v = c.word(r, k.word);
                // The same copper-pad pair can arrive from the track side as well; pad() keeps it
                // once.
                if (v > 0 && copper_at(c, v)) pad(v, r, k.pad);
            }
        }
    }
}

// Neighbours are the directly linked copper plus every copper on any pad this copper touches, so
// two tracks meeting at one pad are neighbours. The list may hold r itself and repeats.
std::vector<int32_t> PcmdCopperNet::neighbours(int32_t r) const {
    std::vector<int32_t> out = links(r);
    for (const PadKey& k : pads_of(r)) {
        const std::vector<int32_t>& on = on_pad(k.first, k.second);
        out.insert(out.end(), on.begin(), on.end());
    }
    return out;
}

std::vector<int32_t> PcmdCopperNet::on_element(int32_t element) const {
    std::vector<int32_t> out;
    // pads_ is ordered by (element, pad); lower_bound with INT32_MIN finds the element's first
    // pad, and the loop stops at the next element. Copper on several pads is returned once per
    // pad.
    for (auto it = pads_.lower_bound({element, INT32_MIN}); it != pads_.end() && it->first.first == element; ++it)
        out.insert(out.end(), it->second.begin(), it->second.end());
    return out;
}

const std::vector<int32_t>& PcmdCopperNet::links(int32_t r) const {
    // An unknown record gets a static empty vector, so the returned reference stays valid.
    static const std::vector<int32_t> none;
    const auto it = links_.find(r);
    return it == links_.end() ? none : it->second;
}

const std::vector<PcmdCopperNet::PadKey>& PcmdCopperNet::pads_of(int32_t r) const {
    static const std::vector<PadKey> none;
    const auto it = pads_of_.find(r);
    return it == pads_of_.end() ? none : it->second;
}

const std::vector<int32_t>& PcmdCopperNet::on_pad(int32_t element, int32_t pad) const {
    static const std::vector<int32_t> none;
    const auto it = pads_.find({element, pad});
    return it == pads_.end() ? none : it->second;
}

void PcmdCopperNet::link(int32_t a, int32_t b) {
    links_[a].push_back(b);
    links_[b].push_back(a);
}

void PcmdCopperNet::pad(int32_t copper, int32_t element, int32_t number) {
    const PadKey k{element, number};
    std::vector<int32_t>& on = pads_[k];
    // Both maps keep each copper and each pad key once, however often it is reported.
    if (std::find(on.begin(), on.end(), copper) == on.end()) on.push_back(copper);
    std::vector<PadKey>& keys = pads_of_[copper];
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
}

int pcmd_is_copper(int32_t record) {
    const PcmdChain c;
    return c.s && copper_at(c, record) ? 1 : 0;
}

int pcmd_spread_net_attributes(int32_t record, const char* label, int32_t voltage) {
    // The walk stops at copper that already carries the label and voltage; copper with none or
    // with another label or voltage is overwritten and walked through. With an empty label and no
    // voltage, everything carries them, so nothing changes and 0 is returned.
    const PcmdChain c;
    if (!c.s || !c.is_start(record)) return 0;
    const std::string text = label ? label : "";
    const bool with_voltage = voltage != PCMD_NO_VOLTAGE;
    const PcmdCopperNet net(c);
    auto carries = [&](int32_t r) {
        // A given label must match exactly, and a given voltage needs bit 0 of word 14 set and an
        // equal word 15.
        if (!text.empty() && ws_text_field(c.s, r, 20, 8) != text) return false;
        return !with_voltage || ((c.word(r, 14) & 1) && c.word(r, 15) == voltage);
    };

    std::vector<int32_t> stack;
    std::set<int32_t> visited;
    if (copper_at(c, record)) stack.push_back(record);
    else if (pcb_is_pad_type(c.type(record))) stack = net.on_element(record);
    const bool from_copper = copper_at(c, record);
    int changed = 0;
    while (!stack.empty()) {
        const int32_t r = stack.back();
        stack.pop_back();
        if (!visited.insert(r).second) continue;
        if (carries(r)) {
            // Only the element the walk starts from is walked through whatever it carries.
            if (!(from_copper && r == record)) continue;
        } else {
            if (!text.empty()) ws_put_text(c.s, r, 20, text.c_str(), 8);
            if (with_voltage) {
                pcmd_put(c.s, r, 14, 1);
                pcmd_put(c.s, r, 15, voltage);
            }
            ++changed;
        }
        for (int32_t n : net.neighbours(r))
            if (!visited.count(n)) stack.push_back(n);
    }
    // The design is marked modified only when some copper was written.
    if (changed) pcb_mark_modified();
    return changed;
}

int pcmd_relabel_joined_copper(int32_t record, const char* old_label, const char* new_label, bool* joined) {
    // *joined tells whether the record has any neighbour at all, whether or not anything is
    // relabelled.
    if (joined) *joined = false;
    const PcmdChain c;
    if (!c.s || !copper_at(c, record) || !new_label || !new_label[0]) return 0;
    const std::string from = old_label ? old_label : "";
    const PcmdCopperNet net(c);
    if (joined) *joined = !net.neighbours(record).empty();
    auto relabel = [&](int32_t r) {
        const std::string theirs = ws_text_field(c.s, r, 20, 8);
        // Copper is taken over when it has no label, or when its label matches old_label by
        // pcb_net_labels_match; with an empty old_label only unlabelled copper is taken.
        return theirs.empty() || (!from.empty() && pcb_net_labels_match(theirs.c_str(), from.c_str()));
    };
    std::vector<int32_t> stack{record};
    std::set<int32_t> visited;
    int changed = 0;
    while (!stack.empty()) {
        const int32_t r = stack.back();
        stack.pop_back();
        if (!visited.insert(r).second) continue;
        // The starting record is never rewritten. Copper already holding new_label is walked
        // through unchanged, and copper with a foreign label stops the walk there.
        if (r != record && ws_text_field(c.s, r, 20, 8) != new_label) {
            if (!relabel(r)) continue;
            ws_put_text(c.s, r, 20, new_label, 8);
            ++changed;
        }
        for (int32_t n : net.neighbours(r))
            if (!visited.count(n)) stack.push_back(n);
    }
    if (changed) pcb_mark_modified();
    return changed;
}

namespace {

// A label starting with '#' counts as generated and gives way to a real label when ends are
// joined.
bool generated(const std::string& label) { return !label.empty() && label[0] == '#'; }

// The connection words of a pad that lie within the element's records: first word and count.
int32_t pad_words(const PcmdChain& c, int32_t element, int32_t pad, int32_t* first) {
    PcbElementView v;
    pcb_element_view(c.s, element, &v);
    if (pad < 1 || pad > pcb_pad_count(v)) return 0;
    const int32_t count = pcb_pad_connection_words(v.type, v.w[6], v.w[11], pad, first);
    // The count is cut to the words inside the element's span: span 40, first 38 and count 4 give
    // 2. A pad outside 1..pad count gives 0 and leaves *first as the caller set it.
    return std::clamp(v.span_words - *first, 0, count);
}

// The label and voltage of the copper an end lies on, where the end has none.
void fill_end(const PcmdChain& c, TrackEnd* e) {
    // An end with no record, no identity or a record that is not a start is left as it is. The
    // identity is not compared with word 0 here.
    if (!e->record || e->identity <= 0 || !c.is_start(e->record)) return;
    std::vector<int32_t> copper;
    if (copper_at(c, e->record)) {
        copper.push_back(e->record);
    } else if (pcb_is_pad_type(c.type(e->record))) {
        int32_t first = 0;
        const int32_t n = pad_words(c, e->record, e->index, &first);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = c.word(e->record, first + i);
            if (v > 0 && copper_at(c, v)) copper.push_back(v);
        }
    }
    // The label comes from the first copper found, and only when the end has none.
    if (e->label.empty() && !copper.empty()) e->label = ws_text_field(c.s, copper.front(), 20, 8);
    if (e->voltage_flag) return;
    // The voltage is taken from the first copper whose word 14 has bit 0 set, and only when the
    // end has no voltage flag yet.
    for (int32_t r : copper)
        if (c.word(r, 14) & 1) {
            e->voltage_flag = 1;
            e->voltage = c.word(r, 15);
            return;
        }
}

// The connection word a pad end takes: the first free one, the second free one when the other
// end already took the first on the same pad. -1 when none is left.
int32_t free_slot(const PcmdChain& c, const TrackEnd& e, const TrackEnd* taken) {
    int32_t first = 0;
    const int32_t n = pad_words(c, e.record, e.index, &first);
    for (int32_t i = 0; i < n; ++i) {
        if (c.word(e.record, first + i) != 0) continue;
        // The slots are chosen before anything is written, so the start's slot is not yet in the
        // store; this test keeps the end from taking it too. With all pad words 0 and the start on
        // slot 0, the end on the same pad gets slot 1.
        if (taken && taken->record == e.record && taken->index == e.index && taken->slot == i) continue;
        return i;
    }
    return -1;
}

bool pad_end(const PcmdChain& c, const TrackEnd& e) {
    return e.record && e.identity > 0 && c.is_start(e.record) && pcb_is_pad_type(c.type(e.record));
}

}  // namespace

int pcmd_schematic_net_of_pad(int32_t record, int32_t pad, std::string* label) {
    label->clear();
    const EditorState& ed = pcb_editor();
    const DesignNetlist* net = ed.netlist;
    // Without a loaded netlist there is nothing to check, and 1 is returned with an empty label.
    if (!net || !ed.netlist_loaded || !net->parts) return 1;
    const PcmdChain c;
    if (!c.is_start(record)) return 0;
    int32_t placed = record;
    if (const int32_t group = pcmd_group_of(c, record)) {
        placed = group;
        // A member is looked up as its group with the pad number shifted: word 6 = -3 and pad 2
        // give 2 + 3 - 1 = 4.
        pad += -c.word(record, 6) - 1;
    }
    DlibPart* part = nullptr;
    ring_for_each<DlibPart>(net->parts, [&](DlibPart* p) {
        // The first part placed at the record is kept; later matches are ignored.
        if (!part && p->placed_record == placed) part = p;
    });
    const DlibLevel* level = net->current_level;
    if (!part || !level || !level->signals) return 0;
    // Pins are matched by comparing their first text with the pad number written in decimal.
    const std::string number = text_format("%ld", static_cast<long>(pad));
    ring_for_each<DlibSignal>(level->signals, [&](DlibSignal* sig) {
        // The first signal with a matching connection gives the label; later signals are skipped.
        if (!label->empty() || !sig->connections) return;
        ring_for_each<DlibConnection>(sig->connections, [&](DlibConnection* k) {
            if (!label->empty() || k->part != part) return;
            const LibPinRecord* pin = dlib_connection_pin(k, level);
            if (pin && pin->texts[0] == number) *label = sig->name;
        });
    });
    // A pad no signal reaches may be a power pin of the type: its supply is the net.
    if (label->empty() && part->type)
        for (const DlibPowerPin& pp : part->type->power_pins)
            if (label->empty() && pp.pin == pad) *label = pp.supply;
    return label->empty() ? 0 : 1;
}

int pcmd_join_track_ends(int32_t track, TrackEnd* start, TrackEnd* end) {
    const PcmdChain c;
    if (!c.s || !c.is_start(track) || c.type(track) != PCB_TRACK) return 0;
    fill_end(c, start);
    fill_end(c, end);
    const std::string& a = start->label;
    const std::string& b = end->label;
    std::string label;
    // The label is chosen as follows. With both ends unlabelled a new net label is made. A
    // generated label yields to a real one, and with both generated the start's label wins. Two
    // real labels must match by pcb_net_labels_match, else the join is refused and nothing is
    // written.
    if (a.empty() && b.empty()) {
        char buffer[24];
        pcmd_new_net_label(buffer, sizeof buffer, 1);
        label = buffer;
    } else if (b.empty() || (generated(b) && !a.empty())) {
        label = a;
    } else if (a.empty() || generated(a)) {
        label = b;
    } else if (pcb_net_labels_match(a.c_str(), b.c_str())) {
        label = a;
    } else {
        pui_message(text_format("\nSorry, different connection labels (%s and %s)", a.c_str(), b.c_str()).c_str(), 0);
        return 0;
    }
    // Two different voltages refuse the join. Otherwise the voltage of the start if flagged, else
    // that of the end, else none.
    if (start->voltage_flag && end->voltage_flag && start->voltage != end->voltage) {
        pui_message(text_format("\nCannot connect %ld Volt to %ld Volt.", static_cast<long>(start->voltage),
                                static_cast<long>(end->voltage))
                        .c_str(),
                    0);
        return 0;
    }
    const TrackEnd& powered = start->voltage_flag ? *start : *end;
    const int32_t voltage = powered.voltage_flag ? powered.voltage : PCMD_NO_VOLTAGE;
    ws_put_text(c.s, track, 20, label.c_str(), 8);
    pcmd_put(c.s, track, 14, voltage == PCMD_NO_VOLTAGE ? 0 : 1);
    pcmd_put(c.s, track, 15, voltage == PCMD_NO_VOLTAGE ? 0 : voltage);
    // The track is written first and then the spread starts from it. Because the starting copper
    // is always walked through, the label reaches the whole joined net.
    pcmd_spread_net_attributes(track, label.c_str(), voltage);

    for (const TrackEnd* e : {start, end}) {
        if (pad_end(c, *e)) {
            int32_t first = 0;
            // The reserved slot is checked against the pad's current word count before the track's
            // record is written into it.
            if (e->slot >= 0 && e->slot < pad_words(c, e->record, e->index, &first))
                pcmd_put(c.s, e->record, first + e->slot, track);
        } else if (e->record && e->identity > 0 && c.is_start(e->record) && c.type(e->record) == PCB_TRACK) {
            // The junction mark: vertex k of the track the end lies on.
            PcbElementView v;
            pcb_element_view(c.s, e->record, &v);
            if (e->index >= 0 && e->index < pcb_vertex_count(v)) {
                // The x word of vertex k lies at WS_RECORD_WORDS + 2k. It is negated only while
                // positive, so a repeated join leaves the mark as it is.
                const int32_t word = WS_RECORD_WORDS + 2 * e->index;
                const int32_t x = c.word(e->record, word);
                if (x > 0) pcmd_put(c.s, e->record, word, -x);
            }
        }
    }
    pcb_mark_modified();
    return 1;
}

int32_t pcmd_store_track(int count, TrackEnd* start, TrackEnd* end) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    pcmd_clear_rubber();
    if (!s) return 0;
    // The count is clamped to the vertex buffer and the vertices simplified; fewer than 2
    // remaining store nothing.
    int n = std::clamp(count, 0, PCB_VERTEX_BUFFER);
    pgeo_simplify_vertices(e.vertex_x, e.vertex_y, &n);
    e.vertex_count = n;
    if (n < 2) return 0;
    // A track has at most 100 segments, which is 101 vertices.
    if (n - 1 > 100) {
        pui_message("\nToo many bends in Track", 0);
        return 0;
    }
    const PcmdChain c;
    // The pad ends take their connection words now, so that a full pad stores nothing.
    for (TrackEnd* t : {start, end}) {
        if (!pad_end(c, *t)) continue;
        t->slot = free_slot(c, *t, t == end && pad_end(c, *start) ? start : nullptr);
        if (t->slot < 0) {
            pui_message("\nNo more connections to that pad.", 0);
            return 0;
        }
    }
    const ElementId id = pcb_new_element_id(s, PCB_TRACK, &e.highest[PCB_TRACK]);
    // Without a new identity nothing is stored.
    if (!id) return 0;
    int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < n; ++i) {
        // The box uses |x|, so a vertex whose x is negated (the junction-mark form) counts at its
        // real position.
        const int32_t x = std::abs(e.vertex_x[i]), y = e.vertex_y[i];
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    // The width is clamped to the track limits before its code and value are stored.
    const int32_t width = std::clamp(e.defaults.track_width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX);
    pcmd_clear_buffer();
    s->record_buffer[1] = id;
    // End references and pad numbers are 0 for a free end. Word 11 holds the segment count. Words
    // 18-19 hold the reserved slot indices and are set only for pad ends.
    const int32_t words[][2] = {{2, box[0]},
                                {3, box[1]},
                                {4, box[2]},
                                {5, box[3]},
                                {6, start->record},
                                {7, end->record},
                                {8, start->record ? start->identity : 0},
                                {9, end->record ? end->identity : 0},
                                {10, e.work_layer},
                                {11, n - 1},
                                {12, start->record ? start->index : 0},
                                {13, end->record ? end->index : 0},
                                {16, pcb_width_code(width)},
                                {17, width},
                                {18, pad_end(c, *start) ? start->slot : 0},
                                {19, pad_end(c, *end) ? end->slot : 0}};
    for (const auto& [word, value] : words) pcmd_buffer_word(word) = value;
    if (!pgeo_insert_line_element(PGEO_LINE_COMMAND, PGEO_AT_END)) {
        pui_message("\nToo many bends in Track", 0);
        return 0;
    }
    const int32_t record = s->buffer_record;
    // A refused join erases the track just inserted and sets the refused flag. No pad slot was
    // written, because the slots are written only after the join succeeds.
    if (!pcmd_join_track_ends(record, start, end)) {
        ws_read_record(s, record);
        pcmd_erase_element(PCMD_ERASE);
        e.refused = true;
        return 0;
    }
    return record;
}
