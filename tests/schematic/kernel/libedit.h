// Damaging a saved design library on purpose: entries of one file are changed through the
// codec and the file is laid out again, the ".lib" entries following the new record numbers.
#pragma once

#include <functional>
#include <string>

#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace schtest {

// Passes every entry of file k of the design library (data order) to edit with its key and
// records (first record included); edit may change them, or return false to drop the entry.
// The file is written again with its stamp; when k is not the ".lib", the ".lib" entries take
// the new record numbers of their keys in file k.
void rewrite_library_file(const std::string& design, int k,
                          const std::function<bool(const std::string& key, LibRecords& records)>& edit);

// The data records of an entry decoded into e, changed and encoded back (the first record
// kept). False when the entry does not decode.
template <class E>
bool change_entry(LibRecords& records, bool (*decode)(LibDecoder&, E&), void (*encode)(LibEncoder&, const E&),
                  const std::function<void(E&)>& change) {
    LibDecoder d;
    dec_init(d, records, 1, static_cast<int32_t>(records.size()));
    E e;
    if (!decode(d, e)) return false;
    change(e);
    LibEncoder out;
    encode(out, e);
    LibRecords data = enc_finish(out);
    std::string first = records[0];
    records.assign(1, first);
    records.insert(records.end(), data.begin(), data.end());
    return true;
}

}  // namespace schtest
