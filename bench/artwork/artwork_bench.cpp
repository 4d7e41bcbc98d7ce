// The artwork pass with every output (plans of both sides and two inner layers, prints, masks,
// glue files, drill plans, drill table, hole files, outline) on a generated four-layer board of
// tens of thousands of records: the pass walks the board once per output, so its time grows
// with the records.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "base/endian.h"
#include "manufacturing/artwork/art_picture.h"
#include "manufacturing/artwork/artwork.h"
#include "platform/files.h"

namespace {

// Records of 32 words in a board file, written little-endian.
struct Image {
    std::map<int, std::array<int16_t, 32>> records;
    void put(int record, int word, std::initializer_list<int> values) {
        for (int v : values) {
            records[record + word / 32][static_cast<size_t>(word % 32)] = static_cast<int16_t>(v);
            ++word;
        }
    }
    std::string bytes(int last) const {
        std::string out;
        for (int r = 1; r <= last; ++r) {
            auto it = records.find(r);
            for (int k = 0; k < 32; ++k)
                le_append16(out, it == records.end() ? 0u : static_cast<uint16_t>(it->second[static_cast<size_t>(k)]));
        }
        le_append32(out, 0);   // no long texts
        return out;
    }
};

// n groups of a DIL of 14 pads, two vias, two tracks with bends (component and non-component
// side), an inner-layer track and a flat pack: 14 records a group, on a board 30 000 wide.
std::string make_board(int n, int* records) {
    Image b;
    const int width = 30000, height = 30000;
    b.put(1, 0, {0, 12, 5960, 5960, width, height});
    b.put(1, 14, {0x80, 14 * 256 + 14, 39 * 256 + 117, 100, 39 * 256 + 56, 0x02, 0, 5});
    b.put(3, 0, {5, 0, 0, width, 0, width, height, 0, height, 0, 0, 0, 0, 0});
    int r = 12;
    for (int i = 0; i < n; ++i) {
        const int x = 200 + (i % 50) * 590, y = 200 + (i / 50) * 500 % 29000;
        // P: 14 pads, 3 records; pad 1 holds the first track, pad 8 is tied to the 5 V layer.
        b.put(r, 0, {2 * 4096 + 1 + i % 4000, r + 3, x - 50, y + 50, x + 650, y + 250, 0, 0, 0, 30, 36, 14, x, y,
                     x - 50, y + 50, x + 650, y + 250, 100, 300});
        b.put(r, 32, {r + 5});
        b.put(r, 32 + 4 * 7, {-11});
        const int pc = r;
        r += 3;
        b.put(r, 0, {7 * 4096 + 1 + (2 * i) % 4000, r + 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, x + 300, y - 100});
        b.put(r + 1, 0, {7 * 4096 + 1 + (2 * i + 1) % 4000, r + 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, x + 450, y - 100});
        const int via = r;
        r += 2;
        for (int layer : {0, 7, 2}) {
            b.put(r, 0, {4096 + 1 + (3 * i + layer) % 4000, r + 2, 0, 0, 0, 0, pc, via, 2 * 4096 + 1, 7 * 4096 + 1,
                         layer, 3, 1, 1, 0, 0, 10, 20});
            b.put(r + 1, 0, {x, y, x, y - 60, x + 200, y - 100, x + 300, y - 100});
            r += 2;
        }
        b.put(r, 0, {6 * 4096 + 1 + i % 4000, r + 3, x + 200, y + 300, x + 400, y + 450, 0, 0, 0, 50, 8, 16,
                     x + 300, y + 375, 25, 60});
        r += 3;
    }
    *records = r;
    return b.bytes(r);
}

int go() { return ART_PAGES_GO; }

void BM_ArtworkEveryOutput(benchmark::State& state) {
    pcb_install_store_layout();
    const int n = static_cast<int>(state.range(0));
    int records = 0;
    const std::string board = make_board(n, &records);
    const std::string dir = "/tmp/bench_artwork_" + std::to_string(n);
    plat_make_directory(dir.c_str());
    const std::string design = dir + "/board";
    plat_replace_file((design + ".pcb").c_str(), board.data(), board.size());
    // Every output of both sides and the inner layers 1 (5 V) and 2.
    std::string pba = "#5\n";
    for (int row = 0; row < ART_ROWS; ++row) {
        if (row == ROW_RESIST_CLEARANCE) pba += "0.004\n";
        else if (row == ROW_GLUE_DIAMETER) pba += "0.030\n";
        else if (row >= ROW_VIA_DRILL) pba += "0.040\n";
        else pba += (row == ROW_REVERSE_NC || row == ROW_REVERSE_INNER) ? "N\n" : "Y\n";
    }
    plat_replace_file((design + ".pba").c_str(), pba.data(), pba.size());
    for (auto _ : state) {
        art_reset_for_tests();
        apf_reset_for_tests();
        art_state().message = [](const char*) {};
        art_state().pages = {go, nullptr};
        art_state().design_name = design;
        art_load_board(design.c_str());
        art_generate();
    }
    state.counters["records"] = records;
    state.SetComplexityN(records);
}
BENCHMARK(BM_ArtworkEveryOutput)->Arg(600)->Arg(2300)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
