// MACRO Expand of one instance of a macro of a thousand (and of four thousand) gates: the
// level is copied through maps from old to new records and spliced into the root in the
// instance's place, its nets chained gate to gate and the first one leaving through a macro pin.
// A second run gives the nets generated names ("_GEC%d_"), each of which takes the next free
// generated name of the root.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../common/schematic_sheet.h"
#include "graphics/gk.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/macroops.h"
#include "schematic/commands/netops.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

using bench_sheet::numbered;

// The root page with one instance "X1" of macro MAC, whose page holds `gates` gates on a
// lattice, gate i's pin C joined to gate i + 1's pin A; the first net also reaches the macro's
// own pin P, which the instance's pin ties to the root net IN. Unnamed nets carry generated
// names.
Component* generate(int gates, bool unnamed) {
    sch_program_reset();
    gk_reset_for_tests();
    SheetFormat* f = bench_sheet::fresh_database(400, 600);
    scmd_install_route_hooks();
    CompType* gate = bench_sheet::gate_type();
    CompType* mac = scmd_create_macro_type("MAC", f);
    scmd_add_pin_definition(mac, 1, -1, "P");
    Level* inner = mac->level;
    Page* page = ring_first_as<Page>(inner->pages);
    Component* previous = nullptr;
    for (int i = 0; i < gates; ++i) {
        Component* k = sdb_add_component(inner, gate, numbered("U", i + 1));
        sdb_place(k->placements[0], page, 6 + (i / 60) * 6, 10 + (i % 60) * 9, 0, 0);
        if (previous) {
            Signal* s = sdb_new_signal(unnamed ? "_GEC" + std::to_string(i) + "_" : numbered("N", i));
            ring_insert_before(s, inner->signals);
            sdb_connect_pin(s, previous->placements[0]->pins[2]);
            sdb_connect_pin(s, k->placements[0]->pins[0]);
            if (i == 1) sdb_connect_pin(s, inner->placements[0]->pins[0]);
            sdb_new_connection(page, s, true, 1);
        }
        previous = k;
    }
    Level* root = sdb_state().root_level;
    Component* x1 = sdb_add_component(root, mac, "X1");
    sdb_place(x1->placements[0], sdb_state().current_page, 200, 300, 0, 0);
    Signal* in = sdb_new_signal("IN");
    ring_insert_before(in, root->signals);
    sdb_connect_pin(in, x1->placements[0]->pins[0]);
    return x1;
}

void expand(benchmark::State& state, bool unnamed) {
    const int gates = static_cast<int>(state.range(0));
    sch_set_routing_mode(SCH_ROUTING_OFF);
    sch_defaults().merge = SCH_MERGE_NO;
    int64_t expanded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Component* x1 = generate(gates, unnamed);
        state.ResumeTiming();
        if (scmd_expand_macro(x1) == SCH_MACRO_DONE) ++expanded;
        benchmark::DoNotOptimize(x1);
    }
    if (expanded != static_cast<int64_t>(state.iterations())) state.SkipWithError("an expansion was refused");
    state.counters["components"] = static_cast<double>(gates);
}

void BM_ExpandMacro(benchmark::State& state) { expand(state, false); }
BENCHMARK(BM_ExpandMacro)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same macro with every net unnamed: the generated names go on from the last one given.
void BM_ExpandMacroUnnamedNets(benchmark::State& state) { expand(state, true); }
BENCHMARK(BM_ExpandMacroUnnamedNets)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
