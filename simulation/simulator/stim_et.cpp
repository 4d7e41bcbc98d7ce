// The stimuli connection file in hand while the stimuli element reads its parameters.
#include "simulation/simulator/stim_et.h"

namespace {

StimConnectionFile* g_file = nullptr;

}  // namespace

void stim_et_close(StimConnectionFile* f) {
    ff_close(f);
    if (g_file == f) g_file = nullptr;
}

void stim_set_connection_file(StimConnectionFile* f) { g_file = f; }
StimConnectionFile* stim_connection_file() { return g_file; }
