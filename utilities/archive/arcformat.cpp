// The archive file format: packed words, file headers, the layout of an archive, restoring
// a stored file's bytes and writing an archive by replacement.
#include "utilities/archive/arcformat.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "platform/files.h"

// The four texts that begin archive records. arc_parse and arc_is_mark compare record starts
// against them, and each of the three marks is MARK_LENGTH characters long.
const char* const ARC_STAMP_PREFIX = "LAST ACCESS: ";
const char* const ARC_COMMENTS_MARK = "$$$$$";
const char* const ARC_VERSION_MARK = "%%%%%";
const char* const ARC_FILE_MARK = "&&&&&";

namespace {

// Each mark is five characters long. begins compares this many characters, and a version id is
// read from this column on.
constexpr size_t MARK_LENGTH = 5;

// True when the record starts with the mark. A record shorter than the mark compares unequal, so
// it never counts as a mark.
bool begins(const std::string& record, const char* mark) {
    return record.compare(0, MARK_LENGTH, mark) == 0;
}

// Every reader below accepts a null error pointer and then only returns false.
void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Blank-separated fields of a text.
std::vector<std::string> fields_of(const std::string& text) {
    // Runs of blanks separate fields, so leading, trailing or doubled blanks never give an empty
    // field: "  A  B " gives "A" and "B".
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// An unsigned decimal of at most 18 digits.
bool read_unsigned(const std::string& text, int64_t* value) {
    // Eighteen digits stay below the largest int64_t, which has nineteen, so the loop cannot
    // overflow. An empty text, a sign or a blank is refused.
    if (text.empty() || text.size() > 18) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// Indexes are 0-based inside the parser and 1-based in messages: index 0 gives "record 1: ".
std::string at_record(int32_t index, const std::string& what) {
    return "record " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

// ---- Words and records ------------------------------------------------------------------

void arc_pack_word(uint16_t word, char out[3]) {
    // The word's top six bits come first, then two groups of five, each offset by 0x21 so that
    // every character is printable and not a blank. 0x1234 splits into 4, 17 and 20, which give
    // "%", "2" and "5".
    out[0] = static_cast<char>((word >> 10) + 0x21);
    out[1] = static_cast<char>(((word >> 5) & 0x1F) + 0x21);
    out[2] = static_cast<char>((word & 0x1F) + 0x21);
}

bool arc_unpack_word(const char* chars, uint16_t* word) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
        // Each character is shifted back by 0x21 and must fit its place: at most 0x3F for the six
        // high bits and 0x1F for each five-bit group. Every accepted triple therefore gives a word
        // in 0 .. 0xFFFF.
        c[i] = static_cast<unsigned char>(chars[i]) - 0x21;
        if (c[i] < 0 || c[i] > (i == 0 ? 0x3F : 0x1F)) return false;
    }
    *word = static_cast<uint16_t>((c[0] << 10) | (c[1] << 5) | c[2]);
    return true;
}

std::vector<std::string> arc_pack_bytes(const std::string& bytes) {
    std::vector<std::string> records;
    // Bytes are paired into words, rounding up: 5 bytes give 3 words, and the last word holds byte
    // 4 with a zero high byte. An empty file gives no records.
    size_t words = (bytes.size() + 1) / 2;
    for (size_t first = 0; first < words; first += ARC_WORDS_PER_RECORD) {
        // A full record holds 25 words, so 60 bytes (30 words) become one record of 25 words and
        // one of 5.
        size_t count = std::min<size_t>(ARC_WORDS_PER_RECORD, words - first);
        char head[4];
        // The count is right-aligned in two columns and followed by a blank, e.g. " 5 ". A 25-word
        // record is then 3 + 75 = 78 columns.
        std::snprintf(head, sizeof head, "%2zu ", count);
        std::string record = head;
        for (size_t w = first; w < first + count; ++w) {
            unsigned low = static_cast<unsigned char>(bytes[2 * w]);
            // The first byte of each pair becomes the low byte, the same order in which
            // arc_unpack_record appends them.
            unsigned high = 2 * w + 1 < bytes.size() ? static_cast<unsigned char>(bytes[2 * w + 1]) : 0;
            char chars[3];
            arc_pack_word(static_cast<uint16_t>(low | (high << 8)), chars);
            record.append(chars, 3);
        }
        records.push_back(record);
    }
    return records;
}

bool arc_unpack_record(const std::string& record, std::string& bytes, std::string* error) {
    // The first column may be a blank, because counts under 10 are right-aligned.
    if (record.size() < 2 || (record[0] != ' ' && (record[0] < '0' || record[0] > '9')) ||
        record[1] < '0' || record[1] > '9') {
        set_error(error, "a packed record without its word count");
        return false;
    }
    // " 5" reads as 0 * 10 + 5, and "25" as 2 * 10 + 5.
    int count = (record[0] == ' ' ? 0 : record[0] - '0') * 10 + (record[1] - '0');
    if (count < 1 || count > ARC_WORDS_PER_RECORD) {
        set_error(error, "a packed record of " + std::to_string(count) + " words");
        return false;
    }
    // Trailing blanks are removed from records, but no packed character is a blank. A valid record
    // therefore keeps three columns per word after the count: 5 words need 18 columns.
    if (record.size() != 3 + 3 * static_cast<size_t>(count) || record[2] != ' ') {
        set_error(error, "a packed record whose length is not that of its word count");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        uint16_t w;
        if (!arc_unpack_word(record.data() + 3 + 3 * i, &w)) {
            set_error(error, "a character outside the packing alphabet");
            return false;
        }
        // The low byte is appended before the high byte. A file with an odd length therefore
        // unpacks with one extra zero byte, which arc_restore_bytes drops when the header gives
        // the length.
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    return true;
}

bool arc_is_mark(const std::string& record) {
    // Only the start of a record counts, so a mark further into a record is ordinary text.
    return begins(record, ARC_COMMENTS_MARK) || begins(record, ARC_VERSION_MARK) ||
           begins(record, ARC_FILE_MARK);
}

// ---- Stored files ---------------------------------------------------------------------------

std::string arc_header_record(const ArcFileHeader& h) {
    // The width is always written and the length only when it is known. Text headers therefore
    // have three fields after the mark and packed headers four.
    std::string r = std::string(ARC_FILE_MARK) + " " + h.name + " " + h.type + " " +
                    std::to_string(h.width);
    if (h.length >= 0) r += " " + std::to_string(h.length);
    return r;
}

bool arc_parse_header(const std::string& record, ArcFileHeader& h, std::string* error) {
    if (!begins(record, ARC_FILE_MARK)) {
        set_error(error, "no file header");
        return false;
    }
    // Fields are taken from column 6 on, so the blank after the mark is optional. A name
    // containing a blank would split into extra fields and be refused.
    std::vector<std::string> f = fields_of(record.substr(MARK_LENGTH));
    if (f.size() < 3 || f.size() > 4) {
        set_error(error, "a file header without name, type and width");
        return false;
    }
    // The header is reset first, so an absent length field leaves length at -1. After a later
    // failure, h is left partly filled.
    h = ArcFileHeader{};
    h.name = f[0];
    if (f[1].size() != 1 || (f[1][0] != ARC_TEXT && f[1][0] != ARC_DIRECT && f[1][0] != ARC_BINARY)) {
        set_error(error, "a file type other than S, D or B");
        return false;
    }
    h.type = f[1][0];
    int64_t width;
    // This only checks that the width is a number that fits int32_t; its 1 .. 80 range is checked
    // by arc_restore_bytes.
    if (!read_unsigned(f[2], &width) || width > INT32_MAX) {
        set_error(error, "a record width that is no number");
        return false;
    }
    h.width = static_cast<int32_t>(width);
    if (f.size() == 4 && !read_unsigned(f[3], &h.length)) {
        set_error(error, "a file length that is no number");
        return false;
    }
    return true;
}

bool arc_safe_name(const std::string& name) {
    // A leading slash or backslash marks an absolute name. A ':' as the second character marks a
    // drive letter, so "C:X" is refused.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    size_t start = 0;
    for (;;) {
        // The name is split at either separator, and only a whole ".." component is refused. "..A"
        // passes while "A/../B" fails, and an empty component, as in "A//B", is allowed.
        size_t end = name.find_first_of("/\\", start);
        std::string component = name.substr(start, end == std::string::npos ? end : end - start);
        if (component == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool arc_text_records(const std::string& bytes, std::vector<std::string>& records) {
    records.clear();
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = bytes.find('\n', i);
        if (end == std::string::npos) end = bytes.size();
        size_t stop = end;
        // A CR is dropped only before an LF. A CR anywhere else, including one at the very end
        // with no LF, stays in the line and sends the file to packed storage.
        if (end < bytes.size() && stop > i && bytes[stop - 1] == '\r') --stop;
        std::string line = bytes.substr(i, stop - i);
        // The length test comes before trimming, so an 81-column line ending in blanks is still
        // refused.
        if (line.size() > static_cast<size_t>(ARC_RECORD_LENGTH) ||
            line.find_first_of(std::string("\r\0", 2)) != std::string::npos || arc_is_mark(line))
            return false;
        // Trailing blanks are removed, so S lines restore without them and D lines get them back
        // by padding to the width.
        records.push_back(text_trimmed(line, TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE));
        // A final LF ends the loop with no empty record after it: "AB\r\nC\n" gives "AB" and "C".
        i = end + 1;
    }
    return true;
}

bool arc_store_records(const std::string& name, char type, const std::string& bytes,
                       std::vector<std::string>& records) {
    // Records are appended only after every check passes, so on false the caller's vector is
    // unchanged.
    if (!arc_safe_name(name)) return false;
    ArcFileHeader h;
    h.name = name;
    h.type = type;
    std::vector<std::string> content;
    // A B request skips the text attempt. An S or D file that arc_text_records refuses is stored
    // packed with its true byte count, so an odd length restores exactly.
    if (type == ARC_BINARY || !arc_text_records(bytes, content)) {
        h.type = ARC_BINARY;
        h.length = static_cast<int64_t>(bytes.size());
        content = arc_pack_bytes(bytes);
    }
    std::string header = arc_header_record(h);
    // Every stored file keeps the default width of 80, so only a long name can push the header
    // past the record length.
    if (header.size() > static_cast<size_t>(ARC_RECORD_LENGTH)) return false;
    records.push_back(header);
    records.insert(records.end(), content.begin(), content.end());
    return true;
}

// ---- The archive ----------------------------------------------------------------------------

bool arc_parse(const std::string& bytes, Archive& a, std::string* error) {
    a = Archive{};
    // r below refers to a.records, so it sees the trimmed text written in the loop.
    a.records = text_split_lines(bytes);
    const std::vector<std::string>& r = a.records;
    const int32_t n = static_cast<int32_t>(r.size());
    for (int32_t i = 0; i < n; ++i) {
        // Trimming comes before the length test, so trailing blanks beyond column 80 are harmless.
        a.records[i] = text_trimmed(a.records[i], TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE);
        if (r[i].size() > static_cast<size_t>(ARC_RECORD_LENGTH)) {
            set_error(error, at_record(i, "longer than 80 characters"));
            return false;
        }
    }
    // An empty input has no first record and is refused here.
    if (n == 0 || r[0].compare(0, std::string(ARC_STAMP_PREFIX).size(), ARC_STAMP_PREFIX) != 0) {
        set_error(error, at_record(0, "no \"LAST ACCESS: \" record"));
        return false;
    }
    int32_t i = 1;
    // Every record before the first "$$$$$" is a directory record. Its first field is the id, its
    // second field (or nothing) is the stamp, and i is its 0-based index.
    for (; i < n && !begins(r[i], ARC_COMMENTS_MARK); ++i) {
        std::vector<std::string> f = fields_of(r[i]);
        if (f.empty()) {
            set_error(error, at_record(i, "an empty directory record"));
            return false;
        }
        a.directory.push_back({f[0], f.size() > 1 ? f[1] : "", i});
    }
    if (i == n) {
        set_error(error, "no \"$$$$$\" record after the directory");
        return false;
    }
    // Design comments run up to the first "%%%%%" record; sections stays n when the archive holds
    // no version.
    for (++i; i < n && !begins(r[i], ARC_VERSION_MARK); ++i) a.design_comments.push_back(r[i]);
    a.sections = i;
    while (i < n) {
        ArcVersion v;
        v.record = i;
        // The id is everything after the five mark characters.
        v.id = r[i].substr(MARK_LENGTH);
        ++i;
        // "$$$$$" must come directly after each version mark. When the archive ends there, i
        // equals n and the message names record n + 1.
        if (i == n || !begins(r[i], ARC_COMMENTS_MARK)) {
            set_error(error, at_record(i, "no \"$$$$$\" record after \"%%%%%\"" + v.id));
            return false;
        }
        // Any record that is neither a file header nor a version mark is taken as a version
        // comment.
        for (++i; i < n && !begins(r[i], ARC_FILE_MARK) && !begins(r[i], ARC_VERSION_MARK); ++i)
            v.comments.push_back(r[i]);
        while (i < n && begins(r[i], ARC_FILE_MARK)) {
            ArcStoredFile f;
            std::string why;
            if (!arc_parse_header(r[i], f.header, &why)) {
                set_error(error, at_record(i, why));
                return false;
            }
            // Content runs from the record after the header up to the next file or version mark,
            // so a "$$$$$" record in that range is content.
            f.first = ++i;
            while (i < n && !begins(r[i], ARC_FILE_MARK) && !begins(r[i], ARC_VERSION_MARK)) ++i;
            f.end = i;
            v.files.push_back(f);
        }
        // After the file loop, i is either n or at the next version mark, so every pass of the
        // outer loop starts on a version mark.
        v.end = i;
        a.versions.push_back(v);
    }
    // A directory record without its section (an archive cut short) or a section that the
    // directory does not list would be carried on by every later store or delete.
    for (const ArcDirectoryRecord& d : a.directory)
        if (!arc_find_version(a, d.id)) {
            set_error(error, at_record(d.record, "version " + d.id + " is listed but its section is missing"));
            return false;
        }
    for (const ArcVersion& v : a.versions)
        if (!arc_find_directory(a, v.id)) {
            set_error(error, at_record(v.record, "the section of version " + v.id + " is not in the directory"));
            return false;
        }
    return true;
}

ArcLoadResult arc_load(const char* name, Archive& a, std::string* error) {
    a = Archive{};
    // A missing file is not an error and leaves error untouched. a has already been reset, so the
    // caller sees an empty archive.
    if (!plat_exists(name)) return ARC_MISSING;
    std::string bytes;
    if (plat_read_file(name, bytes) != 0) {
        set_error(error, "can't be read");
        return ARC_DAMAGED;
    }
    return arc_parse(bytes, a, error) ? ARC_LOADED : ARC_DAMAGED;
}

const ArcDirectoryRecord* arc_find_directory(const Archive& a, const std::string& id) {
    // The first match is returned. The pointer points into a and stays valid only while a's
    // vectors are unchanged.
    for (const ArcDirectoryRecord& d : a.directory)
        if (d.id == id) return &d;
    return nullptr;
}

const ArcVersion* arc_find_version(const Archive& a, const std::string& id) {
    for (const ArcVersion& v : a.versions)
        if (v.id == id) return &v;
    return nullptr;
}

bool arc_restore_bytes(const Archive& a, const ArcStoredFile& f, std::string& bytes,
                       std::string* error) {
    bytes.clear();
    const ArcFileHeader& h = f.header;
    if (!arc_safe_name(h.name)) {
        // f.first - 1 is the header record, so header problems are reported at the header's
        // number.
        set_error(error, at_record(f.first - 1, "a file name outside the working directory"));
        return false;
    }
    if (h.width < 1 || h.width > ARC_RECORD_LENGTH) {
        set_error(error, at_record(f.first - 1, "a record width outside 1 .. 80"));
        return false;
    }
    // For text types each record becomes one line ending in CR LF. A D line is padded with blanks
    // to the width: in a width-10 file, "ABC" becomes "ABC" followed by 7 blanks.
    if (h.type != ARC_BINARY) {
        if (h.length >= 0) {
            set_error(error, at_record(f.first - 1, "a length for a text file"));
            return false;
        }
        // A file with no content records restores to no bytes.
        for (int32_t i = f.first; i < f.end; ++i) {
            const std::string& line = a.records[i];
            if (line.size() > static_cast<size_t>(h.width)) {
                set_error(error, at_record(i, "a line longer than its file's records"));
                return false;
            }
            bytes += line;
            if (h.type == ARC_DIRECT) bytes.append(static_cast<size_t>(h.width) - line.size(), ' ');
            bytes += "\r\n";
        }
        return true;
    }
    for (int32_t i = f.first; i < f.end; ++i) {
        std::string why;
        if (!arc_unpack_record(a.records[i], bytes, &why)) {
            set_error(error, at_record(i, why));
            return false;
        }
    }
    // Without a length the header keeps every unpacked word, so the result has an even byte count.
    if (h.length >= 0) {
        // Only the pad byte of an odd length may be dropped.
        int64_t whole = static_cast<int64_t>(bytes.size());
        // Three words unpack to 6 bytes, so a length of 5 or 6 is accepted and 4 or 7 is refused.
        if (h.length > whole || h.length < whole - 1) {
            set_error(error, at_record(f.first - 1, "a length that its packed words do not hold"));
            return false;
        }
        bytes.resize(static_cast<size_t>(h.length));
    }
    return true;
}

bool arc_write(const char* name, const char* temp_name, const std::vector<std::string>& records,
              std::string* error) {
    // The records as a sequential record file of length 80 writes them: cut at 80, trailing
    // blanks removed, CR LF. Every write is checked here, so that a full disk or a file-size
    // limit ends in a message and the old archive rather than in a record-file failure.
    std::string bytes;
    for (const std::string& r : records) {
        // Each record is cut to 80 columns first and then trimmed, so anything past column 80 is
        // lost.
        bytes += text_trimmed(r.substr(0, ARC_RECORD_LENGTH), TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE);
        bytes += "\r\n";
    }
    // A new file gets a lower-case name, as the suite's record files do.
    std::string temp = temp_name;
    text_lower(temp.data());
    // The temporary file is created or emptied; the old archive is untouched until the rename.
    const int handle = plat_open(temp.c_str(), PLAT_WRITE | PLAT_CREATE | PLAT_TRUNCATE);
    if (handle < 0) {
        set_error(error, std::string("can't create ") + temp_name);
        return false;
    }
    // A short write counts as failure, and the sync is only attempted after a complete write.
    const bool written = plat_write(handle, bytes.data(), bytes.size()) == static_cast<long>(bytes.size()) &&
                         plat_sync(handle) == 0;
    // Close is attempted even after a failed write, so the handle is released in every case.
    const bool closed = plat_close(handle) == 0;
    if (!written || !closed) {
        plat_remove(temp.c_str());
        set_error(error, std::string("can't write ") + temp_name);
        return false;
    }
    // The archive that was read is replaced; a new one gets a lower-case name.
    std::string target = name;
    // An existing archive is replaced under its own name, keeping its case.
    if (!plat_exists(name)) text_lower(target.data());
    if (plat_rename(temp.c_str(), target.c_str()) != 0) {
        plat_remove(temp.c_str());
        set_error(error, std::string("can't replace ") + name);
        return false;
    }
    return true;
}
