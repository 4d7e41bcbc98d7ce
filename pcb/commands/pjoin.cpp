// Joining copper: the net of connected tracks, planes and pads, and the label and voltage
// carried over it.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/peditor.h"

namespace {

bool copper_at(const PcmdChain& c, int32_t r) {
    if (!c.is_start(r)) return false;
    const int type = c.type(r);
    const int32_t layer = c.word(r, 10);
    if (layer < LAYER_C || layer > LAYER_NC) return false;
    if (type == PCB_TRACK) return true;
    return type == PCB_PLANE && c.word(r, 13) != 1;
}

// The copper of the store and what ties it together, taken once for a walk.
class CopperNet {
public:
    explicit CopperNet(const PcmdChain& c) : c_(c) {
        for (int32_t r : c.starts) {
            const int type = c.type(r);
            if (type == PCB_TRACK && copper_at(c, r)) {
                for (int end = 0; end < 2; ++end) {
                    const int32_t at = c.word(r, 6 + end), id = c.word(r, 8 + end);
                    if (id <= 0 || !c.is_start(at) || c.word(at, 0) != id) continue;
                    if (copper_at(c, at)) {
                        link(r, at);
                    } else if (pcb_is_pad_type(c.type(at))) {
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
                if (owner != r && copper_at(c, owner) && c.type(owner) == PCB_PLANE) link(r, owner);
            } else if (pcb_is_pad_type(type)) {
                for (const PcmdConnection& k : pcmd_connections(c, r)) {
                    const int32_t v = c.word(r, k.word);
                    if (v > 0 && copper_at(c, v)) pad(v, r, k.pad);
                }
            }
        }
    }

    // The copper tied to r, directly or through a pad.
    std::vector<int32_t> neighbours(int32_t r) const {
        std::vector<int32_t> out;
        if (auto it = links_.find(r); it != links_.end()) out = it->second;
        if (auto it = pads_of_.find(r); it != pads_of_.end())
            for (const PadKey& k : it->second) {
                const std::vector<int32_t>& on = pads_.at(k);
                out.insert(out.end(), on.begin(), on.end());
            }
        return out;
    }
    // The copper on every pad of a pad-like element.
    std::vector<int32_t> on_element(int32_t element) const {
        std::vector<int32_t> out;
        for (const auto& [k, on] : pads_)
            if (k.first == element) out.insert(out.end(), on.begin(), on.end());
        return out;
    }

private:
    using PadKey = std::pair<int32_t, int32_t>;
    const PcmdChain& c_;
    std::map<int32_t, std::vector<int32_t>> links_;
    std::map<PadKey, std::vector<int32_t>> pads_;
    std::map<int32_t, std::vector<PadKey>> pads_of_;

    void link(int32_t a, int32_t b) {
        links_[a].push_back(b);
        links_[b].push_back(a);
    }
    void pad(int32_t copper, int32_t element, int32_t number) {
        const PadKey k{element, number};
        std::vector<int32_t>& on = pads_[k];
        if (std::find(on.begin(), on.end(), copper) == on.end()) on.push_back(copper);
        std::vector<PadKey>& keys = pads_of_[copper];
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
};

}  // namespace

int pcmd_is_copper(int32_t record) {
    const PcmdChain c;
    return c.s && copper_at(c, record) ? 1 : 0;
}

int pcmd_spread_net_attributes(int32_t record, const char* label, int32_t voltage) {
    const PcmdChain c;
    if (!c.s || !c.is_start(record)) return 0;
    const std::string text = label ? label : "";
    const bool with_voltage = voltage != PCMD_NO_VOLTAGE;
    const CopperNet net(c);
    auto carries = [&](int32_t r) {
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
    if (changed) pcb_mark_modified();
    return changed;
}
