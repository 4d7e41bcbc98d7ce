// Testpoint files: reading their lines, Store testpoint, Read testpoint and the design's file.
#include "simulation/simresult/restpfile.h"

#include "base/text.h"
#include "graphics/gk.h"
#include "platform/files.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/resredraw.h"
#include "simulation/simresult/resselect.h"

namespace {

const char* const kNoAction = "No action......select new command.\n";

// Asks for the file name; empty when the command ends.
std::string ask_name() {
    // The name is lower-cased before any file call.
    std::string name = res_ask("Testpoint file = ");
    text_lower(name.data());
    if (name.empty()) res_show(kNoAction);
    return name;
}

}  // namespace

std::vector<RestpEntry> restp_entries(const std::vector<std::string>& lines, size_t at, const ResultNetwork& net,
                                      std::string* cut) {
    std::vector<RestpEntry> out;
    if (cut) cut->clear();
    while (at < lines.size()) {
        std::vector<std::string> f = text_split_words(lines[at++]);
        int32_t highest = 0;
        // A line is skipped when it has fewer than two words or its first word is not an integer.
        if (f.size() < 2 || !text_to_int32(f[0].c_str(), &highest)) continue;
        RestpEntry e;
        e.name = f[1];
        // A highest bit of 0 marks a plain name with no bit lines after it.
        if (highest == 0) {
            out.push_back(e);
            continue;
        }
        // A bus of fewer than one bit or more bits than the network has signals names no bus
        // of it: its line is passed over alone.
        if (highest < 0 || highest >= net.signals) continue;
        e.bus = true;
        // A bus takes highest + 1 following lines, using the first word of each. Example: with 8
        // signals, highest 7 gives 8 bits, and highest 8 is skipped.
        for (int32_t b = highest; b >= 0; --b) {
            if (at >= lines.size()) {
                // The partial bus is dropped. When cut is given, it names that bus, and the
                // entries read so far are still returned.
                if (cut) *cut = e.name;
                return out;
            }
            std::vector<std::string> bit = text_split_words(lines[at++]);
            // A blank bit line gives an empty bit name, which restp_add_entries reports as "?".
            e.bits.push_back(bit.empty() ? std::string() : bit[0]);
        }
        out.push_back(e);
    }
    return out;
}

void restp_add_entries(const std::vector<RestpEntry>& entries, const ResultNetwork& net, ResDisplay& d,
                       ResTestpointReport report) {
    for (const RestpEntry& entry : entries) {
        const std::string& name = entry.name;
        if (!entry.bus) {
            int32_t e = resnet_find_signal(net, name);
            if (!e) {
                // A name that is not a signal goes through resselect_define, so ranges and
                // "LABEL.PIN" entries work, but a counted form fails there because no further
                // names are passed.
                resselect_define(d, net, name, nullptr, nullptr, report);
            } else if (resdisplay_find(d, name)) {
                resselect_say(report, text_format("%s is already a testpoint", name.c_str()));
            } else {
                // Added at the end of the list, since no place is given.
                resdisplay_add_signal(d, net, e, true);
            }
            continue;
        }
        // The bits are listed from the highest down.
        size_t width = entry.bits.size();
        std::vector<int32_t> bits(width, 0);
        std::string missing;
        for (size_t k = 0; k < width; ++k) {
            const std::string& bit = entry.bits[k];
            int32_t e = bit.empty() ? 0 : resnet_find_signal(net, bit);
            if (!e && missing.empty()) missing = bit.empty() ? std::string("?") : bit;
            // The entries list the bits highest first, so they are reversed here. "D2 D1 D0"
            // becomes bits {D0, D1, D2}.
            bits[width - 1 - k] = e;
        }
        // A missing bit is reported before a duplicate bus; only the first missing name is shown.
        if (!missing.empty()) {
            resselect_say(report, text_format("%s not found", missing.c_str()));
        } else if (resdisplay_find_bus(d, name)) {
            resselect_say(report, text_format("%s already a testpoint", name.c_str()));
        } else {
            resdisplay_add_bus(d, net, name, bits);
        }
    }
}

void restp_read_lines(const std::vector<std::string>& lines, size_t at, const ResultNetwork& net, ResDisplay& d,
                      ResTestpointReport report) {
    // No cut is asked for, so a bus cut short at the end is dropped without a message.
    restp_add_entries(restp_entries(lines, at, net, nullptr), net, d, report);
}

bool restp_read_file(const std::string& name, const std::string& bytes, const ResultNetwork& net, ResDisplay& d,
                     ResTestpointReport report) {
    std::string cut;
    std::vector<RestpEntry> entries = restp_entries(text_split_lines(bytes), 1, net, &cut);
    if (!cut.empty()) {
        // A file that ends inside a bus was cut short: none of it is taken.
        gk_bell(1);
        res_showf("\n%s ends inside the bits of bus %s; nothing read.\n", name.c_str(), cut.c_str());
        return false;
    }
    restp_add_entries(entries, net, d, report);
    return true;
}

std::string restp_file_text(const ResDisplay& d) { return "TESTPOINTS\n" + resdisplay_testpoint_lines(d); }

void res_load_design_testpoints() {
    const ResultAnalysis& a = res_analysis();
    if (!a.loaded) return;
    // The design's file is the design name with ".ntp", lower-cased; a missing or unreadable file
    // is passed over without a message.
    std::string name = a.design + ".ntp";
    text_lower(name.data());
    std::string bytes;
    if (!plat_exists(name.c_str()) || plat_read_file(name.c_str(), bytes) != 0) return;
    restp_read_file(name, bytes, a.net, res_display(), RES_TP_QUIET);
}

void res_store_testpoints() {
    std::string name = ask_name();
    if (name.empty()) return;
    bool existed = plat_exists(name.c_str());
    if (existed) {
        std::string answer = res_ask(text_format("\n%s already exists, supersede it?", name.c_str()).c_str());
        // Any answer that does not begin with 'Y' or 'y' keeps the old file.
        if (answer.empty() || text_upper_char(answer[0]) != 'Y') return;
    }
    res_showf("\nProducing %s", name.c_str());
    std::string bytes = restp_file_text(res_display());
    // The new file replaces the old one only once it is written whole.
    if (plat_replace_file(name.c_str(), bytes.data(), bytes.size()) != 0) {
        // The message depends on whether a file of that name already existed.
        res_showf(existed ? "\nCan't delete %s.Try another file name.\n" : "\nCan't open %s.Try another file name.\n",
                  name.c_str());
        return;
    }
    res_show(" (OK)\n");
}

void res_read_testpoints() {
    std::string name = ask_name();
    if (name.empty()) return;
    std::string bytes;
    // A directory is refused before any read is tried.
    if (!plat_exists(name.c_str()) || plat_is_directory(name.c_str()) || plat_read_file(name.c_str(), bytes) != 0) {
        res_showf("\nCan't open %s.Try another file name.\n", name.c_str());
        return;
    }
    // The display is updated only when the file was taken.
    if (restp_read_file(name, bytes, res_analysis().net, res_display(), RES_TP_REPORT)) res_update(true);
}
