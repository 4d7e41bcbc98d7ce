// The stimuli connection file (simulation/common/et_codec): the input is "<design>.et".
// Every decoder runs on it in both readings; a file that decodes as one of the stimuli
// editor's is written again from what was decoded and must read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "simulation/common/et_codec.h"

namespace {

// The entries a decoder may be asked for: no more than the fields of the file could hold.
size_t entries_asked(const EtConnections& counts, size_t bytes) {
    int64_t n = static_cast<int64_t>(counts.inputs) + counts.outputs;
    if (n < 0) return 0;
    return static_cast<size_t>(n) > bytes ? bytes : static_cast<size_t>(n);
}

void check(const std::string& bytes, EtReading reading) {
    EtFile file = et_parse(bytes, reading);
    if (!file.has_first_line && !bytes.empty()) std::abort();
    EtData d;
    EtFault data_fault = et_decode_data(file, &d);
    for (size_t i = 0; data_fault == ET_OK && i < d.values.size(); ++i) {
        double v = 0.0;
        (void)et_value(d, i, &v);
    }
    std::vector<std::string> names;
    bool editors = data_fault == ET_OK && d.model == "STIMULI" && d.identity == "STIMULI" && d.inputs == 0;
    for (EtSearch search : {ET_ANYWHERE, ET_AFTER_DATA}) {
        EtConnections x;
        if (et_decode_connection_counts(file, search, &x) != ET_OK) {
            editors = editors && search == ET_ANYWHERE;
            continue;
        }
        size_t asked = entries_asked(x, bytes.size());
        EtFault f = et_decode_connections(file, search, asked, &x);
        if (f == ET_OK && x.entries.size() != asked) std::abort();
        if (f == ET_BAD_ENTRY && (x.bad_entry >= asked || x.entries.size() != x.bad_entry)) std::abort();
        if (search != ET_AFTER_DATA || !editors) continue;
        editors = f == ET_OK && x.inputs == 0 && x.outputs == d.outputs;
        for (size_t i = 0; editors && i < x.entries.size(); ++i) {
            const EtEntry& e = x.entries[i];
            editors = e.number == static_cast<int32_t>(i + 1) && e.middle == std::to_string(i + 1);
            names.push_back(e.last);
        }
    }
    // The editor's files are written for every reading; the strict one reads them back.
    if (reading != ET_STRICT || !editors || file.stamp.empty()) return;
    EtFile again = et_parse(et_encode(file.stamp, names));
    EtData d2;
    EtConnections x2;
    if (again.stamp != file.stamp || et_decode_data(again, &d2) != ET_OK || d2.outputs != d.outputs ||
        et_decode_connections(again, ET_AFTER_DATA, names.size(), &x2) != ET_OK) {
        std::abort();
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (x2.entries[i].last != names[i]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (EtReading reading : {ET_STRICT, ET_LENIENT}) check(bytes, reading);
    return 0;
}
