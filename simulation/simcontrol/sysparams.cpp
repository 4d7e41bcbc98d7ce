// The parameter block: its bytes and its writing.
#include "simulation/simcontrol/sysparams.h"

#include <cstdio>

#include "base/endian.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/normal.h"

std::string sc_encode_system_parameters(const SystemParameters& b) {
    unsigned char bytes[SC_SYS_SIZE] = {};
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
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void sc_write_system_parameters(const std::string& file_name) {
    SimControlState& s = simctl_state();
    std::string name = file_name;
    text_lower(name.data());
    SystemParameters& b = s.block;
    // Both values are taken from their texts at every write, so that a write after a run
    // that stopped later on does not start from the quantile of the first: an empty
    // quality factor is the default 98 %, an empty wire length no wire delay.
    double percent = 98.0;
    if (!s.quality_text.empty()) std::sscanf(s.quality_text.c_str(), "%lf", &percent);
    b.quality = prob_normal_quantile(static_cast<float>(percent / 100.0));
    double length = 0.0;
    if (!s.wire_text.empty()) std::sscanf(s.wire_text.c_str(), "%lf", &length);
    b.wire_delay = length * 0.06;
    std::string bytes = sc_encode_system_parameters(b);
    if (plat_replace_file(name.c_str(), bytes.data(), bytes.size()) != 0) {
        simctl_fatal(text_format("\nTVK215 Can't write: %s\n", name.c_str()));
        s.error = 1;
        return;
    }
    // The new file is made and filled in one step; only a file that could be made is
    // announced.
    simctl_show(text_format("Producing %s", name.c_str()));
    simctl_show(" (OK)\n");
}
