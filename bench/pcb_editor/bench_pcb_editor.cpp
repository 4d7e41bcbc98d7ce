// Speed of the layout editor's whole-board redraw, clearance test and pick on generated
// boards of two sizes: each should grow linearly with the number of elements.
#include <benchmark/benchmark.h>

#include "board_gen.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/ppick.h"
#include "pcb/editor/pspace.h"
#include "pcb/editor/pview.h"

namespace {

// The editor works on the generated store. The destructor clears the editor's pointer before
// freeing the store, so the editor is never left holding a freed store.
struct Loaded {
    GeneratedBoard board;
    explicit Loaded(int components) : board(gen_board(components)) {
        pcb_editor_reset();
        pcb_editor().work_store = board.store;
        pcb_editor_load_header();
    }
    ~Loaded() {
        pcb_editor().work_store = nullptr;
        ws_free(board.store);
    }
};

void BM_Redraw(benchmark::State& state) {
    if (!bench_open_display()) {
        state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
        return;
    }
    Loaded l(static_cast<int>(state.range(0)));
    // Views are set to the whole board, so each redraw covers every element.
    pui_setup_screen_views();
    pui_set_whole_board_window();
    for (auto _ : state) pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    state.counters["elements"] = l.board.elements;
    state.SetComplexityN(l.board.elements);
}

void BM_SpaceTest(benchmark::State& state) {
    Loaded l(static_cast<int>(state.range(0)));
    // The box is 10 by 10 around the generator's free point, so the test scans without a hit.
    const int32_t x = l.board.free_x, y = l.board.free_y;
    for (auto _ : state) {
        const int r = pgeo_space_test(0, PGEO_FILTER_ANY, x - 5, y - 5, x + 5, y + 5, 0, PGEO_SPACE_LAYER, PCB_SIDE_C);
        benchmark::DoNotOptimize(r);
    }
    state.counters["elements"] = l.board.elements;
    state.SetComplexityN(l.board.elements);
}

void BM_Pick(benchmark::State& state) {
    Loaded l(static_cast<int>(state.range(0)));
    // Nothing lies at the point: the pick walks every element, then the line pick twice.
    for (auto _ : state) {
        int32_t index = 0;
        double x = 0, y = 0;
        const int r = pcb_pick_element(PCB_PICK_ANY, 0, &index, &x, &y, l.board.free_x, l.board.free_y, PCB_SCOPE_ACTIVE);
        benchmark::DoNotOptimize(r);
    }
    state.counters["elements"] = l.board.elements;
    state.SetComplexityN(l.board.elements);
}

}  // namespace

// The complexity fit uses the element count, not the component count passed as the argument.
BENCHMARK(BM_Redraw)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SpaceTest)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Pick)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
