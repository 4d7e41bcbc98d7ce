// The schematic's automatic router on generated pages: every net of a page of hundreds of
// parts routed one after the other (each seeing the wires of those before it), and one pair of
// pins with a wall between them, which exhausts both passes of the search before its dotted
// line is drawn. Each runs at two page sizes; the counters give the worst single connection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/schematic_sheet.h"
#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/signalroute.h"

namespace {

using bench_sheet::Numbers;
using bench_sheet::numbered;

// A fresh database with page "1" (current) and page "2" on a format of R rows and C columns.
Page* fresh_pages(int rows, int columns) {
    SheetFormat* f = bench_sheet::fresh_database(rows, columns);
    sdb_new_page("2", f, sdb_state().root_level);
    return sdb_state().current_page;
}

using bench_sheet::gate_type;

struct Sheet {
    std::vector<Connection*> nets;
    int parts = 0;
};

// Parts on a lattice between the margins; nets join a free pin of a part to a free pin of a
// part at most one lattice row and two lattice columns away (schematics join neighbours), one
// and a half nets a part; every eighth net also reaches a pin on page 2, so that it is led to a
// margin with its page references.
Sheet generate(int rows, int columns) {
    Page* page = fresh_pages(rows, columns);
    Page* second = sdb_find_page(sdb_state().root_level, "2");
    CompType* t = gate_type();
    Level* root = sdb_state().root_level;
    std::vector<std::vector<Placement*>> lattice;
    Sheet sheet;
    for (int r = 6; r + 6 < rows; r += 10) {
        lattice.emplace_back();
        for (int c = 40; c + 50 < columns; c += 16) {
            Component* k = sdb_add_component(root, t, numbered("U", ++sheet.parts));
            sdb_place(k->placements[0], page, r, c, 0, 0);
            lattice.back().push_back(k->placements[0]);
        }
    }
    const int down = static_cast<int>(lattice.size()), across = static_cast<int>(lattice[0].size());
    auto free_pin = [](Placement* p, Numbers& numbers) -> PinInstance* {
        int start = numbers.below(4);
        for (int i = 0; i < 4; ++i)
            if (!p->pins[static_cast<size_t>((start + i) % 4)]->signal) return p->pins[static_cast<size_t>((start + i) % 4)];
        return nullptr;
    };
    std::vector<PinInstance*> elsewhere;
    Numbers numbers{12345u};
    const int nets = sheet.parts * 3 / 2;
    for (int i = 0, tries = 0; i < nets && tries < 20 * nets; ++tries) {
        int r = numbers.below(down), c = numbers.below(across);
        int r2 = std::clamp(r + numbers.below(3) - 1, 0, down - 1), c2 = std::clamp(c + numbers.below(5) - 2, 0, across - 1);
        if (r == r2 && c == c2) continue;
        PinInstance* a = free_pin(lattice[static_cast<size_t>(r)][static_cast<size_t>(c)], numbers);
        PinInstance* b = free_pin(lattice[static_cast<size_t>(r2)][static_cast<size_t>(c2)], numbers);
        if (!a || !b) continue;
        Signal* s = sdb_new_signal(numbered("N", i));
        ring_insert_before(s, root->signals);
        sdb_connect_pin(s, a);
        sdb_connect_pin(s, b);
        if (i % 8 == 0) {
            if (elsewhere.empty()) {
                Component* k = sdb_add_component(root, t, numbered("X", i));
                sdb_place(k->placements[0], second, 10, 40, 0, 0);
                elsewhere = k->placements[0]->pins;
            }
            sdb_connect_pin(s, elsewhere.back());
            elsewhere.pop_back();
            sdb_new_connection(second, s, true, 1);
        }
        sheet.nets.push_back(sdb_new_connection(page, s, true, 1));
        ++i;
    }
    return sheet;
}

// Takes every route out and enters the parts into a cleared map.
void unroute_all(const Sheet& sheet) {
    for (Connection* c : sheet.nets) {
        sdb_free_route_lists(c);
        c->flags = static_cast<uint8_t>((c->flags & ~7) | 1);
    }
    sch_clear_routing_grid();
    sch_build_routing_grid();
}

void BM_RouteEveryNet(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Sheet sheet = generate(80 * size, 116 * size);
    double worst = 0;
    int64_t legs = 0, dotted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unroute_all(sheet);
        state.ResumeTiming();
        for (Connection* c : sheet.nets) {
            auto t0 = std::chrono::steady_clock::now();
            sch_autoroute_connection(c);
            double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, us);
        }
    }
    for (Connection* c : sheet.nets)
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            ++legs;
            dotted += (leg->byte & 15) == SCH_LEG_DOTTED;
        });
    state.counters["parts"] = sheet.parts;
    state.counters["nets"] = static_cast<double>(sheet.nets.size());
    state.counters["legs"] = static_cast<double>(legs);
    state.counters["dotted"] = static_cast<double>(dotted);
    state.counters["worst_net_us"] = worst;
    state.SetComplexityN(static_cast<int64_t>(sheet.nets.size()));
}
BENCHMARK(BM_RouteEveryNet)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Two pins facing each other across a wall of obstacles over every row: every jog offset of
// both passes and every detour is tried before the dotted line.
void BM_RouteWalledPair(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int rows = 80 * size, columns = 116 * size;
    fresh_pages(rows, columns);
    CompType* t = gate_type();
    Level* root = sdb_state().root_level;
    Page* page = sdb_state().current_page;
    Component* left = sdb_add_component(root, t, "U1");
    Component* right = sdb_add_component(root, t, "U2");
    sdb_place(left->placements[0], page, rows / 2, 30, 0, 0);
    sdb_place(right->placements[0], page, rows / 2, columns - 40, 0, 0);
    Signal* s = sdb_new_signal("WALLED");
    ring_insert_before(s, root->signals);
    sdb_connect_pin(s, left->placements[0]->pins[2]);
    sdb_connect_pin(s, right->placements[0]->pins[0]);
    Connection* c = sdb_new_connection(page, s, true, 1 | SCH_CONNECTION_NO_IDENTITY);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sdb_free_route_lists(c);
        sch_clear_routing_grid();
        sch_build_routing_grid();
        sch_grid_set_box(1, columns / 2, rows, columns / 2, SCH_CELL_OBSTACLE);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        sch_autoroute_connection(c);
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["dotted"] = (ring_first_as<RouteLeg>(c->legs)->byte & 15) == SCH_LEG_DOTTED;
    state.counters["worst_pair_us"] = worst;
}
BENCHMARK(BM_RouteWalledPair)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
