// The STIMULI element: construction, connection of the program's signals, evaluation.
#include "simulation/simulator/stim_element.h"

#include <vector>

#include "base/mem.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"
#include "simulation/simulator/stim_connect.h"
#include "simulation/simulator/sqs.h"
#include "simulation/simulator/stim_exec.h"
#include "simulation/simulator/stim_program.h"

namespace {

// The started flag makes sure only the first call without a current pin starts the program.
struct StimuliElement : Element {
    uint8_t started;
};

// There is one table for the run, indexed directly by input number, with entry 0 unused.
// stim_connect_signals fills it and stim_element_reset clears it.
struct ElementState {
    std::vector<StimDecl*> inputs;   // by input number: the signal watched there
};

ElementState g;

int32_t dominant(Element*, int) { return 3; }

}  // namespace

Element* stim_new_stimuli_element() {
    auto* e = mem_new<StimuliElement>();
    if (!e) sim_error_procedure("Not enough memory. Cannot proceed.");
    elem_init_base(e);
    ClassDescriptor* c = e->cls;
    // The operations go into the shared class descriptor only once, on the first element built.
    if (!c->evaluate) {
        c->evaluate = stim_evaluate_stimuli;
        c->read_model_parameters = stim_connect_signals;
        c->pin_kind = dominant;
    }
    return e;
}

void stim_connect_signals(Element* e, int) {
    g.inputs.assign(static_cast<size_t>(e->inputs) + 1, nullptr);
    // There is one flag per pin index, so a pin number given by two signals is caught.
    std::vector<bool> used(static_cast<size_t>(e->inputs) + e->outputs + 1, false);
    int found = 0;
    for (StimBlock* b : stim_blocks()) {
        for (StimDecl* d : b->scope->decls) {
            if (d->kind != SIF_DECL_SIGNAL) continue;
            int p = d->pin;
            if (!elem_has_pin(e, p) || used[static_cast<size_t>(elem_pin_index(e, p))]) stim_cannot_connect(d->name);
            used[static_cast<size_t>(elem_pin_index(e, p))] = true;
            // A signal with no connection of its name is skipped. For an output, this leaves found
            // short, and stim_check_outputs_linked then stops the run.
            if (!stim_link_pin(e, p, d->name)) continue;
            if (p > 0) {
                ++found;
            } else {
                g.inputs[static_cast<size_t>(-p)] = d;
            }
        }
    }
    stim_check_outputs_linked(e, found);
}

void stim_evaluate_stimuli(Element* e) {
    auto* s = static_cast<StimuliElement*>(e);
    int pin = sim_run().current_pin;
    if (pin == 0) {
        if (!s->started) {
            s->started = 1;
            stim_start(e);
        }
        return;
    }
    if (pin < 0 && static_cast<size_t>(-pin) < g.inputs.size() && g.inputs[static_cast<size_t>(-pin)]) {
        StimDecl* d = g.inputs[static_cast<size_t>(-pin)];
        // The level picks its character from the string, so level 2 gives "X".
        d->value = std::string(1, "01XZ"[elem_pin_level_with_z(e, pin) & 3]);
        d->last_change = sqs_now();
    }
    // Every waiting process is woken, whichever pin changed.
    stim_wake_waiting(pin);
}

void stim_element_reset() { g = ElementState{}; }
