// The network compiler of the simulation control: the input holds the files of the design
// library "design" in the order of their numbers (".lib", ".pin", ".par", ".sym", ".mac",
// ".sch", ".pcs", ".cif", ".spc"), then its stimuli connection file (".et"), separated by
// lines "@@"; a part left out is a missing file. The compiler loads and flattens the design,
// numbers the model pins from the pin and parameter files, reads the stimuli connections and
// writes the network file "design.xr".
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "pcb/netlist/dlib.h"
#include "simulation/simcontrol/netc.h"
#include "simulation/simcontrol/simctl.h"

namespace {

void quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string rest(reinterpret_cast<const char*>(data), size);
    bool more = true;
    for (int k = 0; k <= LIB_FILES && more; ++k) {
        const std::string name = std::string("design") + (k == LIB_FILES ? ".et" : lib_extensions[k]);
        const size_t at = rest.find("\n@@\n");
        fuzz::write_file(name.c_str(), rest.substr(0, at));
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    // The compiled stimuli that the connection file goes with.
    fuzz::write_file("design.sif", std::string());
    simctl_reset();
    simctl_state().hooks = SimControlHooks{quiet, quiet, quiet, nullptr};
    simctl_state().design = "design";
    simctl_state().error = 0;
    auto body = [] { netc_write_network_file(); };
    fuzz::run_trapped(body);
    netc_reset();
    simctl_reset();
    return 0;
}
