// Automatic routing of one connection: the route points, the pairs of pins, the end paths to
// the margins or to the identity, and the search of a path between two ends on the grid map.
#include "schematic/kernel/router.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/rtr.h"

namespace {

SchRoutingMode g_mode = SCH_ROUTING_AUTOMATIC;

// A route point as the router reads it.
struct RoutePin {
    RtrEnd end;
    PinInstance* pin;   // a pin of the signal, or null (a point that only carries a direction)
};

bool is_direction_pin(const PinInstance* pin) {
    for (const PinInstance* d : sdb_state().direction_pins)
        if (d && d == pin) return true;
    return false;
}

int cell(int row, int column) { return sch_grid_cell(row, column); }
bool free_cell(int row, int column) { return cell(row, column) == SCH_CELL_FREE; }
bool passes_column(int code) { return code == SCH_CELL_FREE || code == SCH_CELL_HORIZONTAL; }
int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

bool start_admissible(const RtrEnd& s) {
    int code = cell(s.row, s.column);
    return code == SCH_CELL_FREE || (code == SCH_CELL_VERTICAL && rtr_horizontal(s.direction)) ||
           (code == SCH_CELL_HORIZONTAL && rtr_vertical(s.direction)) || s.direction == 0;
}

bool target_admissible(const RtrEnd& t) {
    int code = cell(t.row, t.column);
    return code == SCH_CELL_FREE || (code == SCH_CELL_VERTICAL && rtr_horizontal(t.direction)) ||
           (code == SCH_CELL_HORIZONTAL && rtr_vertical(t.direction));
}

// The farthest row from `from` toward `to` that a column reaches through cells 0 and 6.
int scan_column(int column, int from, int to) {
    int r = from, step = to > from ? 1 : -1;
    while (r != to && passes_column(cell(r + step, column))) r += step;
    return r;
}

// The search of one path from S to T (the steps of the path search of the routing rules).
class PathSearch {
public:
    PathSearch(RtrWork& w, const RtrEnd& s, const RtrEnd& t, RtrTarget kind) : w_(w), s_(s), t_(t), kind_(kind) {}

    // True with the path's cells in *path; reach_s forces the start's reach (-1: its own).
    bool run(int reach_s, std::vector<RtrCell>* path, int* reach_t) {
        const RtrPage& pg = w_.page;
        reach_[0] = rtr_column_allowed(pg, s_.column, 1) ? 22 : 0;
        reach_[1] = rtr_column_allowed(pg, t_.column, 1) ? 22 : 0;
        if (!start_admissible(s_) || !target_admissible(t_)) return false;
        jog_[0] = rtr_jog_direction(pg, s_.column, t_.column, s_.direction, t_.direction);
        jog_[1] = w_.phase == 1 ? 1 : rtr_jog_direction(pg, t_.column, s_.column, t_.direction, s_.direction);
        if (rtr_vertical(s_.direction) && rtr_vertical(t_.direction)) {
            reach_[0] = reach_[1] = 22;
            if (std::abs(s_.column - t_.column) < 31) jog_[1] = jog_[0];
        } else if (jog_[0] != jog_[1]) {
            int d = t_.column - s_.column;
            if (d >= 0 && d <= 30) {
                if (jog_[0] >= 0) reach_[0] = 0;
                if (jog_[1] <= 0) reach_[1] = 0;
            } else if (-d >= 0 && -d <= 30) {
                if (jog_[0] <= 0) reach_[0] = 0;
                if (jog_[1] >= 0) reach_[1] = 0;
            }
        }
        if (reach_s >= 0) reach_[0] = reach_s;
        *reach_t = reach_[1];
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            if (pass == 1) {
                // A vertical end without a jog direction turns toward the other end.
                if (jog_[0] == 0 && rtr_vertical(s_.direction)) jog_[0] = t_.column > s_.column ? 1 : -1;
                if (jog_[1] == 0 && rtr_vertical(t_.direction)) jog_[1] = s_.column > t_.column ? 1 : -1;
            }
            found = run_pass(pass);
        }
        w_.last_k[0] = k_[0];
        w_.last_k[1] = k_[1];
        if (found) assemble(path);
        return found;
    }

private:
    enum Outcome { FOUND, START_FAILED, TARGET_FAILED, NOT_JOINED, PASS_ENDS };

    bool run_pass(int pass) {
        k_[0] = k_[1] = 1;
        while (k_[0] <= reach_[0] + 10 || k_[1] <= reach_[1] + 10) {
            Outcome o = attempt(pass);
            if (o == FOUND) return true;
            if (o == PASS_ENDS) return false;
            if (o == START_FAILED) {
                if (!advance(0)) return false;
            } else if (o == TARGET_FAILED) {
                if (!advance(1)) return false;
            } else {
                // The cheaper side moves on; a side without reach counts three times as dear
                // while the other has one.
                int cost_s = reach_[0] == 0 && reach_[1] != 0 ? 3 * k_[0] : k_[0];
                int cost_t = reach_[1] == 0 && reach_[0] != 0 ? 3 * k_[1] : k_[1];
                if (!(cost_s < cost_t && advance(0)) && !advance(1) && !advance(0)) return false;
            }
        }
        return false;
    }

    bool advance(int side) {
        if (k_[side] >= reach_[side] + 10) return false;
        ++k_[side];
        return true;
    }

    int offset(int side) {
        const RtrEnd& e = side == 0 ? s_ : t_;
        if (e.direction == 0 || (rtr_vertical(e.direction) && jog_[side] != 0) || w_.bus) return k_[side] - 1;
        return reach_[side] > 0 ? rtr_offset_step(k_[side], &w_.rotation[side])
                                : rtr_offset_step_small(k_[side], &w_.rotation[side]);
    }

    // The jog cells of an end (row r, column c) must be free, and for a vertical end also the
    // cell where it turns; not tested when the start has no direction.
    bool jog_cells_free(const RtrEnd& e, int r, int c) const {
        if (s_.direction == 0) return true;
        return free_cell(r, c) && (!rtr_vertical(e.direction) || free_cell(r, e.column));
    }

    Outcome attempt(int pass) {
        const RtrPage& pg = w_.page;
        int cs = s_.column + jog_[0] * offset(0);
        if (cs < 0 || cs > pg.columns) return PASS_ENDS;
        if (kind_ == RTR_TARGET_IDENTITY) cs = std::min(cs, t_.column);
        int rs = rtr_free_row_for_vertical_end(pg, s_.row, cs, s_.column, s_.direction);
        if (!jog_cells_free(s_, rs, cs)) return START_FAILED;
        int ct = t_.column + jog_[1] * offset(1);
        if (ct < 0 || ct > pg.columns) return PASS_ENDS;
        if (kind_ == RTR_TARGET_MARGIN) {
            ct += t_.column == 0 ? pg.margin + 1 : -(pg.margin + 1);
            if (ct < 0 || ct > pg.columns) return PASS_ENDS;
        }
        int rt = rtr_free_row_for_vertical_end(pg, t_.row, ct, t_.column, t_.direction);
        if (!jog_cells_free(t_, rt, ct)) return TARGET_FAILED;
        if (!rtr_row_run_free(rs, s_.column, cs, false)) return START_FAILED;
        if (!rtr_row_run_free(rt, t_.column, ct, false)) return TARGET_FAILED;
        jog_s_ = {rs, cs};
        jog_t_ = {rt, ct};
        middle_.clear();
        return join(pass) ? FOUND : NOT_JOINED;
    }

    // Joins the two jog points, directly, by one turn, through a middle row or by a U-detour.
    bool join(int pass) {
        int rs = jog_s_.row, cs = jog_s_.column, rt = jog_t_.row, ct = jog_t_.column;
        bool far_blocked_s = false, far_blocked_t = false;
        if (rs == rt) {
            if (cs == ct || rtr_row_run_free(rs, cs, ct, s_.direction == 0)) return true;
        } else if (cs == ct) {
            for (int r = std::min(rs, rt) + 1; r < std::max(rs, rt); ++r)
                if (!passes_column(cell(r, cs))) return false;   // no detour helps in one column
            return true;
        } else {
            bool target_first = cs < ct && (w_.bus || (t_.direction == 4 && rt < rs) || (t_.direction == 3 && rt > rs));
            int reach_s = 0, reach_t = 0;
            if (target_first) {
                reach_t = scan_column(ct, rt, rs);
                if (reach_t == rs && free_cell(rs, ct) && rtr_row_run_free(rs, cs, ct, false)) {
                    middle_ = {{rs, ct}};
                    return true;
                }
                reach_s = scan_column(cs, rs, rt);
            } else {
                reach_s = scan_column(cs, rs, rt);
                if (reach_s == rt && free_cell(rt, cs) && rtr_row_run_free(rt, cs, ct, false)) {
                    middle_ = {{rt, cs}};
                    return true;
                }
                reach_t = scan_column(ct, rt, rs);
            }
            // The middle rows that both columns reach (they overlap when the target's column
            // reaches at least as far toward the start as the start's column leaves it), tried
            // from the target's reach toward the start's.
            if ((reach_t - reach_s) * sign(rs - rt) >= 0) {
                const int step = sign(reach_s - reach_t);
                for (int m = reach_t;; m += step) {
                    if (free_cell(m, cs) && free_cell(m, ct) && rtr_row_run_free(m, cs, ct, false)) {
                        middle_ = {{m, cs}, {m, ct}};
                        return true;
                    }
                    if (m == reach_s) break;
                }
            }
            far_blocked_s = reach_s != rt;
            far_blocked_t = reach_t != rs;
        }
        if (pass == 0 && !w_.bus) return false;
        return u_detour(far_blocked_s, far_blocked_t);
    }

    bool u_detour(bool far_blocked_s, bool far_blocked_t) {
        int rs = jog_s_.row, cs = jog_s_.column, rt = jog_t_.row, ct = jog_t_.column;
        int low = std::min(rs, rt), high = std::max(rs, rt);
        // A column blocked toward the other end cannot carry a detour beyond that end.
        bool below_ok = !(far_blocked_s && rt < rs) && !(far_blocked_t && rs < rt);
        bool above_ok = !(far_blocked_s && rt > rs) && !(far_blocked_t && rs > rt);
        auto search = [&](int from, int step, int stop) {
            for (int m = from; step < 0 ? m >= stop : m <= stop; m += step) {
                int a = cell(m, cs), b = cell(m, ct);
                if (!passes_column(a) || !passes_column(b)) break;
                if (a == SCH_CELL_FREE && b == SCH_CELL_FREE && rtr_row_run_free(m, cs, ct, false)) return m;
            }
            return -1;
        };
        int below = below_ok ? search(low - 1, -1, 1) : -1;
        int above = above_ok ? search(high + 1, 1, w_.page.rows - 1) : -1;
        auto cost = [&](int m) { return std::abs(rs - m) + std::abs(m - rt) + std::abs(cs - ct); };
        int m = -1;
        if (above >= 0 && below >= 0)
            m = cost(above) > cost(below) ? below : above;
        else
            m = above >= 0 ? above : below;
        if (m < 0) return false;
        middle_ = {{m, cs}, {m, ct}};
        return true;
    }

    void assemble(std::vector<RtrCell>* path) {
        std::vector<RtrCell> p = {{s_.row, s_.column}, jog_s_};
        p.insert(p.end(), middle_.begin(), middle_.end());
        p.push_back(jog_t_);
        p.push_back({t_.row, t_.column});
        if (p[0].row != p[1].row && p[0].column != p[1].column) p.insert(p.begin() + 1, RtrCell{jog_s_.row, s_.column});
        size_t n = p.size();
        if (p[n - 2].row != p[n - 1].row && p[n - 2].column != p[n - 1].column)
            p.insert(p.end() - 1, RtrCell{p[n - 2].row, p[n - 1].column});
        rtr_drop_collinear(p);
        path->swap(p);
    }

    RtrWork& w_;
    RtrEnd s_, t_;
    RtrTarget kind_;
    int reach_[2] = {0, 0};
    int jog_[2] = {0, 0};
    int k_[2] = {1, 1};
    RtrCell jog_s_{}, jog_t_{};
    std::vector<RtrCell> middle_;
};

// Raises the last two points of a path that ends at a margin to the first row, from the
// corner before them toward the end, whose run reaches the margin and where the texts' edge
// column is free for 2n + 1 rows.
void lift_margin_run(const RtrWork& w, std::vector<RtrCell>& p, int n) {
    const RtrPage& pg = w.page;
    size_t size = p.size();
    if (size < 3) return;
    RtrCell& last = p[size - 1];
    RtrCell& before = p[size - 2];
    const RtrCell corner = p[size - 3];
    if ((last.column != 0 && last.column != pg.columns) || corner.column != before.column) return;
    int edge = last.column == 0 ? pg.margin - 1 : pg.columns - pg.margin + 1;
    int step = sign(last.row - corner.row);
    for (int m = corner.row;; m += step) {
        bool free = rtr_row_run_free(m, corner.column, last.column, false);
        for (int r = m - 1; free && r <= m - 1 + 2 * n; ++r) free = free_cell(r, edge);
        if (free) {
            before.row = last.row = m;
            return;
        }
        if (m == last.row || step == 0) return;
    }
}

// Records a path found to its target: joined to a path it crosses, lengthened to the identity
// or lifted at the margin, and the rightmost pin path end kept.
void record_path(RtrWork& w, std::vector<RtrCell> p, RtrTarget kind, const RtrEnd& target, int reach_t,
                 PinInstance* start_pin, PinInstance* end_pin) {
    if (!w.paths.empty() && (p.size() > 2 || (p.size() == 2 && kind == RTR_TARGET_PIN))) {
        std::vector<std::vector<RtrCell>> recorded;
        for (const RtrPath& r : w.paths) recorded.push_back(r.points);
        rtr_join_crossing_path(p, recorded);
    }
    if (kind == RTR_TARGET_IDENTITY) p.push_back({p.back().row, p.back().column + 1});
    if (kind != RTR_TARGET_PIN && p.size() > 2)
        lift_margin_run(w, p, std::max(1, target.column == 0 ? w.left_count : w.right_count));
    rtr_drop_collinear(p);
    if (kind == RTR_TARGET_PIN) {
        for (const RtrCell& c : p) w.max_column = std::max(w.max_column, c.column);
        if (!w.has_right_end || target.column >= w.right_end.column) {
            w.has_right_end = true;
            w.right_end = target;
            w.right_reach = reach_t;
        }
    }
    w.paths.push_back(RtrPath{std::move(p), kind, start_pin, end_pin});
}

// The row of an end target's texts: n texts two rows apart, from the start's row outward.
int target_row(const RtrWork& w, int start_row, int column, int n) {
    const RtrPage& pg = w.page;
    auto fits = [&](int r) {
        return rtr_cell_free_for_text(pg, r, column, w.name_length) &&
               rtr_cell_free_for_text(pg, r - 1, column, w.name_length);
    };
    int up = 0, down = 0;
    for (int k = 0; start_row - k >= 0 || start_row + k <= pg.rows;) {
        int r = start_row + k;
        if (r <= pg.rows) {
            if (fits(r)) {
                if (++up == n) return r - 2 * n + 2;
            } else {
                up = 0;
            }
        }
        r = start_row - k;
        if (r > 1) {
            if (fits(r)) {
                if (++down == n) return r;
            } else {
                down = 0;
            }
        }
        k += up != 0 ? 2 : 1;
    }
    return -1;
}

// The column of the identity of a connection without references.
int identity_column(const RtrWork& w, const RtrEnd& start) {
    const RtrPage& pg = w.page;
    if (start.direction == 1) return start.column + 6;
    int high = pg.columns - pg.margin - 25;
    for (int i = 0;; ++i) {
        int candidate = pg.margin + 17 + std::max(0, i - 1) * pg.band;
        if (candidate > high) return pg.columns;
        if (candidate < w.max_column || candidate < start.column) continue;
        if (!rtr_column_allowed(pg, candidate + pg.band, 2) || start.column <= candidate - pg.band) return candidate + 2;
    }
}

int unrouted_state(const RtrWork& w, int state) { return w.bus && state != 0 ? 6 : state; }

// The path from the root or the rightmost path end to the left margin (phase 1), or to the
// right margin or the identity (phase 2).
void route_end_path(RtrWork& w, const RoutePin& root) {
    const RtrPage& pg = w.page;
    RtrEnd start = root.end;
    PinInstance* start_pin = root.pin;
    int reach = -1;
    if (w.phase == 2 && w.has_right_end) {
        start = w.right_end;
        start_pin = nullptr;
        reach = w.right_reach;
    }
    RtrTarget kind = RTR_TARGET_MARGIN;
    int column = 0, n = 1;
    if (w.phase == 1) {
        n = w.left_count;
    } else if (w.right_refs) {
        column = pg.columns;
        n = w.right_count;
    } else {
        kind = RTR_TARGET_IDENTITY;
        column = identity_column(w, start);
    }
    if (column > pg.columns - pg.margin - 25) column = pg.columns;
    RtrEnd target{0, column, column == 0 ? 2 : 1};
    int row = target_row(w, start.row, column, std::max(n, 1));
    int dotted_state = unrouted_state(w, kind == RTR_TARGET_IDENTITY ? 2 : 1);
    if (row < 0) {
        target.row = start.row;
        rtr_make_dotted_leg(w, start, target, kind, dotted_state);
        return;
    }
    target.row = row;
    std::vector<RtrCell> path;
    int reach_t = 0;
    PathSearch search(w, start, target, kind);
    bool found = search.run(reach, &path, &reach_t);
    // Without right references routing ends after this path.
    if (!w.right_refs) w.phase = 2;
    if (found)
        record_path(w, std::move(path), kind, target, reach_t, start_pin, nullptr);
    else
        rtr_make_dotted_leg(w, start, target, kind, dotted_state);
}

// The middle of a cell's edge on a pin's side, for the half-cell legs of two pins in one cell.
void cell_edge(const RtrCell& c, int direction, double* row, double* column) {
    *row = c.row + 0.5;
    *column = c.column + 0.5;
    switch (direction) {
    case 1: *column = c.column + 1.0; break;
    case 2: *column = c.column; break;
    case 3: *row = c.row + 1.0; break;
    case 4: *row = c.row; break;
    default: break;
    }
}

// Two pins in one cell: half-cell legs from each pin's side of the cell to its centre.
void join_in_cell(RtrWork& w, const RtrEnd& s, const RtrEnd& t) {
    if (w.bus || t.direction == 0) return;
    int code = cell(s.row, s.column);
    bool both_horizontal = rtr_horizontal(s.direction) && rtr_horizontal(t.direction);
    bool both_vertical = rtr_vertical(s.direction) && rtr_vertical(t.direction);
    if (!(code == SCH_CELL_FREE || code == SCH_CELL_JUNCTION || code == SCH_CELL_CORNER ||
          (code == SCH_CELL_VERTICAL && both_horizontal) || (code == SCH_CELL_HORIZONTAL && both_vertical)))
        return;
    RtrCell c{s.row, s.column};
    double r, k;
    if (s.direction != 0) {
        cell_edge(c, s.direction, &r, &k);
        rtr_make_leg(w.connection, {rtr_new_point(r, k), rtr_new_point(c.row + 0.5, c.column + 0.5)}, SCH_LEG_SOLID, 0);
    }
    cell_edge(c, t.direction, &r, &k);
    RouteLeg* second =
        rtr_make_leg(w.connection, {rtr_new_point(c.row + 0.5, c.column + 0.5), rtr_new_point(r, k)}, SCH_LEG_SOLID, 0);
    w.shared.push_back(RtrShared{c, second});
}

// The route points of the first scratch list with their cells and directions.
std::vector<RoutePin> read_route_points() {
    std::vector<RoutePin> out;
    ring_for_each<RoutePoint>(sdb_state().route_scratch1, [&](RoutePoint* p) {
        RoutePin r{};
        r.end.row = sch_grid_unit(p->x);
        r.end.column = sch_grid_unit(p->y);
        r.end.direction = p->pin ? sch_pin_direction(p->pin) : 0;
        r.pin = p->pin && !is_direction_pin(p->pin) ? p->pin : nullptr;
        out.push_back(r);
    });
    return out;
}

void draw_symbols(Connection* c, const std::vector<RoutePin>& points) {
    for (const RoutePin& p : points) {
        if (!p.pin) continue;
        if (free_cell(p.end.row, p.end.column)) {
            sch_grid_set_cell(p.end.row, p.end.column, SCH_CELL_SYMBOL);
        } else if (cell(p.end.row, p.end.column) == SCH_CELL_SYMBOL) {
            // The net's own symbol stands there already: another of its pins ends in the cell,
            // or the net was routed before. No other net's pin ends where this one does.
            continue;
        } else {
            std::string msg = "\nCan't draw conn. symbol for: " + c->signal->name;
            sch_show_prompt(msg.c_str());
        }
    }
}

}  // namespace

SchRoutingMode sch_routing_mode() { return g_mode; }
void sch_set_routing_mode(SchRoutingMode mode) { g_mode = mode; }

void sch_sort_route_points(RingNode* points) {
    std::vector<RoutePoint*> all;
    ring_for_each<RoutePoint>(points, [&](RoutePoint* p) {
        ring_unlink(p);
        all.push_back(p);
    });
    if (all.empty()) return;
    // A coordinate that is no number (files may hold any) sorts last.
    auto key = [](float v) { return std::isnan(v) ? std::numeric_limits<float>::infinity() : v; };
    const RoutePoint* first = *std::min_element(all.begin(), all.end(), [&](const RoutePoint* a, const RoutePoint* b) {
        return key(a->y) < key(b->y) || (key(a->y) == key(b->y) && key(a->x) < key(b->x));
    });
    const float root_row = key(first->x);
    std::stable_sort(all.begin(), all.end(), [&](const RoutePoint* a, const RoutePoint* b) {
        if (key(a->y) != key(b->y)) return key(a->y) < key(b->y);
        float da = key(std::fabs(key(a->x) - root_row)), db = key(std::fabs(key(b->x) - root_row));
        if (da != db) return da < db;
        return key(a->x) < key(b->x);
    });
    for (RoutePoint* p : all) ring_insert_before(p, points);
}

void sch_clear_route_points() {
    ring_for_each<RoutePoint>(sdb_state().route_scratch1, [](RoutePoint* p) {
        ring_unlink(p);
        mem_delete(p);
    });
}

int sch_collect_route_points(const Connection* c) {
    sch_clear_route_points();
    if (!c || !c->signal) return 0;
    RingNode* list = sdb_state().route_scratch1;
    ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (!pin || !pin->placement || pin->placement->page != c->page) return;
        RoutePoint* p = sdb_new_route_point(pin);
        if (sch_pin_point(pin, p))
            ring_insert_before(p, list);
        else
            mem_delete(p);
    });
    sch_sort_route_points(list);
    return ring_count(list);
}

void sch_route_connection(Connection* c) {
    if (!c || !c->signal || !sch_grid().words) return;
    SchGridWalk walk;
    SchematicDatabase& db = sdb_state();
    Signal* s = c->signal;
    c->flags = static_cast<uint8_t>(c->flags & ~SCH_ROUTE_STATE_MASK);
    std::vector<RoutePin> points = read_route_points();
    if (s->flags & SCH_SIGNAL_SYMBOLS) {
        draw_symbols(c, points);
        return;
    }
    RtrWork w{};
    w.connection = c;
    w.bus = (s->flags & 3) == 1;
    w.page = rtr_page();
    w.name_length = static_cast<int>(s->name.size());
    w.left_count = ring_count(db.reference_texts1);
    w.right_count = ring_count(db.reference_texts2);
    w.left_refs = w.left_count > 0;
    w.right_refs = w.right_count > 0;
    w.max_column = -1;
    w.last_k[0] = w.last_k[1] = 1;
    sch_free_reference_texts(c->page_refs);
    if (w.left_refs || w.right_refs) {
        w.phase = 0;
        c->flags = static_cast<uint8_t>(c->flags & ~SCH_CONNECTION_NO_IDENTITY);
    } else {
        w.phase = !(c->flags & SCH_CONNECTION_NO_IDENTITY) && !w.bus ? 0 : 2;
    }
    const int start_phase = w.phase;
    if (points.empty()) return;
    const RoutePin& root = points[0];

    RtrEnd previous{0, 0, 0};
    PinInstance* previous_pin = nullptr;
    bool have_previous = false, failed = false;
    for (size_t i = 1; i < points.size(); ++i) {
        const RtrEnd& t = points[i].end;
        const RtrEnd& a = root.end;
        bool from_previous = false;
        if (failed) {
            failed = false;
        } else if (have_previous) {
            if (previous.row == t.row && previous.column == t.column) {
                from_previous = true;
            } else if (rtr_vertical(previous.direction) && !w.bus) {
                from_previous = false;
            } else if (std::abs(previous.column - t.column) <= 5 &&
                       (std::abs(t.row - previous.row) < std::abs(a.row - t.row) || a.column < t.column - 9)) {
                from_previous = true;
            } else if (std::abs(previous.row - t.row) <= 5 && !w.bus &&
                       (std::abs(t.column - previous.column) < std::abs(a.column - t.column) ||
                        std::abs(t.column - previous.column) <= 9)) {
                w.rotation[0] = w.rotation[1] = 0;
                from_previous = true;
            }
        }
        RtrEnd s = from_previous ? previous : a;
        PinInstance* start_pin = from_previous ? previous_pin : root.pin;
        if (s.column == t.column) {
            for (int side = 0; side < 2; ++side)
                if (w.rotation[side] == 0) w.rotation[side] = w.last_k[side] - 1;
        } else {
            w.rotation[0] = w.rotation[1] = 0;
        }
        if (s.row == t.row && s.column == t.column) {
            join_in_cell(w, s, t);
            continue;
        }
        previous = t;
        previous_pin = points[i].pin;
        have_previous = true;
        std::vector<RtrCell> path;
        int reach_t = 0;
        PathSearch search(w, s, t, RTR_TARGET_PIN);
        if (search.run(-1, &path, &reach_t)) {
            record_path(w, std::move(path), RTR_TARGET_PIN, t, reach_t, start_pin, points[i].pin);
        } else {
            failed = true;
            rtr_make_dotted_leg(w, s, t, RTR_TARGET_PIN, unrouted_state(w, i == 1 ? 0 : 1));
        }
    }

    if (start_phase == 0) {
        w.phase = w.left_refs ? 1 : 2;
        if (w.phase == 1) {
            route_end_path(w, root);
            if (w.right_refs) {
                w.phase = 2;
                route_end_path(w, root);
            }
        } else {
            route_end_path(w, root);
        }
    } else if (points.size() == 1) {
        route_end_path(w, root);
    }
    rtr_make_legs(w);
}
