// The router's last step: the recorded paths walked cell by cell, the cells marked with the
// wire codes, the legs made, and the texts placed where paths end at the margins or the
// identity; also the dotted legs of pairs left unrouted.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/rtr.h"

namespace {

enum PointKind { NO_POINT, PLAIN_POINT, JUNCTION_POINT };

RoutePoint* centre(int row, int column) { return rtr_new_point(row + 0.5, column + 0.5); }

RoutePoint* pin_end(PinInstance* pin) {
    RoutePoint* p = sdb_new_route_point(pin);
    if (sch_pin_point(pin, p)) return p;
    mem_delete(p);
    return nullptr;
}

// The code a cell gets when a wire along a row (horizontal) or a column passes it, and whether
// the leg gets a point there. next is the code of the following cell; first marks the first
// cell of a segment (a corner or the start of a path); no_length a segment without length.
PointKind walk_cell(int code, int next, bool horizontal, bool first, bool no_length, int* out) {
    const int along = horizontal ? SCH_CELL_HORIZONTAL : SCH_CELL_VERTICAL;
    const int across = horizontal ? SCH_CELL_VERTICAL : SCH_CELL_HORIZONTAL;
    const bool leaves = next == SCH_CELL_FREE || next == across;
    *out = code;
    if (code == along) {
        // Along an existing wire: where the new wire leaves it, a junction. A wire along a
        // column keeps its code there.
        if (!leaves) return NO_POINT;
        if (horizontal) *out = SCH_CELL_CORNER;
        return JUNCTION_POINT;
    }
    if (first) {
        switch (code) {
        case SCH_CELL_FREE: *out = SCH_CELL_CORNER; return PLAIN_POINT;
        case SCH_CELL_PINS: *out = SCH_CELL_NO_CROSS; return JUNCTION_POINT;
        case SCH_CELL_JUNCTION:
        case SCH_CELL_CORNER:
            if (no_length) {
                *out = SCH_CELL_JUNCTION;
                return NO_POINT;
            }
            if (!leaves) return NO_POINT;
            *out = SCH_CELL_JUNCTION;
            return JUNCTION_POINT;
        default:
            if (code == across) {
                *out = SCH_CELL_JUNCTION;
                return JUNCTION_POINT;
            }
            return NO_POINT;
        }
    }
    switch (code) {
    case SCH_CELL_FREE: *out = along; return NO_POINT;
    case SCH_CELL_PINS: *out = SCH_CELL_CORNER; return NO_POINT;
    case SCH_CELL_CORNER: *out = SCH_CELL_JUNCTION; return JUNCTION_POINT;
    case SCH_CELL_JUNCTION: return leaves ? JUNCTION_POINT : NO_POINT;
    default:
        if (code == across) *out = SCH_CELL_CROSSING;
        return NO_POINT;
    }
}

void mark_box(double row0, double column0, double row1, double column1) {
    sch_grid_set_box(sch_grid_unit(row0), sch_grid_unit(column0), sch_grid_unit(row1), sch_grid_unit(column1),
                     SCH_CELL_OBSTACLE);
}

// Hands one reference list of the database to the connection, its texts from `row` upward
// two rows apart, each box from `column` closed in the map.
void hand_references(RtrWork& w, RingNode* list, int row, int column) {
    Connection* c = w.connection;
    c->x = static_cast<float>(row);
    c->y = static_cast<float>(column);
    int i = 0;
    while (ReferenceText* t = ring_first_as<ReferenceText>(list)) {
        double r = row + 2.0 * i++;
        mark_box(r - 0.55, column, r + 0.55, column + t->text.size() * 1.95);
        ring_insert_before(t, c->page_refs);
    }
}

struct Walk {
    RtrWork& w;
    std::vector<RoutePoint*> points;   // the current leg's points
    int junction_state = 0;

    void add(int row, int column, PointKind kind, int line_type) {
        if (kind == NO_POINT) return;
        // A point that memory cannot be had for is left out of the leg.
        if (RoutePoint* p = centre(row, column)) points.push_back(p);
        if (kind == JUNCTION_POINT) junction_state = w.bus ? 6 : line_type;
    }

    // Walks one segment a-b of path pi (segment si); the last segment of a path is walked up to
    // its end point, the others up to the cell before it.
    void segment(size_t pi, size_t si, const RtrCell& a, const RtrCell& b, bool last, int line_type) {
        const bool no_length = a == b;
        const bool horizontal = a.row == b.row;
        const int dr = horizontal ? 0 : (b.row > a.row ? 1 : -1);
        const int dc = horizontal ? (b.column > a.column ? 1 : b.column < a.column ? -1 : 0) : 0;
        const int length = std::abs(b.row - a.row) + std::abs(b.column - a.column);
        const int cells = no_length ? 1 : length + (last ? 1 : 0);
        for (int i = 0; i < cells; ++i) {
            int r = a.row + i * dr, c = a.column + i * dc;
            int code = sch_grid_cell(r, c), next = sch_grid_cell(r + dr, c + dc);
            const bool first = i == 0;
            if (first && pi == 0 && si == 0) {
                // The root: its wire starts here, at the pin's exact end.
                int out = code == SCH_CELL_FREE ? (horizontal ? SCH_CELL_HORIZONTAL : SCH_CELL_VERTICAL)
                          : code == SCH_CELL_CORNER ? SCH_CELL_JUNCTION
                                                    : SCH_CELL_CROSSING;
                sch_grid_set_cell(r, c, out);
                PinInstance* root = w.paths[0].start_pin;
                if (code != SCH_CELL_CORNER && !w.bus && root)
                    if (RoutePoint* e = pin_end(root)) points.push_back(e);
                add(r, c, PLAIN_POINT, line_type);
                continue;
            }
            int out = code;
            PointKind kind = walk_cell(code, next, horizontal, first, no_length, &out);
            if (out != code) sch_grid_set_cell(r, c, out);
            // A corner always carries a point, so that the leg follows its path.
            if (first && si > 0 && kind == NO_POINT && !points.empty()) kind = PLAIN_POINT;
            add(r, c, kind, line_type);
        }
    }

    void close(const RtrPath& path, int line_type, int byte) {
        const RtrPage& pg = w.page;
        const RtrCell end = path.points.back();
        int column = end.column;
        switch (path.target) {
        case RTR_TARGET_PIN:
            if (column < 3) column = pg.margin;
            add(end.row, column, PLAIN_POINT, line_type);
            if (w.bus)
                rtr_mark_junction(end.row, end.column);
            else if (path.end_pin)
                if (RoutePoint* e = pin_end(path.end_pin)) points.push_back(e);
            break;
        case RTR_TARGET_MARGIN:
            if (column <= 2)
                column = pg.margin;
            else if (column >= pg.columns - 2)
                column = pg.columns - pg.margin - 1;
            add(end.row, column, PLAIN_POINT, line_type);
            break;
        case RTR_TARGET_IDENTITY:
            if (!w.bus && !(w.connection->flags & SCH_CONNECTION_NO_IDENTITY))
                column = column >= pg.columns - 2 ? pg.columns - pg.margin - 1 : column - 3;
            add(end.row, column, PLAIN_POINT, line_type);
            break;
        }
        rtr_make_leg(w.connection, points, byte, junction_state);
        points.clear();
    }
};

}  // namespace

RoutePoint* rtr_new_point(double row, double column) {
    RoutePoint* p = sdb_new_route_point(nullptr);
    if (!p) return nullptr;
    p->x = static_cast<float>(row);
    p->y = static_cast<float>(column);
    return p;
}

RouteLeg* rtr_make_leg(Connection* c, const std::vector<RoutePoint*>& points, int byte, int state) {
    std::vector<RoutePoint*> kept;
    for (RoutePoint* p : points) {
        if (!p) continue;
        if (!kept.empty() && kept.back()->x == p->x && kept.back()->y == p->y) {
            // Of two points in one place the one attached to a pin stays.
            if (p->pin && !kept.back()->pin) std::swap(kept.back(), p);
            mem_delete(p);
            continue;
        }
        kept.push_back(p);
    }
    if (kept.size() < 2) {
        for (RoutePoint* p : kept) mem_delete(p);
        return nullptr;
    }
    RouteLeg* leg = sdb_new_route_leg(nullptr, state, byte);
    if (!leg) {
        for (RoutePoint* p : kept) mem_delete(p);
        return nullptr;
    }
    for (RoutePoint* p : kept) ring_insert_before(p, leg->points);
    ring_insert_before(leg, c->legs);
    sdb_note_change(SDB_CONNECTION_CHANGED, c);
    return leg;
}

void rtr_place_end_texts(RtrWork& w, int row, int column, bool identity) {
    SchematicDatabase& db = sdb_state();
    const RtrPage& pg = w.page;
    Connection* c = w.connection;
    if (column <= 2 && !ring_is_empty(db.reference_texts1)) {
        hand_references(w, db.reference_texts1, row, 0);
    } else if (column >= pg.columns - 2 && !ring_is_empty(db.reference_texts2)) {
        hand_references(w, db.reference_texts2, row, pg.columns - pg.margin);
    } else if (identity && !(c->flags & SCH_CONNECTION_NO_IDENTITY)) {
        int at = column >= pg.columns - 10 ? pg.columns - pg.margin : column + 1;
        c->x = static_cast<float>(row);
        c->y = static_cast<float>(at);
        mark_box(row - 0.55, at, row + 0.55, at + w.name_length * 1.6);
    }
}

void rtr_make_dotted_leg(RtrWork& w, const RtrEnd& s, const RtrEnd& t, RtrTarget kind, int state) {
    const RtrPage& pg = w.page;
    double r1 = s.row + 0.5, c1 = s.column + 0.5;
    rtr_nudge_point(&r1, &c1, s.direction);
    double r2 = t.row + 0.5, c2 = t.column + 0.5;
    if (kind == RTR_TARGET_PIN) {
        rtr_nudge_point(&r2, &c2, t.direction);
    } else {
        if (t.column <= 2)
            c2 = pg.margin + 1;
        else if (t.column >= pg.columns - 2)
            c2 = pg.columns - pg.margin - 1;
        rtr_place_end_texts(w, t.row, t.column, kind == RTR_TARGET_IDENTITY && !w.bus);
    }
    rtr_make_leg(w.connection, {rtr_new_point(r1, c1), rtr_new_point(r2, c2)}, SCH_LEG_DOTTED | (w.bus ? SCH_LEG_BUS : 0),
                 state);
}

void rtr_make_legs(RtrWork& w) {
    for (const RtrShared& s : w.shared) sch_grid_set_cell(s.cell.row, s.cell.column, SCH_CELL_PINS);
    Walk walk{w, {}, 0};
    const bool references = w.left_refs || w.right_refs;
    for (size_t pi = 0; pi < w.paths.size(); ++pi) {
        const RtrPath& path = w.paths[pi];
        const int line_type = path.target != RTR_TARGET_PIN && !references ? SCH_LEG_DASHED : SCH_LEG_SOLID;
        const int byte = line_type | (w.bus ? SCH_LEG_BUS : 0);
        const RtrCell& start = path.points.front();
        if (pi > 0 && start == w.paths[pi - 1].points.back() && sch_grid_cell(start.row, start.column) == SCH_CELL_FREE)
            sch_grid_set_cell(start.row, start.column, SCH_CELL_CORNER);
        const size_t segments = path.points.size() - 1;
        for (size_t si = 0; si < segments; ++si) {
            const RtrCell& a = path.points[si];
            const RtrCell& b = path.points[si + 1];
            walk.segment(pi, si, a, b, si + 1 == segments, line_type);
            // The identity stands at the end of the identity path only.
            bool identity = path.target == RTR_TARGET_IDENTITY && si + 1 == segments;
            rtr_place_end_texts(w, b.row, b.column, identity && !w.bus);
        }
        walk.close(path, line_type, byte);
    }
    for (const RtrShared& s : w.shared)
        if (s.second && sch_grid_cell(s.cell.row, s.cell.column) != SCH_CELL_PINS) s.second->state |= 1;
}
