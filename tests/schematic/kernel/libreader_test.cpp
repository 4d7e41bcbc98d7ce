// The library component reader on libraries written by hand: types found by alias, func parts
// written with negated pin counts, separate symbols of an old version, designs of old versions;
// and the special-data parameter entry with its unit letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_support.h"
#include "design_fixture.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace {

std::vector<std::string> g_reports;
void capture(const char* text) { g_reports.push_back(text); }

const char* kStamp = "LAST ACCESS: 1991-10-08,13:53:39 HAND 1.0";

// One entry of a hand-written file: its key and its data records (the first record "%" key
// is added).
struct Entry {
    std::string key;
    std::vector<std::string> data;
};

void write_file(const std::string& name, const std::vector<Entry>& entries, std::vector<int32_t>* starts = nullptr) {
    LibFileBuilder b;
    for (const Entry& e : entries) {
        LibRecords records = {lib_entry_first_record(e.key, "")};
        records.insert(records.end(), e.data.begin(), e.data.end());
        for (std::string& r : records) r.resize(LIB_RECORD_LENGTH, ' ');
        b.entries.push_back(LibBuiltEntry{e.key, records, -1});
    }
    LibImage image;
    std::string error;
    ASSERT_TRUE(lib_build_file(b, kStamp, image, starts, &error)) << error;
    testutil::write_file(name, "");
    ASSERT_EQ(lib_write_image(name.c_str(), image, &error), 1) << error;
}

std::vector<std::string> encoded_type(const LibTypeEntry& t) {
    LibEncoder e;
    lib_encode_type(e, t);
    LibRecords r = enc_finish(e);
    return std::vector<std::string>(r.begin(), r.end());
}

LibTypeEntry type_entry(const std::string& library, std::vector<std::pair<int, std::string>> keys,
                        std::vector<std::string> aliases = {}) {
    LibTypeEntry t;
    t.library = library;
    t.aliases = std::move(aliases);
    for (auto& [k, key] : keys) t.keys[k] = LibKeyRecord{key, 0};
    return t;
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlgtest::use_installation(env_);
        sch_program_reset();
        sch_status_reset();
        ASSERT_TRUE(schtest::open_design_session());
        g_reports.clear();
        sdb_state().hooks.report = capture;
    }
    void TearDown() override {
        schtest::close_design_session();
        sch_program_reset();
    }
    // The library "oldlib": NAND2 (aliases NAND2A, 7400B) with a first part written with
    // negated counts and a symbol per part of version 9, whose border gives the outline.
    void write_oldlib() {
        write_file("oldlib.lib", {{"NAND2", encoded_type(type_entry("oldlib", {{LIB_PIN, "P1"}, {LIB_SYM, "S1"}},
                                                                   {"NAND2A", "7400B"}))}});
        write_file("oldlib.pin", {{"P1",
                                   {" 7400 2 0 0 0 -1 -1 1 1 TTL #",
                                    " -1 0 A 1 # 0 # #, # # # # #; -4 0 A 4 # 0 # #, # # # # #;",
                                    " 3 0 Y 3 # 0 # #, # # # # #; 6 0 Y 6 # 0 # #, # # # # #;"}}});
        write_file("oldlib.sym", {{"S1",
                                   {"#9 1 1.0 1 1 2 0 -1 0.5 0.0 0.5 -1.0 0; 3 0.5 2.0 0.5 3.0 0; 0",
                                    " 0.0 0.0 1.0 0.0 1.0 2.0 0.0 2.0",
                                    " 2 1.0 1 1 2 0 -4 1.5 0.0 1.5 -1.0 0; 6 1.5 2.0 1.5 3.0 0; 0",
                                    " 0.0 0.0 2.0 0.0 2.0 2.0 0.0 2.0"}}});
        ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "oldlib"), 1);
    }
    testutil::ScopedEnv env_;
    testutil::TempDir dir_{true};
};

TEST_F(ReaderTest, ATypeIsFoundByAnAliasWithItsPartsAndOldSymbols) {
    write_oldlib();
    CompType* t = lib_read_component("7400B", "", nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();
    EXPECT_EQ(t->name, "7400B");
    EXPECT_EQ(t->library, sdb_find_source_library("oldlib"));
    std::vector<std::string> aliases;
    ring_for_each<NameCell>(t->aliases, [&](NameCell* c) { aliases.push_back(c->text); });
    EXPECT_EQ(aliases, (std::vector<std::string>{"NAND2A", "7400B"}));
    EXPECT_EQ(t->type_number, 7400);
    ASSERT_EQ(t->parts.size(), 2u);
    // Counts written negated: the part keeps its pins, its counts are 0 and 0.
    FuncPart* a = t->parts[0];
    EXPECT_EQ(a->negative, 0);
    EXPECT_EQ(a->positive, 0);
    ASSERT_EQ(a->pins.size(), 2u);
    EXPECT_EQ(a->pins[0]->number, -1);
    EXPECT_EQ(a->pins[1]->number, 3);
    FuncPart* b = t->parts[1];
    EXPECT_EQ(b->negative, 1);
    EXPECT_EQ(b->positive, 1);
    EXPECT_EQ(b->pins[0]->number, -4);
    EXPECT_EQ(b->pins[0]->texts[0], "A");
    EXPECT_EQ(b->pins[0]->texts[5], "#");
    // Separate symbols; each part's pin lines from its own symbol; the border is an outline.
    ASSERT_NE(a->symbol, b->symbol);
    EXPECT_FLOAT_EQ(b->pins[0]->x1, 1.5f);
    EXPECT_FLOAT_EQ(a->pins[1]->y2, 3.0f);
    EXPECT_FLOAT_EQ(a->symbol->height, 7.0f);
    Polyline* border = ring_first_as<Polyline>(b->symbol->polylines);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->points, (std::vector<float>{0, 0, 2, 0, 2, 2, 0, 2, 0, 0}));
    // The type joined the types list.
    EXPECT_EQ(sdb_find_component_type("7400B"), t);
}

TEST_F(ReaderTest, ALibraryNameThatDiffersOrALockedLibraryFindsNothing) {
    write_oldlib();
    EXPECT_EQ(lib_read_component("NAND2", "caestd", nullptr), nullptr);
    lib_set_locked(sdb_find_source_library("oldlib"), true);
    EXPECT_EQ(lib_read_component("NAND2", "", nullptr), nullptr);
    // Given the library itself, a locked one is read.
    EXPECT_NE(lib_read_component("NAND2", "", sdb_find_source_library("oldlib")), nullptr);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ReaderTest, ATypeWithoutPinDataIsNotMade) {
    write_file("nopins.lib", {{"LONELY", encoded_type(type_entry("nopins", {}))}});
    ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "nopins"), 1);
    EXPECT_EQ(lib_read_component("LONELY", "", nullptr), nullptr);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"\nTVK025 No PIN parameters for LONELY in library nopins"}));
    EXPECT_EQ(sdb_find_component_type("LONELY"), nullptr);
}

// Designs of older versions: the fields they lack take their defaults.
TEST_F(ReaderTest, OldNetlistsAndPagesReadWithTheirDefaults) {
    struct Case {
        const char* pages;
        int orientation, flags;
        const char* text;
    };
    const Case cases[] = {
        // Version 6 names the format by its two numbers, which A3 gives as 420 297 (its paper).
        {"#6 1 1 420 297 1 IC1 1 10 20 90 0 0 0", 90, 0, ""},
        {"#8 1 1 A3 1 1 1 10 20 0 0 0 0", 0, 0, ""},
        {"#13 1 1 A3 1 1 1 10 20 180 1 R7 0 0 0", 180, 1, "R7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        LibTypeEntry root = type_entry(LIB_UNSPEC, {{LIB_MAC, "M1"}, {LIB_SCH, "S1"}});
        write_file("old.lib", {{LIB_ROOT_TYPE, encoded_type(root)}});
        // Version 5: no expand mode, no signal flags or bit numbers, two pin counts.
        write_file("old.mac", {{"M1", {"#5 1 1 IC1 74LS00 caestd GND 1 0 1 1 -1"}}});
        write_file("old.sch", {{"S1", {c.pages}}});
        ASSERT_EQ(sch_fetch_design("OLD"), SCH_FETCH_DONE);
        EXPECT_TRUE(g_reports.empty()) << g_reports.front();
        Level* root_level = sdb_state().root_level;
        Component* ic1 = sdb_find_component(root_level, "IC1");
        ASSERT_NE(ic1, nullptr);
        Placement* p = ic1->placements[0];
        ASSERT_NE(p->page, nullptr);
        EXPECT_EQ(p->page->format, sch_find_format("A3"));
        EXPECT_EQ(p->grid_x, 10);
        EXPECT_EQ(p->grid_y, 20);
        EXPECT_EQ(p->orientation, c.orientation);
        EXPECT_EQ(p->flags, c.flags);
        EXPECT_FLOAT_EQ(p->scale, 1.0f);
        EXPECT_EQ(p->parameter_text, c.text);
        // A supply net of an old netlist is drawn with symbols.
        Signal* gnd = sdb_find_signal(root_level, "GND");
        ASSERT_NE(gnd, nullptr);
        EXPECT_EQ(gnd->flags, 4);
        EXPECT_EQ(ic1->placements[0]->pins[0]->signal, gnd);
        // The next fetch starts from a new session.
        sch_program_reset();
        ASSERT_TRUE(schtest::open_design_session());
        sdb_state().hooks.report = capture;
    }
}

TEST(UnitLetters, ValuesAreScaledToPlainDigits) {
    struct Case {
        const char* text;
        const char* type;
        bool integer;
        const char* out;   // null: refused
    };
    const Case cases[] = {
        {"4.7K", "RESISTOR", false, "4700"},
        {"10K", "RESISTOR", true, "10000"},
        {"1m", "RESISTOR", false, "1000000"},
        {"1.2345K", "RESISTOR", false, "1234.5"},
        {"0.5K", "RESISTOR", false, "500"},
        {"-2K", "RESISTOR", false, "-2000"},
        {"47", "RESISTOR", true, "47"},
        {"2.2U", "CAPACITOR", false, "2200000"},
        {"100N", "CAPACITOR", false, "100000"},
        {"3P", "CAPACITOR", false, "3"},
        {"1.5M", "CAPACITOR", false, "1500000000"},
        {"4.7K", "CAPACITOR", false, nullptr},   // K is no unit of other types
        {"4.7K", "RESISTOR", true, nullptr},     // an integer is asked for
        {"12X", "RESISTOR", false, nullptr},
        {"K", "RESISTOR", false, nullptr},
        {"1.2.3", "RESISTOR", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        bool ok = lib_scale_unit_value(c.text, c.type, c.integer, &out);
        EXPECT_EQ(ok, c.out != nullptr) << c.text << " " << c.type;
        if (c.out && ok) {
            EXPECT_EQ(out, c.out) << c.text << " " << c.type;
        }
    }
}

TEST_F(ReaderTest, SpecialDataTakesAnswersRowByRow) {
    CompType* res = lib_read_component("RESISTOR", "caestd", nullptr);
    ASSERT_NE(res, nullptr);
    Component* r1 = sdb_add_component(sdb_state().root_level, res, "R1");
    Component* r2 = sdb_add_component(sdb_state().root_level, res, "R2");
    const std::vector<std::string> good = {"2.2k", "1%"};
    EXPECT_EQ(lib_read_special_data(r1->placements[0], &good), LIB_SPECIAL_STORED);
    EXPECT_EQ(r1->placements[0]->values->texts, (std::vector<std::string>{"2200", "1%"}));
    EXPECT_EQ(r1->placements[0]->parameter_text, "2200,1%");
    EXPECT_EQ(sdb_state().parameter_components, 1);
    // The resistance row is checked ('E'): a bad value is refused; an empty answer cancels.
    const std::vector<std::string> bad = {"2.2Q", "1%"};
    EXPECT_EQ(lib_read_special_data(r2->placements[0], &bad), LIB_SPECIAL_CANCELLED);
    const std::vector<std::string> short_list = {"100"};
    EXPECT_EQ(lib_read_special_data(r2->placements[0], &short_list), LIB_SPECIAL_CANCELLED);
    EXPECT_EQ(r2->placements[0]->values, nullptr);
    // A type without special data.
    CompType* gate = lib_read_component("74LS00", "caestd", nullptr);
    Component* ic = sdb_add_component(sdb_state().root_level, gate, "IC1");
    EXPECT_EQ(lib_read_special_data(ic->placements[0], &good), LIB_SPECIAL_FAILED);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back().rfind("\nWARNING, can't find any match for # in library file ", 0), 0u);
}

TEST_F(ReaderTest, AFurtherPartOfTheSameComponentTakesTheValuesOfTheFirst) {
    // The special data of a two-part type: caestd's resistor set on a gate package of this test.
    CompType* gate = lib_read_component("74LS00", "caestd", nullptr);
    gate->symbol_kind = "RESISTOR";
    gate->library = sdb_find_source_library("caestd");
    Component* ic = sdb_add_component(sdb_state().root_level, gate, "IC1");
    lib_special_data_begin_command();
    const std::vector<std::string> answers = {"330", "5%"};
    ASSERT_EQ(lib_read_special_data(ic->placements[0], &answers), LIB_SPECIAL_STORED);
    EXPECT_EQ(lib_read_special_data(ic->placements[1], nullptr), LIB_SPECIAL_STORED);
    EXPECT_EQ(ic->placements[1]->values->texts, (std::vector<std::string>{"330", "5%"}));
    EXPECT_EQ(ic->placements[1]->parameter_text, "330,5%");
}

}  // namespace
