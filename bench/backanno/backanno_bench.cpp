// Back annotation of a file of thousands of renames (the layout editor's Rename all of a large
// board): every component of the root level renumbered, half of them through an identity
// another component still has, read, taken apart and applied. Two sizes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../common/schematic_sheet.h"
#include "graphics/gk.h"
#include "schematic/commands/netfiles.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/backanno.h"

namespace {

using bench_sheet::numbered;

// n unplaced gates IC0 .. IC(n-1) on the root level.
void generate(int n) {
    sch_program_reset();
    gk_reset_for_tests();
    bench_sheet::fresh_database(80, 116);
    CompType* t = bench_sheet::gate_type();
    Level* root = sdb_state().root_level;
    for (int i = 0; i < n; ++i) sdb_add_component(root, t, numbered("IC", i));
}

// The renames as the layout editor writes them: pairs of neighbours exchanged through the
// temporary duplicate (IC2k -> IC2k+1, then the old IC2k+1 -> IC2k).
std::string rename_file(int n) {
    std::string out = ".HEA\n.TIM         1991 10 08 13 53 39\n.JOB         \"BENCH\"\n.APP         \"pcblayout\"\n"
                      ".TYP         INCREMENTAL\n.REN_COM\n";
    for (int i = 0; i + 1 < n; i += 2) {
        out += "             " + numbered("IC", i) + std::string(24 - numbered("IC", i).size(), ' ') + numbered("IC", i + 1) + "\n";
        out += "             " + numbered("IC", i + 1) + std::string(24 - numbered("IC", i + 1).size(), ' ') + numbered("IC", i) + "\n";
    }
    return out + ".END\n";
}

void BM_BackAnnotateRenames(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string file = rename_file(n);
    for (auto _ : state) {
        state.PauseTiming();
        generate(n);
        state.ResumeTiming();
        NetBackAnnotation done = net_apply_back_annotation(irp_parse(file), "bench.irp");
        benchmark::DoNotOptimize(done.renamed);
        if (done.renamed != n / 2 * 2 || !done.duplicated.empty()) state.SkipWithError("renames not applied");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_BackAnnotateRenames)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
