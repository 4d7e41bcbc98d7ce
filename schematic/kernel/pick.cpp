// Picking the records of the current page.
#include "schematic/kernel/pick.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/editor/menu.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// Starting best distance for the nearest-vertex search; a vertex must be nearer than both this and
// the given radius.
constexpr double kBestStart = 9999999.0;
// When the current menu item has this code, stub legs (state 4 or 5) are left out of vertex
// picking.
constexpr int kBusMovePoint = 314;

Page* page() { return sdb_state().current_page; }

// With `only` given, that connection alone is searched. Otherwise every connection of the current
// page is searched, and none when there is no current page.
std::vector<Connection*> page_connections(Connection* only) {
    std::vector<Connection*> out;
    if (only) {
        out.push_back(only);
    } else if (Page* p = page()) {
        ring_for_each<ReferenceCell>(p->connections, [&](ReferenceCell* c) { out.push_back(static_cast<Connection*>(c->target)); });
    }
    return out;
}

bool coincide(double r1, double c1, double r2, double c2) {
    return sch_point_distance_squared(r1, c1, r2, c2, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE;
}

// Gives a placement one pin instance per pin definition of its func part, in the part's
// order (pins added in the symbol editor have none yet). True when one was made.
bool complete_pins(Placement* p) {
    // Only the counts are compared, so equal counts skip the rebuild.
    if (!p->part || p->pins.size() == p->part->pins.size()) return false;
    std::vector<PinInstance*> pins;
    bool made = false;
    for (PinDef* d : p->part->pins) {
        PinInstance* found = nullptr;
        // When two instances share a definition, the last one found is kept.
        for (PinInstance* i : p->pins)
            if (i && i->def == d) found = i;
        if (!found) {
            found = sdb_new_pin_instance(p, d);
            made = true;
        }
        pins.push_back(found);
    }
    // The new list follows the part's pin order; instances whose definition the part no longer has
    // are left out of it.
    p->pins = pins;
    return made;
}

// Inserts a copy of the point (r, c) into every line of the connection that passes through it
// away from its ends.
void split_lines_at(Connection* c, double r, double col) {
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            // The point is inserted only strictly inside a segment: neither end may coincide with
            // it, and it must lie within the route tolerance of the line.
            if (prev && !coincide(prev->x, prev->y, r, col) && !coincide(p->x, p->y, r, col) &&
                sch_point_segment_distance(r, col, prev->x, prev->y, p->x, p->y, SCH_ROUTE_TOLERANCE) <
                    SCH_ROUTE_TOLERANCE) {
                // Without memory the line stays as it is.
                if (RoutePoint* q = sdb_new_route_point(nullptr)) {
                    q->x = static_cast<float>(r);
                    q->y = static_cast<float>(col);
                    // Inserted before p, that is, between prev and p on the same leg.
                    ring_insert_before(q, p);
                }
            }
            prev = p;
        });
    });
}

// Appends item references to every route point of the connection at (r, c).
void collect_points_at(Connection* c, double r, double col, RingNode* ring) {
    // A null ring collects nothing.
    if (!ring) return;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            // Inserting before the ring's head appends the reference at the ring's end.
            if (coincide(p->x, p->y, r, col)) ring_insert_before(sdb_new_item_ref(p, 0), ring);
        });
    });
}

int direction_bit(double r, double c, const RoutePoint* to) {
    double dr = to->x - r, dc = to->y - c;
    // Ties go to the column direction. From (5, 5), a point at (5, 8) gives SCH_LINE_TO_RIGHT and
    // a point at (2, 5) gives SCH_LINE_DOWN.
    if (std::fabs(dc) >= std::fabs(dr)) return dc < 0 ? SCH_LINE_TO_LEFT : SCH_LINE_TO_RIGHT;
    return dr < 0 ? SCH_LINE_DOWN : SCH_LINE_UP;
}

// The direction bits of the lines of a connection that meet at the vertex (r, c).
int directions_at(const Connection* c, double r, double col) {
    int bits = 0;
    bool stub = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        std::vector<RoutePoint*> pts;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) { pts.push_back(p); });
        for (size_t i = 0; i < pts.size(); ++i) {
            if (coincide(pts[i]->x, pts[i]->y, r, col)) {
                // A stub leg (state 4 or 5) through the vertex makes the result
                // SCH_LINE_AT_PIN_STUB, whatever bits were gathered.
                if ((leg->state & 7) == 4 || (leg->state & 7) == 5) stub = true;
                if (i > 0) bits |= direction_bit(r, col, pts[i - 1]);
                if (i + 1 < pts.size()) bits |= direction_bit(r, col, pts[i + 1]);
            } else if (i > 0 && !coincide(pts[i - 1]->x, pts[i - 1]->y, r, col) &&
                       sch_point_segment_distance(r, col, pts[i - 1]->x, pts[i - 1]->y, pts[i]->x, pts[i]->y,
                                                  SCH_ROUTE_TOLERANCE) < SCH_ROUTE_TOLERANCE) {
                // A vertex inside a segment gets the directions of both of the segment's ends.
                bits |= direction_bit(r, col, pts[i - 1]) | direction_bit(r, col, pts[i]);
            }
        }
    });
    return stub ? SCH_LINE_AT_PIN_STUB : bits;
}

bool at_signal_pin(const Connection* c, double r, double col) {
    return sch_find_signal_pin_at(c->signal, r, col) != nullptr;
}

}  // namespace

Placement* sch_pick_component(double x, double y) {
    double r, c;
    sch_world_to_page(x, y, &r, &c);
    Placement* found = nullptr;
    if (Page* p = page()) {
        ring_for_each<ReferenceCell>(p->placements, [&](ReferenceCell* cell) {
            auto* q = static_cast<Placement*>(cell->target);
            // The first placement in ring order whose box holds the point wins; later placements
            // are skipped.
            if (found) return;
            // Each box is refreshed before the test, so a stale box cannot miss.
            sch_update_pick_box(q);
            if (r >= q->pick[0] && r <= q->pick[2] && c >= q->pick[1] && c <= q->pick[3]) found = q;
        });
    }
    if (!found) sch_show_prompt("\nYou did not hit any component.");
    return found;
}

PinInstance* sch_pick_pin(double x, double y) {
    double r, c;
    sch_world_to_page(x, y, &r, &c);
    Page* p = page();
    if (!p) return nullptr;
    const SchProgram& prog = sch_program();
    PinInstance* found = nullptr;
    ring_for_each<ReferenceCell>(p->placements, [&](ReferenceCell* cell) {
        auto* q = static_cast<Placement*>(cell->target);
        // The part under symbol editing and placements without a func part are skipped.
        if (found || (prog.symbol_edited && q == prog.edited_part) || !q->part) return;
        bool completed = false;
        if (q->pins.size() != q->part->pins.size()) completed = complete_pins(q);
        for (PinInstance* pin : q->pins) {
            double pr, pc;
            if (pin && sch_pin_position(&pr, &pc, pin, q->grid_x, q->grid_y) && coincide(pr, pc, r, c)) {
                found = pin;
                break;
            }
        }
        // The placement is redrawn and marked in the grid only when pins were just added and one
        // of them was hit.
        if (found && completed) {
            sch_draw_part(q, 1);
            sch_mark_part_in_grid(q, q->grid_x, q->grid_y, 1);
        }
    });
    return found;
}

SchConnectionPick sch_pick_connection(double x, double y) {
    SchConnectionPick out{nullptr, nullptr};
    int bits = 0;
    out.connection = sch_pick_connection_route(nullptr, x, y, SCH_ROUTE_PICK_FIND, &bits);
    // A pin is looked for only where no connection was hit.
    if (!out.connection) out.pin = sch_pick_pin(x, y);
    return out;
}

Connection* sch_pick_connection_route(Connection* only, double x, double y, int mode, int* out) {
    double r, c;
    sch_world_to_page(x, y, &r, &c);
    if (out) *out = 0;
    std::vector<Connection*> candidates = page_connections(only);
    // First pass: a vertex of any candidate beats a line hit, even one on an earlier connection.
    for (Connection* k : candidates) {
        const RoutePoint* vertex = nullptr;
        ring_for_each<RouteLeg>(k->legs, [&](RouteLeg* leg) {
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                if (!vertex && coincide(p->x, p->y, r, c)) vertex = p;
            });
        });
        if (!vertex) continue;
        double vr = vertex->x, vc = vertex->y;
        // Splitting and direction bits happen only on a vertex hit; on a line-only hit *out stays
        // 0.
        if (mode == SCH_ROUTE_PICK_SPLIT) {
            split_lines_at(k, vr, vc);
            // The references go into the database's route_scratch2 ring.
            collect_points_at(k, vr, vc, sdb_state().route_scratch2);
        } else if (mode == SCH_ROUTE_PICK_DIRECTIONS && out) {
            *out = directions_at(k, vr, vc);
        }
        return k;
    }
    // Second pass: any segment within the route tolerance of the point.
    for (Connection* k : candidates) {
        bool hit = false;
        ring_for_each<RouteLeg>(k->legs, [&](RouteLeg* leg) {
            const RoutePoint* prev = nullptr;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                if (prev && sch_point_segment_distance(r, c, prev->x, prev->y, p->x, p->y, SCH_ROUTE_TOLERANCE) <
                                SCH_ROUTE_TOLERANCE)
                    hit = true;
                prev = p;
            });
        });
        if (hit) return k;
    }
    return nullptr;
}

Connection* sch_pick_route_vertex(double x, double y, double radius, bool split, RingNode* ring, double* row,
                                  double* column) {
    double r, c;
    sch_world_to_page(x, y, &r, &c);
    const MenuItem* item = menu_state().current_item;
    bool bus_move = item && item->code == kBusMovePoint;
    double best = kBestStart;
    Connection* found = nullptr;
    double br = 0, bc = 0;
    for (Connection* k : page_connections(nullptr)) {
        ring_for_each<RouteLeg>(k->legs, [&](RouteLeg* leg) {
            int state = leg->state & 7;
            // For the bus point move, stub legs are not picked.
            if (bus_move && (state == 4 || state == 5)) return;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                double d = std::hypot(p->x - r, p->y - c);
                // Only a vertex strictly inside the radius and nearer than the best so far is
                // taken.
                if (d >= radius || d >= best) return;
                // Outside legs of state 3, a vertex standing on a pin of the connection's signal
                // is skipped.
                if (state != 3 && at_signal_pin(k, p->x, p->y)) return;
                best = d;
                found = k;
                br = p->x;
                bc = p->y;
            });
        });
    }
    if (!found) return nullptr;
    // Either the lines are split at the vertex or its points are collected into the ring, never
    // both; a null ring collects nothing.
    if (split)
        split_lines_at(found, br, bc);
    else
        collect_points_at(found, br, bc, ring);
    if (row) *row = br;
    if (column) *column = bc;
    return found;
}

Connection* sch_pick_connection_identity(double x, double y, Point** cell) {
    double r, c;
    sch_world_to_page(x, y, &r, &c);
    if (cell) *cell = nullptr;
    auto inside = [&](double tr, double tc, size_t length) {
        // The label box spans rows from 0.3 below to 0.9 above its anchor and 1.95 columns per
        // character. "CLK" at (10, 4) covers rows 9.7 to 10.9 and columns 4 to 9.85.
        return r >= tr - 0.3 && r <= tr + 0.9 && c >= tc && c <= tc + static_cast<double>(length) * 1.95;
    };
    for (Connection* k : page_connections(nullptr)) {
        if (!k->signal) continue;
        std::string name = k->signal->name;
        // The first reference text, when there is one, replaces the signal name for the label's
        // length.
        if (ReferenceText* first = ring_first_as<ReferenceText>(k->names)) name = first->text;
        // A hit on the connection's own anchor returns it with *cell left null.
        if (inside(k->x, k->y, name.size())) return k;
        Point* hit = nullptr;
        ring_for_each<Point>(k->points, [&](Point* p) {
            if (!hit && inside(p->x, p->y, name.size())) hit = p;
        });
        if (hit) {
            if (cell) *cell = hit;
            return k;
        }
    }
    return nullptr;
}

PinInstance* sch_find_signal_pin_at(const Signal* s, double row, double column) {
    if (!s) return nullptr;
    Page* p = page();
    PinInstance* found = nullptr;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* cell) {
        auto* pin = static_cast<PinInstance*>(cell->target);
        // Only pins placed on the current page count.
        if (found || !pin || !pin->placement || pin->placement->page != p) return;
        double pr, pc;
        if (sch_pin_position(&pr, &pc, pin, pin->placement->grid_x, pin->placement->grid_y) && coincide(pr, pc, row, column))
            found = pin;
    });
    return found;
}

int sch_place_part_beside(const Placement* placement, double x, double y, int* row, int* column) {
    const Component* owner = sdb_owner_component(placement);
    // No owner, no type, or a "_GEC" type gives 0, and row and column stay untouched.
    if (!owner || !owner->type || owner->type->name.compare(0, 4, "_GEC") == 0) return 0;
    double r, c;
    sch_world_to_page(x, y, &r, &c);
    for (Placement* other : owner->placements) {
        if (!other || other == placement || other->page != page()) continue;
        double box[4];
        if (!sch_symbol_box(other, box)) continue;
        // The first other placement of the same component on this page whose symbol box holds the
        // point is used.
        if (r < box[0] || r > box[2] || c < box[1] || c > box[3]) continue;
        *row = other->grid_x;
        *column = other->grid_y + std::abs(other->part->symbol->width);
        return 1;
    }
    return 0;
}
