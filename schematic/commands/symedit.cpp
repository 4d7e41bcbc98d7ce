// Pin operations of the symbol editor.
#include "schematic/commands/symedit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/mem.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/schprog.h"

namespace {

constexpr size_t kMaxPinText = 80;
constexpr double kRingSize = 2.0;

// Every placement of the type: each component's and the macro level's own ones.
template <typename F>
void for_each_placement(CompType* type, F f) {
    ring_for_each<ReferenceCell>(type->instances, [&](ReferenceCell* r) {
        auto* c = static_cast<Component*>(r->target);
        if (!c) return;
        for (Placement* p : c->placements)
            if (p) f(p);
    });
    if (type->level)
        for (Placement* p : type->level->placements)
            if (p) f(p);
}

bool name_taken(const CompType* type, const std::string& name, const PinDef* except) {
    for (const FuncPart* f : type->parts) {
        if (!f) continue;
        for (const PinDef* d : f->pins)
            if (d && d != except && d->texts[0] == name) return true;
    }
    return false;
}

// The level a placement's signals belong to.
Level* placement_level(const Placement* p) {
    if (p->component && p->component->kind == SDB_KIND_LEVEL) return static_cast<Level*>(p->component);
    if (p->page) return p->page->level;
    return sdb_state().current_level;
}

void erase_from_part(CompType* type, FuncPart* f, PinDef* def) {
    for_each_placement(type, [&](Placement* p) {
        if (p->part != f) return;
        for (auto it = p->pins.begin(); it != p->pins.end(); ++it) {
            PinInstance* pin = *it;
            if (!pin || pin->def != def) continue;
            if (pin->signal) {
                // Breakouts and route points end at the pin: take them off before the signal.
                if (p->page) scmd_detach_pin_route(pin, p->page);
                Signal* s = pin->signal;
                scmd_remove_pin_from_signal(placement_level(p), s, pin);
            }
            p->pins.erase(it);
            mem_delete(pin);
            break;
        }
    });
    auto at = std::find(f->pins.begin(), f->pins.end(), def);
    if (at == f->pins.end()) return;
    f->pins.erase(at);
    if (def->number < 0) --f->negative;
    else --f->positive;
    sdb_free_pin_def(def);
}

}  // namespace

std::string sch_new_pin_identity(const CompType* type) {
    for (int n = 1;; ++n) {
        std::string name = std::to_string(n);
        if (!name_taken(type, name, nullptr)) return name;
    }
}

bool scmd_pin_text_ok(const std::string& text) {
    return !text.empty() && text.size() <= kMaxPinText && text.find_first_of(" \t,;") == std::string::npos;
}

int scmd_pin_part(const CompType* type, const PinDef* def) {
    for (size_t i = 0; i < type->parts.size(); ++i) {
        const FuncPart* f = type->parts[i];
        if (f && std::find(f->pins.begin(), f->pins.end(), def) != f->pins.end()) return static_cast<int>(i) + 1;
    }
    return 0;
}

SchSymbolResult scmd_symbol_make_pin(CompType* type, int part, bool locked, double x1, double y1, double x2,
                                     double y2, PinDef** made) {
    if (made) *made = nullptr;
    if (!type || part < 1 || part > static_cast<int>(type->parts.size())) return SCH_SYMBOL_REFUSED;
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) <= 0.5 && std::fabs(dy) <= 0.5 && dx * dx + dy * dy < 0.25) return SCH_SYMBOL_TOO_SHORT;
    for (int k = 1; k <= static_cast<int>(type->parts.size()); ++k) {
        if (k != part && !locked) continue;
        if (!type->parts[k - 1]) continue;
        std::string id = sch_new_pin_identity(type);
        // The library keeps pin lines by pin number: the new input takes the number one below
        // the part's lowest, whatever its identity.
        int number = -1;
        for (const PinDef* other : type->parts[k - 1]->pins)
            if (other && other->number <= number) number = other->number - 1;
        PinDef* d = scmd_add_pin_definition(type, k, number, id);
        if (!d) return SCH_SYMBOL_REFUSED;
        d->x1 = static_cast<float>(x1);
        d->y1 = static_cast<float>(y1);
        d->x2 = static_cast<float>(x2);
        d->y2 = static_cast<float>(y2);
        if (k == part && made) *made = d;
    }
    type->own |= 1;
    sch_mark_modified();
    return SCH_SYMBOL_DONE;
}

SchSymbolResult scmd_symbol_erase_pin(CompType* type, PinDef* def, bool locked) {
    int part = type && def ? scmd_pin_part(type, def) : 0;
    if (part == 0) return SCH_SYMBOL_REFUSED;
    FuncPart* home = type->parts[part - 1];
    size_t index = static_cast<size_t>(std::find(home->pins.begin(), home->pins.end(), def) - home->pins.begin());
    std::vector<std::pair<FuncPart*, PinDef*>> gone{{home, def}};
    if (locked)
        for (FuncPart* f : type->parts)
            if (f && f != home && index < f->pins.size()) gone.emplace_back(f, f->pins[index]);
    for (auto& [f, d] : gone) erase_from_part(type, f, d);
    type->own |= 1;
    sch_mark_modified();
    return SCH_SYMBOL_DONE;
}

SchSymbolResult scmd_symbol_pin_params(CompType* type, PinDef* def, const std::string& number,
                                       const std::string& symbolic, bool hidden) {
    if (!type || !def || !scmd_pin_part(type, def)) return SCH_SYMBOL_REFUSED;
    if (!number.empty() && !scmd_pin_text_ok(number)) return SCH_SYMBOL_BAD_TEXT;
    if (!symbolic.empty() && !scmd_pin_text_ok(symbolic)) return SCH_SYMBOL_BAD_TEXT;
    if (!number.empty() && name_taken(type, number, def)) return SCH_SYMBOL_EXISTS;
    if (!number.empty()) def->texts[0] = number;
    if (!symbolic.empty()) def->texts[5] = symbolic;
    def->texts[1] = hidden ? "HIDDEN" : "";
    type->own |= 1;
    sch_mark_modified();
    return SCH_SYMBOL_DONE;
}

void scmd_symbol_pin_ring(CompType* type, PinDef* def) {
    if (!type || !def) return;
    double dx = def->x2 - def->x1, dy = def->y2 - def->y1;
    double length = std::hypot(dx, dy);
    def->kind ^= 1;
    if (length > 0) {
        // With the ring the line starts 2.0 nearer its end; without, it grows back.
        double step = (def->kind & 1) ? kRingSize : -kRingSize;
        def->x1 = static_cast<float>(def->x1 + dx / length * step);
        def->y1 = static_cast<float>(def->y1 + dy / length * step);
    }
    type->own |= 1;
    sch_mark_modified();
}
