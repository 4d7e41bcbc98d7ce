// The IC defaults: class set-up and the slots an IC takes from its type and the timing.
#include "simulation/simulator/ic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "simulation/simulator/component_type.h"
#include "simulation/simulator/delay.h"
#include "simulation/simulator/element.h"
#include "simulation/simulator/race.h"

namespace {

// Output pins (positive numbers) add no load. An input beyond the type's count, or an element
// without a type, counts 5. Any other input reads input_loads by its own number, so pin -2 reads
// input_loads[2].
int32_t ic_input_load(Element* e, int pin) {
    ComponentType* t = e->component_type;
    if (pin > 0) return 0;
    if (!t || -pin > t->inputs) return 5;
    return t->input_loads[-pin];
}

// One table per type serves both open-input levels and output types. Index inputs + pin puts pin
// -inputs at entry 0, so with 3 inputs pin -3 reads entry 0 and pin 2 reads entry 5. Out of range,
// an input gives LEVEL_X and an output gives 0.
int ic_pin_level_entry(Element* e, int pin) {
    ComponentType* t = e->component_type;
    if (!t || pin < -t->inputs || pin > t->outputs) return pin < 0 ? LEVEL_X : 0;
    return t->pin_levels[t->inputs + pin];
}

const char* ic_pin_name(Element* e, char* buffer, size_t cap, int pin) {
    ComponentType* t = e->component_type;
    // Falls back to the default name when the type has no name table, the pin is out of range, or
    // its entry is null.
    if (t && t->pin_names && pin >= -t->inputs && pin <= t->outputs) {
        const char* name = t->pin_names[t->inputs + pin];
        if (name) {
            std::snprintf(buffer, cap, "%s", name);
            return buffer;
        }
    }
    return elem_default_pin_name(e, buffer, cap, pin);
}

}  // namespace

void elem_install_ic_defaults(ClassDescriptor* c) {
    c->input_load = ic_input_load;
    c->open_input_level = ic_pin_level_entry;
    c->output_type = ic_pin_level_entry;
    c->pin_name = ic_pin_name;
    c->drive_output = ic_drive_output;
    c->load_factor = elem_default_load_factor;
    c->delay_mean = ic_delay_mean;
    c->delay_deviation = ic_delay_deviation;
    c->timing_value = ic_timing_value;
    c->load_delay = ic_load_delay;
}

void ic_init_class(Element* e) {
    elem_init_base(e);
    if (!e->cls->evaluate) elem_install_ic_defaults(e->cls);
    std::memset(e->ic_scratch, 0, sizeof e->ic_scratch);
}

