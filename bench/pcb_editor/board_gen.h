// Generator of large boards for the layout editor's benchmarks: a grid of DIL components,
// each with a via and a track of many vertices beside it, and ground planes with holes.
#pragma once

#include <cstdint>

#include "pcb/board/wordstore.h"

struct GeneratedBoard {
    WordStore* store;
    int32_t width, height;
    int32_t elements;
    // A point in a gap between cells: no element is near it.
    int32_t free_x, free_y;
};

// A new working store with `components` DIL-8 components (labelled U<n>, n counting down) on
// a grid of 500-mil cells, one
// via and one 16-vertex track per component, and one hatched ground plane with two holes
// per 50 components. The caller frees the store.
GeneratedBoard gen_board(int components);

// A new working store with `components` DIL-4 components (pitch 100, rows 300, labelled
// U<n>) on a grid of 500-mil cells, a track of two vertices from every pad, tied to it both ways
// (the track's start names the pad, the pad's connection word the track), and a via inside
// every component between its rows (a hidden pad). About 11 records a component: at most 2900.
GeneratedBoard gen_tracked_board(int components);

// Opens one headless display for the whole run (the installation's device file, found through
// PATH as tools/bench.sh sets it). False when the device file was not found.
bool bench_open_display();

// A generated board as the editor's working store, with the highest numbers counted and the
// whole board shown in the screen's views; the store is handed back and freed at the end.
struct LoadedBoard {
    GeneratedBoard board;
    explicit LoadedBoard(GeneratedBoard generated);
    ~LoadedBoard();
    LoadedBoard(const LoadedBoard&) = delete;
    LoadedBoard& operator=(const LoadedBoard&) = delete;
};
