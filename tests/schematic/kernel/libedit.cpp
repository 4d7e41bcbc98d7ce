// Damaging a saved design library on purpose.
#include "libedit.h"

#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace schtest {

namespace {

std::string file_of(const std::string& design, int k) { return lib_file_name(design, k); }

// The entries of a file in data order: key and start record.
std::vector<LibIndexEntry> entries_in_order(const LibFileHead& head) {
    // A copy of the index sorted by start record, so the entries are visited and laid out again in
    // the order their data sits in the file rather than in index order.
    std::vector<LibIndexEntry> out = head.index;
    std::sort(out.begin(), out.end(), [](const LibIndexEntry& a, const LibIndexEntry& b) { return a.record < b.record; });
    return out;
}

// Lays a file out again from its entries; starts receives the new record of each key.
void rebuild(const std::string& name, int k, const LibFileHead& head, const std::vector<LibBuiltEntry>& entries,
             std::map<std::string, int32_t>* starts) {
    LibFileBuilder b;
    // Only the LIB_PAR file is built with its '&' record positions.
    b.with_amp = k == LIB_PAR;
    b.entries = entries;
    LibImage out;
    std::vector<int32_t> at;
    std::string error;
    // lib_build_file fills at with the new start record of each entry, in the order of entries, so
    // at[i] belongs to entries[i]; a failed assertion returns from this void helper at once.
    ASSERT_TRUE(lib_build_file(b, head.stamp, out, &at, &error)) << error;
    ASSERT_EQ(lib_write_image(name.c_str(), out, &error), 1) << error;
    // Keyed by entry key, so a later entry with the same key would overwrite an earlier one's
    // start.
    if (starts)
        for (size_t i = 0; i < entries.size(); ++i) (*starts)[entries[i].key] = at[i];
}

}  // namespace

void rewrite_library_file(const std::string& design, int k,
                          const std::function<bool(const std::string& key, LibRecords& records)>& edit) {
    LibImage image;
    ASSERT_EQ(lib_load_image(file_of(design, k).c_str(), image), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(image, head));
    std::vector<LibBuiltEntry> entries;
    for (const LibIndexEntry& e : entries_in_order(head)) {
        LibRecords records = lib_entry_records(image, e.record);
        // Trailing blanks are cut so edit sees the text without padding; an all-blank record
        // becomes empty, because npos + 1 wraps to 0.
        for (std::string& r : records) r.erase(r.find_last_not_of(' ') + 1);
        // A dropped entry is left out of the rebuilt file; its key keeps its old record number in
        // the ".lib".
        if (!edit(e.key, records)) continue;
        // The index of the first record after the first one that begins with '&', or -1 when there
        // is none; it is found after edit, so it follows any records edit added or removed.
        int32_t amp = -1;
        for (size_t i = 1; i < records.size(); ++i)
            if (!records[i].empty() && records[i][0] == '&' && amp < 0) amp = static_cast<int32_t>(i);
        // Padded back to the fixed record length; a record longer than that is cut to it.
        for (std::string& r : records) r.resize(LIB_RECORD_LENGTH, ' ');
        entries.push_back(LibBuiltEntry{e.key, records, amp});
    }
    std::map<std::string, int32_t> starts;
    rebuild(file_of(design, k), k, head, entries, &starts);
    // The ".lib" itself has no file to follow, which also ends the recursion below.
    if (k == LIB_LIB) return;
    rewrite_library_file(design, LIB_LIB, [&](const std::string&, LibRecords& records) {
        // An entry that does not decode is kept unchanged, and only keys present in file k's new
        // layout get a new record number.
        change_entry<LibTypeEntry>(records, lib_decode_type, lib_encode_type, [&](LibTypeEntry& t) {
            auto found = starts.find(t.keys[k].key);
            if (found != starts.end()) t.keys[k].record = found->second;
        });
        return true;
    });
}

}  // namespace schtest
