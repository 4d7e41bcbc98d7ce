// Fields and entries of the design library files.
#include "schematic/library/libcodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


#include "base/num.h"

// Indexed by the LIB_* file constants, so the order of these extensions must match their values;
// LIB_FILES counts them.
const char* const lib_extensions[LIB_FILES] = {".lib", ".pin", ".par", ".sym", ".mac",
                                               ".sch", ".pcs", ".cif", ".spc"};
// Fixes the order in which a type entry writes and reads its per-file keys; it holds one fewer
// than LIB_FILES, so one file index has no key pair in the entry.
const int lib_key_order[LIB_FILES - 1] = {LIB_PIN, LIB_PAR, LIB_SPC, LIB_MAC,
                                          LIB_SYM, LIB_SCH, LIB_PCS, LIB_CIF};
const char* const LIB_ROOT_TYPE = "*#*ROOT*#*";
const char* const LIB_UNSPEC = "<unspec>";

// Writes the magnitude as six base-64 digits, most significant first. Non-negative numbers use
// character code digit+33 (33 to 96) and negative ones 96-digit, so the sign shows in every
// position. Example: 65 is digits 0,0,0,0,1,1, giving codes 33,33,33,33,34,34; -65 gives
// 96,96,96,96,95,95.
std::string lib_idsixbit(int32_t number) {
    // Widening before negating keeps INT32_MIN exact; six base-64 digits hold up to 2^36-1, so
    // every int32 magnitude fits with no digit dropped.
    int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
    std::string id(6, '!');
    for (int i = 5; i >= 0; --i) {
        int digit = static_cast<int>(magnitude % 64);
        magnitude /= 64;
        id[i] = static_cast<char>(number < 0 ? 96 - digit : digit + 33);
    }
    return id;
}

static bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A field is one word of 1 to 79 characters without blanks or control characters, since dec_string
// reads a field back only up to the next blank or record end.
bool lib_field_ok(const std::string& text) {
    if (text.empty() || text.size() > 79) return false;
    for (unsigned char c : text)
        if (c == ' ' || is_control(c)) return false;
    return true;
}

// Counted text may hold blanks and may be empty, but it must fit in one record, since
// dec_counted_body reads it from a single record.
bool lib_counted_text_ok(const std::string& text) {
    if (text.size() > static_cast<size_t>(LIB_RECORD_LENGTH)) return false;
    for (unsigned char c : text)
        if (is_control(c)) return false;
    return true;
}

// ---- Encoder ------------------------------------------------------------------------

static std::string padded(const std::string& text) {
    // Every stored record has exactly LIB_RECORD_LENGTH characters: longer text is cut and shorter
    // text is padded with blanks, which readers treat like the end of the record.
    std::string r = text.substr(0, LIB_RECORD_LENGTH);
    r.resize(LIB_RECORD_LENGTH, ' ');
    return r;
}

// Only the first message is kept and failed stays set, so later calls go on writing while error
// still names the first problem.
static void fail(LibEncoder& e, const std::string& why) {
    if (!e.failed) e.error = why;
    e.failed = true;
}

void enc_end_record(LibEncoder& e) {
    // An empty line closes nothing, so repeated calls never add blank records.
    if (e.line.empty()) return;
    e.records.push_back(padded(e.line));
    e.line.clear();
}

void enc_record(LibEncoder& e, const std::string& text) {
    // The pending line is closed first so the new record follows everything already encoded; the
    // text is added even when empty, giving an all-blank record.
    enc_end_record(e);
    e.records.push_back(padded(text));
}

// Puts a piece that must stay in one record, starting a new record when it does not fit.
static void put_piece(LibEncoder& e, const std::string& piece) {
    // Pieces from enc_int, enc_real and enc_text_field begin with a blank, so a piece that opens a
    // new record never puts '%' or '&' in column 1.
    if (e.line.size() + piece.size() > static_cast<size_t>(LIB_RECORD_LENGTH)) enc_end_record(e);
    e.line += piece;
}

// A record that begins with '%' starts an entry (and one that begins with '&' is the '&'
// record of a ".par" entry) for every reader, so data never start a record with them.
static bool entry_mark(char c) { return c == '%' || c == '&'; }

// Adds one word, wrapping to a new record when it does not fit; the word itself is never split
// across records.
void enc_string(LibEncoder& e, const std::string& text) {
    if (!lib_field_ok(text)) {
        fail(e, "not a field: \"" + text + "\"");
        return;
    }
    // A blank separates the word from a preceding piece; when the blank and the word do not both
    // fit, the record is closed instead, since a record end already separates words.
    if (!e.line.empty() && e.line.back() != ' ') {
        if (e.line.size() + 1 + text.size() > static_cast<size_t>(LIB_RECORD_LENGTH))
            enc_end_record(e);
        else
            e.line += ' ';
    }
    if (e.line.size() + text.size() > static_cast<size_t>(LIB_RECORD_LENGTH)) enc_end_record(e);
    // A word that would begin a record with an entry mark gets a leading blank, which dec_string
    // skips, so it reads back unchanged while no reader sees an entry start.
    if (e.line.empty() && entry_mark(text[0])) e.line = " ";
    e.line += text;
    // The trailing blank is added only when room is left; a full record needs none.
    if (e.line.size() < static_cast<size_t>(LIB_RECORD_LENGTH)) e.line += ' ';
}

// With end set, writes a blank, the text and the end character, so the text may hold blanks but
// not end; with end zero, the text must be one non-empty word. The 78 limit leaves room for the
// leading blank and the end character in one record.
void enc_text_field(LibEncoder& e, const std::string& text, char end) {
    bool ok = text.size() <= 78;
    for (unsigned char c : text)
        if (is_control(c) || (end && c == static_cast<unsigned char>(end)) || (!end && c == ' '))
            ok = false;
    if (!end && text.empty()) ok = false;
    // dec_text_until skips leading blanks and trims trailing ones, so such blanks would be lost on
    // reading.
    if (end && (!text.empty() && (text.front() == ' ' || text.back() == ' '))) ok = false;
    if (!ok) {
        fail(e, "not a pin text: \"" + text + "\"");
        return;
    }
    std::string piece = " " + text;
    if (end) piece += end;
    put_piece(e, piece);
}

void enc_int(LibEncoder& e, int32_t value) {
    char buf[16];
    // The leading blank separates the number from what precedes it and keeps a sign out of column
    // 1.
    std::snprintf(buf, sizeof buf, " %ld", static_cast<long>(value));
    put_piece(e, buf);
}

// Narrows to float, the type dec_real reads into, before printing with the given decimals;
// infinities, NaN and doubles too large for a float fail.
void enc_real(LibEncoder& e, double value, int decimals) {
    float f = static_cast<float>(value);
    if (!std::isfinite(f)) {
        fail(e, "not a number");
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.*f", decimals, static_cast<double>(f));
    // A value that rounds to zero is written without its sign.
    std::string s = buf;
    // Example: -0.0004 with 3 decimals prints " -0.000"; everything after the sign is zeros and a
    // point, so the sign is removed and " 0.000" is written.
    if (s.size() > 2 && s[1] == '-' && s.find_first_not_of("0.", 2) == std::string::npos)
        s.erase(1, 1);
    put_piece(e, s);
}

// The text stays in one record: behind a blank on the current line when it fits, otherwise from
// column 1 of a fresh record with no leading blank, which is where dec_counted_body looks for it.
void enc_counted_body(LibEncoder& e, const std::string& text) {
    if (!lib_counted_text_ok(text)) {
        fail(e, "text too long or with control characters");
        return;
    }
    if (text.empty()) return;
    // Uses the same test as dec_counted_body: line.size() equals the column just before the
    // reader's position after the length, so writer and reader choose the same place.
    if (e.line.size() + 1 + text.size() <= static_cast<size_t>(LIB_RECORD_LENGTH)) {
        e.line += ' ';
        e.line += text;
    } else {
        // Here the text must start at column 1, so a leading '%' or '&' cannot be shielded by a
        // blank.
        if (entry_mark(text[0])) {
            fail(e, "text would begin a record with " + text.substr(0, 1) + ": \"" + text + "\"");
            return;
        }
        enc_end_record(e);
        e.line = text;
        // A text filling the whole record closes it, so nothing else is appended to that record.
        if (e.line.size() == static_cast<size_t>(LIB_RECORD_LENGTH)) enc_end_record(e);
    }
}

// Writes a length field followed by its counted text; length is normally the text size, but
// encode_references passes it negated, and the reader reads exactly its absolute value in
// characters.
void enc_counted_text(LibEncoder& e, int32_t length, const std::string& text) {
    char digits[16];
    std::snprintf(digits, sizeof digits, " %ld", static_cast<long>(length));
    size_t piece = std::strlen(digits);
    // A text that must not begin a record moves to the next record with its length, where
    // it fits behind it: readers find it there by the same rule.
    if (!text.empty() && entry_mark(text[0]) &&
        e.line.size() + piece + 1 + text.size() > static_cast<size_t>(LIB_RECORD_LENGTH) &&
        piece + 1 + text.size() <= static_cast<size_t>(LIB_RECORD_LENGTH))
        enc_end_record(e);
    enc_int(e, length);
    enc_counted_body(e, text);
}

// Closes the last pending line; the returned reference lives in e, so it stays valid only while e
// does.
LibRecords& enc_finish(LibEncoder& e) {
    enc_end_record(e);
    return e.records;
}

// ---- Decoder ------------------------------------------------------------------------

void dec_init(LibDecoder& d, const LibRecords& records, int32_t first, int32_t end) {
    // Only a pointer is kept, so records must outlive the decoder; reading covers records first up
    // to but not including end, with col counted from 1.
    d.records = &records;
    d.first = first;
    d.end = end;
    d.rec = first;
    d.col = 1;
    d.error.clear();
}

static char char_at(const LibDecoder& d) {
    const std::string& r = (*d.records)[d.rec];
    // Columns past the end of the record read as blanks.
    return d.col <= static_cast<int>(r.size()) ? r[d.col - 1] : ' ';
}

static bool past_record(const LibDecoder& d) {
    return d.col > static_cast<int>((*d.records)[d.rec].size());
}

// Keeps only the first message, with the record number shown counting from 1; it always returns
// false so callers can return its result directly.
static bool dec_fail(LibDecoder& d, const char* what) {
    if (d.error.empty()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s at record %ld, column %d", what,
                      static_cast<long>(d.rec + 1), d.col);
        d.error = buf;
    }
    return false;
}

// Moves to the next non-blank character of the range; false at its end.
static bool skip_blanks(LibDecoder& d) {
    // Blanks and record ends both separate values, so a value may continue on the next record; on
    // false d.rec equals end.
    while (d.rec < d.end) {
        const std::string& r = (*d.records)[d.rec];
        while (d.col <= static_cast<int>(r.size()) && r[d.col - 1] == ' ') ++d.col;
        if (d.col <= static_cast<int>(r.size())) return true;
        ++d.rec;
        d.col = 1;
    }
    return false;
}

bool dec_at_end(LibDecoder& d) {
    // Looks ahead on a copy, leaving d where it was.
    LibDecoder probe = d;
    return !skip_blanks(probe);
}

// Reads an optional sign and decimal digits; the number ends at the first non-digit, which stays
// unread, so " 5;" yields 5 and leaves the ';' for dec_text_until.
bool dec_int(LibDecoder& d, int32_t& value) {
    if (!skip_blanks(d)) return dec_fail(d, "integer missing");
    int64_t v = 0;
    bool negative = false;
    char c = char_at(d);
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++d.col;
    }
    int digits = 0;
    while (!past_record(d) && char_at(d) >= '0' && char_at(d) <= '9') {
        v = v * 10 + (char_at(d) - '0');
        // Allowing 2147483648 before the sign is applied lets "-2147483648" through; the INT32_MAX
        // check after negation rejects only the positive case. Checking every digit keeps v far
        // from int64 overflow.
        if (v > 2147483648LL) return dec_fail(d, "integer too large");
        ++d.col;
        ++digits;
    }
    if (digits == 0) return dec_fail(d, "integer expected");
    if (negative) v = -v;
    if (v > INT32_MAX) return dec_fail(d, "integer too large");
    value = static_cast<int32_t>(v);
    return true;
}

// Unlike dec_int, the digits must be followed by a blank or the record end; arithmetic is modulo
// 2^32 with no range check, so "-1" yields 4294967295.
bool dec_word(LibDecoder& d, uint32_t& value) {
    if (!skip_blanks(d)) return dec_fail(d, "word missing");
    bool negative = false;
    char c = char_at(d);
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++d.col;
    }
    uint32_t v = 0;
    int digits = 0;
    while (!past_record(d) && char_at(d) >= '0' && char_at(d) <= '9') {
        v = v * 10u + static_cast<uint32_t>(char_at(d) - '0');
        ++d.col;
        ++digits;
    }
    if (digits == 0 || (!past_record(d) && char_at(d) != ' ')) return dec_fail(d, "word expected");
    value = negative ? 0u - v : v;
    return true;
}

// Reads an integer and requires it to lie in 0 to limit, so it can size a loop.
bool dec_count(LibDecoder& d, int32_t& value, int32_t limit) {
    if (!dec_int(d, value)) return false;
    if (value < 0 || value > limit) return dec_fail(d, "count out of range");
    return true;
}

// The sign is taken here; num_scan_real then reports how many characters of the rest form the
// number and how many digits it saw. A number never continues into the next record.
bool dec_real(LibDecoder& d, float& value) {
    if (!skip_blanks(d)) return dec_fail(d, "real missing");
    std::string s;
    char c = char_at(d);
    if (c == '+' || c == '-') {
        s += c;
        ++d.col;
    }
    const std::string& r = (*d.records)[d.rec];
    size_t from = static_cast<size_t>(d.col - 1);
    int digits = 0;
    size_t taken = from < r.size() ? num_scan_real(r.data() + from, r.size() - from, &digits) : 0;
    s.append(r, from < r.size() ? from : r.size(), taken);
    d.col += static_cast<int>(taken);
    if (digits == 0) return dec_fail(d, "real expected");
    // strtof parses the collected text; a value beyond float range gives infinity and fails below.
    value = std::strtof(s.c_str(), nullptr);
    if (!std::isfinite(value)) return dec_fail(d, "real out of range");
    return true;
}

// Reads one word up to the next blank or record end; after skip_blanks it is never empty.
bool dec_string(LibDecoder& d, std::string& text) {
    if (!skip_blanks(d)) return dec_fail(d, "text missing");
    text.clear();
    while (!past_record(d) && char_at(d) != ' ') {
        text += char_at(d);
        ++d.col;
    }
    return true;
}

// Reads up to end or the record end, whichever comes first, consumes end when present and drops
// trailing blanks; leading blanks were skipped, and the text never spans records.
bool dec_text_until(LibDecoder& d, std::string& text, char end) {
    if (!skip_blanks(d)) return dec_fail(d, "text missing");
    text.clear();
    while (!past_record(d) && char_at(d) != end) {
        text += char_at(d);
        ++d.col;
    }
    if (!past_record(d)) ++d.col;   // the end character
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return true;
}

// Must be called right after the length's dec_int, with no blanks skipped, because where the
// length ends decides where the text lies.
bool dec_counted_body(LibDecoder& d, int32_t n, std::string& text) {
    text.clear();
    if (n < 0 || n > LIB_RECORD_LENGTH) return dec_fail(d, "text length out of range");
    if (n == 0) return true;
    if (d.rec >= d.end) return dec_fail(d, "text missing");
    // Behind the length: a blank and the text when it fits, else column 1 of the next record.
    if (d.col - 1 + 1 + n <= LIB_RECORD_LENGTH) {
        d.col += 1;
    } else {
        ++d.rec;
        d.col = 1;
        if (d.rec >= d.end) return dec_fail(d, "text missing");
    }
    const std::string& r = (*d.records)[d.rec];
    text = r.substr(d.col - 1, n);
    // A record shorter than expected is padded with blanks, so the text always has n characters.
    text.resize(n, ' ');
    d.col += n;
    return true;
}

// A partly read record is abandoned for the next one; the whole record is returned with trailing
// blanks removed, and the decoder stands at column 1 of the following record.
bool dec_take_record(LibDecoder& d, std::string& text) {
    if (d.col > 1) {
        ++d.rec;
        d.col = 1;
    }
    if (d.rec >= d.end) return dec_fail(d, "record missing");
    text = (*d.records)[d.rec];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    ++d.rec;
    return true;
}

// Returns what remains of the current record without leading or trailing blanks, possibly empty,
// and moves to column 1 of the next record.
bool dec_rest_of_record(LibDecoder& d, std::string& text) {
    if (d.rec >= d.end) return dec_fail(d, "record missing");
    const std::string& r = (*d.records)[d.rec];
    const size_t from = static_cast<size_t>(d.col - 1);
    text = from < r.size() ? r.substr(from) : std::string();
    const size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
    ++d.rec;
    d.col = 1;
    return true;
}

// Reads an optional "#digits" stamp on a copy; only a well-formed stamp is consumed, otherwise 0
// is returned and d is untouched. Example: "#12" yields 12, while "#" or "#1a" yield 0 and leave
// the field for the caller.
int dec_version(LibDecoder& d) {
    LibDecoder probe = d;
    std::string field;
    if (!dec_string(probe, field) || field.size() < 2 || field[0] != '#') return 0;
    int v = 0;
    for (size_t i = 1; i < field.size(); ++i) {
        // Checking v before each step keeps it from overflowing int; larger stamps count as no
        // stamp.
        if (field[i] < '0' || field[i] > '9' || v > 100000) return 0;
        v = v * 10 + (field[i] - '0');
    }
    d = probe;
    return v;
}

// ---- Entries ----------------------------------------------------------------------------

void lib_encode_type(LibEncoder& e, const LibTypeEntry& t) {
    // Field order: library, special, second, alias count and aliases, one key and record per entry
    // of lib_key_order, then parameter count and name, value, text triples; lib_decode_type reads
    // the same order. Every string goes through enc_string, so none may be empty.
    enc_string(e, t.library);
    enc_string(e, t.special);
    enc_string(e, t.second);
    enc_int(e, static_cast<int32_t>(t.aliases.size()));
    for (const std::string& a : t.aliases) enc_string(e, a);
    for (int k : lib_key_order) {
        enc_string(e, t.keys[k].key);
        enc_int(e, t.keys[k].record);
    }
    enc_int(e, static_cast<int32_t>(t.parameters.size()));
    for (const LibParameter& p : t.parameters) {
        enc_string(e, p.name);
        enc_int(e, p.value);
        enc_string(e, p.text);
    }
}

bool lib_decode_type(LibDecoder& d, LibTypeEntry& t) {
    int32_t n;
    if (!dec_string(d, t.library) || !dec_string(d, t.special) || !dec_string(d, t.second) ||
        !dec_count(d, n))
        return false;
    // On a false return t is left partly filled with what was read so far.
    t.aliases.assign(0, {});
    for (int32_t i = 0; i < n; ++i) {
        std::string a;
        if (!dec_string(d, a)) return false;
        t.aliases.push_back(a);
    }
    for (int k : lib_key_order)
        if (!dec_string(d, t.keys[k].key) || !dec_int(d, t.keys[k].record)) return false;
    if (!dec_count(d, n)) return false;
    t.parameters.clear();
    for (int32_t i = 0; i < n; ++i) {
        LibParameter p;
        if (!dec_string(d, p.name) || !dec_int(d, p.value) || !dec_string(d, p.text)) return false;
        t.parameters.push_back(p);
    }
    return true;
}

static void encode_pin_record(LibEncoder& e, const LibPinRecord& r) {
    enc_int(e, r.number);
    enc_int(e, r.value);
    // Text 5 ends with ',' and text 10 with ';', so those two may contain blanks; the other nine
    // are single words.
    for (int i = 0; i < 11; ++i) enc_text_field(e, r.texts[i], i == 5 ? ',' : i == 10 ? ';' : 0);
}

static bool decode_pin_record(LibDecoder& d, LibPinRecord& r) {
    if (!dec_int(d, r.number) || !dec_int(d, r.value)) return false;
    for (int i = 0; i < 11; ++i) {
        bool ok = i == 5 ? dec_text_until(d, r.texts[i], ',')
                : i == 10 ? dec_text_until(d, r.texts[i], ';')
                          : dec_string(d, r.texts[i]);
        if (!ok) return false;
    }
    return true;
}

// The pin records carry no count of their own: readers derive it as the sum of |negative| +
// |positive| over the parts, so pins must hold exactly that many records. The entry count comes
// before the part pairs and the entry records come last.
void lib_encode_pins(LibEncoder& e, const LibPinTypeEntry& p) {
    enc_int(e, p.type_number);
    enc_int(e, static_cast<int32_t>(p.parts.size()));
    enc_int(e, p.carried[0]);
    enc_int(e, p.carried[1]);
    enc_int(e, static_cast<int32_t>(p.entries.size()));
    for (const LibPartCounts& c : p.parts) {
        enc_int(e, c.negative);
        enc_int(e, c.positive);
    }
    enc_string(e, p.texts[0]);
    enc_string(e, p.texts[1]);
    for (const LibPinRecord& r : p.pins) encode_pin_record(e, r);
    for (const LibPinEntryRecord& r : p.entries) {
        for (int i = 0; i < 3; ++i) enc_text_field(e, r.texts[i], 0);
        enc_text_field(e, r.texts[3], ';');
    }
}

// The unstamped layout lacks the entry count, so entries stays 0 and no entry records are read.
static bool decode_pins(LibDecoder& d, LibPinTypeEntry& p, bool with_entry_count) {
    int32_t parts, entries = 0;
    if (!dec_int(d, p.type_number) || !dec_count(d, parts, 255) || !dec_int(d, p.carried[0]) ||
        !dec_int(d, p.carried[1]) || (with_entry_count && !dec_count(d, entries)))
        return false;
    p.parts.clear();
    int64_t pins = 0;
    for (int32_t i = 0; i < parts; ++i) {
        LibPartCounts c;
        if (!dec_int(d, c.negative) || !dec_int(d, c.positive)) return false;
        // Each count lies within plus or minus 32767, so with at most 255 parts the pin total is
        // at most 255 × 65534.
        if (c.negative < -32767 || c.negative > 32767 || c.positive < -32767 || c.positive > 32767)
            return dec_fail(d, "pin count out of range");
        // Signs are ignored here: a part with -3 and 2 has five pin records.
        pins += std::abs(c.negative) + std::abs(c.positive);
        p.parts.push_back(c);
    }
    if (!dec_string(d, p.texts[0]) || !dec_string(d, p.texts[1])) return false;
    p.pins.clear();
    for (int64_t i = 0; i < pins; ++i) {
        LibPinRecord r;
        if (!decode_pin_record(d, r)) return false;
        p.pins.push_back(r);
    }
    p.entries.clear();
    for (int32_t i = 0; i < entries; ++i) {
        LibPinEntryRecord r;
        for (int k = 0; k < 3; ++k)
            if (!dec_string(d, r.texts[k])) return false;
        if (!dec_text_until(d, r.texts[3], ';')) return false;
        p.entries.push_back(r);
    }
    return true;
}

bool lib_decode_pins(LibDecoder& d, LibPinTypeEntry& p) { return decode_pins(d, p, true); }
bool lib_decode_pins_unstamped(LibDecoder& d, LibPinTypeEntry& p) { return decode_pins(d, p, false); }

void lib_encode_polyline(LibEncoder& e, const LibPolyline& p) {
    // The point count comes first; readers read it themselves and pass it to lib_decode_polyline.
    // An odd last coordinate is not written.
    enc_int(e, static_cast<int32_t>(p.xy.size() / 2));
    enc_int(e, p.line_type);
    enc_real(e, p.width, 3);
    for (size_t i = 0; i + 1 < p.xy.size(); i += 2) {
        enc_real(e, p.xy[i], 3);
        enc_real(e, p.xy[i + 1], 3);
    }
}

bool lib_decode_polyline(LibDecoder& d, int32_t count, LibPolyline& p) {
    if (!dec_int(d, p.line_type) || !dec_real(d, p.width)) return false;
    p.xy.clear();
    // 2 × count values follow, x and y alternating.
    for (int32_t i = 0; i < 2 * count; ++i) {
        float v;
        if (!dec_real(d, v)) return false;
        p.xy.push_back(v);
    }
    return true;
}

void lib_encode_texts(LibEncoder& e, const std::vector<LibText>& texts) {
    enc_int(e, static_cast<int32_t>(texts.size()));
    // Each text is five reals with two decimals, three integers, and a counted text whose length
    // is its size.
    for (const LibText& t : texts) {
        for (float v : {t.x, t.y, t.height, t.width, t.spacing}) enc_real(e, v, 2);
        enc_int(e, t.flags);
        enc_int(e, t.orientation);
        enc_int(e, t.carried);
        enc_counted_text(e, static_cast<int32_t>(t.text.size()), t.text);
    }
}

bool lib_decode_texts(LibDecoder& d, std::vector<LibText>& texts) {
    int32_t n;
    if (!dec_count(d, n)) return false;
    texts.clear();
    for (int32_t i = 0; i < n; ++i) {
        LibText t;
        int32_t length;
        if (!dec_real(d, t.x) || !dec_real(d, t.y) || !dec_real(d, t.height) ||
            !dec_real(d, t.width) || !dec_real(d, t.spacing) || !dec_int(d, t.flags) ||
            !dec_int(d, t.orientation) || !dec_int(d, t.carried) || !dec_int(d, length) ||
            !dec_counted_body(d, length, t.text))
            return false;
        texts.push_back(t);
    }
    return true;
}

void lib_encode_symbols(LibEncoder& e, const LibSymEntry& s) {
    // A version stamp read back by dec_version opens the entry; each symbol then writes its
    // header, the height only when width is negative, its pin lines, its polylines ended by a 0
    // count, and its texts.
    enc_string(e, "#" + std::to_string(LIB_VERSION_SYM));
    for (const LibSymbolRecord& y : s.symbols) {
        enc_int(e, y.part);
        enc_real(e, y.size, 1);
        enc_int(e, y.negative);
        enc_int(e, y.positive);
        enc_int(e, y.width);
        enc_int(e, y.carried);
        if (y.width < 0) enc_real(e, y.height, 2);
        for (const LibPinLine& l : y.pin_lines) {
            enc_int(e, l.number);
            for (float v : {l.x1, l.y1, l.x2, l.y2}) enc_real(e, v, 3);
            char kind[20];
            // The kind and its ';' form one piece so they stay in one record; the reader takes the
            // kind with dec_int and consumes through the ';' with dec_text_until.
            std::snprintf(kind, sizeof kind, " %ld;", static_cast<long>(l.kind));
            put_piece(e, kind);
        }
        for (const LibPolyline& p : y.polylines) lib_encode_polyline(e, p);
        // A zero count ends the polyline list, since each polyline begins with its point count.
        enc_int(e, 0);
        lib_encode_texts(e, y.texts);
    }
}

bool lib_decode_symbols(LibDecoder& d, LibSymEntry& s) {
    // Symbols are read until the range ends or until a symbol with part 0 has been read.
    s.version = dec_version(d);
    s.symbols.clear();
    while (!dec_at_end(d)) {
        LibSymbolRecord y;
        if (!dec_int(d, y.part) || !dec_real(d, y.size) || !dec_int(d, y.negative) ||
            !dec_int(d, y.positive) || !dec_int(d, y.width) || !dec_int(d, y.carried))
            return false;
        if (y.negative < -32767 || y.negative > 32767 || y.positive < -32767 || y.positive > 32767)
            return dec_fail(d, "pin count out of range");
        // Height is 7 unless width is negative, matching the writer, which stores it only for
        // negative width.
        y.height = 7.0f;
        if (y.width < 0 && !dec_real(d, y.height)) return false;
        // As in pin entries, the number of pin lines is |negative| + |positive|.
        int32_t lines = std::abs(y.negative) + std::abs(y.positive);
        for (int32_t i = 0; i < lines; ++i) {
            LibPinLine l;
            std::string rest;
            // Anything between the kind and its ';' is read into rest and discarded.
            if (!dec_int(d, l.number) || !dec_real(d, l.x1) || !dec_real(d, l.y1) ||
                !dec_real(d, l.x2) || !dec_real(d, l.y2) || !dec_int(d, l.kind) ||
                !dec_text_until(d, rest, ';'))
                return false;
            y.pin_lines.push_back(l);
        }
        for (;;) {
            int32_t n;
            if (!dec_count(d, n)) return false;
            if (n == 0) break;
            LibPolyline p;
            if (!lib_decode_polyline(d, n, p)) return false;
            y.polylines.push_back(p);
        }
        // Stamps below 10 carry eight border reals in place of the texts; these are kept only in
        // border and the writer never emits them.
        if (s.version < 10) {
            for (int i = 0; i < 8; ++i) {
                float v;
                if (!dec_real(d, v)) return false;
                y.border.push_back(v);
            }
        } else if (!lib_decode_texts(d, y.texts)) {
            return false;
        }
        s.symbols.push_back(y);
        if (y.part == 0) break;
    }
    return true;
}

void lib_encode_macro(LibEncoder& e, const LibMacEntry& m) {
    // Layout: version stamp, expand, component and signal counts, component triples, then signals
    // with name, flags, bit and pin triples. The parameter block follows only when has_parameters
    // is set: per component its number, its part blocks ended by part 0, and a final 0.
    enc_string(e, "#" + std::to_string(LIB_VERSION_MAC));
    enc_int(e, m.expand);
    enc_int(e, static_cast<int32_t>(m.components.size()));
    enc_int(e, static_cast<int32_t>(m.signals.size()));
    for (const LibMacComponent& c : m.components) {
        enc_string(e, c.identity);
        enc_string(e, c.type_name);
        enc_string(e, c.library);
    }
    for (const LibMacSignal& s : m.signals) {
        enc_string(e, s.name);
        enc_int(e, s.flags);
        enc_int(e, s.bit);
        enc_int(e, static_cast<int32_t>(s.pins.size()));
        for (const LibPinRef& p : s.pins) {
            enc_int(e, p.component);
            enc_int(e, p.part);
            enc_int(e, p.pin);
        }
    }
    // Without the block the entry just ends, and the reader detects that by reaching the end of
    // its range.
    if (!m.has_parameters) return;
    for (const LibComponentValues& c : m.values) {
        enc_int(e, c.component);
        for (const LibPartValues& p : c.parts) {
            enc_int(e, p.part);
            enc_int(e, static_cast<int32_t>(p.values.size()));
            enc_string(e, p.text);
            for (const std::string& v : p.values) enc_string(e, v);
            enc_string(e, p.id);
        }
        // Ends this component's parts, so part numbers written here must be nonzero, as must
        // component numbers.
        enc_int(e, 0);
    }
    enc_int(e, 0);
}

bool lib_decode_macro(LibDecoder& d, LibMacEntry& m) {
    // Older stamps omit fields: expand appears from 10, signal flags from 6, bit from 9, part ids
    // above 4; below 7 each signal has two pin counts that are added.
    m.version = dec_version(d);
    int32_t c, s;
    m.expand = 0;
    if (m.version >= 10 && !dec_int(d, m.expand)) return false;
    if (!dec_count(d, c) || !dec_count(d, s)) return false;
    m.components.clear();
    for (int32_t i = 0; i < c; ++i) {
        LibMacComponent k;
        if (!dec_string(d, k.identity) || !dec_string(d, k.type_name) || !dec_string(d, k.library))
            return false;
        m.components.push_back(k);
    }
    m.signals.clear();
    for (int32_t i = 0; i < s; ++i) {
        LibMacSignal g;
        int32_t n, extra = 0;
        if (!dec_string(d, g.name)) return false;
        if (m.version >= 6 && !dec_int(d, g.flags)) return false;
        if (m.version >= 9 && !dec_int(d, g.bit)) return false;
        if (!dec_count(d, n)) return false;
        if (m.version < 7) {
            if (!dec_count(d, extra)) return false;
            n += extra;
        }
        for (int32_t k = 0; k < n; ++k) {
            LibPinRef p;
            if (!dec_int(d, p.component) || !dec_int(d, p.part) || !dec_int(d, p.pin)) return false;
            g.pins.push_back(p);
        }
        m.signals.push_back(g);
    }
    m.values.clear();
    // Any data left after the signals means a parameter block follows; a block holding only its
    // closing 0 still sets has_parameters.
    m.has_parameters = !dec_at_end(d);
    if (!m.has_parameters) return true;
    for (;;) {
        LibComponentValues v;
        if (!dec_int(d, v.component)) return false;
        if (v.component == 0) break;
        for (;;) {
            LibPartValues p;
            int32_t n;
            if (!dec_int(d, p.part)) return false;
            if (p.part == 0) break;
            if (!dec_count(d, n) || !dec_string(d, p.text)) return false;
            for (int32_t k = 0; k < n; ++k) {
                std::string value;
                if (!dec_string(d, value)) return false;
                p.values.push_back(value);
            }
            if (m.version > 4 && !dec_string(d, p.id)) return false;
            v.parts.push_back(p);
        }
        m.values.push_back(v);
    }
    return true;
}

static void encode_references(LibEncoder& e, const std::vector<LibReferenceRecord>& list,
                              bool names) {
    // Each text gets a signed length: in a name list the first length is negative and the rest
    // positive, in a page list the reverse. Example: names "A" and "BC" give -1 and 2. An empty
    // text has length 0 and so carries no sign.
    enc_int(e, static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        int32_t n = static_cast<int32_t>(list[i].text.size());
        bool negate = names ? i == 0 : i != 0;
        enc_counted_text(e, negate ? -n : n, list[i].text);
        enc_int(e, list[i].align);
    }
}

static bool decode_references(LibDecoder& d, std::vector<LibReferenceRecord>& list) {
    int32_t n;
    if (!dec_count(d, n)) return false;
    list.clear();
    for (int32_t i = 0; i < n; ++i) {
        LibReferenceRecord r;
        int32_t length;
        if (!dec_int(d, length)) return false;
        if (length < -LIB_RECORD_LENGTH || length > LIB_RECORD_LENGTH)
            return dec_fail(d, "text length out of range");
        // The sign is dropped on reading; only its magnitude sizes the text.
        if (!dec_counted_body(d, std::abs(length), r.text) || !dec_int(d, r.align)) return false;
        list.push_back(r);
    }
    return true;
}

void lib_encode_pages(LibEncoder& e, const LibSchEntry& s) {
    // Layout per page: name, format, placements, connections, texts, then the polyline count and
    // the polylines, each led by its point count; lib_decode_pages reads the same order.
    enc_string(e, "#" + std::to_string(LIB_VERSION_SCH));
    enc_int(e, static_cast<int32_t>(s.pages.size()));
    for (const LibPageRecord& p : s.pages) {
        enc_string(e, p.name);
        enc_string(e, p.format);
        enc_int(e, static_cast<int32_t>(p.placements.size()));
        for (const LibPlacementRecord& q : p.placements) {
            enc_int(e, q.component);
            enc_int(e, q.part);
            enc_int(e, q.grid_x);
            enc_int(e, q.grid_y);
            enc_int(e, q.orientation);
            enc_int(e, q.flags);
            enc_real(e, q.scale, 2);
            enc_string(e, q.parameter_text);
        }
        enc_int(e, static_cast<int32_t>(p.connections.size()));
        for (const LibConnectionRecord& c : p.connections) {
            enc_string(e, c.signal);
            enc_int(e, c.flags);
            enc_real(e, c.x, 2);
            enc_real(e, c.y, 2);
            enc_int(e, static_cast<int32_t>(c.name_xy.size() / 2));
            for (size_t i = 0; i + 1 < c.name_xy.size(); i += 2) {
                enc_real(e, c.name_xy[i], 2);
                enc_real(e, c.name_xy[i + 1], 2);
            }
            encode_references(e, c.names, true);
            encode_references(e, c.page_refs, false);
            // Connections whose low three flag bits equal 1 are written with a leg count of 0,
            // whatever legs holds.
            if ((c.flags & 7) == 1) {
                enc_int(e, 0);
                continue;
            }
            enc_int(e, static_cast<int32_t>(c.legs.size()));
            for (const LibRouteLegRecord& l : c.legs) {
                int32_t points = static_cast<int32_t>(l.xy.size() / 2);
                enc_int(e, l.state);
                enc_int(e, l.byte);
                enc_int(e, points);
                // A pin reference is written only for leg states 4 and 5 in the low three bits
                // with at least one point; the reader applies the same test to decide whether one
                // follows.
                if (((l.state & 7) == 4 || (l.state & 7) == 5) && points > 0) {
                    enc_int(e, l.pin.component);
                    enc_int(e, l.pin.part);
                    enc_int(e, l.pin.pin);
                }
                for (size_t i = 0; i + 1 < l.xy.size(); i += 2) {
                    enc_real(e, l.xy[i], 2);
                    enc_real(e, l.xy[i + 1], 2);
                }
            }
        }
        lib_encode_texts(e, p.texts);
        enc_int(e, static_cast<int32_t>(p.polylines.size()));
        for (const LibPolyline& l : p.polylines) lib_encode_polyline(e, l);
    }
}

bool lib_decode_pages(LibDecoder& d, LibSchEntry& s) {
    s.version = dec_version(d);
    int32_t pages;
    if (!dec_count(d, pages)) return false;
    s.pages.clear();
    for (int32_t i = 0; i < pages; ++i) {
        LibPageRecord p;
        if (!dec_string(d, p.name)) return false;
        // Version gates: before 7 the format is two integers, before 8 a placement names its
        // component by identity, flags appear from 13, scale from 14 and parameter text from 9.
        if (s.version < 7) {
            if (!dec_int(d, p.format_numbers[0]) || !dec_int(d, p.format_numbers[1])) return false;
        } else if (!dec_string(d, p.format)) {
            return false;
        }
        int32_t n;
        if (!dec_count(d, n)) return false;
        for (int32_t k = 0; k < n; ++k) {
            LibPlacementRecord q;
            if (s.version < 8) {
                if (!dec_string(d, q.identity)) return false;
            } else if (!dec_int(d, q.component)) {
                return false;
            }
            if (!dec_int(d, q.part) || !dec_int(d, q.grid_x) || !dec_int(d, q.grid_y) ||
                !dec_int(d, q.orientation))
                return false;
            if (s.version >= 13 && !dec_int(d, q.flags)) return false;
            if (s.version >= 14 && !dec_real(d, q.scale)) return false;
            if (s.version >= 9 && !dec_string(d, q.parameter_text)) return false;
            p.placements.push_back(q);
        }
        if (!dec_count(d, n)) return false;
        for (int32_t k = 0; k < n; ++k) {
            LibConnectionRecord c;
            int32_t m;
            if (!dec_string(d, c.signal) || !dec_int(d, c.flags) || !dec_real(d, c.x) ||
                !dec_real(d, c.y) || !dec_count(d, m))
                return false;
            // 2 × m reals follow, the name positions as x, y pairs.
            for (int32_t j = 0; j < 2 * m; ++j) {
                float v;
                if (!dec_real(d, v)) return false;
                c.name_xy.push_back(v);
            }
            if (!decode_references(d, c.names) || !decode_references(d, c.page_refs) ||
                !dec_count(d, m))
                return false;
            for (int32_t j = 0; j < m; ++j) {
                LibRouteLegRecord l;
                int32_t points;
                if (!dec_int(d, l.state) || !dec_int(d, l.byte) || !dec_count(d, points))
                    return false;
                if (((l.state & 7) == 4 || (l.state & 7) == 5) && points > 0) {
                    l.has_pin = true;
                    if (!dec_int(d, l.pin.component) || !dec_int(d, l.pin.part) ||
                        !dec_int(d, l.pin.pin))
                        return false;
                }
                for (int32_t t = 0; t < 2 * points; ++t) {
                    float v;
                    if (!dec_real(d, v)) return false;
                    l.xy.push_back(v);
                }
                c.legs.push_back(l);
            }
            p.connections.push_back(c);
        }
        if (!lib_decode_texts(d, p.texts) || !dec_count(d, n)) return false;
        for (int32_t k = 0; k < n; ++k) {
            LibPolyline l;
            int32_t points;
            // Each polyline here is led by its own point count, read before lib_decode_polyline.
            if (!dec_count(d, points) || !lib_decode_polyline(d, points, l)) return false;
            p.polylines.push_back(l);
        }
        s.pages.push_back(p);
    }
    return true;
}

void lib_encode_par_values(LibEncoder& e, const std::vector<LibParValues>& parts) {
    // Only the part numbers and values are written; how many values each part has is not stored,
    // so a reader must pass the same counts.
    enc_int(e, static_cast<int32_t>(parts.size()));
    for (const LibParValues& p : parts) {
        enc_int(e, p.part);
        for (const std::string& v : p.values) enc_string(e, v);
    }
}

bool lib_decode_par_values(LibDecoder& d, const std::vector<int32_t>& value_counts,
                           std::vector<LibParValues>& parts) {
    int32_t n;
    if (!dec_count(d, n)) return false;
    // value_counts gives each part's value count in order, so the part count in the data must
    // equal its size.
    if (static_cast<size_t>(n) != value_counts.size()) return dec_fail(d, "part count differs");
    parts.clear();
    for (int32_t i = 0; i < n; ++i) {
        LibParValues p;
        if (!dec_int(d, p.part)) return false;
        for (int32_t k = 0; k < value_counts[i]; ++k) {
            std::string v;
            if (!dec_string(d, v)) return false;
            p.values.push_back(v);
        }
        parts.push_back(p);
    }
    return true;
}

void lib_encode_special(LibEncoder& e, const LibSpecialEntry& s) {
    // Layout: source, a constant 1, value, row count, then three full records per row: kind,
    // separator and check in columns 1, 3 and 5, the prompt, and the default text.
    enc_string(e, s.source);
    enc_int(e, 1);
    enc_int(e, s.value);
    enc_int(e, static_cast<int32_t>(s.rows.size()));
    for (const LibSpecialRow& r : s.rows) {
        for (char c : {r.kind, r.separator, r.check})
            if (is_control(static_cast<unsigned char>(c))) {
                fail(e, "control character in a special-data row");
                return;
            }
        if (!lib_counted_text_ok(r.prompt) || !lib_counted_text_ok(r.default_text)) {
            fail(e, "special-data text too long");
            return;
        }
        // Each of these is a record of its own.
        if (entry_mark(r.kind) || (!r.prompt.empty() && entry_mark(r.prompt[0])) ||
            (!r.default_text.empty() && entry_mark(r.default_text[0]))) {
            fail(e, "special-data row would begin a record with % or &");
            return;
        }
        // enc_record closes any pending line first and writes even an empty text as a blank
        // record, so each row takes exactly three records.
        enc_record(e, std::string{r.kind, ' ', r.separator, ' ', r.check});
        enc_record(e, r.prompt);
        enc_record(e, r.default_text);
    }
}

bool lib_decode_special(LibDecoder& d, LibSpecialEntry& s) {
    int32_t one, rows;
    // The constant after source is read into one and not checked.
    if (!dec_string(d, s.source) || !dec_int(d, one) || !dec_int(d, s.value) ||
        !dec_count(d, rows))
        return false;
    s.rows.clear();
    for (int32_t i = 0; i < rows; ++i) {
        LibSpecialRow r;
        std::string chars;
        if (!dec_take_record(d, chars)) return false;
        // dec_take_record trims trailing blanks, so the record is padded back to five characters
        // before columns 1, 3 and 5 are picked; trailing blanks of a prompt or default text are
        // not restored.
        chars.resize(5, ' ');
        r.kind = chars[0];
        r.separator = chars[2];
        r.check = chars[4];
        if (!dec_take_record(d, r.prompt) || !dec_take_record(d, r.default_text)) return false;
        s.rows.push_back(r);
    }
    return true;
}

bool lib_decode_pcb_parameters(LibDecoder& d, std::vector<LibPcbParameter>& parameters) {
    int32_t n;
    parameters.clear();
    // A count is followed by that many name and value words.
    if (!dec_count(d, n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        LibPcbParameter p;
        if (!dec_string(d, p.name) || !dec_string(d, p.value)) return false;
        parameters.push_back(p);
    }
    return true;
}
