// Transitions per second of the simulator on generated inverter chains and NAND trees of
// two sizes each, built by the network builder from their files and run with the result
// written in the text form: with race calculations and correlation on (mode 0) and off
// (mode 1). A long chain keeps cause chains beyond the queue length, so its run also shows
// the cost of reading older history back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "sim_gen.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/transition.h"
#include "run_until.h"
#include "standin_gate.h"

namespace fs = std::filesystem;

namespace {

constexpr int kToggles = 40;

void control_waits(Process*) { sqs_hold(1e15); }
void quiet(const char*) {}

// Builds the design (generated once per size) and runs it; the run is timed.
void run_design(benchmark::State& state, const std::string& kind, int size, int depth_of_network,
                void (*generate)(const std::string&, int, int)) {
    std::string design = kind + std::to_string(size);
    fs::path dir = fs::temp_directory_path() / "cae_bench_simulator";
    fs::create_directories(dir);
    fs::current_path(dir);
    if (!fs::exists(design + ".xr")) generate(design, size, kToggles);
    standin_gate_register();
    bool off = state.range(1) != 0;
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
        p.race_off = off ? 1 : 0;
        p.correlation_off = off ? 1 : 0;
        sim_derive_parameters(p);
        tim_init();
        sim_set_design(design.c_str());
        sim_result_create(RES_FORM_TEXT);
        sim_message_file_open();
        FieldFile xr;
        nbld_open_network(&xr);
        nbld_build_network(&xr, control_waits);
        simstep::forget();
        simstep::run_until(500.0);
        run.start_time = sqs_now();
        run.current_pin = 0;
        elem_evaluate(sim_element(run.element_count + 1));
        state.ResumeTiming();
        simstep::run_until(simgen_end_time(depth_of_network, kToggles));
        state.PauseTiming();
        transitions += run.counters.records;
        sim_result_close();
        sim_message_file_close();
        state.ResumeTiming();
    }
    sim_reset_for_tests();
    standin_gate_unregister();
    state.SetItemsProcessed(transitions);
    state.counters["records_per_run"] = static_cast<double>(transitions) / static_cast<double>(state.iterations());
}

void BM_InverterChain(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    run_design(state, "chain", n, n, simgen_inverter_chain);
}

void BM_NandTree(benchmark::State& state) {
    int depth = static_cast<int>(state.range(0));
    run_design(state, "tree", depth, depth, simgen_nand_tree);
}

}  // namespace

BENCHMARK(BM_InverterChain)->ArgsProduct({{40, 400}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NandTree)->ArgsProduct({{6, 11}, {0, 1}})->Unit(benchmark::kMillisecond);
