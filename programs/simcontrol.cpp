// simcontrol: the simulation control, the form in which a simulation run is set up and
// started (see simulation/simcontrol/scmain.h).
#include "simulation/simcontrol/scmain.h"

int main(int argc, char** argv) { return sc_main(argc, argv); }
