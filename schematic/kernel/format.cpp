// Sheet formats: the format specification file, its directory and the format contents.
#include "schematic/kernel/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "base/text.h"
#include "platform/console.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/sdblib.h"

namespace {

// The loaded file image, the ring of page names and the current format; sch_free_formats resets
// all of it, while the formats themselves live on the drawing database's ring.
SchFormatState g_formats;

// Record 1 must carry this tag starting at column 50, compared from index 49 of the record.
constexpr const char* kFileTag = "FORMAT SPECIFICATION";
constexpr int kFileTagColumn = 50;
// Limits handed to dec_count: at most this many area blocks per content, and this many points per
// polyline.
constexpr int kMaxAreas = 1000;
constexpr int kMaxLines = 10000;
// Each of the three margins must be finite and lie within 0 up to this value.
constexpr float kMaxMargin = 10000.0f;

RingNode* formats_ring() { return sdb_state().formats; }

// The record n (1-based) of the file, or null.
const std::string* record(int32_t n) {
    // 1-based: record(1) is records[0]; 0, negatives and numbers past the end give null.
    const LibRecords& r = g_formats.file.records;
    if (n < 1 || n > static_cast<int32_t>(r.size())) return nullptr;
    return &r[static_cast<size_t>(n - 1)];
}

// The number of the first record from n on that begins with '%' (one past the file when
// there is none).
int32_t next_heading(int32_t n) {
    // Bounds a block of data: with headings at records 7 and 20 of 30, next_heading(3) is 7 and
    // next_heading(8) is 20, and callers subtract 1 to get the block's last record. Past the last
    // heading it gives count + 1.
    int32_t count = static_cast<int32_t>(g_formats.file.records.size());
    while (n <= count && (*record(n))[0] != '%') ++n;
    return n;
}

// Frees each text and polyline, then both ring heads, unlinks the format from its ring and deletes
// it; sch_load_formats also calls it on a format not yet inserted.
void free_format(SheetFormat*& f) {
    if (!f) return;
    ring_for_each<Text>(f->texts, [](Text* t) { sdb_free_text(t); });
    ring_for_each<Polyline>(f->polylines, [](Polyline* p) { sdb_free_polyline(p); });
    for (RingNode** head : {&f->texts, &f->polylines}) {
        if (*head) mem_dispose(*head);
    }
    ring_unlink(f);
    mem_delete(f);
}

void free_texts(std::vector<Text*>& texts) {
    // Leaves the vector empty, so a failing caller holds no freed pointers.
    for (Text*& t : texts) sdb_free_text(t);
    texts.clear();
}

// A page-numbered text keeps its number in Text::number and the rest of its string.
bool take_number_field(Text* t) {
    // The field is the first four characters; a shorter string has none. Example: "  12TITLE"
    // gives field "  12", trimmed "12", number 12 and string "TITLE".
    if (t->string.size() < 4) return false;
    char field[5];
    text_copy(field, sizeof field, t->string.c_str());
    char trimmed[5];
    text_trim(trimmed, sizeof trimmed, field, TEXT_TRIM_BOTH, ' ');
    // A field of signs only, such as "  +", is refused even when it reads as a number; a negative
    // value is refused next.
    if (!text_is_number(trimmed, true) || std::strspn(trimmed, "+-") == std::strlen(trimmed)) return false;
    int number = std::atoi(trimmed);
    if (number < 0) return false;
    // At most four digits, so the value fits int16.
    t->number = static_cast<int16_t>(number);
    t->flags |= SCH_TEXT_PAGE_NUMBERED;
    t->string.erase(0, 4);
    return true;
}

// Texts of a decoder into records; page-numbered ones (all of a section, or those flagged in
// a content) lose their number field. False when one cannot be held.
bool decode_texts(LibDecoder& d, bool section, std::vector<Text*>& out, std::string* error) {
    std::vector<LibText> texts;
    if (!lib_decode_texts(d, texts)) {
        *error = d.error;
        return false;
    }
    for (const LibText& lt : texts) {
        Text* t = sdb_text_from_lib(lt);
        if (!t) {
            *error = "text out of range";
            free_texts(out);
            return false;
        }
        // Each text is pushed before its number field is checked, so free_texts on a failure
        // releases it along with those made before it.
        out.push_back(t);
        // In a section every text needs the field; in a content only texts already flagged do.
        if ((section || (t->flags & SCH_TEXT_PAGE_NUMBERED)) && !take_number_field(t)) {
            *error = "page-numbered text without its number field: \"" + lt.text + "\"";
            free_texts(out);
            return false;
        }
    }
    return true;
}

bool in16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// False when memory ran out.
bool add_page_name(const std::string& name) {
    bool known = false;
    // Names compare exactly; a name already on the ring is not added again and counts as success.
    ring_for_each<NameCell>(g_formats.page_names, [&](NameCell* c) { known = known || c->text == name; });
    if (known) return true;
    NameCell* cell = sdb_new_name_cell(name);
    if (!cell) return false;
    ring_insert_before(cell, g_formats.page_names);
    return true;
}

// Reads a page-numbered section onto the format's texts and the page names.
bool read_section(SheetFormat* f, int32_t section) {
    // A section is a '%' header record, a comment record, then data from section + 2: section 40
    // reads from record 42 up to the record before the next heading.
    int32_t first = section + 2;
    if (!record(section) || (*record(section))[0] != '%' || !record(first)) return false;
    LibDecoder d;
    // The start passed is the comment record, just as sch_read_format passes the content's header
    // record.
    dec_init(d, g_formats.file.records, first - 1, next_heading(first) - 1);
    dec_version(d);
    std::vector<Text*> texts;
    std::string error;
    if (!decode_texts(d, true, texts, &error)) return false;
    bool named = true;
    // Texts stay on the format even when adding a name runs out of memory; the false return then
    // fails the whole load, which frees everything.
    for (Text* t : texts) {
        ring_insert_before(t, f->texts);
        named = named && add_page_name(t->string);
    }
    return named;
}

// Parses a directory record: name, content record and its mark, optional section record.
bool parse_directory(const std::string& line, std::string* name, int32_t* content, bool* first,
                     int32_t* section) {
    // Example: "  LOGIC  12* 40" gives name "LOGIC", content 12, first true because '*' follows
    // the digits, and section 40. A name with nothing after it is refused.
    size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos) return false;
    size_t e = line.find(' ', p);
    *name = line.substr(p, e - p);
    if (e == std::string::npos || !lib_field_ok(*name)) return false;
    p = line.find_first_not_of(' ', e);
    if (p == std::string::npos) return false;
    size_t digits = p;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    // The content number needs 1 to 6 digits.
    if (digits == p || digits - p > 6) return false;
    *content = std::atoi(line.substr(p, digits - p).c_str());
    *first = digits < line.size() && line[digits] != ' ';
    // The section field starts after the next blank, so any characters of the mark are skipped
    // over.
    e = line.find(' ', digits);
    *section = 0;
    if (e == std::string::npos) return true;
    p = line.find_first_not_of(' ', e);
    if (p == std::string::npos) return true;
    std::string rest = line.substr(p);
    size_t end = rest.find(' ');
    std::string field = rest.substr(0, end);
    // The section must be an unsigned number of at most 6 characters, and only blanks may follow
    // it.
    if (!text_is_number(field.c_str(), true) || field.size() > 6 || field[0] == '-' || field[0] == '+') return false;
    *section = std::atoi(field.c_str());
    return end == std::string::npos || rest.find_first_not_of(' ', end) == std::string::npos;
}

// Every failure of a load ends here, so no partly loaded formats remain.
int bad_file() {
    plat_console_puts("\nBad format specification file.\n");
    sch_free_formats();
    return SCH_FORMAT_BAD;
}

}  // namespace

SchFormatState& sch_format_state() { return g_formats; }

int sch_load_formats(const char* file_name) {
    // A reload first drops every format, the names and the previous image.
    sch_free_formats();
    std::string error;
    // 0 means the file could not be opened; a negative value means it could not be read.
    int read = lib_load_image(file_name, g_formats.file, &error);
    if (read == 0) {
        char message[400];
        std::snprintf(message, sizeof message, "\nTVK028 Can't open %s\n", file_name);
        plat_console_puts(message);
        return SCH_FORMAT_MISSING;
    }
    if (read < 0) return bad_file();
    const std::string* tag = record(1);
    if (!tag || tag->compare(kFileTagColumn - 1, std::strlen(kFileTag), kFileTag) != 0) return bad_file();
    // Running out of memory (which the memory manager reports) ends the load as a bad file
    // does: no formats are left.
    g_formats.page_names = ring_new();
    if (!g_formats.page_names) return bad_file();
    int32_t count = static_cast<int32_t>(g_formats.file.records.size());
    // Directory records start at 3; record 2 is a comment.
    int32_t n = 3;
    SheetFormat* first = nullptr;
    for (; n <= count && (*record(n))[0] != '%'; ++n) {
        std::string name;
        int32_t content = 0, section = 0;
        bool marked = false;
        if (!parse_directory(*record(n), &name, &content, &marked, &section)) return bad_file();
        SheetFormat* f = mem_new<SheetFormat>();
        if (!f) return bad_file();
        f->name = name;
        f->texts = ring_new();
        f->polylines = ring_new();
        if (!f->texts || !f->polylines) {
            free_format(f);
            return bad_file();
        }
        // The mark is kept as the sign of the content record; later code takes the absolute value,
        // and 0 means the content has been read.
        f->content_record = marked ? -content : content;
        f->section_record = section;
        ring_insert_before(f, formats_ring());
        if (marked && !first) first = f;
    }
    // The directory ends at a '%' record; the contents and sections lie behind it.
    if (n > count || ring_is_empty(formats_ring())) return bad_file();
    bool ok = true;
    ring_for_each<SheetFormat>(formats_ring(), [&](SheetFormat* f) {
        int32_t content = std::abs(f->content_record);
        // Contents and sections must lie after the heading n that ends the directory and inside
        // the file: when the directory ends at record 9, record 9 is refused and record 10 is
        // accepted. One failing format makes the whole file bad.
        if (content <= n || content > count) ok = false;
        if (f->section_record && (f->section_record <= n || !read_section(f, f->section_record))) ok = false;
    });
    if (!ok) return bad_file();
    // Putting the first marked format at the start of the ring makes it current; with no mark, the
    // first directory entry becomes current.
    if (first) ring_insert_after(first, formats_ring());
    g_formats.current = ring_first_as<SheetFormat>(formats_ring());
    // Only the current format's content is read now; the others wait for sch_read_format on first
    // use. A bad current content makes the whole file bad.
    if (!sch_read_format(g_formats.current)) return bad_file();
    return SCH_FORMAT_LOADED;
}

int sch_read_format(SheetFormat* f, std::string* error) {
    std::string local;
    if (!error) error = &local;
    if (!f) {
        *error = "no format";
        return 0;
    }
    // Already read, because content_record is cleared once a read succeeds.
    if (f->content_record == 0) return 1;
    int32_t content = std::abs(f->content_record);
    // The header record and at least one data record must exist.
    if (!record(content) || !record(content + 1)) {
        *error = "content record outside the file";
        return 0;
    }
    LibDecoder d;
    dec_init(d, g_formats.file.records, content, next_heading(content + 1) - 1);
    int version = dec_version(d);
    // With no version tag, version 6 applies and the reference width keeps 10, because it is read
    // only from version 11 on.
    if (version == 0) version = 6;
    int32_t numbers[2], width = 10, rows, columns, row_step, band;
    float margins[3];
    bool ok = dec_int(d, numbers[0]) && dec_int(d, numbers[1]);
    if (ok && version >= 11) ok = dec_int(d, width);
    ok = ok && dec_real(d, margins[0]) && dec_real(d, margins[1]) && dec_real(d, margins[2]) &&
         dec_int(d, rows) && dec_int(d, columns) && dec_int(d, row_step) && dec_int(d, band);
    if (!ok) {
        *error = d.error;
        return 0;
    }
    // Every value is checked before anything is stored in f, so a refused content leaves the
    // format unchanged and still unread.
    if (rows < 1 || rows > SCH_GRID_MAX || columns < 1 || columns > SCH_GRID_MAX) {
        *error = "grid rows and columns must lie in 1.." + std::to_string(SCH_GRID_MAX);
        return 0;
    }
    if (band < 1 || band > INT16_MAX) {
        *error = "band width must be positive";
        return 0;
    }
    if (width < 1 || width > 255) {
        *error = "reference field width must lie in 1..255";
        return 0;
    }
    for (float m : margins) {
        if (!std::isfinite(m) || m < 0 || m > kMaxMargin) {
            *error = "bad margin";
            return 0;
        }
    }
    if (!in16(numbers[0]) || !in16(numbers[1]) || !in16(row_step)) {
        *error = "value out of range";
        return 0;
    }
    std::vector<Text*> texts;
    if (!decode_texts(d, false, texts, error)) return 0;
    std::vector<Polyline*> lines;
    auto drop = [&]() {
        free_texts(texts);
        for (Polyline*& p : lines) sdb_free_polyline(p);
        return 0;
    };
    // Polylines follow until a point count of 0; dec_count caps each count at kMaxLines.
    for (;;) {
        int32_t points;
        if (!dec_count(d, points, kMaxLines)) {
            *error = d.error;
            return drop();
        }
        if (points == 0) break;
        LibPolyline lp;
        Polyline* p = nullptr;
        if (!lib_decode_polyline(d, points, lp) || !(p = sdb_polyline_from_lib(lp))) {
            *error = d.error.empty() ? "polyline out of range" : d.error;
            return drop();
        }
        lines.push_back(p);
    }
    int32_t blocks;
    std::vector<int16_t> areas;
    if (!dec_count(d, blocks, kMaxAreas)) {
        *error = d.error;
        return drop();
    }
    // Four values per block: two blocks need 8 integers, each in int16 range.
    for (int32_t i = 0; i < 4 * blocks; ++i) {
        int32_t v;
        if (!dec_int(d, v) || !in16(v)) {
            *error = d.error.empty() ? "area value out of range" : d.error;
            return drop();
        }
        areas.push_back(static_cast<int16_t>(v));
    }
    f->numbers[0] = static_cast<int16_t>(numbers[0]);
    f->numbers[1] = static_cast<int16_t>(numbers[1]);
    f->reference_width = static_cast<int16_t>(width);
    f->margin_y = margins[0];
    f->margin_x1 = margins[1];
    f->margin_x2 = margins[2];
    f->rows = static_cast<int16_t>(rows);
    f->columns = static_cast<int16_t>(columns);
    f->row_step = static_cast<int16_t>(row_step);
    f->band_width = static_cast<int16_t>(band);
    // Appended behind any page-numbered texts that read_section put on the ring during the load.
    for (Text* t : texts) ring_insert_before(t, f->texts);
    for (Polyline* p : lines) ring_insert_before(p, f->polylines);
    f->areas = std::move(areas);
    // Later calls then return 1 at once.
    f->content_record = 0;
    return 1;
}

SheetFormat* sch_find_format(const std::string& name) {
    // With duplicate names, the earliest one on the ring is returned.
    SheetFormat* found = nullptr;
    ring_for_each<SheetFormat>(formats_ring(), [&](SheetFormat* f) {
        if (!found && f->name == name) found = f;
    });
    return found;
}

void sch_free_formats() {
    // Each free_format unlinks its format, so the database's ring ends up empty.
    ring_for_each<SheetFormat>(formats_ring(), [](SheetFormat* f) { free_format(f); });
    ring_for_each<NameCell>(g_formats.page_names, [](NameCell* c) {
        ring_unlink(c);
        mem_delete(c);
    });
    if (g_formats.page_names) mem_dispose(g_formats.page_names);
    g_formats = SchFormatState{};
}

void sch_install_format_hooks() {
    SdbHooks& h = sdb_state().hooks;
    // A null format gives no name and a reference width of 0.
    h.format_name = [](const SheetFormat* f) { return f ? f->name.c_str() : nullptr; };
    h.reference_width = [](const SheetFormat* f) { return f ? static_cast<int>(f->reference_width) : 0; };
}

int sch_page_number(const Page* page) {
    // Counts the level's pages in ring order: the third page gives 3. A page missing from its
    // level's ring gives 0.
    if (!page || !page->level) return 0;
    int n = 0, found = 0;
    ring_for_each<Page>(page->level->pages, [&](Page* p) {
        ++n;
        if (p == page) found = n;
    });
    return found;
}
