// Loading the network of a result from the network file and the stimuli connection file.
#include "simulation/simresult/resnet.h"

#include <cstring>

#include "base/mem.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/et_codec.h"
#include "simulation/simresult/resdialog.h"

namespace {

// Element numbers and the stimuli element after them fit the 23 bits of a result record's
// source word.
constexpr int32_t kMostElements = 0x7FFFFF - 1;
// A component or signal record takes at least this many bytes of the network file, and a
// connection line of the stimuli connection file at least this many: counts that claim
// more records than the file can hold are refused before anything is allocated.
constexpr long long kLeastRecordBytes = 8;
constexpr long long kLeastConnectionBytes = 6;
// Bound for the pin counts of components and of the stimuli element's inputs and outputs, and for
// the size of a model pin read in a connection block.
constexpr int32_t kMostPins = 32767;

// The network file's first line starts with this when it carries a stamp; resnet_load takes the
// stamp from a fixed position after it.
const char* const kStampPrefix = "LAST ACCESS:";

// Shows the memory message and returns false, so that a loader can return it directly; whatever
// was already hung on net stays there for the caller's refusal path to free.
bool no_memory() {
    res_show("\nNot enough memory for the network\n");
    return false;
}

// Deletes each pointer through mem_delete and empties the vector, so that no entry of an earlier
// load is left behind.
template <class T>
void free_all(std::vector<T*>& v) {
    for (T*& p : v) mem_delete(p);
    v.clear();
}

// ---- The stimuli connection file ---------------------------------------------------------

// Reads <design>.et into the stimuli element. TVK305 - TVK308 refuse it.
bool load_stimuli(const ResNetInputs& in, ResultNetwork& net) {
    std::string name = text_format("%s.et", in.design);
    std::string bytes;
    // A file that is absent or cannot be read gives TVK308. An empty file gets past this check and
    // is refused below as incomplete (TVK305).
    if (!plat_exists(name.c_str()) || plat_read_file(name.c_str(), bytes) != 0) {
        res_logf("TVK308 Missing %s.et", in.design);
        return false;
    }
    // Logs TVK<number> and returns false. In this function, 305 covers the data record and its
    // counts, and 306 covers the connection lines.
    auto incomplete = [&](int number) {
        res_logf("TVK%03d %s.et incomplete", number, in.design);
        return false;
    };
    long long size = static_cast<long long>(bytes.size());
    if (size <= 0) return incomplete(305);
    EtFile file = et_parse(bytes, ET_LENIENT);
    // A differing stimuli stamp only warns and the load goes on. A differing network stamp in
    // resnet_load refuses.
    if (in.check_stamps && file.stamp != in.stimuli_stamp) {
        res_show("The stimuli has been modified after the simulation run.\n");
        res_show("If you have added, removed or reorganized signals to/from the");
        res_show("\nstimuli generator, the timing diagram could give misleading results");
        res_show("\nIf you want to play it safe, run a new simulation.\n");
    }
    // The stimuli record is hung on net at once, so a later refusal frees it with the rest through
    // resnet_free.
    auto* st = mem_new<ResStimuli>();
    if (!st) return no_memory();
    net.stimuli = st;
    EtData data;
    if (et_decode_data(file, &data) != ET_OK) return incomplete(305);
    st->name = data.model;
    st->identity = data.identity;
    st->inputs = data.inputs;
    st->outputs = data.outputs;
    // The counts are checked before any vector is sized from them. Each connection takes at least
    // kLeastConnectionBytes, so 10 inputs and 20 outputs need 30 * 6 = 180 bytes, and a 100-byte
    // file is refused.
    if (st->inputs < 0 || st->outputs < 0 || st->inputs > kMostPins || st->outputs > kMostPins ||
        (st->inputs + st->outputs) * kLeastConnectionBytes > size) {
        return incomplete(305);
    }
    EtConnections x;
    // The connection counts that the file states must equal those of its data record; otherwise
    // TVK307 is logged.
    if (et_decode_connection_counts(file, ET_AFTER_DATA, &x) != ET_OK) return incomplete(306);
    if (x.inputs != st->inputs || x.outputs != st->outputs) {
        res_logf("TVK307 Parameter mismatch in %s.et", in.design);
        return false;
    }
    size_t count = static_cast<size_t>(st->inputs) + static_cast<size_t>(st->outputs);
    if (et_decode_connections(file, ET_AFTER_DATA, count, &x) != ET_OK) return incomplete(306);
    // The slots cover the indices -inputs .. outputs, including the unused 0, hence count + 1. For
    // example, 2 inputs and 3 outputs give 6 slots, with index i at slot i + 2. A signal of 0
    // means the connection is not matched yet.
    st->names.assign(count + 1, std::string());
    st->signals.assign(count + 1, 0);
    size_t k = 0;
    // Entries are taken in file order, inputs first from -inputs upward and skipping 0. Entry k
    // therefore lands in slot k for an input and in slot k + 1 for an output.
    for (int32_t i = -st->inputs; i <= st->outputs; ++i) {
        if (i == 0) continue;
        const EtEntry& e = x.entries[k++];
        int32_t second = 0;
        // The middle field of each connection line must read as a whole number, or the file is
        // incomplete (TVK306).
        if (!et_whole(file.reading, e.middle, &second)) return incomplete(306);
        st->names[static_cast<size_t>(i + st->inputs)] = e.last;
    }
    return true;
}

// ---- The network file ------------------------------------------------------------------------

bool read_components(ResXrReader& r, ResultNetwork& net) {
    // Component k goes into slot k and is read from record k - 1 of the codec's list. It is stored
    // before its fields are checked, so a refusal still frees it.
    for (int32_t k = 1; k <= net.components; ++k) {
        auto* c = mem_new<ResComponent>();
        if (!c) return no_memory();
        net.component[static_cast<size_t>(k)] = c;
        size_t at = static_cast<size_t>(k) - 1;
        const XrComponent& x = r.xr->network.components[at];
        // Fields 0 .. 4 of the record are checked in order; the first one that fails gives its
        // message and ends the read. Both pin counts must lie within 0 .. kMostPins.
        if (!r.word(&c->label, "component label", {XR_AT_COMPONENT, at, 0}, x.label) ||
            !r.word(&c->type_name, "component type", {XR_AT_COMPONENT, at, 1}, x.type) ||
            !r.word(&c->model_name, "component model", {XR_AT_COMPONENT, at, 2}, x.model) ||
            !r.integer(&c->loads, 0, kMostPins, "pin count", {XR_AT_COMPONENT, at, 3}, x.inputs) ||
            !r.integer(&c->drivers, 0, kMostPins, "pin count", {XR_AT_COMPONENT, at, 4}, x.outputs)) {
            return false;
        }
    }
    return true;
}

// Signal slot k is element C + k and is read from record k - 1. Field 1 must be the word
// CONNECTION before the model and the counts are taken.
bool read_signals(ResXrReader& r, ResultNetwork& net, bool single_driver_resolution) {
    for (int32_t k = 1; k <= net.signals; ++k) {
        auto* s = mem_new<ResSignal>();
        if (!s) return no_memory();
        net.signal[static_cast<size_t>(k)] = s;
        size_t at = static_cast<size_t>(k) - 1;
        const XrSignal& x = r.xr->network.signals[at];
        std::string word;
        if (!r.word(&s->name, "signal name", {XR_AT_SIGNAL, at, 0}, x.name) ||
            !r.word(&word, "signal record", {XR_AT_SIGNAL, at, 1}, x.word)) {
            return false;
        }
        // Any other word in the second field is shown as a bad signal record.
        if (word != "CONNECTION") return r.fail_at(word, "signal record");
        if (!r.word(&s->model_name, "signal model", {XR_AT_SIGNAL, at, 2}, x.model) ||
            !r.integer(&s->drivers, 0, kMostElements, "driver count", {XR_AT_SIGNAL, at, 3}, x.drivers) ||
            !r.integer(&s->loads, 0, kMostElements, "load count", {XR_AT_SIGNAL, at, 4}, x.loads)) {
            return false;
        }
        // The flag needs all three conditions: the run resolved single drivers, the record
        // declares exactly one driver, and the model name starts with Z.
        s->single_driver = single_driver_resolution && s->drivers == 1 && s->model_name[0] == 'Z';
    }
    return true;
}

// The stimuli connection of a signal: the first one of its name not matched yet.
int32_t match_stimuli(ResStimuli& st, const std::string& name) {
    // Scans from -inputs to outputs and takes the first index whose name matches and whose signal
    // is still 0. Two connections with the same name therefore go to the first and second stimuli
    // pairs of that signal, in turn.
    for (int32_t i = -st.inputs; i <= st.outputs; ++i) {
        size_t slot = static_cast<size_t>(i + st.inputs);
        if (i != 0 && st.signals[slot] == 0 && st.names[slot] == name) return i;
    }
    return 0;
}

// One (component, model pin) pair of signal element e. TVK309 refuses a load that does not
// fit, TVK310 a driver.
bool enter_pair(ResultNetwork& net, int32_t e, ResSignal& s, int32_t component, int32_t pin) {
    // Component 0 is the stimuli element. The model pin that was read is replaced by the index of
    // the first free stimuli connection of the signal's name; if none is left, TVK310 is logged.
    ResStimuli& st = *net.stimuli;
    if (component == 0) {
        pin = match_stimuli(st, s.name);
        if (pin == 0) {
            res_log("TVK310 Incompatible stimuli and network.");
            return false;
        }
    }
    // The pin's sign picks the side: negative is a load on the signal, positive is a driver. For
    // example, pin -3 goes into load_pins and is checked against the component's loads.
    bool load = pin < 0;
    const char* refusal = load ? "TVK309 Incompatible stimuli and network." : "TVK310 Incompatible stimuli and network.";
    std::vector<ResPinRef>& table = load ? s.load_pins : s.driver_pins;
    int32_t declared = load ? s.loads : s.drivers;
    // Refused when the component lies outside 0 .. C, when the pin is 0, or when this side of the
    // signal already holds as many pairs as its record declared. Each table therefore stays within
    // its declared count.
    if (component < 0 || component > net.components || pin == 0 ||
        static_cast<int64_t>(table.size()) >= declared) {
        res_log(refusal);
        return false;
    }
    if (component == 0) {
        // Recording the signal on the matched connection also takes that connection out of later
        // matching.
        st.signals[static_cast<size_t>(pin + st.inputs)] = e;
    } else {
        ResComponent& c = *net.component[static_cast<size_t>(component)];
        // The pin must exist on its side of the component and must not already carry a signal, so
        // a component pin joins at most one signal.
        bool fits = load ? -pin <= c.loads : pin <= c.drivers;
        bool linked = false;
        for (const ResPinSignal& p : c.pins) linked = linked || p.pin == pin;
        if (!fits || linked) {
            res_log(refusal);
            return false;
        }
        c.pins.push_back(ResPinSignal{pin, e});
    }
    // The pair is appended only after every check has passed, so a refused pair leaves both tables
    // unchanged.
    table.push_back(ResPinRef{component, pin});
    return true;
}

// Blocks may name their signals in any order, and seen refuses a signal that is given twice.
bool read_connections(ResXrReader& r, ResultNetwork& net) {
    std::vector<bool> seen(static_cast<size_t>(net.signals) + 1, false);
    for (int32_t k = 1; k <= net.signals; ++k) {
        size_t at = static_cast<size_t>(k) - 1;
        const XrBlock& block = r.xr->network.blocks[at];
        int32_t e = 0;
        if (!r.integer(&e, net.components + 1, net.components + net.signals, "signal number", {XR_AT_BLOCK, at, 0},
                       block.number)) {
            return false;
        }
        // With 10 components, the accepted range is 11 .. 10 + S, and element 12 becomes signal
        // slot 2.
        size_t index = static_cast<size_t>(e - net.components);
        if (seen[index]) return r.fail_at(std::to_string(e), "signal number (given twice)");
        seen[index] = true;
        ResSignal& s = *net.signal[index];
        // The number of pairs comes from the signal record's declared drivers plus loads. Field 1
        // + 2p holds the component of pair p, and the next field holds its model pin.
        int64_t pairs = static_cast<int64_t>(s.drivers) + s.loads;
        for (int64_t p = 0; p < pairs; ++p) {
            size_t field = 1 + 2 * static_cast<size_t>(p);
            // A pin at whose pin number reading stopped is not kept: its component is the fault's.
            const XrPin* x = static_cast<size_t>(p) < block.pins.size() ? &block.pins[static_cast<size_t>(p)] : nullptr;
            const XrFault* cut = xr_stopped_at(*r.xr, XR_AT_BLOCK, at, field + 1);
            int32_t component = 0, pin = 0;
            // The component number is accepted at any int32 value here. enter_pair range-checks it
            // and gives its own refusal (TVK309 or TVK310).
            if (!r.integer(&component, INT32_MIN, INT32_MAX, "component number", {XR_AT_BLOCK, at, field},
                           x ? x->component : cut ? cut->component : 0) ||
                !r.integer(&pin, -kMostPins, kMostPins, "model pin", {XR_AT_BLOCK, at, field + 1}, x ? x->pin : 0)) {
                return false;
            }
            if (!enter_pair(net, e, s, component, pin)) return false;
        }
    }
    return true;
}

}  // namespace

// An empty field stands for the end of the file and logs TVK316; any other field is shown together
// with what was expected. It always returns false, so callers can return the result directly.
bool ResXrReader::fail_at(const std::string& field, const char* what) {
    if (field.empty()) {
        res_logf("TVK316 Attempt to read past end-of-file in %s", name.c_str());
    } else {
        res_showf("\nBad %s in %s: \"%s\"\n", what, name.c_str(), field.c_str());
    }
    return false;
}

bool ResXrReader::integer(int32_t* v, int32_t lo, int32_t hi, const char* what, ResXrAt at, int64_t value) {
    // The codec stops only at a field that is no number or lies outside every range read here.
    if (const XrFault* f = xr_stopped_at(*xr, at.place, at.record, at.field)) return fail_at(f->text, what);
    // A value outside [lo, hi] is shown as the codec's text for the field. For example, an element
    // count of 9000000 exceeds kMostElements (8388606).
    if (value < lo || value > hi) return fail_at(xr_number_text(*xr, at.place, at.record, at.field, value), what);
    *v = static_cast<int32_t>(value);
    return true;
}

bool ResXrReader::word(std::string* s, const char* what, ResXrAt at, const std::string& value) {
    // A word field at which the codec stopped is reported as the end of the file (TVK316), not as
    // bad text.
    if (xr_stopped_at(*xr, at.place, at.record, at.field)) return fail_at("", what);
    *s = value;
    return true;
}

// The pin name records in pin_types are shared by components of the same type, so they are deleted
// only here, not per component. Setting the counts to 0 makes the lookups below find nothing.
void resnet_free(ResultNetwork& net) {
    free_all(net.component);
    free_all(net.signal);
    free_all(net.pin_types);
    mem_delete(net.stimuli);
    net.components = 0;
    net.signals = 0;
}

ResComponent* resnet_component(const ResultNetwork& net, int32_t element) {
    // The number is checked against the vector's size as well as the count, so a network whose
    // vectors are not sized yet returns null.
    if (element < 1 || element > net.components || static_cast<size_t>(element) >= net.component.size()) return nullptr;
    return net.component[static_cast<size_t>(element)];
}

ResSignal* resnet_signal(const ResultNetwork& net, int32_t element) {
    // The subtraction is done in 64 bits. For example, with C = 10, element 13 gives slot 3.
    int64_t k = static_cast<int64_t>(element) - net.components;
    if (k < 1 || k > net.signals || static_cast<size_t>(k) >= net.signal.size()) return nullptr;
    return net.signal[static_cast<size_t>(k)];
}

bool resnet_is_stimuli(const ResultNetwork& net, int32_t element) {
    // The stimuli element is C + S + 1, and it exists only while a stimuli record is loaded.
    return net.stimuli && static_cast<int64_t>(element) == static_cast<int64_t>(net.components) + net.signals + 1;
}

int32_t resnet_pin_signal(const ResultNetwork& net, int32_t element, int32_t pin) {
    if (resnet_is_stimuli(net, element)) {
        const ResStimuli& st = *net.stimuli;
        // Valid connection indices run from -inputs to outputs, excluding 0; any other index gives
        // 0.
        if (pin == 0 || pin < -st.inputs || pin > st.outputs) return 0;
        return st.signals[static_cast<size_t>(pin + st.inputs)];
    }
    const ResComponent* c = resnet_component(net, element);
    if (!c) return 0;
    // A component pin is looked up among its connected pins, so an unconnected pin gives 0.
    for (const ResPinSignal& p : c->pins)
        if (p.pin == pin) return p.signal;
    return 0;
}

int32_t resnet_find_signal(const ResultNetwork& net, const std::string& name) {
    for (int32_t k = 1; k <= net.signals && static_cast<size_t>(k) < net.signal.size(); ++k)
        if (net.signal[static_cast<size_t>(k)]->name == name) return net.components + k;
    return 0;
}

std::string resnet_pin_name(const ResComponent& c, int32_t model_pin) {
    if (!c.names || model_pin == 0) return "";
    const std::vector<std::string>& side = model_pin < 0 ? c.names->loads : c.names->drivers;
    // Model pin -2 maps to loads[1] and pin 3 to drivers[2]. A pin beyond the type's list gives an
    // empty name.
    size_t k = static_cast<size_t>(model_pin < 0 ? -static_cast<int64_t>(model_pin) : model_pin) - 1;
    return k < side.size() ? side[k] : "";
}

int32_t resnet_output_pin(const ResComponent& c, const std::string& name) {
    if (!c.names || name.empty()) return 0;
    // Only the first c.drivers names are searched, so a type that names more outputs than the
    // component declares cannot yield a pin the component lacks. The result is model pin k + 1.
    for (size_t k = 0; k < c.names->drivers.size() && k < static_cast<size_t>(c.drivers); ++k)
        if (c.names->drivers[k] == name) return static_cast<int32_t>(k) + 1;
    return 0;
}

int32_t resnet_find_component(const ResultNetwork& net, const std::string& label) {
    for (int32_t k = 1; k <= net.components && static_cast<size_t>(k) < net.component.size(); ++k)
        if (net.component[static_cast<size_t>(k)]->label == label) return k;
    return 0;
}

bool resnet_hands_on_driver(const ResSignal& s) {
    const std::string& m = s.model_name;
    // A model name ending in CMOS excludes the signal. For example, a single-driven signal of
    // model ZCMOS is watched at its own pin 1.
    bool cmos = m.size() >= 4 && m.compare(m.size() - 4, 4, "CMOS") == 0;
    // driver_pins must be non-empty, because resnet_watch reads its first entry.
    return s.single_driver && !cmos && !s.driver_pins.empty();
}

ResWatch resnet_watch(const ResultNetwork& net, int32_t signal) {
    const ResSignal* s = resnet_signal(net, signal);
    if (!s) return {0, 0};
    if (resnet_hands_on_driver(*s)) {
        const ResPinRef& d = s->driver_pins[0];
        // A stimuli driver (component 0) is watched on element C + S + 1 at its connection index.
        // A component driver is watched on its own element at its model pin.
        int32_t element = d.component == 0 ? net.components + net.signals + 1 : d.component;
        return {element, d.pin};
    }
    return {signal, 1};
}

ResNetResult resnet_load(const ResNetInputs& in, ResultNetwork& net, XrParsed* xr) {
    // The network is freed and xr emptied first, so nothing from an earlier load survives,
    // whatever the outcome.
    resnet_free(net);
    *xr = XrParsed{};
    std::string name = text_format("%s.xr", in.design);
    // Every refusal empties xr and frees whatever was built, as RESNET_REFUSED promises.
    auto refuse = [&]() {
        *xr = XrParsed{};
        resnet_free(net);
        return RESNET_REFUSED;
    };
    std::string bytes;
    if (!plat_exists(name.c_str()) || plat_read_file(name.c_str(), bytes) != 0) {
        res_logf("TVK315 Can't open %s", name.c_str());
        return refuse();
    }
    long long size = static_cast<long long>(bytes.size());
    // An empty file is reported as a read past end-of-file (TVK316).
    if (size <= 0) {
        res_logf("TVK316 Attempt to read past end-of-file in %s", name.c_str());
        return refuse();
    }
    *xr = xr_parse(bytes);
    // The raw bytes are released once parsed; only size is kept, for the count check below.
    bytes.clear();
    // The network file's stamp against the copy in the result header.
    std::string stamp;
    const std::string& first = xr->network.first_line;
    // The stamp is the 19 characters from position 13, taken only when the line starts with the
    // prefix. Otherwise the stamp stays empty.
    if (first.compare(0, std::strlen(kStampPrefix), kStampPrefix) == 0 && first.size() > 13) stamp = first.substr(13, 19);
    if (in.check_stamps && stamp != in.network_stamp) {
        res_show("Sorry, can't analyze this simulation result.\n");
        res_show("The network has been modified after the simulation run.\n");
        return refuse();
    }
    if (xr_heading_missing(*xr, XR_AT_COUNTS)) {
        res_logf("TVK314 Missing network definition in %s", name.c_str());
        return refuse();
    }
    ResXrReader r{xr, name};
    int32_t elements = 0, signals = 0;
    // The signal count is bounded by the element count, so C = elements - signals is never
    // negative.
    if (!r.integer(&elements, 0, kMostElements, "element count", {XR_AT_COUNTS, 0, 0}, xr->elements) ||
        !r.integer(&signals, 0, elements, "signal count", {XR_AT_COUNTS, 0, 1}, xr->signals)) {
        return refuse();
    }
    // Each element needs at least kLeastRecordBytes of file. For example, 1000 elements need 8000
    // bytes, so a 5000-byte file is refused before any vector is sized.
    if (elements * kLeastRecordBytes > size) {
        r.fail_at(std::to_string(elements), "element count");
        return refuse();
    }
    // The stimuli file is read before the records so that enter_pair can match stimuli connections
    // while reading the blocks.
    if (!load_stimuli(in, net)) return refuse();
    net.components = elements - signals;
    net.signals = signals;
    // Slot 0 is unused, so component k and signal slot k index the vectors directly.
    net.component.assign(static_cast<size_t>(net.components) + 1, nullptr);
    net.signal.assign(static_cast<size_t>(net.signals) + 1, nullptr);
    // Components come first because enter_pair checks pins against their counts. Signals come
    // before connections because the pair counts come from the signal records.
    if (!read_components(r, net) || !read_signals(r, net, in.single_driver_resolution) ||
        !read_connections(r, net)) {
        return refuse();
    }
    return RESNET_LOADED;
}
