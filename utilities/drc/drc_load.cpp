// The checker's loading: the shared loader in the checker's style with its hooks (pages of
// the ".sch" entries, pin codes of the ".par" entries, generated connectors left out of
// copies), the checker's design built from the flattened netlist, and the pin data.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/elog.h"
#include "base/text.h"
#include "schematic/library/libfiles.h"
#include "utilities/drc/drc.h"

namespace {

// The run's only state, handed out by drc_state. Its pages deque owns the DrcPartPages that loaded
// parts reach through their client pointers. emplace_back on a deque never moves earlier elements,
// so those pointers stay valid while more are added.
DrcState g_state;

// The marker of a block of pin codes in a ".par" entry.
const char* const PIN_CODE_BLOCK = "N>BLO//DEF//";

// Output hook of the loader: a null stream writes to the console output at once.
void show_on_console(const char* text) { txt_puts(nullptr, text); }

// A null type is no connector. compare(0, 4, ...) is unequal for names shorter than four
// characters, so "_GE" does not match.
bool is_generated_connector(const DlibComponentType* t) {
    return t && t->name.compare(0, 4, "_GEC") == 0;
}

// Generated connectors come in with the first instance of their macro only.
bool keep_part(const DlibPart* part, bool first) { return first || !is_generated_connector(part->type); }

// ---- ".sch": where the pages place the func parts of a level's parts ---------------------

DrcPartPages* pages_of(DlibPart* p) {
    // Pages are made only for a part that some page places. They are sized to the type's func
    // parts, so index part - 1 of any func part in range exists.
    if (!p->client) {
        g_state.pages.emplace_back();
        g_state.pages.back().parts.resize(p->type->parts.size());
        p->client = &g_state.pages.back();
    }
    return static_cast<DrcPartPages*>(p->client);
}

// The ".par" entries of the parts that carry parameter values.
void check_user_values(DesignNetlist& net, DlibLevel* level) {
    // Logs TVK026 for each part whose user key has no ".par" entry (the lookup gives 0 or less).
    // The load goes on either way.
    LibraryFiles* library = level->type->library;
    ring_for_each<DlibPart>(level->parts, [&](DlibPart* p) {
        if (p->user_key.empty()) return;
        if (dlib_find_key(net, library, LIB_PAR, p->user_key) <= 0)
            drc_log(text_format("TVK026 WARNING, can't find %s", p->user_key.c_str()).c_str());
    });
}

// Level-reader hook of the loader: parameter keys are checked before the level's ".sch" entry is
// decoded.
void read_level_pages(DesignNetlist& net, DlibLevel* level) {
    DlibComponentType* t = level->type;
    if (!t || !t->library) return;
    check_user_values(net, level);
    LibDecoder d;
    // A level without pages places nothing.
    if (!dlib_entry(net, t->library, LIB_SCH, t->entry.keys[LIB_SCH], d)) return;
    LibSchEntry sch;
    if (!lib_decode_pages(d, sch)) {
        // The pages read before the fault count.
        drc_log(text_format("TVK804 Bad pages of macro %s in %s: %s", t->name.c_str(), t->library->name.c_str(),
                            d.error.c_str())
                    .c_str());
    }
    // Placements name their part by label when the pages are older than version 8, and by part
    // number from version 8 on. emplace keeps the first part when two share a number or label.
    std::unordered_map<int32_t, DlibPart*> by_number;
    std::unordered_map<std::string, DlibPart*> by_identity;
    ring_for_each<DlibPart>(level->parts, [&](DlibPart* p) {
        by_number.emplace(p->number, p);
        by_identity.emplace(p->label, p);
    });
    for (const LibPageRecord& page : sch.pages) {
        for (const LibPlacementRecord& q : page.placements) {
            DlibPart* p = nullptr;
            if (sch.version < 8) {
                auto it = by_identity.find(q.identity);
                if (it != by_identity.end()) p = it->second;
            } else {
                auto it = by_number.find(q.component);
                if (it != by_number.end()) p = it->second;
            }
            // The func part must lie in 1..parts.size() of the part's type: a type with 4 func
            // parts accepts 1 to 4, and 0 or 5 are logged and skipped.
            if (!p || !p->type || q.part < 1 || static_cast<size_t>(q.part) > p->type->parts.size()) {
                drc_log("TVK001 Missing internal func. part.");
                continue;
            }
            // A func part placed twice keeps the last placement read.
            DrcPlacement& placement = pages_of(p)->parts[static_cast<size_t>(q.part - 1)];
            placement.placed = true;
            placement.page = page.name;
            placement.grid_x = q.grid_x;
            placement.grid_y = q.grid_y;
            placement.orientation = q.orientation;
            placement.flags = q.flags;
        }
    }
}

// ---- ".par": the pin codes of a type ---------------------------------------------------------

// Reads a block of pin codes from the record at `at` (whose first field is the marker) on and
// sets the output kinds of the type's pins. False, and nothing set, when the block does not
// read.
bool read_pin_codes(DlibComponentType* t, const LibRecords& records, int32_t at) {
    // The decoder runs from the marker's record to the end of the entry, so the block may continue
    // over later records. The first field read is the marker itself.
    LibDecoder d;
    dec_init(d, records, at, static_cast<int32_t>(records.size()));
    std::string field;
    int32_t count;
    if (!dec_string(d, field) || !dec_count(d, count, 100000)) return false;
    // All pairs are read before any pin is changed, so a block that breaks off midway sets
    // nothing. For "N>BLO//DEF// 2 5 1 -3 2", pin 5 gets kind '1' and pin -3 gets '2'.
    std::vector<std::pair<int32_t, std::string>> codes;
    for (int32_t i = 0; i < count; ++i) {
        int32_t number;
        std::string code;
        if (!dec_int(d, number) || !dec_string(d, code) || code.size() != 1) return false;
        codes.emplace_back(number, code);
    }
    // Every pin with the number gets the code, and a number that no pin has is passed over.
    for (const auto& [number, code] : codes)
        for (LibPinRecord& pin : t->pin_entry.pins)
            if (pin.number == number) pin.texts[3] = code;
    return true;
}

// Parameter-reader hook: types without a library, or with an empty or "#" key, have no parameters
// to read.
void read_parameters(DesignNetlist& net, DlibComponentType* t, const std::string&) {
    const LibKeyRecord& key = t->entry.keys[LIB_PAR];
    LibraryFiles* library = t->library;
    if (!library || key.key.empty() || key.key == "#") return;
    const char* file = library->file_names[LIB_PAR].c_str();
    if (!dlib_open_library_file(net, library, LIB_PAR)) {
        drc_log(text_format("TVK024 Can't find any match for %s in library file %s", t->name.c_str(), file).c_str());
        return;
    }
    const LibImage& image = *library->images[LIB_PAR];
    LibDecoder probe;
    // The record stored with the key is tried first. The index is searched only when that record
    // is missing or does not decode as the key's entry.
    int32_t record = key.record;
    if (record <= 0 || !lib_entry_decoder(image, record, key.key, probe)) {
        record = lib_index_find(image, *library->indexes[LIB_PAR], key.key);
        if (record <= 0) {
            drc_log(text_format("TVK019 WARNING, can't find any match for %s in library file %s", t->name.c_str(),
                                file)
                        .c_str());
            return;
        }
        if (!lib_entry_decoder(image, record, key.key, probe)) {
            drc_log(text_format("TVK023 Bad index for %s in library file %s", t->name.c_str(), file).c_str());
            return;
        }
    }
    LibRecords records = lib_entry_records(image, record);
    // Record 0 is skipped. Each later record is decoded on its own just to test its first field.
    for (size_t i = 1; i < records.size(); ++i) {
        LibDecoder d;
        dec_init(d, records, static_cast<int32_t>(i), static_cast<int32_t>(i + 1));
        std::string first;
        if (!dec_string(d, first) || first != PIN_CODE_BLOCK) continue;
        if (!read_pin_codes(t, records, static_cast<int32_t>(i)))
            drc_log(text_format("TVK805 Bad pin codes for %s in library file %s", t->name.c_str(), file).c_str());
        // Only the first block is used, whether it read or not.
        return;
    }
}

}  // namespace

DrcState& drc_state() { return g_state; }

// The console streams outlive the reset because they are saved and restored around it. The netlist
// goes before the pages are cleared, since its parts point into them.
void drc_reset() {
    dlib_free_netlist(g_state.net);
    BufferedFile* in = g_state.in;
    BufferedFile* out = g_state.out;
    g_state.pages.clear();
    g_state.design = DrcDesign{};
    g_state.start = TxdProgramStart{};
    g_state.in = in;
    g_state.out = out;
}

void drc_log(const char* message) { elog_write(message); }

// A new load starts from an empty netlist, pages and design. The hooks are set before
// dlib_load_design runs because they are called during the load.
int drc_load_design(const char* name) {
    DrcState& s = g_state;
    dlib_free_netlist(s.net);
    s.pages.clear();
    s.design = DrcDesign{};
    DesignNetlist& net = s.net;
    net.style = DLIB_CHECKER;
    net.seventh = ".dim";
    net.show = show_on_console;
    net.report = drc_log;
    net.parameter_reader = read_parameters;
    net.level_reader = read_level_pages;
    net.keep_part = keep_part;
    if (!dlib_load_design(name, net)) return DRC_FAILED;
    // The design's name is set only for a library that loaded.
    s.design.name = name;
    return DRC_OK;
}

// Reads only the loader's current level, which is expected to be the flattened root. Pin
// definitions point into the types of the loaded netlist, so the design is usable only until the
// netlist is freed.
void drc_flatten_design() {
    DrcState& s = g_state;
    DrcDesign& design = s.design;
    design.components.clear();
    design.signals.clear();
    const DlibLevel* level = s.net.current_level;
    if (!level) return;
    // Deque elements keep their addresses, so &c and the DrcPin component pointers stay valid as
    // later components are added.
    std::unordered_map<const DlibPart*, DrcComponent*> components;
    ring_for_each<DlibPart>(level->parts, [&](DlibPart* p) {
        design.components.emplace_back();
        DrcComponent& c = design.components.back();
        c.kind = DRC_KIND_COMPONENT;
        c.identity = p->label;
        c.type = p->type;
        const DrcPartPages* pages = static_cast<const DrcPartPages*>(p->client);
        for (const DlibFuncPart& f : p->type->parts) {
            DrcFuncPart part;
            part.number = f.number;
            part.placement = nullptr;
            size_t k = static_cast<size_t>(f.number - 1);
            // A func part that no page placed keeps a null placement.
            if (pages && k < pages->parts.size() && pages->parts[k].placed) part.placement = &pages->parts[k];
            for (int32_t index : f.pins)
                part.pins.push_back(DrcPin{&c, f.number, &p->type->pin_entry.pins[static_cast<size_t>(index)], index,
                                           nullptr});
            c.parts.push_back(std::move(part));
        }
        components[p] = &c;
    });
    // &signal stays valid for the same deque reason. Pin addresses are taken only here, after
    // every component's func parts are in place.
    ring_for_each<DlibSignal>(level->signals, [&](DlibSignal* g) {
        design.signals.emplace_back();
        DrcSignal& signal = design.signals.back();
        signal.name = g->name;
        signal.flags = g->flags;
        ring_for_each<DlibConnection>(g->connections, [&](DlibConnection* k) {
            // A connection is skipped when its part is not on this level or its func part is out
            // of range. It goes to the first pin whose definition index matches.
            auto it = components.find(k->part);
            if (it == components.end()) return;
            DrcComponent* c = it->second;
            if (k->func_part < 1 || static_cast<size_t>(k->func_part) > c->parts.size()) return;
            for (DrcPin& pin : c->parts[static_cast<size_t>(k->func_part - 1)].pins) {
                if (pin.index != k->pin) continue;
                pin.signal = &signal;
                signal.connections.push_back(&pin);
                break;
            }
        });
    });
}

void drc_close_library(LibraryFiles* library) { dlib_close_library_files(g_state.net, library); }

// ---- Pin data --------------------------------------------------------------------------------

bool drc_current(const std::string& text, float* amperes) {
    // "#0.5" is unspecified. isfinite rejects texts that scan to infinity or NaN, such as "inf",
    // while "0.016" gives 0.016 amperes.
    if (text.empty() || text[0] == '#') return false;
    float value;
    if (std::sscanf(text.c_str(), "%f", &value) != 1 || !std::isfinite(value)) return false;
    *amperes = value;
    return true;
}

bool drc_power(const std::string& text, int64_t* milliwatts) {
    const char* s = text.c_str();
    char* end = nullptr;
    // Base 10, like "%d": "350mW" gives 350, while "#" and an empty text read no digits and leave
    // the power unspecified. Values outside the 32-bit range are refused too.
    long long value = std::strtoll(s, &end, 10);
    // "%d" reads a leading number; what follows it is not looked at.
    if (end == s || value < INT32_MIN || value > INT32_MAX) return false;
    *milliwatts = value;
    return true;
}

const char* drc_output_kind_name(char kind) {
    switch (kind) {
        case '0': return "Totem Pole.";
        case '1': return "Open Collector.";
        case '2': return "3-State.";
        case '3': return "Open Emitter.";
        case '#': return "Unspecified.";
        default: return "unknown.";
    }
}

// "EDGE" matches as a prefix, so "EDGECONN" is passive; comparing a shorter name gives unequal.
bool drc_passive(const DlibComponentType* type) {
    if (!type) return false;
    const std::string& special = type->entry.special;
    return special == "RESISTOR" || special == "CAPACITOR" || special.compare(0, 4, "EDGE") == 0;
}
