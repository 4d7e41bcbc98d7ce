// Archive files: the input is a design's archive, read as the archive program reads it
// (its layout, every version found by id, every stored file restored). A restored file,
// stored again and restored, must give the same bytes (text files as text, packed files
// packed; a file of fixed records is stored at the archive's own record width and is
// left out of that check).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "utilities/archive/arcformat.h"

namespace {

// The bytes that records (a header and its content) restore to; false when they do not.
bool restore_records(const std::vector<std::string>& records, std::string& bytes) {
    Archive a;
    a.records = records;
    ArcStoredFile f;
    if (records.empty() || !arc_parse_header(records[0], f.header, nullptr)) return false;
    f.first = 1;
    f.end = static_cast<int32_t>(records.size());
    return arc_restore_bytes(a, f, bytes, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("design.arc", data, size);
    Archive a;
    std::string error;
    if (arc_load("design.arc", a, &error) != ARC_LOADED) return 0;
    for (const ArcDirectoryRecord& d : a.directory) arc_find_version(a, d.id);
    for (const ArcVersion& v : a.versions) {
        arc_find_directory(a, v.id);
        for (const ArcStoredFile& f : v.files) {
            std::string bytes;
            if (!arc_restore_bytes(a, f, bytes, &error)) continue;
            if (f.header.type == ARC_DIRECT) continue;
            std::vector<std::string> records;
            // Stored anew the header names the full record width, which a long name may not
            // leave room for: such a file is refused, not changed.
            if (!arc_store_records(f.header.name, f.header.type, bytes, records)) continue;
            std::string again;
            if (!restore_records(records, again) || again != bytes) std::abort();
        }
    }
    return 0;
}
