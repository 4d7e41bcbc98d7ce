// The device models of the simulator and the pin counts they need.
#include "simulation/simulator/models/models.h"

#include "simulation/simulator/model_factory.h"
#include "simulation/simulator/models/gate.h"
#include "simulation/simulator/models/passive.h"
#include "simulation/simulator/models/switches.h"

void sim_models_install() {
    nbld_register_model("GATE", gate_new);
    nbld_register_model("EDGE", edge_new);
    nbld_register_model("TGATE", tgate_new, {4, 2});
    nbld_register_model("TRANSCEIVER", transceiver_new, {18, 16});
    nbld_register_model("RESISTOR", resistor_new, {2, 2});
    nbld_register_model("CAPACITOR", capacitor_new, {2, 2});
}
