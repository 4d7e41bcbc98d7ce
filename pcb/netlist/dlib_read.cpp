// The loader's reading: component types from ".lib" and ".pin", levels from ".mac", the
// layout's PCB parameters, and the whole load of a design.
#include <cstdlib>

#include "base/mem.h"
#include "pcb/netlist/dlib_internal.h"
#include "schematic/library/libtype.h"

// ---- Messages of the three styles -------------------------------------------------------

static void report_no_pins(DesignNetlist& net, const DlibComponentType* t) {
    // A type without a library still gets its message, with an empty library name.
    const char* library = t->library ? t->library->name.c_str() : "";
    // Only the message code depends on the style: the network style writes TVK224, the others
    // TVK025, with the same text.
    dlib_report(net, text_format(net.style == DLIB_NETWORK ? "TVK224 No PIN parameters for %s in library %s"
                                                           : "TVK025 No PIN parameters for %s in library %s",
                                 t->name.c_str(), library));
}

// A type that the ".lib" index does not find (found = false) or whose entry does not read.
static void report_missing_type(DesignNetlist& net, const std::string& name, LibraryFiles* library,
                                bool found) {
    // In the network style the two failures differ: found means the index had the name but its
    // entry did not decode (TVK026), otherwise the message names the library's ".lib" file
    // (TVK019); the other styles report either case as missing pins, as report_no_pins does.
    if (net.style == DLIB_NETWORK) {
        if (found)
            dlib_report(net, text_format("TVK026 WARNING, can't find %s", name.c_str()));
        else
            dlib_report(net, text_format("TVK019 WARNING, can't find any match for %s in library file %s",
                                         name.c_str(), library->file_names[LIB_LIB].c_str()));
        return;
    }
    dlib_report(net, text_format("TVK025 No PIN parameters for %s in library %s", name.c_str(),
                                 library->name.c_str()));
}

static void report_pin_mismatch(DesignNetlist& net, bool macro, const std::string& label, int32_t part,
                                int32_t pin, const std::string& signal) {
    // Only the layout style tells a macro's own pins (macro true, label the macro's name) from a
    // component's pins; the other styles always print Component.
    if (net.style == DLIB_LAYOUT)
        dlib_report(net, text_format("\nTVK027 Pin mismatch. %s = %s Part = %d Index = %d Con. = %s",
                                     macro ? "Macro" : "Component", label.c_str(), part, pin, signal.c_str()));
    else
        dlib_report(net, text_format("TVK027 Pin mismatch. Component = %s Part = %d Index = %d Con. = %s",
                                     label.c_str(), part, pin, signal.c_str()));
}

static void report_removed(DesignNetlist& net, const std::string& signal, const std::string& label, int32_t part) {
    // Follows each rejected connection in read_signal; part is the func part number of the
    // reference, and label may be the bad component index itself as text.
    dlib_report(net, text_format("\nTVK033 Signal: %s. Connection to %s, part = %d removed", signal.c_str(),
                                 label.c_str(), part));
}

// ---- Types -----------------------------------------------------------------------------------

// The func parts of a pin entry (the layout of the file is the library's, libtype.h).
static void build_func_parts(DlibComponentType* t) {
    // Func part numbers are one-based: the i-th list of pin positions becomes number i + 1, which
    // find_pin turns back into a position by subtracting one.
    std::vector<std::vector<int32_t>> pins = lib_func_part_pins(t->pin_entry);
    // Cleared first so that the func parts always match the current pin entry.
    t->parts.clear();
    for (size_t i = 0; i < pins.size(); ++i) {
        DlibFuncPart f;
        f.number = static_cast<int32_t>(i + 1);
        f.pins = std::move(pins[i]);
        t->parts.push_back(f);
    }
}

static void read_pins(DesignNetlist& net, DlibComponentType* t) {
    LibDecoder d;
    // A missing entry and one that fails to decode are treated alike: the pin entry is reset to
    // empty so no half-decoded pins remain, has_pins is not set and no func parts are built.
    if (!dlib_entry(net, t->library, LIB_PIN, t->entry.keys[LIB_PIN], d) || !lib_decode_pins(d, t->pin_entry)) {
        t->pin_entry = LibPinTypeEntry{};
        report_no_pins(net, t);
        return;
    }
    t->has_pins = true;
    build_func_parts(t);
}

DlibComponentType* dlib_read_type(DesignNetlist& net, const std::string& name, const std::string& label) {
    // Types are cached by name, failures included: a name seen before returns its type or null at
    // once, so a missing type is reported only once however many components use it.
    auto known = net.types_by_name.find(name);
    if (known != net.types_by_name.end()) return known->second;
    LibraryFiles* library = net.current_library;
    // Without a current library nothing is cached, so a later call may still read the name.
    if (!library) return nullptr;
    // A result above 0 is the record of the name in the ".lib" image; 0 or less means the index
    // does not have it.
    int32_t record = dlib_find_key(net, library, LIB_LIB, name);
    LibTypeEntry entry;
    LibDecoder d;
    bool read = record > 0 && lib_entry_decoder(*library->images[LIB_LIB], record, name, d) &&
                lib_decode_type(d, entry);
    if (!read) {
        report_missing_type(net, name, library, record > 0);
        // This null entry is what makes the lookup at the top return early next time.
        net.types_by_name[name] = nullptr;
        return nullptr;
    }
    DlibComponentType* t = mem_new<DlibComponentType>();
    // An allocation failure is neither reported nor cached.
    if (!t) return nullptr;
    t->name = name;
    t->library = library;
    t->has_entry = true;
    t->entry = entry;
    t->pcb_parameters = ring_new();
    // Appended to the ring that dlib_read_macro_levels walks, so a type first met while reading a
    // macro level is still visited by that walk.
    ring_insert_before(t, net.component_types);
    net.types_by_name[name] = t;
    if (name == net.root_name) return t;   // the design's own level: no pins, no parameters
    read_pins(net, t);
    // The reader is given the label of the component whose read brought the type in.
    if (net.parameter_reader) net.parameter_reader(net, t, label);
    return t;
}

// ---- Levels ---------------------------------------------------------------------------------

// The index of pin number `pin` in func part `part` of t, or -1.
static int32_t find_pin(const DlibComponentType* t, int32_t part, int32_t pin) {
    // Callers must have checked part against 1..parts.size(), as read_signal does. The result is a
    // position in pin_entry.pins, not a pin number: with func part 2 holding positions {4, 5} and
    // pins[5].number == 7, find_pin(t, 2, 7) returns 5.
    const DlibFuncPart& f = t->parts[static_cast<size_t>(part - 1)];
    for (int32_t i : f.pins)
        if (t->pin_entry.pins[static_cast<size_t>(i)].number == pin) return i;
    return -1;
}

static void read_signal(DesignNetlist& net, DlibLevel* level, const LibMacEntry& m, const LibMacSignal& g,
                        const std::vector<DlibPart*>& slots) {
    // Component 0 stands for the level's own type, that is the pins of the macro itself; the root
    // level has no such pins, so there it is rejected.
    bool root = level->type && level->type->name == net.root_name;
    // Valid component indexes run from 0 to c, since the file numbers its components from 1.
    int32_t c = static_cast<int32_t>(m.components.size());
    DlibSignal* s = dlib_new_signal(g.name);
    if (!s) return;
    s->flags = g.flags;
    s->bit = g.bit;
    // A supply class of ' ' means an ordinary net; any other class marks a supply net, which
    // flattening merges by name.
    s->supply = dlib_classify(net, g.name);
    // Older libraries did not mark supply nets; the flag follows the name.
    if (m.version < 8 && s->supply != ' ') s->flags |= DLIB_SIGNAL_SUPPLY;
    for (const LibPinRef& p : g.pins) {
        // Each bad reference is reported and skipped; the signal keeps its other connections.
        if (p.component < 0 || p.component > c || (p.component == 0 && root)) {
            dlib_report(net, text_format("TVK037  Bad component index, %d. (0-%d), con=%s\n", p.component, c,
                                         g.name.c_str()));
            report_removed(net, g.name, std::to_string(p.component), p.part);
            continue;
        }
        // slots is indexed by the file's component number; a null part for component 0 means a
        // connection to the macro's own pin.
        DlibPart* part = p.component > 0 ? slots[static_cast<size_t>(p.component)] : nullptr;
        // For component 0 the pins are looked up in the level's own type, and messages name the
        // macro.
        const DlibComponentType* owner = part ? part->type : level->type;
        std::string label = part ? part->label : level->type->name;
        if (p.component > 0 && !part) {
            // Its type could not be read.
            report_removed(net, g.name, m.components[static_cast<size_t>(p.component - 1)].identity, p.part);
            continue;
        }
        // The func part must exist in the owner's pin entry; a type whose pins could not be read
        // got no func parts built and fails here for every reference.
        if (p.part < 1 || static_cast<size_t>(p.part) > owner->parts.size()) {
            if (net.style == DLIB_CHECKER)
                dlib_report(net, "TVK001 Missing internal func. part.");
            else
                dlib_report(net, text_format("TVK038  Illegal func. part reference, %d. %s = %s\n", p.part,
                                             part ? "Component" : "Macro", label.c_str()));
            report_removed(net, g.name, label, p.part);
            continue;
        }
        // The pin number from the file becomes a position in the owner's pin entry.
        int32_t pin = find_pin(owner, p.part, p.pin);
        if (pin < 0) {
            report_pin_mismatch(net, !part, label, p.part, p.pin, g.name);
            report_removed(net, g.name, label, p.part);
            continue;
        }
        // The connection stores the position, not the number; dlib_flatten matches a macro's inner
        // pin connections to the instance's outer ones by this (func part, position) pair, which
        // agree because both refer to the same type.
        dlib_add_connection(s, part, p.part, pin);
    }
    // A bus carries no net of its own (its pins lie on its members); a signal without
    // connections is dropped.
    if ((s->flags & DLIB_SIGNAL_KIND) == DLIB_SIGNAL_BUS || ring_is_empty(s->connections)) {
        dlib_free_signal(s);
        return;
    }
    if (s->supply != ' ') s->flags |= DLIB_SIGNAL_SUPPLY;
    // Signals keep the order of the file.
    ring_insert_before(s, level->signals);
}

DlibLevel* dlib_read_level(DesignNetlist& net, DlibComponentType* type) {
    // A type without a library has no macro file to read from.
    if (!type || !type->library) return nullptr;
    LibraryFiles* library = type->library;
    LibDecoder d;
    // No level is created when the ".mac" entry is missing; the type's definition stays null, so
    // flattening does not expand its parts.
    if (!dlib_entry(net, library, LIB_MAC, type->entry.keys[LIB_MAC], d)) {
        dlib_report(net, text_format("\nTVK031  Missing netlist for macro %s in %s", type->name.c_str(),
                                     library->name.c_str()));
        return nullptr;
    }
    LibMacEntry m;
    if (!lib_decode_macro(d, m)) {
        // What was read before the fault is loaded.
        dlib_report(net, text_format("\nTVK802 Bad netlist of macro %s in %s: %s", type->name.c_str(),
                                     library->name.c_str(), d.error.c_str()));
    }
    DlibLevel* level = dlib_new_level(type);
    if (!level) return nullptr;
    level->version = m.version;
    level->expand = m.expand;
    ring_insert_before(level, net.levels);
    // Slot 0 stays null for the level itself, so the file's one-based component numbers index
    // slots directly.
    std::vector<DlibPart*> slots(m.components.size() + 1, nullptr);
    for (size_t i = 0; i < m.components.size(); ++i) {
        const LibMacComponent& k = m.components[i];
        // The component's identity is passed as the label, for the parameter reader.
        DlibComponentType* t = dlib_read_type(net, k.type_name, k.identity);
        // A component whose type did not read, or whose part could not be made, leaves its slot
        // null; read_signal then reports and drops its connections.
        if (!t) continue;
        DlibPart* p = dlib_new_part(k.identity, t);
        if (!p) continue;
        p->library_name = k.library;
        // The number is the position in the file, kept even when earlier components were skipped.
        p->number = static_cast<int32_t>(i + 1);
        ring_insert_before(p, level->parts);
        slots[i + 1] = p;
    }
    // Signals are read only after every slot is filled, since their references point into slots.
    for (const LibMacSignal& g : m.signals) read_signal(net, level, m, g, slots);
    int32_t c = static_cast<int32_t>(m.components.size());
    for (const LibComponentValues& v : m.values) {
        // Values may not name component 0, unlike signal references, though the message prints the
        // same 0-c range.
        if (v.component < 1 || v.component > c) {
            dlib_report(net, text_format("TVK037  Bad component index, %d. (0-%d), con=%s\n", v.component, c,
                                         "parameters"));
            continue;
        }
        DlibPart* p = slots[static_cast<size_t>(v.component)];
        // A skipped component or an empty values list leaves the part without values.
        if (!p || v.parts.empty()) continue;
        p->values = v.parts;
        // The first values entry's id becomes the part's key, and valued counts the parts that got
        // values.
        p->user_key = v.parts.front().id;
        ++level->valued;
    }
    // Only the first level read for a type becomes its definition; dlib_read_macro_levels skips
    // types that have one.
    if (type->definition == nullptr) type->definition = level;
    // The level reader sees the finished level, with its parts, signals and values.
    if (net.level_reader) net.level_reader(net, level);
    return level;
}

int dlib_read_root(DesignNetlist& net) {
    // The root must be in the current library's ".lib" index before any type is read.
    if (!net.current_library || dlib_find_key(net, net.current_library, LIB_LIB, net.root_name) <= 0)
        return DLIB_FAILED;
    // The root name serves as its own label.
    DlibComponentType* root = dlib_read_type(net, net.root_name, net.root_name);
    if (!root) return DLIB_FAILED;
    DlibLevel* level = dlib_read_level(net, root);
    if (!level) {
        // A root without a netlist is an empty design.
        level = dlib_new_level(root);
        if (!level) return DLIB_FAILED;
        ring_insert_before(level, net.levels);
        // Set here because dlib_read_level returned before it could set the definition.
        root->definition = level;
    }
    // The current level is the one dlib_load_design flattens and whose parts it hands out.
    net.current_level = level;
    return DLIB_OK;
}

static bool has_macro_key(const DlibComponentType* t) {
    const std::string& key = t->entry.keys[LIB_MAC].key;
    // An empty key and "#" both mean the type has no macro netlist and is a plain component.
    return !key.empty() && key != "#";
}

void dlib_read_macro_levels(DesignNetlist& net) {
    // The first type is taken as the root and the walk starts after it; the name test below also
    // skips the root wherever it lies.
    DlibComponentType* root = ring_first_as<DlibComponentType>(net.component_types);
    if (!root) return;
    // The ring grows while it is walked: types first met in a macro level come last.
    for (DlibComponentType* t = ring_first_as<DlibComponentType>(root); t; t = ring_first_as<DlibComponentType>(t)) {
        // Types already defined and types without a macro key are skipped; a type whose level
        // failed to read keeps a null definition, but the walk passes it only once.
        if (t->name == net.root_name || t->definition || !has_macro_key(t)) continue;
        // Only the network style shows a progress line for each macro.
        if (net.style == DLIB_NETWORK) dlib_show(net, text_format("Loading macro %s", t->name.c_str()));
        dlib_read_level(net, t);
        if (net.style == DLIB_NETWORK) dlib_show(net, " (OK)\n");
    }
}

// ---- PCB parameters -----------------------------------------------------------------------

void dlib_read_pcb_parameters(DesignNetlist& net, DlibComponentType* type, const std::string& label) {
    if (!type || !type->library) return;
    LibDecoder d;
    std::vector<LibPcbParameter> read;
    // Decoding is tried only when the entry is found; both failures end in the same TVK801
    // message.
    bool ok = dlib_entry(net, type->library, LIB_PCS, type->entry.keys[LIB_PCS], d);
    if (ok) ok = lib_decode_pcb_parameters(d, read);
    // Whatever was decoded is stored even when the decode failed part way, and the message comes
    // after.
    for (const LibPcbParameter& p : read) {
        DlibPcbParameter* q = mem_new<DlibPcbParameter>();
        // An allocation failure stops storing but does not by itself cause a message.
        if (!q) break;
        q->name = p.name;
        q->value = p.value;
        ring_insert_before(q, type->pcb_parameters);
        DlibPowerPin pin;
        // Every parameter is kept as a record, and those that read as power pins are also listed
        // in power_pins.
        if (dlib_power_pin(p.name, p.value, &pin)) type->power_pins.push_back(pin);
    }
    if (!ok)
        dlib_report(net, text_format("\nTVK801 No PCB parameters for %s (%s) in library %s", type->name.c_str(),
                                     label.c_str(), type->library->name.c_str()));
}

bool dlib_power_pin(const std::string& name, const std::string& value, DlibPowerPin* out) {
    int32_t volts = 0, pin = 0;
    // The name must be P, a number and V, three characters at least: for "P5V" with value "14" the
    // number is "5", so volts is 5, supply becomes "5V" and pin 14; "P-12V" gives volts -12.
    if (name.size() < 3 || name.front() != 'P' || name.back() != 'V') return false;
    const std::string number = name.substr(1, name.size() - 2);
    // Volts must fit a signed 16-bit word but are only checked, not stored.
    if (!text_to_int32(number.c_str(), &volts) || volts < -32768 || volts > 32767) return false;
    // The pin must be a positive 16-bit value.
    if (!text_to_int32(value.c_str(), &pin) || pin < 1 || pin > 32767) return false;
    out->supply = name.substr(1);
    out->pin = pin;
    // out is written only on success and must not be null.
    return true;
}

// ---- The whole load --------------------------------------------------------------------------

// A macro whose level has no components (marked "SYMBOL" in its ".lib" entry) is a
// component of its own: expanding it would drop the part and its pins from the nets.
static DlibDecision expand_defined(void*, DlibPart* part) {
    const DlibComponentType* t = part->type;
    // A part is expanded only when its type has a definition level; types whose level failed to
    // read, and plain components, are kept as they are.
    return t && t->definition && t->entry.special != "SYMBOL" ? DLIB_EXPAND : DLIB_KEEP;
}

// The checker writes its load messages on the console as lines of their own.
static std::string cannot_open_text(const DesignNetlist& net, const std::string& design) {
    // Only the checker names the design; the other styles print a fixed text.
    return net.style == DLIB_CHECKER ? "\n" + design + " can't be opened.\n" : std::string("\nCan't open library");
}

static std::string not_a_library_text(const DesignNetlist& net, const std::string& design) {
    return "\n" + design + " is not a design library." + (net.style == DLIB_CHECKER ? "\n" : "");
}

int dlib_load_design(const char* name, DesignNetlist& net) {
    // The library list is set up on the first load.
    if (!net.libraries) dlib_init(net);
    std::string design = name ? name : "";
    LibraryFiles* library = dlib_new_library(net, design);
    // The design's ".lib" file must open, or the new library record is removed again.
    if (!library || !dlib_open_library_file(net, library, LIB_LIB)) {
        dlib_show(net, cannot_open_text(net, design));
        dlib_remove_library(net, library);
        return DLIB_FAILED;
    }
    // The files of every other library are closed; only the design's stay open.
    for (LibraryFiles* l = ring_first_as<LibraryFiles>(net.libraries); l; l = ring_first_as<LibraryFiles>(l))
        if (l != library) dlib_close_library_files(net, l);
    net.current_library = library;
    // A library without the root name in its index is not a design.
    if (dlib_find_key(net, library, LIB_LIB, net.root_name) <= 0) {
        dlib_show(net, not_a_library_text(net, design));
        dlib_remove_library(net, library);
        return DLIB_FAILED;
    }
    dlib_show(net, (net.style == DLIB_CHECKER ? "Loading " : "\nLoading ") + design);
    if (!dlib_read_root(net)) {
        dlib_show(net, not_a_library_text(net, design));
        dlib_remove_library(net, library);
        return DLIB_FAILED;
    }
    // Macro levels are read after the root level, so the walk finds every type the root level
    // brought in, and the types those levels bring in in turn.
    dlib_read_macro_levels(net);
    dlib_show(net, " (OK)\n");
    // Flattening runs after every level is read, since both expand_defined and dlib_flatten test
    // each type's definition.
    dlib_flatten(net, net.current_level, expand_defined, nullptr);
    // The flattened root level's parts become the netlist's parts.
    net.parts = net.current_level->parts;
    return DLIB_OK;
}
