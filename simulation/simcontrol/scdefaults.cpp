// The defaults file of the simulation control: writing and reading it.
#include "simulation/simcontrol/scdefaults.h"

#include <cstdio>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/simcontrol/scvalues.h"
#include "simulation/simcontrol/simctl.h"

namespace {

// The longest text a form field shows.
constexpr size_t kTextMax = 80;

// A design counts as set only when its name is non-empty and differs from SC_UNSPEC.
bool design_set() {
    const std::string& d = simctl_state().design;
    return !d.empty() && d != SC_UNSPEC;
}

// For example, design "CPU" gives "cpu.ex".
std::string file_name() {
    std::string name = simctl_state().design + ".ex";
    text_lower(name.data());
    return name;
}

// The blank-separated words of lines from `first` on.
std::vector<std::string> words_from(const std::vector<std::string>& lines, size_t first) {
    std::vector<std::string> out;
    for (size_t i = first; i < lines.size(); ++i) {
        std::vector<std::string> words = text_split_words(lines[i]);
        out.insert(out.end(), words.begin(), words.end());
    }
    return out;
}

}  // namespace

// The lines are written in exactly the order sc_defaults_read consumes them: the header, each item
// text, the time, the quality, the batch texts, the wire length, then one number per line.
std::string sc_defaults_text() {
    const SimControlState& s = simctl_state();
    std::string out = "DEFAULT VALUES 1\n";
    for (int i = 0; i < SC_ITEMS; ++i) out += sc_item_text(i) + "\n";
    out += s.sim_time_text + "\n" + s.quality_text + "\n";
    for (const std::string& t : s.batch) out += t + "\n";
    out += s.wire_text + "\n";
    for (int n = 0; n < SC_NUMBERS; ++n) out += std::to_string(sc_number(static_cast<ScNumber>(n))) + "\n";
    return out;
}

// Each line is first cut to kTextMax characters, so every text passed on fits a form field.
int sc_defaults_read(const std::string& bytes) {
    SimControlState& s = simctl_state();
    std::vector<std::string> lines = text_split_lines(bytes);
    for (std::string& l : lines)
        if (l.size() > kTextMax) l.resize(kTextMax);
    int version = 0;
    // Only the header's form is checked; any version number is accepted.
    if (lines.empty() || std::sscanf(lines[0].c_str(), "DEFAULT VALUES %d", &version) != 1) return 0;
    size_t at = 1;
    // Every item line is consumed to keep the position in the file, but only the batch items and
    // the checkpoint store their text.
    for (int item = 0; item < SC_ITEMS; ++item, ++at) {
        // An early end still returns 1, and values read so far stay set.
        if (at >= lines.size()) return 1;
        bool kept = (item >= SC_NORMAL_START && item <= SC_BATCH_QUEUE) || item == SC_CHECKPOINT;
        if (kept && !lines[at].empty()) s.kept_text[static_cast<size_t>(item)] = lines[at];
    }
    if (at >= lines.size()) return 1;
    sc_set_sim_time(lines[at++]);
    if (at >= lines.size()) return 1;
    sc_set_quality(lines[at++]);
    for (std::string& t : s.batch) {
        if (at >= lines.size()) return 1;
        t = lines[at++];
    }
    if (at >= lines.size()) return 1;
    sc_set_wire(lines[at++]);
    // The words of all remaining lines are pooled, so numbers may share lines or be spread over
    // them.
    std::vector<std::string> numbers = words_from(lines, at);
    for (int n = 0; n < SC_NUMBERS && n < static_cast<int>(numbers.size()); ++n) {
        const std::string& w = numbers[static_cast<size_t>(n)];
        // Reading stops at the first word that is not a number or is longer than 12 characters.
        // Such a word is below 10^12 in size, which std::stoll can always convert.
        if (!text_is_number(w.c_str(), true) || w.size() > 12) break;
        sc_set_number(static_cast<ScNumber>(n), std::stoll(w));
    }
    // Chip 1 together with correlation 1 is not kept: correlation becomes 0.
    if (s.block.chip == 1 && s.block.correlation == 1) s.block.correlation = 0;
    return 1;
}

// Loading returns 0 for an unset design or an unreadable file, else whatever sc_defaults_read
// gives. Saving hands the whole text to plat_replace_file.
int sc_load_save_defaults(int load) {
    if (!design_set()) return 0;
    std::string name = file_name();
    if (load) {
        std::string bytes;
        if (plat_read_file(name.c_str(), bytes) != 0) return 0;
        return sc_defaults_read(bytes);
    }
    std::string text = sc_defaults_text();
    return plat_replace_file(name.c_str(), text.data(), text.size()) == 0 ? 1 : 0;
}
