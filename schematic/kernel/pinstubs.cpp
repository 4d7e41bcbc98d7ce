// Pin stubs to a common column, per part side.
#include "schematic/kernel/pinstubs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/mem.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"

namespace {

// The search gives up once a candidate column lies more than this many columns from the outermost
// pin; the caller then clamps that column.
constexpr int kSearchLimit = 100;   // columns beyond the outermost pin

// The right edge column C of the current page: the map's, or the format's without a map.
int edge_column() {
    // A nonzero word array means the grid map is built; with neither map nor page format the edge
    // is 0.
    if (sch_grid().words) return sch_grid().columns;
    const Page* page = sdb_state().current_page;
    return page && page->format ? page->format->columns : 0;
}

// The stub column: the first run of `width` free columns beyond c0 over the rows low..high.
int stub_column(int c0, int step, int width, int low, int high, int columns) {
    // Counts the consecutive free columns of the run being searched.
    int count = 0;
    for (int column = c0 + step;; column += step) {
        // At the search limit or at either page edge, the current column is returned without a
        // free run.
        if (std::abs(column - c0) > kSearchLimit || column <= 0 || column >= columns) return column;
        bool free = true;
        for (int r = low; r <= high; ++r) {
            int code = sch_grid_cell(r, column);
            // One blocked cell in any tested row ends the search at c0, so the stubs stay next to
            // the outermost pin.
            if (code == SCH_CELL_OBSTACLE || code == 1) return c0;
            if (code != SCH_CELL_FREE) free = false;
        }
        // Any other occupied cell breaks the run, and counting restarts in the next column.
        if (!free) {
            count = 0;
            continue;
        }
        // The column one beyond the run is returned. For example, with c0 10, step 1, width 3 and
        // columns 11 to 13 free, the count reaches 3 at column 13 and 14 is returned.
        if (++count == width) return column + step;
    }
}

}  // namespace

void rtr_route_pin_group(const std::vector<PinInstance*>& pins, int state, int step, int start_column,
                         Connection* c, int name_length) {
    // Nothing is made for an empty group or a null connection.
    if (pins.empty() || !c) return;
    // A left group starts at the right edge and takes the minimum, while a right group starts at 0
    // and takes the maximum, so extreme becomes the outermost pin column.
    double extreme = start_column;
    for (PinInstance* pin : pins) {
        double row, column;
        if (!sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y)) continue;
        extreme = step < 0 ? std::min(extreme, column) : std::max(extreme, column);
    }
    std::vector<RouteLeg*> legs;
    // These hold the lowest and highest stub row, and the first leg sets both.
    double lowest = 0, highest = 0;
    for (PinInstance* pin : pins) {
        RoutePoint* end = sdb_new_route_point(nullptr);
        // A pin whose end point cannot be found gets no stub.
        if (!sch_pin_point(pin, end)) {
            mem_delete(end);
            continue;
        }
        RoutePoint* outer = sdb_new_route_point(pin);
        RouteLeg* leg = outer ? sdb_new_route_leg(nullptr, state, 1) : nullptr;
        if (!leg) {
            // No memory: this pin gets no stub.
            mem_delete(outer);
            mem_delete(end);
            continue;
        }
        outer->x = end->x;
        // This column is only provisional, because the loop near the end of the function
        // overwrites it once the free column is known.
        outer->y = static_cast<float>(extreme + step + 0.5);
        if (legs.empty() || outer->x < lowest) lowest = outer->x;
        if (legs.empty() || outer->x > highest) highest = outer->x;
        // The outer point must come first, because the final loop moves the first point of each
        // leg.
        ring_insert_before(outer, leg->points);
        ring_insert_before(end, leg->points);
        legs.push_back(leg);
    }
    if (legs.empty()) return;
    const int columns = edge_column();
    // The name length is capped at 255. A 10-character name gives 10 × 1.95 + 4 = 23.5, which
    // truncates to 23 columns.
    const int width = static_cast<int>(std::min(name_length, 255) * 1.95 + 4);
    const int c0 = sch_grid_unit(extreme + step + 0.5);
    // The rows beside the stubs, from two below the lowest to two above the highest, on the map.
    const int rows = sch_grid().words ? sch_grid().rows : 0;
    // The tested rows stay within row 1 and the map's last row, or row 1 when there is no map.
    const int low = std::max(sch_grid_unit(lowest) - 2, 1);
    const int high = std::min(sch_grid_unit(highest) + 2, std::max(rows, 1));
    // When C is 1 or less, the range collapses and the column becomes 1.
    int column = std::clamp(stub_column(c0, step, width, low, high, columns), 1, std::max(columns - 1, 1));
    for (RouteLeg* leg : legs) {
        ring_first_as<RoutePoint>(leg->points)->y = static_cast<float>(column + step + 0.5);
        ring_insert_before(leg, c->legs);
    }
    // One change note covers all the stubs of the group.
    sdb_note_change(SDB_CONNECTION_CHANGED, c);
}

void sch_autoroute_pins(RingNode* pins, Connection* c, bool rebuild) {
    // A null ring is left as it is and nothing is routed.
    if (!pins) return;
    if (rebuild) {
        sch_clear_routing_grid();
        sch_build_routing_grid();
    }
    Page* page = sdb_state().current_page;
    std::vector<PinInstance*> listed;
    std::vector<Placement*> placements;
    int name_length = 0;
    ring_for_each<ReferenceCell>(pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        // Pins without a placed part are skipped, but their cells are still freed at the end.
        if (!pin || !pin->placement || !pin->placement->page) return;
        Signal* signal = pin->signal ? pin->signal : c ? c->signal : nullptr;
        if (pin->placement->page != page) {
            // Routed when that page is drawn.
            if (signal) sdb_signal_connection_on_page(signal, pin->placement->page, 0x11);
            return;
        }
        // A pin listed twice is routed once.
        if (std::find(listed.begin(), listed.end(), pin) != listed.end()) return;
        listed.push_back(pin);
        if (signal) name_length = std::max(name_length, static_cast<int>(signal->name.size()));
        // Parts are kept in the order their first pin appears in the ring.
        if (std::find(placements.begin(), placements.end(), pin->placement) == placements.end())
            placements.push_back(pin->placement);
    });
    const int columns = edge_column();
    for (Placement* p : placements) {
        std::vector<PinInstance*> left, others;
        // Walking the part's own pins keeps its pin order, and only pins from the ring are taken.
        for (PinInstance* pin : p->pins) {
            if (!pin || std::find(listed.begin(), listed.end(), pin) == listed.end()) continue;
            (sch_pin_direction(pin) == SCH_PIN_LEFT ? left : others).push_back(pin);
        }
        // Each part side is routed separately, so every side gets its own stub column.
        rtr_route_pin_group(left, SCH_STUB_LEFT_STATE, -1, columns, c, name_length);
        rtr_route_pin_group(others, SCH_STUB_RIGHT_STATE, 1, 0, c, name_length);
    }
    // The ring is emptied whatever was routed; only the reference cells are freed, not the pins.
    ring_for_each<ReferenceCell>(pins, [](ReferenceCell* r) {
        ring_unlink(r);
        mem_delete(r);
    });
}
