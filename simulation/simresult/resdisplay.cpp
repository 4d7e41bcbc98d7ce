// The display set-up of the timing diagram and its testpoints.
#include "simulation/simresult/resdisplay.h"

#include "base/mem.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "simulation/simresult/resrun.h"

namespace {

// The one display that res_display hands out; every caller shares it.
ResDisplay g_display;

// Links a new, empty testpoint in front of place, or in front of the ring head, which puts it
// last. The ring head is created on first use. If an allocation fails, it returns null with
// nothing linked: a testpoint whose wave ring could not be made is freed before it joins the list.
ResTestpoint* insert(ResDisplay& d, const std::string& name, ResTestpoint* place) {
    if (!d.testpoints) d.testpoints = ring_new();
    if (!d.testpoints) return nullptr;
    auto* t = mem_new<ResTestpoint>();
    if (!t) return nullptr;
    t->name = name;
    t->waves = ring_new();
    if (!t->waves) {
        mem_delete(t);
        return nullptr;
    }
    ring_insert_before(t, place ? static_cast<RingNode*>(place) : d.testpoints);
    // The loaded transitions no longer match the list, so the next display must load again.
    d.loaded_valid = false;
    return t;
}

void free_testpoint(ResTestpoint* t) {
    // Its name goes with it: a segment left behind would come back with every redraw of the
    // stored segments, over the rows of other testpoints.
    if (t->segment > 0 && gk_segment_exists(t->segment)) gk_delete_segment(t->segment);
    t->segment = 0;
    // Transitions go before their ring head is disposed, and the testpoint leaves the list before
    // its memory is freed.
    resdisplay_clear_waves(t);
    if (t->waves) mem_dispose(t->waves);
    ring_unlink(t);
    mem_delete(t);
}

}  // namespace

// Level 2 stays RES_X; 7 becomes RES_N.
uint8_t res_value(uint8_t level) { return level <= RES_Z ? level : static_cast<uint8_t>(RES_N); }

ResDisplay& res_display() { return g_display; }

void resdisplay_free(ResDisplay& d) {
    ring_for_each<ResTestpoint>(d.testpoints, [](ResTestpoint* t) { free_testpoint(t); });
    if (d.testpoints) mem_dispose(d.testpoints);
    d.loaded_valid = false;
}

// The old ring is freed first because assigning ResDisplay{} drops the pointer to it. Then all
// three windows run from 0 over the width resrun_initial_window gives for the span.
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

// Only buses match, so a bus is found even when an earlier signal or output testpoint has the same
// name.
ResTestpoint* resdisplay_find_bus(const ResDisplay& d, const std::string& name) {
    if (!d.testpoints) return nullptr;
    for (auto* t = ring_first_as<ResTestpoint>(d.testpoints); t; t = ring_first_as<ResTestpoint>(t))
        if (t->bus && t->name == name) return t;
    return nullptr;
}

ResTestpoint* resdisplay_add_signal(ResDisplay& d, const ResultNetwork& net, int32_t element, bool by_name,
                                    ResTestpoint* place) {
    const ResSignal* s = resnet_signal(net, element);
    if (!s) return nullptr;
    ResTestpoint* t = insert(d, s->name, place);
    if (!t) return nullptr;
    t->signal = element;
    t->by_signal_name = by_name;
    // The signal's own name names the testpoint, and its one watch entry is what resnet_watch
    // gives for the element.
    t->watch.push_back(resnet_watch(net, element));
    return t;
}

ResTestpoint* resdisplay_add_output(ResDisplay& d, const ResultNetwork& net, const std::string& name,
                                    int32_t component, int32_t pin, ResTestpoint* place) {
    const ResComponent* c = resnet_component(net, component);
    // Pins run from 1 to the component's driver count; an unknown component or a pin outside that
    // range adds nothing.
    if (!c || pin < 1 || pin > c->drivers) return nullptr;
    ResTestpoint* t = insert(d, name, place);
    if (!t) return nullptr;
    t->component = component;
    t->pin = pin;
    t->watch.push_back(ResWatch{component, pin});
    return t;
}

ResTestpoint* resdisplay_add_bus(ResDisplay& d, const ResultNetwork& net, const std::string& name,
                                 const std::vector<int32_t>& bits, ResTestpoint* place) {
    if (bits.empty()) return nullptr;
    std::vector<std::string> names;
    std::vector<ResWatch> watch;
    // Every bit is checked before anything is inserted, so one element that is no signal, say 9 in
    // {5, 6, 9}, leaves the list unchanged.
    for (int32_t e : bits) {
        const ResSignal* s = resnet_signal(net, e);
        if (!s) return nullptr;
        names.push_back(s->name);
        watch.push_back(resnet_watch(net, e));
    }
    ResTestpoint* t = insert(d, name, place);
    if (!t) return nullptr;
    t->bus = true;
    t->bits = bits;
    t->bit_names = names;
    t->watch = watch;
    return t;
}

void resdisplay_remove(ResDisplay& d, ResTestpoint* t) {
    if (!t) return;
    free_testpoint(t);
    d.loaded_valid = false;
}

void resdisplay_clear_waves(ResTestpoint* t) {
    // Each wave is deleted but the ring head stays, so the testpoint can load again.
    if (t && t->waves) ring_for_each<ResWave>(t->waves, [](ResWave* w) {
        ring_unlink(w);
        mem_delete(w);
    });
}

void resdisplay_swap(ResDisplay& d, ResTestpoint* a, ResTestpoint* b) {
    if (!a || !b || a == b) return;
    // b's old successor, taken before anything moves, is where a must end up. When b is last it is
    // the ring head, so a goes to the end.
    RingNode* after_b = b->next;
    if (after_b == a) {
        // b stands right before a.
        ring_insert_before(a, b);
        return;
    }
    ring_insert_before(b, a);
    ring_insert_before(a, after_b);
    (void)d;
}

std::string resdisplay_testpoint_lines(const ResDisplay& d) {
    std::string out;
    ring_for_each<ResTestpoint>(d.testpoints, [&out](ResTestpoint* t) {
        if (!t->bus) {
            out += "0 " + t->name + "\n";
            return;
        }
        // The number is the bus's highest bit index: eight bit names give "7 <name>", followed by
        // names 7 down to 0.
        out += text_format("%d %s\n", static_cast<int>(t->bit_names.size()) - 1, t->name.c_str());
        for (size_t b = t->bit_names.size(); b-- > 0;) out += t->bit_names[b] + "\n";
    });
    return out;
}
