// The routing grid map: its block, cell access and what enters it.
#include "schematic/kernel/gridmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "base/mem.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridtrace.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// The only map: 4-bit cells packed four to a 16-bit word, row by row, plus a band table indexed by
// column / band width.
RoutingGrid g_grid;
// Controls whether sch_grid_set_cell counts, records, probes or replays its writes.
SchGridTrace g_trace;

bool inside(int row, int column) {
    // Rows run 1..rows and columns 0..columns. Without a map nothing is inside, so reads give an
    // obstacle and writes do nothing.
    return g_grid.words && row >= 1 && row <= g_grid.rows && column >= 0 && column <= g_grid.columns;
}

void free_blocks() {
    // The recorded trace is forgotten before the map it refers to goes away.
    sch_grid_forget_record();
    mem_dispose(g_grid.words);
    mem_dispose(g_grid.bands);
    g_grid.words = nullptr;
    g_grid.bands = nullptr;
}

int grid_floor(double v) { return sch_grid_unit(v); }
// Ceiling computed as −floor(−v): 2.3 gives −floor(−2.3) = 3. Both go through sch_grid_unit's
// clamp.
int grid_ceil(double v) { return -sch_grid_unit(-v); }

// Cuts the parameter range [*t0, *t1] of the line a + d t to where the line lies within
// low..high; false when it never does.
bool clip_axis(double a, double d, double low, double high, double* t0, double* t1) {
    // Example: a = −2 and d = 4 over 0..5 give ta 0.5 and tb 1.75, so [0, 1] becomes [0.5, 1]. A
    // line parallel to the axis keeps its range only when it already lies inside.
    if (d == 0) return a >= low && a <= high;
    double ta = (low - a) / d, tb = (high - a) / d;
    if (ta > tb) std::swap(ta, tb);
    *t0 = std::max(*t0, ta);
    *t1 = std::min(*t1, tb);
    return *t0 <= *t1;
}

// Marks the cells a line from (r1, c1) to (r2, c2) (page points) passes, in half-cell steps;
// only the part of the line over the map is walked.
void mark_line(double r1, double c1, double r2, double c2, int code, bool skip_end) {
    double t0 = 0.0, t1 = 1.0;
    // Clipped to one cell beyond the map on each side; sch_grid_set_cell drops whatever still
    // falls outside.
    if (!clip_axis(r1, r2 - r1, 0.0, g_grid.rows + 1.0, &t0, &t1) ||
        !clip_axis(c1, c2 - c1, -1.0, g_grid.columns + 1.0, &t0, &t1))
        return;
    double length = std::max(std::fabs(r2 - r1), std::fabs(c2 - c1)) * (t1 - t0);
    // Two samples per unit of the longer axis: (1,0)-(1,3) takes 6 steps through columns 0, 0.5 …
    // 3 and marks cells 0..3 of row 1. A line of no length marks a single cell.
    int steps = static_cast<int>(std::ceil(length * 2.0));
    int end_row = grid_floor(r2), end_column = grid_floor(c2);
    for (int i = 0; i <= steps; ++i) {
        double t = t0 + (steps ? (t1 - t0) * i / steps : 0.0);
        int r = grid_floor(r1 + (r2 - r1) * t);
        int c = grid_floor(c1 + (c2 - c1) * t);
        // Every sample in the cell of the unclipped end is skipped, not only the last sample.
        if (skip_end && r == end_row && c == end_column) continue;
        sch_grid_set_cell(r, c, code);
    }
}

void mark_box(const double* box, int code) {
    sch_grid_set_box(grid_floor(box[0]), grid_floor(box[1]), grid_floor(box[2]), grid_floor(box[3]), code);
}

void mark_polyline_points(const Polyline* p, int code, const Placement* placement) {
    // Consecutive point pairs form the segments; a placement maps symbol points onto the page.
    for (size_t i = 0; i + 3 < p->points.size(); i += 2) {
        double r1 = p->points[i], c1 = p->points[i + 1], r2 = p->points[i + 2], c2 = p->points[i + 3];
        if (placement) {
            sch_placement_point(placement, r1, c1, &r1, &c1);
            sch_placement_point(placement, r2, c2, &r2, &c2);
        }
        mark_line(r1, c1, r2, c2, code, false);
    }
}

}  // namespace

RoutingGrid& sch_grid() { return g_grid; }

SchGridTrace& sch_grid_trace() { return g_trace; }

// Each row holds 4 × words_per_row cells: with 3 words per row, row 2 column 5 is cell 17, which
// is nibble 1 of word 4, the same word sch_grid_cell reads.
int32_t sch_grid_cell_number(int row, int column) { return (row - 1) * 4 * g_grid.words_per_row + column; }

int32_t sch_grid_cell_count() { return g_grid.words ? 4 * g_grid.words_per_row * g_grid.rows : 0; }

void sch_grid_free_cell_number(int32_t n) {
    // Clears the cell's four bits directly, with no bounds check, no trace and no change to
    // pristine.
    g_grid.words[n / 4] = static_cast<uint16_t>(g_grid.words[n / 4] & ~(0xF << (4 * (n % 4))));
}

void sch_grid_touch(int row, int column) {
    // In RECORD and PROBE modes, lists the cell without writing it.
    const SchGridTraceMode m = g_trace.mode;
    if ((m == SchGridTraceMode::RECORD || m == SchGridTraceMode::PROBE) && inside(row, column))
        g_trace.cells->push_back(sch_grid_cell_number(row, column));
}

int sch_grid_unit(double v) {
    // NaN and values at or below −10001 give −10001; larger values are capped at 10001 before
    // rounding down.
    constexpr double kLimit = SCH_GRID_MAX + 2.0;
    if (!(v > -kLimit)) return static_cast<int>(-kLimit);
    return static_cast<int>(std::floor(std::min(v, kLimit)));
}

void sch_grid_reset() {
    free_blocks();
    sch_grid_free_record();
    g_grid = RoutingGrid{};
}

int sch_grid_allocate(int rows, int columns, int band_width) {
    if (rows < 1 || columns < 0 || band_width < 1) return 0;
    // Columns 0..C make C + 1 cells, rounded up to whole words: C = 7 needs 2 words, C = 8 needs
    // 3. Bands: C = 100 with B = 30 gives 4, covering columns / B of 0 to 3.
    int32_t per_row = (columns + 4) / 4;
    int32_t bands = columns / band_width + 1;
    // A map that cannot be had is no failure of the program: warnings stay off meanwhile.
    int warnings = mem_enable_warnings(0);
    sch_grid_forget_record();
    // With the same rows and words per row, the cells are kept as they stand and not cleared.
    if (g_grid.words && g_grid.rows == rows && g_grid.words_per_row == per_row) {
        g_grid.columns = columns;
        // The column table follows the format's C and B even when the map is kept: the
        // router indexes it by column / B.
        if (g_grid.band_count != bands) {
            mem_dispose(g_grid.bands);
            g_grid.bands = static_cast<int16_t*>(mem_alloc_zeroed(static_cast<size_t>(bands) * sizeof(int16_t)));
            g_grid.band_count = bands;
        }
        mem_enable_warnings(warnings);
        if (g_grid.bands) return 1;
        // When the band table cannot be had, the kept map is released too.
        free_blocks();
        g_grid.band_count = 0;
        return 0;
    }
    free_blocks();
    g_grid.rows = rows;
    g_grid.columns = columns;
    g_grid.words_per_row = per_row;
    // One word row more than the rows is allocated.
    size_t words = static_cast<size_t>(per_row) * static_cast<size_t>(rows + 1);
    g_grid.words = static_cast<uint16_t*>(mem_alloc_zeroed(words * sizeof(uint16_t)));
    if (g_grid.words) g_grid.bands = static_cast<int16_t*>(mem_alloc_zeroed(static_cast<size_t>(bands) * sizeof(int16_t)));
    mem_enable_warnings(warnings);
    if (!g_grid.words || !g_grid.bands) {
        free_blocks();
        return 0;
    }
    g_grid.last_word = static_cast<int32_t>(words) - 1;
    g_grid.band_count = bands;
    // A fresh zeroed map counts as unchanged.
    g_trace.pristine = true;
    return 1;
}

int sch_grid_cell(int row, int column) {
    if (!inside(row, column)) return SCH_CELL_OBSTACLE;
    uint16_t word = g_grid.words[(row - 1) * g_grid.words_per_row + column / 4];
    // Column c sits in bits 4·(c mod 4) of its word.
    return (word >> (4 * (column % 4))) & 0xF;
}

void sch_grid_set_cell(int row, int column, int code) {
    if (!inside(row, column)) return;
    // OFF and RECORD write; TRACK writes and lists each cell the first time it is written; PROBE
    // records without writing; REPLAY writes only cells flagged by an earlier TRACK.
    switch (g_trace.mode) {
    case SchGridTraceMode::OFF: break;
    case SchGridTraceMode::TRACK: {
        const int32_t n = sch_grid_cell_number(row, column);
        if (!g_trace.flags[static_cast<size_t>(n)]) {
            g_trace.flags[static_cast<size_t>(n)] = 1;
            g_trace.written.push_back(n);
        }
        break;
    }
    case SchGridTraceMode::RECORD: g_trace.cells->push_back(sch_grid_cell_number(row, column)); break;
    case SchGridTraceMode::PROBE: g_trace.cells->push_back(sch_grid_cell_number(row, column)); return;
    case SchGridTraceMode::REPLAY:
        if (!g_trace.flags[static_cast<size_t>(sch_grid_cell_number(row, column))]) return;
        break;
    }
    // Any write marks the map as changed since it was last cleared.
    g_trace.pristine = false;
    uint16_t& word = g_grid.words[(row - 1) * g_grid.words_per_row + column / 4];
    int shift = 4 * (column % 4);
    word = static_cast<uint16_t>((word & ~(0xF << shift)) | ((code & 0xF) << shift));
}

void sch_grid_set_box(int row1, int column1, int row2, int column2, int code) {
    if (!g_grid.words) return;
    // The corners are ordered, then the box is clipped to the map, so a box partly off the page
    // still marks its inside part.
    if (row1 > row2) std::swap(row1, row2);
    if (column1 > column2) std::swap(column1, column2);
    row1 = std::max(row1, 1);
    row2 = std::min(row2, g_grid.rows);
    column1 = std::max(column1, 0);
    column2 = std::min(column2, g_grid.columns);
    // While this walk lives, sch_grid_low_memory keeps the map in place.
    SchGridWalk walk;
    for (int r = row1; r <= row2; ++r)
        for (int c = column1; c <= column2; ++c) sch_grid_set_cell(r, c, code);
}

void sch_clear_routing_grid() {
    if (!g_grid.words) return;
    // Zeroes cells and bands in place and keeps the map's size.
    sch_grid_forget_record();
    g_trace.pristine = true;
    std::memset(g_grid.words, 0, static_cast<size_t>(g_grid.last_word + 1) * sizeof(uint16_t));
    std::memset(g_grid.bands, 0, static_cast<size_t>(g_grid.band_count) * sizeof(int16_t));
}

void sch_mark_format_areas(const SheetFormat* format) {
    if (!g_grid.words || !format) return;
    const std::vector<int16_t>& a = format->areas;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        // Rows from the block's first to its last; none at or below 0, none beyond R.
        int row1 = std::max<int>(a[i], 1), row2 = std::min<int>(a[i + 2], g_grid.rows);
        int column1 = std::max<int>(a[i + 1], 0), column2 = std::min<int>(a[i + 3], g_grid.columns);
        // Blocks that lie wholly outside after clipping are skipped.
        if (row1 > row2 || column1 > column2) continue;
        sch_grid_set_box(row1, column1, row2, column2, SCH_CELL_OBSTACLE);
    }
}

void sch_mark_item_in_grid(const Text* text, const Polyline* polyline, int code, int add) {
    if (!g_grid.words) return;
    // Removal writes FREE over the same cells, whatever else shared them.
    int value = add ? code : SCH_CELL_FREE;
    SchGridWalk walk;
    // In TRACK mode the item is noted before any of its cells are written.
    if (g_trace.mode == SchGridTraceMode::TRACK) {
        if (text) sch_grid_item_marked(SchGridMarked::TEXT, text);
        if (polyline) sch_grid_item_marked(SchGridMarked::POLYLINE, polyline);
    }
    if (text) {
        double box[4];
        sch_text_extent(text, box);
        mark_box(box, value);
    }
    if (polyline) mark_polyline_points(polyline, value, nullptr);
}

void sch_mark_part_in_grid(const Placement* p, int grid_x, int grid_y, int add) {
    if (!g_grid.words || !p || !p->part) return;
    // The copy lets the part be marked at the given grid position without touching its own
    // placement.
    Placement at = *p;
    at.grid_x = static_cast<int16_t>(grid_x);
    at.grid_y = static_cast<int16_t>(grid_y);
    int value = add ? SCH_CELL_OBSTACLE : SCH_CELL_FREE;
    SchGridWalk walk;
    if (g_trace.mode == SchGridTraceMode::TRACK) sch_grid_item_marked(SchGridMarked::PART, p);
    if (const Symbol* s = p->part->symbol) {
        double box[4];
        sch_symbol_box(&at, box);
        // The body's cells: those whose lower corner lies inside it.
        sch_grid_set_box(grid_ceil(box[0]), grid_ceil(box[1]), grid_ceil(box[2]) - 1, grid_ceil(box[3]) - 1, value);
        ring_for_each<Text>(s->texts, [&](Text* t) {
            // Texts whose string is "HIDDEN" take no cells.
            if (t->string == "HIDDEN") return;
            double row, column, box4[4];
            sch_placement_point(&at, t->x, t->y, &row, &column);
            sch_text_extent_at(t, row, column, box4);
            mark_box(box4, value);
        });
        ring_for_each<Polyline>(s->polylines, [&](Polyline* l) { mark_polyline_points(l, value, &at); });
    }
    for (const PinDef* d : p->part->pins) {
        if (!d) continue;
        double r1, c1, r2, c2;
        sch_placement_point(&at, d->x1, d->y1, &r1, &c1);
        sch_placement_point(&at, d->x2, d->y2, &r2, &c2);
        // The connection end's cell stays open for the wire that reaches the pin.
        mark_line(r1, c1, r2, c2, value, true);
    }
    // Texts of the symbol may reach over a pin end: the ends are opened again.
    if (add) {
        // Only when adding; a removal leaves the pin ends as the passes above wrote them.
        for (const PinDef* d : p->part->pins) {
            if (!d) continue;
            double r, c;
            sch_placement_point(&at, d->x2, d->y2, &r, &c);
            sch_grid_set_cell(grid_floor(r), grid_floor(c), SCH_CELL_FREE);
        }
    }
}

namespace {

// A cell code after a wire along a row (horizontal) or a column passes it.
int wire_code(int code, bool horizontal) {
    // Example: a horizontal wire makes a free cell horizontal and a vertical cell a crossing;
    // every other code stays.
    int along = horizontal ? SCH_CELL_HORIZONTAL : SCH_CELL_VERTICAL;
    int across = horizontal ? SCH_CELL_VERTICAL : SCH_CELL_HORIZONTAL;
    if (code == SCH_CELL_FREE) return along;
    if (code == across) return SCH_CELL_CROSSING;
    return code;
}

// A cell code after a corner or a leg end is made on it.
int vertex_code(int code) {
    // Free cells become corners, and wire or crossing cells become junctions; every other code
    // stays.
    if (code == SCH_CELL_FREE) return SCH_CELL_CORNER;
    if (code == SCH_CELL_HORIZONTAL || code == SCH_CELL_VERTICAL || code == SCH_CELL_CROSSING)
        return SCH_CELL_JUNCTION;
    return code;
}

// True when a route point lies at a pin of the connection's signal.
bool at_pin(const Connection* c, const RoutePoint* p) {
    // A point linked to a pin counts at once; otherwise any pin of the signal on this page whose
    // end coincides with the point counts.
    if (p->pin) return true;
    bool hit = false;
    ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        double row, column;
        if (!hit && pin && pin->placement && pin->placement->page == c->page &&
            sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y) &&
            sch_point_distance_squared(row, column, p->x, p->y, SCH_ROUTE_TOLERANCE) < SCH_COINCIDE)
            hit = true;
    });
    return hit;
}

void mark_leg(const Connection* c, const RouteLeg* leg) {
    // Legs whose low four bits equal 3 leave the map unchanged.
    if ((leg->byte & 15) == 3) return;
    std::vector<const RoutePoint*> points;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) { points.push_back(p); });
    // The vertices first, on the map as the leg finds it: a corner on a free cell differs from
    // one made on a wire.
    std::vector<std::pair<int, int>> vertices;
    for (size_t i = 0; i < points.size(); ++i) {
        bool end = i == 0 || i + 1 == points.size();
        // Leg ends at pins are not made vertices, so the segment pass below gives their cells a
        // wire code.
        if (end && at_pin(c, points[i])) continue;
        int r = grid_floor(points[i]->x), col = grid_floor(points[i]->y);
        vertices.push_back({r, col});
        // Each vertex code is worked out from the cell's code before the write.
        sch_grid_set_cell(r, col, vertex_code(sch_grid_cell(r, col)));
    }
    auto is_vertex = [&](int r, int col) {
        for (auto& v : vertices)
            if (v.first == r && v.second == col) return true;
        return false;
    };
    // Only segments along a row or a column are marked. Example: (1,1)-(1,4)-(3,4) makes corners
    // at the three points, horizontal cells 2..3 in row 1 and a vertical cell in row 2 of column
    // 4.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        int r1 = grid_floor(points[i]->x), c1 = grid_floor(points[i]->y);
        int r2 = grid_floor(points[i + 1]->x), c2 = grid_floor(points[i + 1]->y);
        if (r1 == r2) {
            for (int col = std::min(c1, c2); col <= std::max(c1, c2); ++col)
                if (!is_vertex(r1, col)) sch_grid_set_cell(r1, col, wire_code(sch_grid_cell(r1, col), true));
        } else if (c1 == c2) {
            for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                if (!is_vertex(r, c1)) sch_grid_set_cell(r, c1, wire_code(sch_grid_cell(r, c1), false));
        }
    }
}

}  // namespace

void sch_mark_connection_in_grid(const Connection* c, int remove) {
    // Only connections on the current page touch the map.
    if (!g_grid.words || !c || !c->signal || c->page != sdb_state().current_page) return;
    SchGridWalk walk;
    if (remove) {
        // Removal hands over to a rebuild of the map without this connection.
        sch_refresh_routing_grid_without(c);
        return;
    }
    if (g_trace.mode == SchGridTraceMode::TRACK) sch_grid_item_marked(SchGridMarked::CONNECTION, c);
    // When flag 4 of the signal is set, only its pin ends on this page are marked, as SYMBOL where
    // the cell is free.
    if (c->signal->flags & 4) {
        ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            double row, column;
            if (!pin || !pin->placement || pin->placement->page != c->page ||
                !sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y))
                return;
            sch_grid_touch(grid_floor(row), grid_floor(column));
            if (sch_grid_cell(grid_floor(row), grid_floor(column)) == SCH_CELL_FREE)
                sch_grid_set_cell(grid_floor(row), grid_floor(column), SCH_CELL_SYMBOL);
        });
        return;
    }
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) { mark_leg(c, leg); });
}

void sch_mark_leg_in_grid(const Connection* c, const RouteLeg* leg) {
    // Same conditions as sch_mark_connection_in_grid; a signal with flag 4 set marks no leg.
    if (!g_grid.words || !c || !leg || !c->signal || (c->signal->flags & 4) || c->page != sdb_state().current_page)
        return;
    SchGridWalk walk;
    if (g_trace.mode == SchGridTraceMode::TRACK) sch_grid_item_marked(SchGridMarked::CONNECTION, c);
    mark_leg(c, leg);
}

int sch_grid_low_memory() {
    // Returns 0 with no map or while a walk runs; otherwise frees the map, returns 1 and sets
    // given_up for sch_grid_take_note.
    if (!g_grid.words || g_grid.walkers > 0) return 0;
    free_blocks();
    g_grid.rows = g_grid.columns = g_grid.words_per_row = 0;
    g_grid.last_word = -1;
    g_grid.band_count = 0;
    g_grid.given_up = true;
    return 1;
}

const char* sch_grid_take_note() {
    // The note is handed out once per release of the map.
    if (!g_grid.given_up) return nullptr;
    g_grid.given_up = false;
    return "\nNOTE! Can't autoroute. Not enough memory";
}

// Counts running walks for sch_grid_low_memory.
SchGridWalk::SchGridWalk() { ++g_grid.walkers; }
SchGridWalk::~SchGridWalk() { --g_grid.walkers; }
