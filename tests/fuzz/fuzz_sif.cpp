// The stimuli program run time of the simulator: the input holds the files of the design
// "design" in this order, separated by lines "@@": the network file (.xr), the parameter file
// (.par), the pin file (.pin), the stimuli connection file (.et) naming the model STIMULI,
// and last, taking the rest of the input whatever bytes it holds, the compiled stimuli
// program (.sif). The parameter block is a fixed one. The network is built and run as the
// program runs it, so the program is loaded (checked whole, then its streamed body read on
// as the run goes) and executed against the network's stimulus connections.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "simulator_run.h"

namespace {

const char* const kFiles[] = {"design.xr", "design.par", "design.pin", "design.et"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string rest(reinterpret_cast<const char*>(data), size);
    for (const char* name : kFiles) {
        const size_t at = rest.find("\n@@\n");
        fuzz::write_file(name, rest.substr(0, at));
        rest = at == std::string::npos ? std::string() : rest.substr(at + 4);
    }
    fuzz::write_file("design.sif", rest);
    // 2000 after settling, k = 3, no connection delay.
    fuzz::write_file("design.sys", fuzz::parameter_block(2000.0, 3.0, 0.0, 8));
    // A program that waits without end is cut off after a bounded number of steps.
    fuzz::run_simulator(100000);
    return 0;
}
