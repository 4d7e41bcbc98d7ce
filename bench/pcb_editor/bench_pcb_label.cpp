// Speed of Auto label's placing on generated boards of two sizes (400 and 2 000 labelled DIL
// components, the larger near the widest board that board units allow): every component's
// label is tried in up to ten places, each a clearance test through the editor's grid index of
// the board, so the pass grows with the board; the ratio of the two sizes shows how fast.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board_gen.h"
#include "pcb/commands/ppower.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pview.h"

namespace {

struct Loaded : LoadedBoard {
    explicit Loaded(int components) : LoadedBoard(gen_board(components)) {}
};

// Each pass labels a fresh board, made (and the last one freed) outside the timing.
void BM_AutoLabelPass(benchmark::State& state) {
    if (!bench_open_display()) {
        state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
        return;
    }
    std::unique_ptr<Loaded> l;
    for (auto _ : state) {
        state.PauseTiming();
        l.reset();
        l = std::make_unique<Loaded>(static_cast<int>(state.range(0)));
        if (l->board.width > 32767 || l->board.height > 32767) {
            state.SkipWithError("the generated board is wider than board units reach");
            return;
        }
        const std::vector<int32_t> starts = pcb_element_starts(l->board.store);
        state.ResumeTiming();
        int placed_count = 0;
        for (int32_t r : starts) {
            bool placed = false, no_room = false;
            pcmd_place_label(r, &placed, &no_room);
            placed_count += placed;
        }
        benchmark::DoNotOptimize(placed_count);
        state.counters["placed"] = placed_count;
        // BENCH_SAVE_DIR names a folder where the labelled board is saved, to compare the
        // boards of two builds byte for byte.
        if (const char* dir = std::getenv("BENCH_SAVE_DIR")) {
            state.PauseTiming();
            l->board.store->file_name = std::string(dir) + "/label_" + std::to_string(state.range(0)) + ".pcb";
            ws_save(l->board.store, WS_KEEP_PAGES);
            state.ResumeTiming();
        }
    }
    // The time per component: the same at both sizes when the pass grows with the board.
    state.counters["per_component"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_AutoLabelPass)->Arg(400)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
