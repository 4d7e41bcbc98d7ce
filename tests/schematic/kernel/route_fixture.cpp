// Small pages for the router and stub tests.
#include "route_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/mem.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/sdb.h"

namespace schtest {

// Sets up a fresh editor and builds the format before the page so that sdb_new_page can take it;
// the page is made current and the grid map allocated with the same rows, columns and band, which
// must report 1, before automatic routing is switched on.
RoutePage::RoutePage(int rows, int columns, int band, int width) {
    reset_editor();
    SheetFormat* f = mem_new<SheetFormat>();
    f->name = "TEST";
    f->texts = ring_new();
    f->polylines = ring_new();
    f->rows = static_cast<int16_t>(rows);
    f->columns = static_cast<int16_t>(columns);
    f->band_width = static_cast<int16_t>(band);
    f->reference_width = static_cast<int16_t>(width);
    ring_insert_before(f, sdb_state().formats);
    page = sdb_new_page("1", f, sdb_state().root_level);
    sdb_state().current_page = page;
    EXPECT_EQ(sch_grid_allocate(rows, columns, band), 1);
    sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
}

// Undoes reset_editor() from the constructor, so each RoutePage starts and ends with an empty
// editor.
RoutePage::~RoutePage() { clear_editor(); }

namespace {

// The pin line of a pin ending at (row, column) in a direction.
void pin_line(PinDef* d, double row, double column, int direction) {
    // The pin line's start lies two units from the connection end, against the leaving direction:
    // x holds the row and y the column, so (5.5, 10) in direction 2 gives a line from (5.5, 8) to
    // (5.5, 10); any direction other than 1 to 3 counts as 4.
    double dr = 0, dc = 0;
    switch (direction) {
    case 1: dc = 2; break;    // the part lies at larger columns
    case 2: dc = -2; break;
    case 3: dr = 2; break;
    default: dr = -2; break;
    }
    d->x1 = static_cast<float>(row + dr);
    d->y1 = static_cast<float>(column + dc);
    d->x2 = static_cast<float>(row);
    d->y2 = static_cast<float>(column);
}

}  // namespace

PinInstance* RoutePage::pin(double row, double column, int direction, Page* on) {
    // The counter gives each pin its own component type and component (P1 and U1, then P2 and U2,
    // and so on), each with one part of one pin.
    std::string name = "P" + std::to_string(++made_);
    CompType* t = sdb_new_component_type(name, 1);
    ring_insert_before(t, sdb_state().types);
    FuncPart* f = sdb_new_func_part(1, 0, 1);
    PinDef* d = sdb_new_pin_def(1, 0);
    d->texts[0] = "X";
    pin_line(d, row, column, direction);
    f->pins[0] = d;
    t->parts[0] = f;
    Component* c = sdb_add_component(sdb_state().root_level, t, "U" + std::to_string(made_));
    // Placed on the page given, else on the fixture's page.
    sdb_place(c->placements[0], on ? on : page, 0, 0, 0, 0);
    return c->placements[0]->pins[0];
}

PinInstance* RoutePage::part_pin(PinInstance* owner, double row, double column, int direction) {
    Placement* p = owner->placement;
    // The new pin's number is the part's pin count plus one and its text "X" and the count before
    // adding, so a second pin is number 2 with text "X1"; positive follows the pin count.
    PinDef* d = sdb_new_pin_def(static_cast<int>(p->pins.size()) + 1, 0);
    d->texts[0] = "X" + std::to_string(p->pins.size());
    pin_line(d, row, column, direction);
    p->part->pins.push_back(d);
    p->part->positive = static_cast<int16_t>(p->part->pins.size());
    PinInstance* pin = sdb_new_pin_instance(p, d);
    p->pins.push_back(pin);
    return pin;
}

Signal* RoutePage::signal(const std::string& name, const std::vector<PinInstance*>& pins, int flags) {
    Signal* s = sdb_new_signal(name);
    ring_insert_before(s, sdb_state().root_level->signals);
    for (PinInstance* p : pins) sdb_connect_pin(s, p);
    sdb_new_connection(page, s, true, static_cast<uint8_t>(flags));
    return s;
}

// The signal's first connection on the fixture's page.
Connection* RoutePage::connection(Signal* s) { return sdb_signal_connection_on_page(s, page, 0); }

// Route points are collected for the connection, routed, then cleared, so no points carry over to
// the next route.
void RoutePage::route(Connection* c) {
    sch_collect_route_points(c);
    sch_route_connection(c);
    sch_clear_route_points();
}

// Both ends are inclusive: columns 0 to 60 give 61 characters.
std::string RoutePage::cells(int row, int c0, int c1) {
    std::string s;
    for (int c = c0; c <= c1; ++c) {
        int code = sch_grid_cell(row, c);
        s += code == 0 ? '.' : "0123456789abcdef"[code];
    }
    return s;
}

std::string RoutePage::column_cells(int column, int r0, int r1) {
    std::string s;
    for (int r = r0; r <= r1; ++r) {
        int code = sch_grid_cell(r, column);
        s += code == 0 ? '.' : "0123456789abcdef"[code];
    }
    return s;
}

void RoutePage::block(int row0, int column0, int row1, int column1, int code) {
    sch_grid_set_box(row0, column0, row1, column1, code);
}

// Points print with %g, so 5.5 stays "5.5" and 10.0 prints as "10".
std::vector<std::string> RoutePage::legs(const Connection* c) {
    std::vector<std::string> out;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        std::string s = std::to_string(leg->byte) + "/" + std::to_string(leg->state) + ":";
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, " %g,%g%s", p->x, p->y, p->pin ? "p" : "");
            s += buffer;
        });
        out.push_back(s);
    });
    return out;
}

}  // namespace schtest
