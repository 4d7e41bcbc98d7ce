// The back-annotation file reader: fields of "<design>.irp" and the changes they make up.
#include "schematic/library/backanno.h"

namespace {

bool line_end(char c) { return c == '\n' || c == '\r'; }
bool separator(char c) { return c == ' ' || c == '\t'; }

// Steps over one line end (CR LF counts once) and counts the line.
void take_line_end(IrpReader* r) {
    const std::string& b = *r->bytes;
    if (b[r->pos] == '\r' && r->pos + 1 < b.size() && b[r->pos + 1] == '\n') ++r->pos;
    ++r->pos;
    ++r->line;
}

// A byte that no name of the schematic holds: a control character or DEL.
bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The byte an escape "%dddd" at pos spells, or -1 when it is refused: fewer than four digits
// on the line, or a value that no name of the schematic holds (a control character, a blank,
// DEL, above 255).
int escape_value(const std::string& b, size_t pos) {
    int v = 0;
    for (size_t i = 1; i <= 4; ++i) {
        if (pos + i >= b.size()) return -1;
        char c = b[pos + i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    if (control(static_cast<unsigned char>(v)) || v == ' ' || v > 255) return -1;
    return v;
}

// Reads the next field; a keyword that names none of the three changes is no change.
bool next(IrpReader* r, IrpField* f, bool* end) {
    if (!irp_read_field(r, f)) {
        *end = true;
        return false;
    }
    return true;
}

bool is_change(const IrpField& f) {
    return f.keyword && (f.text == "REN_COM" || f.text == "SWA_GAT" || f.text == "SWA_PIN");
}

}  // namespace

void irp_reader_init(IrpReader* r, const std::string* bytes) {
    r->bytes = bytes;
    r->pos = 0;
    r->line = 1;
}

bool irp_read_field(IrpReader* r, IrpField* field) {
    const std::string& b = *r->bytes;
    while (r->pos < b.size()) {
        char c = b[r->pos];
        if (separator(c)) ++r->pos;
        else if (line_end(c)) take_line_end(r);
        else break;
    }
    if (r->pos >= b.size()) return false;
    IrpField f;
    f.line = r->line;
    if (b[r->pos] == '.') {
        f.keyword = true;
        ++r->pos;
    }
    bool quoted = false;
    while (r->pos < b.size()) {
        char c = b[r->pos];
        if (line_end(c)) break;
        if (quoted) {
            ++r->pos;
            if (c == '"') {
                quoted = false;
                break;
            }
            if (c == '\t') continue;
            if (control(static_cast<unsigned char>(c))) f.bad = true;
            f.text += c;
            continue;
        }
        if (separator(c)) break;
        if (c == '"') {
            quoted = true;
            ++r->pos;
            continue;
        }
        if (c == '%') {
            int v = escape_value(b, r->pos);
            if (v < 0) {
                f.bad = true;
                f.text += c;
                ++r->pos;
                continue;
            }
            f.text += static_cast<char>(v);
            r->pos += 5;
            continue;
        }
        if (control(static_cast<unsigned char>(c))) f.bad = true;
        f.text += c;
        ++r->pos;
    }
    if (quoted) f.bad = true;   // a quote not closed on its line
    *field = std::move(f);
    return true;
}

void irp_skip_line(IrpReader* r) {
    const std::string& b = *r->bytes;
    while (r->pos < b.size() && !line_end(b[r->pos])) ++r->pos;
    if (r->pos < b.size()) take_line_end(r);
}

std::vector<IrpChange> irp_parse(const std::string& bytes) {
    std::vector<IrpChange> out;
    IrpReader r;
    irp_reader_init(&r, &bytes);
    IrpField f;
    bool end = false;
    bool pending = false;   // f holds a keyword met inside a change, still to be dispatched
    while (!end) {
        if (!pending && !next(&r, &f, &end)) break;
        pending = false;
        if (!is_change(f)) {
            // Header keywords, ".END" and stray fields: the rest of their line goes with them
            // (a field never takes the end of its line).
            irp_skip_line(&r);
            continue;
        }
        IrpChange change;
        change.kind = f.text == "REN_COM" ? IRP_RENAME : f.text == "SWA_GAT" ? IRP_SWAP_GATES : IRP_SWAP_PINS;
        // The parts the change names; a keyword in their place is dispatched.
        bool parts = true;
        if (change.kind != IRP_RENAME) {
            parts = next(&r, &change.first, &end) && !change.first.keyword;
            if (parts && change.kind == IRP_SWAP_GATES) parts = next(&r, &change.second, &end) && !change.second.keyword;
            if (!parts) {
                if (change.first.keyword) f = change.first, pending = true;
                else if (change.second.keyword) f = change.second, pending = true;
                continue;
            }
        }
        for (;;) {
            IrpPair pair;
            if (!next(&r, &pair.first, &end)) break;
            if (pair.first.keyword) {
                f = pair.first;
                pending = true;
                break;
            }
            if (!next(&r, &pair.second, &end)) break;
            if (pair.second.keyword) {
                f = pair.second;
                pending = true;
                break;
            }
            change.pairs.push_back(std::move(pair));
            if (change.kind != IRP_SWAP_GATES) irp_skip_line(&r);
        }
        out.push_back(std::move(change));
    }
    return out;
}
