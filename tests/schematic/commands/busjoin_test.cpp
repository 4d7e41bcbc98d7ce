// Pins joined to a bus member by CONNECTION Make and Merge become stubs of the bus.
//
// The demo's page 1 around IC1 (rows 8-21, columns 8-22 of the grid map): the free cells
// left of IC1/1 end at column 17, where IN's wire comes down (codes 5 and 8 in rows 10-13);
// IC1/2's symbol holds code 15 in row 20 from column 16 on. Member names are two characters
// long, so a stub column needs int(2 x 1.95 + 4) = 7 free columns over the rows from two
// below to two above the stub.
#include <gtest/gtest.h>

#include <cmath>

#include "demo_ops.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pinstubs.h"

namespace {

// The stub leg of the connection whose outer point is attached to the pin (null when none).
RouteLeg* stub_of(Connection* c, const PinInstance* pin) {
    RouteLeg* found = nullptr;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        auto* outer = ring_first_as<RoutePoint>(leg->points);
        if (!found && outer && outer->pin == pin) found = leg;
    });
    return found;
}

struct Stub {
    int state;
    double row, outer_column, pin_column;
};

void expect_stub(Connection* c, const PinInstance* pin, const Stub& want) {
    RouteLeg* leg = stub_of(c, pin);
    ASSERT_NE(leg, nullptr) << "pin " << pin->def->number;
    EXPECT_EQ(leg->state, want.state);
    ASSERT_EQ(ring_count(leg->points), 2);
    auto* outer = ring_first_as<RoutePoint>(leg->points);
    auto* end = ring_last_as<RoutePoint>(leg->points);
    EXPECT_DOUBLE_EQ(outer->x, want.row);
    EXPECT_DOUBLE_EQ(outer->y, want.outer_column);
    EXPECT_DOUBLE_EQ(end->x, want.row);
    EXPECT_DOUBLE_EQ(end->y, want.pin_column);
}

int legs_of_state(Connection* c, int kind) {
    int n = 0;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) { n += (leg->state & 7) == kind; });
    return n;
}

class BusJoin : public DemoOps {};

TEST_F(BusJoin, MakeOnABusMemberGivesThePickedPinsStubsOfTheBus) {
    Signal* dbus = signal("DBUS");
    Signal* d0 = signal("D0");
    PinInstance* input2 = pin_of(comp("IC1")->placements[0], -2);   // end (11.5, 19), wires leave left
    PinInstance* d0_gate = pin_of(comp("IC1")->placements[1], -4);  // D0's pin the bus did not list
    ASSERT_EQ(input2->signal, nullptr);
    ASSERT_FALSE(lists(dbus, d0_gate));
    RingNode* pins = ring_new();
    ring_insert_before(sdb_new_ref_cell(input2), pins);
    Signal* s = nullptr;
    ASSERT_EQ(scmd_connect_pins(root_, pins, "D0", &s), SCH_NET_DONE);
    sdb_free_ref_list(pins);
    EXPECT_EQ(s, d0);
    EXPECT_EQ(input2->signal, d0);
    // The bus lists J1's two pins and both of D0's gate pins; no pin is missing its bus.
    EXPECT_EQ(ring_count(dbus->pins), 4);
    EXPECT_TRUE(lists(dbus, input2));
    EXPECT_TRUE(lists(dbus, d0_gate));
    EXPECT_EQ(scmd_pin_page_signal(root_, input2), dbus);
    EXPECT_EQ(scmd_pin_page_signal(root_, d0_gate), dbus);

    Connection* c = sdb_signal_connection_on_page(dbus, page1_, 0);
    ASSERT_NE(c, nullptr);
    // Input 2: E = 19, c0 = int(18.5) = 18; column 17 is taken in rows 9-13, 16 down to 10 are
    // free: the stub column is 9 and the outer point lies at 9 - 1 + 0.5.
    expect_stub(c, input2, {SCH_STUB_LEFT_STATE, 11.5, 8.5, 19});
    // IC1/2's pin 4 (end (19, 19.5), direction 3): E = 19.5, c0 = int(21) = 21; column 22
    // meets code 15 in row 20, so the stub stays at c0: outer point at 21 + 1 + 0.5.
    expect_stub(c, d0_gate, {SCH_STUB_RIGHT_STATE, 19, 22.5, 19.5});
    EXPECT_EQ(legs_of_state(c, 4) + legs_of_state(c, 5), 4);
    // The bus lines were laid again through the new breakouts; D0 has no wires of its own.
    EXPECT_GT(legs_of_state(c, 0) + legs_of_state(c, 6), 0);
    Connection* own = sdb_signal_connection_on_page(d0, page1_, 0);
    EXPECT_TRUE(!own || ring_is_empty(own->legs));
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

TEST_F(BusJoin, MergingAPlainNetIntoABusMemberDrawsItsPinsThroughTheBus) {
    Signal* dbus = signal("DBUS");
    Signal* d1 = signal("D1");
    Signal* out = signal("OUT");
    Placement* r1 = comp("R1")->placements[0];
    PinInstance* d1_gate = pin_of(comp("IC1")->placements[1], -5);   // end (19, 18.5)
    PinInstance* u1_out = pin_of(comp("U1")->placements[0], 1);
    PinInstance* r1_a = pin_of(r1, 1);
    PinInstance* r1_b = pin_of(r1, -1);
    ASSERT_FALSE(ring_is_empty(sdb_signal_connection_on_page(out, page1_, 0)->legs));
    ASSERT_EQ(scmd_merge_signals(d1, out), SCH_NET_DONE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(signal("OUT"), nullptr);
    EXPECT_EQ(d1->flags & 3, 2);
    EXPECT_EQ(ring_count(d1->pins), 5);   // D1's two and OUT's three
    EXPECT_EQ(ring_count(dbus->pins), 6);  // J1's two, IC1/2's pin 5 and OUT's three
    for (PinInstance* pin : {d1_gate, u1_out, r1_a, r1_b}) {
        EXPECT_TRUE(lists(dbus, pin)) << pin->def->number;
        EXPECT_EQ(scmd_pin_page_signal(root_, pin), dbus);
    }
    Connection* c = sdb_signal_connection_on_page(dbus, page1_, 0);
    ASSERT_NE(c, nullptr);
    // IC1/2's pin 5: E = 18.5, c0 = int(20) = 20; column 21 meets code 15 in row 20: the stub
    // stays at c0, outer point at 20 + 1 + 0.5.
    expect_stub(c, d1_gate, {SCH_STUB_RIGHT_STATE, 19, 21.5, 18.5});
    // U1's OUT (end (51, 54)) leaves to the right, R1's two ends (40.5, 29) to the left.
    for (PinInstance* pin : {u1_out, r1_a, r1_b}) {
        RouteLeg* leg = stub_of(c, pin);
        ASSERT_NE(leg, nullptr) << pin->def->number;
        auto* outer = ring_first_as<RoutePoint>(leg->points);
        auto* end = ring_last_as<RoutePoint>(leg->points);
        EXPECT_DOUBLE_EQ(outer->x, end->x);
        if (pin == u1_out) {
            EXPECT_EQ(leg->state, SCH_STUB_RIGHT_STATE);
            EXPECT_GT(outer->y, 54);
        } else {
            EXPECT_EQ(leg->state, SCH_STUB_LEFT_STATE);
            EXPECT_LT(outer->y, 29);
        }
    }
    // OUT's wires are gone with it: the member has no route of its own.
    Connection* own = sdb_signal_connection_on_page(d1, page1_, 0);
    EXPECT_TRUE(!own || ring_is_empty(own->legs));
    EXPECT_TRUE(schtest::save_design("EDIT"));
}

}  // namespace
