// Transitions per second of the simulator on generated inverter chains, fanout trees and
// NAND/NOR trees of two sizes each, built by the network builder with the device models
// from their files and run with the result written in the text form: with race
// calculations and correlation on (mode 0) and off (mode 1). A long chain keeps cause chains
// beyond the queue length, so its run also shows the cost of reading older history back.
// bench/simulator/compare.sh runs the simulator program on the same designs beside Icarus
// Verilog.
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
#include "simulation/simulator/models/models.h"
#include "run_until.h"

namespace fs = std::filesystem;

namespace {

constexpr int kToggles = 40;

void control_waits(Process*) { sqs_hold(1e15); }
void quiet(const char*) {}

// Builds the design (generated once per size) and runs it; the run is timed.
void run_design(benchmark::State& state, const std::string& name, SimGenKind kind) {
    int size = static_cast<int>(state.range(0));
    std::string design = name + std::to_string(size);
    fs::path dir = fs::temp_directory_path() / "cae_bench_simulator";
    fs::create_directories(dir);
    fs::current_path(dir);
    SimGenDesign d = simgen_write(design, kind, size, kToggles);
    sim_models_install();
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
        XrParsed xr;
        nbld_open_network(&xr);
        nbld_build_network(&xr, control_waits);
        simstep::forget();
        simstep::run_until(500.0);
        run.start_time = sqs_now();
        run.current_pin = 0;
        elem_evaluate(sim_element(run.element_count + 1));
        state.ResumeTiming();
        simstep::run_until(run.start_time + simgen_run_time(d, kToggles));
        state.PauseTiming();
        transitions += run.counters.records;
        sim_result_close();
        sim_message_file_close();
        state.ResumeTiming();
    }
    sim_reset_for_tests();
    state.SetItemsProcessed(transitions);
    state.counters["records_per_run"] = static_cast<double>(transitions) / static_cast<double>(state.iterations());
}

void BM_InverterChain(benchmark::State& state) { run_design(state, "chain", SIMGEN_CHAIN); }
void BM_FanoutTree(benchmark::State& state) { run_design(state, "fanout", SIMGEN_FANOUT); }
void BM_NandNorTree(benchmark::State& state) { run_design(state, "tree", SIMGEN_NAND_NOR); }

}  // namespace

BENCHMARK(BM_InverterChain)->ArgsProduct({{40, 400}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanoutTree)->ArgsProduct({{6, 10}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NandNorTree)->ArgsProduct({{6, 11}, {0, 1}})->Unit(benchmark::kMillisecond);
