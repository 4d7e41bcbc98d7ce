// Speed of the layout editor's design files on generated boards of two sizes: FETCH DESIGN of a
// board file, EXIT's save, many elements stored one by one into an empty board, and Rename all.
// Each should grow near-linearly with the number of elements.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "board_gen.h"
#include "graphics/editor/menu.h"
#include "pcb/board/board.h"
#include "pcb/commands/pfile.h"
#include "pcb/commands/prename.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pirp.h"
#include "pcb/editor/pstore.h"
#include "pcb/editor/pview.h"

namespace {

// The benchmarks write their files in a scratch folder of their own.
struct Scratch {
    // Initialised before the constructor body changes the directory, so this holds the caller's
    // directory. The destructor restores it before removing the scratch folder.
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir;
    Scratch() {
        // The steady clock's tick count makes each run's folder name distinct.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        dir = std::filesystem::temp_directory_path() / ("cae-bench-files-" + std::to_string(now));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~Scratch() {
        std::filesystem::current_path(old);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// A fresh editor on the display, no store; pcb_editor() gets the store the benchmark makes.
bool fresh_editor(benchmark::State& state) {
    if (!bench_open_display()) {
        state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
        return false;
    }
    // Order matters: the store layout is installed and the editor is reset before the program name
    // and views are set.
    ws_set_message_hook(nullptr);
    pcb_install_store_layout();
    pcb_editor_reset();
    pcb_editor().program_name = "pcblayout";
    pui_setup_screen_views();
    return true;
}

void drop_store() {
    // Frees whatever store the editor currently holds.
    WordStore*& s = pcb_editor().work_store;
    ws_free(s);
}

void BM_FetchDesign(benchmark::State& state) {
    if (!fresh_editor(state)) return;
    Scratch scratch;
    // The board is saved to bench.pcb and freed, so each pass fetches it from the file alone.
    GeneratedBoard g = gen_board(static_cast<int>(state.range(0)));
    g.store->file_name = "bench.pcb";
    ws_save(g.store, WS_KEEP_PAGES);
    ws_free(g.store);
    EditorState& e = pcb_editor();
    MenuItem start_up{0, 0, "", nullptr, -1, ""};
    for (auto _ : state) {
        // The flags, the design name and the current menu item are set again before every fetch,
        // so each pass starts from the same state.
        e.fetch_flags = 0;
        e.design_name = "bench";
        menu_state().current_item = &start_up;
        pfile_fetch_design();
    }
    state.counters["elements"] = g.elements;
    state.SetComplexityN(g.elements);
    drop_store();
}

void BM_ExitSave(benchmark::State& state) {
    if (!fresh_editor(state)) return;
    Scratch scratch;
    GeneratedBoard g = gen_board(static_cast<int>(state.range(0)));
    // Every pass saves this one store, so the board stays the same from pass to pass.
    g.store->file_name = "pcb1.tmp";
    pcb_editor().work_store = g.store;
    pcb_editor_load_header();
    for (auto _ : state) benchmark::DoNotOptimize(pfile_save_board("bench"));
    state.counters["elements"] = g.elements;
    state.SetComplexityN(g.elements);
    drop_store();
}

// Vias stored one by one into an empty board (asking for an erased slot each time, as the
// commands do), each drawn as it is stored.
void BM_InsertElements(benchmark::State& state) {
    if (!fresh_editor(state)) return;
    const int count = static_cast<int>(state.range(0));
    EditorState& e = pcb_editor();
    for (auto _ : state) {
        state.PauseTiming();
        // A new empty store each pass: fresh header, two words of 32000 from word 4 of record 1,
        // then the header is read.
        drop_store();
        e.work_store = ws_new("pcb1.tmp");
        pcb_write_fresh_header(e.work_store, 0);
        ws_seek(e.work_store, 1, 4);
        ws_put_word(e.work_store, 32000);
        ws_put_word(e.work_store, 32000);
        pcb_editor_load_header();
        // Restarting the via count keeps each pass's ids the same.
        e.highest[PCB_VIA] = 0;
        state.ResumeTiming();
        WordStore* s = e.work_store;
        for (int i = 0; i < count; ++i) {
            // 300 vias a row, 100 apart. For example, i = 301 gives x = 200 and y = 200, and the
            // box runs from 172 to 228 on each axis.
            const int32_t x = 100 + (i % 300) * 100, y = 100 + (i / 300) * 100;
            // Words 1 to WS_RECORD_WORDS are cleared first, so nothing from the previous via is
            // left in the buffer.
            for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
            ws_buffer_word(s, 0) = pcb_new_element_id(s, PCB_VIA, &e.highest[PCB_VIA]);
            ws_buffer_word(s, 2) = x - 28;
            ws_buffer_word(s, 3) = y - 28;
            ws_buffer_word(s, 4) = x + 28;
            ws_buffer_word(s, 5) = y + 28;
            ws_buffer_word(s, 11) = 1;
            ws_buffer_word(s, 12) = x;
            ws_buffer_word(s, 13) = y;
            // PGEO_REUSE lets the insert take an erased slot, as the commands do.
            benchmark::DoNotOptimize(pgeo_insert_fixed_element(WS_RECORD_WORDS, PGEO_REUSE, nullptr, nullptr));
        }
    }
    state.counters["elements"] = count;
    state.SetComplexityN(count);
    drop_store();
}

void BM_RenameAll(benchmark::State& state) {
    if (!fresh_editor(state)) return;
    EditorState& e = pcb_editor();
    // Rename all runs only with a netlist marked loaded. Back-annotation is discarded before each
    // board and after the last one.
    e.netlist_loaded = true;
    int32_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drop_store();
        pui_discard_backannotation();
        GeneratedBoard g = gen_board(static_cast<int>(state.range(0)));
        elements = g.elements;
        e.work_store = g.store;
        pcb_editor_load_header();
        state.ResumeTiming();
        benchmark::DoNotOptimize(pcmd_rename_components({true, true, true}, true));
    }
    pui_discard_backannotation();
    state.counters["elements"] = elements;
    state.SetComplexityN(elements);
    drop_store();
}

}  // namespace

// The file and rename tests use 500 and 2000 components; insertion uses 1000 and 4000 vias.
BENCHMARK(BM_FetchDesign)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ExitSave)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_InsertElements)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RenameAll)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
