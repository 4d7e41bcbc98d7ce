// The network file: its records placed field by field from the network it describes.
#include "simulation/common/xr_codec.h"

#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "simulation/common/et_codec.h"

namespace {

// Longest record the writer makes. A field is never split, so a single field longer than this
// still goes on a record of its own.
constexpr size_t kColumns = 80;

// Fields placed left to right: a field that would pass column 80 ends the record first.
struct Records {
    // out holds the finished records in order; line is the record being built, which end() moves
    // into out.
    std::vector<std::string> out;
    std::string line;

    // The record is ended first only when it already holds text. With 76 characters on the line,
    // integer 123 (" 123", 4 characters) still fits at 80, but 1234 (" 1234", 5 characters) starts
    // the next record.
    void field(const std::string& text) {
        if (!line.empty() && line.size() + text.size() > kColumns) end();
        line += text;
    }
    // Each number carries its own leading blank, so numbers placed one after another stay
    // separated, even across a wrap, where the new record starts with that blank.
    void integer(long long value) { field(text_format(" %lld", value)); }
    // Ends the record when it holds anything.
    void end() {
        // An empty line yields no record, so a second end(), or one on nothing, adds nothing.
        // Trailing blanks, such as the separator fields written after counts, are cut.
        if (line.empty()) return;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
        line.clear();
    }
    // Puts text on a record of its own, closing any open record before it; an empty text adds no
    // record at all.
    void record(const std::string& text) {
        end();
        field(text);
        end();
    }
};

// Key, a blank, the usage count and the component numbers form one record, wrapped at 80 columns
// when there are many components.
void group_entry(Records& r, const XrGroup& g) {
    r.field(g.key);
    r.field(" ");
    r.integer(g.usage);
    for (int32_t c : g.components) r.integer(c);
    r.end();
}

// A parameter section: the count of its entries, a blank, then one record per entry (the
// first on the count record).
void parameter_section(Records& r, const std::vector<XrGroup>& groups) {
    // The count record is left open, so the first entry is appended to it behind the blank field.
    r.integer(static_cast<long>(groups.size()));
    r.field(" ");
    for (const XrGroup& g : groups) group_entry(r, g);
    // With no entries, this closes the count record on its own, which reads " 0" after trimming.
    r.end();
}

}  // namespace

// The records in file order: the first line, the module list and stimulus connections, the network
// definition, the three parameter sections and the closing "%&".
std::vector<std::string> xr_records(const XrNetwork& n) {
    Records r;
    r.record(n.first_line);
    r.record("%COMPONENT MODULES");
    // The module count and all names share one record, wrapped as needed.
    r.integer(static_cast<long>(n.modules.size()));
    for (const std::string& m : n.modules) r.field(" " + m);
    r.end();

    r.record("%STIMULI CONNECTIONS");
    for (const XrStimulus& x : n.stimuli) {
        r.field(x.name);
        r.integer(x.drivers);
        r.integer(x.loads);
        r.end();
    }

    r.record("%NETWORK DEFINITION");
    // The reader takes the component count as the difference of these two counts, so both must
    // agree with the lists below.
    r.integer(static_cast<long>(n.components.size() + n.signals.size()));
    r.integer(static_cast<long>(n.signals.size()));
    r.field(" ");
    // The first component follows the counts on their record, like the first entry of a parameter
    // section.
    for (const XrComponent& c : n.components) {
        r.field(" ");
        r.field(c.label);
        r.field(" ");
        r.field(c.type);
        r.field(" ");
        r.field(c.model);
        r.integer(c.inputs);
        r.integer(c.outputs);
        r.end();
    }
    // Closes the count record when there are no components; otherwise it is already closed and
    // this adds nothing.
    r.end();
    for (const XrSignal& s : n.signals) {
        r.field(" ");
        r.field(s.name);
        r.field(" " + s.word + " ");
        r.field(s.model);
        r.integer(s.drivers);
        r.integer(s.loads);
        r.end();
    }
    // The reader accepts block numbers components+1 .. elements and reads drivers+loads pin pairs
    // per block, taken from the signal the number selects, so the pins must match that signal's
    // counts.
    for (const XrBlock& b : n.blocks) {
        r.integer(b.number);
        for (const XrPin& p : b.pins) {
            // A stimulus pin is written as component 0, pin 0, whatever its other fields hold.
            if (p.stimulus) {
                r.field(" 0 0");
                continue;
            }
            r.integer(p.component);
            r.integer(p.pin);
        }
        r.end();
    }

    r.record("%SYSTEM DEFINED PARAMETERS");
    parameter_section(r, n.system);
    r.record("%MODEL DEFINED PARAMETERS");
    parameter_section(r, n.model);

    r.record("%USER DEFINED PARAMETERS");
    // The user section has no record per entry: the count and all key and component pairs run on
    // as fields, wrapping at 80 columns.
    r.integer(static_cast<long>(n.user.size()));
    r.field(" ");
    for (const XrUserEntry& u : n.user) {
        r.field(" " + u.key);
        r.integer(u.component);
    }
    r.end();
    r.record("%&");
    return r.out;
}

std::string xr_encode(const XrNetwork& network) {
    std::string bytes;
    // Every record, the last included, ends with CR LF.
    for (const std::string& line : xr_records(network)) bytes += line + "\r\n";
    return bytes;
}

// ---- Reading -----------------------------------------------------------------------------

namespace {

// Only trailing blanks and tabs are cut, so a heading with leading blanks does not match.
std::string trailing_trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blank-separated fields read across lines.
struct Fields {
    // lines is held by reference; the vector and the bytes its views point into must outlive the
    // Fields.
    const std::vector<std::string_view>& lines;
    // line and column mark the next unread character.
    size_t line = 0;
    size_t column = 0;

    // The next field, false at the end of the file.
    bool next(std::string* field) {
        while (line < lines.size()) {
            std::string_view l = lines[line];
            while (column < l.size() && is_blank(l[column])) ++column;
            if (column < l.size()) {
                size_t start = column;
                while (column < l.size() && !is_blank(l[column])) ++column;
                field->assign(l.data() + start, column - start);
                return true;
            }
            ++line;
            column = 0;
        }
        return false;
    }
    // Moves to the line after the heading, keeping what stood before it (see XrParsed);
    // *last tells whether the heading is the last line.
    bool section(const char* heading, std::vector<std::string>* before, bool* rest, bool* last) {
        // Unread fields left on the current line are kept first in before, and rest records
        // whether there were any. That line is then passed over without being compared to the
        // heading. Every other non-empty line before the heading is kept trimmed.
        if (line < lines.size()) {
            size_t c = column;
            std::string_view l = lines[line];
            while (c < l.size() && is_blank(l[c])) ++c;
            if (c < l.size()) before->push_back(trailing_trimmed(std::string(l.substr(c))));
            *rest = !before->empty();
            ++line;
        }
        for (; line < lines.size(); ++line) {
            std::string t = trailing_trimmed(std::string(lines[line]));
            if (t == heading) {
                ++line;
                column = 0;
                *last = line == lines.size();
                return true;
            }
            if (!t.empty()) before->push_back(t);
        }
        // When the heading is not found, the position stays at the end of lines, so any later read
        // meets the end.
        column = 0;
        return false;
    }
};

// A whole number written as the writer writes it: up to nine digits, the first no 0 unless
// it is the only one, and a '-' before them when negative (not before a lone 0).
bool plain_whole(const std::string& t, int32_t* value) {
    // Nine digits keep n below 10^9, so the loop cannot overflow int32. "0" passes; "-0", "05",
    // "+5" and a lone "-" are refused here.
    size_t at = !t.empty() && t[0] == '-' ? 1 : 0;
    size_t digits = t.size() - at;
    if (digits == 0 || digits > 9 || (t[at] == '0' && (digits > 1 || at == 1))) return false;
    int32_t n = 0;
    for (size_t i = at; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        n = n * 10 + (t[i] - '0');
    }
    *value = at == 1 ? -n : n;
    return true;
}

struct Parser {
    Fields f;
    XrParsed& out;
    XrNumbers numbers;

    // Only the latest fault is kept. The field text is stored for a bad field only, since a
    // missing one has none.
    bool fail(XrFaultKind kind, XrPlace place, size_t record, size_t field, const std::string& text) {
        out.fault = XrFault{kind, place, record, field, kind == XR_FIELD_BAD ? text : std::string()};
        return false;
    }
    bool text(std::string* v, XrPlace place, size_t record, size_t field) {
        if (!f.next(v)) return fail(XR_FIELD_MISSING, place, record, field, "");
        return true;
    }
    // lo and hi bound the value inclusively; the defaults admit any int32.
    bool number(int32_t* v, XrPlace place, size_t record, size_t field, int64_t lo = INT32_MIN,
                int64_t hi = INT32_MAX) {
        std::string t;
        if (!f.next(&t)) return fail(XR_FIELD_MISSING, place, record, field, "");
        int32_t n = 0;
        if (plain_whole(t, &n)) {   // the common case: read as either reading reads it, spelled as written
            if (n < lo || n > hi) return fail(XR_FIELD_BAD, place, record, field, t);
            *v = n;
            return true;
        }
        // A field the fast path refuses goes through the chosen reading. Its exact text is kept
        // when it differs from the plain decimal of its value, so xr_number_text can give it back
        // as it was read.
        if (!xr_whole(numbers, t, &n) || n < lo || n > hi) return fail(XR_FIELD_BAD, place, record, field, t);
        if (t != std::to_string(n)) out.spelled.push_back(XrSpelling{place, record, field, t});
        *v = n;
        return true;
    }

    // Reads the counts, then the components, signals and blocks, in that order. Each record is
    // appended even when one of its fields fails, so out holds everything read up to the fault.
    bool definition() {
        XrNetwork& n = out.network;
        // signals is bounded by elements, so components, their difference, is never negative.
        if (!number(&out.elements, XR_AT_COUNTS, 0, 0, 0) || !number(&out.signals, XR_AT_COUNTS, 0, 1, 0, out.elements))
            return false;
        int32_t components = out.elements - out.signals;
        for (int32_t k = 0; k < components; ++k) {
            XrComponent c;
            size_t r = static_cast<size_t>(k);
            int32_t in = 0, outs = 0;
            bool ok = text(&c.label, XR_AT_COMPONENT, r, 0) && text(&c.type, XR_AT_COMPONENT, r, 1) &&
                      text(&c.model, XR_AT_COMPONENT, r, 2) && number(&in, XR_AT_COMPONENT, r, 3) &&
                      number(&outs, XR_AT_COMPONENT, r, 4);
            c.inputs = in;
            c.outputs = outs;
            n.components.push_back(std::move(c));
            if (!ok) return false;
        }
        for (int32_t k = 0; k < out.signals; ++k) {
            XrSignal s;
            size_t r = static_cast<size_t>(k);
            s.word.clear();
            bool ok = text(&s.name, XR_AT_SIGNAL, r, 0) && text(&s.word, XR_AT_SIGNAL, r, 1) &&
                      text(&s.model, XR_AT_SIGNAL, r, 2) && number(&s.drivers, XR_AT_SIGNAL, r, 3, 0) &&
                      number(&s.loads, XR_AT_SIGNAL, r, 4, 0);
            n.signals.push_back(std::move(s));
            if (!ok) return false;
        }
        for (int32_t k = 0; k < out.signals; ++k) {
            XrBlock b;
            size_t r = static_cast<size_t>(k);
            // Bounding the number maps it onto a signal. With 5 elements and 2 signals there are 3
            // components, so numbers 4 and 5 select signals 0 and 1.
            bool ok = number(&b.number, XR_AT_BLOCK, r, 0, components + 1, out.elements);
            const XrSignal* s = ok ? &n.signals[static_cast<size_t>(b.number - components - 1)] : nullptr;
            // Drivers and loads are added in 64 bits, so two large counts cannot overflow. Pin p
            // uses fields 1+2p and 2+2p of the block.
            int64_t pins = s ? static_cast<int64_t>(s->drivers) + s->loads : 0;
            for (int64_t p = 0; ok && p < pins; ++p) {
                XrPin pin;
                size_t at = 1 + 2 * static_cast<size_t>(p);
                ok = number(&pin.component, XR_AT_BLOCK, r, at) && number(&pin.pin, XR_AT_BLOCK, r, at + 1);
                if (ok) {
                    b.pins.push_back(pin);
                } else if (out.fault.field == at + 1) {
                    out.fault.component = pin.component;
                }
            }
            n.blocks.push_back(std::move(b));
            if (!ok) return false;
        }
        return true;
    }

    // A system or model section: the count, then per entry the key, its usage count and
    // that many component numbers.
    bool groups(XrPlace place, std::vector<XrGroup>* groups, int32_t* entries) {
        int32_t count = 0;
        // entries is set before any entry is read, so the declared count survives a fault. Record
        // 0 is the count and the entries are records 1 onward, with their component numbers from
        // field 2.
        if (!number(&count, place, 0, 0, 0)) return false;
        *entries = count;
        for (int32_t k = 0; k < count; ++k) {
            XrGroup g;
            size_t r = static_cast<size_t>(k) + 1;
            bool ok = text(&g.key, place, r, 0) && number(&g.usage, place, r, 1, 0);
            for (int32_t u = 0; ok && u < g.usage; ++u) {
                int32_t c = 0;
                ok = number(&c, place, r, 2 + static_cast<size_t>(u));
                if (ok) g.components.push_back(c);
            }
            groups->push_back(std::move(g));
            if (!ok) return false;
        }
        return true;
    }

    // Same layout as a parameter section, but each entry is a key and one component number; the
    // count goes to entries[2].
    bool users() {
        int32_t count = 0;
        if (!number(&count, XR_AT_USER, 0, 0, 0)) return false;
        out.entries[2] = count;
        for (int32_t k = 0; k < count; ++k) {
            XrUserEntry u;
            size_t r = static_cast<size_t>(k) + 1;
            bool ok = text(&u.key, XR_AT_USER, r, 0) && number(&u.component, XR_AT_USER, r, 1);
            out.network.user.push_back(std::move(u));
            if (!ok) return false;
        }
        return true;
    }
};

// The lines of the head of the file up to "%NETWORK DEFINITION": the module list and the
// stimulus connections, read as far as they read (no program uses them).
void head(const std::vector<std::string_view>& lines, size_t end, XrNetwork& n) {
    size_t i = 1;
    auto heading = [&](const char* h) { return i < end && trailing_trimmed(std::string(lines[i])) == h; };
    if (heading("%COMPONENT MODULES")) {
        std::vector<std::string> words;
        // Gathers the words of every line up to the next line starting with '%'. The first word,
        // the count, is dropped and not checked against the names.
        for (++i; i < end && lines[i].compare(0, 1, "%") != 0; ++i)
            for (std::string& w : text_split_words(std::string(lines[i]))) words.push_back(std::move(w));
        for (size_t k = 1; k < words.size(); ++k) n.modules.push_back(words[k]);
    }
    if (heading("%STIMULI CONNECTIONS")) {
        for (++i; i < end && lines[i].compare(0, 1, "%") != 0; ++i) {
            std::vector<std::string> w = text_split_words(std::string(lines[i]));
            XrStimulus x;
            // A line that is not exactly a name and two int32 numbers is passed over without a
            // fault.
            if (w.size() != 3 || !text_to_int32(w[1].c_str(), &x.drivers) || !text_to_int32(w[2].c_str(), &x.loads))
                continue;
            x.name = w[0];
            n.stimuli.push_back(std::move(x));
        }
    }
}

}  // namespace

// The two readings are those of the stimuli connection file's codec.
bool xr_whole(XrNumbers numbers, const std::string& field, int32_t* value) {
    // XR_DIGITS selects the strict reading, any other value the lenient one.
    return et_whole(numbers == XR_DIGITS ? ET_STRICT : ET_LENIENT, field, value);
}

const XrFault* xr_stopped_at(const XrParsed& parsed, XrPlace place, size_t record, size_t field) {
    const XrFault& f = parsed.fault;
    // Only missing or bad field faults are matched; any other fault kind returns null.
    if (f.kind != XR_FIELD_MISSING && f.kind != XR_FIELD_BAD) return nullptr;
    return f.place == place && f.record == record && f.field == field ? &f : nullptr;
}

std::string xr_number_text(const XrParsed& parsed, XrPlace place, size_t record, size_t field, int64_t value) {
    for (const XrSpelling& s : parsed.spelled)
        if (s.place == place && s.record == record && s.field == field) return s.text;
    return std::to_string(value);
}

// True when the fault is the missing heading of that place, or when that place's heading was found
// as the file's last line and the fault lies there.
bool xr_heading_missing(const XrParsed& parsed, XrPlace place) {
    const XrFault& f = parsed.fault;
    if (parsed.heading_last && f.place == place) return true;
    return place == XR_AT_COUNTS ? f.kind == XR_NO_NETWORK : f.kind == XR_NO_SECTION && f.place == place;
}

XrParsed xr_parse(const std::string& bytes, XrNumbers numbers) {
    XrParsed out;
    std::vector<std::string_view> lines = text_split_line_views(bytes);
    if (!lines.empty()) out.network.first_line = trailing_trimmed(std::string(lines[0]));
    // compare on a first line shorter than 12 characters just returns non-zero.
    out.stamped = out.network.first_line.compare(0, 12, "LAST ACCESS:") == 0;
    size_t definition = 0;
    while (definition < lines.size() && trailing_trimmed(std::string(lines[definition])) != "%NETWORK DEFINITION") {
        ++definition;
    }
    // Without the network heading, only the first line and this fault are filled.
    if (definition >= lines.size()) {
        out.fault.kind = XR_NO_NETWORK;
        return out;
    }
    head(lines, definition, out.network);
    out.heading_last = definition + 1 == lines.size();
    // Parsing resumes on the line after the heading, and each step below returns at the first
    // fault, leaving it in out.fault with all parts read so far. Each section found rewrites
    // heading_last, so it describes the last heading reached.
    Parser p{Fields{lines, definition + 1, 0}, out, numbers};
    if (!p.definition()) return out;
    if (!p.f.section("%SYSTEM DEFINED PARAMETERS", &out.before[0], &out.rest_before[0], &out.heading_last))
        return p.fail(XR_NO_SECTION, XR_AT_SYSTEM, 0, 0, ""), out;
    if (!p.groups(XR_AT_SYSTEM, &out.network.system, &out.entries[0])) return out;
    if (!p.f.section("%MODEL DEFINED PARAMETERS", &out.before[1], &out.rest_before[1], &out.heading_last))
        return p.fail(XR_NO_SECTION, XR_AT_MODEL, 0, 0, ""), out;
    if (!p.groups(XR_AT_MODEL, &out.network.model, &out.entries[1])) return out;
    if (!p.f.section("%USER DEFINED PARAMETERS", &out.before[2], &out.rest_before[2], &out.heading_last))
        return p.fail(XR_NO_SECTION, XR_AT_USER, 0, 0, ""), out;
    // A fault in the user section is recorded in out.fault; out is returned either way.
    p.users();
    return out;
}
