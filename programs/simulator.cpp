// simulator <design> [YES|NO]: simulates a design from its network file, parameter block,
// design library and stimuli, and writes its result, statistics and messages (see
// simulation/simulator/sim_main.h).
#include "simulation/simulator/models/models.h"
#include "simulation/simulator/sim_main.h"

int main(int argc, char** argv) {
    sim_models_install();
    sim_main(argc, argv);
}
