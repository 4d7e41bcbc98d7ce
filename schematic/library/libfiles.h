// Design library files: whole-file images, the head of a file (stamp, count record,
// index), keyed lookup, and the assembly and writing of a file.
//
// Layout of every file (records numbered from 1, 80 columns, CR LF, padded):
//   1               "LAST ACCESS: " date-time, a blank, the writing program's banner
//   2               count record: the number of the last index record (entries + 2) and
//                   the number of the "%&" record
//   3 .. entries+2  index, sorted by key: key, a blank, the record where the entry begins
//                   (".par": a blank and the record of the entry's '&' record, 0 for none)
//   entries+3 ..    the entries, each beginning with a record "%" key
//   last            "%&"
// A file without the "LAST ACCESS: " record is read with its count record first.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "schematic/library/libcodec.h"

// A file as a list of records (record n is records[n - 1]), each padded to 80 columns.
struct LibImage {
    std::string name;
    LibRecords records;
};

struct LibIndexEntry {
    std::string key;
    int32_t record = 0;
    int32_t amp = 0;   // ".par": the entry's '&' record (0: none)
    bool operator==(const LibIndexEntry&) const = default;
};

struct LibFileHead {
    bool has_stamp = false;       // record 1 begins "LAST"
    std::string stamp;            // record 1 as written (trailing blanks trimmed)
    int32_t last_index = 0;       // number of the last index record
    int32_t end_record = 0;       // number of the "%&" record
    int32_t first_index = 0;      // 3, or 2 without the stamp
    std::vector<LibIndexEntry> index;
};

// Reads a whole file; lines may end in CR LF, LF or CR. 1 read, 0 the file does not exist,
// -1 it cannot be read or holds a line longer than 80 columns (error says which).
int lib_load_image(const char* name, LibImage& image, std::string* error = nullptr);

// Parses record 1, the count record and the index. False (error set) when the count
// record is not two numbers, the index runs past the file, or an index record does not
// parse; entries whose record lies outside the data are kept as they are (lookups refuse
// them).
bool lib_read_head(const LibImage& image, LibFileHead& head, std::string* error = nullptr);

// Finds a key by binary search over the index records. Returns the record where its entry
// begins, or 0 when the key is absent or the index is bad; a record number above the "%&"
// record logs "TVK???  Bad index table in file %s\n" as the record-file lookup does. amp
// receives the third number of the index record when asked for.
int32_t lib_find_entry(const LibImage& image, const std::string& key, int32_t* amp = nullptr);

// A file's head kept for repeated lookups: the keys are hashed, so a reader that looks up
// many keys does not parse the index again for each.
struct LibIndexTable {
    bool ok = false;                                  // the head parsed
    LibFileHead head;
    std::unordered_map<std::string, size_t> slots;    // key -> position in head.index
};
// Parses the head of image into table. False (table.ok false, error set) as lib_read_head.
bool lib_index_load(const LibImage& image, LibIndexTable& table, std::string* error = nullptr);
// lib_find_entry through a loaded table: the same result and the same message for a bad
// index (a table that did not load counts as a bad index).
int32_t lib_index_find(const LibImage& image, const LibIndexTable& table, const std::string& key,
                       int32_t* amp = nullptr);

// Sets a decoder on the data records of the entry beginning at record: the record must
// begin with '%' followed by the key and a blank or the record end; the data run up to
// the next record beginning with '%'. rest receives the first record's text after the key
// (leading blanks removed). False when the record does not match.
bool lib_entry_decoder(const LibImage& image, int32_t record, const std::string& key,
                       LibDecoder& d, std::string* rest = nullptr);
// The records of the entry beginning at record, first record included (up to the next
// record that begins with '%'). Empty when record is outside the file or does not begin
// with '%'.
LibRecords lib_entry_records(const LibImage& image, int32_t record);

// An entry's first record: "%" key, then (when rest is not empty) a blank and rest.
std::string lib_entry_first_record(const std::string& key, const std::string& rest);

// ---- Assembly -----------------------------------------------------------------------

struct LibBuiltEntry {
    std::string key;
    LibRecords records;   // the whole entry, first record included
    int32_t amp = -1;     // 0-based record of the '&' record within the entry; -1: none
};

struct LibFileBuilder {
    std::vector<LibBuiltEntry> entries;   // in data order
    bool with_amp = false;                // ".par": index records carry the '&' record
};

// An entry made of an encoded item: its first record ("%" key, then rest) and the records of
// the encoder, which this finishes.
LibBuiltEntry lib_encoded_entry(const std::string& key, const std::string& rest, LibEncoder& e);

// Lays a file out: record 1 from stamp (the whole text, e.g. "LAST ACCESS: ..."), the
// count record, the index sorted by key (a proper prefix first, signed character order),
// the entries in the order given and "%&". starts receives the record number where each
// entry begins (in the builder's order). False when a key is no field, two keys are
// equal, or an index record (key and numbers) does not fit in 80 columns.
bool lib_build_file(const LibFileBuilder& b, const std::string& stamp, LibImage& image,
                    std::vector<int32_t>* starts = nullptr, std::string* error = nullptr);

// The bytes of a file: every record as 80 characters and CR LF.
std::string lib_image_bytes(const LibImage& image);

// Writes every record as 80 characters and CR LF to a file that must already exist and be
// empty or be owned by the caller (it is truncated). 1 on success, 0 on any failure
// (error says which); the handle is closed on every path.
int lib_write_image(const char* name, const LibImage& image, std::string* error = nullptr);

// Orders keys as the index lookup does: signed character codes, a proper prefix first.
int lib_key_compare(const std::string& a, const std::string& b);

// ---- Temporary base names -----------------------------------------------------------

// Finds a base name "~sch<instance>_<n>" (n = 1, 2, ...) for which none of the nine files
// exists, and creates the files whose flags are set in needed (bit k: file k) so that
// nobody else can take them. Fails (empty result) when no such name is found among the
// first 999. The created names are in created (file k at k, empty when not created).
std::string lib_make_temp_base(const char* instance, unsigned needed,
                               std::string created[LIB_FILES]);

// "%s%s" of a base name and the extension of file k, lower-cased.
std::string lib_file_name(const std::string& base, int k);
