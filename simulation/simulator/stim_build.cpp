// Creating the stimuli of a run from the stimuli connection file.
#include "simulation/simulator/stim_build.h"

#include <cstdio>
#include <string>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/stim_element.h"
#include "simulation/simulator/stim_et.h"
#include "simulation/simulator/stim_exec.h"
#include "simulation/simulator/stim_program.h"
#include "simulation/simulator/stimgen.h"

namespace {

// Widest stimuli element: a pin number must fit the signal word of its transitions.
constexpr int32_t kMostPins = 8191;

// Writes `format` with `name` in place of its one %s into a 300-byte buffer (a longer message is
// cut short) and passes the message to sim_error_procedure.
[[noreturn]] void fatal(const char* format, const std::string& name) {
    char message[300];
    std::snprintf(message, sizeof message, format, name.c_str());
    sim_error_procedure(message);
}

}  // namespace

Element* stim_build(const char* design) {
    std::string base = design ? design : "";
    std::string et_name = base + ".et";
    StimConnectionFile et;
    if (!stim_et_read(&et, et_name.c_str())) fatal("\nTVK629  Error in stimuli file %s.\n", et_name);
    SimRun& run = sim_run();
    text_copy(run.stimuli_stamp, sizeof run.stimuli_stamp, et.file.stamp.c_str());
    EtFault fault = et_decode_data(et.file, &et.data);
    if (fault == ET_NO_DATA) fatal("\nTVK610 %s incomplete. Missing: STIMULI DATA", et_name);
    const std::string& model = et.data.model;
    const std::string& instance = et.data.identity;
    int32_t inputs = et.data.inputs;
    int32_t outputs = et.data.outputs;
    // A negative count is refused, and so is a sum above kMostPins: inputs 8000 with outputs 200
    // gives 8200 and is fatal. Each count is then between 0 and 8191, so the narrowing to int16_t
    // below keeps its value.
    if (fault != ET_OK || inputs < 0 || outputs < 0 || inputs + outputs > kMostPins) {
        fatal("\nTVK629  Error in stimuli file %s.\n", et_name);
    }
    Element* (*construct)() = nullptr;
    // The model picks both the file that is loaded and the constructor; `construct` stays null
    // only in the last branch, which is fatal.
    if (model == "STIMULI") {
        std::string name = base + ".sif";
        if (!plat_exists(name.c_str())) fatal("\nTVK605 can't open %s", name);
        if (!stim_load_program(name.c_str())) fatal("\nTVK629  Error in stimuli file %s.\n", name);
        construct = stim_new_stimuli_element;
    } else if (model == "STIMGEN") {
        std::string name = base + ".ed";
        if (!plat_exists(name.c_str())) fatal("\nTVK605 can't open %s", name);
        if (!stimgen_load_description(name.c_str())) fatal("\nTVK629  Error in stimuli file %s.\n", name);
        construct = stim_new_stimgen_element;
    } else {
        fatal("TVK607 No model for: %s", model);
    }
    // The element takes the number one past run.element_count: with 12 elements it becomes number
    // 13. This function does not raise the count itself.
    int32_t number = run.element_count + 1;
    // Only "STIMULI" or "STIMGEN" gets this far, so the run records one of the two literals.
    run.build_model = model == "STIMULI" ? "STIMULI" : "STIMGEN";
    run.build_number = number;
    run.build_inputs = static_cast<int16_t>(inputs);
    run.build_outputs = static_cast<int16_t>(outputs);
    Element* e = construct();
    // The instance name is stored as both the instance name and the type name; a failed assignment
    // is fatal.
    if (!text_assign(&e->instance_name, instance.c_str()) || !text_assign(&e->type_name, instance.c_str())) {
        sim_error_procedure("Not enough memory. Cannot proceed.");
    }
    // The element table is written only when it exists, at the element's number.
    if (run.elements) run.elements[number] = e;
    // The connection file is handed over only while read_model_parameters reads on from it, and it
    // is set back to null after.
    stim_set_connection_file(&et);
    e->cls->read_model_parameters(e, 1);
    stim_set_connection_file(nullptr);
    return e;
}

void stim_reset_for_tests() {
    stim_exec_reset();
    stimgen_reset();
    stim_element_reset();
    stim_program_reset();
}
