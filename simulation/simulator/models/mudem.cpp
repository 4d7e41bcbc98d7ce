// MUDEM: a multiplexer or demultiplexer whose arrays come from its model group.
#include "simulation/simulator/models/mudem.h"

#include "base/mem.h"
#include "simulation/simulator/ic.h"
#include "simulation/simulator/models/model_group.h"
#include "simulation/simulator/sim_error.h"

namespace {

void evaluate(Element* e) {
    auto* m = static_cast<Mudem*>(e);
    if (!m->array) return;
    la_evaluate_pins(e, m->array, m->array->value_count);
}

// The pins follow from the arrays: array 1's inputs, the last array's outputs less B.
void check_pins(const Element* e, const LogicArray* la) {
    mg_check_pins(e, la->inputs[0], la->outputs[la->arrays - 1] - la->value_count);
}

void read_model_parameters(Element* e, int count) {
    LogicArray* la = la_read_block(e);
    int last = la->outputs[la->arrays - 1];
    if (la->value_count > last) {
        mg_refuse(e, "MUDEM: %d constant values, the last array has %d outputs", la->value_count, last);
    }
    check_pins(e, la);
    static_cast<Mudem*>(e)->array = la;
    for (int i = 1; i < count; ++i) {
        Element* other = mg_next_ic(e);
        check_pins(other, la);
        static_cast<Mudem*>(other)->array = la;
    }
}

}  // namespace

Element* mudem_new() {
    auto* m = mem_new<Mudem>();
    if (!m) sim_error_procedure("Not enough memory. Cannot proceed.");
    ic_init_class(m);
    if (m->cls->evaluate != evaluate) {
        m->cls->evaluate = evaluate;
        m->cls->read_model_parameters = read_model_parameters;
    }
    m->array = nullptr;
    return m;
}
