// Speed of the space violation report on generated boards of two sizes (200 and 2 000 DIL
// components, each with a via and a track of 16 vertices, and hatched ground planes with holes):
// every track and plane is measured against the copper whose boxes meet its search box, found
// through the grid index, so the run grows with the board; the ratio of the two sizes shows it.
// The generator's planes (one for every 50 components, each across the whole board width)
// cover more of the larger board and overlap there, and a plane is measured against every pad
// under it, so the ratio runs somewhat above the ratio of the sizes; without the planes, or
// with as few as cover the same share of both boards, it stays close to that ratio.
#include <benchmark/benchmark.h>

#include "board_gen.h"
#include "pcb/commands/pspacerep.h"

namespace {

void BM_SpaceViolations(benchmark::State& state) {
    if (!bench_open_display()) {
        state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
        return;
    }
    LoadedBoard l(gen_board(static_cast<int>(state.range(0))));
    int32_t lines = 0;
    PchkSpaceOutput out;
    out.write = [&lines](const char*) { ++lines; };
    for (auto _ : state) {
        lines = 0;
        const PchkSpaceResult r = pchk_check_spacing(l.board.store, 0, out);
        benchmark::DoNotOptimize(r.lines);
    }
    state.counters["lines"] = lines;
    state.counters["elements"] = l.board.elements;
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_SpaceViolations)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
