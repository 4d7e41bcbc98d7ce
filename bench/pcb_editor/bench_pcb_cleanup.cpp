// Speed of Cleanup's full repair pass with the tie-up of every free end and the square-up, on
// generated boards of two sizes (400 and 2 500 four-pad components, each pad with a track tied to
// it and a free far end, and a via): the tie-up looks through a grid index, so the larger board
// should take about as many times longer as it has elements (within about 12x for 6x the size).
#include <benchmark/benchmark.h>

#include <memory>

#include "board_gen.h"
#include "pcb/commands/pcleanup.h"
#include "pcb/editor/peditor.h"

namespace {

struct Loaded : LoadedBoard {
    explicit Loaded(int components) : LoadedBoard(gen_tracked_board(components)) {}
};

void BM_CleanupFull(benchmark::State& state) {
    if (!bench_open_display()) {
        state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
        return;
    }
    std::unique_ptr<Loaded> l;
    for (auto _ : state) {
        state.PauseTiming();
        l.reset();
        l = std::make_unique<Loaded>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        const int32_t removed = pchk_check_consistency(PCHK_FULL);
        const int32_t tied = pchk_tie_all_floating_ends();
        pchk_square_up_all();
        benchmark::DoNotOptimize(removed);
        state.counters["tied"] = tied;
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_CleanupFull)->Arg(400)->Arg(2500)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
