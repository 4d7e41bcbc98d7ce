// Reading a component type: its ".lib" entry by name or alias, the func parts of its pins.
#include "schematic/library/libtype.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool decode_at(const LibImage& lib, int32_t record, const std::string& key, LibTypeEntry& out) {
    LibDecoder d;
    return lib_entry_decoder(lib, record, key, d) && lib_decode_type(d, out);
}

// The key of the entry that begins at record (the text after '%' up to the first blank).
std::string entry_key(const std::string& first) {
    size_t end = first.find(' ');
    return first.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

}  // namespace

int32_t lib_find_type_entry(const LibImage& lib, const std::string& name, bool* alias, LibTypeEntry* entry) {
    if (alias) *alias = false;
    LibTypeEntry found;
    int32_t record = lib_find_entry(lib, name);
    if (record > 0 && decode_at(lib, record, name, found)) {
        if (entry) *entry = found;
        return record;
    }
    LibFileHead head;
    if (!lib_read_head(lib, head)) return 0;
    // An alias has no entry of its own: the entries are searched for one that lists it.
    for (int32_t r = head.last_index + 1; r < head.end_record; ++r) {
        const std::string& first = lib.records[static_cast<size_t>(r - 1)];
        if (first[0] != '%') continue;
        std::string key = entry_key(first);
        if (key.empty() || !decode_at(lib, r, key, found)) continue;
        if (std::find(found.aliases.begin(), found.aliases.end(), name) == found.aliases.end()) continue;
        if (alias) *alias = true;
        if (entry) *entry = found;
        return r;
    }
    return 0;
}

std::vector<std::vector<int32_t>> lib_func_part_pins(const LibPinTypeEntry& entry) {
    const std::vector<LibPartCounts>& counts = entry.parts;
    int64_t negatives = 0;
    for (const LibPartCounts& c : counts) negatives += std::abs(static_cast<int64_t>(c.negative));
    int64_t total = static_cast<int64_t>(entry.pins.size());
    int64_t neg_at = 0, pos_at = negatives;
    std::vector<std::vector<int32_t>> parts(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        for (int64_t k = 0; k < std::abs(static_cast<int64_t>(counts[i].negative)); ++k, ++neg_at)
            if (neg_at < total && neg_at < negatives) parts[i].push_back(static_cast<int32_t>(neg_at));
        for (int64_t k = 0; k < std::abs(static_cast<int64_t>(counts[i].positive)); ++k, ++pos_at)
            if (pos_at < total) parts[i].push_back(static_cast<int32_t>(pos_at));
    }
    return parts;
}
