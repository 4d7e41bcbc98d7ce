// Damaged design libraries: each fault is reported with its message, in the order the reader
// meets them, and the rest of the design is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogue_support.h"
#include "design_fixture.h"
#include "libedit.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libwriter.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "testutil/testutil.h"

namespace {

// Holds every line the reader hands to the report hook during one fetch, in the order given. The
// expected lists are compared whole, so both the order and any repeated message count.
std::vector<std::string> g_reports;
void capture(const char* text) { g_reports.push_back(text); }

// The root's netlist entry is told apart from BLOCK's own level entry by its first component being
// IC1. An entry without components is never taken for the root.
bool is_root_mac(const LibMacEntry& m) { return !m.components.empty() && m.components[0].identity == "IC1"; }

// Changes the root's ".mac" entry.
void change_root_netlist(const std::function<void(LibMacEntry&)>& change) {
    // The record key is not looked at: the entry to change is picked by its contents through
    // is_root_mac, so only the root's entry gets the change.
    schtest::rewrite_library_file("DEMO", LIB_MAC, [&](const std::string&, LibRecords& records) {
        schtest::change_entry<LibMacEntry>(records, lib_decode_macro, lib_encode_macro, [&](LibMacEntry& m) {
            if (is_root_mac(m)) change(m);
        });
        return true;
    });
}

// Looks a signal of the entry up by name. An unknown name marks the test failed with that name and
// returns the first signal so the damage can go on; the entry must then hold at least one signal.
LibMacSignal& signal(LibMacEntry& m, const std::string& name) {
    for (LibMacSignal& s : m.signals)
        if (s.name == name) return s;
    // ADD_FAILURE records the failure without leaving the function, hence the fallback return
    // below.
    ADD_FAILURE() << name;
    return m.signals[0];
}

// Changes the ".lib" entry of a type.
void change_type(const std::string& type, const std::function<void(LibTypeEntry&)>& change) {
    schtest::rewrite_library_file("DEMO", LIB_LIB, [&](const std::string& key, LibRecords& records) {
        // Only the record whose key is the type name is changed; every other record of the .lib
        // file is passed over.
        if (key == type) schtest::change_entry<LibTypeEntry>(records, lib_decode_type, lib_encode_type, change);
        return true;
    });
}

// Changes the root's ".sch" entry.
void change_root_pages(const std::function<void(LibSchEntry&)>& change) {
    schtest::rewrite_library_file("DEMO", LIB_SCH, [&](const std::string&, LibRecords& records) {
        schtest::change_entry<LibSchEntry>(records, lib_decode_pages, lib_encode_pages, [&](LibSchEntry& s) {
            // The root's page entry is the one with two pages (DEMO's root has pages "1" and "2",
            // BLOCK's level one).
            if (s.pages.size() == 2) change(s);
        });
        return true;
    });
}

// One fault: its name for failure output, the damage done to the saved library before the fetch,
// and the exact report lines the fetch must give, in order.
struct Case {
    const char* name;
    std::function<void()> damage;
    std::vector<std::string> messages;
};

class BrokenLibrary : public ::testing::TestWithParam<int> {
protected:
    // DEMO is written again for each case, so every damage starts from an undamaged library. The
    // installation is set first because writing opens a session that resolves schematic.frm and
    // the caestd library through it.
    void SetUp() override {
        dlgtest::use_installation(env_);
        sch_program_reset();
        sch_status_reset();
        ASSERT_TRUE(schtest::write_demo_design());
    }
    void TearDown() override {
        schtest::close_design_session();
        sch_program_reset();
    }
    testutil::ScopedEnv env_;
    testutil::TempDir dir_{true};
};

const std::vector<Case>& cases() {
    // Built once and indexed by the test parameter. INSTANTIATE_TEST_SUITE_P's range must match
    // its seven entries.
    static const std::vector<Case> all = {
        {"a component whose type no library has",
         [] { change_root_netlist([](LibMacEntry& m) { m.components[3].type_name = "NOSUCH"; }); },
         {"\nTVK032 No match for: J1, type = NOSUCH, Source = caestd",
          "\nTVK033 Signal: DBUS. Connection to J1, part = 1 removed",
          "\nTVK033 Signal: DBUS. Connection to J1, part = 1 removed",
          "\nTVK033 Signal: D0. Connection to J1, part = 1 removed",
          "\nTVK033 Signal: D1. Connection to J1, part = 1 removed",
          "\nTVK033 Signal: GND. Connection to J1, part = 1 removed"}},
        {"connections to components, parts and pins that do not exist",
         [] {
             change_root_netlist([](LibMacEntry& m) {
                 // The expected report gives the range as 0-5, so component 9 is outside it.
                 signal(m, "CLK").pins[0].component = 9;
                 signal(m, "D0").pins[1].part = 7;
                 signal(m, "IN").pins[1].pin = 99;
                 signal(m, "OUT").pins[0].component = 0;
             });
         },
         {"TVK037  Bad component index, 9. (0-5), con=CLK\n",
          "TVK038  Illegal func. part reference, 7. Component = IC1\n",
          "\nTVK027 Pin mismatch. Component = IC1 Part = 1 Index = 99 Con. = IN",
          "TVK037  Bad component index, 0. (0-5), con=OUT\n"}},
        {"a page on a format the installation lacks",
         [] { change_root_pages([](LibSchEntry& s) { s.pages[1].format = "B5"; }); },
         {"\nTVK029 No format specification for B5"}},
        {"page references of another field width",
         [] {
             change_root_pages([](LibSchEntry& s) {
                 // The high byte of every page reference's align on page 1 is set to 8 and the low
                 // byte kept, so 0x0203 becomes 0x0803.
                 for (LibConnectionRecord& c : s.pages[0].connections)
                     for (LibReferenceRecord& r : c.page_refs) r.align = (8 << 8) | (r.align & 0xFF);
             });
         },
         {"\nTVK034 WARNING! Possible page reference truncation in CLK."}},
        {"no special data for a component with parameter values",
         [] { std::remove(schtest::design_file("DEMO", LIB_SPC).c_str()); },
         {"\nTVK026 WARNING, can't find RESISTOR"}},
        {"a stale record number in the type's entry",
         [] { change_type("74LS00", [](LibTypeEntry& t) { t.keys[LIB_PIN].record = 3; }); },
         {"\nTVK030 Warning, slow access to data in file demo.pin"}},
        {"a type without pin data",
         [] { change_type("BLOCK", [](LibTypeEntry& t) { t.keys[LIB_PIN] = LibKeyRecord{}; }); },
         {"\nTVK025 No PIN parameters for BLOCK in library DEMO",
          "\nTVK025 No PIN parameters for BLOCK in library DEMO",
          "\nTVK032 No match for: U1, type = BLOCK, Source = <unspec>",
          "\nTVK033 Signal: IN. Connection to U1, part = 1 removed",
          "\nTVK033 Signal: OUT. Connection to U1, part = 1 removed"}},
    };
    return all;
}

TEST_P(BrokenLibrary, TheFaultIsReportedAndTheRestIsRead) {
    const Case& c = cases()[static_cast<size_t>(GetParam())];
    // The damage goes to the files on disk before the session opens, so the fetch reads the
    // damaged library.
    c.damage();
    ASSERT_TRUE(schtest::open_design_session());
    g_reports.clear();
    // The hook is set after open_design_session, because that call replaces all hooks with a fresh
    // SdbHooks. The list is cleared so that no earlier message stays in it.
    sdb_state().hooks.report = capture;
    // Every fault still lets the fetch finish with SCH_FETCH_DONE; a fault that stopped it would
    // fail here, before the messages are compared.
    ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE) << c.name;
    EXPECT_EQ(g_reports, c.messages) << c.name;
    // What the fault did not touch is there.
    Level* root = sdb_state().root_level;
    EXPECT_NE(sdb_find_component(root, "IC1"), nullptr) << c.name;
    EXPECT_NE(sdb_find_component(root, "R1"), nullptr) << c.name;
    EXPECT_EQ(ring_count(root->pages), 2) << c.name;
}

// Range(0, 7) gives parameters 0 to 6, one per entry of cases(); a new case needs the bound
// raised.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenLibrary, ::testing::Range(0, 7));

// What the faults leave: the component without type is gone with its connections; a bus left
// without pins goes with its connection; a page of an unknown format keeps the current one.
TEST_F(BrokenLibrary, WhatTheReaderLeavesOut) {
    cases()[0].damage();
    // Two faults in one library: J1's unknown type from the first case and the unknown format B5
    // on page "2".
    change_root_pages([](LibSchEntry& s) { s.pages[1].format = "B5"; });
    ASSERT_TRUE(schtest::open_design_session());
    sdb_state().hooks.report = capture;
    ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
    Level* root = sdb_state().root_level;
    EXPECT_EQ(sdb_find_component(root, "J1"), nullptr);
    EXPECT_EQ(sdb_find_signal(root, "DBUS"), nullptr);
    // GND keeps R1's pad 2, an output and an input of the resistor.
    EXPECT_EQ(ring_count(sdb_find_signal(root, "GND")->pins), 2);
    // D0 joined J1 pin 1 and IC1/2 pin -4; with J1 gone, one pin is left.
    EXPECT_EQ(ring_count(sdb_find_signal(root, "D0")->pins), 1);
    Page* p2 = ring_last_as<Page>(root->pages);
    EXPECT_EQ(p2->format, sch_find_format("A3"));
}

}  // namespace
