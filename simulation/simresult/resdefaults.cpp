// The display defaults file of the result analysis.
#include "simulation/simresult/resdefaults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"
#include "simulation/simresult/restpfile.h"

namespace {

// True only when the whole field reads as a finite number. A trailing character, an empty field,
// or an infinite or NaN value is refused, and v is left as it was.
bool real_field(const std::string& f, double* v) {
    char* end = nullptr;
    double x = std::strtod(f.c_str(), &end);
    if (end == f.c_str() || *end != '\0' || !std::isfinite(x)) return false;
    *v = x;
    return true;
}

// The values of line 2, in the order written.
struct Values {
    double reals[6];      // time window, second window, shown window: start, stop each
    int32_t integers[3];  // layout set, lower edge, dialogue lines
};

Values values_of(const ResDisplay& d) {
    return {{d.window[0], d.window[1], d.second[0], d.second[1], d.shown[0], d.shown[1]},
            {d.layout_set, d.bottom, d.dialogue_lines}};
}

void apply(const Values& v, ResDisplay& d) {
    double* reals[6] = {&d.window[0], &d.window[1], &d.second[0], &d.second[1], &d.shown[0], &d.shown[1]};
    for (int k = 0; k < 6; ++k) *reals[k] = v.reals[k];
    d.layout_set = v.integers[0];
    d.bottom = v.integers[1];
    d.dialogue_lines = v.integers[2];
}

// Line 2: the values up to the first one that does not read.
void read_values(const std::string& line, Values& v) {
    std::vector<std::string> f = text_split_words(line);
    size_t k = 0;
    // k carries on from the reals into the integers, whose index is k - 6. The first field that
    // does not read stops the whole line.
    for (; k < 6 && k < f.size(); ++k)
        if (!real_field(f[k], &v.reals[k])) return;
    for (; k < 9 && k < f.size(); ++k)
        if (!text_to_int32(f[k].c_str(), &v.integers[k - 6])) return;
}

void clip_window(double* w, double span) {
    for (int k = 0; k < 2; ++k)
        if (w[k] < 0.0) w[k] = 0.0;
    // Example with span 1000: a window of -5 .. 1200 becomes 0 .. 1000, and a start of 1000
    // becomes 999.
    if (w[0] >= span) w[0] = span - 1.0;
    if (w[1] > span) w[1] = span;
}

// A value cut to a whole number, held where 64 bits keep it and its hundredfold.
int64_t whole(double v) {
    constexpr double kMost = 1e15;
    // Clamped to ±1e15 so that the hundredfold in the percentage (at most 1e17) stays within
    // int64.
    return static_cast<int64_t>(v < -kMost ? -kMost : v > kMost ? kMost : v);
}

int32_t within(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int resdefaults_load(const std::string& file, double span, const ResultNetwork& net, ResDisplay& d) {
    std::string bytes;
    if (!plat_exists(file.c_str()) || plat_read_file(file.c_str(), bytes) != 0) return 0;
    std::vector<std::string> lines = text_split_lines(bytes);
    int version = 0;
    // A file that opens but has no readable "DEFAULT VALUES" first line still returns 1, with d
    // unchanged.
    if (lines.empty() || std::sscanf(lines[0].c_str(), "DEFAULT VALUES %d", &version) != 1) return 1;
    Values v = values_of(d);
    if (lines.size() > 1) read_values(lines[1], v);
    // A window that ends before it starts is no set-up of ours: the file is not used.
    for (int k = 0; k < 6; k += 2)
        if (v.reals[k] > v.reals[k + 1]) {
            res_showf("\n%s: a time window ends before it starts; the display defaults are not used.\n",
                      file.c_str());
            return 1;
        }
    apply(v, d);
    clip_window(d.window, span);
    clip_window(d.second, span);
    clip_window(d.shown, span);
    int64_t shown = whole(d.window[1]) - whole(d.window[0]);
    res_showf("\n\n\n*** %3ld %% of total simulated time displayed ***\n",
              static_cast<long>(shown * 100 / whole(span)));
    // Any nonzero layout set becomes 1.
    d.layout_set = d.layout_set ? 1 : 0;
    d.bottom = within(d.bottom, RES_BOTTOM_LOWEST, RES_BOTTOM_HIGHEST);
    d.dialogue_lines = within(d.dialogue_lines, RES_DIALOGUE_FEWEST, RES_DIALOGUE_MOST);
    // The testpoints start on the third line, index 2.
    restp_read_lines(lines, 2, net, d, RES_TP_QUIET);
    return 1;
}

std::string resdefaults_text(const ResDisplay& d) {
    std::string out = "DEFAULT VALUES 1\n";
    // Written in the order read_values expects: the six window bounds, then the three integers.
    out += text_format("%lf %lf %lf %lf %lf %lf %d %d %d\n", d.window[0], d.window[1], d.second[0], d.second[1],
                       d.shown[0], d.shown[1], d.layout_set, d.bottom, d.dialogue_lines);
    return out + resdisplay_testpoint_lines(d);
}

int resdefaults_save(const std::string& file, const ResDisplay& d) {
    std::string bytes = resdefaults_text(d);
    return plat_replace_file(file.c_str(), bytes.data(), bytes.size()) == 0 ? 1 : 0;
}

std::string resdefaults_file(const std::string& design) {
    std::string name = design + ".tx";
    text_lower(name.data());
    return name;
}

int res_display_defaults(int flag) {
    const ResultAnalysis& a = res_analysis();
    if (!a.loaded) return 0;
    std::string file = resdefaults_file(a.design);
    // Any nonzero flag loads; zero saves.
    if (flag) return resdefaults_load(file, a.run.span, a.net, res_display());
    return resdefaults_save(file, res_display());
}
