// Pin names of the result's components from the design's pin and library files.
#include "simulation/simresult/respins.h"

#include <map>

#include "base/mem.h"
#include "base/text.h"
#include "schematic/library/libfiles.h"
#include "simulation/common/netnames.h"
#include "simulation/simresult/resdialog.h"

namespace {

// A library file's records together with its index, loaded as one.
struct LibraryFile {
    LibImage image;
    LibIndexTable index;
};

enum Opened { OPENED, CANT_OPEN, FOREIGN };

// Loads a design-library file whose first record must be the "LAST ACCESS:" stamp.
Opened open_library_file(const std::string& name, LibraryFile& f) {
    // When loading fails, a file whose first record lacks the stamp prefix is reported as foreign;
    // otherwise TVK312 is logged.
    if (lib_load_image(name.c_str(), f.image) != 1 || !lib_index_load(f.image, f.index)) {
        if (!f.image.records.empty() && f.image.records[0].compare(0, 12, "LAST ACCESS:") != 0) return FOREIGN;
        res_logf("TVK312 Can't open %s.", name.c_str());
        return CANT_OPEN;
    }
    // A file that loads is still foreign when its index has no stamp or its first record lacks the
    // prefix.
    if (!f.index.head.has_stamp || f.image.records[0].compare(0, 12, "LAST ACCESS:") != 0) return FOREIGN;
    return OPENED;
}

// Reads pin names by key from the design's pin file and caches each result in types, so components
// of the same type share one record.
struct PinReader {
    ResultNetwork& net;
    LibraryFile pin;
    std::map<std::string, ResPinNames*> types;

    // The pin names of a key, read once; null (TVK311 given) when the key has no entry.
    ResPinNames* names_of(const std::string& key) {
        auto it = types.find(key);
        if (it != types.end()) return it->second;
        LibDecoder d;
        LibPinTypeEntry entry;
        int32_t record = lib_index_find(pin.image, pin.index, key);
        // A key that is missing from the index, or whose entry does not decode, logs TVK311.
        if (record <= 0 || !lib_entry_decoder(pin.image, record, key, d) || !lib_decode_pins(d, entry)) {
            res_log("TVK311 PIN-key mismatch in design library.");
            return nullptr;
        }
        auto* names = mem_new<ResPinNames>();
        if (!names) {
            res_show("\nNot enough memory for the pin names\n");
            return nullptr;
        }
        // The record goes into pin_types right after allocation, so resnet_free frees it even if
        // filling it stops partway.
        net.pin_types.push_back(names);
        names->key = key;
        std::vector<int32_t> numbers, values;
        for (const LibPinRecord& p : entry.pins) {
            numbers.push_back(p.number);
            values.push_back(p.value);
        }
        // sim_model_pins gives one model pin per library pin, in entry order. A 0 there means the
        // library pin gets no name.
        std::vector<int16_t> model = sim_model_pins(numbers, values);
        for (size_t k = 0; k < model.size(); ++k) {
            if (model[k] == 0) continue;
            std::vector<std::string>& side = model[k] < 0 ? names->loads : names->drivers;
            // For example, model pin -3 fills loads[2] and grows the list to three entries. The
            // name stored is the pin's first text.
            size_t slot = static_cast<size_t>(model[k] < 0 ? -model[k] : model[k]) - 1;
            if (side.size() <= slot) side.resize(slot + 1);
            side[slot] = entry.pins[k].texts[0];
        }
        types[key] = names;
        return names;
    }
};

}  // namespace

// Uses the xr that resnet_load kept and empties it on every return up to the end of the parameter
// references. Components without a reference are resolved afterwards through the .lib file.
ResPinsResult respins_attach(const char* design, ResultNetwork& net, XrParsed* xr) {
    std::string xr_name = text_format("%s.xr", design);
    auto refuse = [&](ResPinsResult r) {
        *xr = XrParsed{};
        return r;
    };
    // The parameter references are looked for past whatever follows the pin connections.
    if (xr_heading_missing(*xr, XR_AT_SYSTEM)) {
        res_logf("TVK313 No parameter references in %s", xr_name.c_str());
        return refuse(RESPINS_REFUSED);
    }
    PinReader reader{net, {}, {}};
    switch (open_library_file(text_format("%s.pin", design), reader.pin)) {
    case OPENED: break;
    case CANT_OPEN: return refuse(RESPINS_REFUSED);
    case FOREIGN:
        res_show("This is not a TALVEK3 network, can't read it.\n");
        return refuse(RESPINS_FOREIGN_LIBRARY);
    }
    ResXrReader r{xr, xr_name};
    const std::vector<XrGroup>& system = xr->network.system;
    int32_t entries = 0;
    // The number of references cannot exceed the number of components.
    if (!r.integer(&entries, 0, net.components, "count of parameter references", {XR_AT_SYSTEM, 0, 0},
                   xr->entries[0])) {
        return refuse(RESPINS_REFUSED);
    }
    for (int32_t k = 0; k < entries; ++k) {
        size_t at = static_cast<size_t>(k) + 1;
        // Reference k is record k + 1 of the system heading, because record 0 holds the count; it
        // is group k of the codec's list.
        const XrGroup& g = system[at - 1];
        std::string key;
        int32_t used = 0;
        if (!r.word(&key, "parameter key", {XR_AT_SYSTEM, at, 0}, g.key) ||
            !r.integer(&used, 0, net.components, "usage count", {XR_AT_SYSTEM, at, 1}, g.usage)) {
            return refuse(RESPINS_REFUSED);
        }
        ResPinNames* names = reader.names_of(key);
        if (!names) return refuse(RESPINS_REFUSED);
        // Fields 2 onward list the components of the key. Each must lie within 1 .. C, and a
        // component that is listed again takes the later key's names.
        for (int32_t u = 0; u < used; ++u) {
            size_t field = 2 + static_cast<size_t>(u);
            int32_t component = 0;
            // A field beyond the group's list is read as 0, which lies outside 1 .. C.
            int64_t read = static_cast<size_t>(u) < g.components.size() ? g.components[static_cast<size_t>(u)] : 0;
            if (!r.integer(&component, 1, net.components, "component number", {XR_AT_SYSTEM, at, field}, read)) {
                return refuse(RESPINS_REFUSED);
            }
            net.component[static_cast<size_t>(component)]->names = names;
        }
    }
    *xr = XrParsed{};
    // The components the references left out: by type name through the design's ".lib".
    LibraryFile lib;
    // The .lib file is opened only once a component still lacks names, and at most once.
    bool lib_open = false;
    for (int32_t k = 1; k <= net.components; ++k) {
        ResComponent& c = *net.component[static_cast<size_t>(k)];
        if (c.names) continue;
        if (!lib_open) {
            switch (open_library_file(text_format("%s.lib", design), lib)) {
            case OPENED: break;
            case CANT_OPEN: return RESPINS_REFUSED;
            case FOREIGN: res_show("This is not a TALVEK3 network, can't read it.\n"); return RESPINS_FOREIGN_LIBRARY;
            }
            lib_open = true;
        }
        LibDecoder d;
        LibTypeEntry type;
        // The component's type name is looked up, and the pin key of the type entry leads back to
        // the pin file through names_of. Types reached this way share records with the referenced
        // types.
        int32_t record = lib_index_find(lib.image, lib.index, c.type_name);
        if (record <= 0 || !lib_entry_decoder(lib.image, record, c.type_name, d) || !lib_decode_type(d, type)) {
            res_log("TVK317 LIB-key mismatch in design library.");
            return RESPINS_REFUSED;
        }
        c.names = reader.names_of(type.keys[LIB_PIN].key);
        // A pin key with no entry ends the attach; TVK311 has already been logged.
        if (!c.names) return RESPINS_REFUSED;
    }
    return RESPINS_ATTACHED;
}
