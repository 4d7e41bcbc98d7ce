// Content files of the programmable parts: layout, native, PALASM and JEDEC readers, loading.
#include "simulation/simulator/models/pla_content.h"

#include <cstring>

#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// Skips blanks and line ends; false at the end of the text.
bool skip_space(ContentText& c) {
    while (c.at < c.bytes.size() && (text_is_blank_char(c.bytes[c.at], TEXT_BLANKS_SPACE_TAB) || is_line_end(c.bytes[c.at]))) ++c.at;
    // True means there is a character to read at c.at.
    return c.at < c.bytes.size();
}

// Skips the rest of the line and its line end (LF, CR LF or a lone CR); the end of the text
// ends a last line.
void skip_line(ContentText& c) {
    while (c.at < c.bytes.size() && !is_line_end(c.bytes[c.at])) ++c.at;
    // CR is consumed before LF, so CR LF counts as one line end, and a lone CR or LF also ends the
    // line.
    if (c.at < c.bytes.size() && c.bytes[c.at] == '\r') ++c.at;
    if (c.at < c.bytes.size() && c.bytes[c.at] == '\n') ++c.at;
}

[[noreturn]] void fatal_for(const char* format, const Element* e) {
    // Uses an empty name when there is no element or it has no instance name.
    std::string message = text_format(format, e && e->instance_name ? e->instance_name : "");
    sim_error_procedure(message.c_str());
}

}  // namespace

PlaDataType pla_data_type(const std::string& upper) {
    // Compares exactly, so the caller must upper-case the text first; "jedec" gives
    // PLA_DATA_UNKNOWN.
    if (upper == "TALVEK") return PLA_DATA_TALVEK;
    if (upper == "PALASM") return PLA_DATA_PALASM;
    if (upper == "JEDEC") return PLA_DATA_JEDEC;
    return PLA_DATA_UNKNOWN;
}

ContentLayout* pla_read_layout(const Element* e, const LogicArray* la, int extra_kind, int first_extra,
                               int extra_count) {
    auto* layout = static_cast<ContentLayout*>(sim_run_block(sizeof(ContentLayout)));
    *layout = ContentLayout{};
    // Both counts lie in 0 .. arrays; the entries themselves may name any array, repeats included.
    layout->and_entries = static_cast<int16_t>(mg_integer(e, "AND entries", 0, la->arrays));
    layout->or_entries = static_cast<int16_t>(mg_integer(e, "OR entries", 0, la->arrays));
    auto list = [&](int entries, bool and_list) {
        // Allocates at least one entry, so an empty list still gets a valid pointer.
        auto* out = static_cast<PlaListEntry*>(sim_run_block(sizeof(PlaListEntry) * (entries ? entries : 1)));
        for (int k = 0; k < entries; ++k) {
            // The number is from 1, so a - 1 below indexes the per-array tables.
            int a = mg_integer(e, and_list ? "AND-list array" : "OR-list array", 1, la->arrays);
            int count = mg_integer(e, and_list ? "AND-list terms" : "OR-list rows", 0, 32767);
            int inputs = la->inputs[a - 1];
            int outputs = la->outputs[a - 1];
            // For example, 10 terms at 2 words each take 20 words and are refused when term_room
            // is 16; only AND entries hold terms.
            if (and_list && count * la_words_per_term(inputs) > la->term_room) {
                mg_refuse(e, "AND list: %d terms of array %d take %d words, the room is %d", count, a,
                          count * la_words_per_term(inputs), la->term_room);
            }
            // Applied to both lists, because AND terms also need OR rows in the array.
            if (la_or_words(count, outputs) > la->or_room) {
                mg_refuse(e, "%s: the OR rows of %d terms of array %d take %d words, the room is %d",
                          and_list ? "AND list" : "OR list", count, a, la_or_words(count, outputs), la->or_room);
            }
            out[k] = PlaListEntry{static_cast<int16_t>(a), static_cast<int16_t>(count)};
        }
        return out;
    };
    layout->and_list = list(layout->and_entries, true);
    layout->or_list = list(layout->or_entries, false);
    layout->extra_kind = static_cast<int16_t>(extra_kind);
    // With extra_kind 0 the first fuse and count are forced to 0, so the loaders copy no extra
    // fuses.
    layout->first_extra = static_cast<int16_t>(extra_kind > 0 ? first_extra : 0);
    layout->extra_count = static_cast<int16_t>(extra_kind > 0 ? extra_count : 0);
    // One byte more than the count keeps the block non-empty when there are no extra fuses.
    layout->extra_fuses = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(layout->extra_count) + 1));
    std::memset(layout->extra_fuses, 0, static_cast<size_t>(layout->extra_count) + 1);
    // Counts the IC whose model group is being read; pla.cpp adds one for each further IC.
    layout->users = 1;
    return layout;
}

bool pla_read_native_terms(ContentText& c, uint32_t* terms, int inputs, int count) {
    int per_term = la_words_per_term(inputs);
    for (int t = 0; t < count; ++t) {
        // Term t starts t * per_term words into the block; its words are cleared before the codes
        // are set.
        uint32_t* term = terms + static_cast<ptrdiff_t>(t) * per_term;
        for (int w = 0; w < per_term; ++w) term[w] = 0;
        for (int i = 0; i < inputs; ++i) {
            // Blanks and line ends are skipped before every character, so one term may run over
            // several lines.
            if (!skip_space(c)) return false;
            char ch = ascii_upper(c.bytes[c.at++]);
            uint32_t code;
            if (ch == '0' || ch == 'L') {
                code = LA_MUST_BE_0;
            } else if (ch == '1' || ch == 'H') {
                code = LA_MUST_BE_1;
            } else if (ch == 'X' || ch == '-') {
                code = LA_DONT_CARE;
            } else {
                // Any other character, such as '2', fails the whole read.
                return false;
            }
            la_set_term_code(term, inputs, i, code);
        }
        // Text after the last input of a term, up to the line end, is ignored.
        skip_line(c);
    }
    return true;
}

bool pla_read_palasm_terms(ContentText& c, uint32_t* terms, int inputs, int count) {
    int per_term = la_words_per_term(inputs);
    auto fuse = [&](bool first, uint32_t* intact) {
        if (first && !skip_space(c)) return false;
        if (c.at >= c.bytes.size()) return false;
        char ch = c.bytes[c.at++];
        if (ch != 'X' && ch != '-') return false;
        *intact = ch == 'X' ? 1u : 0u;
        return true;
    };
    for (int t = 0; t < count; ++t) {
        uint32_t* term = terms + static_cast<ptrdiff_t>(t) * per_term;
        for (int w = 0; w < per_term; ++w) term[w] = 0;
        for (int i = 0; i < inputs; ++i) {
            uint32_t a = 0, b = 0;
            if (!fuse(true, &a) || !fuse(false, &b)) return false;
            // The first fuse gives bit 0 and the second bit 1, so "X-" gives 1, "-X" gives 2, "XX"
            // gives 3 and "--" gives 0.
            la_set_term_code(term, inputs, i, a + 2 * b);
        }
        skip_line(c);
    }
    return true;
}

bool pla_read_native_or_rows(ContentText& c, uint32_t* ors, int outputs, int rows) {
    // Clears all OR words first, so only '1' characters set bits.
    std::memset(ors, 0, static_cast<size_t>(la_or_words(rows, outputs)) * sizeof(uint32_t));
    for (int r = 0; r < rows; ++r) {
        if (!skip_space(c)) return false;
        for (int k = 0; k < outputs; ++k) {
            // The characters of a row must follow each other without blanks; running out in the
            // middle of a row fails.
            if (c.at >= c.bytes.size()) return false;
            char ch = c.bytes[c.at++];
            if (ch == '1') {
                la_set_or_bit(ors, outputs, r, k);
            } else if (ch != '0') {
                return false;
            }
        }
        skip_line(c);
    }
    return true;
}

bool pla_read_jedec(const std::string& text, size_t size, std::vector<uint8_t>& fuses, std::string* why) {
    // Marks fuses that no L field has set, so the F default can be applied after all fields are
    // read, whatever their order.
    constexpr uint8_t kUnset = 2;
    auto fail = [&](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    fuses.assign(size, kUnset);
    int default_state = -1;
    // Everything up to the first '*' is skipped, so the text before it is never parsed as a field.
    size_t at = text.find('*');
    if (at == std::string::npos) return fail("no field ends with '*'");
    ++at;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (;;) {
        while (at < text.size() && blank(text[at])) ++at;
        // The end of the text or an ETX character ends the field list.
        if (at >= text.size() || text[at] == '\x03') break;
        char field = ascii_upper(text[at]);
        // Each field runs from its letter to the next '*'; letters other than F and L are skipped
        // whole.
        size_t end = text.find('*', at);
        if (end == std::string::npos) return fail(std::string("field ") + field + " does not end with '*'");
        size_t p = at + 1;
        if (field == 'F') {
            while (p < end && blank(text[p])) ++p;
            if (p >= end || (text[p] != '0' && text[p] != '1')) return fail("F field without a state 0 or 1");
            // A later F field replaces an earlier one.
            default_state = text[p] - '0';
        } else if (field == 'L') {
            while (p < end && blank(text[p])) ++p;
            uint64_t address = 0;
            size_t digits = 0;
            for (; p < end && text[p] >= '0' && text[p] <= '9'; ++p, ++digits) {
                address = address * 10 + static_cast<uint64_t>(text[p] - '0');
                // Checked after each digit, so an address such as 4294967296 fails at its last
                // digit before it can grow further.
                if (address > 0xFFFFFFFFull) return fail("L field address beyond 32 bits");
            }
            if (digits == 0) return fail("L field without an address");
            for (; p < end; ++p) {
                char c = text[p];
                if (blank(c)) continue;
                if (c != '0' && c != '1') return fail(std::string("L field with the fuse state '") + c + "'");
                // States past the map are dropped, but the address still counts on, so the next
                // state goes to the next fuse.
                if (address < size) fuses[address] = static_cast<uint8_t>(c - '0');
                ++address;
            }
        }
        at = end + 1;
    }
    // No F field (-1) and F0 both fill with 0.
    uint8_t fill = default_state == 1 ? 1 : 0;
    for (uint8_t& f : fuses)
        if (f == kUnset) f = fill;
    return true;
}

void pla_jedec_terms(const std::vector<uint8_t>& fuses, size_t* next, uint32_t* terms, int inputs, int count,
                     const uint8_t* no_fuses) {
    int per_term = la_words_per_term(inputs);
    // Fuse numbers past the map read as 0, that is intact.
    auto state = [&](size_t n) { return n < fuses.size() ? fuses[n] : uint8_t{0}; };
    for (int t = 0; t < count; ++t) {
        uint32_t* term = terms + static_cast<ptrdiff_t>(t) * per_term;
        for (int w = 0; w < per_term; ++w) term[w] = 0;
        for (int i = 0; i < inputs; ++i) {
            // An input without fuses takes no fuse numbers and keeps the code 0 from the cleared
            // term.
            if (no_fuses && no_fuses[i]) continue;
            // Intact fuses set the bits: 0,0 gives both must-be bits, 1,1 gives 0, and 0,1 gives
            // LA_MUST_BE_1 alone.
            uint32_t code = (state(*next) == 0 ? LA_MUST_BE_1 : 0u) | (state(*next + 1) == 0 ? LA_MUST_BE_0 : 0u);
            *next += 2;
            la_set_term_code(term, inputs, i, code);
        }
    }
}

size_t pla_jedec_array_fuses(const ContentLayout* layout, const LogicArray* la, const uint8_t* no_fuses) {
    size_t total = 0;
    for (int k = 0; k < layout->and_entries; ++k) {
        int a = layout->and_list[k].array - 1;
        size_t fused = 0;
        for (int i = 0; i < la->inputs[a]; ++i)
            if (a != 0 || !no_fuses || !no_fuses[i]) ++fused;
        // Two fuses per fused input per term; for example, 14 fused inputs and 8 terms take 224
        // fuses.
        total += 2 * fused * static_cast<size_t>(layout->and_list[k].count);
    }
    return total;
}

void pla_load_content(Element* e, LogicArray* la, ContentLayout* layout, const uint8_t* no_fuses) {
    // The two integers only advance the user group; their values are not used.
    mg_integer(e, "first user value", INT32_MIN, INT32_MAX);
    mg_integer(e, "second user value", INT32_MIN, INT32_MAX);
    std::string name = ascii_lower_copy(mg_text(e, "content file name"));
    PlaDataType type = pla_data_type(mg_text_upper(e, "data type"));
    if (type == PLA_DATA_UNKNOWN) fatal_for("TVK619  Data type must be 'PALASM', 'TALVEK' or 'JEDEC' for: %s", e);
    std::string text;
    if (plat_read_file(name.c_str(), text) != 0) fatal_for("TVK616  PLA/PAL content file not found for: %s", e);
    const char* bad = "TVK617  PLA/PAL content error, in file for: %s";
    ContentText c{text};
    std::vector<uint8_t> fuses;
    size_t next = 0;
    if (type == PLA_DATA_JEDEC) {
        // The map must also reach the architecture fuses; for example, 2048 array fuses with
        // first_extra 2048 and extra_count 2 give a map of 2050.
        size_t size = pla_jedec_array_fuses(layout, la, no_fuses);
        if (layout->extra_kind > 0) {
            size_t end = static_cast<size_t>(layout->first_extra) + static_cast<size_t>(layout->extra_count);
            if (end > size) size = end;
        }
        // The JEDEC text is parsed into one fuse map; the cursor c is used only by the native and
        // PALASM readers.
        if (!pla_read_jedec(text, size, fuses, nullptr)) fatal_for(bad, e);
    }
    // Entries are read in list order, and the text cursor and the fuse counter go on from one
    // entry to the next, so the file must give the arrays in the same order.
    for (int k = 0; k < layout->and_entries; ++k) {
        int a = layout->and_list[k].array - 1;
        int count = layout->and_list[k].count;
        uint32_t* terms = la_terms_of(la, a);
        bool ok = true;
        if (type == PLA_DATA_TALVEK) {
            ok = pla_read_native_terms(c, terms, la->inputs[a], count);
        } else if (type == PLA_DATA_PALASM) {
            ok = pla_read_palasm_terms(c, terms, la->inputs[a], count);
        } else {
            pla_jedec_terms(fuses, &next, terms, la->inputs[a], count, a == 0 ? no_fuses : nullptr);
        }
        if (!ok) fatal_for(bad, e);
        // Sets the array's term count to the count just loaded.
        la->terms[a] = static_cast<int16_t>(count);
    }
    // Only native files hold OR rows; PALASM and JEDEC content leaves the OR words of the arrays
    // as they were.
    if (type == PLA_DATA_TALVEK) {
        for (int k = 0; k < layout->or_entries; ++k) {
            int a = layout->or_list[k].array - 1;
            if (!pla_read_native_or_rows(c, la_or_of(la, a), la->outputs[a], layout->or_list[k].count)) {
                fatal_for(bad, e);
            }
        }
    }
    if (type == PLA_DATA_JEDEC) {
        for (int k = 0; k < layout->extra_count; ++k) {
            // Stays inside the map, because its size was raised to at least first_extra +
            // extra_count.
            layout->extra_fuses[k] = fuses[static_cast<size_t>(layout->first_extra) + static_cast<size_t>(k)];
        }
    }
}
