// Copies of a macro's internal description: the level copier with its maps from old to new
// records, MACRO Copy (a new type with a level of its own) and MACRO Expand (the description
// spliced into the instance's level in its place).
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/mem.h"
#include "schematic/commands/macroops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/signalroute.h"

namespace {

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

bool is_bus(const Signal* s) { return (s->flags & 3) == 1; }

// The records of a level and their copies. Lookups go through these maps, so that a copy costs
// the size of the level, whatever its shape.
struct LevelCopy {
    std::unordered_map<const Component*, Component*> components;
    std::unordered_map<const PinInstance*, PinInstance*> pins;
    std::unordered_map<const Placement*, Placement*> placements;
    std::unordered_map<const Signal*, Signal*> signals;
    std::unordered_map<const Connection*, Connection*> connections;
    std::unordered_map<const Page*, Page*> pages;
    // Copies that listed macro pins of the level copied without them (Expand): the copy and
    // the pin definitions of those macro pins.
    std::unordered_map<Signal*, std::vector<const PinDef*>> macro_pins;
    bool failed = false;
};

// How the copier treats the level's own pins (its macro pins).
enum OwnPins : int {
    OWN_PINS_COPY = 0,   // copied, with the pin definitions of the given type
    OWN_PINS_SKIP = 1,   // left out; the signals that listed them are noted
};

void copy_placement_fields(const Placement* from, Placement* to) {
    to->orientation = from->orientation;
    to->flags = static_cast<int16_t>(from->flags & ~128);   // the copy is not highlighted
    to->scale = from->scale;
    to->parameter_text = from->parameter_text;
    to->grid_x = from->grid_x;
    to->grid_y = from->grid_y;
    for (int k = 0; k < 4; ++k) to->pick[k] = from->pick[k];
    if (from->values) to->values = sdb_new_string_array(static_cast<int>(from->values->texts.size()), from->values->texts.data());
}

// Notes the pins of a copied placement: pin k of the copy stands for pin k of the original.
void map_pins(LevelCopy& m, const Placement* from, Placement* to) {
    m.placements[from] = to;
    for (size_t k = 0; k < from->pins.size() && k < to->pins.size(); ++k)
        if (from->pins[k] && to->pins[k]) m.pins[from->pins[k]] = to->pins[k];
}

Symbol* copy_symbol(const Symbol* s) {
    Symbol* n = sdb_new_symbol(s->size);
    if (!n) return nullptr;
    n->unused = s->unused;
    n->width = s->width;
    n->carried = s->carried;
    n->height = s->height;
    ring_for_each<Polyline>(s->polylines, [&](Polyline* l) { sdb_copy_polyline(l, n->polylines); });
    ring_for_each<Text>(s->texts, [&](Text* t) { sdb_copy_text(t, n->texts); });
    return n;
}

// A type of that name copied from t: func parts with their pin definitions and symbols (a
// symbol shared by parts stays shared among the copies), parameters, pin names and texts. It
// is described in the design (no library entries) and on no list.
CompType* copy_type(const CompType* t, const std::string& name) {
    CompType* n = sdb_new_component_type(name, static_cast<int>(t->parts.size()));
    if (!n) return nullptr;
    n->library_name = t->library_name;
    n->symbol_kind = t->symbol_kind;
    n->second = t->second;
    for (std::string& k : n->keys) k = "#";
    n->own = 1;
    n->type_number = t->type_number;
    n->carried[0] = t->carried[0];
    n->carried[1] = t->carried[1];
    n->pin_texts[0] = t->pin_texts[0];
    n->pin_texts[1] = t->pin_texts[1];
    ring_for_each<Parameter>(t->parameters, [&](Parameter* p) {
        if (Parameter* q = sdb_new_parameter(p->name, p->value, p->text)) ring_insert_before(q, n->parameters);
    });
    ring_for_each<PinEntry>(t->pin_names, [&](PinEntry* e) {
        if (PinEntry* q = sdb_new_pin_entry()) {
            for (int k = 0; k < 4; ++k) q->texts[k] = e->texts[k];
            ring_insert_before(q, n->pin_names);
        }
    });
    std::unordered_map<const Symbol*, Symbol*> symbols;
    bool ok = true;
    for (size_t i = 0; i < t->parts.size() && ok; ++i) {
        const FuncPart* f = t->parts[i];
        if (!f) continue;
        FuncPart* g = sdb_new_func_part(f->number, 0, 0);
        if (!g) {
            ok = false;
            break;
        }
        n->parts[i] = g;
        g->negative = f->negative;
        g->positive = f->positive;
        for (const PinDef* d : f->pins) {
            PinDef* e = d ? sdb_new_pin_def(d->number, d->value) : nullptr;
            if (d && !e) ok = false;
            if (e) {
                e->kind = d->kind;
                for (int k = 0; k < 11; ++k) e->texts[k] = d->texts[k];
                e->x1 = d->x1;
                e->y1 = d->y1;
                e->x2 = d->x2;
                e->y2 = d->y2;
            }
            g->pins.push_back(e);
        }
        if (f->symbol) {
            auto it = symbols.find(f->symbol);
            if (it == symbols.end()) it = symbols.emplace(f->symbol, copy_symbol(f->symbol)).first;
            g->symbol = it->second;
            ok = ok && g->symbol;
        }
    }
    if (!ok) sdb_free_component_type(n);
    return n;
}

// The pin definition of `to` at the place `d` has in `from` (same part, same index).
PinDef* same_def(const CompType* from, const CompType* to, const PinDef* d) {
    for (size_t i = 0; i < from->parts.size() && i < to->parts.size(); ++i) {
        if (!from->parts[i] || !to->parts[i]) continue;
        const std::vector<PinDef*>& a = from->parts[i]->pins;
        for (size_t k = 0; k < a.size() && k < to->parts[i]->pins.size(); ++k)
            if (a[k] == d) return to->parts[i]->pins[k];
    }
    return nullptr;
}

void copy_reference_texts(RingNode* from, RingNode* to) {
    ring_for_each<ReferenceText>(from, [&](ReferenceText* r) {
        ReferenceText* q = mem_new<ReferenceText>();
        if (!q) return;
        q->info = r->info;
        q->text = r->text;
        ring_insert_before(q, to);
    });
}

// A copy of a connection of a copied signal: its flags, texts and routes. A route point at a
// pin that has no copy is kept without a pin; on a bus breakout that is logged.
Connection* copy_connection(LevelCopy& m, const Connection* c, Signal* to, bool report_breakouts) {
    Page* page = nullptr;
    if (c->page) {
        auto it = m.pages.find(c->page);
        if (it != m.pages.end()) page = it->second;
        else sdb_report("\nTVK017 Missing duplicate page.");
    }
    Connection* n = sdb_new_connection(page, to, false, c->flags);
    if (!n) return nullptr;
    n->x = c->x;
    n->y = c->y;
    ring_for_each<Point>(c->points, [&](Point* p) {
        if (Point* q = sdb_new_point(p->x, p->y)) ring_insert_before(q, n->points);
    });
    copy_reference_texts(c->names, n->names);
    copy_reference_texts(c->page_refs, n->page_refs);
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        RouteLeg* l = sdb_new_route_leg(nullptr, leg->state, leg->byte);
        if (!l) return;
        const bool breakout = (leg->state & 7) == 4 || (leg->state & 7) == 5;
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            PinInstance* pin = nullptr;
            if (p->pin) {
                auto it = m.pins.find(p->pin);
                if (it != m.pins.end()) pin = it->second;
                else if (breakout && report_breakouts) sdb_report("\nTVK035 Missing breakout pointer.");
            }
            RoutePoint* q = sdb_new_route_point(pin);
            if (!q) return;
            q->x = p->x;
            q->y = p->y;
            ring_insert_before(q, l->points);
        });
        ring_insert_before(l, n->legs);
        sdb_note_change(SDB_CONNECTION_CHANGED, n);
    });
    m.connections[c] = n;
    return n;
}

// Copies level `from` into the empty level `to`: components (generated connectors with types
// of their own), own pins as `own` says (with the pin definitions of own_type), pages with
// their texts, lines and placements, signals with their pins and connections, and the pages'
// connection references. Every record of `to` comes from a record of `from` through the maps;
// a reference whose target has no copy is logged and cleared.
void copy_level(const Level* from, Level* to, OwnPins own, const CompType* own_type, LevelCopy& m) {
    if (own == OWN_PINS_COPY) {
        for (size_t i = 0; i < from->placements.size() && i < to->placements.size(); ++i) {
            const Placement* p = from->placements[i];
            FuncPart* f = i < own_type->parts.size() ? own_type->parts[i] : nullptr;
            if (!p || !f) continue;
            Placement* q = sdb_new_placement(to, f, static_cast<int>(p->pins.size()));
            if (!q) {
                m.failed = true;
                return;
            }
            to->placements[i] = q;
            copy_placement_fields(p, q);
            for (size_t k = 0; k < p->pins.size(); ++k) {
                const PinInstance* pin = p->pins[k];
                if (!pin) continue;
                PinDef* d = from->type ? same_def(from->type, own_type, pin->def) : pin->def;
                q->pins[k] = sdb_new_pin_instance(q, d ? d : pin->def);
            }
            map_pins(m, p, q);
        }
    }
    ring_for_each<Component>(from->components, [&](Component* c) {
        if (m.failed) return;
        CompType* type = c->type;
        if (scmd_is_connector(c)) {
            // A connector's type is private to it.
            type = copy_type(c->type, scmd_connector_type_name("_GEC", ""));
            if (!type) {
                m.failed = true;
                return;
            }
            ring_insert_before(type, sdb_state().types);
        }
        Component* k = type ? sdb_add_component(to, type, c->identity) : nullptr;
        if (!k) {
            m.failed = true;
            return;
        }
        m.components[c] = k;
        for (size_t i = 0; i < c->placements.size() && i < k->placements.size(); ++i) {
            if (!c->placements[i] || !k->placements[i]) continue;
            copy_placement_fields(c->placements[i], k->placements[i]);
            map_pins(m, c->placements[i], k->placements[i]);
        }
        sdb_recount_values(k);
    });
    ring_for_each<Page>(from->pages, [&](Page* pg) {
        if (m.failed) return;
        Page* np = sdb_new_page(pg->name, pg->format, to);
        if (!np) {
            m.failed = true;
            return;
        }
        m.pages[pg] = np;
        // The page-numbered texts come from the format with the new page.
        ring_for_each<Text>(pg->texts, [&](Text* t) {
            if (!(t->flags & 0x40)) sdb_copy_text(t, np->texts);
        });
        ring_for_each<Polyline>(pg->polylines, [&](Polyline* l) { sdb_copy_polyline(l, np->polylines); });
        ring_for_each<ReferenceCell>(pg->placements, [&](ReferenceCell* r) {
            auto it = m.placements.find(static_cast<Placement*>(r->target));
            if (it == m.placements.end()) return;
            // The page is new and each part comes once: no search of its placements.
            Placement* q = it->second;
            if (ReferenceCell* cell = q->page ? nullptr : sdb_new_ref_cell(q)) {
                ring_insert_before(cell, np->placements);
                q->page = np;
            }
        });
    });
    ring_for_each<Signal>(from->signals, [&](Signal* s) {
        if (m.failed) return;
        Signal* n = sdb_new_signal(s->name);
        if (!n) {
            m.failed = true;
            return;
        }
        n->flags = static_cast<uint8_t>(s->flags & ~128);
        n->bit = s->bit;
        sdb_list_signal(to, n);
        m.signals[s] = n;
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            auto it = m.pins.find(pin);
            if (it != m.pins.end()) {
                // A bus lists its members' pins without being their signal.
                if (is_bus(n)) sdb_add_unique_ref(n->pins, it->second);
                else sdb_connect_pin(n, it->second);
            } else if (own == OWN_PINS_SKIP && pin && pin->placement && pin->placement->component == from) {
                m.macro_pins[n].push_back(pin->def);
            }
        });
        ring_for_each<Connection>(s->connections, [&](Connection* c) { copy_connection(m, c, n, own == OWN_PINS_COPY); });
    });
    // The pages' connection references, in the original order.
    ring_for_each<Page>(from->pages, [&](Page* pg) {
        auto p = m.pages.find(pg);
        if (p == m.pages.end()) return;
        ring_for_each<ReferenceCell>(pg->connections, [&](ReferenceCell* r) {
            auto it = m.connections.find(static_cast<Connection*>(r->target));
            if (it == m.connections.end()) {
                sdb_report("\nTVK016 Missing duplicate connection.");
                return;
            }
            if (it->second->page != p->second) return;
            sdb_list_page_connection(p->second, it->second);
        });
    });
}

// Draws the placed parts of the component on the current page again.
void redraw_component(Component* c) {
    for (Placement* p : c->placements)
        if (p && p->page && p->page == sdb_state().current_page) sch_draw_part_under_wires(p);
}

Level* level_holding(const Component* c) {
    Level* found = nullptr;
    ring_for_each<Level>(sdb_state().levels, [&](Level* l) {
        if (found) return;
        ring_for_each<Component>(l->components, [&](Component* k) { found = found ? found : (k == c ? l : nullptr); });
    });
    return found;
}

}  // namespace

// ---- Copy ---------------------------------------------------------------------------------

SchMacroResult scmd_copy_macro(Component* c, const std::string& name) {
    if (!c || !c->type || !c->type->level) {
        show("\nNo internal description of that component.");
        return SCH_MACRO_NO_DESCRIPTION;
    }
    if (!scmd_new_type_name_ok(name)) return SCH_MACRO_REFUSED;
    CompType* old = c->type;
    Level* from = old->level;
    CompType* t = copy_type(old, name);
    Level* level = t ? sdb_new_level(static_cast<int>(from->placements.size())) : nullptr;
    if (!level) {
        sdb_free_component_type(t);
        return SCH_MACRO_FAILED;
    }
    SchematicDatabase& db = sdb_state();
    ring_insert_before(t, db.types);
    ring_insert_before(level, db.levels);
    t->level = level;
    level->type = t;
    level->expand = from->expand;
    LevelCopy m;
    copy_level(from, level, OWN_PINS_COPY, t, m);
    if (m.failed) {
        sdb_free_level(level);
        ring_unlink(t);
        sdb_delete_component_type(t);
        return SCH_MACRO_FAILED;
    }
    // The picked component becomes an instance of the copy: its parts and pins take the new
    // type's func parts and pin definitions.
    ReferenceCell* cell = sdb_new_ref_cell(c);
    if (!cell) return SCH_MACRO_FAILED;
    if (c->type_cell && c->type_cell->target == c) {
        ring_unlink(c->type_cell);
        mem_delete(c->type_cell);
    } else {
        ring_for_each<ReferenceCell>(old->instances, [&](ReferenceCell* r) {
            if (r->target == c) {
                ring_unlink(r);
                mem_delete(r);
            }
        });
    }
    if (old->instance_count > 0) --old->instance_count;
    if (from->users > 0) --from->users;
    ring_insert_before(cell, t->instances);
    c->type_cell = cell;
    ++t->instance_count;
    ++level->users;
    c->type = t;
    c->macro_level = level;
    for (size_t i = 0; i < c->placements.size() && i < t->parts.size(); ++i) {
        Placement* p = c->placements[i];
        if (!p) continue;
        p->part = t->parts[i];
        for (PinInstance* pin : p->pins)
            if (pin)
                if (PinDef* d = same_def(old, t, pin->def)) pin->def = d;
    }
    redraw_component(c);
    sch_refresh_macro_pick_list();
    sch_mark_modified();
    return SCH_MACRO_DONE;
}

// ---- Expand -------------------------------------------------------------------------------

namespace {

// What becomes of one signal of the macro in an expansion.
struct SignalPlan {
    Signal* inner;                 // in the macro's level
    Signal* into = nullptr;        // merged into this signal of the level
    std::string name;              // else joins the level under this name
};

// The outer signals (each once) of the instance's pins with those pin definitions.
std::vector<Signal*> outer_signals(const Component* c, const std::vector<const PinDef*>& defs) {
    std::vector<Signal*> out;
    for (const Placement* p : c->placements) {
        if (!p) continue;
        for (const PinInstance* pin : p->pins) {
            if (!pin || !pin->signal) continue;
            bool wanted = false;
            for (const PinDef* d : defs) wanted = wanted || d == pin->def;
            bool seen = false;
            for (Signal* s : out) seen = seen || s == pin->signal;
            if (wanted && !seen) out.push_back(pin->signal);
        }
    }
    return out;
}

// The signal names of a level, each naming the first signal of that name in ring order (as
// sdb_find_signal finds it), and the generated names "_GEC%d_" handed out during one expansion.
// Names only ever become taken while an expansion is planned, so the next free generated name
// is never below the last one given: the count goes on from there instead of from 1.
struct LevelNames {
    std::unordered_map<std::string, Signal*> signals;
    int next_generated = 1;

    explicit LevelNames(Level* level) {
        ring_for_each<Signal>(level->signals, [&](Signal* s) { signals.emplace(s->name, s); });
    }
    Signal* find(const std::string& name) const {
        auto at = signals.find(name);
        return at == signals.end() ? nullptr : at->second;
    }
    // The first generated name free in the level and among the names planned.
    std::string free_generated(const std::unordered_set<std::string>& planned) {
        for (;; ++next_generated) {
            std::string name = "_GEC" + std::to_string(next_generated) + "_";
            if (!signals.count(name) && !planned.count(name)) return name;
        }
    }
};

// Checks a name the expansion generates: valid, and new in the level and among those planned.
bool generated_name_ok(const std::string& name, bool taken, std::unordered_set<std::string>& planned) {
    if (!sdb_check_name(name)) return false;
    if (taken || !planned.insert(name).second) {
        show("\n" + name + " already exists!");
        return false;
    }
    return true;
}

}  // namespace

SchMacroResult scmd_expand_macro(Component*& c) {
    if (!c || !c->type || !c->type->level) {
        show("\nNo internal description of that component");
        return SCH_MACRO_NO_DESCRIPTION;
    }
    Level* level = level_holding(c);
    if (!level) level = sdb_state().current_level;
    Level* macro = c->type->level;
    if (scmd_macro_would_recurse(level, c->type) || scmd_macro_hierarchy_loops(c->type)) {
        sdb_report(("\nTVK041 " + c->type->name + " can't be placed inside its own description.").c_str());
        return SCH_MACRO_REFUSED;
    }
    const std::string& id = c->identity;

    // Every name first: nothing changes when one is refused.
    std::unordered_set<std::string> pages, components, signals;
    bool ok = true;
    ring_for_each<Page>(macro->pages, [&](Page* p) {
        const std::string n = id + ">" + p->name;
        ok = ok && generated_name_ok(n, sdb_find_page(level, n) != nullptr, pages);
    });
    ring_for_each<Component>(macro->components, [&](Component* k) {
        const std::string n = id + ">" + k->identity;
        ok = ok && generated_name_ok(n, sdb_find_component(level, n) != nullptr, components);
    });
    if (!ok) return SCH_MACRO_REFUSED;
    std::vector<SignalPlan> plan;
    std::unordered_map<const Signal*, std::vector<const PinDef*>> own_defs;
    ring_for_each<Signal>(macro->signals, [&](Signal* s) {
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            if (pin && pin->placement && pin->placement->component == macro) own_defs[s].push_back(pin->def);
        });
    });
    const int merge_mode = sch_defaults().merge;
    LevelNames names(level);
    ring_for_each<Signal>(macro->signals, [&](Signal* s) {
        if (!ok) return;
        SignalPlan p{s, nullptr, std::string()};
        auto own = own_defs.find(s);
        std::vector<Signal*> outer = own != own_defs.end() ? outer_signals(c, own->second) : std::vector<Signal*>{};
        if (!outer.empty()) {
            p.into = outer[0];
        } else if (sch_is_generated_name(s->name)) {
            p.name = names.free_generated(signals);
            signals.insert(p.name);
        } else {
            Signal* same = is_bus(s) ? nullptr : names.find(s->name);
            bool join = merge_mode != SCH_MERGE_NO && same && !is_bus(same);
            if (join && merge_mode == SCH_MERGE_QUE) {
                char question[200];
                std::snprintf(question, sizeof question, "More than one signal with identity %s, Shall I merge them?",
                              s->name.c_str());
                join = sch_ask_yes_no(SCH_VIEW_ANSWER, question) == 1;
            }
            if (join) p.into = same;
            else if (merge_mode != SCH_MERGE_NO && !same && !signals.count(s->name) && !is_bus(s)) p.name = s->name;
            else p.name = id + ">" + s->name;
            if (!p.into)
                ok = generated_name_ok(p.name, p.name != s->name && names.find(p.name) != nullptr, signals);
        }
        plan.push_back(p);
    });
    // A close of the window at a merge question answered nothing: the instance stays whole.
    if (!ok || sch_closing()) return SCH_MACRO_REFUSED;

    // The copy, made on a level of its own and then spliced in.
    Level* copy = sdb_new_level(0);
    if (!copy) return SCH_MACRO_FAILED;
    ring_insert_before(copy, sdb_state().levels);
    LevelCopy m;
    copy_level(macro, copy, OWN_PINS_SKIP, nullptr, m);
    if (m.failed) {
        sdb_free_level(copy);
        return SCH_MACRO_FAILED;
    }
    ring_for_each<Page>(copy->pages, [&](Page* p) {
        p->name = id + ">" + p->name;
        p->level = level;
        ring_insert_before(p, level->pages);
    });
    ring_for_each<Component>(copy->components, [&](Component* k) {
        k->identity = id + ">" + k->identity;
        ring_insert_before(k, level->components);
    });
    // Signals merged away name the signal that took them in.
    std::unordered_map<Signal*, Signal*> merged;
    auto resolve = [&](Signal* s) {
        while (s && merged.count(s)) s = merged[s];
        return s;
    };
    auto merge = [&](Signal* into, Signal* from) {
        if (!into || !from || into == from) return;
        Signal* gone = from;
        sdb_merge_signals(into, from, true);
        merged[gone] = into;
    };
    std::vector<Signal*> touched;
    for (SignalPlan& p : plan) {
        Signal* s = m.signals[p.inner];
        if (!s) continue;
        const bool had_macro_pins = m.macro_pins.count(s) != 0;
        sdb_list_signal(level, s);
        // Routes that ended at the macro's own pins have lost their ends.
        if (had_macro_pins) ring_for_each<Connection>(s->connections, [](Connection* k) { sdb_unroute_connection(k); });
        Signal* into = resolve(p.into);
        if (had_macro_pins && into) {
            // Every outer net of the instance's pins on this inner net becomes one.
            std::vector<Signal*> outer = outer_signals(c, m.macro_pins[s]);
            if (!outer.empty()) into = outer[0];
            for (size_t k = 1; k < outer.size(); ++k) merge(into, outer[k]);
        }
        if (into) {
            merge(into, s);
            touched.push_back(into);
        } else {
            s->name = p.name;
            touched.push_back(s);
        }
    }
    sdb_free_level(copy);

    // The instance goes as COMPONENT Erase takes it away, part by part.
    std::vector<Placement*> placed;
    for (Placement* p : c->placements)
        if (p && p->page) placed.push_back(p);
    if (placed.empty()) {
        for (Placement* p : c->placements)
            if (p)
                for (PinInstance* pin : p->pins)
                    if (pin && pin->signal) {
                        Signal* s = pin->signal;
                        scmd_remove_pin_from_signal(level, s, pin);
                    }
        sdb_clear_macro_levels(c);
        sdb_delete_component(c);
    } else {
        for (Placement* p : placed) scmd_erase_placement(p);
    }
    c = nullptr;

    // The signals that changed are routed again: at once on the current page, on the others
    // when they are shown.
    RingNode* list = ring_new();
    std::unordered_set<const Signal*> alive;
    ring_for_each<Signal>(level->signals, [&](Signal* q) { alive.insert(q); });
    for (Signal* s : touched) {
        // Merged away, or gone with the instance's last pin.
        s = resolve(s);
        if (!alive.erase(s)) continue;   // each once
        if (!is_bus(s) && ring_is_empty(s->pins)) {
            // A net that reached only the macro's own pin has nothing left to join.
            sdb_free_signal(s);
            continue;
        }
        ring_for_each<Connection>(s->connections, [](Connection* k) {
            if ((k->flags & SCH_ROUTE_STATE_MASK) == 0) sdb_unroute_connection(k);
        });
        if (ReferenceCell* cell = list ? sdb_new_ref_cell(s) : nullptr) ring_insert_before(cell, list);
    }
    SchematicDatabase& db = sdb_state();
    if (db.current_page && db.current_page->level == level) {
        sch_clear_routing_grid();
        sch_build_routing_grid();
        if (list) sch_update_signal_list(list, true);
    }
    if (list) sdb_free_ref_list(list);
    sch_refresh_macro_pick_list();
    sch_mark_modified();
    return SCH_MACRO_DONE;
}
