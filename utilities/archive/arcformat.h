// The archive file: versions of a design in one text file of records of at most 80
// columns (trailing blanks removed, CR LF).
//
//   "LAST ACCESS: " date-time                the last store
//   id " " date-time                         one per version, newest first (the directory)
//   "$$$$$"                                  then the design comments
//   "%%%%%" id                               per version, newest first: its section
//   "$$$$$"                                  then the version comments
//   "&&&&& " name " " type " " width [" " length]   per stored file, then its content
//
// Types: S text lines (restored trimmed), D records of the width (restored blank-padded),
// B bytes packed as 16-bit words, low byte first, 25 words a record: columns 1-2 the word
// count right-aligned, a blank, then three characters a word, (w >> 10) + '!',
// ((w >> 5) & 31) + '!' and (w & 31) + '!'. The length after the width is the true byte
// count of a B file (an odd one has no pad byte); archives without it restore whole words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int ARC_RECORD_LENGTH = 80;
constexpr int ARC_WORDS_PER_RECORD = 25;
// Longest version id: a directory record holds the id, a blank and the 19-character
// date-time text.
constexpr size_t ARC_MAX_ID = 60;

extern const char* const ARC_STAMP_PREFIX;    // "LAST ACCESS: "
extern const char* const ARC_COMMENTS_MARK;   // "$$$$$"
extern const char* const ARC_VERSION_MARK;    // "%%%%%"
extern const char* const ARC_FILE_MARK;       // "&&&&&"

enum ArcFileType : char {
    ARC_TEXT = 'S',
    ARC_DIRECT = 'D',
    ARC_BINARY = 'B',
};

// ---- Words and records ------------------------------------------------------------------

// The three characters of a word.
void arc_pack_word(uint16_t word, char out[3]);
// The word of three characters; false when one lies outside the characters its place can
// hold ('!' .. '`' first, '!' .. '@' second and third).
bool arc_unpack_word(const char* chars, uint16_t* word);
// The packed records of a file's bytes (an odd last byte is packed with a high byte of 0).
std::vector<std::string> arc_pack_bytes(const std::string& bytes);
// Appends the bytes of one packed record (trailing blanks removed) to bytes. False, with the
// reason in error, for a count outside 1 .. 25, a record whose length is not that of its
// count, or a character outside the packing alphabet.
bool arc_unpack_record(const std::string& record, std::string& bytes, std::string* error);

// True for a record that begins with one of the three record marks.
bool arc_is_mark(const std::string& record);

// ---- Stored files ---------------------------------------------------------------------------

struct ArcFileHeader {
    std::string name;
    char type = ARC_TEXT;
    int32_t width = ARC_RECORD_LENGTH;
    int64_t length = -1;   // true byte count of a B file; -1 when the header has none
};

// "&&&&& name type width" and, when known, " length".
std::string arc_header_record(const ArcFileHeader& h);
// Reads a header record: the name, a type letter S, D or B, the width and an optional
// length (unsigned decimals). False, with the reason in error, for anything else.
bool arc_parse_header(const std::string& record, ArcFileHeader& h, std::string* error);

// A name that restores inside the working directory: not empty, no blank or control
// character, not absolute, no drive letter, no ".." component.
bool arc_safe_name(const std::string& name);

// The records of a text file's content, when the file can be stored as text: lines end at
// LF or CR LF; false (the file must be stored packed) for a line longer than 80 columns,
// a line that begins with a record mark, a NUL or a CR that ends no line.
bool arc_text_records(const std::string& bytes, std::vector<std::string>& records);

// The records that store a file: the header and the content. A file of type S or D whose
// content cannot be stored as text goes packed as type B. False when the name is no safe
// name or the header does not fit in a record.
bool arc_store_records(const std::string& name, char type, const std::string& bytes,
                       std::vector<std::string>& records);

// ---- The archive ----------------------------------------------------------------------------

struct ArcDirectoryRecord {
    std::string id;
    std::string stamp;
    int32_t record = 0;        // 0-based index in Archive::records
};

struct ArcStoredFile {
    ArcFileHeader header;
    int32_t first = 0;         // content records [first, end)
    int32_t end = 0;
};

struct ArcVersion {
    std::string id;
    int32_t record = 0;        // the "%%%%%" record; the section runs to end
    int32_t end = 0;
    std::vector<std::string> comments;
    std::vector<ArcStoredFile> files;
};

struct Archive {
    std::vector<std::string> records;   // as read, trailing blanks removed
    std::vector<ArcDirectoryRecord> directory;
    std::vector<std::string> design_comments;
    int32_t sections = 0;               // the first "%%%%%" record (records.size() if none)
    std::vector<ArcVersion> versions;
};

// Reads the layout of an archive from its bytes (lines end at LF, CR LF or a lone CR).
// False, with the reason and record number in error, for a record longer than 80 columns,
// a first record without "LAST ACCESS: ", a directory without its "$$$$$" end or with an
// empty record, a section without its "$$$$$" record, a file header that does not read, a
// directory record whose version has no section (an archive cut short) or a section that
// the directory does not list. The contents of stored files are checked only when restored (arc_restore_bytes).
bool arc_parse(const std::string& bytes, Archive& a, std::string* error);
enum ArcLoadResult {
    ARC_LOADED = 1,
    ARC_MISSING = 0,
    ARC_DAMAGED = -1,          // unreadable or refused by arc_parse (error says why)
};
ArcLoadResult arc_load(const char* name, Archive& a, std::string* error);

// The directory record of an id, or null.
const ArcDirectoryRecord* arc_find_directory(const Archive& a, const std::string& id);
// The section of an id (its "%%%%%" record's text from column 6), or null.
const ArcVersion* arc_find_version(const Archive& a, const std::string& id);

// The bytes a stored file restores to: S lines and D records of the width with CR LF, B the
// unpacked bytes cut to the true length. False, with the reason in error, for a name that
// is no safe name, a width outside 1 .. 80, a text line longer than the width, a damaged
// packed record or a length that the packed words do not hold.
bool arc_restore_bytes(const Archive& a, const ArcStoredFile& f, std::string& bytes,
                       std::string* error);

// Writes records as the archive file: a new file under temp_name (lower-cased) is written,
// synced and closed, then renamed over name (lower-cased when no case variant of it exists).
// Any failure, a short write included, removes the new file and leaves the old archive as
// it was. False when the archive was not replaced (error says which step failed).
bool arc_write(const char* name, const char* temp_name, const std::vector<std::string>& records,
              std::string* error);
