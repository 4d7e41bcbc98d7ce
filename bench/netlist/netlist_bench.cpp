// Loading, flattening and compiling generated designs: a chain of n macro instances, each
// four gates with a supply net, so the cost per instance shows whether loading stays
// linear in the size of the design.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pcb/netlist/dlib.h"
#include "schematic/library/libcodec.h"
#include "schematic/library/libfiles.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/simctl.h"

namespace fs = std::filesystem;

namespace {

// Takes the loader's and compiler's message text and prints nothing, so output does not enter the
// timings.
void quiet(const char*) {}


// The image carries a fixed last-access line, so every run writes the same bytes. Opening with "w"
// and closing at once creates the file, or empties it, before lib_write_image writes the image
// there.
void write(const std::string& name, const LibFileBuilder& b) {
    LibImage image;
    lib_build_file(b, "LAST ACCESS: 1991-10-08,13:53:39 BENCH", image);
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f) std::fclose(f);
    lib_write_image(name.c_str(), image);
}

// c counts the macro's components from 1. Only CELL uses c 0, on IN and OUT, with pin numbers -1
// and 1, the ones CELL's pin type keeps.
LibPinRef pin(int c, int part, int number) { return LibPinRef{c, part, number}; }

// The design "chain<n>" in a fresh directory: G (a two-input gate), CELL (four G in a row
// with VCC on their second inputs) and a root of n CELLs in series.
std::string generate(int n) {
    // Each n gets its own fixed folder, which becomes the working directory, so the files below
    // are written and later loaded by bare name.
    std::string dir = (fs::temp_directory_path() / ("cae_bench_netlist_" + std::to_string(n))).string();
    fs::create_directories(dir);
    fs::current_path(dir);
    std::string design = "chain" + std::to_string(n);
    // G's pins: A is -1, B is -2 and Y is 1. The counts {2, 1} match its two negative numbers and
    // one positive number.
    LibPinTypeEntry g;
    g.type_number = 1;
    g.texts[1] = "TTL";
    for (auto [number, name] : std::vector<std::pair<int, const char*>>{{-1, "A"}, {-2, "B"}, {1, "Y"}}) {
        LibPinRecord r;
        r.number = number;
        r.texts[0] = name;
        for (int i = 1; i < 11; ++i) r.texts[i] = "#";
        g.pins.push_back(r);
    }
    g.parts.push_back(LibPartCounts{2, 1});
    // CELL's pin type is G's without B: pins A and Y, counts {1, 1}, and "#" in place of "TTL".
    LibPinTypeEntry cell_pins = g;
    cell_pins.pins.erase(cell_pins.pins.begin() + 1);
    cell_pins.parts[0] = LibPartCounts{1, 1};
    cell_pins.texts[1] = "#";

    LibMacEntry cell;
    for (int i = 1; i <= 4; ++i) cell.components.push_back(LibMacComponent{"X" + std::to_string(i), "G", "<unspec>"});
    // IN joins CELL's input to X1.A, N1 to N3 join Xi.Y to X(i+1).A, OUT joins X4.Y to CELL's
    // output, and VCC ties all four B pins.
    cell.signals.push_back(LibMacSignal{"IN", 0, 0, {pin(0, 1, -1), pin(1, 1, -1)}});
    for (int i = 1; i < 4; ++i)
        cell.signals.push_back(LibMacSignal{"N" + std::to_string(i), 0, 0, {pin(i, 1, 1), pin(i + 1, 1, -1)}});
    cell.signals.push_back(LibMacSignal{"OUT", 0, 0, {pin(4, 1, 1), pin(0, 1, 1)}});
    cell.signals.push_back(LibMacSignal{"VCC", 0, 0, {pin(1, 1, -2), pin(2, 1, -2), pin(3, 1, -2), pin(4, 1, -2)}});

    LibMacEntry root;
    for (int i = 1; i <= n; ++i) root.components.push_back(LibMacComponent{"C" + std::to_string(i), "CELL", "<unspec>"});
    // For n = 3 this gives S0 {C1.A}, S1 {C1.Y, C2.A}, S2 {C2.Y, C3.A} and S3 {C3.Y}; only the
    // last net has a single output pin.
    root.signals.push_back(LibMacSignal{"S0", 0, 0, {pin(1, 1, -1)}});
    for (int i = 1; i <= n; ++i) {
        LibMacSignal s{"S" + std::to_string(i), 0, 0, {pin(i, 1, 1)}};
        if (i < n) s.pins.push_back(pin(i + 1, 1, -1));
        root.signals.push_back(s);
    }

    LibFileBuilder lib, pins, mac;
    // The root has only a macro, CELL has both pins and a macro, and G has only pins plus the
    // second text "GATE".
    const struct {
        const char* name;
        bool has_pins, macro;
    } types[] = {{LIB_ROOT_TYPE, false, true}, {"CELL", true, true}, {"G", true, false}};
    for (const auto& t : types) {
        LibTypeEntry e;
        if (t.has_pins) e.keys[LIB_PIN].key = t.name;
        if (t.macro) e.keys[LIB_MAC].key = t.name;
        if (std::string(t.name) == "G") e.second = "GATE";
        LibEncoder enc;
        lib_encode_type(enc, e);
        lib.entries.push_back(lib_encoded_entry(t.name, "1991-10-08,13:53:39", enc));
    }
    LibEncoder p1, p2, m1, m2;
    lib_encode_pins(p1, cell_pins);
    lib_encode_pins(p2, g);
    pins.entries = {lib_encoded_entry("CELL", "", p1), lib_encoded_entry("G", "", p2)};
    lib_encode_macro(m1, root);
    lib_encode_macro(m2, cell);
    mac.entries = {lib_encoded_entry(LIB_ROOT_TYPE, "", m1), lib_encoded_entry("CELL", "", m2)};
    write(design + ".lib", lib);
    write(design + ".pin", pins);
    write(design + ".mac", mac);
    // The compiler's extra inputs: a short parameter file, stimuli whose connection list names S0,
    // and an empty .sif file.
    std::FILE* par = std::fopen((design + ".par").c_str(), "w");
    if (par) {
        std::fputs(" 2 3\r\n%&\r\n", par);
        std::fclose(par);
    }
    std::FILE* et = std::fopen((design + ".et").c_str(), "w");
    if (et) {
        std::fputs("1991-10-08,13:50:00\n%STIMULI DATA\nSTIMULI STIMULI 0 1 0 100 0.001 1 1\n"
                   "%STIMULI CONNECTIONS\n0 1\n1 1 S0\n", et);
        std::fclose(et);
    }
    std::FILE* sif = std::fopen((design + ".sif").c_str(), "w");
    if (sif) std::fclose(sif);
    return design;
}

void BM_LoadAndFlatten(benchmark::State& state) {
    std::string design = generate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DesignNetlist net;
        net.show = quiet;
        net.report = quiet;
        // A failed load marks the run, but the loop goes on and still frees the netlist each time.
        if (!dlib_load_design(design.c_str(), net)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(net.parts);
        dlib_free_netlist(net);
    }
    // Items are gates, four per CELL.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}

void BM_CompileNetwork(benchmark::State& state) {
    std::string design = generate(static_cast<int>(state.range(0)));
    simctl_state().hooks = SimControlHooks{quiet, quiet, quiet, nullptr};
    simctl_state().design = design;
    for (auto _ : state) {
        // Cleared before each pass, so an error from one compile does not carry into the next.
        simctl_state().error = 0;
        netc_write_network_file();
        benchmark::DoNotOptimize(netc_state().components);
    }
    // Releases the compiler's state once, after the last pass.
    netc_reset();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}

}  // namespace

// 500 and 4000 instances, 8x apart, so the time per item shows whether the cost grows linearly.
BENCHMARK(BM_LoadAndFlatten)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileNetwork)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
