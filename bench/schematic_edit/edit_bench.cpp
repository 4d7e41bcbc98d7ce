// The schematic editor's component and connection operations on generated pages: every part
// of a page of hundreds of parts erased one after the other (each Erase takes the part's pins
// off their nets, frees the nets left empty and redraws the others), and CONNECTION Make of
// two free pins on a level that already has thousands of signals (the name proposal, the
// lookup of the name and the new signal's connection). Each runs at two sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/schematic_sheet.h"
#include "base/mem.h"
#include "graphics/gk.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

using bench_sheet::Numbers;
using bench_sheet::numbered;

// A fresh database with page "1" (current) on a format of R rows and C columns, with the
// editor's state and the graphics kernel's segment numbers reset.
Page* fresh_page(int rows, int columns) {
    sch_program_reset();
    gk_reset_for_tests();   // the segment numbers of the parts drawn before
    bench_sheet::fresh_database(rows, columns);
    scmd_install_route_hooks();
    return sdb_state().current_page;
}

using bench_sheet::gate_type;

// Parts on a lattice of the page; `nets` nets each join a free pin of a part to a free pin of
// a neighbouring part. The placed parts in lattice order.
std::vector<Placement*> generate(int rows, int columns, int nets) {
    Page* page = fresh_page(rows, columns);
    CompType* t = gate_type();
    Level* root = sdb_state().root_level;
    std::vector<Placement*> parts;
    int across = 0;
    for (int r = 6; r + 6 < rows; r += 10) {
        across = 0;
        for (int c = 40; c + 50 < columns; c += 16, ++across) {
            Component* k = sdb_add_component(root, t, numbered("U", static_cast<int>(parts.size()) + 1));
            sdb_place(k->placements[0], page, r, c, 0, 0);
            parts.push_back(k->placements[0]);
        }
    }
    Numbers numbers{4711u};
    auto free_pin = [](Placement* p) -> PinInstance* {
        for (PinInstance* pin : p->pins)
            if (!pin->signal) return pin;
        return nullptr;
    };
    const int count = static_cast<int>(parts.size());
    if (nets > 2 * count) nets = 2 * count;
    for (int i = 0, tries = 0; i < nets && tries < 20 * nets; ++tries) {
        int a = numbers.below(count);
        int b = a + (numbers.below(2) ? 1 : across);
        if (b >= count) continue;
        PinInstance* x = free_pin(parts[static_cast<size_t>(a)]);
        PinInstance* y = free_pin(parts[static_cast<size_t>(b)]);
        if (!x || !y) continue;
        Signal* s = sdb_new_signal(numbered("N", ++i));
        ring_insert_before(s, root->signals);
        sdb_connect_pin(s, x);
        sdb_connect_pin(s, y);
        sdb_new_connection(page, s, true, 1);
    }
    sch_build_routing_grid();
    return parts;
}

// Every part of the page erased, in a scattered order, without routing (the bookkeeping of
// Erase) and with the automatic router re-routing the nets that keep pins.
void BM_EraseEveryPart(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)), columns = rows * 29 / 20;
    const bool route = state.range(1) != 0;
    int64_t erased = 0;
    bench_sheet::Results results;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        sch_set_routing_mode(route ? SCH_ROUTING_AUTOMATIC : SCH_ROUTING_OFF);
        std::vector<Placement*> parts = generate(rows, columns, 0);
            const int count = static_cast<int>(parts.size());
        // Nets of the generator are unrouted; join neighbours by Make's own operation so the
        // nets carry connections as the editor leaves them.
        sch_set_routing_mode(SCH_ROUTING_OFF);
        Numbers numbers{99u};
        for (int i = 0; i < count; ++i) {
            int b = i + 1 + numbers.below(3);
            if (b >= count) break;
            RingNode* pins = ring_new();
            for (Placement* p : {parts[static_cast<size_t>(i)], parts[static_cast<size_t>(b)]})
                for (PinInstance* pin : p->pins)
                    if (!pin->signal) {
                        ring_insert_before(sdb_new_ref_cell(pin), pins);
                        break;
                    }
            Signal* made = nullptr;
            scmd_connect_pins(sdb_state().root_level, pins, numbered("S", i), &made);
            sdb_free_ref_list(pins);
        }
        sch_set_routing_mode(route ? SCH_ROUTING_AUTOMATIC : SCH_ROUTING_OFF);
        // A scattered order: stride through the parts by a number prime to their count.
        std::vector<Placement*> order;
        int stride = 7;
        while (count % stride == 0) stride += 2;
        for (int i = 0, k = 0; i < count; ++i, k = (k + stride) % count) order.push_back(parts[static_cast<size_t>(k)]);
        state.ResumeTiming();
        const bool keep = first && results.wanted();
        for (Placement* p : order) {
            Placement* q = p;
            scmd_erase_placement(q);
            ++erased;
            if (!keep) continue;
            state.PauseTiming();
            results.map("erase " + std::to_string(erased));
            if (erased == count / 2) results.library(numbered(route ? "EA" : "EO", rows).c_str());
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(erased);
        if (keep) results.finish(numbered(route ? "erase_auto_" : "erase_off_", rows) + ".map");
        first = false;
    }
    state.counters["parts"] = benchmark::Counter(static_cast<double>(erased) / static_cast<double>(state.iterations()));
    state.counters["per_erase"] = benchmark::Counter(static_cast<double>(erased), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EraseEveryPart)->Args({160, 0})->Args({320, 0})->Args({160, 1})->Args({320, 1})->Unit(benchmark::kMillisecond);

// One Make of two free pins with the proposed name, on a level with thousands of signals;
// the new signal is taken apart again (its pins disconnected) outside the timing.
void BM_MakeAmongManySignals(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0)), columns = rows * 3 / 2;
    sch_set_routing_mode(SCH_ROUTING_OFF);
    // Pages of 400 x 600 and 800 x 1 200 units carry about 2 500 and 11 000 signals.
    std::vector<Placement*> parts = generate(rows, columns, 100000);
    Level* root = sdb_state().root_level;
    int64_t signals = 0;
    ring_for_each<Signal>(root->signals, [&](Signal*) { ++signals; });
    // Two parts whose pins are freed for the Make.
    PinInstance* a = parts.front()->pins[0];
    PinInstance* b = parts.back()->pins[0];
    for (PinInstance* pin : {a, b})
        if (pin->signal) scmd_disconnect_pin(pin);
    sch_set_routing_mode(SCH_ROUTING_AUTOMATIC);
    bench_sheet::Results results;
    bool first = true;
    for (auto _ : state) {
        RingNode* pins = ring_new();
        ring_insert_before(sdb_new_ref_cell(a), pins);
        ring_insert_before(sdb_new_ref_cell(b), pins);
        Signal* made = nullptr;
        std::string name = scmd_propose_signal_name(root, "SIG");
        scmd_connect_pins(root, pins, name, &made);
        benchmark::DoNotOptimize(made);
        state.PauseTiming();
        if (first) {
            results.map("make");
            results.library(numbered("MK", rows).c_str());
            results.finish(numbered("make_", rows) + ".map");
            first = false;
        }
        sdb_free_ref_list(pins);
        scmd_disconnect_pin(a);
        scmd_disconnect_pin(b);
        state.ResumeTiming();
    }
    state.counters["signals"] = static_cast<double>(signals);
}
BENCHMARK(BM_MakeAmongManySignals)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
