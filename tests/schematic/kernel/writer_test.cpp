// The design library writer: a design built in code is saved and compared byte for byte
// with files worked out by hand; failure paths keep every file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/mem.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"
#include "testutil/write_sweep.h"

namespace fs = std::filesystem;
using testutil::read_file;

namespace {

// A sheet format as the pages of these designs use it: only its name and reference width
// reach the writer.
SheetFormat make_a3() {
    // Value-initialised, so every field the writer does not read stays zero.
    SheetFormat f{};
    f.name = "A3";
    f.reference_width = 4;
    return f;
}
// Pages keep the address of this format, so it lives for the whole program rather than inside one
// test.
SheetFormat g_a3 = make_a3();
// These are filled by the report and show hooks below and emptied in SetUp, so each test sees only
// the messages of its own saves.
std::vector<std::string> g_reports;
std::string g_shown;

// The writer reaches sheet formats and its output only through these hooks, which the fixture
// installs before sdb_init.
const char* format_name(const SheetFormat* f) { return f->name.c_str(); }
int reference_width(const SheetFormat* f) { return f->reference_width; }
void capture_report(const char* t) { g_reports.push_back(t); }
void capture_show(const char* t) { g_shown += t; }

class WriterTest : public ::testing::Test {
protected:
    // The hooks are reset to their defaults first, so nothing from an earlier test survives, and
    // then the four used here are set. After that, sdb_init and lib_writer_clear give an empty
    // design and an empty writer state.
    void SetUp() override {
        g_reports.clear();
        g_shown.clear();
        SchematicDatabase& db = sdb_state();
        db.hooks = SdbHooks{};
        db.hooks.format_name = format_name;
        db.hooks.reference_width = reference_width;
        db.hooks.report = capture_report;
        db.hooks.show = capture_show;
        sdb_init();
        lib_writer_clear();
    }
    void TearDown() override {
        // Writer state is cleared first, while the database it may refer to still exists.
        lib_writer_clear();
        sdb_free_all();
    }
    // Files are read and written by relative name, and the directory listings expect only this
    // test's files, so each test works in a fresh temporary directory.
    testutil::TempDir dir{true};
    // Every save in these tests runs under the same CAE_CLOCK setting, so repeated saves can be
    // compared with the fixtures.
    testutil::ScopedEnv clock{"CAE_CLOCK", testutil::kFixedClock};
};

// Makes a pin of the given number, with name as its first text and "#" for the other ten, stores
// it in slot and returns it. The slot must lie within f->pins, which the caller must have made
// large enough (see the resize for RES).
PinDef* pin(FuncPart* f, int slot, int number, const char* name, float x1, float y1, float x2,
            float y2, int kind = 0) {
    PinDef* d = sdb_new_pin_def(number, 0);
    d->texts[0] = name;
    for (int i = 1; i < 11; ++i) d->texts[i] = "#";
    d->x1 = x1;
    d->y1 = y1;
    d->x2 = x2;
    d->y2 = y2;
    d->kind = static_cast<uint8_t>(kind);
    f->pins[slot] = d;
    return d;
}

CompType* add_type(const char* name, int parts) {
    CompType* t = sdb_new_component_type(name, parts);
    ring_insert_before(t, sdb_state().types);
    return t;
}

// Finds a placement's pin instance by pin number, negative numbers included, and returns nullptr
// if there is none. Callers pass the result straight to sdb_connect_pin.
PinInstance* pin_of(Placement* p, int number) {
    for (PinInstance* i : p->pins)
        if (i->def->number == number) return i;
    return nullptr;
}

// The design of the fixture files tests/fixtures/schematic/board: see the expected files.
void build_board_design() {
    SchematicDatabase& db = sdb_state();
    // The source library's files are copied into the working directory before the library is
    // registered. overwrite_existing lets the write-failure test rebuild the design many times in
    // one directory.
    fs::copy(testutil::fixture("schematic/tlib"), ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "tlib"), 1);
    Library* tlib = sdb_find_source_library("tlib");

    // Two parts share one symbol. Part p has pins -(1+2p) and 2+2p, so part 1 has -1 and 2 and
    // part 2 has -3 and 4; the connections below use these numbers.
    CompType* nand = add_type("NAND2", 2);
    nand->library = tlib;
    nand->library_name = "tlib";
    nand->type_number = 7400;
    nand->pin_texts[0] = "TTL";
    // Source keys and record numbers for three of the files. The board test checks that after
    // saving, NAND2's .par key and record are the design library's own.
    nand->keys[LIB_PAR] = "N00001";
    nand->records[LIB_PAR] = 5;
    nand->keys[LIB_PCS] = "N00001";
    nand->records[LIB_PCS] = 5;
    nand->keys[LIB_CIF] = "N00001";
    nand->records[LIB_CIF] = 4;
    Symbol* gate = sdb_new_symbol(1.0);
    gate->width = 2;
    float tri[] = {0, 0, 0, 2, 2, 1};
    ring_insert_before(sdb_new_polyline(1, 0.0, tri, 6), gate->polylines);
    Text* amp = sdb_new_text(0.5, 0.5, 0.5, 0.4);
    amp->string = "&";
    ring_insert_before(amp, gate->texts);
    for (int p = 0; p < 2; ++p) {
        FuncPart* f = sdb_new_func_part(p + 1, 1, 1);
        pin(f, 0, -(1 + 2 * p), "A", 0, 1, -1, 1);
        pin(f, 1, 2 + 2 * p, "Y", 2, 1, 3, 1);
        f->symbol = gate;
        nand->parts[p] = f;
    }

    // RES matches the special data made at the end of the function: both name tlib, type number 1
    // and RESVAL. It also carries an alias, a parameter and one pin entry.
    CompType* res = add_type("RES", 1);
    res->library = tlib;
    res->library_name = "tlib";
    res->type_number = 1;
    res->symbol_kind = "RESVAL";
    res->keys[LIB_PAR] = "R00001";   // no record number: found through the index
    res->keys[LIB_PCS] = "R00001";
    res->records[LIB_PCS] = 7;
    ring_insert_before(sdb_new_name_cell("R"), res->aliases);
    ring_insert_before(sdb_new_parameter("POWER", 250, "MW"), res->parameters);
    PinEntry* entry = sdb_new_pin_entry();
    entry->texts[0] = "1";
    entry->texts[1] = "A";
    entry->texts[2] = "#";
    entry->texts[3] = "#";
    ring_insert_before(entry, res->pin_names);
    FuncPart* rp = sdb_new_func_part(1, 0, 0);   // counts kept at 0: written negated
    rp->pins.resize(2);
    pin(rp, 0, 1, "1", 0, 0, -1, 0);
    pin(rp, 1, 2, "2", 2, 0, 3, 0);
    rp->symbol = sdb_new_symbol(1.0);
    rp->symbol->width = -2;
    rp->symbol->height = 3.0f;
    res->parts[0] = rp;

    // MUX is a macro. own is set, its level ml holds its own placement of MUX's part with two pin
    // instances, and U1 inside it wires IN and OUT from those pins to its first gate's pins -1 and
    // 2.
    CompType* mux = add_type("MUX", 1);
    mux->own = 1;
    FuncPart* mp = sdb_new_func_part(1, 1, 1);
    pin(mp, 0, -1, "IN", 0, 1, -1, 1, 1);
    pin(mp, 1, 2, "OUT", 4, 1, 5, 1, 2);
    mp->symbol = sdb_new_symbol(1.0);
    mp->symbol->width = 4;
    float bar[] = {0, 0, 4, 0};
    ring_insert_before(sdb_new_polyline(1, 0.0, bar, 4), mp->symbol->polylines);
    Text* label = sdb_new_text(1, 1, 0.5, 0.4);
    label->string = "MUX";
    ring_insert_before(label, mp->symbol->texts);
    mux->parts[0] = mp;
    Level* ml = sdb_new_level(1);
    ring_insert_before(ml, db.levels);
    ml->type = mux;
    mux->level = ml;
    // The placement is made with two pin slots, which the next two lines fill.
    Placement* own = sdb_new_placement(ml, mp, 2);
    own->pins[0] = sdb_new_pin_instance(own, mp->pins[0]);
    own->pins[1] = sdb_new_pin_instance(own, mp->pins[1]);
    ml->placements[0] = own;
    Component* u1 = sdb_add_component(ml, nand, "U1");
    Page* mpage = sdb_new_page("1", &g_a3, ml);
    sdb_place(u1->placements[0], mpage, 10, 10, 0, 0);
    Signal* in = sdb_new_signal("IN");
    ring_insert_before(in, ml->signals);
    sdb_connect_pin(in, own->pins[0]);
    sdb_connect_pin(in, pin_of(u1->placements[0], -1));
    Signal* out = sdb_new_signal("OUT");
    ring_insert_before(out, ml->signals);
    sdb_connect_pin(out, own->pins[1]);
    sdb_connect_pin(out, pin_of(u1->placements[0], 2));

    // On the root: U2's two parts and M1 on page 1, R1 on page 2 with the value 10K, and page 3
    // left empty.
    Level* root = db.root_level;
    Component* u2 = sdb_add_component(root, nand, "U2");
    Component* r1 = sdb_add_component(root, res, "R1");
    Component* m1 = sdb_add_component(root, mux, "M1");
    Page* p1 = sdb_new_page("1", &g_a3, root);
    Page* p2 = sdb_new_page("2", &g_a3, root);
    sdb_new_page("3", &g_a3, root);   // empty: dropped when saving
    db.current_page = p1;
    sdb_place(u2->placements[0], p1, 5, 20, 270, 1);
    sdb_place(u2->placements[1], p1, 5, 10, 0, 0);
    sdb_place(m1->placements[0], p1, 20, 15, 0, 0);
    sdb_place(r1->placements[0], p2, 8, 8, 90, 0);
    // This value is what later reads back as the only .par values entry of the design.
    ASSERT_TRUE(sdb_set_placement_values(r1->placements[0], {"10K"}, "10K"));

    // Three root signals. CLK joins U2 part 1 pin -1 and M1's input, N1 joins U2 part 1 pin 2 and
    // R1 pin 1, and DBUS, with flags 1, joins U2 part 2 pins -3 and 4.
    Signal* clk = sdb_new_signal("CLK");
    ring_insert_before(clk, root->signals);
    sdb_connect_pin(clk, pin_of(u2->placements[0], -1));
    sdb_connect_pin(clk, pin_of(m1->placements[0], -1));
    Signal* n1 = sdb_new_signal("N1");
    ring_insert_before(n1, root->signals);
    sdb_connect_pin(n1, pin_of(u2->placements[0], 2));
    sdb_connect_pin(n1, pin_of(r1->placements[0], 1));
    Signal* bus = sdb_new_signal("DBUS");
    bus->flags = 1;
    ring_insert_before(bus, root->signals);
    sdb_connect_pin(bus, pin_of(u2->placements[1], -3));
    sdb_connect_pin(bus, pin_of(u2->placements[1], 4));

    // N1 crosses pages. c1 on page 1 carries its name and a page reference "2", and c3 on page 2
    // refers back with "1". Reference texts are padded to four characters.
    Connection* c1 = sdb_new_connection(p1, n1, true, 0);
    c1->x = 7.5f;
    c1->y = 20.5f;
    ReferenceText* name = sdb_new_reference_text(p1);
    name->text = "N1  ";
    ring_insert_before(name, c1->names);
    ReferenceText* ref = sdb_new_reference_text(p1);
    ref->text = "2   ";
    ring_insert_before(ref, c1->page_refs);
    RouteLeg* leg = sdb_new_route_leg(nullptr, 0, 1);
    float route[] = {8, 20, 12, 20, 12, 15};
    // The six coordinates, taken in pairs, give three route points: (8,20), (12,20) and (12,15).
    for (int i = 0; i < 6; i += 2) {
        RoutePoint* rp2 = sdb_new_route_point(nullptr);
        rp2->x = route[i];
        rp2->y = route[i + 1];
        ring_insert_before(rp2, leg->points);
    }
    ring_insert_before(leg, c1->legs);

    Connection* c2 = sdb_new_connection(p1, bus, true, 0);
    c2->x = 3;
    c2->y = 12;
    // DBUS's stub starts at U2 part 2 pin -3 at (4,10) and ends free at (3,10).
    RouteLeg* stub = sdb_new_route_leg(nullptr, 4, 17);
    RoutePoint* a = sdb_new_route_point(pin_of(u2->placements[1], -3));
    a->x = 4;
    a->y = 10;
    RoutePoint* b = sdb_new_route_point(nullptr);
    b->x = 3;
    b->y = 10;
    ring_insert_before(a, stub->points);
    ring_insert_before(b, stub->points);
    ring_insert_before(stub, c2->legs);

    Connection* c3 = sdb_new_connection(p2, n1, true, 1);
    c3->x = 9;
    c3->y = 9;
    ReferenceText* back = sdb_new_reference_text(p2);
    back->text = "1   ";
    ring_insert_before(back, c3->page_refs);

    Text* title = sdb_new_text(1, 1, 0.8, 0.6);
    title->flags = 2;
    title->string = "MAIN BOARD";
    ring_insert_before(title, p1->texts);
    float rule[] = {0, 0, 10, 0};
    ring_insert_before(sdb_new_polyline(2, 0.5, rule, 4), p2->polylines);

    // Special data keyed by tlib, 1 and RESVAL, which matches RES. Only the first character of
    // each of three chars entries is set, along with one prompt and one default.
    SpecialData* s = sdb_new_special_data("tlib", 1, 1, "RESVAL");
    s->chars[0][0] = 'R';
    s->chars[1][0] = ',';
    s->chars[2][0] = 'E';
    s->prompts[0] = "Resistance";
    s->defaults[0] = "1K";
}

// One extension for each design library file, in the order the fixture comparisons walk them.
const char* const kExt[] = {"lib", "pin", "par", "sym", "mac", "sch", "pcs", "cif", "spc"};

}  // namespace

TEST_F(WriterTest, BoardDesignMatchesTheHandWrittenFiles) {
    build_board_design();
    // The writer returns 1 on success; on failure the first report is printed to explain it.
    ASSERT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 1) << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(g_shown, "\nProducing Design Library (OK)");
    for (const char* ext : kExt) {
        std::string name = std::string("board.") + ext;
        EXPECT_EQ(read_file(name), read_file(testutil::fixture("schematic/board/" + name))) << name;
    }
    // Nothing but the design's files and the source library is left behind.
    for (const auto& e : fs::directory_iterator(".")) {
        std::string n = e.path().filename().string();
        EXPECT_TRUE(n.rfind("board.", 0) == 0 || n.rfind("tlib.", 0) == 0) << n;
    }
    // The empty third page went; the written types now belong to the design library.
    EXPECT_EQ(ring_count(sdb_state().root_level->pages), 2);
    CompType* nand = sdb_find_component_type("NAND2");
    EXPECT_EQ(nand->library->name, "board");
    // After saving, NAND2 refers to board, and its .par key and record belong to the design
    // library instead of N00001 at record 5.
    EXPECT_EQ(nand->keys[LIB_PAR], "!I]<BF");
    EXPECT_EQ(nand->records[LIB_PAR], 6);
    EXPECT_EQ(nand->amp_record, 8);
}

// Every entry of every file decodes and encodes back to the same records.
TEST_F(WriterTest, EveryEntryReadsBackThroughTheCodec) {
    build_board_design();
    ASSERT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 1);
    LibImage mac;
    ASSERT_EQ(lib_load_image("board.mac", mac), 1);
    std::vector<int32_t> value_counts;
    for (int k = 0; k < LIB_FILES; ++k) {
        LibImage image;
        // Every file kind is loaded, including those that hold only copies of source entries.
        ASSERT_EQ(lib_load_image(lib_file_name("board", k).c_str(), image), 1) << k;
        LibFileHead head;
        ASSERT_TRUE(lib_read_head(image, head)) << k;
        // The index must end on the record just before the first entry, or on the end record when
        // the index is empty. For example, the caps test has last_index 4 and its first entry at
        // record 5.
        EXPECT_EQ(head.last_index + 1, head.index.empty() ? head.end_record : head.index.front().record);
        for (const LibIndexEntry& ix : head.index) {
            ASSERT_EQ(lib_find_entry(image, ix.key), ix.record) << ix.key;
            LibDecoder d;
            std::string rest;
            ASSERT_TRUE(lib_entry_decoder(image, ix.record, ix.key, d, &rest)) << ix.key;
            LibRecords original = lib_entry_records(image, ix.record);
            LibEncoder e;
            bool ok = true;
            switch (k) {
                // The decoded entry is encoded again. enc_finish gives the records after the
                // entry's first one, so the original first record is put back before comparing.
                case LIB_LIB: { LibTypeEntry t; ok = lib_decode_type(d, t); lib_encode_type(e, t); break; }
                case LIB_PIN: { LibPinTypeEntry t; ok = lib_decode_pins(d, t); lib_encode_pins(e, t); break; }
                case LIB_SYM: { LibSymEntry t; ok = lib_decode_symbols(d, t); lib_encode_symbols(e, t); break; }
                case LIB_MAC: {
                    LibMacEntry t;
                    ok = lib_decode_macro(d, t);
                    lib_encode_macro(e, t);
                    // Value counts are collected from every part of every macro entry in file
                    // order. lib_decode_par_values takes them as input below.
                    for (auto& c : t.values)
                        for (auto& p : c.parts) {
                            EXPECT_FALSE(p.id.empty());
                            value_counts.push_back(static_cast<int32_t>(p.values.size()));
                        }
                    break;
                }
                case LIB_SCH: { LibSchEntry t; ok = lib_decode_pages(d, t); lib_encode_pages(e, t); break; }
                case LIB_SPC: { LibSpecialEntry t; ok = lib_decode_special(d, t); lib_encode_special(e, t); break; }
                default: continue;   // copies of source entries: their content is the source's
            }
            ASSERT_TRUE(ok) << k << " " << ix.key << ": " << d.error;
            LibRecords again = enc_finish(e);
            again.insert(again.begin(), original[0]);
            EXPECT_EQ(again, original) << k << " " << ix.key;
        }
    }
    // The component entry of ".par" reads with the value counts of the ".mac" section.
    LibImage par;
    ASSERT_EQ(lib_load_image("board.par", par), 1);
    // The key expected for R1's values entry. R1 is the only component given values, so exactly
    // one set holding "10K" must come back.
    int32_t r = lib_find_entry(par, "!I]<BH");
    ASSERT_GT(r, 0);
    LibDecoder d;
    ASSERT_TRUE(lib_entry_decoder(par, r, "!I]<BH", d));
    std::vector<LibParValues> values;
    ASSERT_TRUE(lib_decode_par_values(d, value_counts, values)) << d.error;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].values, std::vector<std::string>{"10K"});
}

// A design with only a root and an empty current page. The other six files (.pin, .par, .sym,
// .pcs, .cif and .spc) are not made.
TEST_F(WriterTest, OnlyTheRootWritesThreeFiles) {
    sdb_state().current_page = sdb_new_page("1", &g_a3, sdb_state().root_level);
    ASSERT_EQ(lib_write_design_library("empty", "1", "SCHEMATIC 2.2.3"), 1);
    for (int k = 0; k < LIB_FILES; ++k) {
        bool expected = k == LIB_LIB || k == LIB_MAC || k == LIB_SCH;
        EXPECT_EQ(fs::exists(lib_file_name("empty", k)), expected) << k;
    }
    LibImage sch;
    ASSERT_EQ(lib_load_image("empty.sch", sch), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(sch, head));
    ASSERT_EQ(head.index.size(), 1u);
    LibDecoder d;
    ASSERT_TRUE(lib_entry_decoder(sch, head.index[0].record, head.index[0].key, d));
    LibSchEntry s;
    ASSERT_TRUE(lib_decode_pages(d, s));
    ASSERT_EQ(s.pages.size(), 1u);   // the current page stays although it is empty
    // The format name comes through the format_name hook.
    EXPECT_EQ(s.pages[0].format, "A3");
}

// First a clean save counts the allocations one save makes. Then each allocation is failed in
// turn, and the save must give up completely every time.
TEST_F(WriterTest, ProducingWithoutMemoryAbandonsTheSaveAndTheNextOneWorks) {
    SchematicDatabase& db = sdb_state();
    db.current_page = sdb_new_page("1", &g_a3, db.root_level);
    mem_reset_for_tests();
    mem_enable_warnings(0);
    ASSERT_EQ(lib_writer_produce("1", "SCHEMATIC 2.2.3"), 1);
    // The count runs from mem_reset_for_tests, so it covers this one save.
    const int64_t calls = mem_allocation_calls();
    ASSERT_GT(calls, 0);
    // The clean run made the design library and the root type: start again without them.
    lib_writer_clear();
    sdb_init();
    db.current_page = sdb_new_page("1", &g_a3, db.root_level);
    for (int64_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("failing allocation call " + std::to_string(n));
        lib_writer_clear();
        mem_fail_after(n);
        int produced = lib_writer_produce("1", "SCHEMATIC 2.2.3");
        // The armed failure must have fired, so each n lands inside the save.
        EXPECT_FALSE(mem_failure_pending());
        // Disarmed before the checks, so the allocations that follow run normally.
        mem_fail_after(0);
        EXPECT_EQ(produced, 0) << "every allocation of this save is needed";
        EXPECT_EQ(db.design_library, nullptr) << "no half-made design library is left";
        EXPECT_EQ(ring_count(db.libraries), 0);
    }
    lib_writer_clear();
    // With failures off, a full save to disk still works after all the abandoned ones.
    ASSERT_EQ(lib_write_design_library("empty", "1", "SCHEMATIC 2.2.3"), 1);
    EXPECT_TRUE(fs::exists("empty.lib"));
    // Counters and failure settings are put back to their start for later tests.
    mem_reset_for_tests();
}

TEST_F(WriterTest, GeneratedEdgeConnectorTypeGetsPinAndSymbolEntries) {
    // A type whose name begins with _GEC, with one part of one pin, placed once on the root's only
    // page.
    CompType* gec = add_type("_GEC1", 1);
    FuncPart* f = sdb_new_func_part(1, 0, 1);
    pin(f, 0, 1, "P1", 0, 0, 1, 0);
    gec->parts[0] = f;
    Page* p = sdb_new_page("1", &g_a3, sdb_state().root_level);
    sdb_state().current_page = p;
    Component* j = sdb_add_component(sdb_state().root_level, gec, "J1");
    sdb_place(j->placements[0], p, 1, 1, 0, 0);
    ASSERT_EQ(lib_write_design_library("edge", "1", "SCHEMATIC 2.2.3"), 1);
    // Both .pin and .sym hold an entry under the type's id. .par is not made, because no component
    // has values.
    for (int k : {LIB_PIN, LIB_SYM}) {
        LibImage image;
        ASSERT_EQ(lib_load_image(lib_file_name("edge", k).c_str(), image), 1);
        EXPECT_GT(lib_find_entry(image, gec->id), 0) << k;
    }
    EXPECT_FALSE(fs::exists("edge.par"));
}

TEST_F(WriterTest, PagesWithoutContentAreDroppedButTheLastOfAnEmptyLevelStays) {
    Level* root = sdb_state().root_level;
    // Pages 1, 3 and 4 are empty, and page 2 holds a text. After saving, 1 and 3 are gone, and 4,
    // the last page, stays.
    sdb_new_page("1", &g_a3, root);
    Page* keep = sdb_new_page("2", &g_a3, root);
    Text* t = sdb_new_text(0, 0, 1, 1);
    t->string = "NOTE";
    ring_insert_before(t, keep->texts);
    sdb_new_page("3", &g_a3, root);
    sdb_new_page("4", &g_a3, root);
    ASSERT_EQ(lib_write_design_library("pages", "1", "X"), 1);
    std::vector<std::string> names;
    // ring_first on a page gives the next page and null after the last, so the walk lists the
    // pages in order.
    for (RingNode* n = ring_first(root->pages); n; n = ring_first(n))
        names.push_back(static_cast<Page*>(n)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"2", "4"}));
}

// Saving never touches a design called "lib1" nor files another save left behind.
TEST_F(WriterTest, ExistingLib1DesignAndTemporaryNamesAreLeftAlone) {
    // Every lib1 file and a .mac under the first temporary name exist beforehand. The save must
    // choose the next temporary base, ~sch1_2, and leave these files alone.
    for (int k = 0; k < LIB_FILES; ++k) testutil::write_file(lib_file_name("lib1", k), "old lib1\r\n");
    testutil::write_file("~sch1_1.mac", "another save\r\n");
    sdb_state().current_page = sdb_new_page("1", &g_a3, sdb_state().root_level);
    ASSERT_EQ(lib_write_design_library("mine", "1", "X"), 1);
    for (int k = 0; k < LIB_FILES; ++k) EXPECT_EQ(read_file(lib_file_name("lib1", k)), "old lib1\r\n");
    EXPECT_EQ(read_file("~sch1_1.mac"), "another save\r\n");
    EXPECT_TRUE(fs::exists("mine.lib"));
    EXPECT_EQ(lib_writer_state().temp_base, "~sch1_2");
    // The temporaries are renamed away on success.
    EXPECT_FALSE(fs::exists("~sch1_2.lib"));
}

// A rename that fails stops the save: no " (OK)", the message names both files, the
// temporary files of what was not renamed stay, and the old files not yet replaced stay.
TEST_F(WriterTest, RenameFailureStopsTheSaveAndKeepsEveryFile) {
    build_board_design();
    // A directory holding a file stands at board.mac, so renaming the temporary .mac onto it
    // fails.
    fs::create_directory("board.mac");
    testutil::write_file("board.mac/keep", "x");
    testutil::write_file("board.sch", "old sch\r\n");
    ASSERT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 0);
    EXPECT_EQ(g_shown.find(" (OK)"), std::string::npos);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "\nSorry, can not rename ~sch1_1.mac to board.mac");
    EXPECT_EQ(read_file("board.mac/keep"), "x");
    EXPECT_EQ(read_file("board.sch"), "old sch\r\n");
    // Files before ".mac" were replaced; ".mac" and the rest wait under the temporary name.
    EXPECT_EQ(read_file("board.lib"), read_file(testutil::fixture("schematic/board/board.lib")));
    EXPECT_EQ(read_file("~sch1_1.mac"), read_file(testutil::fixture("schematic/board/board.mac")));
    EXPECT_EQ(read_file("~sch1_1.sch"), read_file(testutil::fixture("schematic/board/board.sch")));
    // The types kept the keys of their source library, and the library that was being
    // written is gone.
    CompType* nand = sdb_find_component_type("NAND2");
    EXPECT_EQ(nand->library, sdb_find_source_library("tlib"));
    EXPECT_EQ(nand->keys[LIB_PAR], "N00001");
    EXPECT_EQ(nand->records[LIB_PAR], 5);
    EXPECT_EQ(sdb_find_component_type("MUX")->library, nullptr);
    EXPECT_EQ(sdb_state().design_library, nullptr);
    // Only tlib is left among the libraries.
    EXPECT_EQ(ring_count(sdb_state().libraries), 1);

    // Saved again once the way is clear, the design gives the same files.
    fs::remove_all("board.mac");
    g_reports.clear();
    g_shown.clear();
    ASSERT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 1)
        << (g_reports.empty() ? "" : g_reports[0]);
    EXPECT_EQ(g_shown, "\nProducing Design Library (OK)");
    for (const char* ext : kExt) {
        std::string name = std::string("board.") + ext;
        EXPECT_EQ(read_file(name), read_file(testutil::fixture("schematic/board/" + name))) << name;
    }
    // NAND2 now carries the design library's key, as after the first test's save.
    EXPECT_EQ(nand->keys[LIB_PAR], "!I]<BF");
    EXPECT_EQ(ring_count(sdb_state().types), 4);   // one root type
}

// The disk refuses each write of the save in turn: the save says which file it could not
// write and stops, every old file of the design stays as it was, no temporary file is left,
// and the next save, with the disk working again, writes the whole library.
TEST_F(WriterTest, EveryFailedWriteKeepsTheOldLibraryAndLeavesNoTemporary) {
    // The old library (one recognisable line in each file) and the design built afresh.
    auto prepare = [] {
        // Each run starts with one old line in each board file, fresh writer and database state,
        // and the design built again.
        for (const char* ext : kExt)
            testutil::write_file(std::string("board.") + ext, std::string("old ") + ext + "\r\n");
        lib_writer_clear();
        sdb_free_all();
        sdb_init();
        build_board_design();
        g_reports.clear();
        g_shown.clear();
    };
    prepare();
    // The names present before any save: the old board files and the copied tlib files.
    const std::vector<std::string> before = testutil::directory_names(".");
    int refused = 0;
    // For n of 0 no write is refused, and the save must succeed. For every other n the save must
    // fail, report "can not write" about a temporary file, keep the old files and leave the
    // directory as it was. The returned write count must equal the refused runs, so each write was
    // refused once.
    const int64_t writes = testutil::sweep_write_failures(prepare, [&](int64_t n) {
        if (n == 0) {
            ASSERT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 1);
            return;
        }
        EXPECT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 0);
        ++refused;
        EXPECT_EQ(g_shown.find(" (OK)"), std::string::npos);
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0].rfind("\nSorry, can not write ~sch1_", 0), 0u) << g_reports[0];
        for (const char* ext : kExt)
            EXPECT_EQ(read_file(std::string("board.") + ext), std::string("old ") + ext + "\r\n") << ext;
        EXPECT_EQ(testutil::directory_names("."), before) << "no temporary file is left";
    });
    EXPECT_EQ(refused, writes);
    // A last run with the disk working writes files equal to the fixtures.
    prepare();
    ASSERT_EQ(lib_write_design_library("board", "1", "SCHEMATIC 2.2.3"), 1) << (g_reports.empty() ? "" : g_reports[0]);
    for (const char* ext : kExt) {
        std::string name = std::string("board.") + ext;
        EXPECT_EQ(read_file(name), read_file(testutil::fixture("schematic/board/" + name))) << name;
    }
}

// A pin or pin entry without its texts is written with "#" for each blank-separated text
// and nothing before the delimiters of the sixth and the eleventh.
TEST_F(WriterTest, PinWithoutTextsIsWrittenWithHashes) {
    // BARE has a pin defined with no texts and a pin entry with no texts.
    CompType* t = add_type("BARE", 1);
    FuncPart* f = sdb_new_func_part(1, 0, 1);
    f->pins[0] = sdb_new_pin_def(1, 0);
    t->parts[0] = f;
    ring_insert_before(sdb_new_pin_entry(), t->pin_names);
    Page* p = sdb_new_page("1", &g_a3, sdb_state().root_level);
    sdb_state().current_page = p;
    Component* c = sdb_add_component(sdb_state().root_level, t, "U1");
    sdb_place(c->placements[0], p, 1, 1, 0, 0);
    ASSERT_EQ(lib_write_design_library("bare", "1", "X"), 1) << (g_reports.empty() ? "" : g_reports[0]);
    // Ids: "*#*ROOT*#*" !I]<BD, BARE !I]<BE. Type number 0, one part, 0 0, one pin entry,
    // the part's counts 0 and 1, the two texts, pin 1 value 0 and its eleven texts, then
    // the pin entry's four texts.
    std::string data = " 0 1 0 0 1 0 1 # #  1 0 # # # # # , # # # # ; # # # ;";
    // Records are 80 characters, padded with blanks and ended by CR LF. The expected text runs
    // from the entry's opening record through its single data record to the start of the record
    // that follows.
    data.resize(80, ' ');
    std::string first = "%!I]<BE";
    first.resize(80, ' ');
    std::string pin = read_file("bare.pin");
    EXPECT_NE(pin.find(first + "\r\n" + data + "\r\n%&"), std::string::npos) << pin;
}

// Texts, names and values that begin with '%' or '&' read back where they fall at the
// start of a record.
TEST_F(WriterTest, EntryMarksAtRecordStartsReadBack) {
    // A page text beginning with '%', a 70-character signal name and a signal named %SIG. The long
    // values push the ones after them towards record starts.
    Level* root = sdb_state().root_level;
    Page* p = sdb_new_page("1", &g_a3, root);
    sdb_state().current_page = p;
    Text* t = sdb_new_text(1, 1, 1, 1);
    t->string = "%" + std::string(60, 'X');
    ring_insert_before(t, p->texts);
    Signal* wide = sdb_new_signal(std::string(70, 'S'));
    ring_insert_before(wide, root->signals);
    Signal* mark = sdb_new_signal("%SIG");
    ring_insert_before(mark, root->signals);
    ASSERT_EQ(lib_write_design_library("marks", "1", "X"), 1) << (g_reports.empty() ? "" : g_reports[0]);
    LibImage sch, mac;
    ASSERT_EQ(lib_load_image("marks.sch", sch), 1);
    ASSERT_EQ(lib_load_image("marks.mac", mac), 1);
    LibDecoder d;
    ASSERT_TRUE(lib_entry_decoder(sch, lib_find_entry(sch, "!I]<BD"), "!I]<BD", d));
    LibSchEntry s;
    ASSERT_TRUE(lib_decode_pages(d, s)) << d.error;
    ASSERT_EQ(s.pages.size(), 1u);
    ASSERT_EQ(s.pages[0].texts.size(), 1u);
    EXPECT_EQ(s.pages[0].texts[0].text, t->string);
    ASSERT_TRUE(lib_entry_decoder(mac, lib_find_entry(mac, "!I]<BD"), "!I]<BD", d));
    LibMacEntry m;
    ASSERT_TRUE(lib_decode_macro(d, m)) << d.error;
    ASSERT_EQ(m.signals.size(), 2u);
    // Signals come in ring order: the wide one first, then %SIG.
    EXPECT_EQ(m.signals[1].name, "%SIG");
    // No record from the fifth to the one before the last may begin with '%', even where a value
    // starting with '%' falls at a record start.
    for (const LibImage* image : {&sch, &mac})
        for (size_t i = 4; i + 1 < image->records.size(); ++i)
            EXPECT_NE(image->records[i][0], '%') << image->name << " record " << i + 1;
}

// A name that slipped past the checks is never written: the save stops before any file
// is made.
TEST_F(WriterTest, BadNameStopsTheSaveBeforeAnyFileIsWritten) {
    // The name is changed after sdb_new_signal, so it carries a blank that the checks at creation
    // never saw.
    Signal* s = sdb_new_signal("GOOD");
    ring_insert_before(s, sdb_state().root_level->signals);
    s->name = "TWO WORDS";
    sdb_state().current_page = sdb_new_page("1", &g_a3, sdb_state().root_level);
    testutil::write_file("bad.lib", "old\r\n");
    ASSERT_EQ(lib_write_design_library("bad", "1", "X"), 0);
    ASSERT_FALSE(g_reports.empty());
    // The report names the offending value.
    EXPECT_NE(g_reports.back().find("TWO WORDS"), std::string::npos);
    EXPECT_EQ(read_file("bad.lib"), "old\r\n");
    int files = 0;
    for (const auto& e : fs::directory_iterator(".")) {
        (void)e;
        ++files;
    }
    // Only bad.lib is in the directory, so no temporary or new file was made.
    EXPECT_EQ(files, 1);
}

// Components with values all get ids; the ".par" index ends right before the first entry
// even when some valued components belong to types without special data.
TEST_F(WriterTest, ParameterComponentsShareOneSetForCountIndexAndEntries) {
    // CAP has two pins and no special data. C1 and C3 get two values each, and C2 gets none.
    CompType* plain = add_type("CAP", 1);
    FuncPart* f = sdb_new_func_part(1, 0, 2);
    pin(f, 0, 1, "1", 0, 0, -1, 0);
    pin(f, 1, 2, "2", 1, 0, 2, 0);
    plain->parts[0] = f;
    Page* p = sdb_new_page("1", &g_a3, sdb_state().root_level);
    sdb_state().current_page = p;
    for (const char* id : {"C1", "C2", "C3"}) {
        Component* c = sdb_add_component(sdb_state().root_level, plain, id);
        sdb_place(c->placements[0], p, 1, 1, 0, 0);
        if (std::string(id) != "C2") {
            ASSERT_TRUE(sdb_set_placement_values(c->placements[0], {"1U", "50V"}, "1U,50V"));
        }
    }
    ASSERT_EQ(lib_write_design_library("caps", "1", "X"), 1);
    LibImage par;
    ASSERT_EQ(lib_load_image("caps.par", par), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(par, head));
    // Two components have values, so there are two index entries with six-character keys. The
    // index ends at record 4 and the first entry starts at record 5, which is par.records[4] in
    // the zero-based vector and begins with '%' and the entry's key.
    ASSERT_EQ(head.index.size(), 2u);
    EXPECT_EQ(head.last_index, 4);
    EXPECT_EQ(head.index[0].record, 5);
    for (const LibIndexEntry& e : head.index) EXPECT_EQ(e.key.size(), 6u);
    EXPECT_EQ(par.records[4].substr(0, 7), "%" + head.index[0].key);
}
