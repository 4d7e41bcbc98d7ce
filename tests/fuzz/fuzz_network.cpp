// The simulator's network builder and run: the input holds the files of the design "design"
// in this order, separated by lines "@@": the network file (.xr), the parameter file (.par),
// the pin file (.pin), the stimuli connection file (.et), the stimuli description (.ed) and
// the parameter block (.sys); files after the input's last part are missing, except the
// parameter block, which is then a fixed one. The network is built with the simulator's
// device models and run by the run control as the program runs it: settled, its stimuli
// started, run to its stop time and its output written.
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "simulator_run.h"

namespace {

const char* const kFiles[] = {"design.xr", "design.par", "design.pin", "design.et", "design.ed", "design.sys"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string rest(reinterpret_cast<const char*>(data), size);
    bool more = true;
    size_t parts = 0;
    for (const char* name : kFiles) {
        if (!more) break;
        size_t at = rest.find("\n@@\n");
        fuzz::write_file(name, rest.substr(0, at));
        parts += 1;
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    if (parts < std::size(kFiles)) {
        // 1000 after settling, k = 2, connection delay 1.0, queue length 4 (so that cause
        // chains are cut).
        fuzz::write_file("design.sys", fuzz::parameter_block(1000.0, 2.0, 1.0, 4));
    }
    // A run that schedules without end is cut off after a bounded number of steps.
    fuzz::run_simulator(200000);
    return 0;
}
