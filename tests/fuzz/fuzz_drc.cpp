// The design rule checker's loader: the input holds the files of the design library
// "design" in the order of their numbers (".lib", ".pin", ".par", ".sym", ".mac", ".sch",
// ".dim", ".cif", ".spc"), separated by lines "@@". The checker loads it with its own
// readers on the shared loader (the placements of the ".sch" entries' pages, the ".par" pin
// codes), flattens it and writes the report of the five checks into a file.
#include <cstdint>
#include <string>

#include "base/rfile.h"
#include "fuzz_support.h"
#include "pcb/netlist/dlib.h"
#include "utilities/drc/drc.h"

namespace {

void check() {
    if (!drc_load_design("design")) return;
    drc_flatten_design();
    RecordFile* f = rf_new_sequential("design.rpt");
    char* buffer = f ? rf_new_buffer(80) : nullptr;
    if (!f || !buffer || !rf_open(f, buffer, 80)) {
        if (f) rf_free(f);
        return;
    }
    drc_write_report(f, drc_state().design);
    rf_close(f);
    rf_free(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string rest(reinterpret_cast<const char*>(data), size);
    // The files the input holds; those after its last part are missing.
    bool more = true;
    for (int k = 0; k < LIB_FILES && more; ++k) {
        const std::string name = std::string("design") + (k == LIB_PCS ? ".dim" : lib_extensions[k]);
        const size_t at = rest.find("\n@@\n");
        fuzz::write_file(name.c_str(), rest.substr(0, at));
        more = at != std::string::npos;
        if (more) rest.erase(0, at + 4);
    }
    auto body = [] { check(); };
    fuzz::run_trapped(body);
    drc_reset();
    return 0;
}
