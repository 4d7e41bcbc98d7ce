// The network compiler's reading of the stimuli connection file "<design>.et".
#include <unordered_map>

#include "base/mem.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/common/et_codec.h"
#include "simulation/simcontrol/netc_internal.h"
#include "simulation/simcontrol/simctl.h"

namespace {

// A connection index runs from -m to n; the simulator keeps pin numbers in 16 bits.
constexpr int32_t kMaxConnections = 32767;

// Returns the single record kept for a signal name, so a name listed several times in the file
// adds all its counts to one entry. A new record is put before the ring head, which keeps the
// stimuli in file order. Null when mem_new gives null; the caller then returns false without a
// TVK208 message.
StimulusConnection* find_or_add(NetworkCompiler& c, std::unordered_map<std::string, StimulusConnection*>& known,
                                const std::string& name) {
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    StimulusConnection* x = mem_new<StimulusConnection>();
    if (!x) return nullptr;
    x->name = name;
    ring_insert_before(x, c.stimuli);
    known.emplace(name, x);
    return x;
}

// The entries: a driver count d, an integer not used, the signal name. TVK208 refuses
// counts and entries that do not read so.
bool read_connections(NetworkCompiler& c, const EtFile& file, const std::string& et) {
    // Every kind of bad count or entry gives this same TVK208 message and makes the reading fail.
    auto bad = [&]() {
        simctl_fatal(text_format("TVK208 Error in %s. Bad stimuli connection count or entry.\n", et.c_str()));
        return false;
    };
    EtConnections x;
    if (et_decode_connection_counts(file, ET_ANYWHERE, &x) != ET_OK) return bad();
    int32_t m = x.inputs, n = x.outputs;
    // The bounds are checked before the sum is formed, so at most 2 x 32767 = 65534 entries are
    // ever asked for.
    if (m < 0 || n < 0 || m > kMaxConnections || n > kMaxConnections) return bad();
    // The decoder is asked for exactly m + n entries. For example, 3 inputs and 2 outputs ask for
    // 5.
    if (et_decode_connections(file, ET_ANYWHERE, static_cast<size_t>(m) + static_cast<size_t>(n), &x) != ET_OK)
        return bad();
    std::unordered_map<std::string, StimulusConnection*> known;
    for (const EtEntry& e : x.entries) {
        int32_t unused = 0;
        // The middle field must still parse as an integer, although its value is thrown away.
        if (!text_to_int32(e.middle.c_str(), &unused)) return bad();
        StimulusConnection* s = find_or_add(c, known, e.last);
        if (!s) return false;
        // A positive first number counts as a driver, and zero or a negative number counts as a
        // load. For example, entries "1 0 A" and "-1 0 A" give A one driver and one load.
        if (e.number > 0)
            ++s->drivers;
        else
            ++s->loads;
    }
    return true;
}

}  // namespace

// The name is lower-cased before the extensions are added, so "CPU" reads "cpu.et". The checks run
// in this order: the .et file must be readable, a .ed or .sif file must exist, the first line must
// not be blank, and the connections section must be present. Only then is the progress line shown
// and the entries read.
bool netc_read_stimuli(NetworkCompiler& c, const std::string& design) {
    std::string base = design;
    text_lower(base.data());
    std::string et = base + ".et";
    std::string bytes;
    if (plat_read_file(et.c_str(), bytes) != 0) {
        simctl_fatal(text_format("TVK203 Can't open the stimuli connection file (%s)\n", et.c_str()));
        return false;
    }
    std::string ed = base + ".ed";
    if (!plat_exists(ed.c_str()) && !plat_exists((base + ".sif").c_str())) {
        simctl_fatal(text_format("TVK204 Can't find the stimuli description (%s.)\n", ed.c_str()));
        return false;
    }
    EtFile file = et_parse(bytes);
    if (file.stamp.empty()) {
        simctl_fatal(text_format("TVK207 Error in %s. It starts with a blank line.\n", et.c_str()));
        return false;
    }
    EtConnections counts;
    // Only a missing section is reported here. Any other decoding failure is left to
    // read_connections, which decodes the counts again and reports TVK208.
    if (et_decode_connection_counts(file, ET_ANYWHERE, &counts) == ET_NO_CONNECTIONS) {
        simctl_fatal(text_format("TVK209 Missing %%STIMULI CONNECTIONS in file %s\n", et.c_str()));
        return false;
    }
    simctl_show("\nPreparing simulator input");
    return read_connections(c, file, et);
}
