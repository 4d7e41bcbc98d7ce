// The network compiler's steps: load, model pins, flattening, counts, stimuli, modules,
// net models and the network file.
#include "simulation/simcontrol/netc.h"

#include <unordered_map>

#include "base/datetime.h"
#include "base/elog.h"
#include "base/mem.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/netnames.h"
#include "simulation/simcontrol/netc_internal.h"
#include "simulation/simcontrol/simctl.h"

namespace {

// Texts of the loader go where the compiler's go.
void loader_show(const char* text) { simctl_show(text); }
void loader_report(const char* text) { simctl_report(text); }

// Returns a lowered copy: text_lower works in place on the copy's buffer, so the caller's string
// stays as it was.
std::string lower(std::string s) {
    text_lower(s.data());
    return s;
}

// Unlinks and deletes every node of a ring of T, then disposes of the head itself; a null head, a
// ring not yet created, is skipped, so netc_reset also works before the first compile.
template <class T>
void free_ring(RingNode*& head) {
    if (!head) return;
    ring_for_each<T>(head, [](T* r) {
        ring_unlink(r);
        mem_delete(r);
    });
    mem_dispose(head);
}

// The context dlib_flatten hands to decide: the compiler, and the map from each loader type to the
// compiler type make_type built for it.
struct Compile {
    NetworkCompiler& c;
    std::unordered_map<const DlibComponentType*, NetComponentType*> types;
};

// Both the empty string and "#" mean that a type has no model.
bool no_model(const std::string& model) { return model.empty() || model == "#"; }

// Decides for every part of the design level whether it is expanded; settles EDGE for
// parts that are kept without a model.
DlibDecision decide(void* context, DlibPart* part) {
    Compile& k = *static_cast<Compile*>(context);
    // A part whose type has no compiler type is kept as it is.
    auto it = k.types.find(part->type);
    if (it == k.types.end()) return DLIB_KEEP;
    // t is shared by every part of the type, so a model set to "EDGE" here holds for all of its
    // later parts and instances.
    NetComponentType* t = it->second;
    const DlibLevel* level = part->type->definition;
    if (level && level->expand == 1) return DLIB_EXPAND;
    if (level && level->expand == 2) {
        // A macro kept whole without a model of its own stands at the border of the
        // network like any part without a model.
        if (no_model(t->model)) t->model = "EDGE";
        return DLIB_KEEP;
    }
    // A type modelled as "SYMBOL" is kept as a border of the network, like a leaf without a model.
    if (t->model == "SYMBOL") {
        t->model = "EDGE";
        return DLIB_KEEP;
    }
    // Without a model, a type with a macro level is opened up; one without a level is kept as
    // "EDGE". E.g. model "#" with a level gives DLIB_EXPAND, and "#" without one gives model
    // "EDGE" and DLIB_KEEP.
    if (no_model(t->model)) {
        if (level) return DLIB_EXPAND;
        t->model = "EDGE";
    }
    return DLIB_KEEP;
}

NetComponentType* make_type(Compile& k, DlibComponentType* d) {
    // A failed allocation returns null, which makes compile stop.
    NetComponentType* t = mem_new<NetComponentType>();
    if (!t) return nullptr;
    t->source = d;
    t->name = d->name;
    t->entry_names[0] = d->entry.library;
    t->entry_names[1] = d->entry.special;
    t->entry_names[2] = d->entry.second;
    t->model = netc_model_name(d->entry);
    // The four key slots are filled from the library entry in the order pin, parameter,
    // special-data, macro, the order of the keys field.
    const int files[4] = {LIB_PIN, LIB_PAR, LIB_SPC, LIB_MAC};
    for (int i = 0; i < 4; ++i) t->keys[i] = d->entry.keys[files[i]];
    t->pin_table[0] = d->pin_entry.carried[0];
    t->pin_table[1] = d->pin_entry.carried[1];
    // The pin entry's first text is the type's power; the second names its logic family.
    t->family = d->has_pins ? d->pin_entry.texts[1] : "#";
    t->level = d->definition;
    for (const DlibFuncPart& f : d->parts) {
        NetFuncPart p;
        p.number = f.number;
        // Part numbers count from 1, so part 1 takes the pin entry's first counts; the negative
        // count goes to counts[0] and the positive to counts[1].
        const LibPartCounts& counts = d->pin_entry.parts[static_cast<size_t>(f.number - 1)];
        p.counts[0] = counts.negative;
        p.counts[1] = counts.positive;
        p.pins = f.pins;
        t->parts.push_back(p);
    }
    // Model pin numbers.
    std::vector<int32_t> numbers, values;
    for (const LibPinRecord& r : d->pin_entry.pins) {
        numbers.push_back(r.number);
        values.push_back(r.value);
    }
    // sim_model_pins gets the pin numbers and values in pin-file order, and its result is read at
    // the same positions, so pins[i] pairs the i-th pin record with the i-th model pin.
    std::vector<int16_t> model = sim_model_pins(numbers, values);
    for (size_t i = 0; i < numbers.size(); ++i) {
        NetPinDef pin;
        pin.index = numbers[i];
        pin.model_pin = model[i];
        pin.name = d->pin_entry.pins[i].texts[0];
        t->pins.push_back(pin);
    }
    // Only a type that comes from a library is looked up in the parameter file; its '&' record
    // comes back through amp_record.
    if (d->library) t->par_record = dlib_find_key(k.c.net, d->library, LIB_PAR, t->keys[1].key, &t->amp_record);
    // The type is linked into the ring and the map so that decide and build_network can find it
    // from the loader's type.
    ring_insert_before(t, k.c.types);
    k.types[d] = t;
    return t;
}

// Accepts 1 to 80 bytes with no blank, control character or DEL; bytes above 0x7F pass. "A 1"
// fails, and so does an 81-character name.
bool name_ok(const std::string& name) {
    if (name.empty() || name.size() > 80) return false;
    for (unsigned char ch : name)
        if (ch <= ' ' || ch == 0x7F) return false;
    return true;
}

// The instance whose expansion named a signal: the part of its name before the last '>'.
std::string origin_of(const std::string& name) {
    // E.g. "U1>U3>N5" gives "U1>U3"; a name without '>' is its own origin.
    size_t gt = name.rfind('>');
    return gt == std::string::npos ? name : name.substr(0, gt);
}

// Builds the components and signals of the flattened design level, checking their names.
bool build_network(Compile& k) {
    NetworkCompiler& c = k.c;
    bool ok = true;
    // A single counter numbers the components 1 .. C and then the signals C + 1 .. C + S, the
    // element numbering of the network file.
    int32_t index = 0;
    std::unordered_map<const DlibPart*, NetComponent*> components;
    for (DlibPart* p = ring_first_as<DlibPart>(c.net.current_level->parts); p; p = ring_first_as<DlibPart>(p)) {
        // A bad name is reported and the loop goes on, so every bad name is listed before false is
        // returned; only an allocation failure returns at once.
        if (!name_ok(p->label)) {
            simctl_fatal(text_format("\nTVK232 Bad network name %s (component %s): more than 80 characters or blanks\n",
                                     p->label.c_str(), p->label.c_str()));
            ok = false;
        }
        NetComponent* n = mem_new<NetComponent>();
        if (!n) return false;
        n->kind = NETC_COMPONENT;
        n->type = k.types[p->type];
        n->index = ++index;
        n->level = p->type->definition;
        n->label = p->label;
        n->user_key = p->user_key;
        n->type->instances.push_back(n);
        ring_insert_before(n, c.components);
        components[p] = n;
    }
    for (DlibSignal* s = ring_first_as<DlibSignal>(c.net.current_level->signals); s;
         s = ring_first_as<DlibSignal>(s)) {
        if (!name_ok(s->name)) {
            simctl_fatal(text_format("\nTVK232 Bad network name %s (component %s): more than 80 characters or blanks\n",
                                     s->name.c_str(), origin_of(s->name).c_str()));
            ok = false;
        }
        NetSignal* n = mem_new<NetSignal>();
        if (!n) return false;
        n->name = s->name;
        n->index = ++index;
        n->flags = s->flags;
        for (DlibConnection* d = ring_first_as<DlibConnection>(s->connections); d;
             d = ring_first_as<DlibConnection>(d)) {
            // A connection to a part that is not a component of this level is dropped.
            auto it = components.find(d->part);
            if (it == components.end()) continue;
            // d->pin indexes the type's pins in pin-file order; the pin file's sign of that pin
            // decides between driver and load.
            NetPinRef r{it->second, &it->second->type->pins[static_cast<size_t>(d->pin)]};
            n->refs.push_back(r);
            // A negative pin index is a load, any other a driver.
            if (r.pin->index < 0)
                ++n->loads;
            else
                ++n->drivers;
        }
        ring_insert_before(n, c.signals);
    }
    return ok;
}

// The stimuli join their signals; all missing names are listed before failing.
bool connect_stimuli(NetworkCompiler& c) {
    // emplace keeps the first signal when two signals share a name.
    std::unordered_map<std::string, NetSignal*> by_name;
    for (NetSignal* s = ring_first_as<NetSignal>(c.signals); s; s = ring_first_as<NetSignal>(s))
        by_name.emplace(s->name, s);
    std::string missing;
    for (StimulusConnection* x = ring_first_as<StimulusConnection>(c.stimuli); x;
         x = ring_first_as<StimulusConnection>(x)) {
        auto it = by_name.find(x->name);
        if (it == by_name.end()) {
            // Collects every missing name into one message, e.g. "TVK210 Not in network: A, B".
            missing += (missing.empty() ? "\nTVK210 Not in network: " : ", ") + x->name;
            continue;
        }
        NetSignal* s = it->second;
        s->drivers += x->drivers;
        s->loads += x->loads;
        // A stimulus adds drivers + loads null references after the component pins; each of them
        // is written as a stimulus pin.
        for (int i = 0; i < x->drivers + x->loads; ++i) s->refs.push_back(NetPinRef{nullptr, nullptr});
    }
    if (missing.empty()) return true;
    simctl_fatal(missing + "\n");
    return false;
}

// Each lower-case name is kept once, in the order it is first met; a failed allocation drops the
// module without a message.
void add_module(NetworkCompiler& c, const std::string& model) {
    std::string name = lower(model);
    for (ComponentModule* m = ring_first_as<ComponentModule>(c.modules); m; m = ring_first_as<ComponentModule>(m))
        if (m->name == name) return;
    ComponentModule* m = mem_new<ComponentModule>();
    if (!m) return;
    m->name = name;
    ring_insert_before(m, c.modules);
}

// Usage counts, modules, signal families and net models.
bool name_models(NetworkCompiler& c) {
    for (NetComponentType* t = ring_first_as<NetComponentType>(c.types); t; t = ring_first_as<NetComponentType>(t)) {
        // usage is the number of instances in the flattened network; the design's own root type
        // and types without a model add no module.
        t->usage = static_cast<int32_t>(t->instances.size());
        if (t->source->name != c.net.root_name && !no_model(t->model)) add_module(c, t->model);
    }
    bool ok = true;
    for (NetSignal* s = ring_first_as<NetSignal>(c.signals); s; s = ring_first_as<NetSignal>(s)) {
        // The family is that of the first component pin ("#" read as MIX) and turns MIX as soon as
        // another pin differs; a signal with only stimulus pins is MIX.
        bool first = true;
        for (const NetPinRef& r : s->refs) {
            if (!r.component) continue;
            const std::string& family = r.component->type->family;
            if (first) {
                s->family = family == "#" ? "MIX" : family;
                first = false;
            } else if (family != s->family) {
                s->family = "MIX";
            }
        }
        if (first) s->family = "MIX";
        // The driver count includes the stimulus drivers, so this must run after connect_stimuli.
        // E.g. TTL with one driver gives "ZTTL", with two drivers "ZWTTL", and TTL mixed with CMOS
        // gives "ZMIX".
        std::string model = (s->drivers > 1 ? "ZW" : "Z") + s->family;
        // Any other family fails, but the loop goes on so that every such signal is reported.
        if (s->family != "TTL" && s->family != "ECL" && s->family != "CMOS" && s->family != "MIX") {
            simctl_fatal(text_format("\nTVK233 Signal %s: no net model %s\n", s->name.c_str(), model.c_str()));
            ok = false;
            continue;
        }
        add_module(c, model);
    }
    return ok;
}

bool file_missing(const std::string& name) { return !plat_exists(name.c_str()); }

}  // namespace

// One compiler state for the process; its network stays until netc_reset.
NetworkCompiler& netc_state() {
    static NetworkCompiler c;
    return c;
}

void netc_reset() {
    NetworkCompiler& c = netc_state();
    dlib_free_netlist(c.net);
    free_ring<NetComponentType>(c.types);
    free_ring<NetComponent>(c.components);
    free_ring<NetSignal>(c.signals);
    free_ring<StimulusConnection>(c.stimuli);
    free_ring<ComponentModule>(c.modules);
    c.file_name.clear();
    // The refusal is cleared too, so a refusal does not carry over into the next compile.
    c.refusal.clear();
}

std::string netc_model_name(const LibTypeEntry& entry) {
    // E.g. second text "#" and special name "ABC" give "ABC".
    return entry.second != "#" ? entry.second : entry.special;
}

static bool compile(NetworkCompiler& c, const std::string& design) {
    // The network file's name.
    c.file_name = lower(design + ".xr");
    // The rings of the network model and the loader's settings.
    c.types = ring_new();
    c.components = ring_new();
    c.signals = ring_new();
    c.stimuli = ring_new();
    c.modules = ring_new();
    DesignNetlist& net = c.net;
    net.style = DLIB_NETWORK;
    net.seventh = ".pcs";
    net.supply_class = sim_supply_class;
    net.show = loader_show;
    net.report = loader_report;
    net.parameter_reader = nullptr;
    // dlib_init runs after the settings above, so the loader starts with them.
    dlib_init(net);
    Compile k{c, {}};

    // The design library.
    if (file_missing(design + ".lib")) {
        simctl_fatal(text_format("\n%s not found.", design.c_str()));
        return false;
    }
    LibraryFiles* library = dlib_new_library(net, design);
    if (!library) return false;
    // Missing files are reported and the compile goes on: the run is refused afterwards.
    static const struct {
        int file;
        const char* format;
    } kNeeded[] = {{LIB_LIB, "\nTVK228  Can't find %s"},
                   {LIB_PIN, "\nTVK229  Can't find %s"},
                   {LIB_PAR, "\nTVK230  Can't find %s"},
                   {LIB_MAC, "\nTVK231  Can't find %s"}};
    // A missing file sets the error flag, and the refusal keeps only the first such file; the
    // compile itself goes on.
    for (const auto& n : kNeeded)
        if (file_missing(library->file_names[n.file])) {
            simctl_report(text_format(n.format, library->file_names[n.file].c_str()));
            simctl_state().error = 1;
            if (c.refusal.empty()) c.refusal = library->file_names[n.file] + " is missing";
        }
    if (!dlib_open_library_file(net, library, LIB_LIB)) {
        simctl_fatal(text_format("\n%s can't be opened.", design.c_str()));
        return false;
    }
    net.current_library = library;
    // The root name's key must be found in the ".lib" file, or the library is refused.
    if (dlib_find_key(net, library, LIB_LIB, net.root_name) <= 0) {
        simctl_fatal(text_format("\n%s is not a design library.", design.c_str()));
        return false;
    }

    // The design level, then every macro level.
    simctl_show(text_format("\nLoading %s", design.c_str()));
    if (!dlib_read_root(net)) {
        simctl_fatal(text_format("\n%s is not a design library.", design.c_str()));
        return false;
    }
    simctl_show(" (OK)\n");
    dlib_read_macro_levels(net);

    // The types with their model pins, then the flattening.
    for (DlibComponentType* d = ring_first_as<DlibComponentType>(net.component_types); d;
         d = ring_first_as<DlibComponentType>(d))
        if (!make_type(k, d)) return false;
    dlib_flatten(net, net.current_level, decide, &k);
    // Components and signals with their drivers and loads.
    if (!build_network(k)) return false;

    // The stimuli connections.
    if (!netc_read_stimuli(c, design) || !connect_stimuli(c)) return false;
    // Modules and net models.
    if (!name_models(c)) return false;

    // The network file.
    char stamp[DATE_TIME_TEXT];
    date_time_text(stamp);
    bool model_pin_error = false;
    // netc_network_records reports a pin without a model pin through model_pin_error; the file is
    // still written, and only afterwards is the run refused.
    std::vector<std::string> records = netc_network_records(c, stamp, model_pin_error);
    if (!netc_write_records(c.file_name, records)) return false;
    if (model_pin_error) {
        simctl_state().error = 1;
        if (c.refusal.empty()) c.refusal = "a component pin has no pin of the simulator's model";
    }
    simctl_show(" (OK)\n");
    return true;
}

void netc_write_network_file() {
    // The previous network is freed first; the new one stays in netc_state() after this returns.
    netc_reset();
    NetworkCompiler& c = netc_state();
    std::string design = simctl_state().design;
    bool ok;
    if (!sim_design_name_ok(design.c_str())) {
        simctl_fatal(text_format("\nTVK201 Illegal design name: %s\n", design.c_str()));
        ok = false;
    } else {
        ok = compile(c, design);
    }
    // The library's files are closed on every path; the network model stays.
    if (c.net.libraries)
        for (LibraryFiles* l = ring_first_as<LibraryFiles>(c.net.libraries); l; l = ring_first_as<LibraryFiles>(l))
            dlib_close_library_files(c.net, l);
    // The error flag is only ever set here, never cleared, so a flag set earlier in the run stays.
    if (!ok) simctl_state().error = 1;
}
