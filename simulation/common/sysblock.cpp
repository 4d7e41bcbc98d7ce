// The parameter block: its bytes and their checks.
#include "simulation/common/sysblock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/endian.h"

// Starts from a zeroed 164-byte array, so every byte no field covers stays zero, including those
// after the checkpoint name. The signed fields are cast to unsigned for the little-endian writes,
// which keeps their bits: a temperature of -1 is stored as 0xFFFF.
std::string sys_block_encode(const SystemParameters& b) {
    unsigned char bytes[SYS_BLOCK_SIZE] = {};
    le_put_double(bytes + 0, b.sim_time);
    le_put_double(bytes + 8, b.quality);
    le_put_double(bytes + 16, b.wire_delay);
    le_put16(bytes + 24, static_cast<uint16_t>(b.temperature));
    le_put16(bytes + 26, static_cast<uint16_t>(b.supply));
    le_put32(bytes + 28, static_cast<uint32_t>(b.max_cpu));
    le_put16(bytes + 32, static_cast<uint16_t>(b.queue_length));
    le_put16(bytes + 34, static_cast<uint16_t>(b.x_limit));
    bytes[36] = b.chip;
    bytes[37] = b.race;
    bytes[38] = b.correlation;
    bytes[39] = b.corrections;
    bytes[40] = b.warnings;
    bytes[41] = b.notes;
    // The name is cut to SYS_CHECKPOINT_MAX (81) bytes, so the block's last byte always stays zero
    // and ends the name.
    size_t n = std::min(b.checkpoint.size(), SYS_CHECKPOINT_MAX);
    std::memcpy(bytes + SYS_CHECKPOINT_OFFSET, b.checkpoint.data(), n);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Decodes into a local copy and writes *out only after every check has passed, so a refused block
// leaves *out untouched. why may be null.
bool sys_block_decode(const std::string& bytes, SystemParameters* out, std::string* why) {
    auto refuse = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (bytes.size() < SYS_BLOCK_SIZE) {
        return refuse(std::to_string(SYS_BLOCK_SIZE) + " bytes expected, " + std::to_string(bytes.size()) + " found");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    SystemParameters b;
    b.sim_time = le_get_double(p + 0);
    b.quality = le_get_double(p + 8);
    b.wire_delay = le_get_double(p + 16);
    // The words are read back as signed, so 0xFFFF returns as -1.
    b.temperature = static_cast<int16_t>(le_get16(p + 24));
    b.supply = static_cast<int16_t>(le_get16(p + 26));
    b.max_cpu = static_cast<int32_t>(le_get32(p + 28));
    b.queue_length = static_cast<int16_t>(le_get16(p + 32));
    b.x_limit = static_cast<int16_t>(le_get16(p + 34));
    b.chip = p[36];
    b.race = p[37];
    b.correlation = p[38];
    b.corrections = p[39];
    b.warnings = p[40];
    b.notes = p[41];
    const char* name = bytes.data() + SYS_CHECKPOINT_OFFSET;
    // Searches only the 82 bytes from the name's offset to the block's end; a name that fills all
    // of them without a zero byte is refused.
    const void* end = std::memchr(name, '\0', SYS_BLOCK_SIZE - SYS_CHECKPOINT_OFFSET);
    if (!end) return refuse("the checkpoint name has no end");
    b.checkpoint.assign(name, static_cast<const char*>(end) - name);
    // The finiteness test comes before the sign test because a NaN would pass `< 0.0` unnoticed.
    if (!std::isfinite(b.sim_time)) return refuse("the simulated time is no number");
    if (b.sim_time < 0.0) return refuse("the simulated time is negative");
    if (!std::isfinite(b.quality)) return refuse("the quality quantile is no number");
    if (!std::isfinite(b.wire_delay)) return refuse("the wire delay is no number");
    if (b.queue_length < 1) return refuse("the queue length " + std::to_string(b.queue_length) + " is below 1");
    if (out) *out = b;
    return true;
}
