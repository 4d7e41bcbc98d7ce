// Building routes by hand: the rubber band, junctions with existing routes, pins gathered.
#include "schematic/kernel/routebuild.h"

#include <cmath>
#include <vector>

#include "base/mem.h"
#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/status.h"

namespace {

bool coincide(double r1, double c1, double r2, double c2) {
    return sch_point_distance_squared(r1, c1, r2, c2, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE;
}

// A route point, or null when memory runs out.
RoutePoint* new_point(double row, double column, PinInstance* pin) {
    // Row goes into x and column into y, both stored as floats.
    RoutePoint* p = sdb_new_route_point(pin);
    if (!p) return nullptr;
    p->x = static_cast<float>(row);
    p->y = static_cast<float>(column);
    return p;
}

// Where a point meets the connection's route: a vertex (its place), or a line (the point put
// on it, the line split there). False when it meets none.
bool meet_route(Connection* c, double* row, double* column) {
    // Legs and points are searched in stored order, and the first vertex or line hit wins.
    bool met = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (met) return;
        RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (met) return;
            // The vertex test comes before the line test, so a point at a vertex is never inserted
            // as a new junction.
            if (coincide(p->x, p->y, *row, *column)) {
                *row = p->x;
                *column = p->y;
                met = true;
            } else if (prev && sch_point_segment_distance(*row, *column, prev->x, prev->y, p->x, p->y,
                                                          SCH_ROUTE_TOLERANCE) < SCH_ROUTE_TOLERANCE) {
                // The junction lies on the line: across a line along a row it keeps the row.
                if (std::fabs(prev->x - p->x) < 0.1) *row = p->x;
                // On a line along a column, the column is kept. For example, on a line from (5.5,
                // 10.5) to (5.5, 20.5), the point (5.7, 14.5) becomes (5.5, 14.5).
                if (std::fabs(prev->y - p->y) < 0.1) *column = p->y;
                // The junction goes between prev and p, which splits the line there.
                ring_insert_before(new_point(*row, *column, nullptr), p);
                met = true;
            }
            // prev starts null in each leg, so no line joins the last point of one leg to the
            // first point of the next.
            prev = p;
        });
    });
    return met;
}

// Takes a point into the route: the pin end it hits, or the junction with the route. True when
// the route ends there.
bool take_point(Connection* c, RingNode* points, double row, double column) {
    // Pins are tested before the route, so a pin end lying on a route ends the route as a pin.
    if (PinInstance* pin = sch_find_signal_pin_at(c->signal, row, column)) {
        double pr, pc;
        sch_pin_position(&pr, &pc, pin, pin->placement->grid_x, pin->placement->grid_y);
        ring_insert_before(new_point(pr, pc, pin), points);
        return true;
    }
    bool met = meet_route(c, &row, &column);
    // The point is added whether or not it met the route, with its coordinates moved onto the
    // vertex or line when it did.
    ring_insert_before(new_point(row, column, nullptr), points);
    return met;
}

}  // namespace

void sch_place_route_point(double* row, double* column) {
    const SchWorkingDefaults& d = sch_defaults();
    if (d.snap_x > 0 || d.snap_y > 0) {
        // A snap grid set in either direction takes precedence over cell centring.
        sch_snap_point(row, column);
        return;
    }
    *row = std::floor(*row) + 0.5;
    *column = std::floor(*column) + 0.5;
}

void sch_constrain_line_angle(double from_row, double from_column, double* row, double* column) {
    int mode = sch_status_value(SCH_STATUS_LINE_ANGLE);
    if (mode == 1) {
        // In the 90 mode a tie keeps the row offset. For example, from (0, 0) to (3, 2), the
        // column returns to 0, giving (3, 0).
        if (std::fabs(*row - from_row) >= std::fabs(*column - from_column))
            *column = from_column;
        else
            *row = from_row;
    } else if (mode == 2) {
        double dr = *row - from_row, dc = *column - from_column;
        double length = std::hypot(dr, dc);
        if (length == 0) return;
        // The angle is measured with the column as x. For (3, 2) from the origin, atan2 gives 0.98
        // rad, which rounds to 45°, so the point becomes about (2.55, 2.55) at length 3.61.
        double angle = std::round(std::atan2(dr, dc) / (M_PI / 4)) * (M_PI / 4);
        *row = from_row + length * std::sin(angle);
        *column = from_column + length * std::cos(angle);
    }
}

int sch_rubber_band_point(double from_row, double from_column, double* row, double* column, int* view) {
    sch_start_rubber_band(from_row, from_column);
    const EditorInput in = editor_next_input(-1, 0, 0);
    gk_echo_rubber_band(0, 0, 0);
    // The view is reported even when 0 is returned, so the caller can tell what ended the input.
    if (view) *view = in.view;
    if (editor_input_ends_command(in) || in.view != SCH_VIEW_PAGE) return 0;
    double x = in.x, y = in.y;
    sch_world_to_page(x, y, row, column);
    sch_place_route_point(row, column);
    // Constraining comes after snapping, so under 45 the point may leave the grid.
    sch_constrain_line_angle(from_row, from_column, row, column);
    return 1;
}

int sch_split_line_at_leg_ends(Connection* c, RouteLeg* leg, RoutePoint* p, RoutePoint* q, bool after) {
    if (!c || !leg || !p || !q) return 0;
    int inserted = 0;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* other) {
        int state = other->state & 7;
        // The leg itself and pin stub legs are never split.
        if (other == leg || state == 4 || state == 5) return;
        std::vector<RoutePoint*> ends;
        if (RoutePoint* first = ring_first_as<RoutePoint>(other->points)) ends.push_back(first);
        RoutePoint* last = ring_last_as<RoutePoint>(other->points);
        // The last point is tested only when it differs from the first point.
        if (state != 2 && last && last != ends.front()) ends.push_back(last);
        for (RoutePoint* e : ends) {
            if (sch_point_segment_distance(e->x, e->y, p->x, p->y, q->x, q->y, SCH_ROUTE_TOLERANCE) >= SCH_ROUTE_TOLERANCE)
                continue;
            if (coincide(e->x, e->y, p->x, p->y) || coincide(e->x, e->y, q->x, q->y)) continue;
            // Ends at a pin of the signal are left alone.
            if (sch_find_signal_pin_at(c->signal, e->x, e->y)) continue;
            RoutePoint* copy = new_point(e->x, e->y, nullptr);
            if (!copy) continue;
            if (after)
                ring_insert_after(copy, p);
            else
                ring_insert_before(copy, p);
            inserted = 1;
        }
    });
    return inserted;
}

int sch_build_route_legs(Connection* c, double start_row, double start_column) {
    if (!c || !c->signal) return 0;
    RingNode* points = ring_new();
    if (!points) return 0;
    // With only the start point on the ring the count test fails, so at least one more point is
    // always digitised.
    bool ended = take_point(c, points, start_row, start_column) && ring_count(points) > 1;
    while (!ended) {
        RoutePoint* last = ring_last_as<RoutePoint>(points);
        if (!last) break;   // no memory for the start
        double row, column;
        int view = -1;
        if (!sch_rubber_band_point(last->x, last->y, &row, &column, &view)) break;
        // A pick at the last point is ignored, and digitising goes on.
        if (coincide(row, column, last->x, last->y)) continue;
        ended = take_point(c, points, row, column);
    }
    int n = ring_count(points);
    // A route of fewer than two points makes no leg.
    RouteLeg* leg = n < 2 ? nullptr : sdb_new_route_leg(points, SCH_ROUTE_MANUAL, 1);
    if (!leg) {
        // Without a leg, the points and their ring are freed.
        ring_for_each<RoutePoint>(points, [](RoutePoint* p) {
            ring_unlink(p);
            mem_delete(p);
        });
        mem_dispose(points);
        return 0;
    }
    ring_insert_before(leg, c->legs);
    sdb_note_change(SDB_CONNECTION_CHANGED, c);
    // Only the route state bits are replaced; the other flags are kept.
    c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | SCH_ROUTE_MANUAL);
    return n;
}

SdbRefResult sdb_add_pin_with_namesakes(RingNode* list, PinInstance* pin) {
    // Null input adds nothing and reports the pin as present.
    if (!list || !pin) return SDB_REF_PRESENT;
    // The result reflects only the pin itself; namesakes already on the list are silently skipped.
    SdbRefResult result = sdb_add_unique_ref(list, pin);
    if (pin->placement && pin->def) {
        for (PinInstance* other : pin->placement->pins)
            if (other && other != pin && other->def && other->def->texts[0] == pin->def->texts[0])
                sdb_add_unique_ref(list, other);
    }
    return result;
}
