// The BUS commands run from scripts on the demo design: Make with typed members, FLIP-1 picked
// on the page, Manual drawing a bus line past the member pins, and Show config reached through
// a member.
//
// The demo's DBUS on page 1: J1's pins 1 (D0) and 2 (D1) end at (10.5, 62) and (11.5, 62) and
// leave toward larger columns; its bus line runs along column 64.5 from row 9.5 to 12.5. D0's
// second pin (IC1, not listed in the bus) has a stub of D0's own from (19, 22.5) to (19, 19.5).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "demo_ops.h"
#include "sch_support.h"
#include "graphics/gk.h"
#include "schematic/commands/busops.h"
#include "schematic/kernel/pinstubs.h"

namespace {


std::string pick_ndc(double x, double y) {
    return "pick " + std::to_string(std::lround(x * 1023.0)) + " " + std::to_string(std::lround(y * 767.0 / 0.75)) +
           "\n";
}

// Entry k of the Show config list of n entries (the bus name heading the members): rows of
// 0.03 hanging from 0.56, 20 characters wide, as list windows lay out their cells.
std::string config_entry(int n, int k) {
    const double box[4] = {0.30, 0.56 - std::min(n, 17) * 0.03, 0.54, 0.56};
    int rows = std::min(n, 17);
    double cw = (box[2] - box[0] - 0.01) / 20, rh = (box[3] - box[1] - 0.02) / rows;
    return pick_ndc(box[0] + (1.0 + 0.005 / cw) * cw, box[1] + (rows - 1 - k + 0.5 + 0.005 / rh) * rh);
}

const std::string kMenuPick = "pick 980 400\n";
const std::string kAnswerArea = pick_ndc(0.4, 0.62);

using Points = std::vector<std::pair<float, float>>;

Points points_of(const RouteLeg* leg) {
    Points out;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) { out.emplace_back(p->x, p->y); });
    return out;
}

class BusScript : public DemoOps {
protected:
    explicit BusScript(const std::string& script) : DemoOps(script) {}
    void SetUp() override {
        DemoOps::SetUp();
        schtest::set_menu_view();
        // The answer field, where a pick asks for a typed line.
        const float window[4] = {0, 1909.188f, 2700, 2045};
        const float viewport[4] = {0.0f, 0.59662f, 0.84375f, 0.63906f};
        gk_set_window(SCH_VIEW_ANSWER, window);
        gk_set_viewport(SCH_VIEW_ANSWER, viewport);
    }
    void run(int item) {
        menu_state().current_item = &sch_menu_items()[item];
        sch_menu_items()[item].handler();
    }
    Connection* dbus() { return sdb_signal_connection_on_page(signal("DBUS"), page1_, 0); }
    std::vector<RouteLeg*> legs(Connection* c, bool breakouts) {
        std::vector<RouteLeg*> out;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (scmd_is_breakout(leg) == breakouts) out.push_back(leg);
        });
        return out;
    }
    // True when one of the last dialogue lines reads the text.
    bool said(const std::string& text) { return schtest::dialogue_shows(text, 12); }
};

// Make with the members typed: an empty line makes no bus; "in nosuch out" keeps IN, read
// before the name that names no signal, and skips the rest of the line (OUT); the bus is
// named XBUS. IN's two pins (U1's "IN" and IC1's "1") are listed in it.
class MakeTyped : public BusScript {
protected:
    MakeTyped() : BusScript(kAnswerArea + "type \n" + kAnswerArea + "type in nosuch out\ntype XBUS\n" + kMenuPick) {}
};
TEST_F(MakeTyped, ANameOfNoSignalSkipsTheRestOfTheLine) {
    const int signals = ring_count(root_->signals);
    run(39);
    EXPECT_TRUE(said("No bus signals, no bus made."));
    EXPECT_TRUE(said("NOSUCH not found. The rest of the line skipped"));
    EXPECT_EQ(ring_count(root_->signals), signals + 1);
    Signal* bus = signal("XBUS");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->flags & 3, 1);
    EXPECT_EQ(signal("IN")->flags & 3, 2);
    EXPECT_EQ(signal("IN")->bit, 0);
    EXPECT_EQ(signal("OUT")->flags & 3, 0);
    EXPECT_EQ(scmd_bus_members(bus), (std::vector<Signal*>{signal("IN")}));
    EXPECT_EQ(ring_count(bus->pins), 2);
}

// DBUS routed anew (every breakout open): breakouts at rows 10.5 and 11.5 end on a new line
// along column 72.5 from row 9.5 to 11.5, slant 2 (worked out in busops_test.cpp). FLIP-1
// picked on the upper one's outer end: slant 0, and the line's point one row below it (10.5)
// moves two rows up to 12.5. A pick on empty page picks no breakout.
class FlipOne : public BusScript {
protected:
    FlipOne() : BusScript(schtest::demo_page_pick(11.5, 72.5) + schtest::demo_page_pick(30, 90) + kMenuPick) {}
};
TEST_F(FlipOne, APickedBreakoutIsFlipped) {
    Connection* c = dbus();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(scmd_autoroute_bus(c, SchBusPick{nullptr, 0, 0}));
    RouteLeg* line = nullptr;
    for (RouteLeg* leg : legs(c, false))
        if (ring_first_as<RoutePoint>(leg->points)->y == 72.5f) line = leg;
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(points_of(line), (Points{{9.5f, 72.5f}, {10.5f, 72.5f}, {11.5f, 72.5f}}));
    run(41);
    RouteLeg* upper = nullptr;
    RouteLeg* lower = nullptr;
    for (RouteLeg* b : legs(c, true)) (ring_first_as<RoutePoint>(b->points)->x == 11.5f ? upper : lower) = b;
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(upper->state, 0x0445);
    EXPECT_EQ(lower->state, 0x2445);
    EXPECT_EQ(points_of(line), (Points{{9.5f, 72.5f}, {12.5f, 72.5f}, {11.5f, 72.5f}}));
    EXPECT_EQ(c->flags & 7, 2);
    EXPECT_EQ(last_line(), "You did not pick any breakout.");
}

// Manual on DBUS after UNDO -all left it without legs: the bus is picked at J1's pin 1, the
// route digitised from (9.6, 66.7) to (13.4, 66.4), both put on their cells' centres: a line
// along column 66.5 from row 9.5 to 13.5. It passes both of J1's member pins on the side their
// wires leave to, so each gets a breakout (state 0x2445) from the line to its pin, meeting the
// line one row below its outer end: at the start (9.5) for pin 1, at a vertex put in at 10.5
// for pin 2.
class ManualRoute : public BusScript {
protected:
    ManualRoute()
        : BusScript(schtest::demo_page_pick(10.5, 62) + schtest::demo_page_pick(9.6, 66.7) +
                    schtest::demo_page_pick(13.4, 66.4) + kMenuPick + kMenuPick) {}
};
TEST_F(ManualRoute, TheNewBusLineGetsBreakoutsToTheMemberPinsItPasses) {
    Connection* c = dbus();
    ASSERT_NE(c, nullptr);
    scmd_undo_bus_routing(c);
    ASSERT_TRUE(ring_is_empty(c->legs));
    run(48);
    std::vector<RouteLeg*> lines = legs(c, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]->byte & 16);
    EXPECT_EQ(points_of(lines[0]), (Points{{9.5f, 66.5f}, {10.5f, 66.5f}, {13.5f, 66.5f}}));
    std::vector<RouteLeg*> b = legs(c, true);
    ASSERT_EQ(b.size(), 2u);
    std::sort(b.begin(), b.end(), [](RouteLeg* x, RouteLeg* y) {
        return ring_first_as<RoutePoint>(x->points)->x < ring_first_as<RoutePoint>(y->points)->x;
    });
    const PinInstance* pins[2] = {pin_of(comp("J1")->placements[0], 1), pin_of(comp("J1")->placements[0], 2)};
    for (int k = 0; k < 2; ++k) {
        const float row = 10.5f + k;
        EXPECT_EQ(b[k]->state, SCH_STUB_RIGHT_STATE) << row;
        EXPECT_EQ(points_of(b[k]), (Points{{row, 66.5f}, {row, 62}})) << row;
        EXPECT_EQ(ring_first_as<RoutePoint>(b[k]->points)->pin, pins[k]) << row;
    }
}

// Show config picked on D0's own stub: a member leads to its bus, whose list shows "DBUS", then
// "0  D0" and "1  D1". D0's entry is given 40000 (refused: bit numbers are 16-bit words), then
// 9; the list is left by a menu pick.
class ConfigFromMember : public BusScript {
protected:
    ConfigFromMember()
        : BusScript(schtest::demo_page_pick(19, 21) + config_entry(3, 1) + "type 40000\ntype 9\n" + kMenuPick) {}
};
TEST_F(ConfigFromMember, AMemberLeadsToItsBusAndAnEntryTakesANewBitNumber) {
    run(55);
    EXPECT_FALSE(said("Not a bus."));
    EXPECT_TRUE(said("Illegal value."));
    EXPECT_EQ(signal("D0")->bit, 9);
    EXPECT_EQ(signal("D1")->bit, 1);
}

// Show config on a net that is no bus, and on empty page.
class ConfigRefusals : public BusScript {
protected:
    ConfigRefusals() : BusScript(schtest::demo_page_pick(13.5, 28.5) + schtest::demo_page_pick(30, 90) + kMenuPick) {}
};
TEST_F(ConfigRefusals, ANetIsNotABusAndEmptyPageIsAMiss) {
    run(55);
    EXPECT_EQ(tw_line_text(1) ? std::string(tw_line_text(1)) : "", "Not a bus.");
    EXPECT_EQ(last_line(), "You missed!");
}

}  // namespace
