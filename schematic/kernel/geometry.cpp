// Page geometry: distances, pin ends and directions, text and symbol extents, snapping.
#include "schematic/kernel/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "schematic/kernel/defaults.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// The nearest multiple of step (ties away from zero, as rounding to the nearest whole number).
double snap_to(double value, double step) { return std::round(value / step) * step; }

// A whole grid unit of a coordinate, held well inside the int range for values far off the
// page (files may hold any).
int grid_unit(double v, bool up) {
    // Example: 3.7 gives 3 rounding down and 4 rounding up; -0.2 gives -1 rounding down; 5e9 is
    // clamped to 1000000 first.
    constexpr double kLimit = 1.0e6;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int>(up ? std::ceil(v) : std::floor(v));
}

}  // namespace

double sch_point_distance_squared(double r1, double c1, double r2, double c2, double tolerance) {
    double dr = r2 - r1, dc = c2 - c1;
    // The per-coordinate test comes first: (0,0) and (0.3,0.4) with tolerance 0.5 give 0.25, which
    // is not below SCH_COINCIDE.
    if (std::fabs(dr) > tolerance || std::fabs(dc) > tolerance) return SCH_FAR;
    return dr * dr + dc * dc;
}

double sch_point_segment_distance(double r, double c, double r1, double c1, double r2, double c2,
                                  double tolerance) {
    if (r < std::min(r1, r2) - tolerance || r > std::max(r1, r2) + tolerance ||
        c < std::min(c1, c2) - tolerance || c > std::max(c1, c2) + tolerance)
        return SCH_FAR;
    double length = std::hypot(r2 - r1, c2 - c1);
    double to_first = std::hypot(r - r1, c - c1);
    if (length == 0.0) return to_first;
    double to_second = std::hypot(r - r2, c - c2);
    // Example: point (0.3, 2) and segment (0,0)-(0,4) with tolerance 0.5: the end distances add to
    // about 4.05, within 4.5, and the result is |0·2 − 4·0.3| / 4 = 0.3.
    if (to_first + to_second > length + tolerance) return SCH_FAR;
    // The distance from the line: the cross product over the length.
    return std::fabs((r2 - r1) * (c - c1) - (c2 - c1) * (r - r1)) / length;
}

SchPinDirection sch_pin_direction(const PinInstance* pin) {
    if (!pin || !pin->def) return SCH_PIN_NONE;
    const PinDef* d = pin->def;
    // Pin definitions hold the row in x and the column in y; (x2, y2) is the connection end.
    double r1 = d->x1, c1 = d->y1, r2 = d->x2, c2 = d->y2;
    if (pin->placement) {
        sch_placement_point(pin->placement, d->x1, d->y1, &r1, &c1);
        sch_placement_point(pin->placement, d->x2, d->y2, &r2, &c2);
    }
    // A line without length counts as one along the row leaving to the left, to the right on
    // a mirrored part, as a line along the row turns.
    if (std::fabs(r2 - r1) < 0.1 && std::fabs(c2 - c1) < 0.1)
        return pin->placement && (pin->placement->flags & 1) ? SCH_PIN_RIGHT : SCH_PIN_LEFT;
    if (std::fabs(r2 - r1) < 0.1) return c2 > c1 ? SCH_PIN_RIGHT : SCH_PIN_LEFT;
    // Differences below 0.1 count as none; an end whose row is not larger than the start's row
    // counts as down.
    if (std::fabs(c2 - c1) < 0.1) return r1 >= r2 ? SCH_PIN_DOWN : SCH_PIN_UP;
    return SCH_PIN_NONE;
}

int sch_pin_position(double* row, double* column, const PinInstance* pin, int grid_x, int grid_y) {
    if (!pin || !pin->def || !pin->placement) return 0;
    const Placement* p = pin->placement;
    // The placement must sit exactly at the grid position asked for.
    if (p->grid_x != grid_x || p->grid_y != grid_y) return 0;
    sch_placement_point(p, pin->def->x2, pin->def->y2, row, column);
    return 1;
}

namespace {

template <class Cell>
bool store_pin_end(const PinInstance* pin, Cell* point) {
    double r, c;
    // The values are narrowed to float; the template serves any cell type with x and y fields.
    if (!point || !pin || !pin->placement || !sch_pin_position(&r, &c, pin, pin->placement->grid_x, pin->placement->grid_y))
        return false;
    point->x = static_cast<float>(r);
    point->y = static_cast<float>(c);
    return true;
}

}  // namespace

bool sch_pin_point(const PinInstance* pin, Point* point) { return store_pin_end(pin, point); }

bool sch_pin_point(const PinInstance* pin, RoutePoint* point) { return store_pin_end(pin, point); }

void sch_text_extent_at(const Text* t, double row, double column, double* box) {
    double n = static_cast<double>(t->string.size());
    // Example: "AB" with width 1, spacing 0.5 and height 1 runs 2·1.5 − 0.5 = 2.5. At 0 degrees it
    // covers rows row..row+1 and columns column..column+2.5; at 90 degrees, rows row..row+2.5 and
    // columns column−1..column.
    double along = n > 0 ? n * (t->width + t->spacing) - t->spacing : 0.0;
    double up = t->height;
    double dr = 0, dc = along, hr = up, hc = 0;   // along and up, as page offsets
    // Quarter turns 1 to 3 pick a case; any other result keeps the 0-degree offsets.
    switch (sdb_normal_orientation(t->orientation) / 90) {
    case 1: dr = along, dc = 0, hr = 0, hc = -up; break;
    case 2: dr = 0, dc = -along, hr = -up, hc = 0; break;
    case 3: dr = -along, dc = 0, hr = 0, hc = up; break;
    default: break;
    }
    double rows[4] = {row, row + dr, row + hr, row + dr + hr};
    double columns[4] = {column, column + dc, column + hc, column + dc + hc};
    box[0] = *std::min_element(rows, rows + 4);
    box[1] = *std::min_element(columns, columns + 4);
    box[2] = *std::max_element(rows, rows + 4);
    box[3] = *std::max_element(columns, columns + 4);
}

void sch_text_extent(const Text* t, double* box) { sch_text_extent_at(t, t->x, t->y, box); }

void sch_item_grid_box(const Text* text, const Polyline* polyline, int* box) {
    // With no text and no polyline point, the box stays all zero.
    double b[4] = {0, 0, 0, 0};
    if (text) {
        sch_text_extent(text, b);
    } else if (polyline && polyline->points.size() >= 2) {
        b[0] = b[2] = polyline->points[0];
        b[1] = b[3] = polyline->points[1];
        // points holds row and column pairs.
        for (size_t i = 0; i + 1 < polyline->points.size(); i += 2) {
            b[0] = std::min<double>(b[0], polyline->points[i]);
            b[2] = std::max<double>(b[2], polyline->points[i]);
            b[1] = std::min<double>(b[1], polyline->points[i + 1]);
            b[3] = std::max<double>(b[3], polyline->points[i + 1]);
        }
    }
    // Every side is rounded down, so the high sides name the cells that hold the largest
    // coordinates.
    box[0] = grid_unit(b[0], false);
    box[1] = grid_unit(b[1], false);
    box[2] = grid_unit(b[2], false);
    box[3] = grid_unit(b[3], false);
}

bool sch_symbol_box(const Placement* p, double* box) {
    if (!p || !p->part || !p->part->symbol) return false;
    const Symbol* s = p->part->symbol;
    double r0, c0, r1, c1;
    sch_placement_point(p, 0, 0, &r0, &c0);
    // The far corner (height, |width|) goes through the same placement; min and max order the box
    // under any rotation or mirroring.
    sch_placement_point(p, s->height, std::abs(s->width), &r1, &c1);
    box[0] = std::min(r0, r1);
    box[1] = std::min(c0, c1);
    box[2] = std::max(r0, r1);
    box[3] = std::max(c0, c1);
    return true;
}

void sch_snap_point(double* row, double* column) {
    const SchWorkingDefaults& d = sch_defaults();
    // Example with a step of 2: 2.5 goes to round(1.25)·2 = 2, and 3 goes to round(1.5)·2 = 4.
    if (d.snap_x > 0) *row = snap_to(*row, d.snap_x);
    if (d.snap_y > 0) *column = snap_to(*column, d.snap_y);
}

// COARSE gives 2; any other setting gives 1.
double sch_part_grid_step() { return sch_defaults().grid == SCH_GRID_COARSE ? 2.0 : 1.0; }

void sch_snap_part_point(double* row, double* column) {
    double step = sch_part_grid_step();
    *row = snap_to(*row, step);
    *column = snap_to(*column, step);
}

void sch_offset_polyline(Polyline* p, double drow, double dcolumn, bool mirrored) {
    if (!p) return;
    double dc = mirrored ? -dcolumn : dcolumn;
    for (size_t i = 0; i + 1 < p->points.size(); i += 2) {
        p->points[i] = static_cast<float>(p->points[i] + drow);
        p->points[i + 1] = static_cast<float>(p->points[i + 1] + dc);
    }
}
