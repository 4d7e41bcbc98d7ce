// The network builder: elements, links, types, parameters, stimuli, levels, drivers, loads.
#include "simulation/simulator/nbld.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/netnames.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/net.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stim_build.h"
#include "simulation/simulator/transition.h"

namespace {

// Element numbers, and the stimuli element after them, fit the 23 bits of a source word.
constexpr int32_t kMostElements = 0x7FFFFF - 1;
// Pin numbers fit the packed words: a triggering input in 8 bits, an output in 9.
constexpr int kMostInputs = 255;
// Also the bound on the loads of a connection whose model name does not begin with Z;
// create_elements picks the bound per element.
constexpr int kMostOutputs = 511;
// Receivers of a single-driver or wired net are reached through the signal word (13 bits).
constexpr int kMostReceivers = 8191;

// The builder's state between its steps. nbld_build_network resets it to defaults at its start and
// end, and xr is set only while the parsed file is being read; the read_* helpers and the
// network-integer hook reach the file through it.
struct BuildState {
    XrParsed* xr = nullptr;
    const char* section = "";                 // for messages about numbers read by models
    // What those messages name: "MODEL DEFINED PARAMETERS <section>", made once an entry
    // (empty: not made yet).
    std::string section_what;
    // Component types by system-parameter key, filled by give_types and looked up by
    // read_model_parameters to check the ICs that a model entry names.
    std::unordered_map<std::string, ComponentType*> types;
    ComponentType* model_type = nullptr;      // type of the model entry being read
    std::vector<uint8_t> model_named;         // per IC: named in a model entry
    size_t model_record = 0;                  // the model entry being read (its record)
    size_t model_field = 0;                   // and the field of its next IC number
};

BuildState g_build;

[[noreturn]] void refuse(const char* format, va_list args) {
    // The detail is cut to 399 characters by vsnprintf; the whole message names the design's .xr
    // file before it goes to sim_error_procedure.
    char detail[400];
    std::vsnprintf(detail, sizeof detail, format, args);
    std::string name = std::string(sim_run().design) + ".xr";
    std::string message = text_format("TVK606  Bad XR file %s. %s", name.c_str(), detail);
    sim_error_procedure(message.c_str());
}

// The format attribute lets the compiler check each call's arguments against its printf format.
[[noreturn]] void bad_xr(const char* format, ...) __attribute__((format(printf, 1, 2)));
void bad_xr(const char* format, ...) {
    va_list args;
    va_start(args, format);
    refuse(format, args);
}

// Unlike bad_xr, the message goes out as given, without the TVK606 prefix; it serves a missing
// file, exhausted memory and missing sections.
[[noreturn]] void fatal(const std::string& message) { sim_error_procedure(message.c_str()); }

// Empty text for a null element or one without an instance name, so messages can always pass the
// result to %s.
const char* name_of(Element* e) { return e && e->instance_name ? e->instance_name : ""; }

// The network file's fields are taken from what the codec read, in file order; at the field
// where its reading stopped, the field as it stands is read here and refused with this
// program's own message.

// A number of the file at (place, record, field) within [lo, hi]; value is what the codec
// read there.
int32_t read_integer(const char* what, int32_t lo, int32_t hi, XrPlace place, size_t record, size_t field,
                     int64_t value) {
    // When the codec stopped at this very field, its text is parsed again. Text that is no number,
    // or a number within [lo, hi], is reported as no number; any other number replaces value so
    // that the range check below names it. Example: an IC's inputs read as 300 against 0..255 give
    // "...: 300 is outside 0..255".
    if (const XrFault* f = xr_stopped_at(*g_build.xr, place, record, field)) {
        int32_t v = 0;
        if (!xr_whole(XR_LEADING, f->text, &v)) bad_xr("%s: a number expected", what);
        // The codec stops only at a number outside every range read here.
        if (v >= lo && v <= hi) bad_xr("%s: a number expected", what);
        value = v;
    }
    if (value < lo || value > hi) bad_xr("%s: %d is outside %d..%d", what, static_cast<int32_t>(value), lo, hi);
    return static_cast<int32_t>(value);
}

// Returns a reference to value, so the caller's string must stay alive; the callers pass fields of
// the parsed network, which last until nbld_build_network clears it.
const std::string& read_name(const char* what, XrPlace place, size_t record, size_t field, const std::string& value) {
    if (xr_stopped_at(*g_build.xr, place, record, field)) bad_xr("%s missing", what);
    return value;
}

// The same for the numbers and names read for every element and pin: `what` makes the text
// that a message names them by, and is called only when there is something to tell.
template <class What>
int32_t read_integer_of(const What& what, int32_t lo, int32_t hi, XrPlace place, size_t record, size_t field,
                        int64_t value) {
    // The usual case returns here without calling what, so a message text is built only when a
    // number is refused or reading stopped at this field.
    if (value >= lo && value <= hi && !xr_stopped_at(*g_build.xr, place, record, field)) {
        return static_cast<int32_t>(value);
    }
    return read_integer(what().c_str(), lo, hi, place, record, field, value);
}
template <class What>
const std::string& read_name_of(const What& what, XrPlace place, size_t record, size_t field, const std::string& value) {
    if (xr_stopped_at(*g_build.xr, place, record, field)) bad_xr("%s missing", what().c_str());
    return value;
}

// The next section (0 system, 1 model, 2 user): nothing but blank lines may stand between
// what was read and its heading, so that surplus numbers of a list are found instead of
// skipped; a heading of another section first means this one is missing.
void next_section(int section, const char* heading, const std::string& missing) {
    // before[section] holds the lines found between the last field read and this section's
    // heading. A first line starting with % while rest_before is zero is taken as another
    // section's heading, so this section is missing; any other line is surplus data. The fault's
    // place is computed as XR_AT_SYSTEM plus the section number.
    const XrParsed& xr = *g_build.xr;
    const std::vector<std::string>& before = xr.before[section];
    if (!before.empty()) {
        if (!xr.rest_before[section] && before[0][0] == '%') fatal(missing);
        bad_xr("surplus \"%s\" before %s", before[0].c_str(), heading);
    }
    if (xr.fault.kind == XR_NO_SECTION && xr.fault.place == XR_AT_SYSTEM + section) fatal(missing);
}

// Only numbers 1 .. ic_count are ICs; 0, negatives and connection numbers above ic_count are all
// refused here.
Element* ic_of(int32_t number, const char* what) {
    SimRun& run = sim_run();
    if (number < 1 || number > run.ic_count) bad_xr("%s: %d is no IC of the network", what, number);
    return sim_element(number);
}

// ---- Elements and links --------------------------------------------------------------------

void create_elements() {
    SimRun& run = sim_run();
    const XrNetwork& n = g_build.xr->network;
    for (int32_t i = 1; i <= run.element_count; ++i) {
        bool connection = i > run.ic_count;
        // An IC is a component record of the file, a connection a signal record.
        XrPlace place = connection ? XR_AT_SIGNAL : XR_AT_COMPONENT;
        // Elements 1 .. ic_count come from the component records in order, the rest from the
        // signal records. Example: with ic_count 10, element 12 is signal record 1.
        size_t r = static_cast<size_t>(connection ? i - run.ic_count - 1 : i - 1);
        const XrComponent* c = connection ? nullptr : &n.components[r];
        const XrSignal* s = connection ? &n.signals[r] : nullptr;
        // The message texts are lambdas, so each is made only when a field is refused.
        auto element = [i] { return "element " + std::to_string(i); };
        const std::string& instance = read_name_of(element, place, r, 0, c ? c->label : s->name);
        const std::string& type = read_name_of(element, place, r, 1, c ? c->type : s->word);
        const std::string& model = read_name_of(element, place, r, 2, c ? c->model : s->model);
        auto where = [&] { return element() + " (" + instance + ")"; };
        // An unknown name is left to the model factory, which names it.
        ModelKind kind = nbld_model_kind(model.c_str());
        // The stimuli model is refused on every element, and a known model must be a connection
        // model exactly when the element comes from a signal record; an unknown model passes here.
        if (kind == MODEL_STIMULI || (kind != MODEL_UNKNOWN && (kind == MODEL_CONNECTION) != connection)) {
            bad_xr("%s: model %s is no model of %s", where().c_str(), model.c_str(),
                   connection ? "a connection" : "an IC");
        }
        // ICs may have up to 511 outputs, as may connections, except that a connection whose model
        // name begins with Z may have up to 8191 loads.
        int most_outputs = !connection ? kMostOutputs : model.compare(0, 1, "Z") == 0 ? kMostReceivers : kMostOutputs;
        int32_t inputs = read_integer_of([&] { return where() + " inputs"; }, 0, kMostInputs, place, r, 3,
                                         c ? c->inputs : s->drivers);
        int32_t outputs = read_integer_of([&] { return where() + " outputs"; }, 0, most_outputs, place, r, 4,
                                          c ? c->outputs : s->loads);
        // A negative count in need means the model takes any number of that kind of pin.
        ModelPins need = nbld_model_pins(model.c_str());
        if ((need.inputs >= 0 && inputs != need.inputs) || (need.outputs >= 0 && outputs != need.outputs)) {
            bad_xr("%s: model %s has %d inputs and %d outputs, it needs %d and %d", where().c_str(), model.c_str(),
                   inputs, outputs, need.inputs, need.outputs);
        }
        // A connection always has a pin 1, where its level is kept.
        int built = connection && outputs == 0 ? 1 : outputs;
        Element* e = nbld_create_element(model.c_str(), i, inputs, built);
        run.elements[i] = e;
        if (!text_assign(&e->instance_name, instance.c_str()) || !text_assign(&e->type_name, type.c_str())) {
            fatal("Not enough memory. Cannot proceed.");
        }
        // outputs is set back to the file's count, 0 for a connection without loads although pin 1
        // was built; link_connections counts receivers against this value and then raises 0 to 1.
        // The largest value allowed above, 8191, fits int16_t.
        e->outputs = static_cast<int16_t>(outputs);
        // The class is asked for the element flag only once names and outputs are final.
        e->element_flag = e->cls->element_flag(e);
    }
}

void link_connections() {
    SimRun& run = sim_run();
    // seen is indexed by connection number minus ic_count, so a second block naming the same
    // connection is refused.
    std::vector<uint8_t> seen(static_cast<size_t>(run.connection_count) + 1, 0);
    for (int32_t k = 1; k <= run.connection_count; ++k) {
        auto what = [k] { return "connection block " + std::to_string(k); };
        size_t r = static_cast<size_t>(k) - 1;
        const XrBlock& block = g_build.xr->network.blocks[r];
        // A block's number must name a connection, ic_count + 1 .. element_count.
        int32_t number = read_integer_of(what, run.ic_count + 1, run.element_count, XR_AT_BLOCK, r, 0, block.number);
        if (seen[static_cast<size_t>(number - run.ic_count)]) bad_xr("connection %d is listed twice", number);
        seen[static_cast<size_t>(number - run.ic_count)] = 1;
        Element* c = sim_element(number);
        // A connection whose name is a supply net gets a non-negative level: it is marked and
        // given that level at pin 0 before its pins are linked.
        int level = sim_supply_level(name_of(c));
        if (level >= 0) {
            net_mark_supply(c);
            sim_initial_level(level, number, 0);
        }
        auto where = [number, c] { return "connection " + std::to_string(number) + " (" + name_of(c) + ")"; };
        int drivers = 0;
        int receivers = 0;
        // Each pin takes a pair of fields after the connection number at field 0, the IC number at
        // 2p - 1 and the pin number at 2p. Example: p = 3 reads fields 5 and 6.
        int pairs = c->inputs + c->outputs;
        for (int p = 1; p <= pairs; ++p) {
            auto pair = [&where, p] { return where() + " pin " + std::to_string(p); };
            size_t at = 2 * static_cast<size_t>(p) - 1;
            // A pin at whose pin number reading stopped is not kept: its component is the fault's.
            const XrFault* cut = xr_stopped_at(*g_build.xr, XR_AT_BLOCK, r, at + 1);
            const XrPin* read = static_cast<size_t>(p) <= block.pins.size() ? &block.pins[static_cast<size_t>(p) - 1] : nullptr;
            // A pair beyond the pins read gives IC 0 and pin 0, skipped as a stimulus; the pin
            // field's check still refuses it when reading stopped there.
            int32_t ic = read_integer_of(pair, 0, run.ic_count, XR_AT_BLOCK, r, at,
                                         read ? read->component : cut ? cut->component : 0);
            int32_t pin = read_integer_of(pair, -32768, 32767, XR_AT_BLOCK, r, at + 1, read ? read->pin : 0);
            if (ic == 0) continue;   // a stimulus: the stimuli element takes a free pin
            Element* x = sim_element(ic);
            if (!elem_has_pin(x, pin)) bad_xr("%s: IC %s has no pin %d", where().c_str(), name_of(x), pin);
            if (x->peer_element[elem_pin_index(x, pin)]) {
                bad_xr("%s: pin %d of IC %s is linked twice", where().c_str(), pin, name_of(x));
            }
            int q = 0;
            // An IC output (positive pin) drives the connection and is linked to its next input,
            // -1, -2 and so on; an IC input is a receiver linked to its next output 1, 2 and so
            // on. Each count is capped by the connection's declared count. Example: the third
            // driver goes to connection pin -3.
            if (pin > 0) {
                if (++drivers > c->inputs) bad_xr("%s: more drivers than its %d", where().c_str(), c->inputs);
                q = -drivers;
            } else {
                if (++receivers > c->outputs) bad_xr("%s: more receivers than its %d", where().c_str(), c->outputs);
                q = receivers;
            }
            elem_link(c, q, x, pin);
        }
        // Gives a load-free connection back the pin 1 that create_elements built for it.
        if (c->outputs == 0) c->outputs = 1;
    }
}

// ---- Parameter sections -------------------------------------------------------------------------

void give_types() {
    SimRun& run = sim_run();
    const std::vector<XrGroup>& system = g_build.xr->network.system;
    // Record 0 of the section holds the group count; group g is record g + 1, with its key at
    // field 0, its usage at field 1 and IC numbers from field 2.
    int32_t groups = read_integer("SYSTEM DEFINED PARAMETERS count", 0, INT32_MAX, XR_AT_SYSTEM, 0, 0,
                                  g_build.xr->entries[0]);
    for (int32_t g = 0; g < groups; ++g) {
        size_t r = static_cast<size_t>(g) + 1;
        const XrGroup& group = system[r - 1];
        std::string key = read_name("SYSTEM DEFINED PARAMETERS key", XR_AT_SYSTEM, r, 0, group.key);
        ComponentType* t = simlib_read_type(key);
        g_build.types[key] = t;
        std::string what = "SYSTEM DEFINED PARAMETERS " + key;
        int32_t n = read_integer(what.c_str(), 0, run.ic_count, XR_AT_SYSTEM, r, 1, group.usage);
        for (int32_t k = 0; k < n; ++k) {
            size_t at = static_cast<size_t>(k);
            // A number not in the list reads as 0, which ic_of refuses unless reading stopped
            // there and read_integer reports the field's own text.
            int64_t number = at < group.components.size() ? group.components[at] : 0;
            Element* e = ic_of(read_integer(what.c_str(), INT32_MIN, INT32_MAX, XR_AT_SYSTEM, r, 2 + at, number),
                               what.c_str());
            // Each IC takes one type only, and its pin counts must equal the type's.
            if (e->component_type) bad_xr("%s: IC %s is given a second type", what.c_str(), name_of(e));
            if (e->inputs != t->inputs || e->outputs != t->outputs) {
                bad_xr("%s: IC %s has %d inputs and %d outputs, its type %d and %d", what.c_str(), name_of(e),
                       e->inputs, e->outputs, t->inputs, t->outputs);
            }
            e->component_type = t;
        }
    }
}

// The name of the model entry being read, as the messages about its numbers give it.
const std::string& section_what() {
    // Built on first use and kept until set_section clears it, so all messages of one entry share
    // one string.
    if (g_build.section_what.empty()) g_build.section_what = text_format("MODEL DEFINED PARAMETERS %s", g_build.section);
    return g_build.section_what;
}

void set_section(const char* section) {
    g_build.section = section;
    g_build.section_what.clear();
}

// An IC named in a model entry: of the entry's type, and named once.
Element* model_ic(int32_t number) {
    const std::string& what = section_what();
    Element* e = ic_of(number, what.c_str());
    // model_named has ic_count + 1 entries and ic_of has already checked number, so the index is
    // in range; the flag lasts across entries, so an IC may be named once over all of them.
    uint8_t& named = g_build.model_named[static_cast<size_t>(number)];
    if (named) bad_xr("%s: IC %s is named twice", what.c_str(), name_of(e));
    named = 1;
    if (g_build.model_type && e->component_type != g_build.model_type) {
        bad_xr("%s: IC %s is not of this type", what.c_str(), name_of(e));
    }
    return e;
}

// The hook through which model code reads IC numbers while an entry is read; its argument is not
// used.
int32_t network_integer(void*) { return nbld_read_ic_number(); }

// The next IC number of the model entry being read.
int32_t model_entry_number(const char* what) {
    // Fields run from 2 upward, one per call, while the codec's list starts at index 0. Example:
    // the third call reads field 4, numbers[2]. A field past the list is refused as no number
    // unless reading stopped there, where read_integer reports its text.
    size_t r = g_build.model_record;
    size_t at = g_build.model_field++;
    const std::vector<int32_t>& numbers = g_build.xr->network.model[r - 1].components;
    bool read = at - 2 < numbers.size();
    if (!read && !xr_stopped_at(*g_build.xr, XR_AT_MODEL, r, at)) bad_xr("%s: a number expected", what);
    return read_integer(what, INT32_MIN, INT32_MAX, XR_AT_MODEL, r, at, read ? numbers[at - 2] : 0);
}

void read_model_parameters() {
    SimRun& run = sim_run();
    const std::vector<XrGroup>& model = g_build.xr->network.model;
    int32_t entries = read_integer("MODEL DEFINED PARAMETERS count", 0, INT32_MAX, XR_AT_MODEL, 0, 0,
                                   g_build.xr->entries[1]);
    g_build.model_named.assign(static_cast<size_t>(run.ic_count) + 1, 0);
    run.hooks.read_network_integer = network_integer;
    for (int32_t k = 0; k < entries; ++k) {
        size_t r = static_cast<size_t>(k) + 1;
        std::string key = read_name("MODEL DEFINED PARAMETERS key", XR_AT_MODEL, r, 0, model[r - 1].key);
        // g_build.section points into this local copy, which lives until set_section("") at the
        // end of the iteration.
        std::string section = key;
        set_section(section.c_str());
        auto it = g_build.types.find(key);
        // A key without a system type leaves model_type null, and model_ic then accepts ICs of any
        // type.
        g_build.model_type = it == g_build.types.end() ? nullptr : it->second;
        std::string what = "MODEL DEFINED PARAMETERS " + key;
        // n, 1 .. ic_count, is passed to the model's reader; the first IC is read here, and the
        // reader may read more numbers through the hook installed above.
        int32_t n = read_integer(what.c_str(), 1, run.ic_count, XR_AT_MODEL, r, 1, model[r - 1].usage);
        g_build.model_record = r;
        g_build.model_field = 2;
        Element* e = model_ic(model_entry_number(what.c_str()));
        // The PAR library must hold a group for the key before the model reads its parameters.
        if (!simlib_seek_model(key)) {
            fatal(text_format("\nTVK601 Incomplete PAR file. Model parameter group %s not found.", key.c_str()));
        }
        e->cls->read_model_parameters(e, n);
        set_section("");
    }
    // The hook is removed after the last entry, so later readers cannot reach nbld_read_ic_number
    // through it.
    run.hooks.read_network_integer = nullptr;
    g_build.model_type = nullptr;
}

void read_user_parameters() {
    SimRun& run = sim_run();
    const std::vector<XrUserEntry>& user = g_build.xr->network.user;
    // The user entry count is limited to ic_count; each entry gives a key at field 0 and one IC
    // number at field 1.
    int32_t entries = read_integer("USER DEFINED PARAMETERS count", 0, run.ic_count, XR_AT_USER, 0, 0,
                                   g_build.xr->entries[2]);
    for (int32_t k = 0; k < entries; ++k) {
        size_t r = static_cast<size_t>(k) + 1;
        std::string key = read_name("USER DEFINED PARAMETERS key", XR_AT_USER, r, 0, user[r - 1].key);
        std::string what = "USER DEFINED PARAMETERS " + key;
        Element* e = ic_of(read_integer(what.c_str(), INT32_MIN, INT32_MAX, XR_AT_USER, r, 1, user[r - 1].component),
                           what.c_str());
        if (!simlib_seek_user(key)) {
            fatal(text_format("\nTVK621 Incomplete PAR file. User parameter group %s not found.", key.c_str()));
        }
        // A class without a user-parameter reader needs only its group to exist.
        if (e->cls->read_user_parameters) e->cls->read_user_parameters(e);
    }
}

// ---- After the stimuli ---------------------------------------------------------------------------

void give_open_inputs_levels() {
    SimRun& run = sim_run();
    for (int32_t i = 1; i <= run.ic_count; ++i) {
        Element* e = sim_element(i);
        // Inputs run -1 .. -inputs; an input that no link reaches gets the level its class gives
        // an open pin.
        for (int pin = -1; pin >= -e->inputs; --pin) {
            if (e->peer_element[elem_pin_index(e, pin)]) continue;
            sim_initial_level(e->cls->open_input_level(e, pin), i, pin);
        }
    }
}

void give_driver_types() {
    SimRun& run = sim_run();
    for (int32_t i = run.ic_count + 1; i <= run.element_count; ++i) {
        Element* c = sim_element(i);
        // Only a connection with two or more drivers needs a joint driver type.
        if (c->inputs <= 1) continue;
        int type = -1;
        bool agree = true;
        for (int pin = -1; pin >= -c->inputs; --pin) {
            int index = elem_pin_index(c, pin);
            Element* ic = c->peer_element[index];
            if (!ic) continue;
            int ic_pin = c->peer_pin[index];
            // Only peers whose pin kind is 2 count; other drivers are passed over.
            if (ic->cls->pin_kind(ic, ic_pin) != 2) continue;
            int t = ic->cls->output_type(ic, ic_pin);
            if (type < 0) {
                type = t;
            } else if (t != type) {
                agree = false;
            }
        }
        // One agreed type is kept; disagreement, or no counted peer, gives 0. Example: drivers of
        // types 3 and 3 give 3, of 3 and 5 give 0.
        c->cls->set_driver_type(c, agree && type >= 0 ? type : 0);
    }
}

void work_out_loads() {
    SimRun& run = sim_run();
    for (int32_t i = run.ic_count + 1; i <= run.element_count; ++i) {
        Element* c = sim_element(i);
        int64_t total = 0;
        double w = 0.0;
        for (int pin = 1; pin <= c->outputs; ++pin) {
            int index = elem_pin_index(c, pin);
            Element* r = c->peer_element[index];
            if (!r) continue;
            int r_pin = c->peer_pin[index];
            int32_t load = r->cls->input_load(r, r_pin);
            total += load;
            double spread = r->cls->load_factor(r, r_pin) * load;
            w += spread * spread;
        }
        // The sum is kept in 64 bits and clamped to the int32 range.
        c->total_load = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : total);
        // load_spread is the root of the sum of squared weighted loads over the total load.
        // Example: two loads of 10 with factor 0.1 give sqrt(2) / 20, about 0.071. It is left
        // unchanged when either part is zero.
        if (w > 0.0 && total > 0) c->load_spread = static_cast<float>(std::sqrt(w) / static_cast<double>(total));
    }
}

}  // namespace

void nbld_open_network(XrParsed* xr) {
    SimRun& run = sim_run();
    std::string name = std::string(run.design) + ".xr";
    std::string bytes;
    // Any nonzero result of plat_read_file is reported as a missing file.
    if (plat_read_file(name.c_str(), bytes) != 0) fatal(name + " could not be found");
    *xr = xr_parse(bytes, XR_LEADING);
    // The first line is copied into 83 bytes, so at most 82 characters are looked at; a LAST
    // ACCESS line yields a stamp cut from it, any other line is kept with its spaces trimmed.
    char first[83];
    text_copy(first, sizeof first, xr->network.first_line.c_str());
    if (std::strncmp(first, "LAST ACCESS:", 12) == 0) {
        run.network_stamped = 1;
        text_substring(run.network_stamp, sizeof run.network_stamp, first, 14, 19);
    } else {
        run.network_stamped = 0;
        text_trim(run.network_stamp, sizeof run.network_stamp, first, TEXT_TRIM_BOTH, ' ');
    }
    if (xr_heading_missing(*xr, XR_AT_COUNTS)) fatal("Incomplete XR file. Can't find NETWORK DEFINITION");
    // g_build.xr is set just for this read, since read_integer looks for the codec's stop through
    // it.
    g_build.xr = xr;
    int32_t count = read_integer("element count", 0, kMostElements, XR_AT_COUNTS, 0, 0, xr->elements);
    g_build.xr = nullptr;
    if (!sim_create_element_table(count, 0)) fatal("Not enough memory. Cannot proceed.");
}

void nbld_build_network(XrParsed* xr, void (*control_actions)(Process*)) {
    SimRun& run = sim_run();
    // The state is reset first, so nothing of an earlier build or of nbld_open_network remains.
    g_build = BuildState{};
    g_build.xr = xr;
    sim_console("Building network");
    net_install_hooks();
    simlib_open(run.design);
    sqs_init(control_actions);

    run.connection_count = read_integer("connection count", 0, run.element_count, XR_AT_COUNTS, 0, 1, xr->signals);
    // The connections are the last connection_count elements; all others are ICs.
    run.ic_count = run.element_count - run.connection_count;
    // A network too large for the memory stops here, before anything is built.
    size_t probe = static_cast<size_t>(run.ic_count) * 2000 + static_cast<size_t>(run.connection_count) * 1500 + 5000;
    void* block = mem_alloc(probe);
    if (!block) fatal("Not enough memory. Cannot proceed.");
    mem_dispose(block);

    // Order matters: links need the elements, types must exist before model entries check them,
    // and each section must follow the one before for next_section to judge what lies before its
    // heading.
    create_elements();
    link_connections();
    std::string design = run.design;
    next_section(0, "%SYSTEM DEFINED PARAMETERS", "TVK622  Bad XR file. Missing: SYSTEM DEFINED PARAMETERS");
    give_types();
    next_section(1, "%MODEL DEFINED PARAMETERS",
                 "\nTVK600  " + design + ".xr incomplete. Missing: MODEL DEFINED PARAMETERS");
    read_model_parameters();
    next_section(2, "%USER DEFINED PARAMETERS",
                 "\nTVK600 " + design + ".xr incomplete. Missing: USER DEFINED PARAMETERS");
    read_user_parameters();
    simlib_close_pins();
    *xr = XrParsed{};
    g_build.xr = nullptr;

    stim_build(run.design);
    give_open_inputs_levels();
    give_driver_types();
    work_out_loads();
    // Loops are found last, on the finished links.
    nbld_find_loops();
    g_build = BuildState{};
    sim_console(" (OK)\n");
}

// The same TVK606 message, for callers outside this file.
void nbld_refuse(const char* format, ...) {
    va_list args;
    va_start(args, format);
    refuse(format, args);
}

void nbld_find_loops() {
    SimRun& run = sim_run();
    // n includes the one element numbered after the last connection, the stimuli element.
    int32_t n = run.element_count + 1;
    // 0 for a null peer or for a pointer that is not the element stored under its own number, so
    // such links are dropped.
    auto number_of = [&](const Element* x) -> int32_t {
        return x && x->number >= 1 && x->number <= n && sim_element(x->number) == x ? x->number : 0;
    };
    // The links as transitions travel them: out of an element's outputs, into its inputs.
    // Both ends of a link are looked at, so a link known to one end only still counts.
    std::vector<int32_t> first(static_cast<size_t>(n) + 2, 0);
    std::vector<int32_t> to;
    std::vector<uint8_t> self(static_cast<size_t>(n) + 1, 0);
    // Pass 0 counts each element's outgoing edges in first[from]; pass 1 turns the counts into
    // running sums and writes each edge's target into to, using fill as each element's next free
    // slot.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int32_t> fill;
        if (pass == 1) {
            // Afterwards the edges of v occupy to[first[v - 1]] .. to[first[v] - 1]. Example:
            // counts 2, 0, 1 for elements 1 .. 3 give first 0, 2, 2, 3, so element 1 has slots 0
            // and 1 and element 3 slot 2.
            for (int32_t v = 1; v <= n + 1; ++v) first[static_cast<size_t>(v)] += first[static_cast<size_t>(v) - 1];
            to.assign(static_cast<size_t>(first[static_cast<size_t>(n)]), 0);
            fill.assign(first.begin(), first.end() - 1);
        }
        for (int32_t v = 1; v <= n; ++v) {
            Element* e = sim_element(v);
            if (!e || !e->peer_element) continue;
            for (int pin = -e->inputs; pin <= e->outputs; ++pin) {
                int32_t w = pin == 0 ? 0 : number_of(e->peer_element[elem_pin_index(e, pin)]);
                if (w == 0) continue;
                int32_t from = pin > 0 ? v : w;
                int32_t into = pin > 0 ? w : v;
                // An edge from an element to itself is noted apart, since Tarjan alone would leave
                // such an element in a part of its own.
                if (from == into) self[static_cast<size_t>(from)] = 1;
                if (pass == 0) {
                    first[static_cast<size_t>(from)] += 1;
                } else {
                    to[static_cast<size_t>(fill[static_cast<size_t>(from) - 1]++)] = into;
                }
            }
        }
    }
    // Strongly connected parts (Tarjan), without recursion: an element is outside loops when
    // its part is itself alone and it is not linked to itself.
    std::vector<int32_t> index(static_cast<size_t>(n) + 1, 0);
    // index 0 means not visited yet, which is why the counter starts numbering at 1.
    std::vector<int32_t> low(static_cast<size_t>(n) + 1, 0);
    std::vector<uint8_t> stacked(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> stack;
    // Each frame is an element and the index of its next edge, standing in for the recursion's
    // call stack.
    std::vector<std::pair<int32_t, int32_t>> calls;   // element, next edge
    int32_t counter = 0;
    auto enter = [&](int32_t v) {
        index[static_cast<size_t>(v)] = low[static_cast<size_t>(v)] = ++counter;
        stack.push_back(v);
        stacked[static_cast<size_t>(v)] = 1;
        calls.emplace_back(v, first[static_cast<size_t>(v) - 1]);
    };
    for (int32_t root = 1; root <= n; ++root) {
        if (index[static_cast<size_t>(root)] != 0) continue;
        enter(root);
        while (!calls.empty()) {
            int32_t v = calls.back().first;
            int32_t edge = calls.back().second;
            // Below first[v] an edge is left: an unvisited target is entered, and a target still
            // on the stack lowers v's low to the target's index.
            if (edge < first[static_cast<size_t>(v)]) {
                calls.back().second += 1;
                int32_t w = to[static_cast<size_t>(edge)];
                if (index[static_cast<size_t>(w)] == 0) {
                    enter(w);
                } else if (stacked[static_cast<size_t>(w)]) {
                    low[static_cast<size_t>(v)] = std::min(low[static_cast<size_t>(v)], index[static_cast<size_t>(w)]);
                }
                continue;
            }
            // All edges of v are done: its low passes to the caller's element, and v heads a part
            // when its low equals its index, then popped off the stack down to v.
            calls.pop_back();
            if (!calls.empty()) {
                int32_t u = calls.back().first;
                low[static_cast<size_t>(u)] = std::min(low[static_cast<size_t>(u)], low[static_cast<size_t>(v)]);
            }
            if (low[static_cast<size_t>(v)] != index[static_cast<size_t>(v)]) continue;
            // The part is a single element exactly when v is on top of the stack.
            bool alone = stack.back() == v;
            for (;;) {
                int32_t w = stack.back();
                stack.pop_back();
                stacked[static_cast<size_t>(w)] = 0;
                Element* e = sim_element(w);
                // Elements of a larger part, or linked to themselves, are marked as lying in a
                // loop.
                if (e) e->loop_free = alone && !self[static_cast<size_t>(w)] ? 1 : 0;
                if (w == v) break;
            }
        }
    }
}

int32_t nbld_read_ic_number() {
    // Only valid while a build has the file and model_named filled, that is from
    // read_model_parameters until the file is dropped.
    if (!g_build.xr || g_build.model_named.empty()) bad_xr("no model entry is being read");
    return model_ic(model_entry_number(section_what().c_str()))->number;
}
