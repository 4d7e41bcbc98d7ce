// The operations under the COMPONENT, CONNECTION and PAGE commands, called without picks on
// the demo design: erasing, moving, reallocating, renaming and redefining parts, connecting,
// renaming, merging and highlighting signals, pages, macro types, and the saved library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo_ops.h"
#include "dialogue_support.h"
#include "design_fixture.h"
#include "graphics/tw.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/signalroute.h"
#include "schematic/kernel/status.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "testutil/testutil.h"

namespace {

TEST(Rotation, NewOrientationsAsTheCommandsGiveThem) {
    struct Case {
        int code, from, n, to;
    };
    const Case cases[] = {
        {217, 45, 0, 90}, {217, 0, 0, 90},  {217, 270, 0, 0},   {218, 45, 0, 0},   {218, 0, 0, 270},
        {218, 90, 0, 0},  {219, 0, -359, 1}, {219, 10, 355, 5}, {219, 350, 20, 10}, {219, 5, -10, 355},
        {220, 359, 0, 0}, {220, 0, 0, 1},   {221, 0, 0, 359},  {221, 180, 0, 179},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scmd_rotated_orientation(c.code, c.from, c.n), c.to) << c.code << " from " << c.from << " by " << c.n;
}

TEST(Rotation, IncrementsAndScalesAreCheckedAtTheirLimits) {
    struct Increment {
        int n;
        bool ok;
    };
    for (Increment c : {Increment{360, false}, {-360, false}, {359, true}, {-359, true}, {0, true}})
        EXPECT_EQ(scmd_rotation_increment_ok(c.n), c.ok) << c.n;
    struct Scale {
        double s;
        bool ok;
    };
    for (Scale c : {Scale{0.0, false}, {10.5, false}, {10.0, true}, {0.01, true}, {-1.0, false}})
        EXPECT_EQ(scmd_scale_ok(c.s), c.ok) << c.s;
}

TEST(SupplyNames, FiveNamesForCommandsAndTenForTheDrawing) {
    const char* five[] = {"GND", "ZERO-REF", "VSS", "VCC", "VDD"};
    const char* drawing_only[] = {"0V", "+5", "+5V", "-5", "-5V"};
    for (const char* n : five) {
        EXPECT_TRUE(scmd_is_supply_name(n)) << n;
        EXPECT_NE(sch_is_power_net(n), ' ') << n;
    }
    for (const char* n : drawing_only) {
        EXPECT_FALSE(scmd_is_supply_name(n)) << n;
        EXPECT_NE(sch_is_power_net(n), ' ') << n;
    }
    EXPECT_FALSE(scmd_is_supply_name("gnd"));
}

TEST_F(DemoOps, ErasingAPartTellsWhichAndTheLastPartDeletesTheComponent) {
    Placement* gate = comp("IC1")->placements[0];
    PinInstance* y = pin_of(gate, 3);
    EXPECT_EQ(scmd_erase_placement(gate), "\nIC1, part 1 removed");
    ASSERT_NE(comp("IC1"), nullptr);
    EXPECT_EQ(comp("IC1")->placements[0], gate);
    EXPECT_EQ(gate->page, nullptr);
    // CLK keeps IC2's pin on page 2 and loses its connection on page 1.
    Signal* clk = signal("CLK");
    ASSERT_NE(clk, nullptr);
    EXPECT_FALSE(lists(clk, y));
    EXPECT_EQ(ring_count(clk->pins), 1);
    EXPECT_EQ(connections_on(clk, page1_), 0);
    EXPECT_EQ(connections_on(clk, page2_), 1);

    // The second part carries members of the bus: they keep J1's pins.
    Placement* second = comp("IC1")->placements[1];
    EXPECT_EQ(scmd_erase_placement(second), "\nIC1, part 2 removed");
    EXPECT_EQ(comp("IC1"), nullptr);
    EXPECT_EQ(ring_count(signal("D0")->pins), 1);
    // J1's pins are listed by the bus as well as by D0, D1 and GND: all four lists drop them,
    // and the bus left without pins goes.
    Placement* j = comp("J1")->placements[0];
    EXPECT_EQ(scmd_erase_placement(j), "\nJ1 removed");
    EXPECT_EQ(signal("DBUS"), nullptr);
    EXPECT_EQ(signal("D0"), nullptr);
    EXPECT_EQ(signal("D1"), nullptr);
    EXPECT_EQ(ring_count(signal("GND")->pins), 2);   // R1's pins 2 and -2

    // A single-part type: no part number. OUT keeps U1's pin; GND, left with R1's two pins
    // (both freed with one erase), goes.
    Placement* r = comp("R1")->placements[0];
    EXPECT_EQ(scmd_erase_placement(r), "\nR1 removed");
    EXPECT_EQ(comp("R1"), nullptr);
    EXPECT_EQ(ring_count(signal("OUT")->pins), 1);
    EXPECT_EQ(signal("GND"), nullptr);
    EXPECT_EQ(sdb_state().parameter_components, 0);

    // Every part of 74LS00 and RESISTOR gone: the saved library leaves both types out.
    std::vector<std::string> names = saved_type_names();
    EXPECT_EQ(names, (std::vector<std::string>{"74LS74", "BLOCK", "74LS04"}));
}

TEST_F(DemoOps, MovingAPartToAnotherPageKeepsOneConnectionPerPage) {
    Placement* gate = comp("IC1")->placements[0];
    ASSERT_TRUE(scmd_move_part(gate, page2_, 10, 10));
    EXPECT_EQ(gate->page, page2_);
    Signal* clk = signal("CLK");
    // Both of CLK's pins now lie on page 2: one connection there, none left on page 1.
    EXPECT_EQ(connections_on(clk, page1_), 0);
    EXPECT_EQ(connections_on(clk, page2_), 1);
    Signal* in = signal("IN");   // U1 stays on page 1
    EXPECT_EQ(connections_on(in, page1_), 1);
    EXPECT_EQ(connections_on(in, page2_), 1);
    // And back: the page-2 connection of IN goes, the one on page 1 stays single.
    ASSERT_TRUE(scmd_move_part(gate, page1_, 12, 20));
    EXPECT_EQ(connections_on(in, page1_), 1);
    EXPECT_EQ(connections_on(in, page2_), 0);
    EXPECT_EQ(gate->grid_x, 12);
    EXPECT_EQ(gate->grid_y, 20);
}

// The routing state and every route point of a connection, leg by leg.
std::vector<float> route_of(const Connection* c) {
    std::vector<float> out{static_cast<float>(c->flags)};
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        out.push_back(static_cast<float>(leg->byte));
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
            out.push_back(q->x);
            out.push_back(q->y);
        });
    });
    return out;
}

bool route_touches(const Connection* c, double row, double column) {
    bool found = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
            found = found || (std::fabs(q->x - row) < 0.01 && std::fabs(q->y - column) < 0.01);
        });
    });
    return found;
}

TEST_F(DemoOps, MovingOnThePageLeavesConnectionsAtPinsWithoutSymbolicNameAsTheyAre) {
    // J1 is a CONN4, whose PIN records end their sixth text at once (",": empty); U1 is the
    // design's BLOCK, whose pins carry "#" there. DBUS (routed automatically through its stubs
    // to J1's pins 1 and 2), GND (J1 pin 4), OUT (routed automatically from U1's OUT) and IN
    // (not routed) would all be routed again after a move of a part with named pins.
    struct Case {
        const char* part;
        int row, column;
        std::vector<const char*> signals;
    };
    const Case cases[] = {
        {"J1", 10, 90, {"DBUS", "GND"}},
        {"U1", 30, 80, {"OUT", "IN"}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<float>> before;
        for (const char* name : c.signals) {
            Connection* k = sdb_signal_connection_on_page(signal(name), page1_, 0);
            ASSERT_NE(k, nullptr) << name;
            before.push_back(route_of(k));
        }
        Placement* p = comp(c.part)->placements[0];
        ASSERT_TRUE(scmd_move_part(p, page1_, c.row, c.column)) << c.part;
        EXPECT_EQ(p->page, page1_);
        EXPECT_EQ(p->grid_x, c.row);
        EXPECT_EQ(p->grid_y, c.column);
        for (size_t i = 0; i < c.signals.size(); ++i) {
            Connection* k = sdb_signal_connection_on_page(signal(c.signals[i]), page1_, 0);
            ASSERT_NE(k, nullptr) << c.signals[i];
            EXPECT_EQ(route_of(k), before[i]) << c.part << " " << c.signals[i];
        }
    }
    // The DBUS stubs still start at J1's old pin ends, as drawn in the fixture.
    Connection* bus = sdb_signal_connection_on_page(signal("DBUS"), page1_, 0);
    EXPECT_TRUE(route_touches(bus, 10.5, 62));
    EXPECT_TRUE(route_touches(bus, 11.5, 62));
}

TEST_F(DemoOps, MovingToAnotherPageTakesEveryConnectionAlongPinsWithoutSymbolicNameToo) {
    // J1's pins have empty sixth texts, yet the part leaves page 1: DBUS, whose pins are all
    // J1's, goes with it; GND keeps R1's pins on page 1 and gains J1's pin 4 on page 2.
    Placement* j1 = comp("J1")->placements[0];
    ASSERT_TRUE(scmd_move_part(j1, page2_, 10, 60));
    EXPECT_EQ(j1->page, page2_);
    EXPECT_EQ(connections_on(signal("DBUS"), page1_), 0);
    EXPECT_EQ(connections_on(signal("DBUS"), page2_), 1);
    EXPECT_EQ(connections_on(signal("GND"), page1_), 1);
    EXPECT_EQ(connections_on(signal("GND"), page2_), 1);
}

TEST_F(DemoOps, MovingOnThePageStretchesManualRoutesButNotASupplyNets) {
    // R1's pins are named ("1" and "2"). OUT and GND are made manual, GND with a wire from R1's
    // pin 2 end.
    Placement* r1 = comp("R1")->placements[0];
    Connection* out = sdb_signal_connection_on_page(signal("OUT"), page1_, 0);
    Connection* gnd = sdb_signal_connection_on_page(signal("GND"), page1_, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(gnd, nullptr);
    // The wire's end at R1's pin 1 (40.5, 29) is tied to the pin, as a hand-drawn route is.
    PinInstance* pin1 = pin_of(r1, 1);
    RoutePoint* end = nullptr;
    ring_for_each<RouteLeg>(out->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
            if (std::fabs(q->x - 40.5) < 0.01 && std::fabs(q->y - 29) < 0.01) end = q;
        });
    });
    ASSERT_NE(end, nullptr);
    end->pin = pin1;
    out->flags = static_cast<uint8_t>((out->flags & ~7) | 3);
    PinInstance* pin2 = pin_of(r1, 2);
    double row2, column2;
    ASSERT_EQ(sch_pin_position(&row2, &column2, pin2, r1->grid_x, r1->grid_y), 1);
    gnd->flags = static_cast<uint8_t>((gnd->flags & ~7) | 3);
    schtest::add_route_leg(gnd, 0, 1,
                           {static_cast<float>(row2), static_cast<float>(column2), static_cast<float>(row2) + 3,
                            static_cast<float>(column2)},
                           pin2);
    const std::vector<float> gnd_before = route_of(gnd);

    ASSERT_TRUE(scmd_move_part(r1, page1_, 60, 80));
    // Pin 1 ends half a row above and a column left of R1's place: the OUT wire's end follows
    // from (40.5, 29) to (60.5, 79) and its leg turns dotted; the route stays manual.
    EXPECT_EQ(out->flags & 7, 3);
    EXPECT_TRUE(route_touches(out, 60.5, 79));
    EXPECT_FALSE(route_touches(out, 40.5, 29));
    bool dotted = false;
    ring_for_each<RouteLeg>(out->legs, [&](RouteLeg* leg) { dotted = dotted || (leg->byte & 15) == 3; });
    EXPECT_TRUE(dotted);
    // GND is a supply net: listed, but its hand-made wire is not stretched.
    EXPECT_EQ(route_of(gnd), gnd_before);
}

TEST_F(DemoOps, ReallocateSwapsPartsAndTheirParameterBits) {
    Component* r2 = nullptr;
    ASSERT_EQ(scmd_define_component(root_, sdb_find_component_type("RESISTOR"), "R2", &r2), SCH_DEFINE_NEW);
    ASSERT_TRUE(scmd_place_part(r2->placements[0], page1_, 60, 30));
    Component* r1 = comp("R1");
    Placement* with_values = r1->placements[0];
    ASSERT_NE(with_values->values, nullptr);
    ASSERT_TRUE(r1->kind & SDB_KIND_VALUES);
    EXPECT_EQ(scmd_reallocate_part(with_values, r2), "");
    EXPECT_EQ(r2->placements[0], with_values);
    EXPECT_EQ(with_values->component, r2);
    EXPECT_TRUE(r2->kind & SDB_KIND_VALUES);
    EXPECT_FALSE(r1->kind & SDB_KIND_VALUES);
    EXPECT_EQ(sdb_state().parameter_components, 1);
    // Refusals in their order.
    EXPECT_EQ(scmd_reallocate_part(with_values, r2), "\nThis is the same component!");
    EXPECT_EQ(scmd_reallocate_part(with_values, comp("J1")), "\nDifferent type of components, can't reallocate!");
}

TEST_F(DemoOps, DefineRefusesWhatCannotBePlaced) {
    Component* c = nullptr;
    EXPECT_EQ(scmd_define_component(root_, sdb_find_component_type("74LS74"), "R1", &c), SCH_DEFINE_OTHER_TYPE);
    EXPECT_EQ(last_line(), "R1 already exists, but is a different type.");
    EXPECT_EQ(scmd_define_component(root_, sdb_find_component_type("RESISTOR"), "R1", &c), SCH_DEFINE_ALL_USED);
    EXPECT_EQ(last_line(), "All func. parts used in R1");
    // A new component: its parts line up at the right edge, 7 plus the symbol height apart.
    ASSERT_EQ(scmd_define_component(root_, sdb_find_component_type("74LS00"), "IC9", &c), SCH_DEFINE_NEW);
    int row0, column0, row1, column1;
    scmd_lineup_position(page1_, c, 0, &row0, &column0);
    scmd_lineup_position(page1_, c, 1, &row1, &column1);
    EXPECT_EQ(column0, 116 - 5);
    EXPECT_EQ(row0, 80 - 10);   // an 80-row sheet starts 10 rows below its top
    // 74LS00's four gates are 2.0 high: climbing from 70 they would end at 97 + 2 above the
    // 80 rows, so they run downward from 70, each 7 + 2 below the one before.
    ASSERT_EQ(c->placements.size(), 4u);
    int row2, row3;
    scmd_lineup_position(page1_, c, 2, &row2, &column1);
    scmd_lineup_position(page1_, c, 3, &row3, &column1);
    EXPECT_EQ(row1, 61);
    EXPECT_EQ(row2, 52);
    EXPECT_EQ(row3, 43);
    EXPECT_EQ(column1, 111);
    // On a sheet of 100 rows or more they climb from 90 while they fit.
    SheetFormat tall = *page1_->format;
    tall.rows = 130;
    Page* high = scmd_add_page(root_, "T", &tall);
    ASSERT_NE(high, nullptr);
    for (int k = 0; k < 4; ++k) {
        scmd_lineup_position(high, c, k, &row3, &column1);
        EXPECT_EQ(row3, 90 + 9 * k) << k;
    }
    high->format = page1_->format;
    // Dropped unplaced: nothing of it stays.
    scmd_drop_defined_component(c);
    EXPECT_EQ(comp("IC9"), nullptr);
}

TEST_F(DemoOps, RenameToItsOwnIdentityChangesNothingAndAnotherIsRefused) {
    Component* r1 = comp("R1");
    EXPECT_EQ(scmd_rename_component(r1, "R1"), SCH_RENAME_SAME);
    ASSERT_EQ(comp("R1"), r1);
    EXPECT_EQ(scmd_rename_component(r1, "J1"), SCH_RENAME_EXISTS);
    EXPECT_EQ(last_line(), "J1 already exists!");
    EXPECT_EQ(scmd_rename_component(r1, "R7"), SCH_RENAME_DONE);
    EXPECT_EQ(comp("R7"), r1);
    EXPECT_EQ(scmd_rename_component(r1, "BAD NAME"), SCH_RENAME_REFUSED);
}

TEST_F(DemoOps, RedefineCarriesPlacementsAndSignalsAndReleasesUnmatchedPins) {
    // CONN4 (pins "1" to "4") to RESISTOR (pins "1" and "2", each an input and an output): pins
    // named 1 and 2 carry DBUS, D0 and
    // D1 over; pin 4 finds no partner and leaves GND.
    Component* j1 = comp("J1");
    const int x = j1->placements[0]->grid_x, y = j1->placements[0]->grid_y;
    Component* c = scmd_redefine_component(j1, sdb_find_component_type("RESISTOR"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(comp("J1"), c);
    Placement* p = c->placements[0];
    EXPECT_EQ(p->page, page1_);
    EXPECT_EQ(p->grid_x, x);
    EXPECT_EQ(p->grid_y, y);
    EXPECT_EQ(sdb_find_component_type("CONN4")->instance_count, 0);
    // GND keeps R1's pins 2 and -2. RESISTOR's first pin named "1" is its input -1 (inputs
    // come first), and "2" its -2: they take the old pins' signals.
    EXPECT_EQ(ring_count(signal("GND")->pins), 2);
    EXPECT_TRUE(lists(signal("DBUS"), pin_of(p, -1)));
    EXPECT_TRUE(lists(signal("DBUS"), pin_of(p, -2)));
    EXPECT_TRUE(lists(signal("D0"), pin_of(p, -1)));
    EXPECT_EQ(pin_of(p, -2)->signal, signal("D1"));
    // The saved library must not follow a freed pin (ASan would see it).
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

TEST_F(DemoOps, ConnectionsAreMadeNamedAndSupplyFlagsFollowTheName) {
    RingNode* pins = ring_new();
    Placement* gate = comp("IC1")->placements[0];
    ring_insert_before(sdb_new_ref_cell(pin_of(gate, -2)), pins);
    ring_insert_before(sdb_new_ref_cell(pin_of(comp("IC2")->placements[0], -2)), pins);
    Signal* s = nullptr;
    ASSERT_EQ(scmd_connect_pins(root_, pins, "VCC", &s), SCH_NET_DONE);
    EXPECT_TRUE(s->flags & SCH_SIGNAL_SYMBOLS);
    EXPECT_EQ(ring_count(s->pins), 2);
    EXPECT_EQ(connections_on(s, page1_), 1);
    EXPECT_EQ(scmd_rename_signal(s, "NET5"), SCH_NET_DONE);
    EXPECT_FALSE(s->flags & SCH_SIGNAL_SYMBOLS);
    EXPECT_EQ(scmd_rename_signal(s, "VDD"), SCH_NET_DONE);
    EXPECT_TRUE(s->flags & SCH_SIGNAL_SYMBOLS);
    EXPECT_EQ(scmd_rename_signal(s, "CLK"), SCH_NET_EXISTS);
    EXPECT_EQ(last_line(), "CLK already exists!");
    EXPECT_EQ(scmd_rename_signal(signal("DBUS"), "VCC"), SCH_NET_BAD_BUS_NAME);
    EXPECT_EQ(last_line(), "Sorry, VCC is not a valid bus name.");
    // "+5V" is drawn as a supply by the drawing but is no supply name for the commands.
    EXPECT_EQ(scmd_rename_signal(s, "+5V"), SCH_NET_DONE);
    EXPECT_FALSE(s->flags & SCH_SIGNAL_SYMBOLS);
    sdb_free_ref_list(pins);
    // The proposal counts from 1 past the names in use.
    EXPECT_EQ(scmd_propose_signal_name(root_, "C"), "C1");
    ASSERT_TRUE(scmd_rename_signal(signal("IN"), "C1") == SCH_NET_DONE);
    EXPECT_EQ(scmd_propose_signal_name(root_, "C"), "C2");
}

TEST_F(DemoOps, MakeWithoutPinsAndMergesOfBusesAreRefused) {
    RingNode* pins = ring_new();
    EXPECT_EQ(scmd_connect_pins(root_, pins, "X", nullptr), SCH_NET_NO_PINS);
    EXPECT_EQ(last_line(), "First pick some pins, please!");
    Signal* dbus = signal("DBUS");
    Signal* d0 = signal("D0");
    EXPECT_EQ(scmd_merge_signals(dbus, d0), SCH_NET_TWO_BUSES);
    EXPECT_EQ(last_line(), "Can't merge bus connections .... no action.");
    Signal* same = dbus;
    EXPECT_EQ(scmd_merge_signals(dbus, same), SCH_NET_SAME);
    EXPECT_EQ(last_line(), "You picked the same connection twice! .... no action.");
    // A pin of a bus member joined with a plain net: the net joins the member.
    ring_insert_before(sdb_new_ref_cell(pin_of(comp("IC1")->placements[1], -4)), pins);
    ring_insert_before(sdb_new_ref_cell(pin_of(comp("IC2")->placements[0], -2)), pins);
    Signal* s = nullptr;
    ASSERT_EQ(scmd_connect_pins(root_, pins, "D0", &s), SCH_NET_DONE);
    EXPECT_EQ(s, d0);
    EXPECT_EQ(ring_count(d0->pins), 3);
    sdb_free_ref_list(pins);
}

TEST_F(DemoOps, MergeJoinsTheSecondSignalIntoTheMainOne) {
    Signal* in = signal("IN");
    Signal* out = signal("OUT");
    ASSERT_EQ(scmd_merge_signals(in, out), SCH_NET_DONE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(signal("OUT"), nullptr);
    EXPECT_EQ(ring_count(in->pins), 5);   // IN's two and OUT's three
    EXPECT_EQ(connections_on(in, page1_), 1);
}

TEST_F(DemoOps, DisconnectAndEraseReleasePinsAndFreeEmptySignals) {
    Placement* gate = comp("IC1")->placements[0];
    PinInstance* a = pin_of(gate, -1);
    ASSERT_TRUE(scmd_disconnect_pin(a));
    EXPECT_EQ(a->signal, nullptr);
    EXPECT_FALSE(scmd_disconnect_pin(a));
    // IN keeps U1's pin alone.
    ASSERT_NE(signal("IN"), nullptr);
    EXPECT_EQ(ring_count(signal("IN")->pins), 1);
    // Erasing OUT's connection on page 1 releases both its pins: the signal goes.
    Connection* c = sdb_signal_connection_on_page(signal("OUT"), page1_, 0);
    EXPECT_EQ(scmd_erase_connection(c), "OUT");
    EXPECT_EQ(signal("OUT"), nullptr);
    // CLK's erase on page 1 keeps the pin on page 2.
    c = sdb_signal_connection_on_page(signal("CLK"), page1_, 0);
    scmd_erase_connection(c);
    ASSERT_NE(signal("CLK"), nullptr);
    EXPECT_EQ(connections_on(signal("CLK"), page1_), 0);
    EXPECT_EQ(ring_count(signal("CLK")->pins), 1);
    schtest::save_design("EDIT");
}

TEST_F(DemoOps, HighlightFollowsMacroPinsAndStopsOnTheCycle) {
    Signal* in = signal("IN");
    // IN reaches BLOCK's internal IN through U1, whose own pin leads back out to IN.
    EXPECT_EQ(scmd_highlight_signal(in), 2);
    EXPECT_TRUE(in->flags & 128);
    Level* block = sdb_find_macro_level("BLOCK");
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(sdb_find_signal(block, "IN")->flags & 128);
    EXPECT_FALSE(signal("OUT")->flags & 128);
    EXPECT_EQ(scmd_highlight_signal(in), 2);
    EXPECT_FALSE(in->flags & 128);
}

TEST_F(DemoOps, PagesAreAddedRenamedAndErased) {
    SheetFormat* f = page1_->format;
    Page* p3 = scmd_add_page(root_, "3", f);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(scmd_add_page(root_, "3", f), p3);   // an existing page is only found
    EXPECT_EQ(scmd_add_page(root_, "A B", f), nullptr);
    EXPECT_EQ(last_line(), "Space not allowed here.");
    // Rename checks as New does.
    EXPECT_FALSE(scmd_rename_page(p3, "X Y"));
    EXPECT_EQ(last_line(), "Space not allowed here.");
    EXPECT_FALSE(scmd_rename_page(p3, "2"));
    EXPECT_EQ(last_line(), "2 already exists!");
    EXPECT_TRUE(scmd_rename_page(p3, "LAST"));
    EXPECT_EQ(sdb_find_page(root_, "LAST"), p3);
    // Erasing page 2 deletes IC2 and takes its pin off CLK, which keeps IC1's pin.
    Page* two = page2_;
    EXPECT_EQ(scmd_erase_page(two), nullptr);
    EXPECT_EQ(sdb_find_page(root_, "2"), nullptr);
    EXPECT_EQ(comp("IC2"), nullptr);
    EXPECT_EQ(ring_count(signal("CLK")->pins), 1);
    // Erasing the current page leaves an empty page of the same name in its place.
    Page* one = page1_;
    Page* fresh = scmd_erase_page(one);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name, "1");
    EXPECT_EQ(sdb_state().current_page, fresh);
    EXPECT_TRUE(ring_is_empty(fresh->placements));
    EXPECT_EQ(comp("R1"), nullptr);
    schtest::save_design("EDIT");
}

TEST_F(DemoOps, MacroTypesAreMadeAndPinsAddedToEveryPlacement) {
    CompType* t = scmd_create_macro_type("MAC1", page1_->format);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(scmd_create_macro_type("MAC1", page1_->format), nullptr);
    ASSERT_EQ(t->parts.size(), 1u);
    EXPECT_TRUE(t->parts[0]->pins.empty());
    ASSERT_NE(t->level, nullptr);
    EXPECT_NE(sdb_find_page(t->level, "1"), nullptr);
    EXPECT_TRUE(t->own & 1);
    Component* m = sdb_add_component(root_, t, "M1");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(scmd_add_pin_definition(t, 1, 1, "Q"), nullptr);
    ASSERT_NE(scmd_add_pin_definition(t, 1, -1, "D"), nullptr);
    // Inputs first, in every placement of the part.
    ASSERT_EQ(m->placements[0]->pins.size(), 2u);
    EXPECT_EQ(m->placements[0]->pins[0]->def->texts[0], "D");
    EXPECT_EQ(m->placements[0]->pins[1]->def->texts[0], "Q");
    ASSERT_EQ(t->level->placements[0]->pins.size(), 2u);
    EXPECT_EQ(t->level->placements[0]->pins[0]->def, t->parts[0]->pins[0]);
    EXPECT_EQ(scmd_add_pin_definition(t, 2, 1, "X"), nullptr);
    ASSERT_TRUE(scmd_place_part(m->placements[0], page1_, 60, 80));
    std::vector<std::string> names = saved_type_names();
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("MAC1")), names.end());
}

}  // namespace

namespace {

TEST_F(DemoOps, MakeRefusesJoiningMembersOfTwoDifferentBuses) {
    // A second bus ABUS with its member A0 on IC1's free input 2.
    PinInstance* a0_pin = pin_of(comp("IC1")->placements[0], -2);
    ASSERT_EQ(a0_pin->signal, nullptr);
    Signal* abus = sdb_new_signal("ABUS");
    Signal* a0 = sdb_new_signal("A0");
    abus->flags = 1;
    a0->flags = 2;
    ring_insert_before(abus, root_->signals);
    ring_insert_before(a0, root_->signals);
    ASSERT_TRUE(sdb_connect_pin(abus, a0_pin));
    ASSERT_TRUE(sdb_connect_pin(a0, a0_pin));
    PinInstance* d0_pin = pin_of(comp("IC1")->placements[1], -4);
    ASSERT_EQ(d0_pin->signal, signal("D0"));
    for (const char* name : {"D0", "A0", "NEW"}) {
        RingNode* pins = ring_new();
        ring_insert_before(sdb_new_ref_cell(d0_pin), pins);
        ring_insert_before(sdb_new_ref_cell(a0_pin), pins);
        EXPECT_EQ(scmd_connect_pins(root_, pins, name, nullptr), SCH_NET_TWO_BUSES) << name;
        EXPECT_EQ(last_line(), "Can't merge bus connections .... no action.");
        sdb_free_ref_list(pins);
    }
    // Nothing changed: each member keeps its pins and its bus.
    EXPECT_EQ(d0_pin->signal, signal("D0"));
    EXPECT_EQ(a0_pin->signal, a0);
    EXPECT_EQ(ring_count(signal("D0")->pins), 2);
    EXPECT_EQ(ring_count(a0->pins), 1);
    EXPECT_TRUE(lists(abus, a0_pin));
    EXPECT_EQ(signal("NEW"), nullptr);
}

TEST_F(DemoOps, ErasingAMacroPartDropsItFromTheInspectPath) {
    Placement* u1 = comp("U1")->placements[0];
    Placement* gate = comp("IC1")->placements[0];
    Level* block = sdb_find_macro_level("BLOCK");
    ASSERT_TRUE(sdb_inspect_push(gate, root_));   // a step through another part stays
    ASSERT_TRUE(sdb_inspect_push(u1, block));
    scmd_erase_placement(u1);
    EXPECT_EQ(comp("U1"), nullptr);
    InspectEntry* last = sdb_inspect_last();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->placement, gate);
    EXPECT_EQ(ring_count(sdb_state().macro_hierarchy), 1);
}

TEST_F(DemoOps, ErasingAPartLeavesNoRouteAtItsFreedPinsWhenNoBusListsThem) {
    // Merging CLK into the bus member D0 moves CLK's routed connection on page 1 to D0, whose
    // new pins no bus lists: the erase cannot find the bus through them, yet the route of that
    // connection must not keep the pins it frees.
    Signal* d0 = signal("D0");
    Signal* clk = signal("CLK");
    ASSERT_EQ(scmd_merge_signals(d0, clk), SCH_NET_DONE);
    Placement* gate = comp("IC1")->placements[0];
    std::vector<const PinInstance*> freed(gate->pins.begin(), gate->pins.end());
    ASSERT_NE(connections_on(d0, page1_), 0);
    scmd_erase_placement(gate);
    ring_for_each<Connection>(d0->connections, [&](Connection* c) {
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
                EXPECT_EQ(std::find(freed.begin(), freed.end(), q->pin), freed.end());
            });
        });
    });
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

}  // namespace

namespace {

// A generated connector of one-pin parts (type `name`, pins named as given) for `identity`
// on the level, every part placed on the page.
Component* connector(Level* level, Page* page, const char* name, const char* identity,
                     const std::vector<std::string>& pins) {
    CompType* t = sdb_new_component_type(name, static_cast<int>(pins.size()));
    ring_insert_before(t, sdb_state().types);
    for (size_t i = 0; i < pins.size(); ++i) {
        FuncPart* f = sdb_new_func_part(static_cast<int>(i) + 1, 0, 1);
        f->symbol = sdb_new_symbol(1.0);
        f->symbol->width = 2;
        f->symbol->height = 8;
        PinDef* d = sdb_new_pin_def(1, 0);
        d->texts[0] = pins[i];
        d->x1 = 0;
        d->y1 = 4;
        d->x2 = -2;
        d->y2 = 4;
        f->pins[0] = d;
        t->parts[i] = f;
    }
    Component* c = sdb_add_component(level, t, identity);
    for (size_t i = 0; i < c->placements.size(); ++i)
        EXPECT_TRUE(sdb_place(c->placements[i], page, 60 + 10 * static_cast<int>(i), 30 + 4 * (identity[1] - '0'), 0, 0));
    return c;
}

std::vector<std::string> pin_names(const Component* c) {
    std::vector<std::string> names;
    for (const Placement* p : c->placements) names.push_back(p && p->pins[0] ? p->pins[0]->def->texts[0] : "?");
    return names;
}

class ConnectorMerge : public DemoOps {
protected:
    ConnectorMerge() : DemoOps("key Y\n") {}
};

class ConnectorKept : public DemoOps {
protected:
    ConnectorKept() : DemoOps("key N\n") {}
};

}  // namespace

TEST_F(ConnectorMerge, RenamingOntoAnotherConnectorMovesItsPartsOverAndRenumbersClashingPins) {
    Component* j1 = connector(root_, page1_, "_GEC1_", "P1", {"1", "2"});
    Component* j2 = connector(root_, page1_, "_GEC2_", "P2", {"1"});
    ASSERT_TRUE(scmd_is_connector(j1));
    Placement* moved = j2->placements[0];
    // P2's pin carries a signal of its own, which it keeps.
    Signal* s = sdb_new_signal("LINE");
    ring_insert_before(s, root_->signals);
    sdb_connect_pin(s, moved->pins[0]);
    EXPECT_EQ(scmd_rename_component(j2, "P1"), SCH_RENAME_MERGED);
    EXPECT_EQ(j2, nullptr);
    EXPECT_EQ(sdb_find_component(root_, "P2"), nullptr);
    EXPECT_EQ(sdb_find_component_type("_GEC2_"), nullptr);
    // P1 now has three parts numbered 1..3; the clashing pin "1" became the first free "3".
    ASSERT_EQ(j1->placements.size(), 3u);
    EXPECT_EQ(j1->placements[2], moved);
    EXPECT_EQ(moved->component, j1);
    EXPECT_EQ(pin_names(j1), (std::vector<std::string>{"1", "2", "3"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(j1->type->parts[static_cast<size_t>(i)]->number, i + 1);
    EXPECT_EQ(moved->pins[0]->signal, s);
    EXPECT_TRUE(lists(s, moved->pins[0]));
    EXPECT_TRUE(j1->type->own & 1);
}

TEST_F(ConnectorKept, RenamingAConnectorOntoAPlainComponentOrDecliningTheMergeChangesNothing) {
    Component* j1 = connector(root_, page1_, "_GEC1_", "P1", {"1", "2"});
    Component* j2 = connector(root_, page1_, "_GEC2_", "P2", {"1"});
    // A plain component of that identity: refused; the merge question answered NO.
    Component* plain = root_ ? sdb_find_component(root_, "U1") : nullptr;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(scmd_rename_component(j2, "U1"), SCH_RENAME_EXISTS);
    EXPECT_EQ(last_line(), "U1 already exists!");
    EXPECT_EQ(scmd_rename_component(j2, "P1"), SCH_RENAME_DECLINED);
    ASSERT_NE(j2, nullptr);
    EXPECT_EQ(j2->identity, "P2");
    EXPECT_EQ(pin_names(j1), (std::vector<std::string>{"1", "2"}));
}

TEST_F(DemoOps, ErasingAConnectorPartTakesTheFuncPartOutOfItsType) {
    Component* j1 = connector(root_, page1_, "_GEC1_", "P1", {"1", "2", "3"});
    Component* j9 = connector(root_, page1_, "_GEC9_", "P9", {"1"});
    // A placement of another component is not J1's: nothing changes.
    EXPECT_FALSE(sdb_remove_func_part(j1, j9->placements[0]));
    ASSERT_EQ(j1->type->parts.size(), 3u);
    Placement* second = j1->placements[1];
    EXPECT_EQ(scmd_erase_placement(second), "\nP1, part 2 removed");
    // Parts "1" and "3" stay, numbered 1 and 2.
    ASSERT_EQ(j1->placements.size(), 2u);
    ASSERT_EQ(j1->type->parts.size(), 2u);
    EXPECT_EQ(pin_names(j1), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(j1->type->parts[0]->number, 1);
    EXPECT_EQ(j1->type->parts[1]->number, 2);
    EXPECT_EQ(j1->placements[1]->part, j1->type->parts[1]);
    // The last parts go: the connector and its type with them.
    for (int k = 0; k < 2; ++k) {
        Placement* p = j1->placements[0];
        scmd_erase_placement(p);
    }
    EXPECT_EQ(sdb_find_component(root_, "P1"), nullptr);
    EXPECT_EQ(sdb_find_component_type("_GEC1_"), nullptr);
}

TEST_F(DemoOps, APartErasedThroughItsComponentsOwnSlotLeavesTheOtherPartsWhole) {
    // The part is named by the component's own slot, which the erase changes under it: a
    // connector's slots close up over the erased part, and the last part takes the component.
    Component* j1 = connector(root_, page1_, "_GEC1_", "P1", {"1", "2", "3"});
    ASSERT_EQ(j1->placements.size(), 3u);
    Placement* third = j1->placements[2];
    EXPECT_EQ(scmd_erase_placement(j1->placements[1]), "\nP1, part 2 removed");
    ASSERT_EQ(j1->placements.size(), 2u);
    EXPECT_EQ(j1->placements[1], third);
    EXPECT_EQ(pin_names(j1), (std::vector<std::string>{"1", "3"}));
    scmd_erase_placement(j1->placements[0]);
    scmd_erase_placement(j1->placements[0]);
    EXPECT_EQ(sdb_find_component(root_, "P1"), nullptr);
    // A one-part component goes with its part; nothing of it is left behind (ASan's leak check).
    scmd_erase_placement(comp("R1")->placements[0]);
    EXPECT_EQ(comp("R1"), nullptr);
}

TEST_F(DemoOps, ATypedIdentityOfAnotherLevelNamesItsMacro) {
    Level* block = sdb_find_macro_level("BLOCK");
    ASSERT_NE(block, nullptr);
    sdb_add_component(block, comp("U1")->type, "U77");
    EXPECT_EQ(scmd_identity_not_here(root_, "U77"), "\nU77 not on this level. Look for example in macro BLOCK");
    EXPECT_EQ(scmd_identity_not_here(root_, "X9"), "\nX9 not found!");
    EXPECT_EQ(scmd_identity_not_here(block, "X9"), "\nX9 not found!");
    // Inside the macro, an identity of the top level names it as Inspect takes it.
    EXPECT_EQ(scmd_identity_not_here(block, "R1"), "\nR1 not on this level. Look for example in macro *#*ROOT*#*");
}

TEST_F(DemoOps, DefineBuildsGeneratedConnectorsThatSurviveSavingAndFetching) {
    // The demo design has no "_GEC" type: the first connector is "_GEC1_", the next "_GEC2_".
    EXPECT_EQ(scmd_connector_type_name("_GEC", ""), "_GEC1_");
    EXPECT_EQ(scmd_connector_pin_proposal(nullptr), 1);
    Component* j1 = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "P1", "1", &j1), SCH_DEFINE_NEW);
    ASSERT_NE(j1, nullptr);
    EXPECT_TRUE(scmd_is_connector(j1));
    EXPECT_EQ(j1->type->name, "_GEC1_");
    EXPECT_EQ(j1->type->library_name, "EDGE");
    EXPECT_TRUE(j1->type->own & 1);
    Component* j2 = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "P2", "A", &j2), SCH_DEFINE_NEW);
    EXPECT_EQ(j2->type->name, "_GEC2_");
    // P1 has pin "1": the next pin proposed is 2. Its type gains the part and the name
    // "_GEC3_P1": "_GEC1_" (its own type) and "_GEC2_" are taken.
    EXPECT_EQ(scmd_connector_pin_proposal(j1), 2);
    Component* again = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "P1", "2", &again), SCH_DEFINE_EXISTING);
    EXPECT_EQ(again, j1);
    EXPECT_EQ(j1->type->name, "_GEC3_P1");
    EXPECT_EQ(scmd_connector_type_name("_GEC", ""), "_GEC1_");
    // A pin identity the connector has, and a plain component's identity, are refused.
    EXPECT_EQ(scmd_define_connector(root_, "_GEC", "P1", "2", &again), SCH_DEFINE_FAILED);
    EXPECT_EQ(scmd_define_connector(root_, "_GEC", "U1", "1", &again), SCH_DEFINE_OTHER_TYPE);
    EXPECT_EQ(last_line(), "U1 already exists, but is a different type.");
    EXPECT_EQ(sdb_find_component_type("_GEC3_"), nullptr);

    // Two one-pin parts numbered 1 and 2, pins -1 and -2 named "1" and "2", each on a symbol
    // 8.0 high with the texts type, identity, parameter and fourth preset.
    ASSERT_EQ(j1->type->parts.size(), 2u);
    ASSERT_EQ(j1->placements.size(), 2u);
    const std::vector<std::string> preset = {"<none>", "IC1", "<none>", "<none>"};
    auto check_parts = [&](const Component* c) {
        for (size_t i = 0; i < 2; ++i) {
            const FuncPart* f = c->type->parts[i];
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->number, i + 1);
            ASSERT_EQ(f->pins.size(), 1u);
            EXPECT_EQ(f->pins[0]->texts[0], std::to_string(i + 1));
            EXPECT_EQ(f->pins[0]->number, -1 - static_cast<int>(i));
            ASSERT_NE(f->symbol, nullptr);
            EXPECT_FLOAT_EQ(f->symbol->height, 8.0f);
            std::vector<std::string> texts;
            std::vector<int> carried;
            ring_for_each<Text>(f->symbol->texts, [&](Text* t) {
                texts.push_back(t->string);
                carried.push_back(t->carried);
            });
            EXPECT_EQ(texts, preset);
            EXPECT_EQ(carried, (std::vector<int>{-1, -2, -3, -4}));
            ASSERT_NE(c->placements[i], nullptr);
            EXPECT_EQ(c->placements[i]->part, f);
            ASSERT_EQ(c->placements[i]->pins.size(), 1u);
            EXPECT_EQ(c->placements[i]->pins[0]->def, f->pins[0]);
        }
    };
    check_parts(j1);
    // Placed and shown as a connector: the identity without a part suffix.
    EXPECT_EQ(scmd_first_unplaced(j1), j1->placements[0]);
    ASSERT_TRUE(scmd_place_part(j1->placements[0], page1_, 60, 90));
    ASSERT_TRUE(scmd_place_part(j1->placements[1], page1_, 70, 90));
    ASSERT_TRUE(scmd_place_part(j2->placements[0], page1_, 80, 90));
    EXPECT_EQ(sch_make_part_texts(j1->placements[1]).identity, "P1");

    ASSERT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    root_ = sdb_state().root_level;
    Component* back = sdb_find_component(root_, "P1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type->name, "_GEC3_P1");
    ASSERT_EQ(back->type->parts.size(), 2u);
    ASSERT_EQ(back->placements.size(), 2u);
    check_parts(back);
    Component* back2 = sdb_find_component(root_, "P2");
    ASSERT_NE(back2, nullptr);
    EXPECT_EQ(back2->type->name, "_GEC2_");
    ASSERT_EQ(back2->type->parts.size(), 1u);
    EXPECT_EQ(back2->type->parts[0]->pins[0]->texts[0], "A");
    EXPECT_EQ(back2->placements[0]->grid_x, 80);
    EXPECT_EQ(back2->placements[0]->grid_y, 90);
}

// Define ended before the new part was placed: the part added to an existing connector goes
// again (as the handler removes it), a new connector goes with its type; what stays saves and
// fetches whole.
TEST_F(DemoOps, ConnectorPartsDefinedButNotPlacedGoAgain) {
    Component* j1 = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "P1", "1", &j1), SCH_DEFINE_NEW);
    ASSERT_TRUE(scmd_place_part(j1->placements[0], page1_, 60, 90));
    Component* again = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "P1", "2", &again), SCH_DEFINE_EXISTING);
    ASSERT_EQ(again, j1);
    ASSERT_EQ(j1->placements.size(), 2u);
    Placement* unplaced = scmd_first_unplaced(j1);
    ASSERT_EQ(unplaced, j1->placements[1]);
    ASSERT_TRUE(sdb_remove_func_part(j1, unplaced));
    ASSERT_EQ(j1->type->parts.size(), 1u);
    ASSERT_EQ(j1->placements.size(), 1u);
    EXPECT_EQ(j1->type->parts[0]->pins[0]->texts[0], "1");
    EXPECT_EQ(scmd_connector_pin_proposal(j1), 2);

    Component* j2 = nullptr;
    ASSERT_EQ(scmd_define_connector(root_, "_GEC", "P2", "1", &j2), SCH_DEFINE_NEW);
    const std::string name2 = j2->type->name;
    scmd_drop_defined_component(j2);
    EXPECT_EQ(j2, nullptr);
    EXPECT_EQ(comp("P2"), nullptr);
    EXPECT_EQ(sdb_find_component_type(name2), nullptr);

    const std::string name1 = j1->type->name;
    ASSERT_TRUE(schtest::save_design("EDIT"));
    schtest::close_design_session();
    ASSERT_TRUE(schtest::open_design_session());
    ASSERT_EQ(sch_fetch_design("EDIT"), SCH_FETCH_DONE);
    root_ = sdb_state().root_level;
    Component* back = sdb_find_component(root_, "P1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type->name, name1);
    ASSERT_EQ(back->type->parts.size(), 1u);
    ASSERT_EQ(back->placements.size(), 1u);
    EXPECT_EQ(back->placements[0]->grid_x, 60);
    EXPECT_FLOAT_EQ(back->type->parts[0]->symbol->height, 8.0f);
    EXPECT_EQ(sdb_find_component(root_, "P2"), nullptr);
}
