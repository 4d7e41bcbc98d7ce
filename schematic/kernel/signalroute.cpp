// Keeping signals routed on the current page: update, re-route, and the bus lines through the
// breakouts of a bus.
#include "schematic/kernel/signalroute.h"

#include <vector>

#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/router.h"

namespace {

constexpr int kBreakoutLeft = 4;
constexpr int kBreakoutRight = 5;

bool is_bus(const Signal* s) { return (s->flags & 3) == 1; }
bool is_member(const Signal* s) { return (s->flags & 3) == 2; }
int leg_kind(const RouteLeg* leg) { return leg->state & 7; }
bool is_breakout(const RouteLeg* leg) { return leg_kind(leg) == kBreakoutLeft || leg_kind(leg) == kBreakoutRight; }

bool pins_on_page(const Signal* s, const Page* page) {
    bool any = false;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        any = any || (pin && pin->placement && pin->placement->page == page);
    });
    return any;
}

void free_leg(RouteLeg* leg) {
    ring_for_each<RoutePoint>(leg->points, [](RoutePoint* p) {
        ring_unlink(p);
        mem_delete(p);
    });
    mem_dispose(leg->points);
    ring_unlink(leg);
    mem_delete(leg);
}

void free_reference_lists() {
    sch_free_reference_texts(sdb_state().reference_texts1);
    sch_free_reference_texts(sdb_state().reference_texts2);
}

// The bus lines of a bus connection: its plain legs are dropped and new ones routed through
// the outer ends of its breakouts, each moved onto the stub column (a stub toward smaller
// columns ends half a column inside it, one toward larger columns a column and a half beyond).
void route_bus_lines(Connection* c) {
    RingNode* list = sdb_state().route_scratch1;
    sch_clear_route_points();
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (!is_breakout(leg)) {
            free_leg(leg);
            return;
        }
        RoutePoint* outer = ring_first_as<RoutePoint>(leg->points);
        if (!outer) return;
        RoutePoint* p = sdb_new_route_point(nullptr);
        if (!p) return;
        p->x = outer->x;
        p->y = outer->y + (leg_kind(leg) == kBreakoutLeft ? 0.5f : -1.5f);
        ring_insert_before(p, list);
    });
    sch_sort_route_points(list);
    sch_make_page_references(c, c->page);
    sch_route_connection(c);
    sch_clear_route_points();
    free_reference_lists();
}

}  // namespace

int sch_autoroute_connection(Connection* c) {
    if (!c || !c->signal || !sch_grid().words) return 0;
    if (is_bus(c->signal)) {
        route_bus_lines(c);
        return 1;
    }
    sch_collect_route_points(c);
    sch_make_page_references(c, c->page);
    sch_route_connection(c);
    sch_clear_route_points();
    free_reference_lists();
    return 1;
}

void sch_update_signal(Signal* s, bool redraw) {
    Page* page = sdb_state().current_page;
    if (!s || !page) return;
    Connection* c = sdb_signal_connection_on_page(s, page, 0);
    if (!pins_on_page(s, page)) {
        if (c) sdb_free_connection(c);
        return;
    }
    if (!c) c = sdb_signal_connection_on_page(s, page, 0x11);
    if (!c) return;   // no memory for it
    int state = c->flags & SCH_ROUTE_STATE_MASK;
    if ((state == 0 || state == SCH_ROUTE_UNROUTED) && sch_routing_mode() == SCH_ROUTING_AUTOMATIC &&
        sch_grid().words) {
        if (is_member(s)) {
            // A bus member is drawn through its bus: its pins that no breakout reaches get
            // stubs, and it has no wires.
            if (state == 0) {
                if (!ring_is_empty(c->legs)) sch_mark_connection_in_grid(c, 1);
                sdb_unroute_connection(c);
            }
            if (ring_is_empty(c->legs) && sch_route_hooks().route_unreached_pins)
                sch_route_hooks().route_unreached_pins(c);
            c->flags = static_cast<uint8_t>(c->flags & ~SCH_ROUTE_STATE_MASK);
            if (redraw) sch_redraw_signal(s);
            return;
        }
        if (is_bus(s)) {
            // The bus keeps its breakouts; the pins none reaches get theirs first.
            if (ring_is_empty(c->legs) && sch_route_hooks().route_unreached_pins)
                sch_route_hooks().route_unreached_pins(c);
            if (state == 0) sch_mark_connection_in_grid(c, 1);
            sch_clear_segment(c->segment);
        } else {
            if (state == 0 && !ring_is_empty(c->legs)) sch_mark_connection_in_grid(c, 1);
            sdb_unroute_connection(c);
        }
        sch_autoroute_connection(c);
    }
    if (redraw) sch_redraw_signal(s);
}

void sch_update_signal_list(RingNode*& list, bool redraw) {
    if (!list) return;
    ring_for_each<ReferenceCell>(list, [&](ReferenceCell* r) { sch_update_signal(static_cast<Signal*>(r->target), redraw); });
    sdb_free_ref_list(list);
}

void sch_reroute_signals(RingNode* signals) {
    Page* page = sdb_state().current_page;
    if (!signals || !page) return;
    ring_for_each<ReferenceCell>(signals, [&](ReferenceCell* r) {
        auto* s = static_cast<Signal*>(r->target);
        Connection* c = s ? sdb_signal_connection_on_page(s, page, 0) : nullptr;
        if (!c) return;
        int state = c->flags & SCH_ROUTE_STATE_MASK;
        if (state != 0 && state != SCH_ROUTE_UNROUTED) return;
        if (is_bus(s)) {
            // The breakouts stay; the bus lines are routed anew.
            ring_for_each<RouteLeg>(c->legs, [](RouteLeg* leg) {
                if (!is_breakout(leg)) free_leg(leg);
            });
            sch_clear_segment(c->segment);
            c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | SCH_ROUTE_UNROUTED);
        } else {
            sdb_unroute_connection(c);
        }
    });
    sch_clear_routing_grid();
    sch_build_routing_grid();
    ring_for_each<ReferenceCell>(signals, [](ReferenceCell* r) { sch_update_signal(static_cast<Signal*>(r->target), true); });
}

void sch_install_route_hooks(void (*route_unreached_pins)(Connection* connection)) {
    SchRouteHooks& h = sch_route_hooks();
    h.route_unreached_pins = route_unreached_pins;
    h.update_signal = [](Signal* s, int redraw) { sch_update_signal(s, redraw != 0); };
    h.reroute_signals = sch_reroute_signals;
}
