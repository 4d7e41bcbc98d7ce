// Speed of the layout editor's erasing, moving and Hidden pads on generated boards of two sizes
// (1 000 and 2 500 DIL components with a track on every pad): erasing the left half of the
// board as a group, erasing every track as a group, one Move of a component with its tracks,
// and the Hidden pads search. The erasures make one pass over the set of erased records, so
// they should grow linearly with the board, not with its square.
#include <benchmark/benchmark.h>

#include <memory>

#include "board_gen.h"
#include "pcb/commands/pcomp.h"
#include "pcb/commands/perase.h"
#include "pcb/commands/pmovecmd.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pview.h"

namespace {

struct Loaded : LoadedBoard {
    explicit Loaded(int components) : LoadedBoard(gen_tracked_board(components)) {}
};

bool display(benchmark::State& state) {
    if (bench_open_display()) return true;
    state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
    return false;
}

// Each erasure runs on a fresh board, made (and the last one freed) outside the timing.
void BM_EraseHalfTheBoardAsAGroup(benchmark::State& state) {
    if (!display(state)) return;
    std::unique_ptr<Loaded> l;
    for (auto _ : state) {
        state.PauseTiming();
        l.reset();
        l = std::make_unique<Loaded>(static_cast<int>(state.range(0)));
        const double box[4] = {0, 0, l->board.width / 2.0, static_cast<double>(l->board.height)};
        state.ResumeTiming();
        benchmark::DoNotOptimize(pcmd_erase_in_box(box));
    }
    state.counters["elements"] = l ? l->board.elements : 0;
    state.SetComplexityN(state.range(0));
}

void BM_EraseEveryTrackAsAGroup(benchmark::State& state) {
    if (!display(state)) return;
    std::unique_ptr<Loaded> l;
    for (auto _ : state) {
        state.PauseTiming();
        l.reset();
        l = std::make_unique<Loaded>(static_cast<int>(state.range(0)));
        const double box[4] = {0, 0, static_cast<double>(l->board.width), static_cast<double>(l->board.height)};
        state.ResumeTiming();
        benchmark::DoNotOptimize(pcmd_erase_tracks_in_box(box, 0, -1, -1));
    }
    state.SetComplexityN(state.range(0));
}

void BM_MoveAComponentWithItsTracks(benchmark::State& state) {
    if (!display(state)) return;
    Loaded l(static_cast<int>(state.range(0)));
    const int32_t first = pcb_first_element(l.board.store);
    const int32_t x = ws_peek(l.board.store, first, 12), y = ws_peek(l.board.store, first, 13);
    int32_t dx = 50;
    for (auto _ : state) {
        pcmd_move_element_to(first, PCB_COMPONENT, x + dx, y, 0);
        dx = dx ? 0 : 50;
    }
    state.SetComplexityN(state.range(0));
}

void BM_HiddenPads(benchmark::State& state) {
    Loaded l(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pcmd_find_hidden_pads().size());
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_EraseHalfTheBoardAsAGroup)->Arg(1000)->Arg(2500)->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_EraseEveryTrackAsAGroup)->Arg(1000)->Arg(2500)->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_MoveAComponentWithItsTracks)->Arg(1000)->Arg(2500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_HiddenPads)->Arg(1000)->Arg(2500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
