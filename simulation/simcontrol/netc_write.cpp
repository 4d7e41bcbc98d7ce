// The network file's records and their writing.
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/xr_codec.h"
#include "simulation/simcontrol/netc_internal.h"
#include "simulation/simcontrol/simctl.h"

namespace {

// Copies a ring into a vector in ring order. It steps with ring_first_as from the head and then
// from each element until it yields null.
template <class T>
std::vector<T*> ring_items(RingNode* head) {
    std::vector<T*> items;
    for (T* r = ring_first_as<T>(head); r; r = ring_first_as<T>(r)) items.push_back(r);
    return items;
}

// The entries of a parameter section: every used type that the section lists.
template <class Listed>
std::vector<XrGroup> parameter_groups(const std::vector<NetComponentType*>& types, Listed listed) {
    // A type with usage 0 or less is skipped. Each group carries the type's second key, its usage
    // and the indexes of all its instances in instance order.
    std::vector<XrGroup> groups;
    for (const NetComponentType* t : types) {
        if (t->usage <= 0 || !listed(t)) continue;
        XrGroup g{t->keys[1].key, t->usage, {}};
        for (const NetComponent* n : t->instances) g.components.push_back(n->index);
        groups.push_back(std::move(g));
    }
    return groups;
}

}  // namespace

// The three rings are collected once. An XrNetwork is then filled section by section, and
// xr_records lays out the lines. The flag is reset first, so it reports only the pins of this
// call.
std::vector<std::string> netc_network_records(NetworkCompiler& c, const std::string& stamp, bool& model_pin_error) {
    model_pin_error = false;
    std::vector<NetComponent*> components = ring_items<NetComponent>(c.components);
    std::vector<NetSignal*> signals = ring_items<NetSignal>(c.signals);
    std::vector<NetComponentType*> types = ring_items<NetComponentType>(c.types);

    XrNetwork n;
    n.first_line = "LAST ACCESS: " + stamp;
    for (const ComponentModule* m : ring_items<ComponentModule>(c.modules)) n.modules.push_back(m->name);
    for (const StimulusConnection* x : ring_items<StimulusConnection>(c.stimuli))
        n.stimuli.push_back(XrStimulus{x->name, x->drivers, x->loads});
    // A component's input and output totals add the absolute counts of all parts of its type. For
    // example, parts (-2, 1) and (3, -1) give 5 inputs and 2 outputs.
    for (const NetComponent* k : components) {
        XrComponent x{k->label, k->type->name, k->type->model, 0, 0};
        for (const NetFuncPart& p : k->type->parts) {
            int64_t first = p.counts[0], second = p.counts[1];
            x.inputs += first < 0 ? -first : first;
            x.outputs += second < 0 ? -second : second;
        }
        n.components.push_back(std::move(x));
    }
    for (const NetSignal* s : signals) {
        // More than one driver gives the prefix "ZW", otherwise "Z", in front of the family. For
        // example, family "X" with 2 drivers gives "ZWX".
        std::string model = (s->drivers > 1 ? "ZW" : "Z") + s->family;
        n.signals.push_back(XrSignal{s->name, "CONNECTION", model, s->drivers, s->loads});
        XrBlock x{s->index, {}};
        for (const NetPinRef& p : s->refs) {
            // A reference without a component is written as pin (0, 0) with the flag set, and its
            // model pin is not looked at.
            if (!p.component) {
                x.pins.push_back(XrPin{0, 0, true});
                continue;
            }
            // A zero model pin is reported and flagged to the caller, but the pin is still
            // written.
            if (p.pin->model_pin == 0) {
                simctl_report(text_format("TVK228 Model index = 0 for %s. Can't simulate it.",
                                          p.component->type->name.c_str()));
                model_pin_error = true;
            }
            // Only components of kind NETC_COMPONENT give their index; any other kind writes 0.
            x.pins.push_back(XrPin{p.component->kind == NETC_COMPONENT ? p.component->index : 0, p.pin->model_pin, false});
        }
        n.blocks.push_back(std::move(x));
    }
    // The system section takes each used type whose second key is not "#". The model section takes
    // each used type with a positive amp_record, so one type can appear in both.
    n.system = parameter_groups(types, [](const NetComponentType* t) { return t->keys[1].key != "#"; });
    n.model = parameter_groups(types, [](const NetComponentType* t) { return t->amp_record > 0; });
    // Only components with a non-empty user key get a user entry.
    for (const NetComponent* k : components)
        if (!k->user_key.empty()) n.user.push_back(XrUserEntry{k->user_key, k->index});
    return xr_records(n);
}

// The text is written to a temporary file beside the target and created exclusively, so an
// existing file of that name makes the open fail with TVK226. The file is synced and closed before
// the rename. Every failure removes the temporary file, so the old file is never half replaced.
bool netc_write_records(const std::string& name, const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& line : records) bytes += line + "\r\n";
    std::string temp = plat_temp_name_beside(name.c_str());
    int h = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    if (h < 0) {
        simctl_fatal(text_format("\nTVK226 Can't open %s", name.c_str()));
        return false;
    }
    // The write, the sync and the close are each tried even after an earlier failure, so the
    // handle is always closed. Any one of them failing counts as a failed write.
    bool written = plat_write(h, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    if (plat_sync(h) != 0) written = false;
    if (plat_close(h) != 0) written = false;
    if (!written) {
        plat_remove(temp.c_str());
        simctl_fatal(text_format("\nTVK227 Can't write %s\n", name.c_str()));
        return false;
    }
    // When the rename fails, the old file is left as it was and only the temporary copy is
    // removed.
    if (plat_rename(temp.c_str(), name.c_str()) != 0) {
        plat_remove(temp.c_str());
        simctl_fatal(text_format("\nTVK225 Can't delete the old file %s\n", name.c_str()));
        return false;
    }
    return true;
}
