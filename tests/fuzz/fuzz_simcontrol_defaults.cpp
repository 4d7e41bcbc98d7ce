// The simulation control's defaults file: the input is "<design>.ex", read into the form's
// state of the design "DEMO" as the program reads it, then written, read into a fresh state
// and written again: the program's own file must read back (its first line right) to the
// same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "simulation/simcontrol/scdefaults.h"
#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"

namespace {

void quiet(const char*) {}

void fresh_state() {
    simctl_reset();
    simctl_state().hooks = SimControlHooks{quiet, quiet, quiet, nullptr};
    if (sc_set_design("DEMO") != SC_ACCEPTED) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fresh_state();
    sc_defaults_read(std::string(reinterpret_cast<const char*>(data), size));
    const std::string first = sc_defaults_text();
    fresh_state();
    if (sc_defaults_read(first) != 1 || sc_defaults_text() != first) std::abort();
    simctl_reset();
    return 0;
}
