// Designs for the checker's tests, saved by the design library writer.
#include "design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "schematic/kernel/format.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace drctest {

namespace {

// Pages keep a pointer to this format, so it lives for the whole run. The format_name hook hands
// its name to the writer.
SheetFormat g_format;   // named "A3" by start()
// Reports from the writer collected by the capture hook. save shows the first one when the write
// fails.
std::vector<std::string> g_reports;

const char* format_name(const SheetFormat* f) { return f->name.c_str(); }
int reference_width(const SheetFormat*) { return 4; }
void quiet(const char*) {}
void capture(const char* text) { g_reports.push_back(text); }

// A part above 0 limits the search to placements of that func part. With 0, the first placement in
// order that has a pin of that number wins. When nothing matches, the result is null.
PinInstance* find_pin(const std::vector<Placement*>& placements, int number, int part) {
    for (Placement* p : placements) {
        if (part > 0 && p->part->number != part) continue;
        for (PinInstance* i : p->pins)
            if (i->def->number == number) return i;
    }
    return nullptr;
}

}  // namespace

// The hooks are reset to their defaults before four are set, so no hook from an earlier design
// stays in place. The writer's state is cleared as well.
void start() {
    setenv("CAE_CLOCK", "1991-10-08,13:53:39", 1);
    g_reports.clear();
    g_format.name = "A3";
    SchematicDatabase& db = sdb_state();
    db.hooks = SdbHooks{};
    db.hooks.format_name = format_name;
    db.hooks.reference_width = reference_width;
    db.hooks.show = quiet;
    db.hooks.report = capture;
    sdb_init();
    lib_writer_clear();
}

void finish() {
    lib_writer_clear();
    sdb_free_all();
}

// Pins with negative numbers are counted apart from the others for each func part. For example,
// pins -1, 1 and 2 give 1 and 2. All parts share one symbol of width 4.
CompType* type(const std::string& name, const std::vector<std::vector<PinSpec>>& parts, const std::string& power,
               const std::string& special) {
    CompType* t = sdb_new_component_type(name, static_cast<int>(parts.size()));
    ring_insert_before(t, sdb_state().types);
    t->own = 1;
    t->pin_texts[0] = power;
    t->pin_texts[1] = "#";
    t->symbol_kind = special;
    Symbol* symbol = sdb_new_symbol(1.0);
    symbol->width = 4;
    for (size_t p = 0; p < parts.size(); ++p) {
        int negative = 0, positive = 0;
        for (const PinSpec& s : parts[p]) (s.number < 0 ? negative : positive)++;
        FuncPart* f = sdb_new_func_part(static_cast<int>(p + 1), negative, positive);
        for (size_t i = 0; i < parts[p].size(); ++i) {
            const PinSpec& s = parts[p][i];
            PinDef* d = sdb_new_pin_def(s.number, 0);
            d->texts[0] = s.name;
            d->texts[1] = s.low;
            d->texts[2] = s.high;
            d->texts[3] = s.kind;
            // Texts 4 to 9 are set to "#" first, so the requirement must be stored into text 5
            // after this loop, or it would be overwritten.
            for (int k = 4; k < 10; ++k) d->texts[k] = "#";
            d->texts[5] = s.requirement;
            d->texts[10] = "";
            f->pins[i] = d;
        }
        f->symbol = symbol;
        t->parts[p] = f;
    }
    return t;
}

// Placement 0 of the level holds the macro's own pins, built from its first func part. net finds
// them there when a pin has no component.
Level* level_of(CompType* macro) {
    Level* l = sdb_new_level(1);
    ring_insert_before(l, sdb_state().levels);
    l->type = macro;
    macro->level = l;
    FuncPart* f = macro->parts[0];
    Placement* own = sdb_new_placement(l, f, static_cast<int>(f->pins.size()));
    for (size_t i = 0; i < f->pins.size(); ++i) own->pins[i] = sdb_new_pin_instance(own, f->pins[i]);
    l->placements[0] = own;
    return l;
}

Component* add(Level* level, CompType* t, const std::string& identity) {
    Component* c = sdb_add_component(level, t, identity);
    // A null component fails the check but is still returned, so the caller decides whether to go
    // on.
    EXPECT_NE(c, nullptr) << identity;
    return c;
}

Page* page(Level* level, const std::string& name) {
    Page* p = sdb_new_page(name, &g_format, level);
    SchematicDatabase& db = sdb_state();
    // Only a page of the root level, and only while no page is current, becomes the current page.
    if (level == db.root_level && !db.current_page) db.current_page = p;
    return p;
}

void place(Component* c, int part, Page* p, int x, int y) {
    // part is 1-based: part 2 is placements[1].
    sdb_place(c->placements[static_cast<size_t>(part - 1)], p, x, y, 0, 0);
}

Signal* net(Level* level, const std::string& name, const std::vector<PinOf>& pins) {
    Signal* s = sdb_new_signal(name);
    ring_insert_before(s, level->signals);
    for (const PinOf& p : pins) {
        // A pin that is not found is reported with the net's name and skipped. The net is still
        // made with the rest.
        PinInstance* i = find_pin(p.component ? p.component->placements : level->placements, p.number, p.part);
        EXPECT_NE(i, nullptr) << name << " pin " << p.number;
        if (i) sdb_connect_pin(s, i);
    }
    return s;
}

void save(const std::string& name) {
    ASSERT_EQ(lib_write_design_library(name.c_str(), "1", "SCHEMATIC 2.2.3"), 1)
        << (g_reports.empty() ? std::string() : g_reports.front());
}

std::string key_of(const std::string& design, const std::string& type_name, int k) {
    LibImage lib;
    // The library is read from "<design>.lib", and the type's entry is found, decoded, and its key
    // k returned.
    EXPECT_EQ(lib_load_image((design + ".lib").c_str(), lib), 1);
    LibDecoder d;
    LibTypeEntry t;
    int32_t record = lib_find_entry(lib, type_name);
    EXPECT_TRUE(record > 0 && lib_entry_decoder(lib, record, type_name, d) && lib_decode_type(d, t)) << type_name;
    return t.keys[k].key;
}

namespace {

// Writes a file again with the records of one entry made by `make` from the old entry.
void rebuild(const std::string& file, const std::string& key,
             const std::function<bool(LibDecoder&, LibEncoder&)>& make) {
    LibImage image;
    ASSERT_EQ(lib_load_image(file.c_str(), image), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(image, head));
    // The entries are rebuilt in order of record number, so the new file keeps the old order. The
    // changed entry gets a first record made from its key and the rest of its old one, followed by
    // the newly encoded records.
    std::vector<LibIndexEntry> order = head.index;
    std::sort(order.begin(), order.end(), [](const LibIndexEntry& a, const LibIndexEntry& b) { return a.record < b.record; });
    LibFileBuilder b;
    bool found = false;
    for (const LibIndexEntry& ix : order) {
        LibBuiltEntry e;
        e.key = ix.key;
        e.records = lib_entry_records(image, ix.record);
        if (ix.key == key) {
            LibDecoder d;
            std::string rest;
            ASSERT_TRUE(lib_entry_decoder(image, ix.record, key, d, &rest));
            LibEncoder enc;
            ASSERT_TRUE(make(d, enc)) << d.error;
            e.records = {lib_entry_first_record(key, rest)};
            for (const std::string& r : enc_finish(enc)) e.records.push_back(r);
            found = true;
        }
        b.entries.push_back(e);
    }
    ASSERT_TRUE(found) << key;
    LibImage out;
    std::string error;
    // The old file's stamp is kept for the rebuilt file.
    ASSERT_TRUE(lib_build_file(b, head.stamp, out, nullptr, &error)) << error;
    testutil::write_file(file, "");
    ASSERT_EQ(lib_write_image(file.c_str(), out, &error), 1) << error;
}

}  // namespace

void change_macro(const std::string& file, const std::string& key, const std::function<void(LibMacEntry&)>& change) {
    // A decode failure makes make return false, which fails the check with the decoder's error.
    rebuild(file, key, [&](LibDecoder& d, LibEncoder& e) {
        LibMacEntry m;
        if (!lib_decode_macro(d, m)) return false;
        change(m);
        lib_encode_macro(e, m);
        return true;
    });
}

void change_pages(const std::string& file, const std::string& key, const std::function<void(LibSchEntry&)>& change) {
    rebuild(file, key, [&](LibDecoder& d, LibEncoder& e) {
        LibSchEntry s;
        if (!lib_decode_pages(d, s)) return false;
        change(s);
        lib_encode_pages(e, s);
        return true;
    });
}

void replace_entry(const std::string& file, const std::string& key, const std::vector<std::string>& data) {
    // The decoder is ignored: the given records replace the entry's data just as they stand.
    rebuild(file, key, [&](LibDecoder&, LibEncoder& e) {
        for (const std::string& r : data) enc_record(e, r);
        return true;
    });
}

}  // namespace drctest
