// Route and identity edits of connections: forced margins, removing, moving and inserting
// route points and lines, identity copies and page references.
#include "schematic/commands/routeedit.h"

#include <algorithm>
#include <cmath>

#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pageview.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/signalroute.h"

namespace {

// The routing state of a connection forced to a margin.
constexpr int kForced = 2;

Page* page() { return sdb_state().current_page; }

void set_state(Connection* c, int state) {
    c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | state);
}
void set_margin(Connection* c, int margin) {
    c->flags = static_cast<uint8_t>((c->flags & ~(7 << 3)) | ((margin & 7) << 3));
}

void rebuild_grid() {
    sch_clear_routing_grid();
    sch_build_routing_grid();
}

void redraw(Connection* c) {
    if (c && c->page == page()) sch_draw_connection(c);
}

// True when (row, column) lies on a route line or vertex of a connection of the page other
// than c.
bool on_other_connection(const Connection* c, double row, double column) {
    double wx, wy;
    sch_page_to_world(row, column, &wx, &wy);
    bool hit = false;
    if (!page()) return false;
    ring_for_each<ReferenceCell>(page()->connections, [&](ReferenceCell* r) {
        auto* k = static_cast<Connection*>(r->target);
        if (hit || !k || k == c) return;
        int bits = 0;
        hit = sch_pick_connection_route(k, wx, wy, SCH_ROUTE_PICK_FIND, &bits) != nullptr;
    });
    return hit;
}

bool on_line(double row, double column, const RoutePoint* a, const RoutePoint* b) {
    return sch_point_segment_distance(row, column, a->x, a->y, b->x, b->y, SCH_ROUTE_TOLERANCE) < SCH_ROUTE_TOLERANCE;
}

// True when (row, column) lies on a dashed leg (line type 2) of the connection.
bool on_dashed_leg(const Connection* c, double row, double column) {
    bool hit = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (hit || (leg->byte & 15) != SCH_LEG_DASHED) return;
        const RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (prev && on_line(row, column, prev, p)) hit = true;
            prev = p;
        });
    });
    return hit;
}

SchRouteEdit check_place(const Connection* c, double row, double column, SchRouteEdit over) {
    if (!scmd_on_sheet(row, column)) return SCH_EDIT_OFF_SHEET;
    if (on_other_connection(c, row, column)) return over;
    if (on_dashed_leg(c, row, column)) return SCH_EDIT_ON_DASHED;
    return SCH_EDIT_DONE;
}

// The end of an edit by hand: manual state, straight points dropped, map rebuilt, redrawn.
void finish_manual_edit(Connection* c) {
    set_state(c, SCH_ROUTE_MANUAL);
    scmd_drop_straight_points(c);
    rebuild_grid();
    redraw(c);
    sch_mark_modified();
}

RoutePoint* copy_point(const RoutePoint* p) {
    RoutePoint* q = sdb_new_route_point(p->pin);
    if (!q) return nullptr;
    q->x = p->x;
    q->y = p->y;
    return q;
}

// Rebuilds the page references of a connection on its page (none left for a connection forced
// inside or a signal with references off).
void remake_references(Connection* c) {
    if (!c || !c->page) return;
    sch_make_page_references(c, c->page);
    sch_take_page_references(c);
}

}  // namespace

const char* scmd_route_edit_message(SchRouteEdit r) {
    switch (r) {
    case SCH_EDIT_OFF_SHEET: return "\nYou must put it somewhere on the sheet.";
    case SCH_EDIT_OVER_OTHER: return "\nPlease, don't put it over another connection.";
    case SCH_EDIT_ON_OTHER: return "\nPlease, don't put it on another connection.";
    case SCH_EDIT_ON_DASHED: return "\nPlease, don't put it on a dashed line.";
    case SCH_EDIT_LEFT_MARGIN: return "\nYou must put it somewhere in the left margin.";
    case SCH_EDIT_RIGHT_MARGIN: return "\nYou must put it somewhere in the right margin.";
    case SCH_EDIT_SLANTED: return "\nSorry, Move line can't handle slanted lines.";
    default: return "";
    }
}

bool scmd_on_sheet(double row, double column) {
    const SchPageView& v = sch_page_view();
    const double r = std::floor(row), c = std::floor(column);
    return r >= 1 && r <= v.rows && c >= 0 && c <= v.columns;
}

void scmd_cell_centre(double* row, double* column) {
    *row = std::floor(*row) + 0.5;
    *column = std::floor(*column) + 0.5;
}

SchRouteLine scmd_find_route_line(Connection* only, double row, double column) {
    SchRouteLine out{nullptr, nullptr, nullptr};
    if (!page()) return out;
    ring_for_each<ReferenceCell>(page()->connections, [&](ReferenceCell* r) {
        auto* k = static_cast<Connection*>(r->target);
        if (out.connection || !k || (only && k != only)) return;
        ring_for_each<RouteLeg>(k->legs, [&](RouteLeg* leg) {
            RoutePoint* prev = nullptr;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                if (!out.connection && prev && on_line(row, column, prev, p)) out = SchRouteLine{k, leg, prev};
                prev = p;
            });
        });
    });
    return out;
}

bool scmd_force_margin(Connection* c, int margin) {
    if (!c || !sch_grid().words) return false;
    sdb_unroute_connection(c);
    set_margin(c, margin);
    rebuild_grid();
    sch_autoroute_connection(c);
    set_state(c, kForced);
    redraw(c);
    sch_mark_modified();
    return true;
}

void scmd_remove_route_line(const SchRouteLine& line) {
    Connection* c = line.connection;
    RouteLeg* leg = line.leg;
    if (!c || !leg || !line.from) return;
    auto* to = static_cast<RoutePoint*>(ring_next(line.from));
    const bool first = line.from == ring_first(leg->points);
    const bool last = to == ring_last(leg->points);
    if (first && last) {
        sdb_free_route_leg(leg);
    } else if (first) {
        RoutePoint* end = line.from;
        ring_unlink(end);
        mem_delete(end);
    } else if (last) {
        ring_unlink(to);
        mem_delete(to);
    } else {
        // An inner line: the points from `to` on go to a leg of their own.
        RouteLeg* rest = sdb_new_route_leg(nullptr, leg->state, leg->byte);
        if (!rest) return;
        RingNode* p = to;
        while (p != leg->points) {
            RingNode* next = ring_next(p);
            ring_unlink(p);
            ring_insert_before(p, rest->points);
            p = next;
        }
        ring_insert_after(rest, leg);
    }
    if ((c->flags & SCH_ROUTE_STATE_MASK) < SCH_ROUTE_MANUAL) set_state(c, SCH_ROUTE_MANUAL);
    rebuild_grid();
    redraw(c);
    sch_mark_modified();
}

SchRouteEdit scmd_move_route_points(Connection* c, const std::vector<RoutePoint*>& points, double row, double column) {
    if (!c || points.empty()) return SCH_EDIT_DONE;
    scmd_cell_centre(&row, &column);
    SchRouteEdit r = check_place(c, row, column, SCH_EDIT_OVER_OTHER);
    if (r != SCH_EDIT_DONE) return r;
    for (RoutePoint* p : points) {
        p->x = static_cast<float>(row);
        p->y = static_cast<float>(column);
    }
    finish_manual_edit(c);
    return SCH_EDIT_DONE;
}

SchRouteEdit scmd_move_identity(Connection* c, Point* cell, double row, double column) {
    if (!c) return SCH_EDIT_DONE;
    if (!scmd_on_sheet(row, column)) return SCH_EDIT_OFF_SHEET;
    if (!cell) {
        const SchPageView& v = sch_page_view();
        const double m = v.reference_width;
        const int margin = sch_margin_mode(c->flags);
        if (margin == SCH_MARGIN_LEFT && column > m + 0.5) return SCH_EDIT_LEFT_MARGIN;
        if (margin == SCH_MARGIN_RIGHT && column < v.columns - m - 0.5) return SCH_EDIT_RIGHT_MARGIN;
        c->x = static_cast<float>(row);
        c->y = static_cast<float>(column);
        remake_references(c);
    } else {
        cell->x = static_cast<float>(row);
        cell->y = static_cast<float>(column);
    }
    redraw(c);
    sch_mark_modified();
    return SCH_EDIT_DONE;
}

SchRouteEdit scmd_move_route_line(const SchRouteLine& line, double row, double column) {
    Connection* c = line.connection;
    if (!c || !line.leg || !line.from) return SCH_EDIT_DONE;
    RoutePoint* a = line.from;
    auto* b = static_cast<RoutePoint*>(ring_next(a));
    const bool horizontal = a->x == b->x, vertical = a->y == b->y;
    if (!horizontal && !vertical) return SCH_EDIT_SLANTED;
    scmd_cell_centre(&row, &column);
    // Only the coordinate across the line changes.
    const double to_row = horizontal ? row : a->x, to_column = horizontal ? a->y : column;
    const double to_row_b = horizontal ? row : b->x, to_column_b = horizontal ? b->y : column;
    for (auto [r, k] : {std::pair<double, double>{to_row, to_column}, {to_row_b, to_column_b}}) {
        SchRouteEdit e = check_place(c, r, k, SCH_EDIT_ON_OTHER);
        if (e != SCH_EDIT_DONE) return e;
    }
    // A line ending its leg keeps that end where it is: a new corner goes beside it.
    if (a == ring_first(line.leg->points)) {
        RoutePoint* keep = copy_point(a);
        if (!keep) return SCH_EDIT_DONE;
        a->pin = nullptr;
        ring_insert_before(keep, a);
    }
    if (b == ring_last(line.leg->points)) {
        RoutePoint* keep = copy_point(b);
        if (!keep) return SCH_EDIT_DONE;
        b->pin = nullptr;
        ring_insert_after(keep, b);
    }
    a->x = static_cast<float>(to_row);
    a->y = static_cast<float>(to_column);
    b->x = static_cast<float>(to_row_b);
    b->y = static_cast<float>(to_column_b);
    finish_manual_edit(c);
    return SCH_EDIT_DONE;
}

RoutePoint* scmd_make_route_point(const SchRouteLine& line, double row, double column) {
    if (!line.connection || !line.leg || !line.from) return nullptr;
    RoutePoint* a = line.from;
    auto* b = static_cast<RoutePoint*>(ring_next(a));
    // The point of the line nearest to the pick.
    const double dr = b->x - a->x, dc = b->y - a->y;
    const double len = dr * dr + dc * dc;
    double t = len > 0 ? ((row - a->x) * dr + (column - a->y) * dc) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    RoutePoint* p = sdb_new_route_point(nullptr);
    if (!p) return nullptr;
    p->x = static_cast<float>(a->x + t * dr);
    p->y = static_cast<float>(a->y + t * dc);
    ring_insert_after(p, a);
    return p;
}

void scmd_drop_straight_points(Connection* c) {
    if (!c) return;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if (ring_count(leg->points) <= 2) return;
        std::vector<RoutePoint*> drop;
        RoutePoint* first = ring_first_as<RoutePoint>(leg->points);
        RoutePoint* last = ring_last_as<RoutePoint>(leg->points);
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (p == first || p == last || p->pin) return;
            auto* prev = static_cast<RoutePoint*>(ring_prev(p));
            auto* next = static_cast<RoutePoint*>(ring_next(p));
            const bool row_line = prev->x == p->x && p->x == next->x;
            const bool column_line = prev->y == p->y && p->y == next->y;
            if (!row_line && !column_line) return;
            // Between the neighbours, not a turn back.
            const bool between = row_line ? (p->y - prev->y) * (next->y - p->y) >= 0
                                          : (p->x - prev->x) * (next->x - p->x) >= 0;
            if (between && ring_count(leg->points) - drop.size() > 2) drop.push_back(p);
        });
        for (RoutePoint* p : drop) {
            ring_unlink(p);
            mem_delete(p);
        }
    });
}

void scmd_identity_on(Connection* c, double row, double column) {
    if (!c) return;
    const SchPageView& v = sch_page_view();
    const double m = v.reference_width;
    int margin = SCH_MARGIN_INSIDE;
    if (column <= m + 0.5) margin = SCH_MARGIN_LEFT;
    else if (column >= v.columns - m - 0.5) margin = SCH_MARGIN_RIGHT;
    c->flags = static_cast<uint8_t>(c->flags & ~SCH_CONNECTION_NO_IDENTITY);
    set_margin(c, margin);
    c->x = static_cast<float>(row);
    c->y = static_cast<float>(column);
    remake_references(c);
    redraw(c);
    sch_mark_modified();
}

void scmd_identity_off(Connection* c) {
    if (!c) return;
    c->flags = static_cast<uint8_t>(c->flags | SCH_CONNECTION_NO_IDENTITY);
    ring_for_each<Point>(c->points, [&](Point* p) {
        ring_unlink(p);
        mem_delete(p);
    });
    redraw(c);
    sch_mark_modified();
}

bool scmd_add_identity_copy(Connection* c, double row, double column) {
    if (!c || !c->signal) return false;
    if ((c->flags & SCH_CONNECTION_NO_IDENTITY) && (c->signal->flags & 3) != 2) {
        sch_show_prompt(("\n" + c->signal->name + " has identity OFF. Can't make more copies of the identity.").c_str());
        return false;
    }
    Point* p = sdb_new_point(row, column);
    if (!p) return false;
    ring_insert_before(p, c->points);
    redraw(c);
    sch_mark_modified();
    return true;
}

void scmd_erase_identity_copy(Connection* c, Point*& cell) {
    if (!c || !cell) return;
    ring_unlink(cell);
    mem_delete(cell);
    cell = nullptr;
    redraw(c);
    sch_mark_modified();
}

void scmd_drop_unplaced_identity_copy(Connection* c, Point*& cell, int16_t design_state) {
    if (!c || !cell) return;
    scmd_erase_identity_copy(c, cell);
    if (c->page == page()) sch_redraw_page_contents();
    sch_program().design_state = design_state;
}

void scmd_set_page_references(Level* level, Signal* s, bool on) {
    if (!s) return;
    if (on) s->flags = static_cast<uint8_t>(s->flags & ~SCH_SIGNAL_NO_REFERENCES);
    else s->flags = static_cast<uint8_t>(s->flags | SCH_SIGNAL_NO_REFERENCES);
    ring_for_each<Connection>(s->connections, [&](Connection* c) {
        if (!level || (c->page && c->page->level == level)) remake_references(c);
    });
    if (Connection* c = sdb_signal_connection_on_page(s, page(), 0)) redraw(c);
    sch_mark_modified();
}

void scmd_fix_references(Level* level) {
    if (!level) return;
    ring_for_each<Signal>(level->signals, [&](Signal* s) {
        ring_for_each<Connection>(s->connections, [&](Connection* c) { remake_references(c); });
    });
    sch_redraw_page_connections();
}

// ---- Clean-up -----------------------------------------------------------------------------

namespace {

// The four directions of the walk: along a row (the column grows or falls) and along a
// column (the row grows or falls).
struct Step {
    int row, column;
};
constexpr Step kSteps[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
constexpr int kCleanTurns = 16;   // corners a rebuilt leg may have before the walk gives up

bool along_row(int d) { return kSteps[d].row == 0; }

// A cell the walk may enter going in direction d: free, the target, or a wire running across
// (which it crosses).
bool passable(int row, int column, int d, int tr, int tc) {
    if (row == tr && column == tc) return true;
    const int code = sch_grid_cell(row, column);
    if (code == SCH_CELL_FREE) return true;
    return along_row(d) ? code == SCH_CELL_VERTICAL : code == SCH_CELL_HORIZONTAL;
}
// A cell where the walk may turn: free, or the target.
bool turnable(int row, int column, int tr, int tc) {
    return (row == tr && column == tc) || sch_grid_cell(row, column) == SCH_CELL_FREE;
}

// The direction of a line from a to b (-1 for a point or a slanted line).
int direction_of(const RoutePoint* a, const RoutePoint* b) {
    if (a->x == b->x && a->y != b->y) return b->y > a->y ? 0 : 2;
    if (a->y == b->y && a->x != b->x) return b->x > a->x ? 1 : 3;
    return -1;
}

// The walk from cell (sr, sc) to (tr, tc) starting in direction d0: the cells where it
// turns, the start first and the target last; empty when it does not arrive. It first goes in
// d0; where a line ends because the next cell is blocked it turns to the next direction of the
// cycle (then to the one before it, never straight back); where it ends in line with the target,
// or where a detour finds the way toward the target open again, it turns toward the target.
std::vector<Step> walk_leg(int sr, int sc, int tr, int tc, int d0) {
    std::vector<Step> cells{{sr, sc}};
    int r = sr, c = sc, previous = -1;
    bool blocked = false;
    for (int turn = 0; turn < kCleanTurns; ++turn) {
        if (r == tr && c == tc) return cells;
        int order[3];
        int count = 0;
        if (previous < 0) {
            order[count++] = d0;
            order[count++] = (d0 + 1) % 4;
            order[count++] = (d0 + 3) % 4;
        } else if (blocked) {
            order[count++] = (previous + 1) % 4;
            order[count++] = (previous + 3) % 4;
        } else {
            const int toward = along_row(previous) ? (tr >= r ? 1 : 3) : (tc >= c ? 0 : 2);
            order[count++] = toward;
            order[count++] = (toward + 2) % 4;
        }
        bool moved = false;
        for (int k = 0; k < count && !moved; ++k) {
            const int d = order[k];
            const Step s = kSteps[d];
            const int gap = along_row(d) ? (tc - c) * s.column : (tr - r) * s.row;
            // Toward the target: as far as it is aligned; away or across: until the cross
            // direction toward the target opens, at most the size of the map.
            const int limit = gap > 0 ? gap : std::max(sch_grid().rows, sch_grid().columns);
            int n = 0, last_turn = 0;
            bool opened = false;
            while (n < limit && passable(r + s.row * (n + 1), c + s.column * (n + 1), d, tr, tc)) {
                ++n;
                const int nr = r + s.row * n, nc = c + s.column * n;
                if (turnable(nr, nc, tr, tc)) last_turn = n;
                if (gap <= 0 && last_turn == n) {
                    // Away from the target: stop where the walk can head for it again.
                    const int cross = along_row(d) ? (tr >= nr ? 1 : 3) : (tc >= nc ? 0 : 2);
                    if ((along_row(d) ? nr != tr : nc != tc) &&
                        passable(nr + kSteps[cross].row, nc + kSteps[cross].column, cross, tr, tc)) {
                        opened = true;
                        break;
                    }
                }
            }
            if (last_turn == 0) continue;
            blocked = !opened && !(gap > 0 && last_turn == gap);
            r += s.row * last_turn;
            c += s.column * last_turn;
            cells.push_back({r, c});
            previous = d;
            moved = true;
        }
        if (!moved) return {};
    }
    if (r == tr && c == tc) return cells;
    return {};
}

double leg_length(const RouteLeg* leg) {
    double length = 0;
    const RoutePoint* prev = nullptr;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
        if (prev) length += std::fabs(p->x - prev->x) + std::fabs(p->y - prev->y);
        prev = p;
    });
    return length;
}

// True when an end of another leg of the connection lies on a line of this leg away from
// the leg's own ends (a junction the leg carries).
bool carries_junction(const Connection* c, const RouteLeg* leg) {
    const RoutePoint* first = ring_first_as<RoutePoint>(leg->points);
    const RoutePoint* last = ring_last_as<RoutePoint>(leg->points);
    bool carried = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* other) {
        if (other == leg || carried || ring_is_empty(other->points)) return;
        for (const RoutePoint* e : {ring_first_as<RoutePoint>(other->points), ring_last_as<RoutePoint>(other->points)}) {
            if ((e->x == first->x && e->y == first->y) || (e->x == last->x && e->y == last->y)) continue;
            const RoutePoint* prev = nullptr;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
                if (prev && on_line(e->x, e->y, prev, p)) carried = true;
                prev = p;
            });
        }
    });
    return carried;
}

// A copy of a leg (its points, state and byte), or null without memory.
RouteLeg* copy_leg(const RouteLeg* leg) {
    RouteLeg* q = sdb_new_route_leg(nullptr, leg->state, leg->byte);
    if (!q) return nullptr;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
        if (RoutePoint* k = copy_point(p)) ring_insert_before(k, q->points);
    });
    return q;
}

// The rebuilt leg, or null when the walk finds none better than the old one.
RouteLeg* rebuild_leg(const RouteLeg* leg) {
    const RoutePoint* a = ring_first_as<RoutePoint>(leg->points);
    const RoutePoint* b = ring_last_as<RoutePoint>(leg->points);
    const int d0 = direction_of(a, static_cast<const RoutePoint*>(ring_next(const_cast<RoutePoint*>(a))));
    if (d0 < 0) return nullptr;
    const int sr = sch_grid_unit(a->x), sc = sch_grid_unit(a->y);
    const int tr = sch_grid_unit(b->x), tc = sch_grid_unit(b->y);
    std::vector<Step> cells = walk_leg(sr, sc, tr, tc, d0);
    if (cells.size() < 2) return nullptr;
    // Points: the two ends exact, the corners at their cells' centres, except that the first
    // corner keeps the start's line and the last the end's.
    const size_t n = cells.size() - 1;
    std::vector<std::pair<double, double>> at(n + 1);
    at[0] = {a->x, a->y};
    at[n] = {b->x, b->y};
    for (size_t i = 1; i < n; ++i) at[i] = {cells[i].row + 0.5, cells[i].column + 0.5};
    if (n >= 2) {
        if (cells[1].row == cells[0].row) at[1].first = a->x;
        else at[1].second = a->y;
        if (cells[n - 1].row == cells[n].row) at[n - 1].first = b->x;
        else at[n - 1].second = b->y;
    } else if (a->x != b->x && a->y != b->y) {
        return nullptr;   // ends in one line of cells but not on one line
    }
    RouteLeg* q = sdb_new_route_leg(nullptr, leg->state, leg->byte);
    if (!q) return nullptr;
    for (size_t i = 0; i <= n; ++i) {
        RoutePoint* p = sdb_new_route_point(i == 0 ? a->pin : i == n ? b->pin : nullptr);
        if (!p) {
            sdb_free_route_leg(q);
            return nullptr;
        }
        p->x = static_cast<float>(at[i].first);
        p->y = static_cast<float>(at[i].second);
        ring_insert_before(p, q->points);
    }
    const int old_points = ring_count(leg->points), new_points = ring_count(q->points);
    if (new_points < old_points || (new_points == old_points && leg_length(q) < leg_length(leg) - 1e-6)) return q;
    sdb_free_route_leg(q);
    return nullptr;
}

}  // namespace

SchCleanUp scmd_clean_up_route(Connection* c, RingNode** old_legs) {
    if (old_legs) *old_legs = nullptr;
    if (!c || !old_legs) return SCH_CLEANUP_DONE;
    bool slanted = false;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if ((leg->byte & 15) == SCH_LEG_DOTTED) return;
        const RoutePoint* prev = nullptr;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (prev && prev->x != p->x && prev->y != p->y) slanted = true;
            prev = p;
        });
    });
    if (slanted) return SCH_CLEANUP_SLANTED;
    RingNode* fresh = ring_new();
    if (!fresh) return SCH_CLEANUP_DONE;
    sch_mark_connection_in_grid(c, 1);
    {
        SchGridWalk hold;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            RouteLeg* made = nullptr;
            const bool wire = (leg->byte & 15) == SCH_LEG_SOLID && (leg->state & 7) != 4 && (leg->state & 7) != 5;
            if (wire && ring_count(leg->points) > 2 && !carries_junction(c, leg)) made = rebuild_leg(leg);
            if (!made) made = copy_leg(leg);
            if (!made) return;
            ring_insert_before(made, fresh);
            // The legs walked after this one see it: a rebuilt route neither runs along itself
            // nor crosses itself without a junction.
            sch_mark_leg_in_grid(c, made);
        });
    }
    // The new legs take the connection's place; the old ones are handed back.
    *old_legs = c->legs;
    c->legs = fresh;
    rebuild_grid();
    redraw(c);
    return SCH_CLEANUP_DONE;
}

void scmd_clean_up_finish(Connection* c, RingNode*& old_legs, bool restore) {
    if (!c || !old_legs) return;
    RingNode* drop = old_legs;
    if (restore) {
        drop = c->legs;
        c->legs = old_legs;
    } else {
        set_state(c, SCH_ROUTE_MANUAL);
        scmd_drop_straight_points(c);
        sch_mark_modified();
    }
    old_legs = nullptr;
    ring_for_each<RouteLeg>(drop, [](RouteLeg* leg) { sdb_free_route_leg(leg); });
    mem_dispose(drop);
    rebuild_grid();
    redraw(c);
}
