// The network file's records and their writing.
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/simcontrol/netc_internal.h"
#include "simulation/simcontrol/simctl.h"

namespace {

constexpr size_t kColumns = 80;

// Fields placed left to right: a field that would pass column 80 ends the record first.
struct Records {
    std::vector<std::string> out;
    std::string line;

    void field(const std::string& text) {
        if (!line.empty() && line.size() + text.size() > kColumns) end();
        line += text;
    }
    void integer(long value) {
        char text[24];
        std::snprintf(text, sizeof text, " %ld", value);
        field(text);
    }
    // Ends the record when it holds anything.
    void end() {
        if (line.empty()) return;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
        line.clear();
    }
    void record(const std::string& text) {
        end();
        field(text);
        end();
    }
};

template <class T>
std::vector<T*> ring_items(RingNode* head) {
    std::vector<T*> items;
    for (T* r = ring_first_as<T>(head); r; r = ring_first_as<T>(r)) items.push_back(r);
    return items;
}

void type_entry(Records& r, const NetComponentType* t) {
    r.field(t->keys[1].key);
    r.field(" ");
    r.integer(t->usage);
    for (const NetComponent* n : t->instances) r.integer(n->index);
    r.end();
}

// A parameter section: the count of the listed types, a blank, then one record per type
// (the first on the count record).
template <class Listed>
void parameter_section(Records& r, const std::vector<NetComponentType*>& types, Listed listed) {
    long count = 0;
    for (const NetComponentType* t : types)
        if (t->usage > 0 && listed(t)) ++count;
    r.integer(count);
    r.field(" ");
    for (const NetComponentType* t : types)
        if (t->usage > 0 && listed(t)) type_entry(r, t);
    r.end();
}

}  // namespace

std::vector<std::string> netc_network_records(NetworkCompiler& c, const std::string& stamp, bool& model_pin_error) {
    Records r;
    model_pin_error = false;
    std::vector<NetComponent*> components = ring_items<NetComponent>(c.components);
    std::vector<NetSignal*> signals = ring_items<NetSignal>(c.signals);
    std::vector<NetComponentType*> types = ring_items<NetComponentType>(c.types);

    r.record("LAST ACCESS: " + stamp);
    r.record("%COMPONENT MODULES");
    std::vector<ComponentModule*> modules = ring_items<ComponentModule>(c.modules);
    r.integer(static_cast<long>(modules.size()));
    for (const ComponentModule* m : modules) r.field(" " + m->name);
    r.end();

    r.record("%STIMULI CONNECTIONS");
    for (const StimulusConnection* x : ring_items<StimulusConnection>(c.stimuli)) {
        r.field(x->name);
        r.integer(x->drivers);
        r.integer(x->loads);
        r.end();
    }

    r.record("%NETWORK DEFINITION");
    r.integer(static_cast<long>(components.size() + signals.size()));
    r.integer(static_cast<long>(signals.size()));
    r.field(" ");
    for (const NetComponent* n : components) {
        long first = 0, second = 0;
        for (const NetFuncPart& p : n->type->parts) {
            first += p.counts[0] < 0 ? -p.counts[0] : p.counts[0];
            second += p.counts[1] < 0 ? -p.counts[1] : p.counts[1];
        }
        r.field(" ");
        r.field(n->label);
        r.field(" ");
        r.field(n->type->name);
        r.field(" ");
        r.field(n->type->model);
        r.integer(first);
        r.integer(second);
        r.end();
    }
    r.end();
    for (const NetSignal* s : signals) {
        r.field(" ");
        r.field(s->name);
        r.field(" CONNECTION ");
        r.field((s->drivers > 1 ? "ZW" : "Z") + s->family);
        r.integer(s->drivers);
        r.integer(s->loads);
        r.end();
    }
    for (const NetSignal* s : signals) {
        r.integer(s->index);
        for (const NetPinRef& p : s->refs) {
            if (!p.component) {
                r.field(" 0 0");
                continue;
            }
            if (p.pin->model_pin == 0) {
                simctl_report(text_format("TVK228 Model index = 0 for %s. Can't simulate it.",
                                          p.component->type->name.c_str()));
                model_pin_error = true;
            }
            r.integer(p.component->kind == NETC_COMPONENT ? p.component->index : 0);
            r.integer(p.pin->model_pin);
        }
        r.end();
    }

    r.record("%SYSTEM DEFINED PARAMETERS");
    parameter_section(r, types, [](const NetComponentType* t) { return t->keys[1].key != "#"; });
    r.record("%MODEL DEFINED PARAMETERS");
    parameter_section(r, types, [](const NetComponentType* t) { return t->amp_record > 0; });

    r.record("%USER DEFINED PARAMETERS");
    long valued = 0;
    for (const NetComponent* n : components)
        if (!n->user_key.empty()) ++valued;
    r.integer(valued);
    r.field(" ");
    for (const NetComponent* n : components)
        if (!n->user_key.empty()) {
            r.field(" " + n->user_key);
            r.integer(n->index);
        }
    r.end();
    r.record("%&");
    return r.out;
}

bool netc_write_records(const std::string& name, const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& line : records) bytes += line + "\r\n";
    std::string temp = plat_temp_name_beside(name.c_str());
    int h = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
    if (h < 0) {
        simctl_fatal(text_format("\nTVK226 Can't open %s", name.c_str()));
        return false;
    }
    bool written = plat_write(h, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    if (plat_sync(h) != 0) written = false;
    if (plat_close(h) != 0) written = false;
    if (!written) {
        plat_remove(temp.c_str());
        simctl_fatal(text_format("\nTVK227 Can't write %s\n", name.c_str()));
        return false;
    }
    if (plat_rename(temp.c_str(), name.c_str()) != 0) {
        plat_remove(temp.c_str());
        simctl_fatal(text_format("\nTVK225 Can't delete the old file %s\n", name.c_str()));
        return false;
    }
    return true;
}
