// The simulator's network builder: the input holds the files of the design "design" in this
// order, separated by lines "@@": the network file (.xr), the parameter file (.par), the pin
// file (.pin), the stimuli connection file (.et) and the stimuli description (.ed); files
// after the input's last part are missing. The network is built (GATE is the tests'
// stand-in model), settled, its stimuli started and run for a while, and the run's output
// written, as the run control does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/mem.h"
#include "fuzz_support.h"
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

namespace {

const char* const kFiles[] = {"design.xr", "design.par", "design.pin", "design.et", "design.ed"};
// A run that schedules without end is cut off after this many steps.
constexpr long kMostSteps = 200000;

void quiet(const char*) {}
void control_waits(Process*) { sqs_hold(1e15); }

void simulate() {
    SimRun& run = sim_run();
    run.hooks.console = quiet;
    SimParameters& p = run.params;
    p.total_time = 1000.0;
    p.confidence = 2.0;
    p.connection_delay = 1.0;
    p.queue_length = 4;
    p.notes = p.corrections = p.warnings = 1;
    sim_derive_parameters(p);
    tim_init();
    sim_set_design("design");
    sim_result_create(RES_FORM_TEXT);
    sim_message_file_open();
    sim_statistics_create();
    FieldFile xr;
    nbld_open_network(&xr);
    nbld_build_network(&xr, control_waits);
    simstep::forget();
    elem_write_result_header(RES_STATUS_INITIAL);
    simstep::run_until(500.0, kMostSteps);
    run.start_time = sqs_now();
    elem_write_result_header(RES_STATUS_SETTLED);
    run.current_pin = 0;
    elem_evaluate(sim_element(run.element_count + 1));
    simstep::run_until(run.start_time + 1000.0, kMostSteps);
    elem_write_statistics();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    // A network too large for the memory is refused by the builder's probe, not handed to
    // the process heap.
    setenv("CAE_HEAP_LIMIT", "268435456", 1);
    mem_reset_for_tests();
    mem_enable_warnings(0);   // no pause for a line feed at the memory warnings
    std::string rest(reinterpret_cast<const char*>(data), size);
    bool more = true;
    for (const char* name : kFiles) {
        if (!more) break;
        size_t at = rest.find("\n@@\n");
        fuzz::write_file(name, rest.substr(0, at));
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    sim_reset_for_tests();
    standin_gate_register();
    auto body = [] { simulate(); };
    fuzz::run_trapped(body);
    sim_reset_for_tests();
    standin_gate_unregister();
    unsetenv("CAE_HEAP_LIMIT");
    mem_reset_for_tests();
    return 0;
}
