// Clearing the whole simulator between tests: timing, stimuli, elements, descriptors, types,
// scheduler.
#include "simulation/simulator/sim_reset.h"

#include "base/mem.h"
#include "simulation/simulator/component_type.h"
#include "simulation/simulator/covariance.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_control.h"
#include "simulation/simulator/sim_library.h"
#include "simulation/simulator/sim_output.h"
#include "simulation/simulator/sim_result.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stim_build.h"
#include "simulation/simulator/transition.h"

namespace {

void free_element(Element* e) {
    if (!e) return;
    // Empty slots are passed as null and skipped.
    mem_dispose(e->newest);   // the block of the three pin arrays
    mem_dispose(e->instance_name);
    mem_dispose(e->type_name);
    mem_dispose(e);
}

}  // namespace

void sim_reset_for_tests() {
    SimRun& run = sim_run();
    // Output files are closed before the elements and types they describe are freed.
    sim_control_reset_for_tests();
    sim_result_close();
    sim_message_file_close();
    sim_statistics_close();
    simlib_close();
    tim_reset_for_tests();
    tim_covariance_reset_for_tests();
    tim_delay_reset_for_tests();
    // Stimuli before the scheduler, because their processes hold notices.
    stim_reset_for_tests();   // before the scheduler: its processes hold notices
    if (run.elements) {
        // Slots 0 and element_count+1 are visited as well; free_element skips the null ones.
        for (int32_t i = 0; i <= run.element_count + 1; ++i) free_element(run.elements[i]);
        mem_dispose(run.elements);
    }
    RingNode* descriptors = elem_descriptors();
    for (RingNode* n = ring_first(descriptors); n;) {
        // The successor is read before the node is unlinked and disposed.
        RingNode* next = ring_first(n);
        auto* c = static_cast<ClassDescriptor*>(n);
        ring_unlink(c);
        mem_dispose(c->model_name);
        mem_dispose(c);
        n = next;
    }
    ctype_free_all();
    sim_run_free_blocks();
    sqs_reset_for_tests();
    // The run is cleared last, because the steps above still read element_count and elements.
    run = SimRun{};
}
