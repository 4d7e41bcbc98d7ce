// The library component reader: component types with their pins and symbols, the root type,
// and the special-data parameter entry.
#include "schematic/kernel/libreader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/sdblib.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "schematic/library/libtype.h"

namespace {

// Shared state of the reader: lib_read_component sets library to each library it searches and type
// to the type under construction, clearing type when it returns; special_last is the placement
// lib_read_special_data handled last. lib_reader_reset clears all of it.
LibReaderState g_reader;

// Both arguments are always passed, so a pattern with one %s ignores the second. snprintf cuts the
// result at 399 characters.
std::string format(const char* pattern, const std::string& a, const std::string& b = std::string()) {
    char text[400];
    std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str());
    return text;
}

void report(const std::string& text) { sdb_report(text.c_str()); }

// Fills a new type from its ".lib" entry read in library.
void take_type_entry(CompType* t, const LibTypeEntry& e, Library* library, int32_t record) {
    t->library = library;
    t->library_name = e.library;
    t->symbol_kind = e.special;
    t->second = e.second;
    // A type whose entry names no source library (LIB_UNSPEC) is marked as the design's own; the
    // writer then always writes its pin, symbol, macro and sheet entries.
    t->own = e.library == LIB_UNSPEC ? 1 : 0;
    for (const std::string& a : e.aliases) ring_insert_before(sdb_new_name_cell(a), t->aliases);
    t->records[LIB_LIB] = record;
    // The ".lib" entry is keyed by the type's own name; the other files are keyed by whatever the
    // entry lists.
    t->keys[LIB_LIB] = t->name;
    // When the library lacks file k, the key becomes "#" with record 0. lib_seek_keyed_record
    // treats "#" as "no entry", so no read is ever tried in that file.
    for (int k : lib_key_order) {
        bool present = library && library->present[k];
        t->keys[k] = present ? e.keys[k].key : "#";
        t->records[k] = present ? e.keys[k].record : 0;
    }
    for (const LibParameter& p : e.parameters)
        if (Parameter* q = sdb_new_parameter(p.name, p.value, p.text)) ring_insert_before(q, t->parameters);
}

enum PinsRead { PINS_READ, PINS_MISSING, PINS_NO_MEMORY };

// Reads the ".pin" entry: func parts with their pin definitions, the pin-name entries. What
// was made before memory ran out stays with the type, which the caller frees.
PinsRead read_pins(CompType* t, Library* library) {
    LibDecoder d;
    LibPinTypeEntry p;
    // Either a missing entry or one that does not decode counts as PINS_MISSING, and the caller
    // then drops the type.
    if (!lib_seek_keyed_record(LIB_PIN, t, library, d) || !lib_decode_pins(d, p)) return PINS_MISSING;
    // Every value below is stored as int16_t. All of them are checked before anything is stored,
    // so an out-of-range value leaves the type untouched and is reported like a missing entry.
    auto in16 = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    if (!in16(p.type_number) || !in16(p.carried[0]) || !in16(p.carried[1])) return PINS_MISSING;
    for (const LibPinRecord& r : p.pins)
        if (!in16(r.number) || !in16(r.value)) return PINS_MISSING;
    t->type_number = static_cast<int16_t>(p.type_number);
    t->carried[0] = static_cast<int16_t>(p.carried[0]);
    t->carried[1] = static_cast<int16_t>(p.carried[1]);
    t->pin_texts[0] = p.texts[0];
    t->pin_texts[1] = p.texts[1];
    // For each func part, the indices into p.pins of that part's pins.
    std::vector<std::vector<int32_t>> pins = lib_func_part_pins(p);
    // The slots are sized first and filled as each part is made. A return for lack of memory
    // therefore leaves null in every slot not yet reached.
    t->parts.assign(p.parts.size(), nullptr);
    for (size_t i = 0; i < p.parts.size(); ++i) {
        const LibPartCounts& c = p.parts[i];
        // Func parts are numbered from 1 in entry order.
        FuncPart* f = sdb_new_func_part(static_cast<int>(i + 1), c.negative, c.positive);
        if (!f) return PINS_NO_MEMORY;
        t->parts[i] = f;
        f->pins.assign(pins[i].size(), nullptr);
        for (size_t k = 0; k < pins[i].size(); ++k) {
            const LibPinRecord& r = p.pins[static_cast<size_t>(pins[i][k])];
            PinDef* def = sdb_new_pin_def(static_cast<int16_t>(r.number), static_cast<int16_t>(r.value));
            if (!def) return PINS_NO_MEMORY;
            // All eleven pin texts are copied as decoded, including the "#" placeholders the
            // writer puts in.
            for (int j = 0; j < 11; ++j) def->texts[j] = r.texts[j];
            f->pins[k] = def;
        }
        // Counts written negated mark a part kept at 0 and 0.
        if (f->negative < 0) f->negative = 0;
        // This undoes write_pin_entry. A part kept at 0 and 0 with 2 negative-numbered and 3 other
        // pins is written as -2 and -3, and read back here as 0 and 0.
        if (f->positive < 0) f->positive = 0;
    }
    // Each pin-name entry carries four texts and is put on the type's pin_names ring in entry
    // order.
    for (const LibPinEntryRecord& r : p.entries) {
        PinEntry* e = sdb_new_pin_entry();
        if (!e) return PINS_NO_MEMORY;
        for (int j = 0; j < 4; ++j) e->texts[j] = r.texts[j];
        ring_insert_before(e, t->pin_names);
    }
    return PINS_READ;
}

// A symbol record as a Symbol with its polylines and texts (the pin lines are the caller's).
Symbol* make_symbol(const LibSymbolRecord& y) {
    Symbol* s = sdb_new_symbol(y.size);
    if (!s) return nullptr;
    // Width and carried are clamped to the int16 range rather than rejected; for example, 40000
    // becomes 32767. Height is taken as it is.
    s->width = static_cast<int16_t>(std::clamp<int32_t>(y.width, INT16_MIN, INT16_MAX));
    s->carried = static_cast<int16_t>(std::clamp<int32_t>(y.carried, INT16_MIN, INT16_MAX));
    s->height = y.height;
    // A polyline that does not convert is skipped; the symbol is still made.
    for (const LibPolyline& l : y.polylines)
        if (Polyline* p = sdb_polyline_from_lib(l)) ring_insert_before(p, s->polylines);
    // Exactly eight numbers are four x,y corners. The first corner is appended again as a fifth
    // point, which gives a closed outline of ten numbers.
    if (y.border.size() == 8) {
        // Older symbols give the four corners of a border instead of texts.
        float xy[10];
        for (int i = 0; i < 8; ++i) xy[i] = y.border[static_cast<size_t>(i)];
        xy[8] = xy[0];
        xy[9] = xy[1];
        if (Polyline* p = sdb_polyline_from_lib(LibPolyline{1, 0.0f, std::vector<float>(xy, xy + 10)}))
            ring_insert_before(p, s->polylines);
    }
    // As with polylines, a text that does not convert is left out.
    for (const LibText& lt : y.texts)
        if (Text* t = sdb_text_from_lib(lt)) ring_insert_before(t, s->texts);
    return s;
}

void set_pin_line(PinDef* d, const LibPinLine& l) {
    d->x1 = l.x1;
    d->y1 = l.y1;
    d->x2 = l.x2;
    d->y2 = l.y2;
    d->kind = static_cast<uint8_t>(l.kind);
}

// Digits with at most one point, an optional sign in front.
bool plain_number(const std::string& s, bool integer) {
    // The text must not be empty (s[0] is read unguarded); both callers check this first.
    // Examples: "-1.5" passes unless integer is set, "+" fails for lack of a digit, and "1.2.3"
    // fails on the second point.
    size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
    bool digit = false, point = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            digit = true;
        } else if (s[i] == '.' && !point && !integer) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

}  // namespace

// This is the status panel's Libraries switch. lib_read_component only warns when it is set; it
// does not skip the design library.
bool lib_libraries_locked() { return sch_status_value(SCH_STATUS_LIBRARIES) == SCH_LIBRARIES_LOCK; }

LibReaderState& lib_reader_state() { return g_reader; }

// Value-initialises every field: both pointers become null and slots becomes empty.
void lib_reader_reset() { g_reader = LibReaderState{}; }

bool lib_seek_keyed_record(int k, CompType* type, Library* library, LibDecoder& d) {
    if (!type || !library || k < 0 || k >= LIB_FILES) return false;
    const std::string& key = type->keys[k];
    // An empty key and "#" both mean the library gives the type no entry in this file.
    if (key.empty() || key == "#") return false;
    LibImage* image = lib_library_image(library, k);
    if (!image) return false;
    // The record stored in the type is tried first. It only succeeds when the decoder finds the
    // entry's key there, so a record left stale by a changed file falls through to the index
    // search.
    if (type->records[k] > 0 && lib_entry_decoder(*image, type->records[k], key, d)) return true;
    int32_t record = lib_find_entry(*image, key);
    if (record <= 0 || !lib_entry_decoder(*image, record, key, d)) return false;
    // The warning is given only when a stored record turned out to be stale. A type that never had
    // a record finds its entry through the index without any message.
    if (type->records[k] > 0) report(format("\nTVK030 Warning, slow access to data in file %s", library->file_names[k]));
    // The type keeps the record just found, so the next access is direct again.
    type->records[k] = record;
    return true;
}

CompType* lib_read_component(const std::string& name, const std::string& library_name, Library* library) {
    SchematicDatabase& db = sdb_state();
    std::vector<Library*> candidates;
    // An explicit library is the only one searched, even when it is locked. Otherwise each
    // unlocked library is tried in list order, and the first one with the type wins.
    if (library) {
        candidates.push_back(library);
    } else {
        ring_for_each<Library>(db.libraries, [&](Library* l) {
            if (!lib_is_locked(l)) candidates.push_back(l);
        });
    }
    for (Library* lib : candidates) {
        g_reader.library = lib;
        LibImage* image = lib_library_image(lib, LIB_LIB);
        // A library whose ".lib" file cannot be read ends the whole search with null; later
        // libraries are not tried.
        if (!image) return nullptr;
        LibTypeEntry entry;
        int32_t record = lib_find_type_entry(*image, name, nullptr, &entry);
        // The name (or an alias) is not in this library, so the search moves on to the next.
        if (record <= 0) continue;
        if (lib_libraries_locked() && lib == db.design_library)
            report(format("\nTVK015 WARNING %s taken from design library", name));
        // When the caller asks for a specific source library and this entry names another, the
        // search stops with null instead of looking further down the list.
        if (!library_name.empty() && entry.library != library_name) return nullptr;
        CompType* t = sdb_new_component_type(name, 0);
        if (!t) return nullptr;
        g_reader.type = t;
        take_type_entry(t, entry, lib, record);
        PinsRead pins = read_pins(t, lib);
        // The partly built type is freed in both failure cases. Only a missing or unusable ".pin"
        // entry is reported, since running out of memory was already reported.
        if (pins != PINS_READ) {
            // Without memory the type is absent as well (the memory manager has said so).
            if (pins == PINS_MISSING) report(format("\nTVK025 No PIN parameters for %s in library %s", name, lib->name));
            sdb_free_component_type(t);
            g_reader.type = nullptr;
            return nullptr;
        }
        // The type is on the list and returned even if lib_read_type_parts then fails; its parts
        // just keep no symbol.
        ring_insert_before(t, db.types);
        sch_refresh_macro_pick_list();
        lib_read_type_parts(t);
        g_reader.type = nullptr;
        return t;
    }
    return nullptr;
}

bool lib_read_type_parts(CompType* t) {
    LibDecoder d;
    LibSymEntry entry;
    if (!t || !lib_seek_keyed_record(LIB_SYM, t, t->library, d)) return false;
    if (!lib_decode_symbols(d, entry)) {
        report(format("\nBad symbol data of %s in library %s", t->name, t->library ? t->library->name : ""));
        return false;
    }
    for (const LibSymbolRecord& y : entry.symbols) {
        // Part 0 marks a symbol shared by all parts, and it goes to the first part. Any other
        // number n goes to part n, at index n-1; for example, part 3 fills parts[2].
        bool shared = y.part == 0;
        size_t index = shared ? 0 : static_cast<size_t>(y.part - 1);
        // Negative part numbers, parts the type does not have and parts never made are skipped
        // without a message.
        if (y.part < 0 || index >= t->parts.size() || !t->parts[index]) continue;
        FuncPart* f = t->parts[index];
        // If a part has several records, only its first one is used.
        if (f->symbol) continue;   // one symbol per part
        f->symbol = make_symbol(y);
        if (!f->symbol) continue;
        // Pin lines are matched to this part's pins by pin number; a line whose number matches no
        // pin is dropped.
        for (const LibPinLine& l : y.pin_lines)
            for (PinDef* pin : f->pins)
                if (pin && pin->number == l.number) set_pin_line(pin, l);
        if (!shared) continue;
        // Every part shows the first part's symbol, each pin with the line of the first part's
        // pin in the same place.
        for (size_t i = 1; i < t->parts.size(); ++i) {
            FuncPart* g = t->parts[i];
            if (!g) continue;
            // Every part points at the same Symbol object, not a copy. Pin lines are copied by
            // position k, not by pin number, so the parts' pin lists must be in corresponding
            // order.
            g->symbol = f->symbol;
            for (size_t k = 0; k < g->pins.size() && k < f->pins.size(); ++k) {
                if (!g->pins[k] || !f->pins[k]) continue;
                g->pins[k]->x1 = f->pins[k]->x1;
                g->pins[k]->y1 = f->pins[k]->y1;
                g->pins[k]->x2 = f->pins[k]->x2;
                g->pins[k]->y2 = f->pins[k]->y2;
                g->pins[k]->kind = f->pins[k]->kind;
            }
        }
        // A shared symbol completes the type, so any later records are ignored.
        break;
    }
    return true;
}

CompType* lib_read_root_type(Library* library, bool* found) {
    if (found) *found = false;
    LibImage* image = lib_library_image(library, LIB_LIB);
    if (!image) return nullptr;
    LibTypeEntry entry;
    int32_t record = lib_find_entry(*image, LIB_ROOT_TYPE);
    LibDecoder d;
    if (record <= 0 || !lib_entry_decoder(*image, record, LIB_ROOT_TYPE, d) || !lib_decode_type(d, entry))
        return nullptr;
    // found is set as soon as the entry decodes, so a later allocation failure still reports true
    // with a null result. This lets the caller tell "no root entry" apart from "no memory".
    if (found) *found = true;
    CompType* t = sdb_new_component_type(LIB_ROOT_TYPE, 0);
    // The root type is not put on the types list here; lib_writer_produce does that when it
    // creates one itself.
    if (t) take_type_entry(t, entry, library, record);
    return t;
}

// ---- Special data ------------------------------------------------------------------------

SpecialData* lib_find_special_data(const std::string& name, Library* library) {
    SchematicDatabase& db = sdb_state();
    SpecialData* found = nullptr;
    // The first set on the list with exactly this name wins.
    ring_for_each<SpecialData>(db.special_data, [&](SpecialData* s) {
        if (!found && s->name == name) found = s;
    });
    // "#" and an empty name never cause a read from the library; they return whatever the list
    // gave, which is null when nothing matched.
    if (found || name.empty() || name == "#") return found;
    LibImage* image = lib_library_image(library, LIB_SPC);
    if (!image) return nullptr;
    LibDecoder d;
    LibSpecialEntry e;
    int32_t record = lib_find_entry(*image, name);
    if (record <= 0 || !lib_entry_decoder(*image, record, name, d) || !lib_decode_special(d, e)) return nullptr;
    SpecialData* s = sdb_new_special_data(e.source, e.value, static_cast<int>(e.rows.size()), name);
    if (!s) return nullptr;
    // The row count is limited both by the decoded rows and by the prompts the new set has room
    // for. chars[0], [1] and [2] hold each row's kind, separator and check letters.
    for (size_t r = 0; r < e.rows.size() && r < s->prompts.size(); ++r) {
        s->chars[0][r] = e.rows[r].kind;
        s->chars[1][r] = e.rows[r].separator;
        s->chars[2][r] = e.rows[r].check;
        s->prompts[r] = e.rows[r].prompt;
        s->defaults[r] = e.rows[r].default_text;
    }
    return s;
}

// After this call, the next part handled by lib_read_special_data asks afresh instead of copying
// the previous part's values.
void lib_special_data_begin_command() { g_reader.special_last = nullptr; }

bool lib_scale_unit_value(const std::string& text, const std::string& type_name, bool integer, std::string* out) {
    std::string s = ascii_upper_copy(text);
    if (s.empty()) return false;
    int power = -1;
    // M means 10^6 for "RESISTOR" but 10^9 for every other type. Letters outside the table leave
    // power at -1, so the whole text must then be a plain number.
    char unit = s.back();
    if (type_name == "RESISTOR") {
        if (unit == 'M') power = 6;
        if (unit == 'K') power = 3;
    } else {
        if (unit == 'P') power = 0;
        if (unit == 'N') power = 3;
        if (unit == 'U') power = 6;
        if (unit == 'M') power = 9;
    }
    // Without a unit letter, the uppercased text is returned unchanged once it is checked; "1.50"
    // stays "1.50".
    if (power < 0) {
        if (!plain_number(s, integer)) return false;
        *out = s;
        return true;
    }
    s.pop_back();
    // A unit letter alone, such as "K", fails. So does "4.7K" with integer set, because the check
    // applies to the digits as typed, before scaling.
    if (s.empty() || !plain_number(s, integer)) return false;
    // The point moves right by power places; zeros fill what the digits do not.
    std::string sign;
    if (s[0] == '+' || s[0] == '-') {
        if (s[0] == '-') sign = "-";
        s.erase(0, 1);
    }
    size_t point = s.find('.');
    std::string digits = point == std::string::npos ? s : s.substr(0, point) + s.substr(point + 1);
    // Worked example for "4.7K" with RESISTOR: point is 1 and power is 3, so whole is 4. The
    // digits "47" are padded to "4700", the fraction is empty, and the result is "4700". For
    // "-0.5U" on another type, whole is 7 and "05" becomes "0500000", which gives "-500000" after
    // the leading zeros go.
    size_t whole = (point == std::string::npos ? s.size() : point) + static_cast<size_t>(power);
    while (digits.size() < whole) digits += '0';
    std::string result = digits.substr(0, whole);
    std::string fraction = digits.substr(whole);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    size_t lead = result.find_first_not_of('0');
    // A number with only zero digits before the point becomes "0".
    result = lead == std::string::npos ? "0" : result.substr(lead);
    if (!fraction.empty()) result += "." + fraction;
    *out = sign + result;
    return true;
}

bool lib_type_has_special_data(const CompType* type) {
    if (!type) return false;
    const std::string& key = type->keys[LIB_SPC];
    // Either a stored ".spc" record or a real ".spc" key is enough; the special-data name in
    // symbol_kind alone is not.
    return type->records[LIB_SPC] > 0 || (!key.empty() && key != "#");
}

LibSpecialResult lib_read_special_data(Placement* placement, const std::vector<std::string>* answers) {
    Component* component = sdb_owner_component(placement);
    CompType* type = component ? component->type : nullptr;
    if (!type) return LIB_SPECIAL_FAILED;
    // A further part of the component handled in this command takes the same values.
    Placement* last = g_reader.special_last;
    // A second placement of the same component in the same command copies the first placement's
    // values and parameter text instead of asking again. This needs a type with a ".lib" record
    // and a previous placement that actually holds values.
    if (last && last != placement && sdb_owner_component(last) == component && type->records[LIB_LIB] > 0 &&
        last->values) {
        sdb_set_placement_values(placement, last->values->texts, last->parameter_text);
        g_reader.special_last = placement;
        return LIB_SPECIAL_STORED;
    }
    // The set is named by the type's symbol_kind and looked up on the list, then in the type's own
    // library.
    SpecialData* data = lib_find_special_data(type->symbol_kind, type->library);
    if (!data) {
        std::string file = type->library ? type->library->file_names[LIB_SPC] : std::string();
        report(format("\nWARNING, can't find any match for %s in library file %s", type->symbol_kind, file));
        return LIB_SPECIAL_FAILED;
    }
    std::vector<std::string> values;
    std::string text;
    for (int r = 0; r < data->rows; ++r) {
        std::string value;
        for (;;) {
            std::string answer;
            if (answers) {
                // With answers supplied, too few answers cancel the whole entry.
                if (static_cast<size_t>(r) >= answers->size()) return LIB_SPECIAL_CANCELLED;
                answer = (*answers)[static_cast<size_t>(r)];
            } else {
                char prompt[200], typed[81];
                std::snprintf(prompt, sizeof prompt, "\n%s /%s/ = ", data->prompts[static_cast<size_t>(r)].c_str(),
                              data->defaults[static_cast<size_t>(r)].c_str());
                // At most 80 characters are read per answer.
                sch_read_line(prompt, typed, sizeof typed);
                answer = typed;
            }
            // An empty answer to any row cancels the whole entry, and nothing is stored for the
            // earlier rows either.
            if (answer.empty()) return LIB_SPECIAL_CANCELLED;
            answer = ascii_upper_copy(answer);
            if (!lib_field_ok(answer)) {
                // A value is one field of the design library.
                if (answers) return LIB_SPECIAL_CANCELLED;
                sch_show_prompt("\nSpace not allowed here.");
                continue;
            }
            char kind = data->chars[0][static_cast<size_t>(r)];
            bool ok = true;
            std::string scaled = answer;
            if (kind == 'I' || kind == 'R') {
                // The type's name decides the unit table, and kind 'I' asks for a whole number.
                ok = lib_scale_unit_value(answer, type->name, kind == 'I', &scaled);
                if (!ok) sch_show_prompt(kind == 'I' ? "\nAn integer, please." : "\nA number, please.");
            } else if (kind == 'F') {
                ok = plat_exists(answer.c_str());
                if (!ok) sch_show_prompt(format("\n%s not found.", answer).c_str());
            }
            // A row checked with 'E' asks again; any other takes the answer as it was typed.
            if (!ok && data->chars[2][static_cast<size_t>(r)] == 'E') {
                if (answers) return LIB_SPECIAL_CANCELLED;
                continue;
            }
            // A value that failed its check on a row not marked 'E' is kept as the uppercased
            // answer rather than the scaled text.
            value = ok ? scaled : answer;
            break;
        }
        values.push_back(value);
        text += value;
        // The row's separator goes between values but not after the last one. For example, values
        // "10000" and "5" with separator ',' give the text "10000,5".
        if (r + 1 < data->rows) text += data->chars[1][static_cast<size_t>(r)];
    }
    // An empty parameter text is stored as "#". If storing fails, the result is CANCELLED and
    // special_last does not move.
    if (!sdb_set_placement_values(placement, values, text.empty() ? "#" : text)) return LIB_SPECIAL_CANCELLED;
    g_reader.special_last = placement;
    return LIB_SPECIAL_STORED;
}
