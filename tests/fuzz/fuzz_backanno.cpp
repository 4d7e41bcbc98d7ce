// Back-annotation files: the input is "<design>.irp", taken apart into its changes and applied
// to an empty design (every component is missing, so each change is reported and skipped).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "schematic/commands/netfiles.h"
#include "schematic/kernel/sdb.h"
#include "schematic/library/backanno.h"

namespace {

// A field never holds a line end, and a field that is not bad holds no control character
// or DEL (the names of the schematic hold none).
void check(const IrpField& f) {
    if (f.text.find_first_of("\r\n") != std::string::npos) std::abort();
    if (!f.bad)
        for (char c : f.text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (f.line < 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<IrpChange> changes = irp_parse(bytes);
    for (const IrpChange& c : changes) {
        if (c.kind != IRP_RENAME) check(c.first);
        if (c.kind == IRP_SWAP_GATES) check(c.second);
        for (const IrpPair& p : c.pairs) {
            check(p.first);
            check(p.second);
        }
    }
    auto body = [&] {
        if (sdb_init()) net_apply_back_annotation(changes, "demo.irp");
    };
    fuzz::run_trapped(body);
    sdb_free_all();
    return 0;
}
