// Working defaults and the defaults file.
#include "schematic/kernel/defaults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/files.h"

namespace {

// The one set of working defaults that sch_defaults hands out; a read changes it field by field,
// while sch_defaults_reset replaces it whole.
SchWorkingDefaults g_defaults;
void (*g_changed)() = nullptr;

// The whole-number fields of a line; false when anything else is on it.
bool integers(const std::string& line, std::vector<long>* out) {
    // Fields are split at blanks and tabs; a blank line yields no fields and true, so an empty
    // second line fails the ten-field check of the reader. Example: " 1\t0 12" gives {1, 0, 12}.
    out->clear();
    size_t p = 0;
    for (;;) {
        p = line.find_first_not_of(" \t", p);
        if (p == std::string::npos) return true;
        size_t e = line.find_first_of(" \t", p);
        std::string field = line.substr(p, e == std::string::npos ? std::string::npos : e - p);
        // A field longer than 11 characters, or one with no digit at all, refuses the whole line,
        // whatever text_is_number says of it.
        if (field.size() > 11 || !text_is_number(field.c_str(), true) ||
            field.find_first_of("0123456789") == std::string::npos)
            return false;
        out->push_back(std::strtol(field.c_str(), nullptr, 10));
        if (e == std::string::npos) return true;
        p = e;
    }
}

void take(int16_t* value, long v, long low, long high) {
    // An out-of-range value leaves the old one: merge 3 against the range 0..2 keeps the merge
    // already held.
    if (v >= low && v <= high) *value = static_cast<int16_t>(v);
}

void take_prefix(std::string* value, const std::string& line) {
    if (sch_prefix_ok(line)) *value = line;
}

}  // namespace

SchWorkingDefaults& sch_defaults() { return g_defaults; }

void sch_defaults_reset() { g_defaults = SchWorkingDefaults{}; }

void sch_set_defaults_hook(void (*changed)()) { g_changed = changed; }

bool sch_prefix_ok(const std::string& prefix) {
    if (prefix.empty() || prefix.size() > SCH_PREFIX_MAX) return false;
    for (unsigned char c : prefix)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::string sch_snap_text(int snap_x, int snap_y) {
    std::string s = snap_x > 0 ? std::to_string(snap_x) + ", " : "OFF, ";
    s += snap_y > 0 ? std::to_string(snap_y) : "OFF";
    return s;
}

int sch_read_defaults(const char* file_name) {
    PlatStream* s = plat_stream_open(file_name, PLAT_STREAM_READ);
    if (!s) return SCH_DEFAULTS_MISSING;
    std::string lines[5];
    int got = 0;
    // Only the first five lines are read, and a trailing CR is dropped so CR LF files compare as
    // plain lines.
    while (got < 5 && plat_stream_getline(s, lines[got])) {
        if (!lines[got].empty() && lines[got].back() == '\r') lines[got].pop_back();
        ++got;
    }
    plat_stream_close(s);
    int version = 0;
    char tail;
    std::vector<long> v;
    // Exactly one conversion is needed: "DEFAULT VALUES 4" gives 1, while "DEFAULT VALUES 4 x"
    // fills tail and gives 2, which is refused.
    if (got < 2 || std::sscanf(lines[0].c_str(), "DEFAULT VALUES %d %c", &version, &tail) != 1 ||
        version < SCH_DEFAULTS_VERSION || !integers(lines[1], &v) || v.size() != 10)
        return SCH_DEFAULTS_REFUSED;
    SchWorkingDefaults& d = g_defaults;
    // The order matches the first five numbers as sch_write_defaults puts them on the second line.
    int16_t* on_off[] = {&d.component_identity, &d.component_type, &d.connection_identity, &d.symbol_name,
                         &d.auto_allocate};
    for (int i = 0; i < 5; ++i) take(on_off[i], v[i], 0, 1);
    take(&d.merge, v[5], SCH_MERGE_NO, SCH_MERGE_QUE);
    take(&d.grid, v[6], SCH_GRID_FINE, SCH_GRID_COARSE);
    take(&d.answer, v[7], SCH_ANSWER_QUE, SCH_ANSWER_YES);
    take(&d.snap_x, v[8], 0, INT16_MAX);
    take(&d.snap_y, v[9], 0, INT16_MAX);
    // The fifth line is never read: the snap text is rebuilt below from the snap steps just taken.
    if (got > 2) take_prefix(&d.connection_prefix, lines[2]);
    if (got > 3) take_prefix(&d.block_prefix, lines[3]);
    d.snap_text = sch_snap_text(d.snap_x, d.snap_y);
    // The hook runs only after every field has been taken.
    if (g_changed) g_changed();
    return SCH_DEFAULTS_READ;
}

int sch_write_defaults(const char* file_name) {
    const SchWorkingDefaults& d = g_defaults;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%d %d %d %d %d %d %d %d %d %d", d.component_identity, d.component_type,
                  d.connection_identity, d.symbol_name, d.auto_allocate, d.merge, d.grid, d.answer, d.snap_x,
                  d.snap_y);
    // The lines go out in the order sch_read_defaults takes them, each ended by CR LF.
    std::string text = "DEFAULT VALUES " + std::to_string(SCH_DEFAULTS_VERSION) + "\r\n" + numbers + "\r\n" +
                       d.connection_prefix + "\r\n" + d.block_prefix + "\r\n" + d.snap_text + "\r\n";
    return plat_replace_file(file_name, text.data(), text.size()) == 0 ? 1 : 0;
}
