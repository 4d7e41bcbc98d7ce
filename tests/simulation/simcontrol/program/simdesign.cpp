// simdesign: writes the demo design of the simulation control into the working directory:
// the design library "demo" (saved by the design library writer with the types of caestd)
// and its stimuli connection file. The copy in tests/fixtures/designs was made by it.
#include <cstdio>
#include <filesystem>

#include "../design.h"

int main() {
    ndesign::start();
    int ok = ndesign::demo_design();
    ndesign::finish();
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".pcs", ".spc"})
        std::filesystem::remove(std::string("caestd") + ext);
    if (!ok) {
        std::fputs("simdesign: the design library could not be written\n", stderr);
        return 1;
    }
    return 0;
}
