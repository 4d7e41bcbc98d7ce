// Read netlist: a small TNL file imported through the command's prompt and saved, the design
// library entries compared with hand-worked ones; the refusals and skips of entries (off-grid
// positions and cursor rows, func parts, components made by a failed entry, names the
// database refuses, unknown formats, pins on other signals, sub-commands of another section),
// and new macro pins.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design_fixture.h"
#include "dialogue_support.h"
#include "graphics/tw.h"
#include "platform/files.h"
#include "schematic/commands/busops.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netimport.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

// A new design on an A3 page "1", in the routing mode given.
class NetImport : public ::testing::Test {
protected:
    explicit NetImport(const std::string& script = "") : screen_(script) {}
    void SetUp() override {
        sch_program_reset();
        sch_status_reset();
        sch_set_routing_mode(SCH_ROUTING_OFF);
        scmd_install_route_hooks();
        ASSERT_TRUE(schtest::open_design_session());
        SheetFormat* a3 = sch_find_format("A3");
        ASSERT_NE(a3, nullptr);
        ASSERT_TRUE(sch_read_format(a3));
        root_ = sdb_state().root_level;
        Page* page = sdb_new_page("1", a3, root_);
        ASSERT_NE(page, nullptr);
        sch_show_page(page);
    }
    void TearDown() override {
        net_import_reset();
        sch_route_hooks() = SchRouteHooks{};
        sch_page_view_reset();
        schtest::close_design_session();
        sch_program_reset();
    }
    NetImportResult import(const std::string& text) {
        EXPECT_EQ(plat_replace_file("in.tnl", text.data(), text.size()), 0);
        return net_import_tnl("in.tnl");
    }
    // The messages logged in "cae.err" (every second line; the others are the date-times).
    std::vector<std::string> logged() {
        std::string bytes;
        plat_read_file("cae.err", bytes);
        std::vector<std::string> lines, out;
        std::string line;
        for (char c : bytes) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        // A message of several lines follows its date-time line: join what lies between stamps.
        for (const std::string& l : lines) {
            if (l.size() == 19 && l[4] == '-' && l[10] == ',') out.emplace_back();
            else if (!out.empty()) out.back() += (out.back().empty() ? "" : "|") + l;
        }
        return out;
    }
    Component* comp(const char* identity) { return sdb_find_component(root_, identity); }
    Page* page() { return sdb_state().current_page; }
    std::string last_line() { return tw_line_text(0) ? tw_line_text(0) : ""; }

    dlgtest::Display screen_;
    Level* root_ = nullptr;
};

// The import of the INPUT / OUTPUT item, answered through the script.
class NetImportPrompt : public NetImport {
protected:
    NetImportPrompt() : NetImport("type NET.TNL\n") {}
};

const char* const kNetlist =
    "TNL FILE\r\n"                      // 1
    "%MACRO\r\n"                        // 2
    "#CREATE\r\n"                       // 3
    "sub\r\n"                           // 4
    "%COMPONENT\r\n"                    // 5
    "#DEFINE\r\n"                       // 6
    "74LS00, ic1, 1, 10, 20, 0, 0;\r\n" // 7
    "74LS04,IC2,1,30,40,90,1;\r\n"      // 8
    "RESISTOR,R1,1,0,0,0,0,\r\n"        // 9: at the placement cursor, with its values
    "470,5%;\r\n"                       // 10
    "74LS00,IC1,1,12,20,0,0;\r\n"       // 11: already placed
    "SUB,U1,1,50,50,0,0;\r\n"           // 12
    "%SIGNAL\r\n"                       // 13
    "#DEFINE\r\n"                       // 14
    "CLK,IC1,3,IC2,1;\r\n"              // 15
    " ,IC1,1,\r\n"                      // 16: no name; runs on
    "R1,1;\r\n"                         // 17
    "%MACRO\r\n"                        // 18
    "#INSPECT\r\n"                      // 19
    "SUB\r\n"                           // 20
    "%COMPONENT\r\n"                    // 21
    "74LS04,X9,1,10,10,0,0;\r\n"        // 22: no sub-command yet: skipped
    "#DEFINE\r\n"                       // 23
    "74LS04,U5,1,10,10,0,0;\r\n"        // 24
    "%SIGNAL\r\n"                       // 25
    "#DEFINE\r\n"                       // 26
    "IN,U5,1,MACRO_PIN,A;\r\n"          // 27
    "OUT,U5,2,MACRO_PIN,Y;\r\n"         // 28
    "%&\r\n";                           // 29

LibMacEntry saved_macro(const std::string& design, const CompType* type) {
    LibImage mac;
    EXPECT_EQ(lib_load_image(schtest::design_file(design, LIB_MAC).c_str(), mac), 1);
    LibDecoder d;
    LibMacEntry m;
    EXPECT_TRUE(lib_entry_decoder(mac, lib_find_entry(mac, type->id), type->id, d));
    EXPECT_TRUE(lib_decode_macro(d, m)) << d.error;
    return m;
}

LibSchEntry saved_pages(const std::string& design, const CompType* type) {
    LibImage sch;
    EXPECT_EQ(lib_load_image(schtest::design_file(design, LIB_SCH).c_str(), sch), 1);
    LibDecoder d;
    LibSchEntry s;
    EXPECT_TRUE(lib_entry_decoder(sch, lib_find_entry(sch, type->id), type->id, d));
    EXPECT_TRUE(lib_decode_pages(d, s)) << d.error;
    return s;
}

std::vector<LibPinRef> sorted(std::vector<LibPinRef> pins) {
    std::sort(pins.begin(), pins.end(), [](const LibPinRef& a, const LibPinRef& b) {
        return std::tie(a.component, a.part, a.pin) < std::tie(b.component, b.part, b.pin);
    });
    return pins;
}

TEST_F(NetImportPrompt, ASmallNetlistBuildsTheDesignThatIsSaved) {
    const std::string text = kNetlist;
    ASSERT_EQ(plat_replace_file("net.tnl", text.data(), text.size()), 0);
    net_read_tnl();
    EXPECT_EQ(sch_program().design_state, SCH_DESIGN_MODIFIED);
    // The one error, with the number of its record.
    EXPECT_EQ(logged(), std::vector<std::string>{"COMPONENT DEFINE: Error near line 11|IC1, part 1 already placed"});
    // The import ended inside the macro's level; the save writes every level.
    CompType* sub = sdb_find_component_type("SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sdb_state().current_level, sub->level);
    ASSERT_TRUE(schtest::save_design("NET"));

    const LibMacEntry top = saved_macro("NET", sdb_state().root_type);
    ASSERT_EQ(top.components.size(), 4u);
    const char* const parts[4][2] = {{"IC1", "74LS00"}, {"IC2", "74LS04"}, {"R1", "RESISTOR"}, {"U1", "SUB"}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(top.components[k].identity, parts[k][0]);
        EXPECT_EQ(top.components[k].type_name, parts[k][1]);
    }
    EXPECT_EQ(top.components[3].library, LIB_UNSPEC);
    ASSERT_EQ(top.signals.size(), 2u);
    EXPECT_EQ(top.signals[0].name, "CLK");
    EXPECT_EQ(sorted(top.signals[0].pins), (std::vector<LibPinRef>{{1, 1, 3}, {2, 1, -1}}));
    // The unnamed signal is named "_GEC1_"; R1's pin "1" brings its namesake.
    EXPECT_EQ(top.signals[1].name, "_GEC1_");
    EXPECT_EQ(sorted(top.signals[1].pins), (std::vector<LibPinRef>{{1, 1, -1}, {3, 1, -1}, {3, 1, 1}}));
    ASSERT_EQ(top.values.size(), 1u);
    EXPECT_EQ(top.values[0].component, 3);
    ASSERT_EQ(top.values[0].parts.size(), 1u);
    EXPECT_EQ(top.values[0].parts[0].values, (std::vector<std::string>{"470", "5%"}));

    // Positions as stored (row, column); R1 at the cursor: row 5, column 19 + 17 (A3's
    // reference width 10 x 1.95, truncated, plus 17).
    const LibSchEntry pages = saved_pages("NET", sdb_state().root_type);
    ASSERT_EQ(pages.pages.size(), 1u);
    const std::vector<LibPlacementRecord>& placed = pages.pages[0].placements;
    ASSERT_EQ(placed.size(), 4u);
    const int expected[4][5] = {{1, 10, 20, 0, 0}, {2, 30, 40, 90, 1}, {3, 5, 36, 0, 0}, {4, 50, 50, 0, 0}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(placed[k].component, expected[k][0]) << k;
        EXPECT_EQ(placed[k].grid_x, expected[k][1]) << k;
        EXPECT_EQ(placed[k].grid_y, expected[k][2]) << k;
        EXPECT_EQ(placed[k].orientation, expected[k][3]) << k;
        EXPECT_EQ(placed[k].flags, expected[k][4]) << k;
    }

    // The macro: U5 alone (X9 came before any sub-command), two macro pins made. The first
    // goes to the output side (no fewer inputs than outputs), numbered 1; the second to the
    // input side, numbered -1; both named by the pair.
    const LibMacEntry inner = saved_macro("NET", sub);
    ASSERT_EQ(inner.components.size(), 1u);
    EXPECT_EQ(inner.components[0].identity, "U5");
    ASSERT_EQ(inner.signals.size(), 2u);
    EXPECT_EQ(inner.signals[0].name, "IN");
    EXPECT_EQ(sorted(inner.signals[0].pins), (std::vector<LibPinRef>{{0, 1, 1}, {1, 1, -1}}));
    EXPECT_EQ(inner.signals[1].name, "OUT");
    EXPECT_EQ(sorted(inner.signals[1].pins), (std::vector<LibPinRef>{{0, 1, -1}, {1, 1, 2}}));
    ASSERT_EQ(sub->parts.size(), 1u);
    ASSERT_EQ(sub->parts[0]->pins.size(), 2u);
    const PinDef* y = sub->parts[0]->pins[0];   // inputs first
    const PinDef* a = sub->parts[0]->pins[1];
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(y->number, -1);
    for (const PinDef* d : {a, y}) {
        const std::string name = d == a ? "A" : "Y";
        EXPECT_EQ(d->texts[0], name);
        EXPECT_EQ(d->texts[5], name);
        for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(d->texts[k], "#") << k;
        // Row 0 (no pins on the side yet): the line half a row below it.
        EXPECT_FLOAT_EQ(d->x1, -0.5f);
        EXPECT_FLOAT_EQ(d->x2, -0.5f);
    }
    // A new symbol six columns wide: outputs from 6.5 to 13.0, inputs from 0.5 to -6.0.
    EXPECT_FLOAT_EQ(a->y1, 6.5f);
    EXPECT_FLOAT_EQ(a->y2, 13.0f);
    EXPECT_FLOAT_EQ(y->y1, 0.5f);
    EXPECT_FLOAT_EQ(y->y2, -6.0f);
    // The instance on the top level has both pins.
    EXPECT_EQ(comp("U1")->placements[0]->pins.size(), 2u);
}

TEST_F(NetImport, OffGridPositionsAndCursorRowsAreRefused) {
    std::string text = "TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC3,1,70000,20,0,0;\n74LS00,IC4,1,10,-4,0,0;\n";
    // Forty parts at the cursor fill rows 5, 13, ..., 77 four to a row (columns 36, 52, 68
    // and 84; 100 is past 116 - 19 - 10); the forty-first would go to row 85 of 80.
    for (int k = 1; k <= 41; ++k) text += "74LS04,U" + std::to_string(k) + ",1,0,0,0,0;\n";
    text += "%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "COMPONENT DEFINE: Error near line 4|IC3, part 1 off the grid (70000, 20)",
                            "COMPONENT DEFINE: Error near line 5|IC4, part 1 off the grid (10, -4)",
                            "COMPONENT DEFINE: Error near line 46|U41, part 1 off the grid (85, 36)",
                        }));
    // A component made by a refused entry goes again.
    EXPECT_EQ(comp("IC3"), nullptr);
    EXPECT_EQ(comp("IC4"), nullptr);
    EXPECT_EQ(comp("U41"), nullptr);
    ASSERT_NE(comp("U40"), nullptr);
    EXPECT_EQ(comp("U40")->placements[0]->grid_x, 77);
    EXPECT_EQ(comp("U40")->placements[0]->grid_y, 84);
    EXPECT_EQ(comp("U5")->placements[0]->grid_x, 13);
    EXPECT_EQ(comp("U5")->placements[0]->grid_y, 36);
}

TEST_F(NetImport, TheGridMapAfterAnImportWithoutRoutingHoldsEveryNet) {
    // Supply nets are drawn with symbols: their pins' free end cells become symbol cells (2).
    const std::string text =
        "TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,20,0,0;\n74LS00,IC2,1,30,40,0,0;\n"
        "%SIGNAL\n#DEFINE\nVCC,IC1,1,IC2,2;\nN1,IC1,3,IC2,1;\n%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    Signal* vcc = sdb_find_signal(root_, "VCC");
    ASSERT_NE(vcc, nullptr);
    int ends = 0;
    ring_for_each<ReferenceCell>(vcc->pins, [&](ReferenceCell* r) {
        Point end{};
        ASSERT_TRUE(sch_pin_point(static_cast<PinInstance*>(r->target), &end));
        EXPECT_EQ(sch_grid_cell(sch_grid_unit(end.x), sch_grid_unit(end.y)), SCH_CELL_SYMBOL);
        ++ends;
    });
    EXPECT_EQ(ends, 2);
    // The whole map is the one built afresh from the page.
    const RoutingGrid& grid = sch_grid();
    ASSERT_NE(grid.words, nullptr);
    const std::vector<uint16_t> after(grid.words, grid.words + grid.last_word + 1);
    sch_clear_routing_grid();
    sch_build_routing_grid();
    EXPECT_TRUE(std::equal(after.begin(), after.end(), sch_grid().words));
}

TEST_F(NetImport, AnUnnamedSignalTakesANameNoSignalHasYet) {
    // "_GEC1_" is made by the first entry, so the unnamed one after it becomes "_GEC2_".
    const std::string text =
        "TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,20,0,0;\n"
        "%SIGNAL\n#DEFINE\n_GEC1_,IC1,1;\n ,IC1,2;\n%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    Signal* first = sdb_find_signal(root_, "_GEC1_");
    Signal* second = sdb_find_signal(root_, "_GEC2_");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ring_count(first->pins), 1);
    EXPECT_EQ(ring_count(second->pins), 1);
}

TEST_F(NetImport, AMacroPinThatCannotBeMadeIsReportedAndThePairSkipped) {
    ASSERT_EQ(import("TNL FILE\n%MACRO\n#CREATE\nM1\n%&\n"), NET_IMPORT_DONE);
    CompType* m1 = sdb_find_component_type("M1");
    ASSERT_NE(m1, nullptr);
    // One pin on each side at the ends of the 16-bit range: the output side is taken (as many
    // inputs as outputs), and a pin numbered one beyond 32766 would leave the range.
    ASSERT_NE(scmd_add_pin_definition(m1, 1, 32766, "HI"), nullptr);
    ASSERT_NE(scmd_add_pin_definition(m1, 1, -32767, "LO"), nullptr);
    const std::string text =
        "TNL FILE\n%MACRO\n#INSPECT\nM1\n"                    // 1-4
        "%COMPONENT\n#DEFINE\n74LS04,U5,1,10,10,0,0;\n"        // 5-7
        "%SIGNAL\n#DEFINE\n"                                    // 8-9
        "S1,MACRO_PIN,NEW,U5,1;\n"                              // 10
        "%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    EXPECT_EQ(logged(), std::vector<std::string>{"SIGNAL DEFINE: Error near line 10|Can't make macro pin NEW"});
    ASSERT_EQ(sdb_state().current_level, m1->level);
    EXPECT_EQ(m1->parts[0]->pins.size(), 2u);
    // The entry's other pair still makes the signal.
    Signal* s1 = sdb_find_signal(m1->level, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(ring_count(s1->pins), 1);
}

TEST_F(NetImport, AMemberSignalThatNoBusListsIsJoinedAsAPlainNet) {
    ASSERT_EQ(import("TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,20,0,0;\n74LS00,IC2,1,30,40,0,0;\n%&\n"),
              NET_IMPORT_DONE);
    // D0 is marked a bus member, but no bus of the level lists its pin.
    Signal* d0 = sdb_new_signal("D0");
    ASSERT_NE(d0, nullptr);
    ring_insert_before(d0, root_->signals);
    d0->flags = 2;
    PinInstance* first = sdb_find_component_pin(comp("IC1"), "1");
    ASSERT_NE(first, nullptr);
    sdb_connect_pin(d0, first);
    EXPECT_EQ(import("TNL FILE\n%SIGNAL\n#DEFINE\nD0,IC2,1;\n%&\n"), NET_IMPORT_DONE);
    // The lookup's own note of the missing bus is all that is logged.
    for (const std::string& m : logged()) EXPECT_EQ(m, "TVK036 Missing bus connection.");
    EXPECT_EQ(ring_count(root_->signals), 1);
    EXPECT_EQ(ring_count(d0->pins), 2);
    // Its connection on the page is its own.
    Connection* c = sdb_signal_connection_on_page(d0, sdb_state().current_page, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->signal, d0);
}

TEST_F(NetImport, AFailedEntryDropsOnlyAComponentItMade) {
    const std::string text =
        "TNL FILE\n%COMPONENT\n#DEFINE\n"
        "74LS00,IC1,1,10,10,0,0;\n"    // 4
        "74LS00,IC1,9,20,20,0,0;\n"    // 5: IC1 stays
        "74LS00,IC2,9,20,20,0,0;\n"    // 6: IC2 was made for it and goes
        "74LS04,IC1,2,20,20,0,0;\n"    // 7
        "NOSUCH,IC5,1,20,20,0,0;\n"    // 8
        "74LS00,IC1,2,30,30,0,0;\n"    // 9: the second part of IC1
        "%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "COMPONENT DEFINE: Error near line 5|No func. part 9 in 74LS00",
                            "COMPONENT DEFINE: Error near line 6|No func. part 9 in 74LS00",
                            "COMPONENT DEFINE: Error near line 7|IC1 already exists, but is a different type.",
                            "COMPONENT DEFINE: Error near line 8|NOSUCH not in library!",
                        }));
    ASSERT_NE(comp("IC1"), nullptr);
    EXPECT_NE(comp("IC1")->placements[0]->page, nullptr);
    EXPECT_NE(comp("IC1")->placements[1]->page, nullptr);
    EXPECT_EQ(comp("IC2"), nullptr);
    EXPECT_EQ(ring_count(root_->components), 1);
}

TEST_F(NetImport, SignalEntriesJoinByNameAndRefusePinsOfOtherSignals) {
    const std::string text =
        "TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n74LS00,IC2,1,10,40,0,0;\n"
        "%SIGNAL\n#DEFINE\n"
        "S1,IC1,1;\n"              // 8
        "S2,IC1,2;\n"              // 9
        "S1,IC2,1;\n"              // 10: joins S1 by name
        "S3,IC1,1,IC1,2,IC2,2;\n"  // 11: takes S1 from its first pin; IC1 2 is on S2
        "S4,IC9,1,IC2,7;\n"        // 12: no IC9, no pin 7
        "%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "SIGNAL DEFINE: Error near line 11|Attempt to connect S2 and S1, ",
                            "SIGNAL DEFINE: Error near line 12|IC9 not defined",
                            "SIGNAL DEFINE: Error near line 12|Can't connect to IC2, pin 7",
                        }));
    Signal* s1 = sdb_find_signal(root_, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(ring_count(s1->pins), 3);   // IC1 1, IC2 1, IC2 2
    EXPECT_EQ(sdb_find_signal(root_, "S3"), nullptr);
    EXPECT_EQ(sdb_find_signal(root_, "S4"), nullptr);
    EXPECT_EQ(ring_count(root_->signals), 2);
}

TEST_F(NetImport, ErrorsThatEndTheImportKeepWhatCameBefore) {
    const struct {
        const char* text;
        NetImportResult result;
        const char* logged;   // "" for none
        const char* shown;    // on the dialogue line (logged messages go through the log)
    } cases[] = {
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n%FORMAT\nB9\n", NET_IMPORT_ERROR,
         "FORMAT: Error near line 6|Undefined format (B9)", ""},
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n%MACRO\n#CREATE\n74LS00\n", NET_IMPORT_ERROR,
         "MACRO CREATE: Error near line 7|Ambiguous type number (74LS00)", ""},
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n%MACRO\n#INSPECT\nNOSUCH\n", NET_IMPORT_ERROR,
         "MACRO INSPECT: Error near line 7|NOSUCH not in library!", ""},
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n%MACRO\n#INSPECT\n74LS00\n", NET_IMPORT_ERROR,
         "MACRO INSPECT: Error near line 7|No internal description for 74LS00", ""},
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n#NEW\n", NET_IMPORT_ERROR,
         "COMPONENT: Error near line 5|#NEW", ""},
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n%NETS\n", NET_IMPORT_ERROR, "", "Syntax error."},
        {"TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,10,0,0;\n", NET_IMPORT_DONE, "", ""},
    };
    for (const auto& c : cases) {
        sch_show_prompt("\n");
        EXPECT_EQ(import(c.text), c.result) << c.text;
        std::vector<std::string> log = logged();
        if (*c.logged) {
            ASSERT_FALSE(log.empty()) << c.text;
            EXPECT_EQ(log.back(), c.logged);
        }
        if (*c.shown) {
            EXPECT_EQ(last_line(), c.shown) << c.text;
        }
        ASSERT_NE(comp("IC1"), nullptr) << c.text;
        Placement* part = comp("IC1")->placements[0];
        scmd_erase_placement(part);
        ASSERT_EQ(comp("IC1"), nullptr);
        plat_replace_file("cae.err", "", 0);
    }
}

TEST_F(NetImport, FilesThatCannotBeImportedAreNamed) {
    EXPECT_EQ(net_import_tnl("none.tnl"), NET_IMPORT_CANT_OPEN);
    EXPECT_EQ(last_line(), "Can't open none.tnl");
    EXPECT_EQ(import(""), NET_IMPORT_CANT_READ);
    EXPECT_EQ(last_line(), "Can't read in.tnl");
    EXPECT_EQ(import("NETLIST\n%&\n"), NET_IMPORT_NOT_TNL);
    EXPECT_EQ(last_line(), "in.tnl is not a TNL file");
    EXPECT_EQ(import("TNL FILE\n%COMPONENT\n"), NET_IMPORT_CANT_READ);
    EXPECT_EQ(last_line(), "Can't read in.tnl");
    EXPECT_EQ(import("TNL FILE\n%&\n"), NET_IMPORT_DONE);
    EXPECT_EQ(ring_count(root_->components), 0);
}

TEST_F(NetImport, PageNamesAreTrimmedAndRefusedNamesSkipped) {
    const std::string text = "TNL FILE\n%SHEET\n#NEW\nA B\n  2  \n%COMPONENT\n#DEFINE\n74LS00,IC1,1,0,0,0,0;\n%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    EXPECT_EQ(sdb_find_page(root_, "A B"), nullptr);
    Page* two = sdb_find_page(root_, "2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(sdb_state().current_page, two);
    EXPECT_EQ(ring_count(root_->pages), 2);
    ASSERT_NE(comp("IC1"), nullptr);
    EXPECT_EQ(comp("IC1")->placements[0]->page, two);
}

TEST_F(NetImport, AMacroCannotBePlacedInsideItself) {
    const std::string text = "TNL FILE\n%MACRO\n#CREATE\nM1\n#INSPECT\nM1\n%COMPONENT\n#DEFINE\nM1,X1,1,10,10,0,0;\n%&\n";
    EXPECT_EQ(import(text), NET_IMPORT_DONE);
    CompType* m1 = sdb_find_component_type("M1");
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(sdb_state().current_level, m1->level);
    EXPECT_TRUE(ring_is_empty(m1->level->components));
    EXPECT_EQ(logged(), std::vector<std::string>{"TVK041 M1 can't be placed inside its own description."});
}

TEST_F(NetImport, ANewSignalThroughAHighlightedMacroPinIsHighlighted) {
    // M1's pins A and B are both on its inner net IN; on the top level X1's pin A is on OUTER.
    const std::string text =
        "TNL FILE\n%MACRO\n#CREATE\nM1\n#INSPECT\nM1\n"
        "%COMPONENT\n#DEFINE\n74LS04,U5,1,10,10,0,0;\n"
        "%SIGNAL\n#DEFINE\nIN,U5,1,MACRO_PIN,A,MACRO_PIN,B;\n"
        "%MACRO\n#INSPECT\nTOP\n"
        "%COMPONENT\n#DEFINE\nM1,X1,1,10,10,0,0;\n74LS00,IC1,1,10,60,0,0;\n"
        "%SIGNAL\n#DEFINE\nOUTER,X1,A,IC1,1;\n%&\n";
    ASSERT_EQ(import(text), NET_IMPORT_DONE);
    ASSERT_EQ(sdb_state().current_level, root_);
    Signal* outer = sdb_find_signal(root_, "OUTER");
    ASSERT_NE(outer, nullptr);
    // Highlighting OUTER reaches IN through pin A.
    EXPECT_EQ(scmd_highlight_signal(outer), 2);
    Signal* in = sdb_find_signal(sdb_find_component_type("M1")->level, "IN");
    ASSERT_NE(in, nullptr);
    EXPECT_NE(in->flags & 128, 0);
    const int shown = sch_group_state().highlighted_connections;
    ASSERT_GT(shown, 0);
    // NEW reaches IN through pin B; LONE, on IC1 alone, reaches nothing highlighted.
    ASSERT_EQ(import("TNL FILE\n%SIGNAL\n#DEFINE\nNEW,X1,B,IC1,2;\nLONE,IC1,3;\n%&\n"), NET_IMPORT_DONE);
    Signal* fresh = sdb_find_signal(root_, "NEW");
    Signal* lone = sdb_find_signal(root_, "LONE");
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(lone, nullptr);
    EXPECT_NE(fresh->flags & 128, 0);
    EXPECT_EQ(lone->flags & 128, 0);
    // NEW's one connection on the page is counted.
    EXPECT_EQ(sch_group_state().highlighted_connections, shown + 1);
}

TEST_F(NetImport, APinJoiningABusMemberIsSavedInTheBusWithItsBreakout) {
    ASSERT_EQ(import("TNL FILE\n%COMPONENT\n#DEFINE\n74LS00,IC1,1,10,20,0,0;\n74LS00,IC2,1,30,40,0,0;\n"
                     "%SIGNAL\n#DEFINE\nD0,IC1,1;\nD1,IC1,2;\n%&\n"),
              NET_IMPORT_DONE);
    Signal* bus = nullptr;
    ASSERT_EQ(scmd_make_bus(root_, {sdb_find_signal(root_, "D0"), sdb_find_signal(root_, "D1")}, "DBUS", &bus),
              SCH_BUS_DONE);
    Connection* c = sdb_signal_connection_on_page(bus, page(), 0);
    ASSERT_NE(c, nullptr);
    auto breakouts = [&]() {
        std::vector<PinInstance*> pins;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (!scmd_is_breakout(leg)) return;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
                if (q->pin) pins.push_back(q->pin);
            });
        });
        return pins;
    };
    EXPECT_EQ(breakouts().size(), 2u);
    // The entry's pin joins D0 and, through it, the bus, with a breakout of its own.
    ASSERT_EQ(import("TNL FILE\n%SIGNAL\n#DEFINE\nD0,IC2,1;\n%&\n"), NET_IMPORT_DONE);
    PinInstance* ic2 = sdb_find_component_pin(comp("IC2"), "1");
    ASSERT_NE(ic2, nullptr);
    const std::vector<PinInstance*> after = breakouts();
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(std::count(after.begin(), after.end(), ic2), 1);
    Signal* d0 = sdb_find_signal(root_, "D0");
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->flags & 3, 2);
    // D0's own connection carries no wires: it is drawn through the bus.
    if (Connection* own = sdb_signal_connection_on_page(d0, page(), 0)) {
        EXPECT_TRUE(ring_is_empty(own->legs));
    }

    ASSERT_TRUE(schtest::save_design("BUS"));
    const LibMacEntry top = saved_macro("BUS", sdb_state().root_type);
    const int one = sdb_find_component_pin(comp("IC1"), "1")->def->number;
    const int two = sdb_find_component_pin(comp("IC1"), "2")->def->number;
    const LibMacSignal* saved_d0 = nullptr;
    const LibMacSignal* saved_bus = nullptr;
    for (const LibMacSignal& k : top.signals) {
        if (k.name == "D0") saved_d0 = &k;
        if (k.name == "DBUS") saved_bus = &k;
    }
    ASSERT_NE(saved_d0, nullptr);
    ASSERT_NE(saved_bus, nullptr);
    EXPECT_EQ(sorted(saved_d0->pins), sorted({{1, 1, one}, {2, 1, one}}));
    EXPECT_EQ(sorted(saved_bus->pins), sorted({{1, 1, one}, {1, 1, two}, {2, 1, one}}));
    EXPECT_EQ(saved_d0->flags & 3, 2);
    EXPECT_EQ(saved_bus->flags & 3, 1);
}

TEST_F(NetImport, AFormatChangeKeepsPolylinePointsTheirDistanceFromTheTopRow) {
    // A3 has 80 rows, A4 56: a point 10 rows below the top of A3 (row 70) is 10 below A4's
    // top (row 46); row 30 becomes 6, row 80 becomes 56. The columns stay.
    const float points[] = {70.0f, 12.0f, 30.0f, 40.5f, 80.0f, 3.0f};
    Polyline* line = sdb_new_polyline(1, 0.0, points, 6);
    ASSERT_NE(line, nullptr);
    ring_insert_before(line, page()->polylines);
    ASSERT_EQ(import("TNL FILE\n%FORMAT\n A4 \n%&\n"), NET_IMPORT_DONE);
    EXPECT_EQ(page()->format, sch_find_format("A4"));
    EXPECT_EQ(line->points, (std::vector<float>{46.0f, 12.0f, 6.0f, 40.5f, 56.0f, 3.0f}));
    // The same format again moves nothing.
    ASSERT_EQ(import("TNL FILE\n%FORMAT\nA4\n%&\n"), NET_IMPORT_DONE);
    EXPECT_EQ(line->points, (std::vector<float>{46.0f, 12.0f, 6.0f, 40.5f, 56.0f, 3.0f}));
}

}  // namespace
