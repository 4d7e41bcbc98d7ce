// The stimuli connection file in hand while the stimuli element reads its parameters.
#include "simulation/simulator/stim_et.h"

#include "platform/files.h"

namespace {

StimConnectionFile* g_file = nullptr;

}  // namespace

bool stim_et_read(StimConnectionFile* f, const char* name) {
    f->name = name ? name : "";
    f->data = EtData{};
    std::string bytes;
    if (plat_read_file(f->name.c_str(), bytes) != 0) return false;
    f->file = et_parse(bytes, ET_LENIENT);
    return true;
}

void stim_set_connection_file(StimConnectionFile* f) { g_file = f; }
StimConnectionFile* stim_connection_file() { return g_file; }
