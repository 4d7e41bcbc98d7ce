// Building a small drawing database while memory runs out at each allocation in turn:
// every constructor refuses cleanly, nothing points at what was never made, and freeing
// the page and then the database gives everything back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "base/lgn.h"
#include "sch_support.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/sdb.h"
#include "testutil/alloc_sweep.h"

namespace {

void ignore(const char*) {}

// A gate type with one func part of two pins, a component of it placed on a page, a
// signal on its input pin and the signal's connection on the page. False at the first
// step that was refused.
bool build(Page** page_out, Signal** signal_out, Component** component_out) {
    SchematicDatabase& db = sdb_state();
    CompType* type = sdb_new_component_type("NAND", 1);
    if (!type) return false;
    ring_insert_before(type, db.types);
    FuncPart* part = sdb_new_func_part(1, 1, 1);
    if (!part) return false;
    type->parts[0] = part;
    part->pins[0] = sdb_new_pin_def(-1, 0);
    part->pins[1] = sdb_new_pin_def(2, 0);
    if (!part->pins[0] || !part->pins[1]) return false;
    Component* component = sdb_add_component(db.root_level, type, "U1");
    if (!component) return false;
    *component_out = component;
    Page* page = sdb_new_page("1", nullptr, db.root_level);
    if (!page) return false;
    *page_out = page;
    if (!sdb_place(component->placements[0], page, 10, 20, 90, 0)) return false;
    Signal* signal = sdb_new_signal("CLK");
    if (!signal) return false;
    ring_insert_before(signal, db.root_level->signals);
    *signal_out = signal;
    if (!sdb_connect_pin(signal, component->placements[0]->pins[0])) return false;
    return sdb_new_connection(page, signal, true, 0) != nullptr;
}

TEST(SdbAllocationSweep, BuildingASmallDatabaseEndsCleanly) {
    sdb_state().hooks = SdbHooks{};
    sdb_state().hooks.report = ignore;
    int64_t calls = testutil::sweep_allocation_failures([](int64_t n) {
        if (!sdb_init()) {
            EXPECT_NE(n, 0);
            EXPECT_EQ(sdb_state().levels, nullptr) << "a failed start leaves the database empty";
            return;
        }
        Page* page = nullptr;
        Signal* signal = nullptr;
        Component* component = nullptr;
        bool built = build(&page, &signal, &component);
        EXPECT_TRUE(built || n != 0);
        if (built) {
            Placement* placed = component->placements[0];
            EXPECT_EQ(placed->page, page);
            EXPECT_EQ(ring_count(page->placements), 1);
            EXPECT_EQ(placed->pins[0]->signal, signal);
            EXPECT_EQ(ring_count(signal->pins), 1);
            EXPECT_EQ(ring_count(signal->connections), 1);
            EXPECT_EQ(ring_count(page->connections), 1);
            EXPECT_EQ(component->type->instance_count, 1);
        } else if (component) {
            // What was refused left no half-made link behind.
            Placement* placed = component->placements[0];
            if (placed->page) {
                EXPECT_EQ(placed->page, page);
                EXPECT_EQ(ring_count(page->placements), 1);
            }
            if (placed->pins[0]->signal) {
                EXPECT_EQ(placed->pins[0]->signal, signal);
                EXPECT_EQ(ring_count(signal->pins), 1);
            }
        }
        // The page-free cascade, then the rest.
        if (page) sdb_free_page(page);
        sdb_free_all();
    });
    EXPECT_GT(calls, 20);
}

// Every constructor, made while memory runs out at each of its allocations in turn: it
// answers null and keeps nothing, or gives a whole record, which is freed again.
TEST(SdbAllocationSweep, EveryConstructorRefusesCleanly) {
    sdb_state().hooks = SdbHooks{};
    sdb_state().hooks.report = ignore;
    const float xy[4] = {0, 0, 1, 1};
    const std::string texts[2] = {"A", "B"};
    struct Case {
        const char* name;
        std::function<bool()> make_and_free;   // false when the constructor answered null
    } cases[] = {
        {"line record", [] { LineRecord* r = sdb_new_line_record(1, 2, 3, 4); bool made = r; mem_delete(r); return made; }},
        {"parameter", [] { Parameter* p = sdb_new_parameter("R", 1, "1K"); bool made = p; mem_delete(p); return made; }},
        {"source library", [] { Library* l = sdb_new_source_library("CAESTD"); bool made = l; sdb_free_library(l); return made; }},
        {"name cell", [] { NameCell* c = sdb_new_name_cell("NAME"); bool made = c; mem_delete(c); return made; }},
        {"special data", [] { SpecialData* d = sdb_new_special_data("SRC", 1, 3, "SPEC"); bool made = d; sdb_free_special_data(d); return made; }},
        {"polyline", [&] { Polyline* p = sdb_new_polyline(1, 0.5, xy, 4); bool made = p; sdb_free_polyline(p); return made; }},
        {"reference text", [] { ReferenceText* r = sdb_new_reference_text(nullptr); bool made = r; mem_delete(r); return made; }},
        {"point", [] { Point* p = sdb_new_point(1, 2); bool made = p; mem_delete(p); return made; }},
        {"route point", [] { RoutePoint* p = sdb_new_route_point(nullptr); bool made = p; mem_delete(p); return made; }},
        {"pin entry", [] { PinEntry* p = sdb_new_pin_entry(); bool made = p; mem_delete(p); return made; }},
        {"route leg", [] {
             RouteLeg* l = sdb_new_route_leg(nullptr, 1, 2);
             if (!l) return false;
             ring_clear(l->points, RING_DISPOSE);
             mem_dispose(l->points);
             mem_delete(l);
             return true;
         }},
        {"string array", [&] { StringArray* a = sdb_new_string_array(2, texts); bool made = a; mem_delete(a); return made; }},
        {"symbol", [] { Symbol* s = sdb_new_symbol(1.0); bool made = s; sdb_free_symbol(s); return made; }},
        {"item ref", [] { ItemRef* r = sdb_new_item_ref(nullptr, 3); bool made = r; mem_delete(r); return made; }},
        {"text", [] { Text* t = sdb_new_text(1, 2, 3, 4); bool made = t; sdb_free_text(t); return made; }},
        {"route node", [] { RouteNode* n = sdb_new_route_node(1, 2, 3, 4, 5, 6); bool made = n; mem_delete(n); return made; }},
    };
    // The special data goes on the database's list.
    ASSERT_TRUE(sdb_init());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t calls = testutil::sweep_allocation_failures([&](int64_t n) {
            bool made = c.make_and_free();
            EXPECT_TRUE(made || n != 0) << "a clean run makes the record";
        });
        EXPECT_GT(calls, 0);
    }
    sdb_free_all();
}

}  // namespace

namespace {

TEST(SdbAllocationSweep, MergingSignalsWithoutMemoryLeavesNoPinOnASignalThatDoesNotListIt) {
    sdb_state().hooks = SdbHooks{};
    sdb_state().hooks.report = ignore;
    mem_reset_for_tests();
    mem_enable_warnings(0);
    ASSERT_TRUE(sdb_init());
    Signal* into = sdb_new_signal("A");
    Signal* from = sdb_new_signal("B");
    PinDef* def = sdb_new_pin_def(1, 0);
    PinInstance* pin = sdb_new_pin_instance(nullptr, def);
    ASSERT_TRUE(into && from && def && pin);
    ASSERT_TRUE(sdb_connect_pin(from, pin));
    // The reference on into's pin ring is the merge's first allocation.
    mem_fail_after(1);
    sdb_merge_signals(into, from, false);
    EXPECT_FALSE(mem_failure_pending());
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(ring_count(into->pins), 0);
    EXPECT_EQ(pin->signal, nullptr) << "the pin is on no signal rather than on one that does not list it";
    sdb_free_signal(into);
    mem_delete(pin);
    sdb_free_pin_def(def);
    sdb_free_all();
    mem_reset_for_tests();
}

}  // namespace

namespace {

// The editor's start-up from the installation (database, defaults, formats, source
// libraries) while memory runs out at each allocation in turn: it starts or fails, and
// nothing of it is used after a failure.
TEST(SchematicStartAllocationSweep, StartingFromTheInstallationEndsCleanly) {
    testutil::TempDir dir(true);
    const char* path = std::getenv("PATH");
    testutil::ScopedEnv env("PATH", testutil::korvin_dir() + "/bin:" + (path ? path : ""));
    env.set("CAE_CLOCK", testutil::kFixedClock);
    int64_t calls = testutil::sweep_allocation_failures([&](int64_t n) {
        schtest::clear_editor();
        lgn_reset_for_tests();
        mem_enable_warnings(0);
        char program[] = "schematic";
        char* argv[] = {program, nullptr};
        int r;
        {
            schtest::Console console;
            r = sch_start_files(1, argv);
        }
        if (r == SCH_EXIT_OK) {
            EXPECT_NE(sdb_state().root_level, nullptr);
            EXPECT_NE(sch_format_state().current, nullptr);
        } else {
            EXPECT_EQ(r, SCH_EXIT_START_FAILED);
            EXPECT_NE(n, 0);
        }
        schtest::clear_editor();
        lgn_reset_for_tests();
    });
    EXPECT_GT(calls, 20);
}

}  // namespace
