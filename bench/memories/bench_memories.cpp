// Transitions per second of the simulator's run with the memory models: a PROM of 4K and
// 64K x 8 read over every address from a PROM file, a STATRAM of 4K and 64K x 8 written and
// read over every address, and the 256K x 1 DYNRAM with its 256 rows written and then 4 096
// or 65 536 CAS-before-RAS refresh cycles. Each network is built by the network builder from
// generated files (one IC, a STIMGEN element on every input) and run with the result in the
// text form, as bench_simulator runs its gate networks. `peak_rss_mb` is the process's peak
// resident size: run one benchmark a process (--benchmark_filter) to read it per network.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "mem_gen.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"
#include "simulation/simulator/models/models.h"
#include "run_until.h"

namespace fs = std::filesystem;

namespace {

void control_waits(Process*) { sqs_hold(1e15); }
void quiet(const char*) {}

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void run_design(benchmark::State& state, const std::string& name, MemGenKind kind) {
    int size = static_cast<int>(state.range(0));
    std::string design = name + std::to_string(size);
    fs::path dir = fs::temp_directory_path() / "cae_bench_memories";
    fs::create_directories(dir);
    fs::current_path(dir);
    MemGenDesign d = memgen_write(design, kind, size);
    sim_models_install();
    int64_t transitions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim_reset_for_tests();
        SimRun& run = sim_run();
        run.hooks.console = quiet;
        SimParameters& p = run.params;
        p.confidence = 2.0;
        p.connection_delay = 1.0;
        p.queue_length = 50;
        sim_derive_parameters(p);
        tim_init();
        sim_set_design(design.c_str());
        sim_result_create(RES_FORM_TEXT);
        sim_message_file_open();
        XrParsed xr;
        nbld_open_network(&xr);
        nbld_build_network(&xr, control_waits);
        simstep::forget();
        simstep::run_until(500.0);
        run.start_time = sqs_now();
        run.current_pin = 0;
        elem_evaluate(sim_element(run.element_count + 1));
        state.ResumeTiming();
        simstep::run_until(run.start_time + memgen_run_time(d));
        state.PauseTiming();
        transitions += run.counters.records;
        sim_result_close();
        sim_message_file_close();
        state.ResumeTiming();
    }
    sim_reset_for_tests();
    // The 64K networks leave results of hundreds of megabytes: none is kept after its run.
    std::error_code ignored;
    for (const char* ext : {".xr", ".par", ".pin", ".et", ".ed", ".dat", ".sir", ".sta"})
        fs::remove(design + ext, ignored);
    state.SetItemsProcessed(transitions);
    state.counters["records_per_run"] = static_cast<double>(transitions) / static_cast<double>(state.iterations());
    state.counters["steps"] = static_cast<double>(d.steps);
    state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_Prom(benchmark::State& state) { run_design(state, "prom", MEMGEN_PROM); }
void BM_Statram(benchmark::State& state) { run_design(state, "sram", MEMGEN_STATRAM); }
void BM_DynramRefresh(benchmark::State& state) { run_design(state, "dram", MEMGEN_DYNRAM); }

}  // namespace

BENCHMARK(BM_Prom)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statram)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynramRefresh)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
