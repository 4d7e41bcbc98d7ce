// Linking the pins of a stimuli element to the network's connections.
#include "simulation/simulator/stim_connect.h"

#include <cstdio>

#include "simulation/simulator/element.h"
#include "simulation/simulator/sim_error.h"
#include "simulation/simulator/sim_run.h"

namespace {

// A pin of the connection without a peer: a driver (input) pin, or a receiver (output) pin.
int free_pin(Element* c, bool driver) {
    // Driver pins are numbered -1 down to -inputs and receiver pins 1 up to outputs. The first pin
    // with no peer element is returned, and 0 when every pin of that side is linked or the side
    // has no pins.
    if (driver) {
        for (int q = -1; q >= -c->inputs; --q) {
            if (!c->peer_element[elem_pin_index(c, q)]) return q;
        }
    } else {
        for (int q = 1; q <= c->outputs; ++q) {
            if (!c->peer_element[elem_pin_index(c, q)]) return q;
        }
    }
    return 0;
}

}  // namespace

Element* stim_find_connection(const std::string& name) {
    SimRun& run = sim_run();
    // Only the elements numbered after the ICs are searched. An element without an instance name
    // is skipped, and the first name that matches wins.
    for (int32_t i = run.ic_count + 1; i <= run.element_count; ++i) {
        Element* c = sim_element(i);
        if (c && c->instance_name && name == c->instance_name) return c;
    }
    return nullptr;
}

void stim_cannot_connect(const std::string& name) {
    char message[200];
    std::snprintf(message, sizeof message, "TVK625  Can not connect stimuli to: %s", name.c_str());
    sim_error_procedure(message);
}

bool stim_link_pin(Element* e, int pin, const std::string& name) {
    Element* c = stim_find_connection(name);
    if (!c) return false;
    // A positive (output) pin of the stimuli needs a free driver pin on the connection. A missing
    // connection returns false, but a connection with no free pin is fatal.
    int q = free_pin(c, pin > 0);
    if (q == 0) stim_cannot_connect(name);
    elem_link(e, pin, c, q);
    return true;
}

void stim_check_outputs_linked(Element* e, int linked) {
    // This is fatal when fewer pins were linked than the element has outputs.
    if (linked < e->outputs) sim_error_procedure("TVK627  Stimuli signal(s) not found in network");
}
