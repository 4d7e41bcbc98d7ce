// The network compiler's reading of the stimuli connection file "<design>.et".
#include <cstdlib>
#include <unordered_map>

#include "base/mem.h"
#include "base/text.h"
#include "platform/files.h"
#include "simulation/simcontrol/netc_internal.h"
#include "simulation/simcontrol/simctl.h"

namespace {

// A connection index runs from -m to n; the simulator keeps pin numbers in 16 bits.
constexpr long kMaxConnections = 32767;

// Blank-separated tokens of the rest of a stream.
struct Tokens {
    PlatStream* stream;
    std::string line;
    size_t at = 0;
    bool next(std::string& token) {
        for (;;) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
            if (at < line.size()) break;
            if (!plat_stream_getline(stream, line)) return false;
            at = 0;
        }
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        token = line.substr(at, end - at);
        at = end;
        return true;
    }
    bool integer(long& value) {
        std::string t;
        if (!next(t) || !text_is_number(t.c_str(), true) || t.size() > 11) return false;
        value = std::strtol(t.c_str(), nullptr, 10);
        return true;
    }
};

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

bool read_connections(NetworkCompiler& c, PlatStream* s, const std::string& et) {
    Tokens tokens{s, std::string()};
    long m, n;
    auto bad = [&]() {
        simctl_fatal(text_format("TVK208 Error in %s. Bad stimuli connection count or entry.\n", et.c_str()));
        return false;
    };
    if (!tokens.integer(m) || !tokens.integer(n) || m < 0 || n < 0 || m > kMaxConnections || n > kMaxConnections)
        return bad();
    std::unordered_map<std::string, StimulusConnection*> known;
    for (long i = -m; i <= n; ++i) {
        if (i == 0) continue;
        long d, unused;
        std::string name;
        if (!tokens.integer(d) || !tokens.integer(unused) || !tokens.next(name)) return bad();
        StimulusConnection* x = find_or_add(c, known, name);
        if (!x) return false;
        if (d > 0)
            ++x->drivers;
        else
            ++x->loads;
    }
    return true;
}

}  // namespace

bool netc_read_stimuli(NetworkCompiler& c, const std::string& design) {
    std::string base = design;
    text_lower(base.data());
    std::string et = base + ".et";
    PlatStream* s = plat_stream_open(et.c_str(), PLAT_STREAM_READ);
    if (!s) {
        simctl_fatal(text_format("TVK203 Can't open the stimuli connection file (%s)\n", et.c_str()));
        return false;
    }
    bool ok = false;
    std::string line;
    std::string ed = base + ".ed";
    if (!plat_exists(ed.c_str()) && !plat_exists((base + ".sif").c_str())) {
        simctl_fatal(text_format("TVK204 Can't find the stimuli description (%s.)\n", ed.c_str()));
    } else if (!plat_stream_getline(s, line) || text_trimmed(line, TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE_TAB_CR).empty()) {
        simctl_fatal(text_format("TVK207 Error in %s. It starts with a blank line.\n", et.c_str()));
    } else {
        bool found = false;
        while (!found && plat_stream_getline(s, line)) found = text_trimmed(line, TEXT_TRIM_TRAILING, TEXT_BLANKS_SPACE_TAB_CR) == "%STIMULI CONNECTIONS";
        if (!found) {
            simctl_fatal(text_format("TVK209 Missing %%STIMULI CONNECTIONS in file %s\n", et.c_str()));
        } else {
            simctl_show("\nPreparing simulator input");
            ok = read_connections(c, s, et);
        }
    }
    plat_stream_close(s);
    return ok;
}
