// Whole-file images of design library files, their heads, lookup and writing.
#include "schematic/library/libfiles.h"

#include <algorithm>
#include <cstdio>

#include "base/elog.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"

// Writes the message only when the caller passed a place for it; every public function here
// defaults error to nullptr.
static void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Sets the name and clears the records before any check, so a caller sees an empty image after a 0
// or -1 result. 0 means the file is absent and -1 means it is unreadable or malformed.
int lib_load_image(const char* name, LibImage& image, std::string* error) {
    image.name = name;
    image.records.clear();
    if (!plat_exists(name)) {
        set_error(error, std::string(name) + " not found");
        return 0;
    }
    std::string bytes;
    if (plat_read_file(name, bytes) != 0) {
        set_error(error, std::string("can't read ") + name);
        return -1;
    }
    // A line longer than 80 columns is accepted only when everything past column 80 is blank; it
    // is cut to 80. Every line is then padded to 80, so a 60-character line gains 20 blanks. Later
    // code can read any column up to 80, and column 1 of every record, without a length check.
    for (std::string& line : text_split_lines(bytes)) {
        if (line.size() > static_cast<size_t>(LIB_RECORD_LENGTH)) {
            if (line.find_first_not_of(' ', LIB_RECORD_LENGTH) != std::string::npos) {
                char where[32];
                // The number reported is the 1-based number of the offending line, because
                // records.size() counts only the lines already kept.
                std::snprintf(where, sizeof where, "%zu", image.records.size() + 1);
                set_error(error, std::string(name) + ": record " + where + " is longer than 80");
                image.records.clear();
                return -1;
            }
            line.resize(LIB_RECORD_LENGTH);
        }
        line.resize(LIB_RECORD_LENGTH, ' ');
        image.records.push_back(line);
    }
    return 1;
}

// Compares bytes as signed char, so bytes 128..255 sort before every ASCII character. When one key
// is a prefix of the other, the shorter sorts first: "AB" against "ABC" gives -1. lib_build_file
// sorts with this order and lib_find_entry searches with it, so the two must stay the same.
int lib_key_compare(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        signed char x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool lib_read_head(const LibImage& image, LibFileHead& head, std::string* error) {
    // Resets the head so that a failure leaves no index from an earlier call.
    head = LibFileHead{};
    if (image.records.empty()) {
        set_error(error, image.name + ": empty file");
        return false;
    }
    // Only the first four characters are checked. Without "LAST" the count record is record 1 and
    // the index starts at record 2.
    head.has_stamp = image.records[0].compare(0, 4, "LAST") == 0;
    int32_t count_record = head.has_stamp ? 2 : 1;
    if (head.has_stamp) {
        head.stamp = image.records[0];
        while (!head.stamp.empty() && head.stamp.back() == ' ') head.stamp.pop_back();
    }
    head.first_index = count_record + 1;
    int32_t total = static_cast<int32_t>(image.records.size());
    if (count_record > total) {
        set_error(error, image.name + ": no count record");
        return false;
    }
    LibDecoder d;
    // Limits the decoder to the count record alone (0-based range count_record-1 .. count_record),
    // so a number from the next record cannot be taken by mistake.
    dec_init(d, image.records, count_record - 1, count_record);
    if (!dec_int(d, head.last_index) || !dec_int(d, head.end_record) || !dec_at_end(d)) {
        set_error(error, image.name + ": bad count record");
        return false;
    }
    // last_index equal to count_record means an empty index. The "%&" record must lie after the
    // index and inside the file.
    if (head.last_index < count_record || head.last_index > total ||
        head.end_record <= head.last_index || head.end_record > total) {
        set_error(error, image.name + ": count record out of range");
        return false;
    }
    for (int32_t r = head.first_index; r <= head.last_index; ++r) {
        LibIndexEntry e;
        dec_init(d, image.records, r - 1, r);
        // A third number is read only when more text remains, and then it must parse. Nothing may
        // follow it. This accepts both the two-field records and the ".par" records.
        if (!dec_string(d, e.key) || !dec_int(d, e.record) ||
            (!dec_at_end(d) && !dec_int(d, e.amp)) || !dec_at_end(d)) {
            set_error(error, image.name + ": bad index record " + std::to_string(r));
            return false;
        }
        head.index.push_back(e);
    }
    return true;
}

static void report_bad_index(const LibImage& image) {
    elog_write(("TVK???  Bad index table in file " + image.name + "\n").c_str());
}

// The record of an index entry, or 0 (logged) when it does not lie in the data.
static int32_t checked_record(const LibImage& image, const LibFileHead& head, const LibIndexEntry& e,
                              int32_t* amp) {
    // Accepts records after the index up to and including the "%&" record. amp is written only
    // when the record is accepted.
    if (e.record > head.end_record || e.record <= head.last_index) {
        report_bad_index(image);
        return 0;
    }
    if (amp) *amp = e.amp;
    return e.record;
}

// Parses the whole head on every call; lib_index_load avoids repeating this for many lookups. The
// binary search assumes the index is sorted by lib_key_compare, so in an unsorted index a present
// key can be missed. An absent key returns 0 without a log entry.
int32_t lib_find_entry(const LibImage& image, const std::string& key, int32_t* amp) {
    LibFileHead head;
    if (!lib_read_head(image, head)) {
        report_bad_index(image);
        return 0;
    }
    size_t lo = 0, hi = head.index.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = lib_key_compare(head.index[mid].key, key);
        if (c == 0) return checked_record(image, head, head.index[mid], amp);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// Clears the slots first so that a reload does not keep keys from an older image. On failure
// table.ok stays false, so lib_index_find logs a bad index instead of searching.
bool lib_index_load(const LibImage& image, LibIndexTable& table, std::string* error) {
    table.slots.clear();
    table.ok = lib_read_head(image, table.head, error);
    if (!table.ok) return false;
    // The first of equal keys is the one kept, as a lookup meets it first in a sorted index.
    for (size_t i = 0; i < table.head.index.size(); ++i) table.slots.emplace(table.head.index[i].key, i);
    return true;
}

int32_t lib_index_find(const LibImage& image, const LibIndexTable& table, const std::string& key,
                       int32_t* amp) {
    if (!table.ok) {
        report_bad_index(image);
        return 0;
    }
    // The hash lookup replaces the binary search, but the record found is still range-checked
    // through checked_record.
    auto it = table.slots.find(key);
    if (it == table.slots.end()) return 0;
    return checked_record(image, table.head, table.head.index[it->second], amp);
}

// The key must follow the '%' and be followed by a blank or the end of the record. Key "AB"
// matches "%AB 12" but not "%ABC". When the record is too short, compare returns a difference, so
// no read goes past the record.
static bool key_matches(const std::string& record, const std::string& key) {
    if (record.empty() || record[0] != '%') return false;
    if (record.compare(1, key.size(), key) != 0) return false;
    size_t after = 1 + key.size();
    return after >= record.size() || record[after] == ' ';
}

bool lib_entry_decoder(const LibImage& image, int32_t record, const std::string& key,
                       LibDecoder& d, std::string* rest) {
    int32_t total = static_cast<int32_t>(image.records.size());
    // record is 1-based. The data begin at 0-based index record, which is the record after the
    // first one.
    if (record < 1 || record > total || key.empty()) return false;
    const std::string& first = image.records[record - 1];
    if (!key_matches(first, key)) return false;
    if (rest) {
        size_t p = first.find_first_not_of(' ', 1 + key.size());
        *rest = p == std::string::npos ? std::string() : first.substr(p);
        while (!rest->empty() && rest->back() == ' ') rest->pop_back();
    }
    int32_t end = record;   // 0-based index behind the data
    while (end < total && image.records[end][0] != '%') ++end;
    dec_init(d, image.records, record, end);
    return true;
}

LibRecords lib_entry_records(const LibImage& image, int32_t record) {
    LibRecords out;
    int32_t total = static_cast<int32_t>(image.records.size());
    // Uses the same span as lib_entry_decoder, but keeps the first record. Nothing checks the key
    // here.
    if (record < 1 || record > total || image.records[record - 1][0] != '%') return out;
    out.push_back(image.records[record - 1]);
    for (int32_t r = record; r < total && image.records[r][0] != '%'; ++r)
        out.push_back(image.records[r]);
    return out;
}

std::string lib_entry_first_record(const std::string& key, const std::string& rest) {
    // An empty rest gives "%" and the key with no trailing blank.
    return rest.empty() ? "%" + key : "%" + key + " " + rest;
}

LibBuiltEntry lib_encoded_entry(const std::string& key, const std::string& rest, LibEncoder& e) {
    LibBuiltEntry b;
    b.key = key;
    b.records.push_back(lib_entry_first_record(key, rest));
    // enc_finish closes the encoder's open record, so a field still being filled is not lost.
    for (const std::string& r : enc_finish(e)) b.records.push_back(r);
    return b;
}

bool lib_build_file(const LibFileBuilder& b, const std::string& stamp, LibImage& image,
                    std::vector<int32_t>* starts, std::string* error) {
    int32_t n = static_cast<int32_t>(b.entries.size());
    std::vector<int32_t> begin(n);
    std::vector<size_t> order(n);
    // Record 1 is the stamp, record 2 the count and records 3..n+2 the index, so the first entry
    // begins at n+3. For two entries of 4 and 2 records: begin is 5 and 9, and next ends as 11,
    // the number of the "%&" record.
    int32_t next = n + 3;
    for (int32_t i = 0; i < n; ++i) {
        if (!lib_field_ok(b.entries[i].key)) {
            set_error(error, "bad key \"" + b.entries[i].key + "\"");
            return false;
        }
        begin[i] = next;
        next += static_cast<int32_t>(b.entries[i].records.size());
        order[i] = i;
    }
    // A stable sort is used, and equal keys end up adjacent, so the check that follows finds any
    // duplicate by comparing neighbours.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return lib_key_compare(b.entries[x].key, b.entries[y].key) < 0;
    });
    for (int32_t i = 1; i < n; ++i)
        if (b.entries[order[i - 1]].key == b.entries[order[i]].key) {
            set_error(error, "key \"" + b.entries[order[i]].key + "\" twice");
            return false;
        }
    int32_t end_record = next;
    image.records.clear();
    LibEncoder e;
    enc_record(e, stamp);
    // n+2 is the number of the last index record.
    enc_int(e, n + 2);
    enc_int(e, end_record);
    enc_end_record(e);
    for (size_t i : order) {
        std::string line = b.entries[i].key + " " + std::to_string(begin[i]);
        if (b.with_amp) {
            // amp is 0-based within its entry, so an entry beginning at 5 with amp 3 gives record
            // 8. amp -1 gives 0, the mark for none.
            int32_t amp = b.entries[i].amp >= 0 ? begin[i] + b.entries[i].amp : 0;
            line += " " + std::to_string(amp);
        }
        // A cut index record loses its record number.
        if (line.size() > static_cast<size_t>(LIB_RECORD_LENGTH)) {
            set_error(error, "key \"" + b.entries[i].key + "\" too long for the index");
            return false;
        }
        enc_record(e, line);
    }
    // Only the records are replaced; image.name is left as the caller set it.
    image.records = std::move(enc_finish(e));
    for (const LibBuiltEntry& entry : b.entries)
        for (const std::string& r : entry.records) {
            // Entry records are cut and padded to 80 here because LibBuiltEntry records may have
            // any length.
            std::string rec = r.substr(0, LIB_RECORD_LENGTH);
            rec.resize(LIB_RECORD_LENGTH, ' ');
            image.records.push_back(rec);
        }
    std::string last = "%&";
    last.resize(LIB_RECORD_LENGTH, ' ');
    image.records.push_back(last);
    if (starts) *starts = begin;
    return true;
}

std::string lib_image_bytes(const LibImage& image) {
    std::string bytes;
    // Each record takes 80 characters plus CR LF, and CR LF follows the last record too.
    bytes.reserve(image.records.size() * (LIB_RECORD_LENGTH + 2));
    for (const std::string& r : image.records) {
        std::string rec = r.substr(0, LIB_RECORD_LENGTH);
        rec.resize(LIB_RECORD_LENGTH, ' ');
        bytes += rec;
        bytes += "\r\n";
    }
    return bytes;
}

int lib_write_image(const char* name, const LibImage& image, std::string* error) {
    std::string bytes = lib_image_bytes(image);
    int h = plat_open(name, PLAT_WRITE | PLAT_TRUNCATE);
    if (h < 0) {
        set_error(error, std::string("can't open ") + name);
        return 0;
    }
    // sync and close run even after a short write, so the handle is closed on every path once it
    // is open. Any of the three results failing gives 0.
    long written = bytes.empty() ? 0 : plat_write(h, bytes.data(), bytes.size());
    int sync = plat_sync(h);
    int closed = plat_close(h);
    if (written != static_cast<long>(bytes.size()) || sync != 0 || closed != 0) {
        set_error(error, std::string("can't write ") + name);
        return 0;
    }
    return 1;
}

std::string lib_file_name(const std::string& base, int k) {
    // The whole name is lower-cased, the base included.
    return ascii_lower_copy(base + lib_extensions[k]);
}

std::string lib_make_temp_base(const char* instance, unsigned needed,
                               std::string created[LIB_FILES]) {
    for (int k = 0; k < LIB_FILES; ++k) created[k].clear();
    // A null or empty instance uses "1".
    std::string inst = instance && *instance ? instance : "1";
    for (int n = 1; n <= 999; ++n) {
        std::string base = "~sch" + inst + "_" + std::to_string(n);
        bool free = true;
        // A base is skipped when any of the nine files exists, even one that needed does not ask
        // for.
        for (int k = 0; k < LIB_FILES && free; ++k)
            if (plat_exists(lib_file_name(base, k).c_str())) free = false;
        if (!free) continue;
        bool ok = true;
        for (int k = 0; k < LIB_FILES && ok; ++k) {
            // needed 0x30, for example, creates only file 4 (".mac") and file 5 (".sch"); the
            // files are created empty and closed.
            if (!(needed & (1u << k))) continue;
            std::string name = lib_file_name(base, k);
            // Exclusive creation fails when the name appeared after the existence check. The files
            // made in this round are then removed and the next n is tried.
            int h = plat_open(name.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_EXCLUSIVE);
            if (h < 0) {
                ok = false;
                break;
            }
            plat_close(h);
            created[k] = name;
        }
        if (ok) return base;
        // Someone took one of the names meanwhile: give back only what was made here.
        for (int k = 0; k < LIB_FILES; ++k)
            if (!created[k].empty()) {
                plat_remove(created[k].c_str());
                created[k].clear();
            }
    }
    return std::string();
}
