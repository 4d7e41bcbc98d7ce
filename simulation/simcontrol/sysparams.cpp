// The parameter block: its bytes and its writing.
#include "simulation/simcontrol/sysparams.h"

#include <cstdio>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/normal.h"
#include "simulation/common/sysblock.h"

void sc_write_system_parameters(const std::string& file_name) {
    SimControlState& s = simctl_state();
    std::string name = file_name;
    text_lower(name.data());
    SystemParameters& b = s.block;
    // Both values are taken from their texts at every write, so that a write after a run
    // that stopped later on does not start from the quantile of the first: an empty
    // quality factor is the default 98 %, an empty wire length no wire delay.
    double percent = 98.0;
    const TextRealRules kept{.form = TEXT_FORM_SCANF, .tail = TEXT_TAIL_ANY, .finite = false};
    if (!s.quality_text.empty()) text_parse_real(s.quality_text.c_str(), kept, &percent);
    b.quality = prob_normal_quantile(static_cast<float>(percent / 100.0));
    double length = 0.0;
    if (!s.wire_text.empty()) text_parse_real(s.wire_text.c_str(), kept, &length);
    b.wire_delay = length * 0.06;
    std::string bytes = sys_block_encode(b);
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
