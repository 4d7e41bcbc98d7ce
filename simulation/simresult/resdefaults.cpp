// The display defaults file of the result analysis.
#include "simulation/simresult/resdefaults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/text.h"
#include "platform/files.h"
#include "simulation/simresult/resdialog.h"
#include "simulation/simresult/resload.h"

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string f; in >> f;) out.push_back(f);
    return out;
}

bool real_field(const std::string& f, double* v) {
    char* end = nullptr;
    double x = std::strtod(f.c_str(), &end);
    if (end == f.c_str() || *end != '\0' || !std::isfinite(x)) return false;
    *v = x;
    return true;
}

bool integer_field(const std::string& f, int32_t* v) {
    if (!text_is_number(f.c_str(), true)) return false;
    double x = std::strtod(f.c_str(), nullptr);
    if (!(x >= INT32_MIN && x <= INT32_MAX)) return false;
    *v = static_cast<int32_t>(x);
    return true;
}

// Line 2: the values up to the first one that does not read.
void read_values(const std::string& line, ResDisplay& d) {
    std::vector<std::string> f = fields(line);
    double* reals[6] = {&d.window[0], &d.window[1], &d.second[0], &d.second[1], &d.shown[0], &d.shown[1]};
    int32_t* integers[3] = {&d.layout_set, &d.bottom, &d.dialogue_lines};
    size_t k = 0;
    for (; k < 6 && k < f.size(); ++k)
        if (!real_field(f[k], reals[k])) return;
    for (; k < 9 && k < f.size(); ++k)
        if (!integer_field(f[k], integers[k - 6])) return;
}

void clip_window(double* w, double span) {
    for (int k = 0; k < 2; ++k)
        if (w[k] < 0.0) w[k] = 0.0;
    if (w[0] >= span) w[0] = span - 1.0;
    if (w[1] > span) w[1] = span;
}

// A value cut to a whole number, held where 64 bits keep it and its hundredfold.
int64_t whole(double v) {
    constexpr double kMost = 1e15;
    return static_cast<int64_t>(v < -kMost ? -kMost : v > kMost ? kMost : v);
}

int32_t within(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The testpoint lines from line `at` on.
void read_testpoints(const std::vector<std::string>& lines, size_t at, const ResultNetwork& net, ResDisplay& d) {
    while (at < lines.size()) {
        std::vector<std::string> f = fields(lines[at++]);
        int32_t highest = 0;
        if (f.size() < 2 || !integer_field(f[0], &highest) || highest < 0) continue;
        const std::string& name = f[1];
        if (highest == 0) {
            int32_t e = resnet_find_signal(net, name);
            if (e && !resdisplay_find(d, name)) resdisplay_add_signal(d, net, e, true);
            continue;
        }
        // A bus wider than the network has signals names no bus of it.
        if (highest >= net.signals) continue;
        std::vector<int32_t> bits(static_cast<size_t>(highest) + 1, 0);
        bool whole = true;
        for (int32_t b = highest; b >= 0; --b) {
            if (at >= lines.size()) return;
            std::vector<std::string> bit = fields(lines[at++]);
            int32_t e = bit.empty() ? 0 : resnet_find_signal(net, bit[0]);
            if (!e) whole = false;
            bits[static_cast<size_t>(b)] = e;
        }
        if (whole && !resdisplay_find(d, name)) resdisplay_add_bus(d, net, name, bits);
    }
}

}  // namespace

int resdefaults_load(const std::string& file, double span, const ResultNetwork& net, ResDisplay& d) {
    std::string bytes;
    if (!plat_exists(file.c_str()) || plat_read_file(file.c_str(), bytes) != 0) return 0;
    std::vector<std::string> lines = text_split_lines(bytes);
    int version = 0;
    if (lines.empty() || std::sscanf(lines[0].c_str(), "DEFAULT VALUES %d", &version) != 1) return 1;
    if (lines.size() > 1) read_values(lines[1], d);
    clip_window(d.window, span);
    clip_window(d.second, span);
    clip_window(d.shown, span);
    int64_t shown = whole(d.window[1]) - whole(d.window[0]);
    res_showf("\n\n\n*** %3ld %% of total simulated time displayed ***\n",
              static_cast<long>(shown * 100 / whole(span)));
    d.layout_set = d.layout_set ? 1 : 0;
    d.bottom = within(d.bottom, RES_BOTTOM_LOWEST, RES_BOTTOM_HIGHEST);
    d.dialogue_lines = within(d.dialogue_lines, RES_DIALOGUE_FEWEST, RES_DIALOGUE_MOST);
    read_testpoints(lines, 2, net, d);
    return 1;
}

std::string resdefaults_text(const ResDisplay& d) {
    std::string out = "DEFAULT VALUES 1\n";
    out += text_format("%lf %lf %lf %lf %lf %lf %d %d %d\n", d.window[0], d.window[1], d.second[0], d.second[1],
                       d.shown[0], d.shown[1], d.layout_set, d.bottom, d.dialogue_lines);
    ring_for_each<ResTestpoint>(d.testpoints, [&out](ResTestpoint* t) {
        if (!t->bus) {
            out += "0 " + t->name + "\n";
            return;
        }
        out += text_format("%d %s\n", static_cast<int>(t->bit_names.size()) - 1, t->name.c_str());
        for (size_t b = t->bit_names.size(); b-- > 0;) out += t->bit_names[b] + "\n";
    });
    return out;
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
    if (flag) return resdefaults_load(file, a.run.span, a.net, res_display());
    return resdefaults_save(file, res_display());
}
