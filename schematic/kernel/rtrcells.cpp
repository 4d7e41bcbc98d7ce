// The router's tests of cells and runs on the grid map, the jog offset orders and the path
// helpers.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/rtr.h"

namespace {

// The orders in which jog offsets are tried: even offsets first, so that corners keep a cell
// between them; the second order for ends outside the trunk band.
constexpr int kOffsets[32] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 3,
                              5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 1, 0};
// The second order has ten entries; each order is read through offset_entry with its entries
// counted from 1.
constexpr int kSmallOffsets[10] = {2, 4, 6, 8, 1, 3, 5, 7, 0, 9};

// Turns k and the caller's rotation counter into an entry. The counter is reset or wrapped in
// place, so the caller keeps the changed value for its next call. Example with the 32-entry order:
// k 5 and counter 30 make 35, past the end, so the counter becomes -2 and entry 3 is read, the
// offset 6. A counter of -40 is larger in magnitude than 32 and restarts at 0, giving entry 5, the
// offset 10.
int offset_entry(const int* order, int length, int k, int* counter) {
    // A counter far out of range, or one that would point before the first entry, starts over from
    // k itself.
    if (std::abs(*counter) > length || k + *counter < 1) *counter = 0;
    if (k + *counter > length) *counter -= length;
    int entry = k + *counter;
    // k itself stays within the order's length where the search uses it; hold it there anyway.
    entry = std::clamp(entry, 1, length);
    return order[entry - 1];
}

// The cells a row run may pass: free ones, and ones holding a wire along a column, which the run
// then crosses.
bool passes_row(int code) { return code == SCH_CELL_FREE || code == SCH_CELL_VERTICAL; }

}  // namespace

// Without a map every measure is 0 except the band width, which starts at 1. Without a page or
// format the margin stays 0 and the band 1. Example: a reference field width of 10 gives a margin
// of 19 (19.5 truncated).
RtrPage rtr_page() {
    RtrPage p{0, 0, 0, 1};
    const RoutingGrid& g = sch_grid();
    if (!g.words) return p;
    p.rows = g.rows;
    p.columns = g.columns;
    const Page* page = sdb_state().current_page;
    if (page && page->format) {
        p.margin = static_cast<int>(std::trunc(page->format->reference_width * 1.95));
        // Held at 1 or more because rtr_column_allowed divides by it.
        p.band = std::max<int>(page->format->band_width, 1);
    }
    return p;
}

int rtr_offset_step(int k, int* counter) { return offset_entry(kOffsets, 32, k, counter); }

int rtr_offset_step_small(int k, int* counter) { return offset_entry(kSmallOffsets, 10, k, counter); }

// In mode 2 the column's band is counted from the trunk band's low end in steps of B. Example: C
// 200, M 19 and B 4 give the trunk band 36 .. 156, and column 50 reads band-table entry (50 - 36)
// / 4 = 3.
bool rtr_column_allowed(const RtrPage& page, int column, int mode) {
    int low = page.margin + 17, high = page.columns - page.margin - 25;
    if (column < low || column > high) return false;
    if (mode != 2) return true;
    const RoutingGrid& g = sch_grid();
    int band = (column - low) / page.band;
    // Without a band table, or past its last entry, a column is refused in mode 2.
    if (!g.bands || band < 0 || band >= g.band_count) return false;
    return g.bands[band] == 0;
}

// The tests run in this order. An end with no direction gets 0. An end near the left edge (column
// below 3) or inside the right margin (beyond C - M) gets -1 whatever its direction. Direction 2
// gets +1 and direction 1 gets -1. Any other direction goes toward the other end's column when
// that end is vertical (-1 when the columns are equal), and otherwise gets 0.
int rtr_jog_direction(const RtrPage& page, int c, int other, int d, int od) {
    if (d == 0) return 0;
    if (c < 3 || c > page.columns - page.margin) return -1;
    if (d == 2) return 1;
    if (d == 1) return -1;
    if (rtr_vertical(od)) return other > c ? 1 : -1;
    return 0;
}

// A run that starts where it ends passes even off the map. Otherwise the cells are walked one at a
// time, and aligned words of four cells are skipped whole when they are zero.
bool rtr_row_run_free(int row, int from, int to, bool allow_own_junction) {
    if (from == to) return true;
    const RoutingGrid& g = sch_grid();
    // Rows are counted from 1. A row outside 1 .. R, or a grid without words, blocks the run.
    if (!g.words || row < 1 || row > g.rows) return false;
    int step = to > from ? 1 : -1;
    int column = from;
    // The start cell is tested on its own and then left behind, so the loop below never sees it.
    if (allow_own_junction) {
        int code = sch_grid_cell(row, column);
        if (code != SCH_CELL_JUNCTION && code != SCH_CELL_CORNER && !passes_row(code)) return false;
        column += step;
    }
    // The grid keeps each row as words of four cells; row 1 is the first.
    const uint16_t* words = g.words + static_cast<size_t>(row - 1) * g.words_per_row;
    while (column != to) {
        // A word of four free cells wholly inside the run is passed at once.
        int first = step > 0 ? column : column - 3;
        // A word is skipped only when the walk stands at its first cell in the walking direction
        // and all four cells lie before the target. That first cell is a multiple of 4 going
        // right, or three more than a multiple of 4 going left. Example: a run from column 8 to 20
        // reads the words holding 8 .. 11, 12 .. 15 and 16 .. 19. When all three are zero it
        // reaches 20 without any single-cell test.
        if (column % 4 == (step > 0 ? 0 : 3) && (step > 0 ? column + 3 < to : column - 3 > to) && first >= 0 &&
            first + 3 <= g.columns && words[first / 4] == 0) {
            column += 4 * step;
            continue;
        }
        // Any cell that is neither free nor a crossed column wire blocks the run.
        if (!passes_row(sch_grid_cell(row, column))) return false;
        column += step;
    }
    return true;
}

bool rtr_cell_free_for_text(const RtrPage& page, int row, int column, int name_length) {
    if (sch_grid_cell(row, column) != SCH_CELL_FREE) return false;
    if (column == 0) return sch_grid_cell(row, 14) == SCH_CELL_FREE;
    if (column == page.columns) return sch_grid_cell(row, page.columns - page.margin) == SCH_CELL_FREE;
    int last = static_cast<int>(name_length * 1.95 + column + 2);
    for (int c = column + 1; c <= last; ++c)
        if (sch_grid_cell(row, c) != SCH_CELL_FREE) return false;
    return true;
}

// The end's own row is kept when the jog lies in the end's column and that cell is free. Otherwise
// up to M + 1 rows are tried outward from the end's row: direction 4 tries larger row numbers and
// direction 3 smaller ones. The first free cell with a free run along its row to the jog column is
// taken. Other free cells and cells of a wire along a row are passed over. Any other cell, or
// reaching row 1 or row R, ends the search with the end's own row.
int rtr_free_row_for_vertical_end(const RtrPage& page, int row, int jog_column, int end_column, int direction) {
    if (!rtr_vertical(direction)) return row;
    if (jog_column == end_column && sch_grid_cell(row, end_column) == SCH_CELL_FREE) return row;
    int step = direction == 4 ? 1 : -1;
    for (int i = 0; i <= page.margin; ++i) {
        int r = row + i * step;
        if (r <= 1 || r >= page.rows) break;
        int code = sch_grid_cell(r, end_column);
        if (code == SCH_CELL_FREE) {
            if (rtr_row_run_free(r, end_column, jog_column, false)) return r;
            continue;
        }
        if (code != SCH_CELL_HORIZONTAL) break;
    }
    return row;
}

// One pass is enough, because each new point is tested only against the last two kept. Example:
// (1,1), (1,5), (1,9), (4,9) becomes (1,1), (1,9), (4,9). The path (1,1), (1,5), (1,1) ends as
// (1,1) alone: the middle point goes, and then the repeat after it is dropped.
void rtr_drop_collinear(std::vector<RtrCell>& path) {
    std::vector<RtrCell> out;
    for (const RtrCell& p : path) {
        if (!out.empty() && out.back() == p) continue;
        if (out.size() >= 2) {
            const RtrCell& a = out[out.size() - 2];
            const RtrCell& b = out.back();
            if ((a.row == b.row && b.row == p.row) || (a.column == b.column && b.column == p.column)) out.pop_back();
        }
        // A point dropped may leave the new one repeating the point before it.
        if (!out.empty() && out.back() == p) continue;
        out.push_back(p);
    }
    path.swap(out);
}

namespace {

bool contains(const std::vector<RtrCell>& points, const RtrCell& p) {
    return std::find(points.begin(), points.end(), p) != points.end();
}

bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Where a segment a-b of one path crosses a segment p-q of another at a right angle.
bool crossing(const RtrCell& a, const RtrCell& b, const RtrCell& p, const RtrCell& q, RtrCell* at) {
    // A segment of one cell is neither vertical nor horizontal, and two parallel segments never
    // cross. Touching at an end counts, since both ranges include their ends. The crossing point
    // is written even when false is returned.
    bool vertical = a.column == b.column && a.row != b.row;
    bool horizontal = a.row == b.row && a.column != b.column;
    bool other_vertical = p.column == q.column && p.row != q.row;
    bool other_horizontal = p.row == q.row && p.column != q.column;
    if (vertical && other_horizontal) {
        *at = RtrCell{p.row, a.column};
        return between(p.row, a.row, b.row) && between(a.column, p.column, q.column);
    }
    if (horizontal && other_vertical) {
        *at = RtrCell{a.row, p.column};
        return between(a.row, p.row, q.row) && between(p.column, a.column, b.column);
    }
    return false;
}

}  // namespace

// Example: take the path (10,5), (10,20), (3,20) and the recorded path (2,12), (15,12). The path's
// last segment is vertical like the recorded one and is passed over. The one before it, along row
// 10, meets column 12 at (10,12), which neither path holds, so the path becomes (2,12), (10,12),
// (10,20), (3,20).
bool rtr_join_crossing_path(std::vector<RtrCell>& path, const std::vector<std::vector<RtrCell>>& recorded) {
    // i runs from the last point down to 1, each i naming the segment that ends at point i. A path
    // of fewer than two points is left as it is and false returned.
    for (size_t i = path.size(); i-- > 1;) {
        const RtrCell& a = path[i - 1];
        const RtrCell& b = path[i];
        for (const std::vector<RtrCell>& other : recorded) {
            for (size_t j = 0; j + 1 < other.size(); ++j) {
                RtrCell at{};
                if (!crossing(a, b, other[j], other[j + 1], &at)) continue;
                // A crossing at a point both paths already hold is where they join, not a crossing
                // to follow.
                if (contains(path, at) && contains(other, at)) continue;
                // The rebuilt path is recorded points 0 .. j, then the crossing, then the path
                // from point i onward.
                std::vector<RtrCell> rebuilt(other.begin(), other.begin() + static_cast<long>(j) + 1);
                rebuilt.push_back(at);
                rebuilt.insert(rebuilt.end(), path.begin() + static_cast<long>(i), path.end());
                path.swap(rebuilt);
                return true;
            }
        }
    }
    return false;
}

void rtr_nudge_point(double* row, double* column, int direction) {
    switch (direction) {
    case 1: *column += 0.5; break;
    case 2: *column -= 0.5; break;
    case 3: *row += 0.5; break;
    case 4: *row -= 0.5; break;
    default: break;
    }
}

// A cell that already holds a junction or corner is left as it is.
void rtr_mark_junction(int row, int column) {
    int code = sch_grid_cell(row, column);
    if (code == SCH_CELL_FREE)
        sch_grid_set_cell(row, column, SCH_CELL_CORNER);
    else if (code != SCH_CELL_JUNCTION && code != SCH_CELL_CORNER)
        sch_grid_set_cell(row, column, SCH_CELL_JUNCTION);
}
