// Collection of the design library files that a version stores, read through the design
// library codec.
#include "utilities/archive/arccollect.h"

#include <algorithm>
#include <utility>

#include "schematic/library/libfiles.h"

namespace {

// The type given to entries made from the parameters of every ".lib" type; they are marked when
// made, so mark_files passes them over.
const char* const ADDITIONAL_LIBFILE = "ADDITIONAL_LIBFILE";

struct CollectedFile {
    std::string name;
    bool marked = false;
};

// One component (or one additional file) whose files may be stored.
struct CollectedEntry {
    // A component's type name, or ADDITIONAL_LIBFILE for a parameter-named file.
    std::string type;
    bool marked = false;
    // "#" means the type has no special data, and mark_files skips the entry.
    std::string special_key = "#";   // the type's entry in ".spc"
    // The record where the special entry is expected; if it does not read there, the entry is
    // looked up by key.
    int32_t special_record = 0;
    // The candidates in order of parts, then values; position i is paired with special-data row i.
    std::vector<CollectedFile> files;
};

// Carries state through collect_macros, collect_types and mark_files, in that order;
// result.messages gathers every report.
struct Collector {
    std::string design;
    std::vector<CollectedEntry> entries;
    ArcCollection result;
};

// Loads a file of the design library; a missing or unreadable file is reported.
bool load(Collector& c, const char* extension, LibImage& image, LibFileHead& head) {
    std::string name = c.design + extension;
    std::string error;
    int loaded = lib_load_image(name.c_str(), image, &error);
    // A load result of 0 means the file was not found, and a negative one is a read error with the
    // codec's message.
    if (loaded == 0) {
        c.result.messages.push_back("Can't find " + name + "\n");
        return false;
    }
    if (loaded < 0 || !lib_read_head(image, head, &error)) {
        c.result.messages.push_back(error + "\n");
        return false;
    }
    return true;
}

// Calls visit(key, decoder) for every entry of the file in data order.
template <typename Visit>
void for_each_entry(Collector& c, const LibImage& image, const LibFileHead& head, Visit visit) {
    for (int32_t r = head.last_index + 1; r < head.end_record; ++r) {
        // Records are numbered from 1, hence r - 1. Records not starting with '%' continue an
        // entry, and the key runs from after '%' to the first space or the record's end.
        const std::string& record = image.records[r - 1];
        if (record[0] != '%') continue;
        std::string key = record.substr(1, record.find(' ') - 1);
        LibDecoder d;
        // An entry whose decoder can't be set up is skipped silently; only a visit that returns
        // false is reported.
        if (!lib_entry_decoder(image, r, key, d)) continue;
        if (!visit(key, d))
            c.result.messages.push_back(image.name + ": entry " + key + " does not read: " +
                                        d.error + "\n");
    }
}

// Components with parameter values: the values are the files they may name.
bool collect_macros(Collector& c) {
    LibImage image;
    LibFileHead head;
    if (!load(c, ".mac", image, head)) return false;
    for_each_entry(c, image, head, [&](const std::string&, LibDecoder& d) {
        LibMacEntry m;
        if (!lib_decode_macro(d, m)) return false;
        // Values name their component from 1, and out-of-range numbers are skipped. Only
        // components that received at least one value are kept.
        std::vector<CollectedEntry> temporary(m.components.size());
        for (size_t k = 0; k < m.components.size(); ++k) temporary[k].type = m.components[k].type_name;
        for (const LibComponentValues& v : m.values) {
            if (v.component < 1 || static_cast<size_t>(v.component) > temporary.size()) continue;
            for (const LibPartValues& p : v.parts)
                for (const std::string& value : p.values)
                    temporary[v.component - 1].files.push_back({value, false});
        }
        for (CollectedEntry& e : temporary)
            if (!e.files.empty()) c.entries.push_back(std::move(e));
        return true;
    });
    return true;
}

// The special data of each component's type, and the additional files of every type.
bool collect_types(Collector& c) {
    LibImage image;
    LibFileHead head;
    if (!load(c, ".lib", image, head)) return false;
    std::vector<CollectedEntry> known;
    for (CollectedEntry& e : c.entries) {
        int32_t record = lib_find_entry(image, e.type);
        LibDecoder d;
        LibTypeEntry t;
        // A type missing from ".lib" or failing to decode is reported and its component dropped.
        if (record == 0 || !lib_entry_decoder(image, record, e.type, d) || !lib_decode_type(d, t)) {
            c.result.messages.push_back("Can't find " + e.type + " in " + image.name + "\n");
            continue;
        }
        e.special_key = t.keys[LIB_SPC].key;
        e.special_record = t.keys[LIB_SPC].record;
        known.push_back(std::move(e));
    }
    c.entries = std::move(known);
    // Every parameter of every type whose text is not "#" becomes a marked file named design + "."
    // + text; design "board" and text "net" give "board.net".
    for_each_entry(c, image, head, [&](const std::string&, LibDecoder& d) {
        LibTypeEntry t;
        if (!lib_decode_type(d, t)) return false;
        for (const LibParameter& p : t.parameters) {
            if (p.text == "#") continue;
            CollectedEntry e;
            e.type = ADDITIONAL_LIBFILE;
            e.marked = true;
            e.files.push_back({c.design + "." + p.text, true});
            c.entries.push_back(std::move(e));
        }
        return true;
    });
    return true;
}

// Marks the values whose row of the type's special data is a file row ('F').
void mark_files(Collector& c) {
    LibImage image;
    LibFileHead head;
    if (!load(c, ".spc", image, head)) return;
    for (CollectedEntry& e : c.entries) {
        if (e.marked || e.special_key == "#") continue;
        LibDecoder d;
        // The stored record is tried first, with the key lookup used only when that fails.
        bool found = e.special_record > 0 &&
                     lib_entry_decoder(image, e.special_record, e.special_key, d);
        if (!found) {
            int32_t record = lib_find_entry(image, e.special_key);
            found = record > 0 && lib_entry_decoder(image, record, e.special_key, d);
        }
        LibSpecialEntry s;
        if (!found || !lib_decode_special(d, s)) continue;
        // Rows and files are paired by position, and the surplus on either side is ignored. An
        // entry counts as marked if any of its rows is 'F'.
        size_t rows = std::min(s.rows.size(), e.files.size());
        for (size_t i = 0; i < rows; ++i)
            if (s.rows[i].kind == 'F') {
                e.marked = true;
                e.files[i].marked = true;
            }
    }
}

}  // namespace

ArcCollection arc_collect_library_files(const std::string& design) {
    Collector c;
    c.design = design;
    // Each step runs only if the previous file loaded. Without ".spc" only the additional files
    // stay marked, and without ".lib" nothing is marked.
    if (collect_macros(c) && collect_types(c)) mark_files(c);
    // Marked files of marked entries are gathered with duplicates dropped, in first-seen order.
    for (const CollectedEntry& e : c.entries) {
        if (!e.marked) continue;
        for (const CollectedFile& f : e.files)
            if (f.marked && std::find(c.result.files.begin(), c.result.files.end(), f.name) ==
                                c.result.files.end())
                c.result.files.push_back(f.name);
    }
    return c.result;
}
