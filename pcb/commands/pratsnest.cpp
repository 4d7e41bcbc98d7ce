// CONNECTION Rats nest: networks from the netlist, the copper walk, the spanning tree of links
// and their storing as rats-nest tracks.
#include "pcb/commands/pratsnest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/ring.h"
#include "base/text.h"
#include "pcb/board/board.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pcleanup.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pnet.h"
#include "pcb/commands/pservice.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pgeom.h"
#include "pcb/editor/pstore.h"
#include "platform/ascii.h"

namespace {

// This is the most pads kept from the netlist for one network; pads reached through copper can
// still be added later by pad_index.
constexpr size_t kNetlistPads = 128;
// An end identity equal to kRail marks a link whose far end is a voltage rail rather than a pad.
constexpr int32_t kRail = 4096;
// This is the most distinct rail voltages recorded for each copper side.
constexpr int kRailVoltages = 16;

struct RatsNetwork {
    std::string name;
    // supply is set for a signal with flag bit 4 or for a net named by a power pin.
    bool supply = false;
};

struct RatsPad {
    int32_t record, pad, x, y;
};

struct RatsConnection {
    int32_t start_record, start_pad, end_record, end_pad, end_identity;
    // end_identity and voltage are the fields store_link branches on when it stores the link.
    int32_t x1, y1, x2, y2, layer, voltage;   // voltage: PCMD_NO_VOLTAGE unless a rail link
    std::string name;
};

const DesignNetlist* loaded_netlist() {
    const EditorState& e = pcb_editor();
    // This is null unless a netlist is loaded, present, and has parts.
    return e.netlist_loaded && e.netlist && e.netlist->parts ? e.netlist : nullptr;
}

bool same_net(const std::string& a, const std::string& b) { return pcb_net_labels_match(a.c_str(), b.c_str()) != 0; }

// The networks of the netlist: its signals (no buses), then the supplies of power pins, each
// net once however it is spelt ("VCC" as "+5V", "GND" as "0V").
std::vector<RatsNetwork> collect_networks(const DesignNetlist* net) {
    std::vector<RatsNetwork> out;
    auto find = [&](const std::string& name) -> RatsNetwork* {
        for (RatsNetwork& n : out)
            if (same_net(n.name, name)) return &n;
        return nullptr;
    };
    if (net->current_level)
        ring_for_each<DlibSignal>(net->current_level->signals, [&](DlibSignal* g) {
            // Buses, unnamed signals and names already collected are skipped; VCC and GND are
            // renamed so that later lookups meet one spelling.
            if ((g->flags & DLIB_SIGNAL_KIND) == DLIB_SIGNAL_BUS || g->name.empty() || find(g->name)) return;
            std::string name = g->name;
            if (ascii_upper_copy(name) == "VCC") name = "+5V";
            if (ascii_upper_copy(name) == "GND") name = "0V";
            out.push_back({name, (g->flags & 4) != 0});
        });
    ring_for_each<DlibPart>(net->parts, [&](DlibPart* p) {
        // Only parts that are placed on the board and have a type give power pins.
        if (!p->placed_record || !p->type) return;
        for (const DlibPowerPin& pp : p->type->power_pins) {
            // Power pins whose supply name does not parse as a voltage are ignored, and a net
            // already present is only marked as a supply.
            if (pchk_supply_voltage(pp.supply) == PCMD_NO_VOLTAGE) continue;
            if (RatsNetwork* n = find(pp.supply)) n->supply = true;
            else out.push_back({pp.supply, true});
        }
    });
    return out;
}

bool in_area(const int32_t area[4], int32_t x, int32_t y) {
    // An area of all zeros is the whole board.
    if (area[0] == 0 && area[1] == 0 && area[2] == 0 && area[3] == 0) return true;
    return area[0] <= x && x <= area[2] && area[1] <= y && y <= area[3];
}

// One rats-nest run: the board's copper map and the state of the network being built.
class RatsRun {
public:
    // The constructor counts floating track ends and gathers, for each outer copper side, the
    // voltages its rail copper carries.
    RatsRun(const RatsOptions& o) : o_(o), net_(c_) {
        pcb_read_voltage_table(c_.s, &layers_);
        pcmd_read_routing_area(area_);
        for (int32_t r : c_.starts) {
            const int type = c_.type(r);
            if (type == PCB_TRACK)
                for (int end = 0; end < 2; ++end)
                    if (c_.word(r, 8 + end) < 0) ++result.floating;
            // The voltage flag first: the copper test walks the board, so it is asked only of
            // the few elements that carry a voltage.
            if ((type == PCB_TRACK || type == PCB_PLANE) && (c_.word(r, 14) & 1) && pcmd_is_copper(r)) {
                const int32_t layer = c_.word(r, 10);
                // Only the two outer copper layers can hold rails for links.
                if (layer != LAYER_C && layer != LAYER_NC) continue;
                std::vector<int32_t>& table = rails_[layer == LAYER_C ? 0 : 1];
                const int32_t v = c_.word(r, 15);
                // Each voltage is recorded once per side; past 16, new voltages are not recorded,
                // although the element is still listed.
                if (std::find(table.begin(), table.end(), v) == table.end() && table.size() < kRailVoltages)
                    table.push_back(v);
                rail_elements_.push_back(r);
            }
        }
    }

    RatsResult result;
    std::vector<RatsConnection> links;

    void network(RatsNetwork& n) {
        name_ = n.name;
        voltage_ = n.supply ? pchk_supply_voltage(n.name) : PCMD_NO_VOLTAGE;
        // In voltage-only mode signal nets are skipped, and with a single voltage so are supplies
        // of any other voltage.
        if (o_.voltage_only && (!n.supply || (o_.single_voltage && voltage_ != o_.voltage))) return;
        pads_.clear();
        for (const PcmdPadRef& p : pcmd_net_pads(n.name)) {
            if (pads_.size() >= kNetlistPads) break;
            int32_t x = 0, y = 0;
            // Pads whose position cannot be found, or that lie outside the routing area, are
            // dropped.
            if (!pcb_pad_position_at(c_.s, p.first, c_.type(p.first), p.second, &x, &y) || !in_area(area_, x, y)) continue;
            pads_.push_back({p.first, p.second, x, y});
        }
        // A signal needs two pads to link, but a supply needs only one, since it can be tied to a
        // rail or power layer.
        if (pads_.size() < (n.supply ? 1u : 2u)) return;
        ++result.networks;
        abort_ = false;
        reached_.assign(pads_.size(), 0);
        std::vector<RatsConnection> mine;
        if (!n.supply) tree(&mine);
        else supply(&mine);
        // name_ may have been taken from copper labels when the network had no name, and it is
        // written back here.
        n.name = name_;
        // An aborted network's links are discarded, but labels already written by check_label
        // stay.
        if (abort_) {
            ++result.aborted;
            return;
        }
        links.insert(links.end(), mine.begin(), mine.end());
    }

private:
    const RatsOptions& o_;
    PcmdChain c_;
    PcmdCopperNet net_;
    VoltageLayerTable layers_{};
    int32_t area_[4] = {};
    std::vector<int32_t> rails_[2];
    std::vector<int32_t> rail_elements_;
    std::string name_;
    int32_t voltage_ = PCMD_NO_VOLTAGE;
    std::vector<RatsPad> pads_;
    std::vector<char> reached_;
    bool abort_ = false;
    bool met_voltage_ = false;

    // A linear search; a pad met only through copper is appended with its position and an
    // unreached mark, so pads_ and reached_ stay the same length.
    size_t pad_index(int32_t record, int32_t pad) {
        for (size_t i = 0; i < pads_.size(); ++i)
            if (pads_[i].record == record && pads_[i].pad == pad) return i;
        int32_t x = 0, y = 0;
        pcb_pad_position_at(c_.s, record, c_.type(record), pad, &x, &y);
        pads_.push_back({record, pad, x, y});
        reached_.push_back(0);
        return pads_.size() - 1;
    }

    void conflict(const std::string& text) {
        pui_message(text.c_str(), 0);
        // Setting abort_ stops the copper walk and the tree, and the network's links are dropped.
        abort_ = true;
    }

    void check_voltage(int32_t met) {
        met_voltage_ = true;
        // Signal nets have no voltage and so never conflict, but any voltage met still sets
        // met_voltage_.
        if (voltage_ != PCMD_NO_VOLTAGE && met != voltage_)
            conflict(text_format("%s:  %ld %ld  Voltage rail conflict.\n", name_.c_str(), static_cast<long>(voltage_),
                                 static_cast<long>(met)));
    }

    // The label test: a blank or generated label takes the network's name, a blank network takes
    // the copper's label, two real labels must name one net.
    void check_label(int32_t r) {
        const std::string label = ws_text_field(c_.s, r, 20, 8);
        // A network without a name adopts the first copper label it walks over.
        if (name_.empty()) {
            name_ = label;
            return;
        }
        if (label.empty() || label[0] == '#') {
            int32_t target = r;
            // For a plane whose word 24 names an element start, the label is written to that
            // element, and also back to the plane itself.
            if (c_.type(r) == PCB_PLANE && c_.word(r, 24) > 0 && c_.is_start(c_.word(r, 24))) target = c_.word(r, 24);
            ws_put_text(c_.s, target, 20, name_.c_str(), 8);
            if (c_.type(target) == PCB_PLANE) {
                pgeo_copy_net_attributes(PGEO_COPY_LABEL, target);
                if (target != r) ws_put_text(c_.s, r, 20, name_.c_str(), 8);
            }
            pcb_mark_modified();
            return;
        }
        // Two real labels that do not match abort the network.
        if (!same_net(label, name_))
            conflict(text_format("{%s}{%s}  Network label conflict.\n", name_.c_str(), label.c_str()));
    }

    // The copper walk from pad `from`: every track and plane once; a pad met again through copper
    // not yet walked closes a loop.
    void walk(size_t from) {
        struct Item {
            bool pad;
            // For copper, b is the index of the pad it was reached from, or -1 when it was reached
            // from other copper.
            int32_t a, b;   // pad: element, number; copper: record, the pad index it came from (-1)
        };
        std::set<PcmdCopperNet::PadKey> visited{{pads_[from].record, pads_[from].pad}};
        std::set<int32_t> walked;
        std::vector<Item> stack{{true, pads_[from].record, pads_[from].pad}};
        while (!stack.empty() && !abort_) {
            const Item it = stack.back();
            stack.pop_back();
            if (it.pad) {
                // An edge connector's pad whose number is in its word 18 or 19 is not walked
                // through.
                if (c_.type(it.a) == PCB_EDGE && (c_.word(it.a, 18) == it.b || c_.word(it.a, 19) == it.b)) continue;
                for (const PcmdConnection& k : pcmd_connections(c_, it.a)) {
                    if (k.pad != it.b) continue;
                    const int32_t v = c_.word(it.a, k.word);
                    // Connection words from -10 to -17 are power-layer ties written as -(layer +
                    // 10); the layer's voltage is checked only when its flag is set.
                    if (v <= -10 && v >= -17) {
                        const int i = -v - 10;
                        if (layers_.flag[i]) check_voltage(layers_.voltage[i]);
                    }
                }
                for (int32_t v : net_.on_pad(it.a, it.b))
                    if (!walked.count(v)) stack.push_back({false, v, static_cast<int32_t>(pad_index(it.a, it.b))});
                continue;
            }
            // Each track or plane is walked once.
            if (!walked.insert(it.a).second) continue;
            check_label(it.a);
            if (c_.word(it.a, 14) & 1) check_voltage(c_.word(it.a, 15));
            for (int32_t v : net_.links(it.a))
                if (!walked.count(v)) stack.push_back({false, v, -1});
            for (const PcmdCopperNet::PadKey& k : net_.pads_of(it.a)) {
                const size_t i = pad_index(k.first, k.second);
                // The pad this copper was reached from is skipped, so stepping back to it is not
                // taken for a loop.
                if (it.b >= 0 && static_cast<size_t>(it.b) == i) continue;
                // A pad already visited, met again through copper not yet walked, closes a loop
                // and aborts the network.
                if (!visited.insert(k).second) {
                    conflict(text_format("%s:  Loop detected. Aborting.\n", name_.c_str()));
                    break;
                }
                reached_[i] = 1;
                stack.push_back({true, k.first, k.second});
            }
        }
    }

    void reach(size_t i) {
        reached_[i] = 1;
        walk(i);
    }

    int32_t side_of_pad(const RatsPad& p) {
        return pcb_pad_side(c_.s, p.record, c_.type(p.record), p.pad);
    }
    bool single_sided(const RatsPad& p) {
        const int t = c_.type(p.record);
        return t == PCB_EDGE || t == PCB_FLAT_PACK;
    }

    // The layers of a link's two ends.
    void link_layers(const RatsPad& a, const RatsPad& b, int32_t* la, int32_t* lb) {
        const bool sa = single_sided(a), sb = single_sided(b);
        if (sa || sb) {
            *la = sa ? side_of_pad(a) : side_of_pad(b);
            *lb = sb ? side_of_pad(b) : *la;
            if (!sa) *la = *lb;
            return;
        }
        *la = *lb = LAYER_NC;
        const EditorState& e = pcb_editor();
        // Steeper than the board's diagonal: |dy| / |dx| > h / w, compared without dividing.
        const double dx = std::fabs(static_cast<double>(b.x - a.x)), dy = std::fabs(static_cast<double>(b.y - a.y));
        // For a board 1000 wide and 500 high with dx 100 and dy 60, 60000 > 50000, so the link
        // goes on the component side; without double_sided, every link goes on the non-component
        // side.
        if (o_.double_sided && dy * e.board_width > dx * e.board_height) *la = *lb = LAYER_C;
    }

    void tree(std::vector<RatsConnection>* out) {
        // The first pass walks copper from every pad to find loops, conflicts and pads reached
        // only through copper; the marks are then cleared for the tree.
        for (size_t i = 0; i < pads_.size() && !abort_; ++i)
            if (!reached_[i]) reach(i);
        std::fill(reached_.begin(), reached_.end(), 0);
        if (abort_) return;
        // Reaching pad 0 also reaches every pad already joined to it by copper, so those get no
        // link.
        reach(0);
        // Prim's tree: for every unreached pad, its nearest reached pad (the earliest on a tie).
        std::vector<double> best;
        std::vector<size_t> from;
        auto refresh = [&]() {
            // Entries for newly appended pads start at 1e9.
            best.resize(pads_.size(), 1e9);
            from.resize(pads_.size(), 0);
            for (size_t j = 0; j < pads_.size(); ++j) {
                if (reached_[j]) continue;
                best[j] = 1e9;
                for (size_t i = 0; i < pads_.size(); ++i) {
                    if (!reached_[i]) continue;
                    const double d = pcb_distance(pads_[i].x, pads_[i].y, pads_[j].x, pads_[j].y);
                    if (d < best[j]) {
                        best[j] = d;
                        from[j] = i;
                    }
                }
            }
        };
        refresh();
        while (!abort_) {
            size_t j = pads_.size();
            for (size_t k = 0; k < pads_.size(); ++k) {
                if (reached_[k]) continue;
                // The unreached pad with the smallest distance wins; on a tie, the one linked from
                // the lower reached index wins.
                if (j == pads_.size() || best[k] < best[j] || (best[k] == best[j] && from[k] < from[j])) j = k;
            }
            if (j == pads_.size()) break;
            const RatsPad a = pads_[from[j]], b = pads_[j];
            int32_t la = 0, lb = 0;
            link_layers(a, b, &la, &lb);
            // Ends on different layers store no link, but the pad is still reached, so it is not
            // offered again.
            if (la == lb) out->push_back({a.record, a.pad, b.record, b.pad, 0, a.x, a.y, b.x, b.y, la, PCMD_NO_VOLTAGE, name_});
            const size_t before = pads_.size();
            std::vector<char> was(reached_);
            reach(j);
            // Pads reached now (the new one and what copper joins to it) offer shorter links.
            bool grew = pads_.size() != before;
            // When pads were appended or copper reached other pads, every distance is recomputed;
            // otherwise only the distances to the new pad j are compared.
            for (size_t k = 0; k < was.size() && !grew; ++k) grew = was[k] != reached_[k] && k != j;
            if (grew) {
                refresh();
                continue;
            }
            for (size_t k = 0; k < pads_.size(); ++k) {
                if (reached_[k]) continue;
                const double d = pcb_distance(b.x, b.y, pads_[k].x, pads_[k].y);
                // On equal distance, the lower index is kept as from.
                if (d < best[k] || (d == best[k] && j < from[k])) {
                    best[k] = d;
                    from[k] = j;
                }
            }
        }
    }

    // Each group of pads joined by copper is walked once; a group that met a voltage needs
    // nothing, and otherwise it gets an internal tie or a rail link.
    void supply(std::vector<RatsConnection>* out) {
        for (size_t i = 0; i < pads_.size() && !abort_; ++i) {
            if (reached_[i]) continue;
            met_voltage_ = false;
            reach(i);
            if (abort_ || met_voltage_) continue;
            const RatsPad p = pads_[i];
            const int type = c_.type(p.record);
            // Internal ties go only to component and via pads, only when allowed, and only to a
            // flagged power layer of the network's voltage.
            if ((type == PCB_COMPONENT || type == PCB_VIA) && o_.allow_internal) {
                int layer = -1;
                for (int k = 0; k < 8 && layer < 0; ++k)
                    if (layers_.flag[k] && layers_.voltage[k] == voltage_) layer = k;
                if (layer >= 0) {
                    internal_tie(p, layer);
                    continue;
                }
            }
            const auto has = [&](int side) {
                return std::find(rails_[side].begin(), rails_[side].end(), voltage_) != rails_[side].end();
            };
            int32_t layer = -1;
            // A one-sided pad can use only a rail on its own side; other pads prefer the
            // non-component side when both sides carry the voltage.
            if (single_sided(p)) {
                const int32_t side = side_of_pad(p);
                if (has(side == LAYER_C ? 0 : 1)) layer = side;
            } else if (has(1)) {
                layer = LAYER_NC;
            } else if (has(0)) {
                layer = LAYER_C;
            }
            // The rail link starts and ends at the pad; store_link looks up the actual rail point
            // later.
            if (layer >= 0) out->push_back({p.record, p.pad, 0, 0, kRail, p.x, p.y, p.x, p.y, layer, voltage_, name_});
        }
    }

    void internal_tie(const RatsPad& p, int layer) {
        int32_t slot = -1;
        pgeo_find_free_pad_slot(p.record, p.pad, &slot);
        std::vector<int32_t> words;
        for (const PcmdConnection& k : pcmd_connections(c_, p.record))
            if (k.pad == p.pad) words.push_back(k.word);
        // Either no free slot was found or it lies beyond the pad's connection words.
        if (slot < 0 || slot >= static_cast<int32_t>(words.size())) {
            pui_message(text_format("\nNo more connections possible to %c%ld,%ld", pcb_type_letter(c_.type(p.record)),
                                    static_cast<long>(pcb_id_number(c_.word(p.record, 0))), static_cast<long>(p.pad))
                            .c_str(),
                        0);
            return;
        }
        // This uses the same tie code as Power connect, so a later walk reads it back as this
        // layer's voltage.
        pcmd_put(c_.s, p.record, words[slot], -(10 + layer));
        pcb_mark_modified();
        ++result.internal;
    }
};

// The point of the voltage-carrying copper of a voltage on a layer nearest to (x, y): the element,
// the index the end takes (the vertex, or the segment whose foot it is) and the point.
bool nearest_rail(int32_t voltage, int32_t layer, int32_t x, int32_t y, int32_t* record, int32_t* index, int32_t* px,
                  int32_t* py) {
    const PcmdChain c;
    // Nothing farther than 1e6 is taken; both vertices and the feet of perpendiculars strictly
    // inside segments are tried, and a foot takes the index of the segment's end vertex.
    double best = 1e6;
    bool found = false;
    for (int32_t r : c.starts) {
        const int type = c.type(r);
        if ((type != PCB_TRACK && type != PCB_PLANE) || !(c.word(r, 14) & 1) || c.word(r, 15) != voltage ||
            c.word(r, 10) != layer || !pcmd_is_copper(r))
            continue;
        PcbElementView v;
        pcb_element_view(c.s, r, &v);
        const int32_t n = pcb_vertex_count(v);
        for (int32_t k = 0; k < n; ++k) {
            const PcbPoint b = pcb_vertex(c.s, v, k);
            auto take = [&](double qx, double qy, int32_t i) {
                const double d = pcb_distance(x, y, qx, qy);
                if (d >= best) return;
                best = d;
                found = true;
                *record = r;
                *index = i;
                *px = num_round_to_long(qx);
                *py = num_round_to_long(qy);
            };
            take(b.x, b.y, k);
            if (k < 1) continue;
            const PcbPoint a = pcb_vertex(c.s, v, k - 1);
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            if (len2 == 0) continue;
            // t places the foot along the segment; for a = (0,0), b = (10,0) and the point (4,3),
            // t = 0.4 and the foot is (4,0).
            const double t = ((x - a.x) * dx + (y - a.y) * dy) / len2;
            if (t > 0 && t < 1) take(a.x + t * dx, a.y + t * dy, k);
        }
    }
    return found;
}

// A pad end of a link: its element, identity and slot, or unconnected when the pad is full.
void pad_end(int32_t record, int32_t pad, int32_t* at, int32_t* identity, int32_t* slot) {
    const int32_t id = ws_peek(pcb_editor().work_store, record, 0);
    *slot = -1;
    pgeo_find_free_pad_slot(record, pad, slot);
    // A full pad leaves the end unconnected with a negated identity, which store_link skips when
    // writing connection words.
    if (*slot < 0) {
        pcmd_report_connection_limit(id, pad);
        *at = 0;
        *identity = -id;
        *slot = 0;
        return;
    }
    *at = record;
    *identity = id;
}

// Stores one link as a rats-nest track; 1 when stored. The chain serves only to read the types
// and connection words of the link's end elements, which were on the board before any link, so
// one chain taken before the first link serves them all (a chain per link walked the board
// once a link).
int store_link(const PcmdChain& c, const RatsConnection& k) {
    EditorState& e = pcb_editor();
    WordStore* s = e.work_store;
    // Each end holds its record, identity, index and slot; a rail end that is not found stays all
    // zeros.
    int32_t ends[2][4] = {};   // record, identity, index, slot
    pad_end(k.start_record, k.start_pad, &ends[0][0], &ends[0][1], &ends[0][3]);
    ends[0][2] = k.start_pad;
    int32_t x2 = k.x2, y2 = k.y2;
    const bool rail = k.end_identity == kRail;
    if (rail) {
        int32_t r = 0, index = 0;
        // When no rail is found, the far end stays at the pad's own point.
        if (nearest_rail(k.voltage, k.layer, k.x1, k.y1, &r, &index, &x2, &y2)) {
            ends[1][0] = r;
            ends[1][1] = ws_peek(s, r, 0);
            ends[1][2] = index;
        }
    } else {
        pad_end(k.end_record, k.end_pad, &ends[1][0], &ends[1][1], &ends[1][3]);
        ends[1][2] = k.end_pad;
    }
    const ElementId id = pcb_new_element_id(s, PCB_TRACK, &e.highest[PCB_TRACK]);
    if (!id) return 0;
    // The default track width is clamped to the allowed range before its code is stored.
    const int32_t width = std::clamp(e.defaults.track_width, PCMD_TRACK_WIDTH_MIN, PCMD_TRACK_WIDTH_MAX);
    pcmd_clear_buffer();
    s->record_buffer[1] = id;
    const int32_t words[][2] = {{2, std::min(k.x1, x2)}, {3, std::min(k.y1, y2)}, {4, std::max(k.x1, x2)},
                                {5, std::max(k.y1, y2)}, {6, ends[0][0]},          {7, ends[1][0]},
                                {8, ends[0][1]},          {9, ends[1][1]},          {10, k.layer},
                                {11, 1},                  {12, ends[0][2]},         {13, ends[1][2]},
                                {14, rail ? 1 : 0},       {15, rail ? k.voltage : 0}, {16, pcb_width_code(width)},
                                {17, width},              {18, ends[0][3]},         {19, ends[1][3]},
                                {27, 1}};
    for (const auto& [word, value] : words) pcmd_buffer_word(word) = value;
    e.vertex_x[0] = k.x1;
    e.vertex_y[0] = k.y1;
    e.vertex_x[1] = x2;
    e.vertex_y[1] = y2;
    e.vertex_count = 2;
    if (!pgeo_insert_line_element(PGEO_LINE_RATS_NEST, PGEO_AT_END)) return 0;
    const int32_t record = s->buffer_record;
    // The vertex list is reset once the insertion has used it.
    e.vertex_count = 0;
    ws_put_text(s, record, 20, k.name.c_str(), 8);
    for (int end = 0; end < 2; ++end) {
        const int32_t at = ends[end][0];
        // Ends that are unconnected, or whose identity is zero or negative, are not written back.
        if (at <= 0 || ends[end][1] <= 0) continue;
        if (pcb_is_pad_type(c.type(at))) {
            for (const PcmdConnection& w : pcmd_connections(c, at))
                if (w.pad == ends[end][2] && c.word(at, w.word) == 0) {
                    pcmd_put(s, at, w.word, record);
                    break;
                }
        } else if (c.type(at) == PCB_TRACK) {
            const int32_t word = WS_RECORD_WORDS + 2 * ends[end][2];
            // On a track end, the word for that vertex is negated when it is positive.
            if (c.word(at, word) > 0) pcmd_put(s, at, word, -c.word(at, word));
        }
    }
    return 1;
}

}  // namespace

int32_t pchk_supply_voltage(const std::string& name) {
    const std::string t = ascii_upper_copy(name);
    if (t == "VCC") return 5;
    if (t == "GND") return 0;
    // An optional P or +, then an optional '-', digits and a final V; "+12V" gives 12, "P-5V"
    // gives -5, and "12" or "5VX" give PCMD_NO_VOLTAGE.
    size_t i = (!t.empty() && (t[0] == 'P' || t[0] == '+')) ? 1 : 0;
    const size_t from = i;
    if (i < t.size() && t[i] == '-') ++i;
    const size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digits || i + 1 != t.size() || t[i] != 'V') return PCMD_NO_VOLTAGE;
    int32_t v = 0;
    // Values outside -32766 to 32767 also count as not a voltage.
    if (!text_to_int32(t.substr(from, i - from).c_str(), &v) || v < -32766 || v > 32767) return PCMD_NO_VOLTAGE;
    return v;
}

RatsResult pchk_run_rats_nest(const RatsOptions& options) {
    const DesignNetlist* net = loaded_netlist();
    RatsResult out;
    if (!net || !pcb_editor().work_store) return out;
    std::vector<RatsNetwork> networks = collect_networks(net);
    RatsRun run(options);
    if (run.result.floating)
        pui_message(text_format("\n%ld floating track end%s still unconnected.", static_cast<long>(run.result.floating),
                                run.result.floating > 1 ? "s" : "")
                        .c_str(),
                    0);
    bool done = false;
    for (RatsNetwork& n : networks) {
        // In single-connection mode, only the first matching network is run, and the loop ends
        // after it.
        if (!options.all && !options.voltage_only) {
            if (!same_net(n.name, options.single)) continue;
            done = true;
        }
        run.network(n);
        if (done) break;
    }
    out = run.result;
    // An unknown single net stores nothing and reports it.
    if (!options.all && !options.voltage_only && !done) {
        out.not_found = true;
        pui_message(text_format("\n%s not found.", options.single.c_str()).c_str(), 0);
        return out;
    }
    // One chain taken here serves every link stored below.
    const PcmdChain before_links;
    for (const RatsConnection& k : run.links) out.links += store_link(before_links, k);
    pchk_check_consistency(PCHK_QUICK);
    auto plural = [](int32_t n) { return n == 1 ? "" : "s"; };
    std::string text = text_format("\n%4ld network%s.", static_cast<long>(out.networks), plural(out.networks));
    if (out.internal)
        text += text_format("\n%4ld Internal supply connection%s.", static_cast<long>(out.internal), plural(out.internal));
    text += text_format("\n%4ld New connection%s.", static_cast<long>(out.links), plural(out.links));
    // Floating ends and aborted networks both mean some nets may be incomplete.
    if (out.floating || out.aborted) text += "\nNOTE! Some nets may be missing due to conflicts in data base.";
    pui_message(text.c_str(), 0);
    return out;
}

void pchk_rats_nest() {
    EditorState& e = pcb_editor();
    const DesignNetlist* net = loaded_netlist();
    bool signals = false;
    // At least one signal in the current level is required.
    if (net && net->current_level) ring_for_each<DlibSignal>(net->current_level->signals, [&](DlibSignal*) { signals = true; });
    if (!net || !signals || !e.work_store) {
        pui_message("\nNo connections from schematic drawing.", 0);
        return;
    }
    RatsOptions o;
    // A yes to the current item's prompt runs every network and skips the questions about a single
    // voltage or connection.
    o.all = pui_ask_yes_no_here(pui_current_prompt()) != 0;
    if (e.quit || e.abort) return;
    if (!o.all) {
        o.voltage_only = pui_ask_yes_no_here("Voltage connections only") != 0;
        if (e.quit || e.abort) return;
        if (o.voltage_only) {
            o.single_voltage = pui_ask_yes_no_here("Single voltage") != 0;
            if (e.quit || e.abort) return;
            // If the voltage edit fails, the command ends.
            if (o.single_voltage && !pcmd_edit_value(&o.voltage, -32766, 32767, "Voltage", -1, 1)) return;
        } else {
            o.single_voltage = false;
            // Answering no to Single connection also runs every network.
            if (!pui_ask_yes_no_here("Single connection")) {
                o.all = true;
            } else {
                char answer[81];
                pui_prompt_line(answer, sizeof answer, "\nConnection = ", TEXT_TRIM_BOTH);
                // An empty connection name ends the command.
                if (!answer[0] || e.abort) return;
                o.single = ascii_upper_copy(answer);
            }
            if (e.quit || e.abort) return;
        }
    }
    VoltageLayerTable layers{};
    pcb_read_voltage_table(e.work_store, &layers);
    bool in_use = false;
    for (int k = 0; k < 8; ++k) in_use = in_use || layers.flag[k];
    // The internal-connection question is asked only when some power layer is flagged.
    if (in_use) {
        o.allow_internal = pui_ask_yes_no_here("Allow internal connections") != 0;
        if (e.quit || e.abort) return;
    }
    o.double_sided = pui_ask_yes_no_here("Double sided") != 0;
    if (e.quit || e.abort) return;
    pchk_run_rats_nest(o);
    pui_clear_dialogue();
}
