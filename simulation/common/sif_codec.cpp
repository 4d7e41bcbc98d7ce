// Stimuli program file container: reading and writing its parts, and the editor's program.
#include "simulation/common/sif_codec.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

#include "base/bfile.h"

namespace {

// Buffer size handed to bf_open when reading from a file.
constexpr uint16_t kReadBuffer = 4096;

// Reads count bytes into out (out may be null to skip them).
bool read_bytes(SifReader* r, void* out, size_t count) {
    // Once failed, every later read returns false, so a chain of reads stops at the first fault
    // and sif_fail keeps that first reason.
    if (r->failed) return false;
    if (r->file) {
        if (out) {
            if (bf_read(r->file, out, count) != count) return sif_fail(r, "the file ends early");
        } else {
            // Skipped bytes from a file are read and thrown away in chunks of at most 256 bytes.
            char scratch[256];
            for (size_t left = count; left > 0;) {
                size_t n = left < sizeof scratch ? left : sizeof scratch;
                if (bf_read(r->file, scratch, n) != n) return sif_fail(r, "the file ends early");
                left -= n;
            }
        }
    } else {
        // Comparing with size - offset cannot wrap, because in memory form offset only advances
        // after this check passes.
        if (count > r->size - r->offset) return sif_fail(r, "the file ends early");
        if (out) std::memcpy(out, r->data + r->offset, count);
    }
    // offset advances in both forms, so fault_offset gives the stream position either way.
    r->offset += count;
    return true;
}

bool read_image(SifReader* r, int size, std::vector<uint8_t>* image) {
    image->assign(static_cast<size_t>(size), 0);
    return read_bytes(r, image->data(), image->size());
}

// One extra part of a statement.
bool read_part(SifReader* r, char part, SifStatement* s, int depth) {
    // The part letter comes from SIF_NODE_PARTS. S, N and P each append one text to s->texts in
    // order, so texts line up with those letters. D and L read nested lists one level deeper.
    switch (part) {
        case 'S':
        case 'N':
        case 'P': {
            SifText t;
            if (!sif_read_text(r, &t)) return false;
            s->texts.push_back(std::move(t));
            return true;
        }
        case 'D':
            return sif_read_declarations(r, &s->declarations, depth + 1);
        case 'L': {
            s->lists.emplace_back();
            return sif_read_list(r, &s->lists.back(), depth + 1);
        }
        case 'V':
            // A value list holds only texts, so it is read at depth 0.
            return sif_read_value_list(r, &s->values);
    }
    return sif_fail(r, "unknown part");
}

// A count, then that many items read by read_one into out; depth is the nesting of the
// list.
template <class T, class ReadOne>
bool read_counted(SifReader* r, std::vector<T>* out, int depth, ReadOne read_one) {
    // The depth check comes before the count. Nesting deeper than SIF_MAX_DEPTH therefore fails
    // before any item is read, which bounds the recursion through statements and declarations.
    if (depth > SIF_MAX_DEPTH) return sif_fail(r, "statements nested too deeply");
    int count;
    if (!sif_read_count(r, &count)) return false;
    // out is cleared and then grows one item at a time. On failure it keeps the items read so far,
    // the partly read last one included.
    out->clear();
    for (int i = 0; i < count; ++i) {
        out->emplace_back();
        if (!read_one(&out->back())) return false;
    }
    return true;
}

void append(SifWriter* w, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    w->bytes.insert(w->bytes.end(), p, p + count);
}

}  // namespace

// ---- Record images ------------------------------------------------------------------------

float sif_get_float(const uint8_t* p) {
    // The float's bits are stored as a little-endian 32-bit word and are copied back into a float
    // with memcpy.
    uint32_t bits = le_get32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void sif_put_float(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    le_put32(p, bits);
}

double sif_get_double(const uint8_t* p) {
    // The low 32 bits sit at p and the high 32 at p+4, a little-endian 64-bit layout.
    uint64_t bits = static_cast<uint64_t>(le_get32(p + 4)) << 32 | le_get32(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::vector<uint8_t> sif_node_image(int kind, int code, int line) {
    // An unknown kind gets only the head size, which still leaves room for the line and code
    // fields.
    int size = (kind >= 0 && kind < SIF_NODE_KINDS) ? SIF_NODE_SIZE[kind] : SIF_HEAD_SIZE;
    std::vector<uint8_t> image(static_cast<size_t>(size), 0);
    // Line and code are stored in 16 bits, so larger values keep only their low 16 bits.
    le_put16(image.data() + SIF_HEAD_LINE, static_cast<uint16_t>(line));
    le_put16(image.data() + SIF_HEAD_CODE, static_cast<uint16_t>(code));
    return image;
}

std::vector<uint8_t> sif_signal_image(float deviation, int output) {
    std::vector<uint8_t> image(SIF_DECL_IMAGE_SIZE, 0);
    le_put16(image.data() + SIF_DECL_KIND, SIF_DECL_SIGNAL);
    sif_put_float(image.data() + SIF_DECL_DEVIATION, deviation);
    le_put16(image.data() + SIF_DECL_OUTPUT, static_cast<uint16_t>(output));
    return image;
}

// ---- Texts ---------------------------------------------------------------------------------

std::string sif_format_fixed(double value) {
    char text[400];
    // Six decimals are always written: 1.5 gives "1.500000" and -0.25 gives "-0.250000". The
    // 400-char buffer holds even the largest doubles, which have over 300 integer digits.
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(text, result.ptr);
}

std::string sif_delay_expression(double deviation) {
    std::string text;
    // Builds the tokens OPEN, 0, COMMA, the deviation and CLOSE. A deviation of 2 puts "2.000000"
    // between the comma and close tokens.
    text += static_cast<char>(SIF_TOK_OPEN);
    text += '0';
    text += static_cast<char>(SIF_TOK_COMMA);
    text += sif_format_fixed(deviation);
    text += static_cast<char>(SIF_TOK_CLOSE);
    return text;
}

size_t sif_parse_number(const char* text, size_t length, double* value) {
    const char* begin = text;
    const char* end = text + length;
    // from_chars takes no '+'; a sign must be followed by a digit or a point.
    bool plus = begin < end && *begin == '+';
    if (plus) ++begin;
    if (begin >= end) return 0;
    // One minus sign is skipped before the digit test, so "-.5" passes while "-x", "inf" and "nan"
    // fail.
    const char* digits = (*begin == '-') ? begin + 1 : begin;
    if (digits >= end || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return 0;
    // A plus followed by a minus, as in "+-1", is not a number.
    if (plus && *begin == '-') return 0;
    double v = 0.0;
    auto result = std::from_chars(begin, end, v, std::chars_format::general);
    if (result.ec != std::errc()) return 0;
    *value = v;
    // The count is measured from text, so it includes the '+': "+1.5x" returns 4 and stores 1.5. A
    // return of 0 means no number was found and *value is left as it was.
    return static_cast<size_t>(result.ptr - text);
}

// ---- Reading -------------------------------------------------------------------------------

void sif_reader_memory(SifReader* r, const uint8_t* data, size_t size) {
    *r = SifReader{};
    r->data = data;
    // A null data pointer gives an empty reader, whatever size says.
    r->size = data ? size : 0;
}

bool sif_reader_open(SifReader* r, const char* name) {
    // The earlier file is closed before the reset, so reusing a reader does not leave a file open.
    sif_reader_close(r);
    *r = SifReader{};
    r->file = bf_open(name, BF_READ | BF_BINARY, kReadBuffer);
    return r->file != nullptr;
}

void sif_reader_close(SifReader* r) {
    if (r->file) bf_close(r->file);
    r->file = nullptr;
}

bool sif_fail(SifReader* r, const char* reason) {
    // Only the first failure is recorded. Later calls keep its reason and offset and just return
    // false.
    if (!r->failed) {
        r->failed = true;
        r->reason = reason;
        r->fault_offset = r->offset;
    }
    return false;
}

bool sif_at_end(SifReader* r) {
    // In file form the end is reached when bf_fill returns false. In memory form it is reached
    // when offset reaches size.
    if (r->file) return !bf_fill(r->file);
    return r->offset >= r->size;
}

bool sif_read_u16(SifReader* r, uint16_t* value) {
    uint8_t b[2];
    if (!read_bytes(r, b, 2)) return false;
    *value = le_get16(b);
    return true;
}

bool sif_read_count(SifReader* r, int* count) {
    uint16_t v;
    if (!sif_read_u16(r, &v)) return false;
    // Values above 0x7FFF would be negative as signed 16-bit counts, so counts range from 0 to
    // 32767.
    if (v > 0x7FFF) return sif_fail(r, "a negative count");
    *count = v;
    return true;
}

bool sif_read_text(SifReader* r, SifText* text) {
    int length;
    // The stored length counts the closing NUL: "ab" is stored as 3 followed by 'a', 'b', NUL. A
    // length of 0 means an absent text, which is not the same as an empty text (length 1 and a
    // single NUL).
    if (!sif_read_count(r, &length)) return false;
    if (length == 0) {
        text->reset();
        return true;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!read_bytes(r, bytes.data(), bytes.size())) return false;
    // The last byte must be the only NUL, so the text reads back the same through c_str when
    // written.
    if (bytes.back() != '\0') return sif_fail(r, "a string without its NUL");
    bytes.pop_back();
    if (bytes.find('\0') != std::string::npos) return sif_fail(r, "a NUL inside a string");
    *text = std::move(bytes);
    return true;
}

bool sif_read_value_list(SifReader* r, std::vector<SifText>* out) {
    return read_counted(r, out, 0, [r](SifText* t) { return sif_read_text(r, t); });
}

bool sif_read_declaration(SifReader* r, SifDeclaration* d) {
    uint16_t kind;
    if (!sif_read_u16(r, &kind)) return false;
    // Kinds below SIF_DECL_GROUP, or at SIF_DECL_KINDS and above, are turned down.
    if (kind < SIF_DECL_GROUP || kind >= SIF_DECL_KINDS) return sif_fail(r, "an unknown declaration kind");
    d->kind = static_cast<int16_t>(kind);
    int size = kind == SIF_DECL_GROUP ? SIF_GROUP_IMAGE_SIZE : SIF_DECL_IMAGE_SIZE;
    if (!read_image(r, size, &d->image)) return false;
    // The kind is stored twice, before the image and inside it, and the two must agree.
    if (le_get16(d->image.data() + SIF_DECL_KIND) != kind) {
        return sif_fail(r, "a declaration whose image holds another kind");
    }
    if (!sif_read_text(r, &d->name)) return false;
    if (!d->name || d->name->empty()) return sif_fail(r, "a declaration without a name");
    if (kind == SIF_DECL_GROUP) {
        // A group's member count comes from its image, not from the stream. The members follow
        // with no count of their own, and sif_write_declaration writes them the same way.
        uint16_t members = le_get16(d->image.data() + SIF_DECL_GROUP_COUNT);
        if (members > 0x7FFF) return sif_fail(r, "a negative count");
        for (int i = 0; i < members; ++i) {
            SifText t;
            if (!sif_read_text(r, &t)) return false;
            d->members.push_back(std::move(t));
        }
        return true;
    }
    if (!sif_read_text(r, &d->value)) return false;
    if (!sif_read_value_list(r, &d->value_list)) return false;
    // The table entry count is also kept in the image. The table's entries × SIF_TABLE_ENTRY bytes
    // follow with no count of their own.
    uint16_t entries = le_get16(d->image.data() + SIF_DECL_TABLE_COUNT);
    if (entries > 0x7FFF) return sif_fail(r, "a negative count");
    if (!read_image(r, entries * SIF_TABLE_ENTRY, &d->table)) return false;
    return sif_read_text(r, &d->procedure);
}

bool sif_read_declarations(SifReader* r, std::vector<SifDeclaration>* out, int depth) {
    return read_counted(r, out, depth, [r](SifDeclaration* d) { return sif_read_declaration(r, d); });
}

bool sif_read_statement_head(SifReader* r, SifStatement* s) {
    uint16_t kind;
    if (!sif_read_u16(r, &kind)) return false;
    // The kind is checked before it indexes SIF_NODE_SIZE and SIF_NODE_PARTS.
    if (kind >= SIF_NODE_KINDS) return sif_fail(r, "an unknown node kind");
    *s = SifStatement{};
    s->kind = static_cast<int16_t>(kind);
    if (!read_image(r, SIF_NODE_SIZE[kind], &s->image)) return false;
    if (!sif_code_fits_node(kind, sif_statement_code(*s))) {
        return sif_fail(r, "a statement code that does not fit its node kind");
    }
    return true;
}

bool sif_read_statement(SifReader* r, SifStatement* s, int depth) {
    if (depth > SIF_MAX_DEPTH) return sif_fail(r, "statements nested too deeply");
    if (!sif_read_statement_head(r, s)) return false;
    // The parts string of the kind sets the reading order. sif_write_statement walks the same
    // string, so reading and writing agree.
    for (const char* part = SIF_NODE_PARTS[s->kind]; *part; ++part) {
        if (!read_part(r, *part, s, depth)) return false;
    }
    return true;
}

bool sif_read_list(SifReader* r, std::vector<SifStatement>* out, int depth) {
    // Every statement of a list is read at the list's depth; read_part adds one for the lists
    // nested inside.
    return read_counted(r, out, depth, [r, depth](SifStatement* s) { return sif_read_statement(r, s, depth); });
}

// ---- Writing -------------------------------------------------------------------------------

void sif_write_u16(SifWriter* w, int value) { le_append16(w->bytes, static_cast<uint32_t>(value)); }

void sif_write_text(SifWriter* w, const SifText& text) {
    if (!text) {
        sif_write_u16(w, 0);
        return;
    }
    // The length includes the NUL, which c_str supplies for the append.
    sif_write_u16(w, static_cast<int>(text->size() + 1));
    append(w, text->c_str(), text->size() + 1);
}

void sif_write_declaration(SifWriter* w, const SifDeclaration& d) {
    // The writer keeps the reader's order. The image's group and table counts must match members
    // and table, since no separate count is written for them.
    sif_write_u16(w, d.kind);
    append(w, d.image.data(), d.image.size());
    sif_write_text(w, d.name);
    if (d.kind == SIF_DECL_GROUP) {
        for (const SifText& m : d.members) sif_write_text(w, m);
        return;
    }
    sif_write_text(w, d.value);
    sif_write_u16(w, static_cast<int>(d.value_list.size()));
    for (const SifText& v : d.value_list) sif_write_text(w, v);
    append(w, d.table.data(), d.table.size());
    sif_write_text(w, d.procedure);
}

void sif_write_statement(SifWriter* w, const SifStatement& s) {
    sif_write_u16(w, s.kind);
    append(w, s.image.data(), s.image.size());
    size_t text = 0;
    size_t list = 0;
    // An unknown kind gets only its kind and image, with no parts.
    const char* parts = (s.kind >= 0 && s.kind < SIF_NODE_KINDS) ? SIF_NODE_PARTS[s.kind] : "";
    for (const char* part = parts; *part; ++part) {
        switch (*part) {
            case 'S':
            case 'N':
            case 'P':
                // A missing text is written as absent, and a missing list as empty (count 0), so
                // the stream still has one item per part letter.
                sif_write_text(w, text < s.texts.size() ? s.texts[text] : SifText());
                ++text;
                break;
            case 'D':
                sif_write_u16(w, static_cast<int>(s.declarations.size()));
                for (const SifDeclaration& d : s.declarations) sif_write_declaration(w, d);
                break;
            case 'L':
                sif_write_list(w, list < s.lists.size() ? s.lists[list] : std::vector<SifStatement>());
                ++list;
                break;
            case 'V':
                sif_write_u16(w, static_cast<int>(s.values.size()));
                for (const SifText& v : s.values) sif_write_text(w, v);
                break;
        }
    }
}

void sif_write_list(SifWriter* w, const std::vector<SifStatement>& list) {
    sif_write_u16(w, static_cast<int>(list.size()));
    for (const SifStatement& s : list) sif_write_statement(w, s);
}

void sif_patch_u16(SifWriter* w, size_t offset, int value) {
    // An offset that would run past the written bytes is ignored.
    if (offset + 2 > w->bytes.size()) return;
    le_put16(w->bytes.data() + offset, static_cast<uint16_t>(value));
}

// ---- The editor's program ---------------------------------------------------------------------

bool sif_compile_stimuli(SifWriter* w, const std::string& block_name,
                        const std::vector<SifSignal>& signals, float max_time) {
    // The writer starts empty, and every failure path leaves it empty.
    w->bytes.clear();
    if (signals.size() > static_cast<size_t>(SIF_MAX_STATEMENTS)) return false;
    // A transition value masked with 3 indexes this: 0 gives '0', 1 gives '1', 2 gives 'X' and 3
    // gives 'Z'.
    static const char kValues[] = "01XZ";

    // Writes 1, the block name, the signal count and one signal declaration each. Then come 1, the
    // procedure node and its start name, 0, and a statement count patched after the loop.
    sif_write_u16(w, 1);
    sif_write_text(w, block_name);
    sif_write_u16(w, static_cast<int>(signals.size()));
    for (size_t i = 0; i < signals.size(); ++i) {
        SifDeclaration d;
        d.kind = SIF_DECL_SIGNAL;
        // Each signal's output number is its 1-based position.
        d.image = sif_signal_image(signals[i].deviation, static_cast<int>(i + 1));
        d.name = signals[i].name;
        d.value = std::string("0");
        d.procedure = std::string(SIF_NO_PROCEDURE);
        sif_write_declaration(w, d);
    }
    sif_write_u16(w, 1);
    sif_write_u16(w, SIF_NODE_PROCEDURE);
    std::vector<uint8_t> procedure = sif_node_image(SIF_NODE_PROCEDURE, SIF_NODE_PROCEDURE, 0);
    append(w, procedure.data(), procedure.size());
    sif_write_text(w, std::string(SIF_START_PROCEDURE));
    sif_write_u16(w, 0);
    // The statement count is known only after the loop, so its offset is saved and 0 is written in
    // its place.
    size_t count_at = w->bytes.size();
    sif_write_u16(w, 0);

    // Each pass writes the transition of every signal that is due at the time cursor (a
    // time out of order counts as due at once), then a wait up to the earliest
    // transition left at or before the maximum time.
    std::vector<size_t> next(signals.size(), 0);
    double cursor = 0.0;
    long statements = 0;
    while (statements <= SIF_MAX_STATEMENTS) {
        for (size_t i = 0; i < signals.size(); ++i) {
            const std::vector<SifTransition>& t = signals[i].transitions;
            // A pass writes at most one transition per signal. A second transition of the same
            // signal at the same time waits one pass, with a 0.000000 wait between.
            if (next[i] >= t.size() || !(t[next[i]].mean <= cursor && t[next[i]].mean <= max_time)) continue;
            const SifTransition& tr = t[next[i]];
            SifStatement a;
            a.kind = SIF_NODE_ASSIGN;
            a.image = sif_node_image(SIF_NODE_ASSIGN, SIF_NODE_ASSIGN, 0);
            // Assign texts follow the part order: the value, an absent text, the signal name and
            // the delay expression.
            a.texts = {std::string(1, kValues[tr.value & 3]), SifText(), signals[i].name,
                       sif_delay_expression(tr.deviation)};
            sif_write_statement(w, a);
            ++next[i];
            ++statements;
        }
        bool found = false;
        double earliest = 0.0;
        for (size_t i = 0; i < signals.size(); ++i) {
            const std::vector<SifTransition>& t = signals[i].transitions;
            // A transition after max_time is never written. next stays on it, so the same signal's
            // later transitions are never written either.
            if (next[i] >= t.size() || !(t[next[i]].mean <= max_time)) continue;
            double m = t[next[i]].mean;
            if (!found || m < earliest) earliest = m;
            found = true;
        }
        if (!found) break;
        // A time below the cursor (out of order) is raised to the cursor, so a wait is never
        // negative.
        if (earliest < cursor) earliest = cursor;
        SifStatement wait;
        wait.kind = SIF_NODE_WAIT;
        wait.image = sif_node_image(SIF_NODE_WAIT, SIF_NODE_WAIT, 0);
        wait.image[SIF_WAIT_FOR_TIME] = 1;
        // With A at 0 and 5, B at 3 and max 10, the output is assign A, wait 3.000000, assign B,
        // wait 2.000000, assign A. Nothing is left after that, so 5 statements.
        wait.texts = {sif_format_fixed(earliest - cursor)};
        sif_write_statement(w, wait);
        ++statements;
        cursor = earliest;
    }
    // The loop ends with statements above SIF_MAX_STATEMENTS only when a pass overran the limit.
    // The partly written program is then dropped.
    if (statements > SIF_MAX_STATEMENTS) {
        w->bytes.clear();
        return false;
    }
    sif_write_u16(w, 0);   // the procedure's linked item: none
    sif_write_u16(w, 0);   // the end of the procedure blocks
    // statements is at most SIF_MAX_STATEMENTS here, so the count can be patched over the 0
    // written earlier.
    sif_patch_u16(w, count_at, static_cast<int>(statements));
    return true;
}
