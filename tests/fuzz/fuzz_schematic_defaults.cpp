// The schematic's defaults file: the input is "<design>.nx", read into the working defaults
// as start-up reads it, then written, read and written again: the program's own file must
// read back to the same bytes, and every value kept must lie in its range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/files.h"
#include "schematic/kernel/defaults.h"

namespace {

std::string written(const char* name) {
    if (sch_write_defaults(name) != 1) std::abort();
    std::string bytes;
    if (plat_read_file(name, bytes) != 0) std::abort();
    return bytes;
}

bool in_range(const SchWorkingDefaults& d) {
    for (int16_t flag : {d.component_identity, d.component_type, d.connection_identity, d.symbol_name,
                         d.auto_allocate, d.grid})
        if (flag != 0 && flag != 1) return false;
    return d.merge >= 0 && d.merge <= 2 && d.answer >= 0 && d.answer <= 2 && d.snap_x >= 0 && d.snap_y >= 0 &&
           sch_prefix_ok(d.connection_prefix) && sch_prefix_ok(d.block_prefix) &&
           d.snap_text == sch_snap_text(d.snap_x, d.snap_y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("design.nx", data, size);
    sch_defaults_reset();
    sch_read_defaults("design.nx");
    if (!in_range(sch_defaults())) std::abort();
    const std::string first = written("first.nx");
    sch_defaults_reset();
    if (sch_read_defaults("first.nx") != SCH_DEFAULTS_READ) std::abort();
    if (written("second.nx") != first) std::abort();
    sch_defaults_reset();
    return 0;
}
