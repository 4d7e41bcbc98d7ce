// The bus operations on the demo design: making and undoing buses, the breakouts' state words
// and their cells on the grid map, flips, moves, removed lines and the configuration.
//
// DBUS routed again on page 1 (worked out from the stub rule and the grid of the demo): J1's
// pins 1 and 2 end at (10.5, 62) and (11.5, 62) and leave toward larger columns (state 5). The
// old bus line ends in cell (9, 64), so the free run of int(2 x 1.95 + 4) = 7 columns over rows
// 8-9 starts at column 65 and the stub column is 72: outer ends at 72 + 1.5 = 73.5. The bus
// line is routed through (r, 73.5 - 1.5) = cell column 72, i.e. along column 72.5 from row 10.5
// to 11.5; its lower end is drawn a row further down to 9.5 so that both breakouts meet it one
// row below their ends (slant 2), and their outer ends come onto the line at column 72.5.
#include <gtest/gtest.h>

#include "base/elog.h"
#include "demo_ops.h"
#include "schematic/commands/busops.h"
#include "schematic/commands/netops.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pinstubs.h"

namespace {

std::vector<RouteLeg*> legs_of(Connection* c, bool breakouts) {
    std::vector<RouteLeg*> out;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (scmd_is_breakout(leg) == breakouts) out.push_back(leg);
    });
    return out;
}

std::vector<std::pair<float, float>> points_of(RouteLeg* leg) {
    std::vector<std::pair<float, float>> out;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) { out.emplace_back(p->x, p->y); });
    return out;
}

class BusOps : public DemoOps {
protected:
    Connection* dbus_on_page() { return sdb_signal_connection_on_page(signal("DBUS"), page1_, 0); }
    // DBUS with its routing made anew (no pick: every breakout open).
    Connection* routed_dbus() {
        Connection* c = dbus_on_page();
        EXPECT_TRUE(scmd_autoroute_bus(c, SchBusPick{nullptr, 0, 0}));
        return c;
    }
    RouteLeg* breakout_in_row(Connection* c, float row) {
        for (RouteLeg* b : legs_of(c, true))
            if (ring_first_as<RoutePoint>(b->points)->x == row) return b;
        return nullptr;
    }
    RouteLeg* new_line(Connection* c) {
        for (RouteLeg* leg : legs_of(c, false))
            if (ring_first_as<RoutePoint>(leg->points)->y == 72.5f) return leg;
        return nullptr;
    }
};

TEST_F(BusOps, AutorouteLaysTheBreakoutsOutAndFitsTheirSlantsToTheNewLine) {
    Connection* c = routed_dbus();
    std::vector<RouteLeg*> b = legs_of(c, true);
    ASSERT_EQ(b.size(), 2u);
    for (float row : {10.5f, 11.5f}) {
        RouteLeg* leg = breakout_in_row(c, row);
        ASSERT_NE(leg, nullptr) << row;
        EXPECT_EQ(leg->state, 0x2445) << row;
        EXPECT_EQ(scmd_breakout_slant(leg), 2);
        EXPECT_EQ(points_of(leg), (std::vector<std::pair<float, float>>{{row, 72.5f}, {row, 62}}));
    }
    RouteLeg* line = new_line(c);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(points_of(line), (std::vector<std::pair<float, float>>{{9.5f, 72.5f}, {10.5f, 72.5f}, {11.5f, 72.5f}}));
    EXPECT_TRUE(line->byte & 16);
    // The map holds the new line in column 72 with its free end in row 9; the stubs end there,
    // so column 73, where they ended before the fitting, is free again.
    EXPECT_EQ(sch_grid_cell(9, 72), SCH_CELL_CORNER);
    EXPECT_NE(sch_grid_cell(10, 72), SCH_CELL_FREE);
    EXPECT_NE(sch_grid_cell(11, 72), SCH_CELL_FREE);
    EXPECT_EQ(sch_grid_cell(10, 73), SCH_CELL_FREE);
    EXPECT_EQ(sch_grid_cell(11, 73), SCH_CELL_FREE);
    EXPECT_EQ(sch_grid_cell(8, 72), SCH_CELL_FREE);
}

TEST_F(BusOps, FlipMovesTheMeetingPointToTheOtherSideAndTogglesTheSlant) {
    Connection* c = routed_dbus();
    RouteLeg* upper = breakout_in_row(c, 11.5f);
    // Slant 2: the line's point one row below (10.5) moves two rows up to 12.5.
    ASSERT_EQ(scmd_flip_breakouts(c, {upper}), 1);
    EXPECT_EQ(upper->state, 0x0445);
    EXPECT_EQ(c->flags & 7, 2);
    RouteLeg* line = new_line(c);
    EXPECT_EQ(points_of(line), (std::vector<std::pair<float, float>>{{9.5f, 72.5f}, {12.5f, 72.5f}, {11.5f, 72.5f}}));
    // Slant 0: the point one row above (12.5) moves back down by two.
    ASSERT_EQ(scmd_flip_breakouts(c, {upper}), 1);
    EXPECT_EQ(upper->state, 0x2445);
    EXPECT_EQ(points_of(line), (std::vector<std::pair<float, float>>{{9.5f, 72.5f}, {10.5f, 72.5f}, {11.5f, 72.5f}}));
}

TEST_F(BusOps, FlipAllTakesOneSideOfOnePartAndLeavesOtherShapesAlone) {
    Connection* c = routed_dbus();
    RouteLeg* lower = breakout_in_row(c, 10.5f);
    RouteLeg* upper = breakout_in_row(c, 11.5f);
    std::vector<RouteLeg*> group = scmd_breakout_group(c, upper, true);
    EXPECT_EQ(group, (std::vector<RouteLeg*>{upper, lower}));
    EXPECT_EQ(scmd_breakout_group(c, upper, false), (std::vector<RouteLeg*>{upper}));
    EXPECT_EQ(scmd_flip_breakouts(c, group), 2);
    EXPECT_EQ(upper->state, 0x0445);
    EXPECT_EQ(lower->state, 0x0445);
    // Each meeting point moved once: 10.5 (upper's) to 12.5, 9.5 (lower's) to 11.5.
    EXPECT_EQ(points_of(new_line(c)), (std::vector<std::pair<float, float>>{{11.5f, 72.5f}, {12.5f, 72.5f}, {11.5f, 72.5f}}));
    // A breakout of another shape (the saved demo's plain state 4) is not flipped.
    Connection* fresh = dbus_on_page();
    RouteLeg* plain = legs_of(fresh, true)[0];
    plain->state = 4;
    EXPECT_EQ(scmd_flip_breakouts(fresh, {plain}), 0);
    EXPECT_EQ(plain->state, 4);
}

TEST_F(BusOps, MoveShiftsTheOuterEndsAlongTheirRows) {
    Connection* c = routed_dbus();
    RouteLeg* upper = breakout_in_row(c, 11.5f);
    scmd_move_breakouts(c, scmd_breakout_group(c, upper, true), -3);
    for (RouteLeg* b : legs_of(c, true)) EXPECT_EQ(ring_first_as<RoutePoint>(b->points)->y, 69.5f);
    EXPECT_EQ(c->flags & 7, 2);
    EXPECT_EQ(scmd_breakout_at(c, 11.5, 69.5), upper);
    EXPECT_EQ(scmd_breakout_at(c, 11.5, 72.5), nullptr);
}

TEST_F(BusOps, UndoOneRemovesABusLineOnlyAndUndoAllLeavesTheBusUnrouted) {
    Connection* c = routed_dbus();
    const size_t lines = legs_of(c, false).size();
    // A point on a stub alone is no bus line.
    EXPECT_FALSE(scmd_remove_bus_line(c, 10.5, 66));
    EXPECT_TRUE(scmd_remove_bus_line(c, 10.5, 72.5));
    EXPECT_EQ(legs_of(c, false).size(), lines - 1);
    EXPECT_EQ(legs_of(c, true).size(), 2u);
    EXPECT_EQ(c->flags & 7, 2);
    scmd_undo_bus_routing(c);
    EXPECT_TRUE(ring_is_empty(c->legs));
    EXPECT_EQ(c->flags & 7, 1);
}

// A line drawn by hand on DBUS after its routing went: J1's member pins end at (10.5, 62) and
// (11.5, 62) and their wires leave toward larger columns.
TEST_F(BusOps, AHandDrawnLineGetsBreakoutsOnlyToTheMemberPinsItPassesOnTheirSide) {
    Connection* c = dbus_on_page();
    scmd_undo_bus_routing(c);
    auto add_line = [&](std::vector<std::pair<float, float>> at) {
        RingNode* points = ring_new();
        for (auto [row, column] : at) {
            RoutePoint* p = sdb_new_route_point(nullptr);
            p->x = row;
            p->y = column;
            ring_insert_before(p, points);
        }
        RouteLeg* leg = sdb_new_route_leg(points, 3, 1 | 16);
        ring_insert_before(leg, c->legs);
        return leg;
    };
    // Behind the pins (column 58.5): none.
    RouteLeg* behind = add_line({{9.5f, 58.5f}, {13.5f, 58.5f}});
    EXPECT_EQ(scmd_add_passing_breakouts(c, behind), 0);
    EXPECT_TRUE(legs_of(c, true).empty());
    sdb_free_route_leg(behind);
    // Along column 66.5 from row 11.5 up: it reaches pin 2's row only. Its end lies in that row
    // and the cell below (10, 66) is free, so the line is drawn on to 10.5 and the breakout
    // meets it there (slant 2).
    RouteLeg* line = add_line({{11.5f, 66.5f}, {14.5f, 66.5f}});
    EXPECT_EQ(sch_grid_cell(10, 66), SCH_CELL_FREE);
    EXPECT_EQ(scmd_add_passing_breakouts(c, line), 1);
    std::vector<RouteLeg*> b = legs_of(c, true);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->state, SCH_STUB_RIGHT_STATE);
    EXPECT_EQ(points_of(b[0]), (std::vector<std::pair<float, float>>{{11.5f, 66.5f}, {11.5f, 62}}));
    EXPECT_EQ(ring_first_as<RoutePoint>(b[0]->points)->pin, pin_of(comp("J1")->placements[0], 2));
    EXPECT_EQ(points_of(line), (std::vector<std::pair<float, float>>{{10.5f, 66.5f}, {11.5f, 66.5f}, {14.5f, 66.5f}}));
    // Now that the line reaches row 10.5, a second call gives pin 1 its breakout, and pin 2,
    // reached already, no second one.
    EXPECT_EQ(scmd_add_passing_breakouts(c, line), 1);
    b = legs_of(c, true);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(points_of(b[1]), (std::vector<std::pair<float, float>>{{10.5f, 66.5f}, {10.5f, 62}}));
    EXPECT_EQ(ring_first_as<RoutePoint>(b[1]->points)->pin, pin_of(comp("J1")->placements[0], 1));
}

// Breakouts fitted upper one first: J1's pin 2 (row 11.5) meets the line along column 66.5 at
// its end in row 10.5; pin 1 (row 10.5) finds the line ending in its own row, so the line is
// drawn on to row 9.5 (cell (9, 66) is free). The end in row 10.5 stays a vertex, so flipping
// pin 2's breakout afterwards still finds it and moves it two rows up to 12.5.
TEST_F(BusOps, FittingKeepsTheVertexAnEarlierBreakoutMeets) {
    Connection* c = dbus_on_page();
    scmd_undo_bus_routing(c);
    Placement* j1 = comp("J1")->placements[0];
    RouteLeg* upper = schtest::add_route_leg(c, SCH_STUB_RIGHT_STATE, 1, {11.5f, 66.5f, 11.5f, 62}, pin_of(j1, 2));
    RouteLeg* lower = schtest::add_route_leg(c, SCH_STUB_RIGHT_STATE, 1, {10.5f, 66.5f, 10.5f, 62}, pin_of(j1, 1));
    RouteLeg* line = schtest::add_route_leg(c, 0, 17, {10.5f, 66.5f, 11.5f, 66.5f}, nullptr);
    ASSERT_EQ(sch_grid_cell(9, 66), SCH_CELL_FREE);
    scmd_fit_breakout_slants(c);
    EXPECT_EQ(upper->state, SCH_STUB_RIGHT_STATE);
    EXPECT_EQ(lower->state, SCH_STUB_RIGHT_STATE);
    EXPECT_EQ(points_of(line), (std::vector<std::pair<float, float>>{{9.5f, 66.5f}, {10.5f, 66.5f}, {11.5f, 66.5f}}));
    ASSERT_EQ(scmd_flip_breakouts(c, {upper}), 1);
    EXPECT_EQ(points_of(line), (std::vector<std::pair<float, float>>{{9.5f, 66.5f}, {12.5f, 66.5f}, {11.5f, 66.5f}}));
}

TEST_F(BusOps, MakeRefusesBadNamesAndMakesNoBusWithoutMembers) {
    struct Case {
        const char* name;
        SchBusResult result;
        const char* message;
    };
    const Case cases[] = {
        {"GND", SCH_BUS_BAD_NAME, "Sorry, GND is not a valid bus name."},
        {"VCC", SCH_BUS_BAD_NAME, "Sorry, VCC is not a valid bus name."},
        {"CLK", SCH_BUS_EXISTS, "CLK already exists!"},   // the name of one existing signal
        {"D0", SCH_BUS_EXISTS, "D0 already exists!"},
    };
    const int signals = ring_count(root_->signals);
    for (const Case& k : cases) {
        Signal* bus = nullptr;
        EXPECT_EQ(scmd_make_bus(root_, {signal("IN"), signal("OUT")}, k.name, &bus), k.result) << k.name;
        EXPECT_EQ(last_line(), k.message) << k.name;
        EXPECT_EQ(bus, nullptr);
        EXPECT_EQ(ring_count(root_->signals), signals);
        EXPECT_EQ(signal("IN")->flags & 3, 0);
    }
    Signal* bus = nullptr;
    EXPECT_EQ(scmd_make_bus(root_, {}, "XBUS", &bus), SCH_BUS_NO_MEMBERS);
    EXPECT_EQ(signal("XBUS"), nullptr);
    EXPECT_EQ(ring_count(root_->signals), signals);
    // A member of another bus cannot join.
    EXPECT_EQ(scmd_make_bus(root_, {signal("D0")}, "XBUS", &bus), SCH_BUS_REFUSED);
    EXPECT_EQ(signal("XBUS"), nullptr);
    Signal* found = nullptr;
    EXPECT_EQ(scmd_check_bus_member(root_, "NOSUCH", &found), SCH_MEMBER_NOT_FOUND);
    EXPECT_EQ(last_line(), "NOSUCH not found. The rest of the line skipped");
    EXPECT_EQ(scmd_check_bus_member(root_, "D1", &found), SCH_MEMBER_IN_BUS);
    EXPECT_EQ(last_line(), "D1 is already part of a bus. The rest of the line skipped");
    EXPECT_EQ(scmd_check_bus_member(root_, "IN", &found), SCH_MEMBER_OK);
    EXPECT_EQ(found, signal("IN"));
}

TEST_F(BusOps, MakeTurnsTheNetsIntoMembersWithBitsAndBreakoutsToTheirPins) {
    Signal* in = signal("IN");
    Signal* out = signal("OUT");
    in->bit = 4;   // a net holding a bit already: the count goes on above it
    Signal* bus = nullptr;
    ASSERT_EQ(scmd_make_bus(root_, {in, out}, "ABUS", &bus), SCH_BUS_DONE);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->flags & 3, 1);
    EXPECT_EQ(in->flags & 3, 2);
    EXPECT_EQ(out->flags & 3, 2);
    EXPECT_EQ(in->bit, 5);
    EXPECT_EQ(out->bit, 6);
    // IN's two pins and OUT's three are the bus's; each on page 1 has one breakout.
    EXPECT_EQ(ring_count(bus->pins), 5);
    EXPECT_EQ(scmd_bus_members(bus), (std::vector<Signal*>{in, out}));
    Connection* c = sdb_signal_connection_on_page(bus, page1_, 0);
    ASSERT_NE(c, nullptr);
    std::vector<RouteLeg*> b = legs_of(c, true);
    EXPECT_EQ(b.size(), 5u);
    for (RouteLeg* leg : b) {
        // U1's OUT leaves to the right (state 5), the others to the left (state 4 with 0x20).
        const int shape = leg->state & ~0x2000;
        EXPECT_TRUE(shape == 0x464 || shape == 0x445) << std::hex << leg->state;
        EXPECT_NE(ring_first_as<RoutePoint>(leg->points)->pin, nullptr);
    }
    // The members' own wires are gone: they are drawn through the bus.
    for (Signal* m : {in, out}) {
        Connection* own = sdb_signal_connection_on_page(m, page1_, 0);
        EXPECT_TRUE(!own || ring_is_empty(own->legs));
    }
}

TEST_F(BusOps, UnmakeGivesTheMembersConnectionsOnEveryPageOfTheirPins) {
    Signal* clk = signal("CLK");
    Signal* in = signal("IN");
    Signal* bus = nullptr;
    ASSERT_EQ(scmd_make_bus(root_, {clk, in}, "CBUS", &bus), SCH_BUS_DONE);
    // On page 2 CLK is drawn through the bus alone.
    Connection* c2 = sdb_signal_connection_on_page(clk, page2_, 0);
    sdb_free_connection(c2);
    ASSERT_EQ(connections_on(clk, page2_), 0);
    ASSERT_NE(sdb_signal_connection_on_page(bus, page2_, 0), nullptr);
    scmd_unmake_bus(bus);
    EXPECT_EQ(bus, nullptr);
    EXPECT_EQ(signal("CBUS"), nullptr);
    for (Signal* m : {clk, in}) {
        EXPECT_EQ(m->flags & 3, 0);
        EXPECT_EQ(m->bit, 0);
        // Routed again on the current page.
        Connection* here = sdb_signal_connection_on_page(m, page1_, 0);
        ASSERT_NE(here, nullptr) << m->name;
        EXPECT_FALSE(ring_is_empty(here->legs)) << m->name;
    }
    // CLK's pin on page 2 has its connection again, to be routed when the page is drawn.
    Connection* there = sdb_signal_connection_on_page(clk, page2_, 0);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->flags & 7, 1);
    bool referenced = false;
    ring_for_each<ReferenceCell>(page2_->connections, [&](ReferenceCell* r) { referenced = referenced || r->target == there; });
    EXPECT_TRUE(referenced);
}

TEST_F(BusOps, BitNumbersAreSixteenBitWords) {
    struct Case {
        const char* text;
        bool ok;
        int bit;
    };
    const Case cases[] = {{"0", true, 0},        {"7", true, 7},       {"+5", true, 5},  {"32767", true, 32767},
                          {"32768", false, 0},  {"65536", false, 0},  {"-1", false, 0}, {"1x", false, 0},
                          {"", false, 0},       {"+", false, 0},      {"99999999", false, 0}};
    for (const Case& k : cases) {
        int bit = -99;
        EXPECT_EQ(scmd_parse_bit_number(k.text, &bit), k.ok) << k.text;
        EXPECT_EQ(bit, k.ok ? k.bit : -99) << k.text;
    }
}

std::vector<std::string> g_logged;
void log_capture(const char* message) { g_logged.push_back(message); }

TEST_F(BusOps, ShowConfigSortsByBitAndDropsSuperfluousPins) {
    Signal* dbus = signal("DBUS");
    signal("D0")->bit = 3;
    // A reference to a pin that belongs to no member: IC2's pin "3", which is CLK's.
    PinInstance* clock = pin_of(comp("IC2")->placements[0], -3);
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(clock->signal, signal("CLK"));
    ring_insert_before(sdb_new_ref_cell(clock), dbus->pins);
    g_logged.clear();
    elog_set_output_hook(log_capture);
    std::vector<Signal*> members = scmd_bus_configuration(dbus);
    elog_set_output_hook(nullptr);
    EXPECT_EQ(g_logged, (std::vector<std::string>{"\nTVK043 Superfluous bus connection to IC2, pin 3"}));
    EXPECT_EQ(members, (std::vector<Signal*>{signal("D1"), signal("D0")}));
    EXPECT_EQ(ring_count(dbus->pins), 2);
    EXPECT_FALSE(lists(dbus, clock));
    EXPECT_EQ(scmd_bus_config_entry(1, "D1"), "1  D1");
    EXPECT_EQ(scmd_bus_config_entry(123, "X"), "123X");
    EXPECT_EQ(scmd_bus_config_entry(32767, "D15"), "32767D15");
}

}  // namespace
