// PLA: programmable AND and OR arrays loaded from a content file.
#include "simulation/simulator/models/pla.h"

#include <cstring>

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// Ends the run with the message, so evaluate and initial_evaluation never go on with an IC whose
// content was not loaded.
[[noreturn]] void not_loaded() {
    sim_error_procedure("TVK620  PLA/PAL data not loaded. Maybe a missing <library>.SPC file");
}

void evaluate(Element* e) {
    auto* p = static_cast<Pla*>(e);
    if (!p->loaded) not_loaded();
    // Computes every output from the input pins through this IC's own array, which
    // read_user_parameters has filled.
    la_evaluate_pins(e, p->array, 0);
}

void initial_evaluation(Element* e) {
    // Checked before pairing the pins, so a part without content stops the run before any output
    // is driven; the evaluate call then sets the initial outputs.
    if (!static_cast<Pla*>(e)->loaded) not_loaded();
    ic_pair_pins(e);
    evaluate(e);
}

void check_pins(const Element* e, const LogicArray* la) {
    // An IC must have array 1's input count as inputs and the last array's output count as
    // outputs, following the pin numbering in pla.h.
    mg_check_pins(e, la->inputs[0], la->outputs[la->arrays - 1]);
}

void read_model_parameters(Element* e, int count) {
    LogicArray* la = la_read_block(e);
    // The zeros give a PLA no extra fuses, so extra_count is 0 and no architecture fuses are
    // copied at loading.
    ContentLayout* layout = pla_read_layout(e, la, 0, 0, 0);
    check_pins(e, la);
    auto* p = static_cast<Pla*>(e);
    p->array = la;
    p->layout = layout;
    // Every IC may load its own content: each gets its own arrays.
    for (int i = 1; i < count; ++i) {
        auto* other = static_cast<Pla*>(mg_next_ic(e));
        check_pins(other, la);
        // Loading writes terms into the array, so each IC needs a copy; the layout only describes
        // the file and is shared.
        other->array = la_copy(la);
        other->layout = layout;
        // The layout starts with users at 1 for the first IC, so after the loop users equals
        // count.
        layout->users += 1;
    }
}

void read_user_parameters(Element* e) {
    auto* p = static_cast<Pla*>(e);
    // Also refuses a second user group for the same IC, because the first one set layout to null.
    if (!p->array || !p->layout) mg_refuse(e, "PLA: user parameters without the model's arrays");
    int inputs = p->array->inputs[0];
    auto* no_fuses = static_cast<uint8_t*>(sim_run_block(static_cast<size_t>(inputs)));
    for (int i = 0; i < inputs; ++i) {
        char name[64];
        // Inputs beyond the element's own input pins get an empty name and so count as having
        // fuses.
        const char* pin = i < e->inputs ? elem_pin_name(e, name, sizeof name, -(i + 1)) : "";
        // For example, an input whose type pin name is "12321" gets 1 and takes no fuses from a
        // JEDEC map.
        no_fuses[i] = pin && std::strcmp(pin, PLA_NO_FUSE_PIN) == 0 ? 1 : 0;
    }
    pla_load_content(e, p->array, p->layout, no_fuses);
    p->loaded = 1;
    // The last IC of the entry to load its content lets the layout go.
    p->layout->users -= 1;
    p->layout = nullptr;
}

}  // namespace

Element* pla_new() {
    auto* p = mem_new<Pla>();
    if (!p) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(p);
    // Installs the hooks only when the class does not already carry them; the fields start empty,
    // so an IC evaluated before loading ends the run.
    if (p->cls->evaluate != evaluate) {
        p->cls->evaluate = evaluate;
        p->cls->initial_evaluation = initial_evaluation;
        p->cls->read_model_parameters = read_model_parameters;
        p->cls->read_user_parameters = read_user_parameters;
    }
    p->array = nullptr;
    p->layout = nullptr;
    p->loaded = 0;
    return p;
}
