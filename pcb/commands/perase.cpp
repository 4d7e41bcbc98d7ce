// Erasing elements with their references, and the erase commands.
#include "pcb/commands/perase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/num.h"
#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pposition.h"
#include "pcb/commands/pservice.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pinput.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pstatus.h"
#include "pcb/editor/pview.h"
#include "platform/ascii.h"

namespace {

// Smallest box a group command takes, in mils.
constexpr double kSmallestBox = 40.0;

// What becomes of a track end that names an erased element.
enum EndRule : int {
    DETACH_ENDS = 0,   // record 0, identity negated: the end floats where it lies
    CLEAR_ENDS = 1,    // record, identity, index and slot 0 (the CONNECTION erase commands)
};

// Elements to be erased together, with everything that named them set right in one pass.
class Eraser {
public:
    explicit Eraser(const PcmdChain& chain) : c_(chain), marked_(chain.starts.size(), false) {}

    bool has(int32_t record) const {
        const auto it = std::lower_bound(c_.starts.begin(), c_.starts.end(), record);
        return it != c_.starts.end() && *it == record && marked_[static_cast<size_t>(it - c_.starts.begin())];
    }
    bool empty() const { return list_.empty(); }
    const std::vector<int32_t>& records() const { return list_; }

    void add(int32_t record) {
        const auto it = std::lower_bound(c_.starts.begin(), c_.starts.end(), record);
        if (it == c_.starts.end() || *it != record || c_.type(record) == PCB_ERASED) return;
        const size_t i = static_cast<size_t>(it - c_.starts.begin());
        if (marked_[i]) return;
        marked_[i] = true;
        list_.push_back(record);
    }

    // A pad-like element with its label text and, for an edge connector, its partner.
    void add_component(int32_t record) {
        add(record);
        if (int32_t label = pcmd_label_of(c_, record)) add(label);
        if (c_.type(record) == PCB_EDGE) {
            const int32_t partner = pcmd_edge_partner(record);
            if (partner && !has(partner)) add_component(partner);
        }
    }
    void add_pad_group(int32_t group) {
        if (int32_t label = pcmd_label_of(c_, group)) add(label);
        add(group);
        for (int32_t m : pcmd_members(c_, group)) add(m);
    }
    // A ground plane with its holes (a hole alone leaves its plane's chain when applied).
    void add_plane(int32_t plane) {
        add(plane);
        if (c_.word(plane, 24) != 0) return;
        PcbGroupWalk walk;
        pcb_group_walk_begin(&walk, c_.s, plane);
        for (int32_t r = pcb_group_walk_next(&walk, plane); r > 0; r = pcb_group_walk_next(&walk, r))
            if (c_.type(r) == PCB_PLANE) add(r);
    }

    // Erases the elements: one pass sets right what named them, then each is taken off the
    // screen and out of the store. With orphan_vias, a via that loses its last track goes too.
    void apply(EndRule rule, bool orphan_vias) {
        if (list_.empty()) return;
        std::vector<int32_t> vias = fix_references(rule, orphan_vias);
        if (!vias.empty()) {
            for (int32_t v : vias) add(v);
            fix_references(rule, false);
        }
        erase_all();
    }

private:
    const PcmdChain& c_;
    std::vector<bool> marked_;
    std::vector<int32_t> list_;

    void fix_track_ends(int32_t r, EndRule rule) {
        WordStore* s = c_.s;
        for (int end = 0; end < 2; ++end) {
            const int32_t at = c_.word(r, 6 + end);
            if (at == 0 || !has(at)) continue;
            if (rule == CLEAR_ENDS) {
                for (int32_t w : {6, 8, 12, 18}) pcmd_put(s, r, w + end, 0);
            } else {
                const int32_t id = c_.word(r, 8 + end);
                pcmd_put(s, r, 6 + end, 0);
                pcmd_put(s, r, 8 + end, id > 0 ? -id : id);
            }
        }
    }

    // Clears connection words naming erased elements; true when the element is a via that
    // named an erased track and names no track any more.
    bool fix_connections(int32_t r) {
        bool cleared = false, left = false;
        for (const PcmdConnection& k : pcmd_connections(c_, r)) {
            const int32_t v = c_.word(r, k.word);
            if (v <= 0) continue;
            if (has(v)) {
                pcmd_put(c_.s, r, k.word, 0);
                cleared = true;
            } else if (c_.is_start(v) && c_.type(v) == PCB_TRACK) {
                left = true;
            }
        }
        return cleared && !left && c_.type(r) == PCB_VIA;
    }

    std::vector<int32_t> fix_references(EndRule rule, bool orphan_vias) {
        WordStore* s = c_.s;
        std::vector<int32_t> orphans;
        for (size_t i = 0; i < c_.starts.size(); ++i) {
            const int32_t r = c_.starts[i];
            if (marked_[i]) continue;
            const int type = c_.type(r);
            if (type == PCB_TRACK) {
                fix_track_ends(r, rule);
            } else if (type == PCB_PLANE) {
                // A hole leaves the chain of its plane. A chain that loops among erased holes
                // (a damaged file) ends after as many steps as there are erased elements.
                int32_t next = c_.word(r, 26);
                bool moved = false;
                size_t steps = 0;
                while (next > 0 && has(next) && c_.type(next) == PCB_PLANE) {
                    next = ++steps > list_.size() ? 0 : c_.word(next, 26);
                    moved = true;
                }
                if (moved) pcmd_put(s, r, 26, next);
            } else if (pcb_is_pad_type(type)) {
                if (fix_connections(r) && orphan_vias) orphans.push_back(r);
            }
            // A component whose label text goes loses its label word.
            if ((type == PCB_COMPONENT || type == PCB_EDGE || type == PCB_PAD_GROUP || type == PCB_FLAT_PACK) &&
                !pcmd_is_member(c_, r)) {
                const int32_t label = c_.word(r, 24);
                if (label > 0 && has(label) && c_.type(label) == PCB_TEXT) pcmd_put(s, r, 24, 0);
            }
        }
        return orphans;
    }

    void erase_all() {
        EditorState& e = pcb_editor();
        WordStore* s = c_.s;
        bool lowered[8] = {};
        for (int32_t r : list_) {
            const int type = c_.type(r);
            if (type == PCB_ERASED) continue;
            pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BACKGROUND);
            const int32_t number = pcb_id_number(c_.word(r, 0));
            if (type >= 0 && type <= PCB_VIA && number == e.highest[type]) lowered[type] = true;
            pcb_erase_element(s, r);
        }
        // What lay under the erased elements (a plane's hatch, tracks across them) is painted
        // again; an erased element keeps its box.
        for (int32_t r : list_) pcb_redraw_element_area(r);
        if (e.netlist && e.netlist->parts)
            ring_for_each<DlibPart>(e.netlist->parts, [&](DlibPart* p) {
                if (p->placed_record && has(p->placed_record)) p->placed_record = 0;
            });
        ring_for_each<PcbMarker>(e.markers, [&](PcbMarker* m) {
            if (!has(m->record)) return;
            pgeo_drop_segment(m->segment);
            ring_unlink(m);
            mem_delete(m);
        });
        for (int t = 0; t <= PCB_VIA; ++t)
            if (lowered[t]) e.highest[t] = pcb_highest_number(s, t);
        pcb_mark_modified();
    }
};

WordStore* store() { return pcb_editor().work_store; }

// True when the element can be seen: pad components and vias by either copper side, edge
// connectors and flat packs by their side.
bool shown(const PcmdChain& c, int32_t record) {
    const int type = c.type(record);
    if (type == PCB_COMPONENT || type == PCB_VIA || type == PCB_PAD_GROUP)
        return pcb_layer_active(LAYER_C) || pcb_layer_active(LAYER_NC);
    return pcb_layer_active((c.word(record, 10) & 1) ? LAYER_NC : LAYER_C) != 0;
}

bool box_holds(const double box[4], const PcmdChain& c, int32_t r) {
    return c.word(r, 2) >= box[0] && c.word(r, 3) >= box[1] && c.word(r, 4) <= box[2] && c.word(r, 5) <= box[3];
}

// A box for a group command; small ones are refused with message (null: silently) and asked
// again. 0 when the command ends.
int group_box(double box[4], const char* small) {
    for (;;) {
        pcmd_show_prompt();
        if (!pcmd_digitise_box(box)) return 0;
        if (box[2] - box[0] >= kSmallestBox && box[3] - box[1] >= kSmallestBox) return 1;
        if (small) pui_message(small, 0);
    }
}

// Highlights the box and asks "Are you sure"; the highlight goes afterwards.
int confirm_box(const double box[4]) {
    pgeo_highlight_box(box[0], box[1], box[2], box[3]);
    const int yes = pcmd_confirm();
    pgeo_remove_highlight();
    return yes;
}

bool silk(int32_t layer) { return layer == LAYER_SC || layer == LAYER_SNC; }

}  // namespace

int32_t pcmd_edge_partner(int32_t record) {
    const PcmdChain c;
    if (!c.is_start(record) || c.type(record) != PCB_EDGE || (c.word(record, 10) >> 1) != 0) return 0;
    auto partner = [&](int32_t r) {
        return r != record && c.is_start(r) && c.type(r) == PCB_EDGE && (c.word(r, 10) >> 1) == 0 &&
               ((c.word(r, 10) ^ c.word(record, 10)) & 1) && c.word(r, 12) == c.word(record, 12) &&
               c.word(r, 13) == c.word(record, 13) && (c.word(r, 25) & 3) == (c.word(record, 25) & 3);
    };
    const int32_t next = pcb_next_element(c.s, record);
    if (partner(next)) return next;
    for (int32_t r : c.starts)
        if (partner(r)) return r;
    return 0;
}

void pcmd_highlight_element(int32_t record) {
    const PcmdChain c;
    if (!c.is_start(record)) return;
    const int type = c.type(record);
    pcb_redraw(record, type == PCB_PAD_GROUP || type == PCB_PLANE ? 0 : 1, 0, 0, PCB_COLOUR_HIGHLIGHT);
}

void pcmd_unhighlight_element(int32_t record) {
    const PcmdChain c;
    if (!c.is_start(record)) return;
    const int type = c.type(record);
    const int single = type == PCB_PAD_GROUP || type == PCB_PLANE ? 0 : 1;
    // Drawn over in the background first: the highlight colour may cover what the layers show;
    // then the board around it is painted again, which gives back what lay under it too.
    pcb_redraw(record, single, 0, 0, PCB_COLOUR_BACKGROUND);
    pcb_redraw(record, single, 0, 0, PCB_COLOUR_BY_LAYER);
    pcb_redraw_element_area(record);
}

namespace {

// With ask, the element is highlighted and "Are you sure" asked; NO draws it as it was. True
// when it may go.
bool confirmed(int32_t record, int ask) {
    if (!ask) return true;
    pcmd_highlight_element(record);
    if (pcmd_confirm()) return true;
    pcmd_unhighlight_element(record);
    return false;
}

}  // namespace

int pcmd_erase_component(int32_t record, int ask, int from_pick) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record) || !pcb_is_pad_type(c.type(record))) return 0;
    if (pcmd_is_member(c, record)) {
        if (from_pick) pui_message("\nPad Layout not found.", 0);
        return 0;
    }
    if (!confirmed(record, ask)) return 0;
    Eraser eraser(c);
    eraser.add_component(record);
    eraser.apply(DETACH_ENDS, false);
    return 1;
}

int pcmd_erase_pad_group(int32_t record, int ask) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record) || c.type(record) != PCB_PAD_GROUP) return 0;
    if (!confirmed(record, ask)) return 0;
    Eraser eraser(c);
    eraser.add_pad_group(record);
    eraser.apply(DETACH_ENDS, false);
    return 1;
}

namespace {

// The layer of an answer to the swap question: the layer letters, "SC" and "SN" for the silk
// layers; -2 for anything else (a Q has set the quit flag).
int swap_layer(const char* answer) {
    const int layer = pcb_parse_layer_letter(answer);
    if (layer != -1) return layer;
    const char second = ascii_upper(answer[1]);
    return second == 'C' ? LAYER_SC : second == 'N' ? LAYER_SNC : -2;
}

int swap_line_layer(int32_t record) {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    const int type = pcb_id_type(ws_peek(s, record, 0));
    for (;;) {
        char answer[81];
        pui_prompt_line(answer, sizeof answer, "\nLayer to swap to (SC, SN, C, N or Layer no.) = ", TEXT_TRIM_BOTH);
        if (answer[0] == '\0' || e.abort) return 0;
        const int layer = swap_layer(answer);
        if (e.quit) return 0;
        if (layer < 0 || (type == PCB_PLANE && silk(layer))) {
            pui_message("\nIllegal value.", 0);
            continue;
        }
        if (layer <= LAYER_NC) {
            VoltageLayerTable v;
            pcb_read_voltage_table(s, &v);
            if (v.flag[layer]) {
                pui_message("\nSorry, that is a voltage layer.", 0);
                continue;
            }
        }
        const int single = type == PCB_PLANE ? 0 : 1;
        pcb_redraw(record, single, 0, 0, PCB_COLOUR_BACKGROUND);
        pcmd_put(s, record, 10, layer);
        pcb_redraw(record, single, 0, 0, PCB_COLOUR_BY_LAYER);
        pcb_mark_modified();
        return 1;
    }
}

}  // namespace

int pcmd_erase_line_element(int32_t record, int ask, PcmdLineMode mode) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record)) return 0;
    const int type = c.type(record);
    if (type != PCB_TRACK && type != PCB_PLANE) return 0;
    if (mode == PCMD_LINE_SWAP_LAYER) return swap_line_layer(record);
    if (!confirmed(record, ask)) return 0;
    Eraser eraser(c);
    if (type == PCB_PLANE) eraser.add_plane(record);
    else eraser.add(record);
    eraser.apply(DETACH_ENDS, false);
    return 1;
}

int pcmd_erase_text(int32_t record, int ask) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record) || c.type(record) != PCB_TEXT) return 0;
    if (!confirmed(record, ask)) return 0;
    Eraser eraser(c);
    eraser.add(record);
    eraser.apply(DETACH_ENDS, false);
    return 1;
}

int pcmd_erase_connection(int32_t record) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record) || (c.type(record) != PCB_TRACK && c.type(record) != PCB_VIA)) return 0;
    Eraser eraser(c);
    eraser.add(record);
    eraser.apply(CLEAR_ENDS, true);
    return 1;
}

void pcmd_detach_tracks(int32_t record, int32_t identity) {
    const PcmdChain c;
    if (!c.s || record <= 0) return;
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_TRACK) continue;
        for (int end = 0; end < 2; ++end) {
            if (c.word(r, 6 + end) != record) continue;
            pcmd_put(c.s, r, 6 + end, 0);
            pcmd_put(c.s, r, 8 + end, identity > 0 ? -identity : identity);
        }
    }
}

void pcmd_release_track_end(int32_t track, int end) {
    const PcmdChain c;
    pcmd_release_track_end(c, track, end);
}

void pcmd_release_track_end(const PcmdChain& c, int32_t track, int end) {
    if (!c.is_start(track) || c.type(track) != PCB_TRACK || end < 0 || end > 1) return;
    const int32_t at = c.word(track, 6 + end);
    if (!c.is_start(at) || !pcb_is_pad_type(c.type(at))) return;
    const std::vector<PcmdConnection> words = pcmd_connections(c, at);
    // The word an end holds: that of its pad and slot when it names the track, else none.
    auto held = [&](int e) -> int32_t {
        const int32_t pad = c.word(track, 12 + e), slot = c.word(track, 18 + e);
        int32_t k = 0;
        for (const PcmdConnection& w : words) {
            if (w.pad != pad) continue;
            if (k++ == slot) return c.word(at, w.word) == track ? w.word : 0;
        }
        return 0;
    };
    // With both ends on this element, the word of the other end stays: its own, or (its slot
    // stale) one naming the track that is not this end's.
    int32_t keep = 0;
    const int other = 1 - end;
    if (c.word(track, 6 + other) == at && c.word(track, 8 + other) > 0) {
        keep = held(other);
        const int32_t mine = held(end);
        for (const PcmdConnection& k : words)
            if (!keep && k.word != mine && c.word(at, k.word) == track) keep = k.word;
    }
    for (const PcmdConnection& k : words)
        if (k.word != keep && c.word(at, k.word) == track) pcmd_put(c.s, at, k.word, 0);
}

int pcmd_unlink_erased_track(int32_t element, int32_t track) {
    const PcmdChain c;
    if (!c.is_start(element) || track <= 0) return 0;
    const int type = c.type(element);
    if (type == PCB_TRACK) {
        for (int end = 0; end < 2; ++end)
            if (c.word(element, 6 + end) == track)
                for (int32_t w : {6, 8, 12, 18}) pcmd_put(c.s, element, w + end, 0);
        return 0;
    }
    if (!pcb_is_pad_type(type)) return 0;
    const std::vector<PcmdConnection> words = pcmd_connections(c, element);
    if (type == PCB_VIA) {
        bool other = false, cleared = false;
        for (const PcmdConnection& k : words) {
            const int32_t v = c.word(element, k.word);
            if (!cleared && v == track) {
                pcmd_put(c.s, element, k.word, 0);
                cleared = true;
            } else if (v > 0 && c.is_start(v) && c.type(v) == PCB_TRACK) {
                other = true;
            }
        }
        if (!cleared || other) return 0;
        Eraser eraser(c);
        eraser.add(element);
        eraser.apply(CLEAR_ENDS, false);
        return 1;
    }
    for (const PcmdConnection& k : words)
        if (c.word(element, k.word) == track) pcmd_put(c.s, element, k.word, 0);
    return 0;
}

// ---- The commands -------------------------------------------------------------------------

void pcmd_erase_one_component() {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_PICK_ANY, x, y, "\nYou missed.");
        if (!r) continue;
        const PcmdChain c;
        const int type = c.type(r);
        if (pcmd_is_member(c, r)) {
            if (const int32_t group = pcmd_group_of(c, r)) pcmd_erase_pad_group(group, 1);
        } else if (type == PCB_COMPONENT) {
            if (shown(c, r)) pcmd_erase_component(r, 1, 1);
        } else if (type == PCB_EDGE || type == PCB_FLAT_PACK) {
            if (pgeo_check_command_layer(type) && shown(c, r)) pcmd_erase_component(r, 1, 1);
        } else {
            gk_bell(1);
        }
        pcmd_show_prompt();
    }
}

int32_t pcmd_erase_in_box(const double box[4]) {
    const PcmdChain c;
    if (!c.s) return 0;
    Eraser eraser(c);
    for (int32_t r : c.starts) {
        if (!box_holds(box, c, r) || pcmd_is_member(c, r)) continue;
        switch (c.type(r)) {
        case PCB_COMPONENT:
        case PCB_EDGE:
        case PCB_FLAT_PACK:
        case PCB_VIA: eraser.add_component(r); break;
        case PCB_PAD_GROUP: eraser.add_pad_group(r); break;
        case PCB_TRACK: eraser.add(r); break;
        case PCB_PLANE: eraser.add_plane(r); break;
        default: break;
        }
    }
    eraser.apply(DETACH_ENDS, false);
    return static_cast<int32_t>(eraser.records().size());
}

void pcmd_erase_component_group() {
    double box[4];
    while (group_box(box, nullptr))
        if (confirm_box(box)) pcmd_erase_in_box(box);
}

namespace {

struct Marked {
    int32_t record;
    int32_t id;
    int32_t word25;
};

// Takes the highlight marks off again, each word 25 as it was.
void unmark(std::vector<Marked>& marked) {
    WordStore* s = store();
    for (const Marked& m : marked) {
        if (ws_peek(s, m.record, 0) != m.id) continue;
        pcmd_put(s, m.record, 25, m.word25);
        // The area is painted again in the board's order: what lies over the component (a
        // plane's hatch) stays over it, as a redraw draws it.
        pcb_redraw_element_area(m.record);
    }
    marked.clear();
}

}  // namespace

void pcmd_auto_erase() {
    EditorState& e = pcb_editor();
    WordStore* s = store();
    if (!s || !e.netlist_loaded || !e.netlist || !e.netlist->parts) {
        pui_message("\nCan't do it, no schematic net list", 0);
        return;
    }
    std::vector<Marked> marked;
    {
        const PcmdChain c;
        for (int32_t r : c.starts) {
            const int type = c.type(r);
            if ((type != PCB_COMPONENT && type != PCB_EDGE && type != PCB_FLAT_PACK) || pcmd_is_member(c, r)) continue;
            const std::string label = ws_text_field(s, r, 6, 6);
            if (dlib_find_part(label.c_str(), e.netlist->parts)) continue;
            const int32_t w25 = c.word(r, 25);
            marked.push_back({r, c.word(r, 0), w25});
            pcmd_put(s, r, 25, w25 | 0x8000);
            pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BY_LAYER);
        }
    }
    if (marked.empty()) {
        pui_message("\nNo components to erase.", 0);
        return;
    }
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        const int32_t r = pcmd_pick_at(PCB_PICK_ANY, x, y, "\nYou missed");
        if (!r) continue;
        auto it = std::find_if(marked.begin(), marked.end(), [&](const Marked& m) { return m.record == r; });
        if (it == marked.end()) {
            pui_message("\nOnly highlighted components, please", 0);
            continue;
        }
        const Marked m = *it;
        // The question shows the element highlighted; its own word 25 is put back first.
        pcmd_put(s, r, 25, m.word25);
        if (pcmd_erase_component(r, 1, 1)) {
            marked.erase(it);
            // An edge connector's partner went with it.
            marked.erase(std::remove_if(marked.begin(), marked.end(),
                                        [&](const Marked& k) { return ws_peek(s, k.record, 0) != k.id; }),
                         marked.end());
        } else {
            pcmd_put(s, r, 25, m.word25 | 0x8000);
            pcb_redraw(r, 1, 0, 0, PCB_COLOUR_BY_LAYER);
        }
        if (e.quit) break;
        pcmd_show_prompt();
    }
    unmark(marked);
}

namespace {

// A track picked for a CONNECTION command; a silk line is refused.
bool copper_track(const PcmdChain& c, int32_t r) {
    if (!silk(c.word(r, 10))) return true;
    pui_message("\nSorry, not a track. It's a line in silk screen layer", 0);
    return false;
}

}  // namespace

void pcmd_erase_track() {
    pcmd_show_prompt();
    double x = 0, y = 0;
    while (pcmd_next_pick(&x, &y)) {
        int32_t index = 0;
        double px = 0, py = 0;
        int found = pcb_pick_element(PCB_VIA, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE);
        if (!found) found = pcb_pick_element(PCB_TRACK, 0, &index, &px, &py, x, y, PCB_SCOPE_ACTIVE);
        if (!found) {
            pui_message("\nYou missed.", 0);
            continue;
        }
        const PcmdChain c;
        const int32_t r = c.s->buffer_record;
        if (c.type(r) == PCB_TRACK && !copper_track(c, r)) continue;
        if (!confirmed(r, 1)) {
            if (pcb_editor().quit) return;
            continue;
        }
        pcmd_erase_connection(r);
        pcmd_show_prompt();
    }
}

void pcmd_erase_net() {
    EditorState& e = pcb_editor();
    pcmd_show_prompt();
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0);
        if (editor_input_ends_command(in)) return;
        const int view = in.view, key = in.key;
        const double x = in.x, y = in.y;
        std::string label;
        int32_t layer = e.work_layer;
        int32_t picked = 0;
        if (view == PCB_VIEW_DRAWING && editor_is_pick(key)) {
            picked = pcmd_pick_at(PCB_TRACK, x, y, "\nYou missed.");
            if (!picked) continue;
            const PcmdChain c;
            if (!copper_track(c, picked)) continue;
            label = ws_text_field(c.s, picked, 20, 8);
            layer = c.word(picked, 10);
        } else if (in.kind == EDITOR_INPUT_LINE || view == PCB_VIEW_DRAWING) {
            char answer[81];
            editor_read_line("\nNetwork label = ", answer, sizeof answer);
            if (e.abort) return;
            if (answer[0] == '\0') continue;
            label = ascii_upper_copy(answer);
        } else {
            gk_bell(1);
            continue;
        }
        const PcmdChain c;
        std::vector<int32_t> net;
        if (label.empty()) {
            // A track without a label is a net of its own.
            net.push_back(picked);
        } else {
            for (int32_t r : c.starts)
                if (c.type(r) == PCB_TRACK && c.word(r, 10) == layer && ws_text_field(c.s, r, 20, 8) == label)
                    net.push_back(r);
        }
        if (net.empty()) {
            pui_message(text_format("\n%s not found.", label.c_str()).c_str(), 0);
            continue;
        }
        for (int32_t r : net) pcmd_highlight_element(r);
        const int yes = pcmd_confirm();
        if (!yes) {
            for (int32_t r : net) pcmd_unhighlight_element(r);
            if (e.quit) return;
            continue;
        }
        Eraser eraser(c);
        for (int32_t r : net) eraser.add(r);
        eraser.apply(CLEAR_ENDS, true);
        pcmd_show_prompt();
    }
}

namespace {

// The layer of the -grp question: layer letters, "SC" and "SN" for a silk layer. -2 when the
// answer is none of them (a Q sets the quit flag).
int group_layer(const char* answer) { return swap_layer(answer); }

}  // namespace

int32_t pcmd_erase_tracks_in_box(const double box[4], int32_t kind, int32_t width, int layer) {
    const PcmdChain c;
    if (!c.s) return 0;
    Eraser eraser(c);
    for (int32_t r : c.starts) {
        if (c.type(r) != PCB_TRACK || !box_holds(box, c, r)) continue;
        const int32_t on = c.word(r, 10);
        // Silk lines are only taken when their layer is asked for.
        if (layer >= 0 ? on != layer : silk(on)) continue;
        if (kind != 0 && (c.word(r, 27) & kind) == 0) continue;
        if (width >= 0 && c.word(r, 17) != width) continue;
        eraser.add(r);
    }
    eraser.apply(CLEAR_ENDS, true);
    return static_cast<int32_t>(eraser.records().size());
}

void pcmd_erase_track_group() {
    EditorState& e = pcb_editor();
    double box[4];
    while (group_box(box, "\nA bigger box, please.")) {
        int32_t kind = -1;
        for (;;) {
            char answer[81];
            pui_prompt_line(answer, sizeof answer, "\n0 = All, 1 = rats nested, 2 = auto routed : ", TEXT_TRIM_BOTH);
            if (e.abort || answer[0] == '\0') return;
            if (std::strlen(answer) == 1 && answer[0] >= '0' && answer[0] <= '2') {
                kind = answer[0] - '0';
                break;
            }
            pui_message("\n0, 1 or 2, please.", 0);
        }
        int32_t width = -1;
        if (pui_ask_yes_no_here("Single Track width only")) {
            double w = 0;
            if (!pui_edit_value(&w, 1, 32767, text_format("\nTrack width %s = ", pui_unit_text()).c_str())) return;
            width = num_round_to_long(w);
        }
        if (e.quit || e.abort) return;
        int layer = -1;
        if (pui_ask_yes_no_here("Single Layer only")) {
            for (;;) {
                char answer[81];
                pui_prompt_line(answer, sizeof answer, "C, N or layer No. : ", TEXT_TRIM_BOTH);
                if (e.abort || answer[0] == '\0') return;
                layer = group_layer(answer);
                if (e.quit) return;
                if (layer >= 0) break;
                pui_message("\nIllegal value.", 0);
            }
        }
        if (e.quit || e.abort) return;
        if (!confirm_box(box)) {
            if (e.quit) return;
            continue;
        }
        pcmd_erase_tracks_in_box(box, kind, width, layer);
    }
}

void pcmd_erase_silk_group() {
    EditorState& e = pcb_editor();
    if (!silk(e.work_layer)) {
        e.work_layer = LAYER_SC;
        pui_refresh_status_panel();
        pui_message("\nNote! Working layer set to Silk screen, Component side", 0);
    }
    double box[4];
    while (group_box(box, nullptr)) {
        if (!confirm_box(box)) {
            if (e.quit) return;
            continue;
        }
        const PcmdChain c;
        Eraser eraser(c);
        for (int32_t r : c.starts) {
            if (!box_holds(box, c, r)) continue;
            const int type = c.type(r);
            if (type == PCB_TRACK && silk(c.word(r, 10)) && pcb_layer_active(c.word(r, 10))) eraser.add(r);
            if (type == PCB_TEXT) {
                PcbElementView v;
                pcb_element_view(c.s, r, &v);
                if (silk(pcb_text_layer(v)) && pcb_layer_active(pcb_text_layer(v))) eraser.add(r);
            }
        }
        eraser.apply(DETACH_ENDS, false);
    }
}
