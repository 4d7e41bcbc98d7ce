// The display set-up of the timing diagram and its testpoints.
#include "simulation/simresult/resdisplay.h"

#include "base/mem.h"
#include "simulation/simresult/resrun.h"

namespace {

ResDisplay g_display;

ResTestpoint* append(ResDisplay& d, const std::string& name) {
    if (!d.testpoints) d.testpoints = ring_new();
    if (!d.testpoints) return nullptr;
    auto* t = mem_new<ResTestpoint>();
    if (!t) return nullptr;
    t->name = name;
    ring_insert_before(t, d.testpoints);
    return t;
}

}  // namespace

ResDisplay& res_display() { return g_display; }

void resdisplay_free(ResDisplay& d) {
    ring_for_each<ResTestpoint>(d.testpoints, [](ResTestpoint* t) {
        ring_unlink(t);
        mem_delete(t);
    });
    if (d.testpoints) mem_dispose(d.testpoints);
}

void resdisplay_reset(ResDisplay& d, double span) {
    resdisplay_free(d);
    d = ResDisplay{};
    double width = resrun_initial_window(span);
    d.window[1] = d.second[1] = d.shown[1] = width;
}

int resdisplay_testpoint_count(const ResDisplay& d) { return d.testpoints ? ring_count(d.testpoints) : 0; }

ResTestpoint* resdisplay_find(const ResDisplay& d, const std::string& name) {
    if (!d.testpoints) return nullptr;
    for (auto* t = ring_first_as<ResTestpoint>(d.testpoints); t; t = ring_first_as<ResTestpoint>(t))
        if (t->name == name) return t;
    return nullptr;
}

ResTestpoint* resdisplay_add_signal(ResDisplay& d, const ResultNetwork& net, int32_t element, bool by_name) {
    const ResSignal* s = resnet_signal(net, element);
    if (!s) return nullptr;
    ResTestpoint* t = append(d, s->name);
    if (!t) return nullptr;
    t->signal = element;
    t->by_signal_name = by_name;
    return t;
}

ResTestpoint* resdisplay_add_bus(ResDisplay& d, const ResultNetwork& net, const std::string& name,
                                 const std::vector<int32_t>& bits) {
    std::vector<std::string> names;
    for (int32_t e : bits) {
        const ResSignal* s = resnet_signal(net, e);
        if (!s) return nullptr;
        names.push_back(s->name);
    }
    ResTestpoint* t = append(d, name);
    if (!t) return nullptr;
    t->bus = true;
    t->bits = bits;
    t->bit_names = names;
    return t;
}
