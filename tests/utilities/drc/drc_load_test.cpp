// The checker's loading: generated connectors of macros used more than once, placements of
// old page entries, and the pin codes of ".par" entries with the messages of damaged ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/elog.h"
#include "design.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"
#include "utilities/drc/drc.h"

using namespace drctest;

namespace {

std::vector<std::string> g_logged;
void capture(const char* message) { g_logged.push_back(message); }

class DrcLoad : public ::testing::Test {
protected:
    testutil::TempDir dir_{true};
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
    void SetUp() override {
        g_logged.clear();
        elog_set_output_hook(capture);
    }
    void TearDown() override {
        drc_reset();
        elog_set_output_hook(nullptr);
    }
};

std::vector<std::string> identities() {
    std::vector<std::string> out;
    for (const DrcComponent& c : drc_state().design.components) out.push_back(c.identity + " " + c.type->name);
    return out;
}

const DrcComponent* component(const std::string& identity) {
    for (const DrcComponent& c : drc_state().design.components)
        if (c.identity == identity) return &c;
    return nullptr;
}

const PinSpec kIn{-1, "1", "-0.0004", "0.00002", "#", "A"};
const PinSpec kOut{2, "2", "0.008", "-0.0004", "0", "Y"};

// Writes a file of the given entries (key, data records) through the codec.
void write_library_file(const std::string& name, const std::vector<std::pair<std::string, LibRecords>>& entries) {
    LibFileBuilder b;
    for (const auto& [key, records] : entries) {
        LibBuiltEntry e;
        e.key = key;
        e.records.push_back(lib_entry_first_record(key, ""));
        for (const std::string& r : records) e.records.push_back(r);
        b.entries.push_back(e);
    }
    LibImage image;
    std::string error;
    ASSERT_TRUE(lib_build_file(b, "LAST ACCESS: 1991-10-08,13:53:39 TEST", image, nullptr, &error)) << error;
    testutil::write_file(name, "");
    ASSERT_EQ(lib_write_image(name.c_str(), image, &error), 1) << error;
}

}  // namespace

// The first instance of a macro brings in its generated connectors, every further instance
// a copy without them; nested macros likewise, per macro type.
TEST_F(DrcLoad, GeneratedConnectorsComeInWithTheFirstInstanceOnly) {
    start();
    CompType* gate = type("G", {{kIn, kOut}}, "5");
    CompType* gec = type("_GEC2_", {{{0, "1", "0", "0", "#", ""}}}, "#");
    CompType* sub = type("SUB", {{{-1, "IN", "#", "#", "#", "IN"}}}, "#");
    CompType* cell = type("CELL", {{{-1, "IN", "#", "#", "#", "IN"}}}, "#");
    Level* s = level_of(sub);
    Component* sj = add(s, gec, "J1");
    Component* sg = add(s, gate, "G1");
    net(s, "IN", {{nullptr, -1}, {sj, 0}, {sg, -1}});
    Level* c = level_of(cell);
    Component* cj = add(c, gec, "J1");
    Component* cx = add(c, gate, "X1");
    Component* cn = add(c, sub, "N1");
    net(c, "IN", {{nullptr, -1}, {cj, 0}, {cx, -1}});
    net(c, "OUT", {{cx, 2}, {cn, -1}});
    Level* root = sdb_state().root_level;
    Component* m1 = add(root, cell, "M1");
    Component* m2 = add(root, cell, "M2");
    Component* u1 = add(root, gate, "U1");
    page(root, "1");
    net(root, "A", {{u1, 2}, {m1, -1}, {m2, -1}});
    save("nest");
    finish();

    ASSERT_EQ(drc_load_design("nest"), DRC_OK);
    drc_flatten_design();
    // The walk takes the parts in ring order; an instance's parts join the end of the ring.
    EXPECT_EQ(identities(), (std::vector<std::string>{"U1 G", "M1>J1 _GEC2_", "M1>X1 G", "M2>X1 G",
                                                      "M1>N1>J1 _GEC2_", "M1>N1>G1 G", "M2>N1>G1 G"}));
    EXPECT_TRUE(g_logged.empty()) << g_logged.front();
    // The connectors' pins lie on the nets of the instance they came with.
    const DrcSignal& a = drc_state().design.signals.front();
    EXPECT_EQ(a.name, "A");
    std::vector<std::string> pins;
    for (const DrcPin* p : a.connections) pins.push_back(p->component->identity + "." + p->def->texts[0]);
    EXPECT_EQ(pins, (std::vector<std::string>{"U1.2", "M1>J1.1", "M1>X1.1", "M2>X1.1"}));
}

// Pages of an entry older than version 8 name the components by identity.
TEST_F(DrcLoad, OldPagesPlaceByIdentity) {
    start();
    CompType* gate = type("G", {{kIn, kOut}}, "5");
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, gate, "U1");
    add(root, gate, "U2");
    place(u1, 1, page(root, "1"), 1, 1);
    save("old");
    finish();
    // U2 is placed by the old entry, U1 is not; X9 is no component of the level.
    replace_entry("old.sch", key_of("old", LIB_ROOT_TYPE, LIB_SCH), {"#7 1 1 A3 2 U2 1 5 5 0 X9 1 6 6 0 0 0 0"});

    ASSERT_EQ(drc_load_design("old"), DRC_OK);
    drc_flatten_design();
    EXPECT_EQ(g_logged, std::vector<std::string>{"TVK001 Missing internal func. part."});
    ASSERT_TRUE(component("U1") && component("U2"));
    EXPECT_EQ(component("U1")->parts[0].placement, nullptr);
    ASSERT_NE(component("U2")->parts[0].placement, nullptr);
    EXPECT_EQ(component("U2")->parts[0].placement->grid_x, 5);
    EXPECT_EQ(component("U2")->parts[0].placement->page, "1");
}

namespace {

// The design "pc": U1 of the type OC, whose ".par" entry comes from the source library src
// with a block of pin codes that makes its output an open collector.
void build_pin_code_design(const std::vector<std::string>& par_records) {
    LibTypeEntry t;
    t.name = "OC";
    t.library = "src";
    t.keys[LIB_PAR].key = "P00001";
    LibEncoder e;
    lib_encode_type(e, t);
    write_library_file("src.lib", {{"OC", enc_finish(e)}});
    write_library_file("src.par", {{"P00001", par_records}});
    start();
    ASSERT_EQ(lib_add_source_library(LIB_FIRST, nullptr, "src"), 1);
    CompType* oc = type("OC", {{kIn, kOut}}, "5");
    oc->library = sdb_find_source_library("src");
    oc->library_name = "src";
    oc->keys[LIB_PAR] = "P00001";
    Level* root = sdb_state().root_level;
    Component* u1 = add(root, oc, "U1");
    place(u1, 1, page(root, "1"), 1, 1);
    save("pc");
    finish();
}

std::string output_kind(const char* identity, int number) {
    for (const DrcFuncPart& f : component(identity)->parts)
        for (const DrcPin& p : f.pins)
            if (p.def->number == number) return p.def->texts[3];
    return "?";
}

}  // namespace

TEST_F(DrcLoad, ParameterEntryPinCodesSetTheOutputKinds) {
    build_pin_code_design({" 1 2 3", "N>BLO//DEF// 2 2 1", " -1 #", "&GATE"});
    ASSERT_EQ(drc_load_design("pc"), DRC_OK);
    drc_flatten_design();
    EXPECT_TRUE(g_logged.empty()) << g_logged.front();
    EXPECT_EQ(output_kind("U1", 2), "1");
    EXPECT_EQ(output_kind("U1", -1), "#");
}

// Damaged ".par" files and entries are reported, and the pins keep their ".pin" data.
TEST_F(DrcLoad, DamagedParameterEntriesAreReported) {
    const struct {
        const char* what;
        std::vector<std::string> records;
        std::function<void()> damage;
        std::vector<std::string> messages;
    } cases[] = {
        {"no .par file", {"N>BLO//DEF// 1 2 1"}, [] { std::remove("pc.par"); },
         {"TVK024 Can't find any match for OC in library file pc.par"}},
        {"key not in the index",
         {"N>BLO//DEF// 1 2 1"},
         [] { write_library_file("pc.par", {{"ZZZZZZ", {"N>BLO//DEF// 1 2 1"}}}); },
         {"TVK019 WARNING, can't find any match for OC in library file pc.par"}},
        {"index pointing to another record",
         {"N>BLO//DEF// 1 2 1"},
         [] {
             LibImage par;
             ASSERT_EQ(lib_load_image("pc.par", par), 1);
             LibFileHead head;
             ASSERT_TRUE(lib_read_head(par, head));
             int32_t r = head.index.at(0).record;
             par.records.insert(par.records.begin() + (r - 1), std::string(" 0").append(78, ' '));
             std::string error;
             ASSERT_EQ(lib_write_image("pc.par", par, &error), 1) << error;
         },
         {"TVK023 Bad index for OC in library file pc.par"}},
        {"bad block", {"N>BLO//DEF// 2 2 1 -1"}, [] {},
         {"TVK805 Bad pin codes for OC in library file pc.par"}},
        {"code of two characters", {"N>BLO//DEF// 1 2 10"}, [] {},
         {"TVK805 Bad pin codes for OC in library file pc.par"}},
        {"values of a part whose entry is missing",
         {" 1"},
         [] {
             change_macro("pc.mac", key_of("pc", LIB_ROOT_TYPE, LIB_MAC), [](LibMacEntry& m) {
                 m.has_parameters = true;
                 m.values = {LibComponentValues{1, {LibPartValues{1, "X", {"1"}, "ZZZZZZ"}}}};
             });
         },
         {"TVK026 WARNING, can't find ZZZZZZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build_pin_code_design(c.records);
        c.damage();
        g_logged.clear();
        ASSERT_EQ(drc_load_design("pc"), DRC_OK);
        drc_flatten_design();
        EXPECT_EQ(g_logged, c.messages);
        EXPECT_EQ(output_kind("U1", 2), "0");
        drc_reset();
    }
}

// caestd's pin data as the checker reads them: LS TTL currents in amperes (loads negative
// at low level, drivers sinking at low level and sourcing at high level), totem-pole
// outputs, symbolic names as requirement texts; the resistor never drives.
TEST_F(DrcLoad, InstalledLibraryReadsAsIntended) {
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".pcs", ".spc"})
        std::filesystem::copy_file(testutil::korvin_dir() + "/lib/caestd" + ext, std::string("src") + ext);
    // A design of one of each type, from caestd's entries.
    LibImage lib;
    ASSERT_EQ(lib_load_image("src.lib", lib), 1);
    LibFileHead head;
    ASSERT_TRUE(lib_read_head(lib, head));
    LibMacEntry root;
    for (const LibIndexEntry& ix : head.index) root.components.push_back({"X" + ix.key, ix.key, "caestd"});
    std::vector<std::pair<std::string, LibRecords>> entries;
    for (const LibIndexEntry& ix : head.index) {
        LibRecords r = lib_entry_records(lib, ix.record);
        entries.push_back({ix.key, LibRecords(r.begin() + 1, r.end())});
    }
    LibEncoder mac;
    lib_encode_macro(mac, root);
    write_library_file("lib1.mac", {{"!!!!0I", enc_finish(mac)}});
    LibTypeEntry top;
    top.name = LIB_ROOT_TYPE;
    top.keys[LIB_MAC].key = "!!!!0I";
    LibEncoder t;
    lib_encode_type(t, top);
    entries.push_back({LIB_ROOT_TYPE, enc_finish(t)});
    write_library_file("lib1.lib", entries);
    for (const char* ext : {".pin", ".par", ".sym", ".pcs", ".spc"})
        std::filesystem::copy_file(std::string("src") + ext, std::string("lib1") + ext);

    ASSERT_EQ(drc_load_design("lib1"), DRC_OK);
    drc_flatten_design();
    EXPECT_TRUE(g_logged.empty()) << g_logged.front();
    const struct {
        const char* identity;
        int pin;
        const char* name;
        float low, high;
        char kind;
        const char* requirement;
    } pins[] = {
        {"X74LS00", -1, "1", -0.0004f, 0.00002f, '#', "A"},   {"X74LS00", 3, "3", 0.008f, -0.0004f, '0', "Y"},
        {"X74LS04", -13, "13", -0.0004f, 0.00002f, '#', "A"}, {"X74LS04", 12, "12", 0.008f, -0.0004f, '0', "Y"},
        {"X74LS74", -2, "2", -0.0004f, 0.00002f, '#', "D"},   {"X74LS74", -4, "4", -0.0008f, 0.00004f, '#', "PR"},
        {"X74LS74", -13, "13", -0.0008f, 0.00004f, '#', "CLR"}, {"X74LS74", 8, "8", 0.008f, -0.0004f, '0', "QN"},
        {"XRESISTOR", 2, "2", 0, 0, '#', "2"},
        {"XMUX4X2", -13, "13", -0.0004f, 0.00002f, '#', "2D3"}, {"XMUX4X2", 9, "9", 0.008f, -0.0004f, '0', "2Y"},
        {"XPLA8X4", -9, "9", -0.00025f, 0.000025f, '#', "I8"},  {"XPLA8X4", 10, "10", 0.008f, -0.0004f, '0', "O1"},
        {"XAM2910", -6, "6", -0.0004f, 0.00002f, '#', "CC"},   {"XAM2910", 36, "36", 0.008f, -0.0004f, '0', "FULL"},
        {"XFIFO16X4", -3, "3", -0.0004f, 0.00002f, '#', "SIE"}, {"XFIFO16X4", 16, "16", 0.008f, -0.0004f, '0', "IR"},
        {"XRFIFO512X8", -21, "21", -0.0004f, 0.00002f, '#', "EF"}, {"XRFIFO512X8", 21, "21", 0.008f, -0.0004f, '0', "EF"},
    };
    for (const auto& p : pins) {
        SCOPED_TRACE(std::string(p.identity) + " " + std::to_string(p.pin));
        const DrcComponent* c = component(p.identity);
        ASSERT_NE(c, nullptr);
        const LibPinRecord* def = nullptr;
        for (const DrcFuncPart& f : c->parts)
            for (const DrcPin& q : f.pins)
                if (q.def->number == p.pin) def = q.def;
        ASSERT_NE(def, nullptr);
        float low = 1, high = 1;
        EXPECT_EQ(def->texts[0], p.name);
        EXPECT_TRUE(drc_current(def->texts[1], &low) && drc_current(def->texts[2], &high));
        EXPECT_EQ(low, p.low);
        EXPECT_EQ(high, p.high);
        EXPECT_EQ(def->texts[3][0], p.kind);
        EXPECT_EQ(def->texts[5], p.requirement);
    }
    EXPECT_TRUE(drc_passive(component("XRESISTOR")->type));
    EXPECT_FALSE(drc_passive(component("X74LS00")->type));
    // Nor does the connector: a net that leaves the board through it keeps the one driver
    // it has on the board (its pins, of unspecified kind, would make every such net mixed).
    EXPECT_TRUE(drc_passive(component("XCONN4")->type));
    // The connector's pins carry no data: whatever is plugged in is unknown.
    EXPECT_EQ(component("XCONN4")->parts[0].pins[0].def->texts[1], "#");
}
