// Bus operations under the BUS commands: make and undo a bus, breakouts, bus lines and the
// bus configuration.
#include "schematic/commands/busops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_set>

#include "base/mem.h"
#include "schematic/commands/netops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pinstubs.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/signalroute.h"

namespace {

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

Page* current_page() { return sdb_state().current_page; }

void rebuild_grid() {
    sch_clear_routing_grid();
    sch_build_routing_grid();
}

bool named_pin(const PinInstance* pin) {
    return pin && pin->def && !pin->def->texts[0].empty() && pin->def->texts[0] != "#";
}

bool on_level(const Level* level, const Signal* s) {
    bool found = false;
    if (level) ring_for_each<Signal>(level->signals, [&](Signal* q) { found = found || q == s; });
    return found;
}

void set_state(Connection* c, int state) {
    c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | state);
}

// The page's reference to the connection goes first in its ring, so that the bus is drawn (and
// its breakouts made) before its members, which then find their pins reached.
void draw_first(Page* page, Connection* c) {
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* r) {
        if (r->target != c) return;
        ring_insert_after(r, page->connections);
        sdb_page_connection_moved_first(c);
    });
    // The page's connections in another order: what is kept of the page is made anew.
    sdb_note_change(SDB_PAGE_CHANGED, nullptr, page);
}

// The bus redrawn after its legs changed by hand: kept as it is (state 2), the map rebuilt.
void settle(Connection* c) {
    set_state(c, 2);
    rebuild_grid();
    sch_draw_connection(c);
    sch_mark_modified();
}

bool near_segments(const RouteLeg* leg, double row, double column) {
    const RoutePoint* prev = nullptr;
    bool hit = false;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
        if (prev && sch_point_segment_distance(row, column, prev->x, prev->y, p->x, p->y, SCH_ROUTE_TOLERANCE) <
                        SCH_ROUTE_TOLERANCE)
            hit = true;
        if (sch_point_distance_squared(row, column, p->x, p->y, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE) hit = true;
        prev = p;
    });
    return hit;
}

// True when a bus line of the connection passes within the route tolerance of the point.
bool meets_bus_line(const Connection* c, double row, double column) {
    bool hit = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        hit = hit || (!scmd_is_breakout(leg) && near_segments(leg, row, column));
    });
    return hit;
}

RoutePoint* outer_end(const RouteLeg* leg) { return ring_first_as<RoutePoint>(leg->points); }

// The nearest point of the bus lines to (row, column): on a line, the foot of the
// perpendicular clamped to its ends.
bool nearest_bus_point(const Connection* c, double row, double column, double* out_row, double* out_column) {
    double best = SCH_FAR;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (scmd_is_breakout(leg)) return;
        const RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            double r = p->x, k = p->y;
            if (prev) {
                double dr = p->x - prev->x, dk = p->y - prev->y, length = dr * dr + dk * dk;
                double t = length > 0 ? ((row - prev->x) * dr + (column - prev->y) * dk) / length : 0;
                t = std::clamp(t, 0.0, 1.0);
                r = prev->x + t * dr;
                k = prev->y + t * dk;
            }
            double d = (r - row) * (r - row) + (k - column) * (k - column);
            if (d < best) {
                best = d;
                *out_row = r;
                *out_column = k;
            }
            prev = p;
        });
    });
    return best < SCH_FAR;
}

RoutePoint* new_point(double row, double column) {
    RoutePoint* p = sdb_new_route_point(nullptr);
    if (p) {
        p->x = static_cast<float>(row);
        p->y = static_cast<float>(column);
    }
    return p;
}

// Fits one breakout's slant to the bus lines of its connection (scmd_fit_breakout_slants).
void fit_slant(Connection* c, RouteLeg* b) {
    auto same = [](double x, double y) { return std::fabs(x - y) < 0.01; };
    RoutePoint* outer = outer_end(b);
    if (!scmd_is_breakout(b) || !outer) return;
    const double r = outer->x;
    // The bus line along a column within a column and a half of the end, through its row.
    RouteLeg* line = nullptr;
    RoutePoint *from = nullptr, *to = nullptr;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (line || scmd_is_breakout(leg)) return;
        RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (!line && prev && same(prev->y, p->y) && p != prev && std::fabs(p->y - outer->y) <= 1.5 &&
                std::min(prev->x, p->x) <= r + 0.01 && std::max(prev->x, p->x) >= r - 0.01) {
                line = leg;
                from = prev;
                to = p;
            }
            prev = p;
        });
    });
    if (!line) return;
    const double k = from->y;
    auto covers = [&](double row) {
        return std::min(from->x, to->x) <= row + 0.01 && std::max(from->x, to->x) >= row - 0.01;
    };
    auto vertex_at = [&](double row) {
        bool found = false;
        ring_for_each<RoutePoint>(line->points, [&](RoutePoint* p) { found = found || (same(p->x, row) && same(p->y, k)); });
        if (found) return;
        // Inserted between the two points of the line that it lies between.
        RoutePoint* after = from->x <= to->x ? from : to;
        RoutePoint* before = after == from ? to : from;
        if (RoutePoint* p = new_point(row, k)) ring_insert_after(p, ring_first(after) == before ? after : before);
    };
    // A line that ends in the breakout's row is drawn on a row further down when it can; its
    // old end stays a vertex, which another breakout may meet.
    RoutePoint* low = from->x <= to->x ? from : to;
    const bool first = low == ring_first_as<RoutePoint>(line->points);
    const bool end = first || low == ring_last_as<RoutePoint>(line->points);
    int s = -1;
    if (covers(r - 1)) {
        vertex_at(r - 1);
        s = 2;
    } else if (end && same(low->x, r) && sch_grid_cell(sch_grid_unit(r - 1), sch_grid_unit(k)) == SCH_CELL_FREE) {
        if (RoutePoint* p = new_point(r - 1, k)) {
            if (first) ring_insert_before(p, low);
            else ring_insert_after(p, low);
            s = 2;
        }
    } else if (covers(r + 1)) {
        vertex_at(r + 1);
        s = 0;
    }
    if (s < 0) return;
    outer->y = static_cast<float>(k);
    b->state = static_cast<int16_t>(s == 2 ? (b->state | SCH_BREAKOUT_SLANT) : (b->state & ~SCH_BREAKOUT_SLANT));
}

}  // namespace

bool scmd_is_bus(const Signal* s) { return s && (s->flags & 3) == 1; }
bool scmd_is_bus_member(const Signal* s) { return s && (s->flags & 3) == 2; }
bool scmd_is_breakout(const RouteLeg* leg) { return leg && ((leg->state & 7) == 4 || (leg->state & 7) == 5); }
int scmd_breakout_slant(const RouteLeg* leg) { return leg && (leg->state & SCH_BREAKOUT_SLANT) ? 2 : 0; }

SchBusMember scmd_check_bus_member(Level* level, const std::string& name, Signal** signal) {
    if (signal) *signal = nullptr;
    Signal* s = level ? sdb_find_signal(level, name) : nullptr;
    if (!s) {
        show("\n" + name + " not found. The rest of the line skipped");
        return SCH_MEMBER_NOT_FOUND;
    }
    if ((s->flags & 3) != 0) {
        show("\n" + name + " is already part of a bus. The rest of the line skipped");
        return SCH_MEMBER_IN_BUS;
    }
    if (signal) *signal = s;
    return SCH_MEMBER_OK;
}

SchBusResult scmd_check_bus_name(Level* level, const std::string& name) {
    int named = 0;
    if (level) ring_for_each<Signal>(level->signals, [&](Signal* s) { named += s->name == name; });
    if (named > 1) {
        show("\nAmbiguous identity.");
        return SCH_BUS_AMBIGUOUS;
    }
    if (scmd_is_supply_name(name)) {
        show("\nSorry, " + name + " is not a valid bus name.");
        return SCH_BUS_BAD_NAME;
    }
    // Two signals of one name would be one net to the reader of the saved design.
    if (named == 1) {
        show("\n" + name + " already exists!");
        return SCH_BUS_EXISTS;
    }
    return sdb_check_name(name) ? SCH_BUS_DONE : SCH_BUS_REFUSED;
}

SchBusResult scmd_make_bus(Level* level, const std::vector<Signal*>& members, const std::string& name,
                           Signal** out) {
    if (out) *out = nullptr;
    if (!level || members.empty()) return SCH_BUS_NO_MEMBERS;
    std::unordered_set<const Signal*> seen;
    for (const Signal* m : members)
        if (!m || (m->flags & 3) != 0 || !on_level(level, m) || !seen.insert(m).second) return SCH_BUS_REFUSED;
    if (SchBusResult r = scmd_check_bus_name(level, name); r != SCH_BUS_DONE) return r;
    Signal* bus = sdb_new_signal(name);
    if (!bus) return SCH_BUS_REFUSED;
    bus->flags = 1;
    sdb_list_signal(level, bus);

    // Bits count on from the highest a member holds already; they must stay 16-bit words.
    int base = 0;
    for (const Signal* m : members)
        if (m->bit > 0) base = std::max(base, m->bit + 1);
    if (base + static_cast<int>(members.size()) - 1 > SCH_BIT_NUMBER_MAX) base = 0;
    Page* page = current_page();
    std::set<Page*> pages;
    RingNode* here = ring_new();
    int bit = base;
    for (Signal* m : members) {
        m->flags = static_cast<uint8_t>((m->flags & ~3) | 2);
        m->bit = static_cast<int16_t>(bit++);
        // From now on the member is drawn through the bus: its own routes go everywhere.
        ring_for_each<Connection>(m->connections, [](Connection* c) { sdb_unroute_connection(c); });
        ring_for_each<ReferenceCell>(m->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (!named_pin(pin) || sdb_add_unique_ref(bus->pins, pin) != SDB_REF_ADDED) return;
            sdb_note_change(SDB_SIGNAL_CHANGED, bus);
            if (!pin->placement || !pin->placement->page) return;
            if (pin->placement->page == page) {
                if (here) ring_insert_before(sdb_new_ref_cell(pin), here);
            } else {
                pages.insert(pin->placement->page);
            }
        });
    }
    // Other pages get the bus unrouted; it is routed when such a page is drawn.
    for (Page* p : pages)
        if (Connection* c = sdb_signal_connection_on_page(bus, p, 0x10 | SCH_ROUTE_UNROUTED)) draw_first(p, c);
    if (page && page->level == level) {
        Connection* c = sdb_signal_connection_on_page(bus, page, 0x10 | SCH_ROUTE_UNROUTED);
        if (c) {
            draw_first(page, c);
            if (here) sch_autoroute_pins(here, c, true);
            for (Signal* m : members) sdb_drop_empty_connections(m);
            rebuild_grid();
            if (!scmd_autoroute_bus(c, SchBusPick{nullptr, 0, 0})) {
                set_state(c, 3);   // no map: the breakouts are all there is
                sch_draw_connection(c);
            }
            // The members' connections here are drawn through the bus now: settled as routed.
            for (Signal* m : members) sch_update_signal(m, true);
        }
    }
    sdb_free_ref_list(here);
    if (out) *out = bus;
    sch_mark_modified();
    return SCH_BUS_DONE;
}

std::vector<Signal*> scmd_bus_members(const Signal* bus) {
    std::vector<Signal*> members;
    if (!bus) return members;
    ring_for_each<ReferenceCell>(bus->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        Signal* m = pin ? pin->signal : nullptr;
        if (scmd_is_bus_member(m) && std::find(members.begin(), members.end(), m) == members.end())
            members.push_back(m);
    });
    return members;
}

Signal* scmd_bus_of_member(Level* level, const Signal* member) {
    Signal* found = nullptr;
    if (!level || !scmd_is_bus_member(member)) return found;
    ring_for_each<Signal>(level->signals, [&](Signal* s) {
        if (found || !scmd_is_bus(s)) return;
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (pin && pin->signal == member) found = s;
        });
    });
    return found;
}

void scmd_unmake_bus(Signal*& bus) {
    if (!scmd_is_bus(bus)) return;
    std::vector<Signal*> members = scmd_bus_members(bus);
    for (Signal* m : members) {
        m->flags = static_cast<uint8_t>(m->flags & ~3);
        m->bit = 0;
        ring_for_each<Connection>(m->connections, [](Connection* c) { sdb_unroute_connection(c); });
    }
    if ((bus->flags & 128) && sch_group_state().highlighted_connections > 0) --sch_group_state().highlighted_connections;
    sdb_free_signal(bus);
    bus = nullptr;
    // Every page holding a member's pins gets its connection unrouted, to be routed when the page
    // is drawn; the current page's are routed now.
    for (Signal* m : members)
        ring_for_each<ReferenceCell>(m->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (pin && pin->placement && pin->placement->page)
                sdb_signal_connection_on_page(m, pin->placement->page, 0x10 | SCH_ROUTE_UNROUTED);
        });
    if (current_page()) {
        rebuild_grid();
        for (Signal* m : members) sch_update_signal(m, true);
    }
    sch_mark_modified();
}

// ---- Routing of a bus --------------------------------------------------------------------

void scmd_undo_bus_routing(Connection* c) {
    if (!c) return;
    sdb_unroute_connection(c);
    rebuild_grid();
    sch_mark_modified();
}

RouteLeg* scmd_bus_line_at(Connection* c, double row, double column) {
    RouteLeg* hit = nullptr;
    if (c)
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (!hit && !scmd_is_breakout(leg) && near_segments(leg, row, column)) hit = leg;
        });
    return hit;
}

bool scmd_remove_bus_line(Connection* c, double row, double column) {
    RouteLeg* hit = scmd_bus_line_at(c, row, column);
    if (!hit) return false;
    sdb_free_route_leg(hit);
    settle(c);
    return true;
}

RouteLeg* scmd_breakout_at(Connection* c, double row, double column) {
    RouteLeg* found = nullptr;
    if (c)
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            RoutePoint* p = outer_end(leg);
            if (!found && scmd_is_breakout(leg) && p &&
                sch_point_distance_squared(row, column, p->x, p->y, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE)
                found = leg;
        });
    return found;
}

std::vector<RouteLeg*> scmd_breakout_group(Connection* c, RouteLeg* picked, bool all) {
    std::vector<RouteLeg*> group;
    if (!c || !scmd_is_breakout(picked)) return group;
    group.push_back(picked);
    if (!all) return group;
    RoutePoint* first = outer_end(picked);
    const Placement* part = first && first->pin ? first->pin->placement : nullptr;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        RoutePoint* p = outer_end(leg);
        if (leg == picked || !scmd_is_breakout(leg) || !p || !p->pin || !part) return;
        if (p->pin->placement == part && (leg->state & 7) == (picked->state & 7)) group.push_back(leg);
    });
    return group;
}

int scmd_flip_breakouts(Connection* c, const std::vector<RouteLeg*>& breakouts) {
    if (!c) return 0;
    std::unordered_set<RoutePoint*> moved;
    int flipped = 0;
    for (RouteLeg* b : breakouts) {
        const int shape = b->state & ~7 & 0xFFFF;
        const bool left = (b->state & 7) == 4 && (shape == 0x460 || shape == 0x2460);
        const bool right = (b->state & 7) == 5 && (shape == 0x440 || shape == 0x2440);
        RoutePoint* outer = outer_end(b);
        if ((!left && !right) || !outer) continue;
        const int s = scmd_breakout_slant(b);
        const double row = outer->x - (s - 1), column = outer->y;
        RoutePoint* meet = nullptr;
        RouteLeg* line = nullptr;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (meet || scmd_is_breakout(leg)) return;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                if (!meet && sch_point_distance_squared(row, column, p->x, p->y, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE) {
                    meet = p;
                    line = leg;
                }
            });
        });
        if (meet && !moved.count(meet)) {
            bool crowded = false;
            ring_for_each<RoutePoint>(line->points, [&](RoutePoint* p) {
                crowded = crowded || (p != meet && sch_grid_unit(p->x) == sch_grid_unit(meet->x) &&
                                      sch_grid_unit(p->y) == sch_grid_unit(meet->y));
            });
            if (!crowded) {
                meet->x = static_cast<float>(meet->x + (s == 2 ? 2 : -2));
                moved.insert(meet);
            }
        }
        b->state = static_cast<int16_t>(b->state ^ SCH_BREAKOUT_SLANT);
        ++flipped;
    }
    if (flipped) settle(c);
    return flipped;
}

void scmd_move_breakouts(Connection* c, const std::vector<RouteLeg*>& breakouts, double dcolumn) {
    if (!c || breakouts.empty()) return;
    for (RouteLeg* b : breakouts)
        if (RoutePoint* p = outer_end(b)) p->y = static_cast<float>(p->y + dcolumn);
    settle(c);
}

int scmd_add_passing_breakouts(Connection* c, RouteLeg* line) {
    if (!c || !c->signal || !line || scmd_is_breakout(line)) return 0;
    std::vector<RouteLeg*> added;
    ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (!pin || !pin->placement || pin->placement->page != c->page) return;
        bool reached = false;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            RoutePoint* outer = outer_end(leg);
            reached = reached || (scmd_is_breakout(leg) && outer && outer->pin == pin);
        });
        double row, column;
        if (reached || !sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y)) return;
        const bool left = sch_pin_direction(pin) == SCH_PIN_LEFT;
        // The nearest stretch along a column, beyond the pin's end, reaching its row.
        bool found = false;
        double best = 0;
        const RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(line->points, [&](RoutePoint* p) {
            if (prev && std::fabs(prev->y - p->y) < 0.01 && std::min(prev->x, p->x) <= row + 0.01 &&
                std::max(prev->x, p->x) >= row - 0.01 && (left ? p->y < column : p->y > column) &&
                (!found || std::fabs(p->y - column) < std::fabs(best - column))) {
                found = true;
                best = p->y;
            }
            prev = p;
        });
        if (!found) return;
        RoutePoint* outer = sdb_new_route_point(pin);
        RoutePoint* end = sdb_new_route_point(nullptr);
        RouteLeg* leg = outer && end ? sdb_new_route_leg(nullptr, left ? SCH_STUB_LEFT_STATE : SCH_STUB_RIGHT_STATE, 1)
                                     : nullptr;
        if (!leg || !sch_pin_point(pin, end)) {
            // No memory: this pin gets no breakout.
            mem_delete(outer);
            mem_delete(end);
            if (leg) sdb_free_route_leg(leg);
            return;
        }
        outer->x = static_cast<float>(row);
        outer->y = static_cast<float>(best);
        ring_insert_before(outer, leg->points);
        ring_insert_before(end, leg->points);
        ring_insert_before(leg, c->legs);
        sdb_note_change(SDB_CONNECTION_CHANGED, c);
        added.push_back(leg);
    });
    // Fitted once all are in, so that the pins passed are those of the line as drawn.
    for (RouteLeg* leg : added) fit_slant(c, leg);
    return static_cast<int>(added.size());
}

void scmd_fit_breakout_slants(Connection* c) {
    if (!c) return;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* b) { fit_slant(c, b); });
}

bool scmd_autoroute_bus(Connection* c, const SchBusPick& pick) {
    if (!c || !c->signal || !sch_grid().words) return false;
    // 1. The breakouts whose outer end meets no bus line yet.
    std::vector<RouteLeg*> open;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        RoutePoint* p = outer_end(leg);
        if (scmd_is_breakout(leg) && p && !meets_bus_line(c, p->x, p->y)) open.push_back(leg);
    });
    // 2. A start on the picked bus line when only some are open.
    bool start = false;
    double start_row = 0, start_column = 0;
    if (pick.leg && !open.empty()) {
        if (pick.leg->byte & SCH_LEG_BUS) {
            start_row = pick.row;
            start_column = pick.column;
            start = true;
        } else {
            start = nearest_bus_point(c, pick.row, pick.column, &start_row, &start_column);
        }
    }
    // 3. None open: the bus lines go and every breakout is routed anew.
    if (open.empty()) {
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (scmd_is_breakout(leg)) open.push_back(leg);
            else sdb_free_route_leg(leg);
        });
    }
    // 4. The open breakouts are laid out again from their pins, side by side of each part.
    RingNode* pins = ring_new();
    if (!pins) return false;
    for (RouteLeg* leg : open) {
        RoutePoint* p = outer_end(leg);
        if (p && p->pin) ring_insert_before(sdb_new_ref_cell(p->pin), pins);
        sdb_free_route_leg(leg);
    }
    sch_clear_segment(c->segment);
    std::unordered_set<RouteLeg*> before;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) { before.insert(leg); });
    sch_autoroute_pins(pins, c, true);
    sdb_free_ref_list(pins);
    RingNode* list = sdb_state().route_scratch1;
    sch_clear_route_points();
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        RoutePoint* outer = outer_end(leg);
        if (before.count(leg) || !outer) return;
        // The router runs through cell centres: a stub toward smaller columns is entered half a
        // column inside its end, one toward larger columns a column and a half before it.
        if (RoutePoint* p = new_point(outer->x, outer->y + ((leg->state & 7) == 4 ? 0.5 : -1.5)))
            ring_insert_before(p, list);
    });
    if (start)
        if (RoutePoint* p = new_point(start_row, start_column)) ring_insert_before(p, list);
    sch_sort_route_points(list);
    if (!start) sch_make_page_references(c, c->page);
    // The bus's own stubs would close the cells its lines start from: they are left out of the
    // map while the lines are routed.
    rebuild_grid();
    sch_mark_connection_in_grid(c, 1);
    before.clear();
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) { before.insert(leg); });
    sch_route_connection(c);
    sch_clear_route_points();
    sch_free_reference_texts(sdb_state().reference_texts1);
    sch_free_reference_texts(sdb_state().reference_texts2);
    // 5. The new bus lines; joined to the old ones at a start, they are junction legs.
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (before.count(leg) || scmd_is_breakout(leg)) return;
        leg->byte = static_cast<uint8_t>(leg->byte | SCH_LEG_BUS);
        if (start && leg->state == 0) leg->state = 6;
    });
    scmd_fit_breakout_slants(c);
    rebuild_grid();
    sch_draw_connection(c);
    sch_mark_modified();
    return true;
}

// ---- Configuration -----------------------------------------------------------------------

bool scmd_parse_bit_number(const std::string& text, int* bit) {
    if (text.empty() || text.size() > 6) return false;
    size_t i = text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > SCH_BIT_NUMBER_MAX) return false;
    *bit = static_cast<int>(value);
    return true;
}

std::vector<Signal*> scmd_bus_configuration(Signal* bus) {
    if (!scmd_is_bus(bus)) return {};
    ring_for_each<ReferenceCell>(bus->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (pin && scmd_is_bus_member(pin->signal)) return;
        std::string owner = "?", name = "?";
        if (pin && pin->placement) {
            if (const Component* k = sdb_owner_component(pin->placement)) owner = k->identity;
            else if (pin->placement->component && static_cast<Level*>(pin->placement->component)->type)
                owner = static_cast<Level*>(pin->placement->component)->type->name;
        }
        if (pin && pin->def) name = pin->def->texts[0];
        std::string message = "\nTVK043 Superfluous bus connection to " + owner + ", pin " + name;
        sch_report(message.c_str());
        ring_unlink(r);
        mem_delete(r);
        sdb_note_change(SDB_SIGNAL_CHANGED, bus);
    });
    std::vector<Signal*> members = scmd_bus_members(bus);
    std::stable_sort(members.begin(), members.end(), [](const Signal* a, const Signal* b) { return a->bit < b->bit; });
    return members;
}

std::string scmd_bus_config_entry(int bit, const std::string& name) {
    char number[16];
    std::snprintf(number, sizeof number, "%-3d", bit);
    return number + name;
}
