// Speed of the rats nest over every net and of Cleanup's full pass on generated boards of two
// sizes (400 and 2 500 four-pad components with a via each) that carry nets of up to 128 pads
// and one net of a long chain of tracks. The rats nest's netlist is a design library written
// here: pad 1 of the components in runs of 128, 2, 16, 4, 64, 2, 32 and 8 pads, and the chain's
// two end pads as the net CHAIN. The copper walk follows every track of the chain; the links go
// in through the editor's store, so the count of links and of chain tracks stays within the
// 4 095 track numbers a board has.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_gen.h"
#include "pcb/commands/pcleanup.h"
#include "pcb/commands/pfile.h"
#include "pcb/commands/pratsnest.h"
#include "pcb/editor/peditor.h"
#include "pcb/netlist/dlib.h"
#include "platform/files.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"

namespace {

void quiet(const char*) {}

bool write_library_file(const std::string& name, const LibFileBuilder& b) {
    LibImage image;
    if (!lib_build_file(b, "LAST ACCESS: 1991-10-08,13:53:39 BENCH", image)) return false;
    const std::string bytes = lib_image_bytes(image);
    return plat_replace_file(name.c_str(), bytes.data(), bytes.size()) == 0;
}

// The nets of the board's pads 1, in runs of these sizes over the components in label order.
constexpr int kNetSizes[] = {128, 2, 16, 4, 64, 2, 32, 8};

// Writes the design library "rats<n>" (.lib, .pin, .mac) for a board of n components from
// gen_tracked_board: one type DIL4 of pins "1" to "4", the parts U1 ... Un, the nets of pad 1
// and CHAIN from pad 4 of the chain's first component to pad 3 of its last. The base name, or
// "" when a file could not be written.
std::string write_design(const GeneratedBoard& g) {
    const int n = static_cast<int>(g.components.size());
    const std::string base = "rats" + std::to_string(n);
    LibPinTypeEntry pins;
    pins.type_number = 1;
    pins.texts[1] = "TTL";
    for (int k = 1; k <= 4; ++k) {
        LibPinRecord r;
        r.number = k;
        r.texts[0] = std::to_string(k);
        for (int i = 1; i < 11; ++i) r.texts[i] = "#";
        pins.pins.push_back(r);
    }
    pins.parts.push_back(LibPartCounts{0, 4});
    LibMacEntry root;
    for (int i = 1; i <= n; ++i) root.components.push_back(LibMacComponent{"U" + std::to_string(i), "DIL4", LIB_UNSPEC});
    int next = 0;
    for (int k = 0; next < n; ++k) {
        const int size = kNetSizes[k % std::size(kNetSizes)];
        LibMacSignal s{"N" + std::to_string(k + 1), 0, 0, {}};
        for (int i = 0; i < size && next < n; ++i) s.pins.push_back(LibPinRef{++next, 1, 1});
        root.signals.push_back(s);
    }
    if (g.chain_from >= 0)
        root.signals.push_back(LibMacSignal{"CHAIN", 0, 0, {LibPinRef{g.chain_from + 1, 1, 4}, LibPinRef{g.chain_to + 1, 1, 3}}});

    LibFileBuilder lib, pin, mac;
    for (const char* name : {LIB_ROOT_TYPE, "DIL4"}) {
        const bool is_root = std::string(name) == LIB_ROOT_TYPE;
        LibTypeEntry e;
        e.name = name;
        if (is_root) e.keys[LIB_MAC].key = name;
        else e.keys[LIB_PIN].key = name;
        LibEncoder enc;
        lib_encode_type(enc, e);
        lib.entries.push_back(lib_encoded_entry(name, "1991-10-08,13:53:39", enc));
    }
    LibEncoder p, m;
    lib_encode_pins(p, pins);
    pin.entries.push_back(lib_encoded_entry("DIL4", "", p));
    lib_encode_macro(m, root);
    mac.entries.push_back(lib_encoded_entry(LIB_ROOT_TYPE, "", m));
    const bool written = write_library_file(lib_file_name(base, LIB_LIB), lib) &&
                         write_library_file(lib_file_name(base, LIB_PIN), pin) &&
                         write_library_file(lib_file_name(base, LIB_MAC), mac);
    return written ? base : "";
}

// A board with its chain and the design loaded as the editor's netlist, the parts placed on
// the board's components.
struct NettedBoard : LoadedBoard {
    DesignNetlist net;
    bool loaded = false;
    NettedBoard(int components, const TrackedBoardOptions& options)
        : LoadedBoard(gen_tracked_board(components, options)) {
        const std::string base = write_design(board);
        dlib_init(net);
        net.parameter_reader = dlib_read_pcb_parameters;
        net.show = quiet;
        net.report = quiet;
        if (base.empty() || dlib_load_design(base.c_str(), net) != DLIB_OK) return;
        EditorState& e = pcb_editor();
        e.netlist = &net;
        e.netlist_loaded = true;
        pfile_place_netlist_parts(board.store, &net);
        loaded = true;
    }
    ~NettedBoard() {
        pcb_editor().netlist = nullptr;
        pcb_editor().netlist_loaded = false;
        dlib_free_netlist(net);
    }
};

// Runs in a directory of its own, where the design library is written.
bool enter_work_directory(benchmark::State& state) {
    if (!bench_open_display()) {
        state.SkipWithError("no display: the device file was not found (run through tools/bench.sh)");
        return false;
    }
    static const bool entered = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cae_bench_pcb_rats";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::filesystem::current_path(dir, ec);
        return !ec;
    }();
    if (!entered) state.SkipWithError("no working directory");
    return entered;
}

// The chain: 3 tracks for 5 components (240 and 1 500), so that links and chain stay within
// the track numbers on the larger board.
TrackedBoardOptions rats_options(int components) {
    TrackedBoardOptions o;
    o.pad_tracks = false;
    o.chain_tracks = components * 3 / 5;
    return o;
}

void BM_RatsNestAll(benchmark::State& state) {
    if (!enter_work_directory(state)) return;
    const int components = static_cast<int>(state.range(0));
    std::unique_ptr<NettedBoard> b;
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        b = std::make_unique<NettedBoard>(components, rats_options(components));
        if (!b->loaded) {
            state.SkipWithError("the generated design did not load");
            break;
        }
        state.ResumeTiming();
        RatsOptions o;
        const RatsResult r = pchk_run_rats_nest(o);
        state.counters["networks"] = r.networks;
        state.counters["links"] = r.links;
        state.counters["aborted"] = r.aborted;
    }
    state.SetComplexityN(state.range(0));
}

// Cleanup's full pass with the tie-up and square-up on the board with a track on every pad and
// a chain of 4 tracks for every 5 components (320 and 2 000; the larger board's store then
// holds about 30 000 of its 32 767 records).
void BM_CleanupChained(benchmark::State& state) {
    if (!enter_work_directory(state)) return;
    const int components = static_cast<int>(state.range(0));
    TrackedBoardOptions o;
    o.chain_tracks = components * 4 / 5;
    std::unique_ptr<LoadedBoard> b;
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        b = std::make_unique<LoadedBoard>(gen_tracked_board(components, o));
        state.ResumeTiming();
        const int32_t removed = pchk_check_consistency(PCHK_FULL);
        const int32_t tied = pchk_tie_all_floating_ends();
        const int32_t moved = pchk_square_up_all();
        state.counters["removed"] = removed;
        state.counters["tied"] = tied;
        state.counters["moved"] = moved;
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_RatsNestAll)->Arg(400)->Arg(2500)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanupChained)->Arg(400)->Arg(2500)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
