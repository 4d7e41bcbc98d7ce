// The simulator program's run, shared by the harnesses of the simulator's inputs: the files
// of the design "design" are in the scratch directory; the network is built with the device
// models and run by the run control as the program runs it (settled, its stimuli started,
// run to its stop time, its output written).
#pragma once

#include <cstdlib>
#include <string>

#include "base/mem.h"
#include "fuzz_support.h"
#include "simulation/common/sysblock.h"
#include "simulation/simulator/models/models.h"
#include "simulation/simulator/nbld.h"
#include "simulation/simulator/sim_control.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_reset.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"

namespace fuzz {

// A parameter block with every report on: the simulated time after settling, the quality
// factor k, the connection delay and the queue length.
inline std::string parameter_block(double sim_time, double quality, double wire_delay, int queue_length) {
    SystemParameters b;
    b.sim_time = sim_time;
    b.quality = quality;
    b.wire_delay = wire_delay;
    b.queue_length = static_cast<int16_t>(queue_length);
    b.notes = b.corrections = b.warnings = 1;
    return sys_block_encode(b);
}

// Runs the simulator on "design" until the run control ends the program (trapped) or, for a
// run that schedules without end, for at most `steps` scheduler steps. A network too large
// for the memory is refused by the builder's probe, not handed to the process heap.
inline void run_simulator(int steps) {
    setenv("CAE_HEAP_LIMIT", "268435456", 1);
    mem_reset_for_tests();
    mem_enable_warnings(0);   // no pause for a line feed at the memory warnings
    sim_reset_for_tests();
    sim_models_install();
    struct Run {
        int steps;
        void operator()() const {
            sim_run().hooks.console = [](const char*) {};
            sim_set_design("design");
            XrParsed xr;
            nbld_open_network(&xr);
            sim_open_output_files(RES_FORM_TEXT);
            nbld_build_network(&xr, sim_control_actions);
            for (int k = 0; k < steps; ++k) sqs_step();
        }
    } body{steps};
    run_trapped(body);
    sim_reset_for_tests();
    unsetenv("CAE_HEAP_LIMIT");
    mem_reset_for_tests();
}

}  // namespace fuzz
