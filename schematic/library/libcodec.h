// Design library codec: the fields and entries of the nine record files of a design
// library (and of a source library, which has the same form).
//
// A file is a list of 80-column text records. Data are blank-separated fields that may run
// over several records; a reader crosses record ends as if they were blanks. The encoder
// writes fields into records held in memory (LibRecords); the decoder reads them back with
// a failure result instead of ending the program, since every file it reads comes from
// outside. Files, heads and indexes are in libfiles.h.
//
// Field rules of the encoder (the decoder accepts any blank layout):
// - a string field is the text followed by one blank; a blank is put in front of it when
//   the character before is not a blank;
// - an integer is a blank and the decimal number; a real a blank and the number with the
//   stated decimals;
// - a field that does not fit in what is left of the record starts a new record (a string
//   whose trailing blank would fall past column 80 still fits: the record end separates);
// - no record of data begins with '%' (readers take it for the next entry) or '&' (the '&'
//   record of a ".par" entry): a string field that would is put behind a blank;
// - texts of pages and symbols are written as their length and then the text itself
//   after one blank, or at column 1 of a new record when they do not fit behind the length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int LIB_FILES = 9;
constexpr int LIB_RECORD_LENGTH = 80;

// The files in the order of their numbers.
enum LibFile : int {
    LIB_LIB = 0,
    LIB_PIN = 1,
    LIB_PAR = 2,
    LIB_SYM = 3,
    LIB_MAC = 4,
    LIB_SCH = 5,
    LIB_PCS = 6,
    LIB_CIF = 7,
    LIB_SPC = 8,
};

// ".lib", ".pin", ... ".spc"
extern const char* const lib_extensions[LIB_FILES];
// The order in which a ".lib" entry lists its key and record pairs: 1, 2, 8, 4, 3, 5, 6, 7.
extern const int lib_key_order[LIB_FILES - 1];

// Versions written today.
constexpr int LIB_VERSION_MAC = 10;
constexpr int LIB_VERSION_SYM = 11;
constexpr int LIB_VERSION_SCH = 14;

// The type under which a design saves its top level, and the library name of types that
// belong to the design itself.
extern const char* const LIB_ROOT_TYPE;   // "*#*ROOT*#*"
extern const char* const LIB_UNSPEC;      // "<unspec>"

// A six-character id: the number in base 64, most significant digit first; digit d is the
// character d + 33 for numbers of 0 or more, 96 - d (digits of the magnitude) for negative
// numbers. Numbers of magnitude 64^6 or more cannot be written (the digits above six are
// dropped).
std::string lib_idsixbit(int32_t number);

// True when text can stand as one blank-separated field: not empty, at most 79
// characters, no blank and no control character.
bool lib_field_ok(const std::string& text);

// A text that is written with its length (page and symbol texts, reference texts): at most
// 80 characters, no control character.
bool lib_counted_text_ok(const std::string& text);

// ---- Encoder ------------------------------------------------------------------------

// Records of one entry or of a whole file; every record is exactly 80 characters.
using LibRecords = std::vector<std::string>;

struct LibEncoder {
    LibRecords records;   // finished records
    std::string line;     // the record being filled (no padding yet)
    bool failed = false;  // a field could not be written (see error)
    std::string error;
};

// Ends the record being filled (when it holds anything) and adds text as a record of its
// own (cut at 80 columns, padded).
void enc_record(LibEncoder& e, const std::string& text);
// Ends the record being filled when it holds anything.
void enc_end_record(LibEncoder& e);
// A string field; a text that is no field (lib_field_ok) fails the encoder.
void enc_string(LibEncoder& e, const std::string& text);
// A text preceded by one blank and followed by an end character (0: none), kept in one
// record; used for the pin texts. The text may not be empty unless end is non-zero, and
// may not contain the end character, a control character, or (without end) a blank.
void enc_text_field(LibEncoder& e, const std::string& text, char end);
void enc_int(LibEncoder& e, int32_t value);
void enc_real(LibEncoder& e, double value, int decimals);
// The body of a counted text, written after its length (see the rules above).
void enc_counted_body(LibEncoder& e, const std::string& text);
// A counted text: the length as shown in the file (a reference list negates some) and the
// body. A text beginning with '%' or '&' never starts a record: it goes to the next record
// together with its length, and one too long for that fails the encoder.
void enc_counted_text(LibEncoder& e, int32_t length, const std::string& text);
// The finished records (ends the record being filled).
LibRecords& enc_finish(LibEncoder& e);

// ---- Decoder ------------------------------------------------------------------------

// Reads fields from records [first, end) of a record list. Every read returns false at the
// end of the range or on a field that does not parse, and keeps a message in error.
struct LibDecoder {
    const LibRecords* records = nullptr;
    int32_t first = 0;    // 0-based index of the first record of the range
    int32_t end = 0;      // 0-based index behind the range
    int32_t rec = 0;      // record being read
    int col = 1;          // 1-based column of the next character
    std::string error;
};

void dec_init(LibDecoder& d, const LibRecords& records, int32_t first, int32_t end);
// True when only blanks are left in the range.
bool dec_at_end(LibDecoder& d);
bool dec_int(LibDecoder& d, int32_t& value);
// A 32-bit word: a decimal number with or without a sign, of any length, kept modulo 2^32
// (so -1 and 4294967295 give the same word). The field must end after its digits.
bool dec_word(LibDecoder& d, uint32_t& value);
// An integer that is used as a count: 0 .. limit.
bool dec_count(LibDecoder& d, int32_t& value, int32_t limit = 1000000);
bool dec_real(LibDecoder& d, float& value);
// A blank-separated field.
bool dec_string(LibDecoder& d, std::string& text);
// Skips blanks, then takes the characters up to the end character (consumed) or the end
// of the record; leading and trailing blanks are trimmed.
bool dec_text_until(LibDecoder& d, std::string& text, char end);
// The body of a counted text of length n (after the length was read).
bool dec_counted_body(LibDecoder& d, int32_t n, std::string& text);
// The next whole record (the rest of a record already begun is skipped), trailing blanks
// trimmed.
bool dec_take_record(LibDecoder& d, std::string& text);
// The rest of the record being read, from the column on, blanks around it trimmed (empty when
// nothing is left); the decoder moves to the start of the next record.
bool dec_rest_of_record(LibDecoder& d, std::string& text);
// The version tag "#%d" at the start of an entry; 0 (and nothing consumed) when the first
// field is no such tag.
int dec_version(LibDecoder& d);

// ---- Entries --------------------------------------------------------------------------

// A key of an entry in one of the other files and the record where it begins.
struct LibKeyRecord {
    std::string key = "#";
    int32_t record = 0;
    bool operator==(const LibKeyRecord&) const = default;
};

struct LibParameter {
    std::string name;
    int32_t value = 0;
    std::string text;
    bool operator==(const LibParameter&) const = default;
};

// ".lib": one per type, keyed by the type name.
struct LibTypeEntry {
    std::string name;
    std::string stamp;                 // date-time on the entry's first record
    std::string library = LIB_UNSPEC;  // source library name
    std::string special = "#";         // special-data name
    std::string second = "#";
    std::vector<std::string> aliases;
    LibKeyRecord keys[LIB_FILES];      // by file number; [LIB_LIB] unused
    std::vector<LibParameter> parameters;
    bool operator==(const LibTypeEntry&) const = default;
};

// ".pin": func parts and pin definitions of a type.
struct LibPartCounts {
    int32_t negative = 0;   // as in the file: both negated for a part kept at 0 and 0
    int32_t positive = 0;
    bool operator==(const LibPartCounts&) const = default;
};
struct LibPinRecord {
    int32_t number = 0;
    int32_t value = 0;
    // The sixth ends at ',', the eleventh at ';'. Every program takes the first as the pin's
    // name; a package pin's name is its pin number as text (the pad it lands on).
    std::string texts[11];
    bool operator==(const LibPinRecord&) const = default;
};
struct LibPinEntryRecord {
    std::string texts[4];    // the last ends at ';'
    bool operator==(const LibPinEntryRecord&) const = default;
};
struct LibPinTypeEntry {
    int32_t type_number = 0;
    int32_t carried[2] = {0, 0};
    std::vector<LibPartCounts> parts;
    std::string texts[2] = {"#", "#"};   // the type's power in mW ("#": unspecified), its logic family
    // In file order: the negatively numbered pins of every part in part order, then the
    // others (|negative| and |positive| pins of each part).
    std::vector<LibPinRecord> pins;
    std::vector<LibPinEntryRecord> entries;
    bool operator==(const LibPinTypeEntry&) const = default;
};

// Shared by ".sym" and ".sch".
struct LibPolyline {
    int32_t line_type = 0;
    float width = 0;
    std::vector<float> xy;   // x0 y0 x1 y1 ...
    bool operator==(const LibPolyline&) const = default;
};
struct LibText {
    float x = 0, y = 0, height = 0, width = 0, spacing = 0;
    int32_t flags = 0;
    int32_t orientation = 0;   // degrees 0..359
    int32_t carried = 0;
    std::string text;
    bool operator==(const LibText&) const = default;
};

// ".sym"
struct LibPinLine {
    int32_t number = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t kind = 0;
    bool operator==(const LibPinLine&) const = default;
};
struct LibSymbolRecord {
    int32_t part = 0;          // 0: one symbol shared by all parts
    float size = 0;
    int32_t negative = 0, positive = 0;   // pin counts (the pin lines that follow)
    int32_t width = 0;         // grid units; negative: a height follows
    int32_t carried = 0;
    float height = 7.0f;
    std::vector<LibPinLine> pin_lines;
    std::vector<LibPolyline> polylines;
    std::vector<LibText> texts;
    std::vector<float> border;   // versions below 10: four corner points instead of texts
    bool operator==(const LibSymbolRecord&) const = default;
};
struct LibSymEntry {
    int version = LIB_VERSION_SYM;
    std::vector<LibSymbolRecord> symbols;   // one with part 0 when shared
    bool operator==(const LibSymEntry&) const = default;
};

// ".mac"
struct LibMacComponent {
    std::string identity;
    std::string type_name;
    std::string library = LIB_UNSPEC;
    bool operator==(const LibMacComponent&) const = default;
};
struct LibPinRef {
    int32_t component = 0;   // 0: a pin of the macro itself
    int32_t part = 0;
    int32_t pin = 0;
    bool operator==(const LibPinRef&) const = default;
};
struct LibMacSignal {
    std::string name;
    int32_t flags = 0;
    int32_t bit = 0;
    std::vector<LibPinRef> pins;
    bool operator==(const LibMacSignal&) const = default;
};
struct LibPartValues {
    int32_t part = 0;
    std::string text;
    std::vector<std::string> values;
    std::string id;
    bool operator==(const LibPartValues&) const = default;
};
struct LibComponentValues {
    int32_t component = 0;
    std::vector<LibPartValues> parts;
    bool operator==(const LibComponentValues&) const = default;
};
struct LibMacEntry {
    int version = LIB_VERSION_MAC;
    int32_t expand = 0;
    std::vector<LibMacComponent> components;
    std::vector<LibMacSignal> signals;
    bool has_parameters = false;   // the parameter section is present
    std::vector<LibComponentValues> values;
    bool operator==(const LibMacEntry&) const = default;
};

// ".sch"
struct LibPlacementRecord {
    int32_t component = 0;
    std::string identity;      // versions below 8 name the component instead
    int32_t part = 0;
    int32_t grid_x = 0, grid_y = 0;
    int32_t orientation = 0;   // degrees 0..359
    int32_t flags = 0;         // bit value 1: mirrored
    float scale = 1.0f;
    std::string parameter_text = "#";
    bool operator==(const LibPlacementRecord&) const = default;
};
struct LibReferenceRecord {
    std::string text;
    int32_t align = 0;
    bool operator==(const LibReferenceRecord&) const = default;
};
struct LibRouteLegRecord {
    int32_t state = 0;
    int32_t byte = 0;
    std::vector<float> xy;
    bool has_pin = false;      // state 4 or 5 with points: the pin of the first point
    LibPinRef pin;
    bool operator==(const LibRouteLegRecord&) const = default;
};
struct LibConnectionRecord {
    std::string signal;
    int32_t flags = 0;
    float x = 0, y = 0;
    std::vector<float> name_xy;
    std::vector<LibReferenceRecord> names;
    std::vector<LibReferenceRecord> page_refs;
    std::vector<LibRouteLegRecord> legs;   // empty for an unrouted connection
    bool operator==(const LibConnectionRecord&) const = default;
};
struct LibPageRecord {
    std::string name;
    std::string format;
    int32_t format_numbers[2] = {0, 0};   // versions below 7
    std::vector<LibPlacementRecord> placements;
    std::vector<LibConnectionRecord> connections;
    std::vector<LibText> texts;
    std::vector<LibPolyline> polylines;
    bool operator==(const LibPageRecord&) const = default;
};
struct LibSchEntry {
    int version = LIB_VERSION_SCH;
    std::vector<LibPageRecord> pages;
    bool operator==(const LibSchEntry&) const = default;
};

// ".par" entry of a component with parameter values.
struct LibParValues {
    int32_t part = 0;
    std::vector<std::string> values;
    bool operator==(const LibParValues&) const = default;
};

// ".spc"
struct LibSpecialRow {
    char kind = 'S', separator = ',', check = ' ';
    std::string prompt;
    std::string default_text;
    bool operator==(const LibSpecialRow&) const = default;
};
struct LibSpecialEntry {
    std::string source;
    int32_t value = 0;
    std::vector<LibSpecialRow> rows;
    bool operator==(const LibSpecialEntry&) const = default;
};

// ".pcs": the PCB parameters of a type as its source library gives them: a count, then
// that many pairs of a name field and a value field.
struct LibPcbParameter {
    std::string name;
    std::string value;
    bool operator==(const LibPcbParameter&) const = default;
};

// Encoders write an entry's data records (the first record, "%" and the key, is written
// with enc_record by the caller, so that copies and keys stay in one place: see
// lib_entry_first_record). Decoders read the data records of one entry (lib_entry_decoder
// in libfiles.h) and return false with d.error set when the entry does not parse.
void lib_encode_type(LibEncoder& e, const LibTypeEntry& t);
bool lib_decode_type(LibDecoder& d, LibTypeEntry& t);
void lib_encode_pins(LibEncoder& e, const LibPinTypeEntry& p);
bool lib_decode_pins(LibDecoder& d, LibPinTypeEntry& p);
// An entry of a pin file without the "LAST ACCESS: " record, which has no count of entry
// records (and no entry records).
bool lib_decode_pins_unstamped(LibDecoder& d, LibPinTypeEntry& p);
void lib_encode_symbols(LibEncoder& e, const LibSymEntry& s);
bool lib_decode_symbols(LibDecoder& d, LibSymEntry& s);
void lib_encode_macro(LibEncoder& e, const LibMacEntry& m);
bool lib_decode_macro(LibDecoder& d, LibMacEntry& m);
void lib_encode_pages(LibEncoder& e, const LibSchEntry& s);
bool lib_decode_pages(LibDecoder& d, LibSchEntry& s);
void lib_encode_par_values(LibEncoder& e, const std::vector<LibParValues>& parts);
// value_counts: the number of values of each part in order (from the ".mac" entry).
bool lib_decode_par_values(LibDecoder& d, const std::vector<int32_t>& value_counts,
                           std::vector<LibParValues>& parts);
void lib_encode_special(LibEncoder& e, const LibSpecialEntry& s);
bool lib_decode_special(LibDecoder& d, LibSpecialEntry& s);
// The pairs read before a failure stay in parameters.
bool lib_decode_pcb_parameters(LibDecoder& d, std::vector<LibPcbParameter>& parameters);

// The texts of page and symbol texts, and the polylines, for readers that build their own
// records.
void lib_encode_texts(LibEncoder& e, const std::vector<LibText>& texts);
bool lib_decode_texts(LibDecoder& d, std::vector<LibText>& texts);
void lib_encode_polyline(LibEncoder& e, const LibPolyline& p);
bool lib_decode_polyline(LibDecoder& d, int32_t count, LibPolyline& p);
