// The network file (simulation/common/xr_codec): the input is "<design>.xr". What reads is
// written again, and that must read back to the same file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "simulation/common/xr_codec.h"

namespace {

// The network as the writer has it: a stimulus connection is component 0, pin 0. The
// stimulus list of the file's head is left out, since a name there may begin with '%'.
std::string written(XrNetwork n) {
    for (XrBlock& b : n.blocks)
        for (XrPin& p : b.pins) p.stimulus = p.component == 0 && p.pin == 0;
    n.stimuli.clear();
    return xr_encode(n);
}

}  // namespace

// The simulator's reading of numbers: the same shape, and every number kept as it stands
// reads back to a whole number.
void leading(const std::string& bytes) {
    XrParsed p = xr_parse(bytes, XR_LEADING);
    const XrNetwork& n = p.network;
    if (n.components.size() > static_cast<size_t>(p.elements) || n.signals.size() > static_cast<size_t>(p.signals) ||
        n.blocks.size() > n.signals.size()) {
        std::abort();
    }
    for (const XrSpelling& s : p.spelled) {
        int32_t v = 0;
        if (!xr_whole(XR_LEADING, s.text, &v) || xr_number_text(p, s.place, s.record, s.field, v) != s.text) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    leading(std::string(reinterpret_cast<const char*>(data), size));
    XrParsed p = xr_parse(std::string(reinterpret_cast<const char*>(data), size));
    const XrNetwork& n = p.network;
    if (n.components.size() > static_cast<size_t>(p.elements) || n.signals.size() > static_cast<size_t>(p.signals) ||
        n.blocks.size() > n.signals.size()) {
        std::abort();
    }
    if (p.fault.kind != XR_OK) return 0;
    if (n.components.size() + n.signals.size() != static_cast<size_t>(p.elements) ||
        n.blocks.size() != n.signals.size() || n.system.size() + n.model.size() > size) {
        std::abort();
    }
    if (n.first_line.empty()) return 0;   // the writer writes no empty record
    std::string once = written(n);
    XrParsed again = xr_parse(once);
    if (again.fault.kind != XR_OK || again.elements != p.elements || again.signals != p.signals ||
        again.stamped != p.stamped || written(again.network) != once) {
        std::abort();
    }
    return 0;
}
