// Read netlist on generated TNL files: a lattice of gates placed at given grid points and as
// many nets, each joining a free pin of a gate to one of a neighbour, imported into a fresh
// design with the routing mode OFF and AUTOMATIC. Runs at two sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "../common/schematic_sheet.h"
#include "graphics/gk.h"
#include "platform/files.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netimport.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

using bench_sheet::numbered;

constexpr int kAcross = 60;   // gates in a lattice row

int rows_for(int parts) { return (parts / kAcross + 2) * 10 + 10; }
int columns_for() { return kAcross * 16 + 60; }

// The TNL file: `parts` gates, U1 .. Un, in lattice rows of kAcross, and one net per gate to
// its right-hand neighbour (pin C to pin A) and one to the gate below (pin D to pin B).
std::string netlist(int parts) {
    std::string t = "TNL FILE\r\n%COMPONENT\r\n#DEFINE\r\n";
    for (int k = 0; k < parts; ++k)
        t += "GATE," + numbered("U", k + 1) + ",1," + std::to_string(6 + 10 * (k / kAcross)) + "," +
             std::to_string(40 + 16 * (k % kAcross)) + ",0,0;\r\n";
    t += "%SIGNAL\r\n#DEFINE\r\n";
    int n = 0;
    for (int k = 0; k < parts; ++k) {
        if ((k + 1) % kAcross != 0 && k + 1 < parts)
            t += numbered("N", ++n) + "," + numbered("U", k + 1) + ",C," + numbered("U", k + 2) + ",A;\r\n";
        if (k + kAcross < parts)
            t += numbered("N", ++n) + "," + numbered("U", k + 1) + ",D," + numbered("U", k + kAcross + 1) + ",B;\r\n";
    }
    return t + "%&\r\n";
}

void import(benchmark::State& state, SchRoutingMode mode) {
    const int parts = static_cast<int>(state.range(0));
    const std::string text = netlist(parts);
    plat_replace_file("bench.tnl", text.data(), text.size());
    bench_sheet::Results results;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        sch_program_reset();
        gk_reset_for_tests();
        bench_sheet::fresh_database(rows_for(parts), columns_for());
        bench_sheet::gate_type();
        scmd_install_route_hooks();
        sch_set_routing_mode(mode);
        state.ResumeTiming();
        if (net_import_tnl("bench.tnl") != NET_IMPORT_DONE) state.SkipWithError("import failed");
        if (first && results.wanted()) {
            state.PauseTiming();
            const bool automatic = mode == SCH_ROUTING_AUTOMATIC;
            results.map("import");
            results.library(bench_sheet::numbered(automatic ? "IA" : "IO", parts).c_str());
            results.finish(bench_sheet::numbered(automatic ? "import_auto_" : "import_off_", parts) + ".map");
            state.ResumeTiming();
        }
        first = false;
    }
    state.counters["signals"] = ring_count(sdb_state().root_level->signals);
    state.SetComplexityN(parts);
}

void BM_ImportRoutingOff(benchmark::State& state) { import(state, SCH_ROUTING_OFF); }
void BM_ImportRoutingAutomatic(benchmark::State& state) { import(state, SCH_ROUTING_AUTOMATIC); }

BENCHMARK(BM_ImportRoutingOff)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ImportRoutingAutomatic)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace
