// The routing the program's hooks give the drawing, on the demo design: connections saved
// unrouted are routed when their page is shown (wires for nets, stubs for bus members that no
// breakout reaches, symbols for supply nets), and signals are updated and re-routed after the
// routing mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/mem.h"
#include "dialogue_support.h"
#include "design_fixture.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netfiles.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/pinstubs.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/signalroute.h"
#include "schematic/library/backanno.h"
#include "schematic/kernel/status.h"

namespace {

PinInstance* pin_of(Placement* p, int number) {
    for (PinInstance* i : p->pins)
        if (i && i->def && i->def->number == number) return i;
    return nullptr;
}

bool at_pin_end(const RoutePoint* p, const PinInstance* pin) {
    double row, column;
    return sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y) &&
           sch_point_distance_squared(p->x, p->y, row, column, 0.5) < 0.01;
}

class RoutedDemo : public ::testing::Test {
protected:
    explicit RoutedDemo(const std::string& script = "") : screen_(script) {}
    void SetUp() override { open(SCH_GRID_UPDATE_CHANGED); }
    // The demo design fetched and its page shown, the routing map kept up to date as given.
    void open(SchGridUpdate update) {
        sch_program_reset();
        sch_status_reset();
        sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
        scmd_install_route_hooks();
        ASSERT_TRUE(schtest::write_demo_design());
        ASSERT_TRUE(schtest::open_design_session());
        sch_grid_set_update(update);
        // Nothing an earlier session left untold counts here.
        sch_grid_take_untold_changes();
        ASSERT_EQ(sch_fetch_design("DEMO"), SCH_FETCH_DONE);
        root_ = sdb_state().root_level;
        page_ = sdb_state().current_page;
        sch_show_page(page_);
    }
    void TearDown() override {
        sch_route_hooks() = SchRouteHooks{};
        sch_page_view_reset();
        schtest::close_design_session();
        sch_program_reset();
    }
    Connection* on_page(const char* name) { return sdb_signal_connection_on_page(sdb_find_signal(root_, name), page_, 0); }
    Placement* part(const char* identity, int n = 0) { return sdb_find_component(root_, identity)->placements[n]; }

    // Every cell between two cell centres of a leg along a row or a column is marked.
    static void expect_marked(const RouteLeg* leg) {
        const RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            auto centre = [](const RoutePoint* q) {
                return std::fabs(q->x - std::floor(q->x) - 0.5) < 1e-6 && std::fabs(q->y - std::floor(q->y) - 0.5) < 1e-6;
            };
            if (prev && centre(prev) && centre(p) && (prev->x == p->x || prev->y == p->y)) {
                int r0 = static_cast<int>(prev->x), c0 = static_cast<int>(prev->y);
                int r1 = static_cast<int>(p->x), c1 = static_cast<int>(p->y);
                for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
                    for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
                        EXPECT_NE(sch_grid_cell(r, c), SCH_CELL_FREE) << r << "," << c;
            }
            prev = p;
        });
    }

    dlgtest::Display screen_;
    Level* root_ = nullptr;
    Page* page_ = nullptr;
};

TEST_F(RoutedDemo, ConnectionsSavedUnroutedAreRoutedWhenThePageIsShown) {
    // IN joins U1's pin IN and IC1/1's pin A with wires that start and end at the two pins.
    Connection* in = on_page("IN");
    EXPECT_EQ(in->flags & 7, 0);
    ASSERT_FALSE(ring_is_empty(in->legs));
    PinInstance* a = pin_of(part("IC1"), -1);
    PinInstance* u = pin_of(part("U1"), -1);
    int at_pins = 0;
    ring_for_each<RouteLeg>(in->legs, [&](RouteLeg* leg) {
        EXPECT_NE(leg->byte & 15, SCH_LEG_DOTTED);
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (p->pin) at_pins += at_pin_end(p, p->pin) && (p->pin == a || p->pin == u);
        });
        expect_marked(leg);
    });
    EXPECT_EQ(at_pins, 2);
    // D0 and D1 are members of DBUS, whose breakouts reach J1's pins 1 and 2: their other pins
    // on IC1/2 get stubs and no wires.
    for (auto [name, number] : {std::pair<const char*, int>{"D0", -4}, {"D1", -5}}) {
        Connection* c = on_page(name);
        EXPECT_EQ(c->flags & 7, 0) << name;
        ASSERT_EQ(ring_count(c->legs), 1) << name;
        RouteLeg* stub = ring_first_as<RouteLeg>(c->legs);
        EXPECT_TRUE(stub->state == SCH_STUB_LEFT_STATE || stub->state == SCH_STUB_RIGHT_STATE) << name;
        EXPECT_EQ(ring_first_as<RoutePoint>(stub->points)->pin, pin_of(part("IC1", 1), number)) << name;
        EXPECT_TRUE(at_pin_end(ring_last_as<RoutePoint>(stub->points), pin_of(part("IC1", 1), number))) << name;
    }
    // The routed connections are drawn.
    EXPECT_NE(in->segment, 0);
}

TEST_F(RoutedDemo, ANetIsLeftToItsWiresAndABusGetsStubsForThePinsNoBreakoutReaches) {
    // No stub for a net.
    Connection* out = on_page("OUT");
    int legs = ring_count(out->legs);
    scmd_route_unreached_pins(out);
    EXPECT_EQ(ring_count(out->legs), legs);
    // DBUS reaches J1's pins 1 and 2; IC1/2's pin A listed with the bus gets a stub.
    Signal* dbus = sdb_find_signal(root_, "DBUS");
    Connection* bus = on_page("DBUS");
    legs = ring_count(bus->legs);
    scmd_route_unreached_pins(bus);
    EXPECT_EQ(ring_count(bus->legs), legs);
    PinInstance* a = pin_of(part("IC1", 1), -4);
    sdb_connect_pin(dbus, a);
    scmd_route_unreached_pins(bus);
    ASSERT_EQ(ring_count(bus->legs), legs + 1);
    EXPECT_EQ(ring_last_as<RoutePoint>(ring_last_as<RouteLeg>(bus->legs)->points)->x, 19.0f);
    EXPECT_EQ(ring_first_as<RoutePoint>(ring_last_as<RouteLeg>(bus->legs)->points)->pin, a);
}

TEST_F(RoutedDemo, UpdatesRouteAgainInAutomaticModeOnly) {
    Signal* s = sdb_find_signal(root_, "OUT");
    Connection* out = on_page("OUT");
    // The saved route (one leg of six points) is replaced by the router's.
    ASSERT_EQ(ring_count(ring_first_as<RouteLeg>(out->legs)->points), 6);
    sch_update_signal(s, true);
    EXPECT_EQ(out->flags & 7, 0);
    ASSERT_FALSE(ring_is_empty(out->legs));
    // The route reaches the pins: every point that names a pin lies on that pin's end (R1's
    // pins 1 and -1, one pad, lie on one spot).
    int at_pins = 0;
    ring_for_each<RouteLeg>(out->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (!p->pin) return;
            EXPECT_TRUE(at_pin_end(p, p->pin));
            at_pins += 1;
        });
    });
    EXPECT_GE(at_pins, 2);
    // In MANUAL mode an unrouted connection stays so.
    sdb_unroute_connection(out);
    sch_set_routing_mode(SCH_ROUTING_MANUAL);
    sch_update_signal(s, true);
    EXPECT_EQ(out->flags & 7, 1);
    EXPECT_TRUE(ring_is_empty(out->legs));
    // A manually routed connection keeps its route.
    sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
    Connection* clk = on_page("CLK");
    clk->flags = static_cast<uint8_t>((clk->flags & ~7) | 3);
    int clk_legs = ring_count(clk->legs);
    sch_update_signal(sdb_find_signal(root_, "CLK"), true);
    EXPECT_EQ(ring_count(clk->legs), clk_legs);
    EXPECT_EQ(clk->flags & 7, 3);
    // Re-routing the list routes OUT again.
    RingNode* list = ring_new();
    ring_insert_before(sdb_new_ref_cell(s), list);
    sch_reroute_signals(list);
    EXPECT_EQ(out->flags & 7, 0);
    EXPECT_FALSE(ring_is_empty(out->legs));
    ring_for_each<RouteLeg>(out->legs, [](RouteLeg* leg) { expect_marked(leg); });
    sdb_free_ref_list(list);
    // A signal whose pins left the page loses its connection there.
    Signal* in = sdb_find_signal(root_, "IN");
    ring_for_each<ReferenceCell>(in->pins, [](ReferenceCell* r) {
        ring_unlink(r);
        mem_delete(r);
    });
    sch_update_signal(in, false);
    EXPECT_EQ(sdb_signal_connection_on_page(in, page_, 0), nullptr);
}

TEST_F(RoutedDemo, ReRouteAllRoutesEveryNetOfThePageToItsPinsAgain) {
    // IN (U1's IN to IC1/1's input 1) and OUT (U1's OUT to R1's two pin ends on one spot) are
    // routed anew with wires only: no dotted leg, every pin point on its pin's end, both ends
    // reached, and the cells of each line marked. IN is routed first and its identity is
    // written right of U1, where OUT's pin end (51, 54) must stay open for OUT's wire.
    PinInstance* a = pin_of(part("IC1"), -1);
    PinInstance* u_in = pin_of(part("U1"), -1);
    PinInstance* u_out = pin_of(part("U1"), 1);
    PinInstance* r1 = pin_of(part("R1"), 1);
    PinInstance* r1_other = pin_of(part("R1"), -1);
    Connection* bus = on_page("DBUS");
    int breakouts = 0;
    ring_for_each<RouteLeg>(bus->legs, [&](RouteLeg* leg) { breakouts += (leg->state & 7) == 4 || (leg->state & 7) == 5; });
    ASSERT_GT(breakouts, 0);
    scmd_reroute_page(true);
    for (const char* name : {"IN", "OUT"}) {
        Connection* c = on_page(name);
        EXPECT_EQ(c->flags & 7, 0) << name;
        ASSERT_FALSE(ring_is_empty(c->legs)) << name;
        std::vector<const PinInstance*> reached;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            EXPECT_NE(leg->byte & 15, SCH_LEG_DOTTED) << name;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                if (!p->pin) return;
                EXPECT_TRUE(at_pin_end(p, p->pin)) << name;
                reached.push_back(p->pin);
            });
            expect_marked(leg);
        });
        auto has = [&](const PinInstance* pin) { return std::find(reached.begin(), reached.end(), pin) != reached.end(); };
        if (std::string(name) == "IN") {
            EXPECT_TRUE(has(a));
            EXPECT_TRUE(has(u_in));
        } else {
            EXPECT_TRUE(has(u_out));
            EXPECT_TRUE(has(r1) || has(r1_other));
        }
    }
    // DBUS keeps its breakouts and gets bus lines through them; its members D0 and D1 are
    // drawn through it, with stubs at most and no wires.
    int kept = 0, lines = 0;
    ring_for_each<RouteLeg>(bus->legs, [&](RouteLeg* leg) {
        const int kind = leg->state & 7;
        (kind == 4 || kind == 5 ? kept : lines) += 1;
    });
    EXPECT_EQ(kept, breakouts);
    EXPECT_GT(lines, 0);
    EXPECT_EQ(bus->flags & 7, 0);
    for (const char* name : {"D0", "D1"}) {
        Connection* c = on_page(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->flags & 7, 0) << name;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            EXPECT_TRUE((leg->state & 7) == 4 || (leg->state & 7) == 5) << name;
        });
    }
}

}  // namespace

namespace {

// The map's cells, and every route of the page: signal, state, legs and their points.
std::vector<uint16_t> map_cells() {
    const RoutingGrid& g = sch_grid();
    return g.words ? std::vector<uint16_t>(g.words, g.words + g.last_word + 1) : std::vector<uint16_t>{};
}

std::string page_routes(const Page* page) {
    std::string s;
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* r) {
        auto* c = static_cast<Connection*>(r->target);
        s += (c->signal ? c->signal->name : "?") + " " + std::to_string(c->flags & 7) + ":";
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            s += " [" + std::to_string(leg->state);
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                s += " " + std::to_string(p->x) + "," + std::to_string(p->y);
            });
            s += "]";
        });
        s += "\n";
    });
    return s;
}

}  // namespace

// What a run of commands leaves, with the map built whole at every update and with it brought
// up to date from what the database told of: the same map after each command and the same
// routes, and (checked) nothing left untold.
TEST_F(RoutedDemo, EraseAndReRouteAllLeaveTheMapsAndRoutesOfAMapBuiltWholeEveryTime) {
    auto run = [&](SchGridUpdate update) {
        TearDown();
        open(update);
        std::vector<std::vector<uint16_t>> maps;
        // The page shown: D0 and D1 got stubs at IC1/2 since the map was built.
        scmd_erase_placement(part("R1"));
        maps.push_back(map_cells());
        EXPECT_EQ(sch_grid_take_untold_changes(), "") << "after Erase";
        // DBUS loses its bus lines (its breakouts stay) before the page is routed again.
        scmd_reroute_page(true);
        maps.push_back(map_cells());
        EXPECT_EQ(sch_grid_take_untold_changes(), "") << "after re-routing all";
        return std::pair{maps, page_routes(page_)};
    };
    const auto whole = run(SCH_GRID_UPDATE_WHOLE);
    EXPECT_NE(whole.second.find("DBUS 0:"), std::string::npos);
    const auto changed = run(SCH_GRID_UPDATE_CHECKED);
    ASSERT_EQ(changed.first.size(), 2u);
    EXPECT_TRUE(changed.first[0] == whole.first[0]) << "the map after Erase";
    EXPECT_TRUE(changed.first[1] == whole.first[1]) << "the map after re-routing all";
    EXPECT_EQ(changed.second, whole.second);
}

// A part whose pins a bus lists (J1, whose pins 1 and 2 DBUS lists for its members D0 and D1)
// moved on its page or redefined: the bus's connection ends at those pins, so the routing map
// brought up to date must hear of it as changed, as it hears of the members' own nets.
TEST_F(RoutedDemo, MovingOrRedefiningAPartABusListsTellsTheBusConnectionChanged) {
    struct Case {
        const char* name;
        bool (*change)(Component* j1, Page* page);
    };
    const Case cases[] = {
        {"move on the page", [](Component* j1, Page* page) { return scmd_move_part(j1->placements[0], page, 10, 90); }},
        {"redefine",
         [](Component* j1, Page*) {
             return scmd_redefine_component(j1, sdb_find_component_type("RESISTOR")) != nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        open(SCH_GRID_UPDATE_CHECKED);
        ASSERT_NE(on_page("DBUS"), nullptr);
        EXPECT_EQ(sch_grid_take_untold_changes(), "") << "after the page was shown";
        ASSERT_TRUE(c.change(sdb_find_component(root_, "J1"), page_));
        sch_refresh_routing_grid();
        EXPECT_EQ(sch_grid_take_untold_changes(), "");
    }
}

// Back annotation's pin swaps on J1, whose pins 1 and 2 DBUS lists: pin 1 with the free pin 3
// (the bus's breakout at pin 1 goes and its list names pin 3) and pin 1 with pin 2 (the two
// breakouts and list entries change places). In MANUAL routing nothing is routed again, so the
// map kept from the page's build is brought up to date only from what the swap told of.
TEST_F(RoutedDemo, APinSwapOnABusTellsTheMapOfTheBusListAndBreakouts) {
    struct Case {
        const char* name;
        int with;   // J1's pin swapped with pin 1
    };
    const Case cases[] = {{"pin 1 with the free pin 3", 3}, {"pin 1 with pin 2", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        open(SCH_GRID_UPDATE_CHECKED);
        sch_set_routing_mode(SCH_ROUTING_MANUAL);
        EXPECT_EQ(sch_grid_take_untold_changes(), "") << "after the page was shown";
        Placement* j1 = part("J1");
        const PinInstance* one = pin_of(j1, 1);
        const PinInstance* other = pin_of(j1, c.with);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(other, nullptr);
        const NetBackAnnotation done = net_apply_back_annotation(
            irp_parse(".SWA_PIN J1\n " + one->def->texts[0] + " " + other->def->texts[0] + "\n"), "demo.irp");
        ASSERT_EQ(done.swapped, 1);
        ASSERT_EQ(other->signal, sdb_find_signal(root_, "D0"));
        sch_refresh_routing_grid();
        EXPECT_EQ(sch_grid_take_untold_changes(), "");
    }
}

// IC1/2 moved on its page: its pins 4 (D0) and 5 (D1), which no bus lists, had stubs of their
// members' own. The stubs must follow the pins to their new ends, not hang where they were.
TEST_F(RoutedDemo, AMovedPartTakesTheStubsOfMembersNoBusListsAlong) {
    Placement* gate = part("IC1", 1);
    ASSERT_TRUE(scmd_move_part(gate, page_, 30, 20));
    for (auto [name, number] : {std::pair<const char*, int>{"D0", -4}, {"D1", -5}}) {
        SCOPED_TRACE(name);
        const PinInstance* pin = pin_of(gate, number);
        Connection* c = on_page(name);
        ASSERT_NE(c, nullptr);
        // A stub runs from its outer point, which names the pin, to the pin's end.
        int at_pin = 0, elsewhere = 0;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (ring_first_as<RoutePoint>(leg->points)->pin != pin) return;
            if (at_pin_end(ring_last_as<RoutePoint>(leg->points), pin)) ++at_pin;
            else ++elsewhere;
        });
        EXPECT_EQ(at_pin, 1);
        EXPECT_EQ(elsewhere, 0);
    }
}
