// The routing that the BUS commands own and the drawing calls: stubs for the pins of a bus,
// or of a bus member, that no breakout reaches yet; and the route hooks of the drawing.
#include "schematic/commands/commands.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pinstubs.h"
#include "schematic/kernel/signalroute.h"

namespace {

bool is_breakout(const RouteLeg* leg) { return (leg->state & 7) == 4 || (leg->state & 7) == 5; }

// True when a point of a breakout of a bus connection on the current page coincides with the
// pin's connection end.
bool reached_by_a_bus(const Page* page, const PinInstance* pin) {
    double row, column;
    if (!sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y)) return false;
    bool hit = false;
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* r) {
        auto* c = static_cast<Connection*>(r->target);
        if (hit || !c || !c->signal || (c->signal->flags & 3) != 1) return;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (hit || !is_breakout(leg)) return;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                hit = hit || sch_point_distance_squared(p->x, p->y, row, column, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE;
            });
        });
    });
    return hit;
}

}  // namespace

void scmd_route_unreached_pins(Connection* c) {
    // A net's pins are reached by its wires; a bus and its members reach theirs by stubs.
    if (!c || !c->signal || (c->signal->flags & 3) == 0) return;
    Page* page = sdb_state().current_page;
    if (!page || c->page != page) return;
    RingNode* pins = ring_new();
    if (!pins) return;
    ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (pin && pin->placement && pin->placement->page == page && !reached_by_a_bus(page, pin))
            ring_insert_before(sdb_new_ref_cell(pin), pins);
    });
    sch_autoroute_pins(pins, c, false);
    sdb_free_ref_list(pins);
}

void scmd_install_route_hooks() { sch_install_route_hooks(scmd_route_unreached_pins); }
