// Generator of large boards for the layout editor's benchmarks: a grid of DIL components,
// each with a via and a track of many vertices beside it, and ground planes with holes.
#pragma once

#include <cstdint>
#include <vector>

#include "pcb/board/wordstore.h"

struct GeneratedBoard {
    WordStore* store;
    int32_t width, height;
    int32_t elements;
    // A point in a gap between cells: no element is near it.
    int32_t free_x, free_y;
    // The component records in the order of their labels U1, U2, ... (gen_tracked_board).
    std::vector<int32_t> components;
    // The chain of gen_tracked_board's options runs from pad 4 of the first to pad 3 of the
    // second of these components (indexes into components); -1 without a chain.
    int chain_from = -1, chain_to = -1;
};

// What gen_tracked_board lays down beyond its components; the default adds nothing.
struct TrackedBoardOptions {
    // The track on every pad; without them a pad's connection words are all free.
    bool pad_tracks = true;
    // One-segment tracks chained end to end (each start tied to the end vertex of the one
    // before, the first to a pad, the last tied to a pad), in a band above the components.
    int chain_tracks = 0;
};

// A new working store with `components` DIL-8 components (labelled U<n>, n counting down) on
// a grid of 500-mil cells, one
// via and one 16-vertex track per component, and one hatched ground plane with two holes
// per 50 components. The caller frees the store.
GeneratedBoard gen_board(int components);

// A new working store with `components` DIL-4 components (pitch 100, rows 300, labelled
// U<n>) on a grid of 500-mil cells (at most 65 a row, so every x fits a word), a track of two
// vertices from every pad, tied to it both ways (the track's start names the pad, the pad's
// connection word the track), and a via inside every component between its rows (a hidden
// pad). About 11 records a component: at most 2900.
// With a chain (at least 8 tracks, one record each), the board grows upward by a band that
// holds it: it leaves pad 4 of the first component of the top row, zig-zags along the band in
// tracks of 100 mils and comes down to pad 3 of the last component.
GeneratedBoard gen_tracked_board(int components, const TrackedBoardOptions& options = {});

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
