// The simulator's network builder and run: the input holds the files of the design "design"
// in this order, separated by lines "@@": the network file (.xr), the parameter file (.par),
// the pin file (.pin), the stimuli connection file (.et), the stimuli description (.ed) and
// the parameter block (.sys); files after the input's last part are missing, except the
// parameter block, which is then a fixed one. The network is built with the simulator's
// device models and run by the run control as the program runs it: settled, its stimuli
// started, run to its stop time and its output written.
#include <cstdint>
#include <cstdlib>
#include <iterator>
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
#include "simulation/simulator/models/models.h"
#include "simulation/simulator/sim_control.h"
#include "simulation/common/sysblock.h"

namespace {

const char* const kFiles[] = {"design.xr", "design.par", "design.pin", "design.et", "design.ed", "design.sys"};

void quiet(const char*) {}

// The run of the simulator program on the files: the run control settles the network, runs
// its stimuli and ends the program (trapped) at the stop time. A run that schedules without
// end is cut off after a bounded number of steps.
void simulate() {
    sim_run().hooks.console = quiet;
    sim_set_design("design");
    FieldFile xr;
    nbld_open_network(&xr);
    sim_open_output_files(RES_FORM_TEXT);
    nbld_build_network(&xr, sim_control_actions);
    for (int steps = 0; steps < 200000; ++steps) sqs_step();
}

// The parameter block of an input without one: 1000 after settling, k = 2, connection delay
// 1.0, queue length 4 (so that cause chains are cut), every report on.
std::string default_block() {
    SystemParameters b;
    b.sim_time = 1000.0;
    b.quality = 2.0;
    b.wire_delay = 1.0;
    b.queue_length = 4;
    b.notes = b.corrections = b.warnings = 1;
    return sys_block_encode(b);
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
    size_t parts = 0;
    for (const char* name : kFiles) {
        if (!more) break;
        size_t at = rest.find("\n@@\n");
        fuzz::write_file(name, rest.substr(0, at));
        parts += 1;
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    if (parts < std::size(kFiles)) fuzz::write_file("design.sys", default_block());
    sim_reset_for_tests();
    sim_models_install();
    auto body = [] { simulate(); };
    fuzz::run_trapped(body);
    sim_reset_for_tests();
    unsetenv("CAE_HEAP_LIMIT");
    mem_reset_for_tests();
    return 0;
}
