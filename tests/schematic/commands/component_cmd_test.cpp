// The COMPONENT, CONNECTION and PAGE handlers run from scripts of picks and typed lines on the
// demo design, the design then saved and its library decoded: types picked in the macro and
// source-library lists, a part chosen among the lined-up ones, a connector given a second
// part, parts and groups moved to another page, a connection drawn by hand with RIP-UP, pages
// picked in the page list, and the pins of a macro made by MACRO Define partial arranged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo_ops.h"
#include "sch_support.h"
#include "graphics/editor/menu.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "list_picks.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/router.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

using schtest::demo_page_pick;
using schtest::list_entry_pick;
using schtest::pick_ndc;

// Items of the command table.
constexpr int kDefine = 17, kMove = 20, kMoveGroup = 21, kMake = 59, kDefinePartial = 92, kPageErase = 102,
              kPageRename = 103;

const std::string kMenuPick = "pick 980 400\n";
const std::string kAnswerPick = pick_ndc(0.4, 0.62);

// The macro pick list (three rows of 70 characters over the top of the page) of the demo's six
// types, the source-library list (DEMO and caestd), caestd's list of six types (12 by 12), and
// the page chooser of the two demo pages ("<-- QUIT -->", "BRAND NEW", "*1", " 2").
std::string macro_entry(int k) { return list_entry_pick(0.04, 0.47, 0.80, 0.585, 70, 3, k); }
// caestd's list shows 12 of its types.
std::string library_entry(int k) { return list_entry_pick(0.55, 0.455 - 0.115 * 2 / 3, 0.80, 0.455, 20, 2, k); }
std::string library_type_entry(int k) { return list_entry_pick(0.30, 0.12, 0.50, 0.56, 12, 12, k); }
std::string chooser_entry(int k) { return list_entry_pick(0.30, 0.56 - 4 * 0.036, 0.54, 0.56, 20, 4, k); }

// The entry of a type in file `file` of a saved design, found through the type's ".lib" entry.
template <class E>
E saved_entry(const std::string& design, const std::string& type, int file, bool (*decode)(LibDecoder&, E&)) {
    auto entry_decoder = [&](int k, const std::string& key, LibImage& image, LibDecoder& d) {
        EXPECT_EQ(lib_load_image(schtest::design_file(design, k).c_str(), image), 1);
        LibFileHead head;
        EXPECT_TRUE(lib_read_head(image, head));
        for (const LibIndexEntry& e : head.index)
            if (e.key == key) return lib_entry_decoder(image, e.record, e.key, d);
        return false;
    };
    LibImage lib, image;
    LibDecoder d;
    LibTypeEntry t;
    E entry;
    EXPECT_TRUE(entry_decoder(LIB_LIB, type, lib, d) && lib_decode_type(d, t)) << type;
    EXPECT_TRUE(entry_decoder(file, t.keys[file].key, image, d) && decode(d, entry)) << type << " in file " << file;
    return entry;
}

struct SavedPlacement {
    std::string identity;
    int part, row, column;
    bool operator==(const SavedPlacement&) const = default;
};

class Scripted : public DemoOps {
protected:
    explicit Scripted(const std::string& script) : DemoOps(script) {}
    void SetUp() override {
        DemoOps::SetUp();
        schtest::set_menu_view();
        // The answer field above the page, where a pick asks for a typed line.
        const float window[4] = {0, 1909.188f, 2700, 2045};
        const float viewport[4] = {0.0f, 0.59662f, 0.84375f, 0.63906f};
        gk_set_window(SCH_VIEW_ANSWER, window);
        gk_set_viewport(SCH_VIEW_ANSWER, viewport);
        sch_install_menus(sch_command_table());
        // Identities are typed.
        while (sch_status_value(SCH_STATUS_ANSWER) != SCH_ANSWER_NO) sch_status_advance(SCH_STATUS_ANSWER);
        sch_defaults().answer = SCH_ANSWER_NO;
    }
    void TearDown() override {
        sch_free_pick_lists();
        menu_reset_for_tests();
        DemoOps::TearDown();
    }
    void run(int item) {
        menu_state().current_item = &sch_menu_items()[item];
        menu_state().input_pending = false;
        sch_menu_items()[item].handler();
    }
    // Saves the design as "EDIT": the placements of a page of the root, by identity.
    std::vector<SavedPlacement> saved_placements(const std::string& page) {
        EXPECT_TRUE(schtest::save_design("EDIT"));
        mac_ = saved_entry<LibMacEntry>("EDIT", LIB_ROOT_TYPE, LIB_MAC, lib_decode_macro);
        sch_ = saved_entry<LibSchEntry>("EDIT", LIB_ROOT_TYPE, LIB_SCH, lib_decode_pages);
        std::vector<SavedPlacement> out;
        for (const LibPageRecord& p : sch_.pages) {
            if (p.name != page) continue;
            for (const LibPlacementRecord& r : p.placements) {
                std::string identity = r.component > 0 && r.component <= static_cast<int>(mac_.components.size())
                                           ? mac_.components[static_cast<size_t>(r.component - 1)].identity
                                           : "?";
                out.push_back({identity, r.part, r.grid_x, r.grid_y});
            }
        }
        std::sort(out.begin(), out.end(), [](const SavedPlacement& a, const SavedPlacement& b) {
            return a.identity != b.identity ? a.identity < b.identity : a.part < b.part;
        });
        return out;
    }
    // The names of the connections a saved page holds.
    std::vector<std::string> saved_connections(const std::string& page) {
        std::vector<std::string> out;
        for (const LibPageRecord& p : sch_.pages)
            if (p.name == page)
                for (const LibConnectionRecord& c : p.connections) out.push_back(c.signal);
        std::sort(out.begin(), out.end());
        return out;
    }
    LibMacEntry mac_;
    LibSchEntry sch_;
};

// ---- Define from the lists ---------------------------------------------------------------

// 74LS00 picked in the macro list, identity IC7: its four gates line up at column 111 from row
// 70 downward (70, 61, 52, 43; each 2.0 high); a pick beside them misses, a pick on the third
// (rows 52-54) chooses it, and it goes to (60, 80). Then 74LS245, a type the design lacks, from
// caestd's list of types (the libraries DEMO and caestd; caestd's eighth type) as J5 at
// (60, 10).
class DefineFromLists : public Scripted {
protected:
    DefineFromLists()
        : Scripted(macro_entry(0) + "type ic7\n" + demo_page_pick(30, 100) + demo_page_pick(53, 112) +
                   demo_page_pick(60, 80) + library_entry(1) + library_type_entry(7) + "type J5\n" +
                   demo_page_pick(60, 10) + kMenuPick) {}
};

TEST_F(DefineFromLists, TypesPickedInTheListsArePlacedAndTheChosenPartOfSeveral) {
    run(kDefine);
    EXPECT_TRUE(menu_state().input_pending);
    Component* ic7 = comp("IC7");
    ASSERT_NE(ic7, nullptr);
    EXPECT_EQ(ic7->type->name, "74LS00");
    ASSERT_EQ(ic7->placements.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ic7->placements[i]->page, i == 2 ? page1_ : nullptr) << i;
    Component* j5 = comp("J5");
    ASSERT_NE(j5, nullptr);
    EXPECT_EQ(j5->type->name, "74LS245");   // read from caestd for this Define
    EXPECT_EQ(j5->placements[0]->page, page1_);
    // The lists are shown only while Define runs.
    EXPECT_EQ(sch_pick_lists().macros->form, nullptr);

    std::vector<SavedPlacement> placed = saved_placements("1");
    auto has = [&](const SavedPlacement& p) { return std::find(placed.begin(), placed.end(), p) != placed.end(); };
    EXPECT_TRUE(has({"IC7", 3, 60, 80}));
    EXPECT_TRUE(has({"J5", 1, 60, 10}));
    int ic7_parts = 0;
    for (const SavedPlacement& p : placed) ic7_parts += p.identity == "IC7";
    EXPECT_EQ(ic7_parts, 1);
}

// The special data of the part chosen among several: caestd's resistor set on the gate package
// (as the reader's own tests do). 74LS00 from the macro list as IC7, the third gate picked in
// the line-up (rows 52-54), "330" and "5%" answered, the gate dropped at (60, 80): the values
// belong to the gate placed, not to the first one, which stays unplaced.
class DefineChosenPartTakesTheSpecialData : public Scripted {
protected:
    DefineChosenPartTakesTheSpecialData()
        : Scripted(macro_entry(0) + "type ic7\n" + demo_page_pick(53, 112) + "type 330\ntype 5%\n" +
                   demo_page_pick(60, 80) + kMenuPick) {}
};

TEST_F(DefineChosenPartTakesTheSpecialData, TheValuesGoWithThePartPlaced) {
    CompType* gate = sdb_find_component_type("74LS00");
    ASSERT_NE(gate, nullptr);
    gate->symbol_kind = "RESISTOR";
    gate->keys[LIB_SPC] = "RESISTOR";   // the .spc key a library gives a type with special data
    gate->library = sdb_find_source_library("caestd");
    run(kDefine);
    Component* ic7 = comp("IC7");
    ASSERT_NE(ic7, nullptr);
    ASSERT_EQ(ic7->placements.size(), 4u);
    Placement* third = ic7->placements[2];
    EXPECT_EQ(third->page, page1_);
    ASSERT_NE(third->values, nullptr);
    EXPECT_EQ(third->values->texts, (std::vector<std::string>{"330", "5%"}));
    EXPECT_EQ(third->parameter_text, "330,5%");
    EXPECT_EQ(ic7->placements[0]->page, nullptr);
    EXPECT_EQ(ic7->placements[0]->values, nullptr);
}

// ---- A connector gains a part ------------------------------------------------------------

// "_GEC" typed twice with the identity P1: first a new connector with pin "1" at (60, 90),
// then, P1 being a connector of the level, a second part with pin "2" at (64, 90).
class ConnectorFromDefine : public Scripted {
protected:
    ConnectorFromDefine()
        : Scripted(kAnswerPick + "type _GEC\ntype P1\ntype 1\n" + demo_page_pick(60, 90) + kAnswerPick +
                   "type _GEC\ntype P1\ntype 2\n" + demo_page_pick(64, 90) + kMenuPick) {}
};

TEST_F(ConnectorFromDefine, AnExistingConnectorIdentityAddsAPart) {
    run(kDefine);
    Component* p1 = comp("P1");
    ASSERT_NE(p1, nullptr);
    // "_GEC1_" is its first type; gaining a part, it takes the first free "_GEC%d_" with its
    // identity: "_GEC1_" being its own, "_GEC2_P1".
    EXPECT_EQ(p1->type->name, "_GEC2_P1");
    ASSERT_EQ(p1->placements.size(), 2u);
    std::vector<SavedPlacement> placed = saved_placements("1");
    std::vector<SavedPlacement> connector;
    for (const SavedPlacement& p : placed)
        if (p.identity == "P1") connector.push_back(p);
    EXPECT_EQ(connector, (std::vector<SavedPlacement>{{"P1", 1, 60, 90}, {"P1", 2, 64, 90}}));
    LibPinTypeEntry t = saved_entry<LibPinTypeEntry>("EDIT", "_GEC2_P1", LIB_PIN, lib_decode_pins);
    ASSERT_EQ(t.parts.size(), 2u);
    ASSERT_EQ(t.pins.size(), 2u);
    EXPECT_EQ(t.pins[0].texts[0], "1");
    EXPECT_EQ(t.pins[1].texts[0], "2");
}

// ---- Moving to another page ------------------------------------------------------------

// IC1/1 (at (10, 20), picked at (11, 21)) goes to page 2 through the page chooser (a pick in
// the answer field, then " 2"), where it is shown at the same place and dropped at (30, 60).
class MoveToOtherPage : public Scripted {
protected:
    MoveToOtherPage()
        : Scripted(demo_page_pick(11, 21) + kAnswerPick + chooser_entry(3) + demo_page_pick(30, 60) + kMenuPick) {}
};

TEST_F(MoveToOtherPage, ThePartGoesToThePageChosenAndItsSignalsFollow) {
    run(kMove);
    Placement* gate = comp("IC1")->placements[0];
    EXPECT_EQ(gate->page, page2_);
    EXPECT_EQ(sdb_state().current_page, page2_);
    // CLK now lies on page 2 only; IN (U1 stays on page 1) on both pages, once each.
    EXPECT_EQ(connections_on(signal("CLK"), page1_), 0);
    EXPECT_EQ(connections_on(signal("CLK"), page2_), 1);
    EXPECT_EQ(connections_on(signal("IN"), page1_), 1);
    EXPECT_EQ(connections_on(signal("IN"), page2_), 1);
    std::vector<SavedPlacement> two = saved_placements("2");
    EXPECT_NE(std::find(two.begin(), two.end(), SavedPlacement{"IC1", 1, 30, 60}), two.end());
    EXPECT_EQ(saved_connections("2"), (std::vector<std::string>{"CLK", "IN"}));
    std::vector<std::string> one = saved_connections("1");
    EXPECT_EQ(std::find(one.begin(), one.end(), "CLK"), one.end());
}

// A menu pick while the page chooser is open ends Move: the part stays where it was and the
// pick is left for the command loop (a page point after it is not taken as the drop).
class MoveEndedInThePageChooser : public Scripted {
protected:
    MoveEndedInThePageChooser()
        : Scripted(demo_page_pick(11, 21) + kAnswerPick + kMenuPick + demo_page_pick(30, 60)) {}
};

TEST_F(MoveEndedInThePageChooser, TheMenuPickEndsTheCommand) {
    run(kMove);
    Placement* gate = comp("IC1")->placements[0];
    EXPECT_EQ(gate->page, page1_);
    EXPECT_EQ(gate->grid_x, 10);
    EXPECT_EQ(gate->grid_y, 20);
    EXPECT_TRUE(menu_state().input_pending);
    EXPECT_EQ(menu_state().last_event.view, SCH_VIEW_MENU);
}

// Both parts of IC1 (grid points (10, 20) and (20, 20)) enclosed by the outline (8, 16) (8, 26)
// (24, 26) (24, 16), moved to page 2 and dropped with the reference at (30, 60): IC1/2 keeps
// its offset, (40, 60).
class MoveGroupToOtherPage : public Scripted {
protected:
    MoveGroupToOtherPage()
        : Scripted(demo_page_pick(11, 21) + demo_page_pick(8, 16) + demo_page_pick(8, 26) + demo_page_pick(24, 26) +
                   demo_page_pick(24, 16) + demo_page_pick(8, 16) + kAnswerPick + chooser_entry(3) +
                   demo_page_pick(30, 60) + kMenuPick) {}
};

TEST_F(MoveGroupToOtherPage, EverySignalKeepsOneConnectionOnEachPage) {
    run(kMoveGroup);
    Component* ic1 = comp("IC1");
    EXPECT_EQ(ic1->placements[0]->page, page2_);
    EXPECT_EQ(ic1->placements[1]->page, page2_);
    ring_for_each<Signal>(root_->signals, [&](Signal* s) {
        EXPECT_LE(connections_on(s, page1_), 1) << s->name;
        EXPECT_LE(connections_on(s, page2_), 1) << s->name;
    });
    EXPECT_EQ(connections_on(signal("CLK"), page1_), 0);
    std::vector<SavedPlacement> two = saved_placements("2");
    auto has = [&](const SavedPlacement& p) { return std::find(two.begin(), two.end(), p) != two.end(); };
    EXPECT_TRUE(has({"IC1", 1, 30, 60}));
    EXPECT_TRUE(has({"IC1", 2, 40, 60}));
    std::vector<std::string> names = saved_connections("2");
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// ---- Make by hand ------------------------------------------------------------------------

// MANUAL mode: IC1/1's free pin "2" (end (11.5, 19.0)); a point picked at (5.3, 19.4), put at
// its cell centre (5.5, 19.5), both offsets from the pin end above 0.1, so the smaller (the
// column's, 0.5) goes: (5.5, 19.0); a point at (25.3, 19.2), (25.5, 19.0), taken back with the
// RIP-UP button (lower left of the page); a point at (5.2, 62.3), (5.5, 62.5), in line with
// (5.5, 19.0) (it would have been (25.5, 62.5) after the ripped point); J1's free pin 3 (end
// (12.5, 62.0)). The answer field ends it and the name MAN1 is typed.
class MakeByHand : public Scripted {
protected:
    MakeByHand()
        : Scripted(demo_page_pick(11.5, 19.0) + demo_page_pick(5.3, 19.4) + demo_page_pick(25.3, 19.2) +
                   pick_ndc(0.045, 0.0225) + demo_page_pick(5.2, 62.3) + demo_page_pick(12.5, 62.0) + kAnswerPick +
                   "type MAN1\n" + kMenuPick) {}
};

TEST_F(MakeByHand, TheDigitisedRouteIsSavedAsAManualLegWithoutTheRippedPoint) {
    sch_set_routing_mode(SCH_ROUTING_MANUAL);
    run(kMake);
    Signal* man = signal("MAN1");
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(ring_count(man->pins), 2);
    saved_placements("1");
    const LibConnectionRecord* saved = nullptr;
    for (const LibPageRecord& p : sch_.pages)
        if (p.name == "1")
            for (const LibConnectionRecord& c : p.connections)
                if (c.signal == "MAN1") saved = &c;
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->flags & 7, 3);   // drawn by hand
    ASSERT_EQ(saved->legs.size(), 1u);
    EXPECT_EQ(saved->legs[0].byte & 15, 1);
    EXPECT_EQ(saved->legs[0].xy, (std::vector<float>{11.5f, 19.0f, 5.5f, 19.0f, 5.5f, 62.5f, 12.5f, 62.0f}));
}

// Without pins the answer field says so; a free point before any pin has nothing to join.
class MakeByHandRefusals : public Scripted {
protected:
    MakeByHandRefusals() : Scripted(demo_page_pick(5.3, 19.4) + kAnswerPick + kMenuPick) {}
};

TEST_F(MakeByHandRefusals, APointBeforeAnyPinAndAnEndWithoutPins) {
    sch_set_routing_mode(SCH_ROUTING_MANUAL);
    run(kMake);
    EXPECT_EQ(last_line(), "First pick some pins, please!");
    EXPECT_EQ(tw_line_text(1) ? std::string(tw_line_text(1)) : "", "No connection selected!");
}

// ---- Pages picked in the page list -------------------------------------------------------

// Rename: " 2" picked in the list (entries "*1", " 2"), renamed "B"; Erase: "B" picked, YES.
class PagesFromTheList : public Scripted {
protected:
    PagesFromTheList()
        : Scripted(list_entry_pick(0.30, 0.56 - 2 * 0.036, 0.54, 0.56, 20, 2, 1) + "type B\n" +
                   list_entry_pick(0.30, 0.56 - 2 * 0.036, 0.54, 0.56, 20, 2, 1) + "key Y\n") {}
};

TEST_F(PagesFromTheList, RenameAndEraseTakeThePagePickedInTheList) {
    Page* two = page2_;
    run(kPageRename);
    EXPECT_EQ(two->name, "B");
    EXPECT_EQ(sdb_find_page(root_, "2"), nullptr);
    run(kPageErase);
    EXPECT_EQ(sdb_find_page(root_, "B"), nullptr);
    EXPECT_EQ(comp("IC2"), nullptr);
    std::vector<SavedPlacement> one = saved_placements("1");
    std::vector<std::string> pages;
    for (const LibPageRecord& p : sch_.pages) pages.push_back(p.name);
    EXPECT_EQ(pages, (std::vector<std::string>{"1"}));
}

}  // namespace

namespace {

// Inside BLOCK (macro pins IN and OUT, joined to U1's pins by signals of the same names): the
// MACRO-PIN button (right of RIP-UP's place) opens "<-- QUIT -->", "  IN", "  OUT"; OUT and IN
// are picked, then QUIT, and the pins are connected as X.
std::string macro_pin_entry(int k) { return list_entry_pick(0.005, 0.5 - 3 * 0.036, 0.2, 0.5, 20, 3, k); }

class MakeWithMacroPins : public Scripted {
protected:
    MakeWithMacroPins()
        : Scripted(pick_ndc(0.14, 0.0225) + macro_pin_entry(2) + macro_pin_entry(1) + macro_pin_entry(0) +
                   kAnswerPick + "type X\n" + kMenuPick) {}
};

TEST_F(MakeWithMacroPins, PinsPickedInTheMacroPinListAreConnected) {
    Level* block = sdb_find_macro_level("BLOCK");
    ASSERT_NE(block, nullptr);
    sdb_state().current_level = block;
    Page* inside = ring_first_as<Page>(block->pages);
    ASSERT_NE(inside, nullptr);
    sch_show_page(inside);
    run(kMake);
    EXPECT_EQ(sdb_find_signal(block, "IN"), nullptr);
    EXPECT_EQ(sdb_find_signal(block, "OUT"), nullptr);
    Signal* x = sdb_find_signal(block, "X");
    ASSERT_NE(x, nullptr);
    // U1's two pins and the macro's own two.
    EXPECT_EQ(ring_count(x->pins), 4);
    int own = 0;
    ring_for_each<ReferenceCell>(x->pins, [&](ReferenceCell* r) {
        own += static_cast<PinInstance*>(r->target)->placement->component == block;
    });
    EXPECT_EQ(own, 2);
    sdb_state().current_level = root_;
    sch_show_page(page1_);
    ASSERT_TRUE(schtest::save_design("EDIT"));
    LibMacEntry mac = saved_entry<LibMacEntry>("EDIT", "BLOCK", LIB_MAC, lib_decode_macro);
    std::vector<std::string> names;
    for (const LibMacSignal& s : mac.signals) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"X"}));
    ASSERT_EQ(mac.signals.size(), 1u);
    int macro_refs = 0;
    for (const LibPinRef& p : mac.signals[0].pins) macro_refs += p.component == 0;
    EXPECT_EQ(mac.signals[0].pins.size(), 4u);
    EXPECT_EQ(macro_refs, 2);
}

// ---- MACRO Define partial: the pins of the new symbol picked ------------------------------

// R1 (at (40, 30)) enclosed by the outline (38, 28) (38, 32) (42, 32) (42, 28), made the macro
// RMAC with the instance M1 in R1's place. GND and OUT cross the box, both driven by R1: the
// outputs 1 (GND) and 2 (OUT) on the right of a box 3 rows high. Laid out in pin order, GND
// ends at symbol point (2, 8) and OUT at (1, 8), on the page (42, 38) and (41, 38).
const std::string kEncloseR1 = demo_page_pick(38, 28) + demo_page_pick(38, 32) + demo_page_pick(42, 32) +
                               demo_page_pick(42, 28) + demo_page_pick(38, 28) + "type RMAC\ntype M1\n";

// True when a line of the dialogue window shows the text.
bool shown(const std::string& text) { return schtest::dialogue_shows(text, 40); }

// OUT is picked first at (41, 38) and takes the top place, (42, 38); GND, moved down to
// (41, 38), is picked there second. Every pin being picked ends the command.
class DefinePartialPinsPicked : public Scripted {
protected:
    DefinePartialPinsPicked() : Scripted(kEncloseR1 + demo_page_pick(41, 38) + demo_page_pick(41, 38)) {}
};

TEST_F(DefinePartialPinsPicked, ThePinsTakeThePlacesOfTheirSideInTheOrderPicked) {
    run(kDefinePartial);
    Component* m1 = comp("M1");
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->placements[0]->grid_x, 40);
    EXPECT_EQ(m1->placements[0]->grid_y, 30);
    EXPECT_TRUE(shown("Pick the pins of RMAC in their new order."));
    // OUT's route reaches its pin's new end from U1's OUT at (51, 54).
    Connection* out = sdb_signal_connection_on_page(signal("OUT"), page1_, 0);
    ASSERT_NE(out, nullptr);
    bool reaches = false;
    ring_for_each<RouteLeg>(out->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
            reaches = reaches || (std::fabs(q->x - 42) < 0.01 && std::fabs(q->y - 38) < 0.01);
        });
    });
    EXPECT_TRUE(reaches);
    ASSERT_TRUE(schtest::save_design("EDIT"));
    LibSymEntry sym = saved_entry<LibSymEntry>("EDIT", "RMAC", LIB_SYM, lib_decode_symbols);
    ASSERT_EQ(sym.symbols.size(), 1u);
    std::vector<LibPinLine> lines = sym.symbols[0].pin_lines;
    std::sort(lines.begin(), lines.end(), [](const LibPinLine& a, const LibPinLine& b) { return a.number < b.number; });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);   // GND, second picked: one row down
    EXPECT_EQ(lines[0].x1, 1.0f);
    EXPECT_EQ(lines[0].y1, 6.0f);
    EXPECT_EQ(lines[0].x2, 1.0f);
    EXPECT_EQ(lines[0].y2, 8.0f);
    EXPECT_EQ(lines[1].number, 2);   // OUT, picked first: the top place
    EXPECT_EQ(lines[1].x1, 2.0f);
    EXPECT_EQ(lines[1].y1, 6.0f);
    EXPECT_EQ(lines[1].x2, 2.0f);
    EXPECT_EQ(lines[1].y2, 8.0f);
}

// A pick beside the pins misses; OUT is picked (at (41, 38)); a menu pick ends the command and
// GND keeps the place after it.
class DefinePartialPickEndedByMenu : public Scripted {
protected:
    DefinePartialPickEndedByMenu() : Scripted(kEncloseR1 + demo_page_pick(30, 60) + demo_page_pick(41, 38) + kMenuPick) {}
};

TEST_F(DefinePartialPickEndedByMenu, TheMenuPickEndsItAndThePinsNotPickedFollow) {
    run(kDefinePartial);
    EXPECT_TRUE(menu_state().input_pending);
    CompType* t = sdb_find_component_type("RMAC");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->parts[0]->pins.size(), 2u);
    const PinDef* gnd = t->parts[0]->pins[0];
    const PinDef* out = t->parts[0]->pins[1];
    EXPECT_EQ(gnd->texts[0], "GND");
    EXPECT_EQ(out->texts[0], "OUT");
    EXPECT_EQ(out->x2, 2.0f);
    EXPECT_EQ(out->y2, 8.0f);
    EXPECT_EQ(gnd->x2, 1.0f);
    EXPECT_EQ(gnd->y2, 8.0f);
    EXPECT_TRUE(shown("You missed!"));
}

// ---- Rotate-n ----------------------------------------------------------------------------

// The increment typed for IC1/1 (picked at (11, 21)) is asked again until it lies within a
// turn: numbers beyond 32 and beyond 64 bits are refused, not cut into the turn (4294967297
// once turned the part by 1 degree, 99999999999999999999 by -1).
class RotateByTypedIncrement : public Scripted {
protected:
    RotateByTypedIncrement()
        : Scripted(demo_page_pick(11, 21) + "type 4294967297\ntype 99999999999999999999\ntype 90\n" + kMenuPick) {}
};

TEST_F(RotateByTypedIncrement, NumbersBeyondThirtyTwoBitsAreAskedAgain) {
    constexpr int kRotateN = 27;
    Placement* gate = comp("IC1")->placements[0];
    ASSERT_EQ(gate->orientation, 0);
    run(kRotateN);
    EXPECT_EQ(gate->orientation, 90);
    EXPECT_TRUE(schtest::dialogue_shows("-359 to +359 degrees, please", 40, schtest::LineIs::CONTAINING));
}

// ---- Scale --------------------------------------------------------------------------------

// A scale typed for IC1/1 that is no number with nothing after it, or lies outside 0 to 10
// (NaN and infinity included), is refused and asked again; the 0.5 typed next is taken.
class ScaleRefusal : public Scripted, public testing::WithParamInterface<const char*> {
protected:
    ScaleRefusal() : Scripted(demo_page_pick(11, 21) + "type " + GetParam() + "\ntype 0.5\n" + kMenuPick) {}
};

TEST_P(ScaleRefusal, IsAskedAgain) {
    constexpr int kScale = 38;
    Placement* gate = comp("IC1")->placements[0];
    ASSERT_EQ(gate->scale, 1.0f);
    run(kScale);
    EXPECT_EQ(gate->scale, 0.5f);
    // The dialogue keeps its last lines: the refused answer, then the refusal.
    EXPECT_TRUE(schtest::dialogue_shows_run({{"Illegal value"}, {GetParam()}}, 10));
}

INSTANTIATE_TEST_SUITE_P(Typed, ScaleRefusal, testing::Values("2x", "0", "10.5", "-1", "nan", "1e999", "x"));

}  // namespace
