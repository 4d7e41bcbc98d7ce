// Routing a connection, leading it to a margin and making pin stubs while memory runs out at
// each allocation in turn: every run ends cleanly and gives back what it took.
#include <gtest/gtest.h>

#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pinstubs.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/sdb.h"
#include "testutil/alloc_sweep.h"

namespace {

void ignore(const char*) {}

void free_reference_lists() {
    sch_free_reference_texts(sdb_state().reference_texts1);
    sch_free_reference_texts(sdb_state().reference_texts2);
}

// A part of three pins on page "1" of a 10 x 60 format: A at (5, 4) leaving right, B at
// (5, 14) and C at (8, 14) leaving left; their signal routed with a reference for the left
// margin, then stubs made for the three pins. False at the first step refused.
bool route_and_stub() {
    SchematicDatabase& db = sdb_state();
    SheetFormat* f = mem_new<SheetFormat>();
    if (!f) return false;
    ring_insert_before(f, db.formats);
    f->texts = ring_new();
    f->polylines = ring_new();
    if (!f->texts || !f->polylines) return false;
    f->rows = 10;
    f->columns = 60;
    f->band_width = 4;
    f->reference_width = 2;
    Page* page = sdb_new_page("1", f, db.root_level);
    if (!page) return false;
    db.current_page = page;
    sch_grid_allocate(10, 60, 4);
    CompType* t = sdb_new_component_type("G", 1);
    if (!t) return false;
    ring_insert_before(t, db.types);
    FuncPart* part = sdb_new_func_part(1, 0, 3);
    if (!part) return false;
    t->parts[0] = part;
    const float lines[3][4] = {{5.5f, 2.5f, 5.5f, 4.5f}, {5.5f, 16.5f, 5.5f, 14.5f}, {8.5f, 16.5f, 8.5f, 14.5f}};
    for (int i = 0; i < 3; ++i) {
        PinDef* d = sdb_new_pin_def(i + 1, 0);
        if (!d) return false;
        d->x1 = lines[i][0];
        d->y1 = lines[i][1];
        d->x2 = lines[i][2];
        d->y2 = lines[i][3];
        part->pins[static_cast<size_t>(i)] = d;
    }
    Component* k = sdb_add_component(db.root_level, t, "U1");
    if (!k || !sdb_place(k->placements[0], page, 0, 0, 0, 0)) return false;
    Signal* s = sdb_new_signal("N1");
    if (!s) return false;
    ring_insert_before(s, db.root_level->signals);
    for (PinInstance* p : k->placements[0]->pins)
        if (!sdb_connect_pin(s, p)) return false;
    Connection* c = sdb_new_connection(page, s, true, 0);
    ReferenceText* r = sdb_new_reference_text(page);
    if (!c || !r) {
        mem_delete(r);
        return false;
    }
    ring_insert_before(r, db.reference_texts1);
    sch_collect_route_points(c);
    sch_route_connection(c);
    sch_clear_route_points();
    free_reference_lists();
    RingNode* pins = ring_new();
    if (!pins) return false;
    for (PinInstance* p : k->placements[0]->pins) ring_insert_before(sdb_new_ref_cell(p), pins);
    sch_autoroute_pins(pins, c, false);
    sdb_free_ref_list(pins);
    return !ring_is_empty(c->legs);
}

TEST(RouteAllocationSweep, RoutingAndStubsWithoutMemoryEndCleanly) {
    sdb_state().hooks = SdbHooks{};
    sdb_state().hooks.report = ignore;
    int64_t calls = testutil::sweep_allocation_failures([](int64_t n) {
        bool made = sdb_init();
        if (made) {
            sch_install_format_hooks();
            made = route_and_stub();
        }
        EXPECT_TRUE(made || n != 0) << "a clean run routes the connection";
        sch_clear_route_points();
        free_reference_lists();
        sch_free_formats();
        sdb_free_all();
        sch_grid_reset();
    });
    EXPECT_GT(calls, 0);
    sdb_state().hooks = SdbHooks{};
}

}  // namespace
