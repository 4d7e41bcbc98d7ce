// simcontrol: the simulation control, the form in which a simulation run is set up and
// started (see simulation/simcontrol/scmain.h).
#include "graphics/dialogue.h"
#include "platform/raster/raster.h"
#include "simulation/simcontrol/scmain.h"
#include "simulation/simcontrol/simctl.h"

namespace {

void window_title(char* out, size_t cap) { dlg_window_title(out, cap, "simcontrol", simctl_state().design.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    ras_set_title_source(window_title);
    return sc_main(argc, argv);
}
