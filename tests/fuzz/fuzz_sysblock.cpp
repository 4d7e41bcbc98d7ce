// The parameter block of a simulation run (simulation/common/sysblock): the input is the
// file <design>.sys. A block that decodes must encode to bytes that decode to the same
// fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "simulation/common/sysblock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    SystemParameters b;
    std::string why;
    if (!sys_block_decode(bytes, &b, &why)) {
        if (why.empty()) std::abort();   // a refusal always says why
        return 0;
    }
    SystemParameters again;
    if (!sys_block_decode(sys_block_encode(b), &again, &why)) std::abort();
    bool same = again.sim_time == b.sim_time && again.quality == b.quality && again.wire_delay == b.wire_delay &&
                again.temperature == b.temperature && again.supply == b.supply && again.max_cpu == b.max_cpu &&
                again.queue_length == b.queue_length && again.x_limit == b.x_limit && again.chip == b.chip &&
                again.race == b.race && again.correlation == b.correlation && again.corrections == b.corrections &&
                again.warnings == b.warnings && again.notes == b.notes && again.checkpoint == b.checkpoint;
    if (!same) std::abort();
    return 0;
}
