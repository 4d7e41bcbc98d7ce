// The bus operations on the demo design.
#include <gtest/gtest.h>

#include <cstdio>

#include "demo_ops.h"
#include "schematic/commands/busops.h"
#include "schematic/kernel/gridmap.h"

namespace {

void dump(Connection* c) {
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        std::printf("leg state %#x byte %d:", leg->state, leg->byte);
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) { std::printf(" (%g,%g)%s", p->x, p->y, p->pin ? "*" : ""); });
        std::printf("\n");
    });
}

class BusOps : public DemoOps {};

TEST_F(BusOps, Experiment) {
    Signal* bus = nullptr;
    ASSERT_EQ(scmd_make_bus(root_, {signal("IN"), signal("OUT")}, "ABUS", &bus), SCH_BUS_DONE);
    Connection* c = sdb_signal_connection_on_page(bus, page1_, 0);
    ASSERT_NE(c, nullptr);
    dump(c);
    std::printf("-- DBUS\n");
    Connection* d = sdb_signal_connection_on_page(signal("DBUS"), page1_, 0);
    dump(d);
    std::printf("-- DBUS autorouted\n");
    scmd_autoroute_bus(d, SchBusPick{nullptr, 0, 0});
    dump(d);
    for (int r = 14; r >= 7; --r) { for (int k = 55; k <= 70; ++k) std::printf("%x", sch_grid_cell(r, k)); std::printf("\n"); }
}

}  // namespace
