// Define's line-up: the unplaced func parts of a component shown at the right edge of the page,
// where the user picks the one to place.
#include <algorithm>
#include <cmath>
#include <vector>

#include "schematic/commands/partops.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"

namespace {

double symbol_height(const Placement* p) {
    return p && p->part && p->part->symbol ? std::fabs(p->part->symbol->height) : 0.0;
}

}  // namespace

void scmd_lineup_position(const Page* page, const Component* c, int k, int* row, int* column) {
    const int rows = page && page->format ? page->format->rows : 100;
    const int columns = page && page->format ? page->format->columns : 100;
    *column = columns - 5;
    std::vector<double> heights;
    for (const Placement* p : c->placements)
        if (p && !p->page) heights.push_back(symbol_height(p));
    const double start = rows >= 100 ? 90.0 : std::max(0, rows - 10);
    if (heights.empty()) {
        *row = static_cast<int>(start);
        return;
    }
    // Upward from the start while the whole line-up stays below the top of the sheet...
    std::vector<double> at(heights.size());
    at[0] = start;
    for (size_t i = 1; i < heights.size(); ++i) at[i] = at[i - 1] + 7.0 + heights[i - 1];
    if (at.back() + heights.back() > rows) {
        // ...else downward from the top, each part 7 below the one before.
        at[0] = std::min(start, rows - heights[0]);
        for (size_t i = 1; i < heights.size(); ++i) at[i] = at[i - 1] - 7.0 - heights[i];
    }
    const size_t index = std::min(static_cast<size_t>(std::max(k, 0)), at.size() - 1);
    *row = static_cast<int>(std::floor(at[index]));
}

void scmd_show_lineup(Component* c, Page* page) {
    if (!c) return;
    int k = 0;
    for (Placement* p : c->placements) {
        if (!p || p->page) continue;
        int row, column;
        scmd_lineup_position(page, c, k++, &row, &column);
        p->grid_x = static_cast<int16_t>(row);
        p->grid_y = static_cast<int16_t>(column);
        if (page && page == sdb_state().current_page) sch_draw_part(p, 1);
        else sch_update_pick_box(p);
    }
}

namespace {

// What a lined-up part shows on the page: its pick box, its pin lines and the places of its
// symbol's texts (the identity above the body names the part as well as the body does), with
// half a grid unit around them.
void lineup_box(const Placement* p, double* box) {
    for (int i = 0; i < 4; ++i) box[i] = p->pick[i];
    auto take = [&](double x, double y) {
        double row, column;
        sch_placement_point(p, x, y, &row, &column);
        box[0] = std::min(box[0], row);
        box[1] = std::min(box[1], column);
        box[2] = std::max(box[2], row);
        box[3] = std::max(box[3], column);
    };
    if (p->part) {
        for (const PinDef* d : p->part->pins)
            if (d) {
                take(d->x1, d->y1);
                take(d->x2, d->y2);
            }
        if (const Symbol* s = p->part->symbol) ring_for_each<Text>(s->texts, [&](Text* t) { take(t->x, t->y); });
    }
    box[0] -= 0.5;
    box[1] -= 0.5;
    box[2] += 0.5;
    box[3] += 0.5;
}

}  // namespace

Placement* scmd_lined_up_part_at(Component* c, double row, double column) {
    if (!c) return nullptr;
    for (Placement* p : c->placements) {
        if (!p || p->page) continue;
        double box[4];
        lineup_box(p, box);
        if (row >= box[0] && row <= box[2] && column >= box[1] && column <= box[3]) return p;
    }
    return nullptr;
}

void scmd_hide_lineup(Component* c) {
    if (!c) return;
    for (Placement* p : c->placements)
        if (p && !p->page) sch_clear_segment(p->segment);
}
