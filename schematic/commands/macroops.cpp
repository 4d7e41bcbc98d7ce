// Macro hierarchy operations: new macro types (empty, from the root level, from enclosed
// parts), moving between levels along the inspect path, the expand mode and erasing a type.
// Copy and Expand are in macrocopy.cpp.
#include "schematic/commands/macroops.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "base/text.h"
#include "graphics/gk.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/library/libcodec.h"

namespace {

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

SheetFormat* current_format() {
    Page* page = sdb_state().current_page;
    return page && page->format ? page->format : sch_format_state().current;
}

// Shows a page of the current level afresh: the old segments go and it is set up and drawn.
void redisplay(Page* page) {
    SchematicDatabase& db = sdb_state();
    if (!page || page != db.current_page) return;
    gk_clear_viewport(SCH_VIEW_PAGE);
    sch_erase_page_segments(page, 1);
    db.current_page = nullptr;
    sch_show_page(page);
}

constexpr float kMacroSymbolWidth = 6.0f;

// Lays the pins of a macro's func part out on its box `height` rows high: inputs (negative pin
// numbers) on the left side, outputs on the right, one row apart from the top, each pin two
// columns long. The pins of `first` take the top places of their side in that order; the
// others follow in pin order.
void lay_out_macro_pins(FuncPart* f, float height, const std::vector<const PinDef*>& first) {
    std::vector<PinDef*> order;
    auto take = [&](PinDef* d) {
        if (d && std::find(order.begin(), order.end(), d) == order.end()) order.push_back(d);
    };
    for (const PinDef* d : first)
        for (PinDef* e : f->pins)
            if (e == d) take(e);
    for (PinDef* d : f->pins) take(d);
    int left = 0, right = 0;
    for (PinDef* d : order) {
        const bool input = d->number < 0;
        const float row = height - static_cast<float>(input ? ++left : ++right);
        d->x1 = row;
        d->y1 = input ? 0.0f : kMacroSymbolWidth;
        d->x2 = row;
        d->y2 = input ? -2.0f : kMacroSymbolWidth + 2.0f;
    }
}

// The symbol of a macro's func part: a box six columns wide with its pins laid out by
// lay_out_macro_pins in pin order; the type text below the box and the identity above it.
Symbol* macro_symbol(FuncPart* f, const std::string& name) {
    int inputs = 0, outputs = 0;
    for (PinDef* d : f->pins)
        if (d) ++(d->number < 0 ? inputs : outputs);
    const float width = kMacroSymbolWidth;
    const float height = static_cast<float>(std::max({inputs, outputs, 1}) + 1);
    Symbol* s = sdb_new_symbol(1.0);
    if (!s) return nullptr;
    s->width = -6;   // negative: the height below is saved with the symbol
    s->height = height;
    const float box[] = {0, 0, height, 0, height, width, 0, width, 0, 0};
    if (Polyline* l = sdb_new_polyline(1, 0.0, box, 10)) ring_insert_before(l, s->polylines);
    lay_out_macro_pins(f, height, {});
    const struct {
        float row;
        int carried;
        const char* text;
    } texts[] = {{-1.0f, -1, name.c_str()}, {height + 0.3f, -2, "IC1"}};
    for (const auto& t : texts) {
        Text* x = sdb_new_text(t.row, 0.0, 0.6, 0.45);
        if (!x) continue;
        x->spacing = 0.15f;
        x->carried = static_cast<int16_t>(t.carried);
        x->string = t.text;
        ring_insert_before(x, s->texts);
    }
    return s;
}

// Gives the macro type's func part a new symbol for its pins (an old one is freed).
void give_symbol(CompType* t) {
    FuncPart* f = t->parts.empty() ? nullptr : t->parts[0];
    if (!f) return;
    Symbol* s = macro_symbol(f, t->name);
    if (!s) return;
    sdb_free_symbol(f->symbol);
    f->symbol = s;
}

Component* owner(const PinInstance* pin) { return pin && pin->placement ? sdb_owner_component(pin->placement) : nullptr; }

// A load text that is a number as strtod reads it, with nothing after it ("inf" and "nan"
// included, as they always were); false for anything else.
bool number_of(const std::string& text, double* value) {
    return text_parse_real(text.c_str(), {.finite = false}, value) == TEXT_NUMBER_OK;
}

}  // namespace

// ---- New type names -----------------------------------------------------------------------

bool scmd_new_type_name_ok(const std::string& name) {
    if (name.find(' ') != std::string::npos) {
        show("\nSpace not allowed here.");
        return false;
    }
    if (name == LIB_ROOT_TYPE || name.compare(0, 4, "_GEC") == 0) {
        show("\nSorry, \"" + name + "\" is not a valid name.");
        return false;
    }
    if (!sdb_check_name(name)) return false;
    if (sdb_find_component_type(name)) {
        show("\nAmbiguous type number!");
        return false;
    }
    return true;
}

bool scmd_ask_new_type_name(std::string* name) {
    for (;;) {
        char answer[81];
        if (sch_read_line("\nGive a unique type number for the new component : ", answer, sizeof answer) == 0)
            return false;
        text_upper(answer);
        if (scmd_new_type_name_ok(answer)) {
            *name = answer;
            return true;
        }
    }
}

// ---- Making macro types -------------------------------------------------------------------

CompType* scmd_new_macro_type(const std::string& name) {
    if (!scmd_new_type_name_ok(name)) return nullptr;
    return scmd_create_macro_type(name, current_format());
}

SchMacroResult scmd_macro_from_root_check() {
    SchematicDatabase& db = sdb_state();
    if (!db.root_level || db.current_level != db.root_level) {
        show("\nThis command is only valid at the top level.");
        return SCH_MACRO_NOT_TOP;
    }
    if (ring_is_empty(db.root_level->components)) {
        show("\nCan't make any macro component, this level is empty.");
        return SCH_MACRO_EMPTY;
    }
    return SCH_MACRO_DONE;
}

SchMacroResult scmd_macro_from_root(const std::string& name) {
    SchMacroResult checked = scmd_macro_from_root_check();
    if (checked != SCH_MACRO_DONE) return checked;
    SchematicDatabase& db = sdb_state();
    Level* root = db.root_level;
    if (!scmd_new_type_name_ok(name)) return SCH_MACRO_REFUSED;
    CompType* t = scmd_create_macro_type(name, current_format());
    if (!t) return SCH_MACRO_FAILED;
    // The type's new level becomes the root and the old root its description: the two trade
    // their roles, the macro's own pins going with the description.
    Level* fresh = t->level;
    std::swap(root->placements, fresh->placements);
    for (Placement* p : root->placements)
        if (p) p->component = root;
    root->type = t;
    t->level = root;
    fresh->type = nullptr;
    ring_insert_after(fresh, db.levels);   // the root level is the first of the list
    db.root_level = fresh;
    if (db.root_type) db.root_type->level = fresh;
    give_symbol(t);
    Component* c = nullptr;
    const std::string identity = sch_new_component_identity(fresh, sch_defaults().block_prefix);
    Page* page = ring_first_as<Page>(fresh->pages);
    if (scmd_define_component(fresh, t, identity, &c) == SCH_DEFINE_NEW && page) {
        const int rows = page->format ? page->format->rows : 100;
        const int columns = page->format ? page->format->columns : 100;
        if (sdb_place(c->placements[0], page, rows / 2, columns / 2, 0, 0)) sch_apply_text_visibility(c->placements[0]);
    }
    sdb_inspect_clear();
    scmd_show_level(fresh);
    sch_refresh_macro_pick_list();
    sch_mark_modified();
    return SCH_MACRO_DONE;
}

void scmd_macro_pin_texts(const std::string& name, const std::vector<const PinDef*>& inner, std::string texts[11],
                          int* number_sign) {
    const PinDef* driver = nullptr;
    for (const PinDef* d : inner)
        if (!driver && d->number >= 0) driver = d;
    const PinDef* first = driver ? driver : (inner.empty() ? nullptr : inner[0]);
    for (int k = 0; k < 11; ++k) texts[k] = first ? first->texts[k] : "#";
    *number_sign = driver ? 1 : -1;
    if (!driver) {
        // The loads of the inputs inside add up.
        for (int k = 1; k <= 2; ++k) {
            double sum = 0.0;
            bool numeric = !inner.empty();
            for (const PinDef* d : inner) {
                double v;
                if (d->number < 0 && number_of(d->texts[k], &v)) sum += v;
                else if (d->number < 0) numeric = false;
            }
            char text[40];
            std::snprintf(text, sizeof text, "%g", sum);
            texts[k] = numeric ? text : "#";
        }
    }
    for (const PinDef* d : inner)
        if (!d->texts[3].empty() && d->texts[3][0] == 'C') {
            texts[3] = d->texts[3];
            break;
        }
    texts[0] = name;
    texts[5] = name;
}

namespace {

// A signal of the level seen from the box: the pins of moved components and the others.
struct Split {
    Signal* signal;
    std::vector<PinInstance*> inside, outside;
};

// A member net that no bus of its level lists any more (its bus stayed on the other side of
// the box) becomes a plain net.
void settle_members(Level* level) {
    std::unordered_set<const Signal*> listed;
    ring_for_each<Signal>(level->signals, [&](Signal* b) {
        if ((b->flags & 3) != 1) return;
        ring_for_each<ReferenceCell>(b->pins, [&](ReferenceCell* r) {
            listed.insert(static_cast<PinInstance*>(r->target)->signal);
        });
    });
    ring_for_each<Signal>(level->signals, [&](Signal* s) {
        if ((s->flags & 3) == 2 && !listed.count(s)) s->flags = static_cast<uint8_t>(s->flags & ~3);
    });
}

}  // namespace

SchMacroResult scmd_macro_from_box(Page* page, const std::vector<Placement*>& enclosed, const std::string& name,
                                         const std::string& identity, int row, int column, Component** instance) {
    if (instance) *instance = nullptr;
    if (!page || !page->level) return SCH_MACRO_FAILED;
    Level* level = page->level;
    // A component moves when every placed part of it is enclosed.
    std::unordered_set<const Placement*> boxed(enclosed.begin(), enclosed.end());
    std::vector<Component*> moving;
    std::unordered_set<const Component*> moved;
    for (Placement* p : enclosed) {
        Component* c = p ? sdb_owner_component(p) : nullptr;
        if (!c || moved.count(c)) continue;
        bool all = true;
        for (Placement* q : c->placements) all = all && (!q || !q->page || boxed.count(q));
        if (!all) continue;
        moved.insert(c);
        moving.push_back(c);
    }
    if (moving.empty()) {
        show("\nNo components enclosed.");
        return SCH_MACRO_NOTHING;
    }
    if (!scmd_new_type_name_ok(name) || !sdb_check_name(identity)) return SCH_MACRO_REFUSED;
    if (sdb_find_component(level, identity)) {
        show("\n" + identity + " already exists!");
        return SCH_MACRO_REFUSED;
    }
    std::vector<Split> splits;
    ring_for_each<Signal>(level->signals, [&](Signal* s) {
        Split x{s, {}, {}};
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            (moved.count(owner(pin)) ? x.inside : x.outside).push_back(pin);
        });
        if (!x.inside.empty()) splits.push_back(x);
    });
    for (const Split& x : splits)
        if ((x.signal->flags & 3) == 1 && !x.outside.empty()) {
            // A bus is kept whole: its members' pins lie on both sides of the box.
            show("\nSorry, " + x.signal->name + " is a bus!");
            return SCH_MACRO_REFUSED;
        }

    CompType* t = scmd_create_macro_type(name, page->format);
    if (!t) return SCH_MACRO_FAILED;
    Level* inner = t->level;
    Page* inner_page = ring_first_as<Page>(inner->pages);
    // The macro pins, one per signal crossing the box, named as the signal.
    int inputs = 0, outputs = 0;
    std::vector<PinDef*> defs(splits.size(), nullptr);
    for (size_t i = 0; i < splits.size(); ++i) {
        const Split& x = splits[i];
        if (x.outside.empty()) continue;
        std::vector<const PinDef*> inside;
        for (PinInstance* pin : x.inside)
            if (pin->def) inside.push_back(pin->def);
        std::string texts[11];
        int sign = -1;
        scmd_macro_pin_texts(x.signal->name, inside, texts, &sign);
        const int number = sign < 0 ? -++inputs : ++outputs;
        defs[i] = scmd_add_pin_definition(t, 1, number, x.signal->name);
        if (defs[i])
            for (int k = 0; k < 11; ++k) defs[i]->texts[k] = texts[k];
    }
    give_symbol(t);

    // The components move onto the macro's page where they were.
    for (Component* c : moving) {
        ring_insert_before(c, inner->components);
        sdb_clear_macro_levels(c);
        for (Placement* p : c->placements) {
            if (!p || !p->page) continue;
            sch_clear_segment(p->segment);
            sdb_place(p, inner_page, p->grid_x, p->grid_y, p->orientation, p->flags);
        }
    }
    // The instance in the box's place.
    Component* c = nullptr;
    if (scmd_define_component(level, t, identity, &c) != SCH_DEFINE_NEW) return SCH_MACRO_FAILED;
    if (sdb_place(c->placements[0], page, row, column, 0, 0)) sch_apply_text_visibility(c->placements[0]);
    auto pin_for = [](Placement* p, const PinDef* d) -> PinInstance* {
        for (PinInstance* pin : p ? p->pins : std::vector<PinInstance*>{})
            if (pin && pin->def == d) return pin;
        return nullptr;
    };
    const int rows = inner_page && inner_page->format ? inner_page->format->rows : 100;
    const int columns = inner_page && inner_page->format ? inner_page->format->columns : 100;
    const int step = std::max(2, std::min(10, (rows - 10) / std::max(1, std::max(inputs, outputs))));
    int left = 0, right = 0;
    for (size_t i = 0; i < splits.size(); ++i) {
        Split& x = splits[i];
        Signal* s = x.signal;
        if (x.outside.empty()) {
            // Wholly inside: the signal moves, its connections with it onto the macro's page.
            sdb_list_signal(inner, s);
            ring_for_each<Connection>(s->connections, [&](Connection* k) {
                if (k->page != page) {
                    sdb_free_connection(k);
                    return;
                }
                sdb_remove_page_connection_ref(page, s);
                sdb_unroute_connection(k);
                k->page = inner_page;
                sdb_list_page_connection(inner_page, k);
            });
            continue;
        }
        // Crossing: the inner pins form a net of the same name inside, with the macro's own pin
        // and a generated connector; the instance's pin takes their place outside.
        Signal* n = sdb_new_signal(s->name);
        if (!n) continue;
        n->flags = static_cast<uint8_t>(s->flags & ~128);
        sdb_list_signal(inner, n);
        for (PinInstance* pin : x.inside) {
            sdb_unroute_at_pin(s, pin);
            sdb_remove_pin_from_signal(s, pin);
            sdb_connect_pin(n, pin);
        }
        if (Connection* k = sdb_signal_connection_on_page(s, page, 0)) sdb_unroute_connection(k);
        sdb_drop_empty_connections(s);
        if (PinInstance* own = pin_for(inner->placements[0], defs[i])) sdb_connect_pin(n, own);
        if (PinInstance* outer = pin_for(c->placements[0], defs[i])) sdb_connect_pin(s, outer);
        std::string connector = s->name;
        if (sdb_find_component(inner, connector) || sch_is_generated_name(connector))
            connector = sch_new_component_identity(inner, "P");
        Component* k = nullptr;
        SchDefineResult r = scmd_define_connector(inner, "_GEC", connector, s->name, &k);
        if ((r == SCH_DEFINE_NEW || r == SCH_DEFINE_EXISTING) && k) {
            Placement* q = k->placements.back();
            const bool input = defs[i] && defs[i]->number < 0;
            const int at = 5 + step * (input ? left++ : right++);
            sdb_place(q, inner_page, std::min(at, rows - 2), input ? 4 : columns - 4, 0, 0);
            if (!q->pins.empty() && q->pins[0]) sdb_connect_pin(n, q->pins[0]);
        }
    }
    settle_members(level);
    settle_members(inner);
    // Inside, every net is made again when the macro's page is shown.
    ring_for_each<Signal>(inner->signals, [&](Signal* s) {
        if ((s->flags & 3) == 2) return;
        sdb_signal_connection_on_page(s, inner_page, 0x10 | SCH_ROUTE_UNROUTED);
    });
    redisplay(page);
    sch_refresh_macro_pick_list();
    sch_mark_modified();
    if (instance) *instance = c;
    return SCH_MACRO_DONE;
}

bool scmd_arrange_macro_pins(Component* instance, const std::vector<const PinDef*>& first) {
    CompType* t = instance ? instance->type : nullptr;
    FuncPart* f = t && !t->parts.empty() ? t->parts[0] : nullptr;
    if (!f || !f->symbol || !t->level) return false;
    lay_out_macro_pins(f, f->symbol->height, first);
    // Placed again where it stands, the instance takes its routes to the new pin ends.
    for (Placement* p : instance->placements)
        if (p && p->page) scmd_move_part(p, p->page, p->grid_x, p->grid_y);
    t->own |= 1;
    sch_mark_modified();
    return true;
}

// ---- Moving between levels ----------------------------------------------------------------

void scmd_show_level(Level* level) {
    SchematicDatabase& db = sdb_state();
    if (!level || level == db.current_level) return;
    gk_clear_viewport(SCH_VIEW_PAGE);
    if (db.current_page) sch_erase_page_segments(db.current_page, 1);
    db.current_level = level;
    db.current_page = nullptr;
    Page* page = ring_first_as<Page>(level->pages);
    if (!page) page = scmd_add_page(level, "1", current_format());
    if (page) sch_show_page(page);
    sch_hide_highlight();
}

namespace {

SchMacroResult no_description(const std::string& name) {
    show("\nThere is no internal description of " + name);
    return SCH_MACRO_NO_DESCRIPTION;
}

}  // namespace

SchMacroResult scmd_inspect_part(Placement* p) {
    Component* c = sdb_owner_component(p);
    if (!c || !c->type) return SCH_MACRO_FAILED;
    if (!c->type->level) return no_description(c->type->name);
    if (!sdb_inspect_push(p, c->type->level)) return SCH_MACRO_FAILED;
    scmd_show_level(c->type->level);
    return SCH_MACRO_DONE;
}

SchMacroResult scmd_inspect_type(const std::string& name) {
    SchematicDatabase& db = sdb_state();
    Level* target = nullptr;
    if (name == LIB_ROOT_TYPE) {
        target = db.root_level;
    } else {
        CompType* t = sdb_find_component_type(name);
        if (!t) {
            show("\n" + name + " not in library!");
            return SCH_MACRO_REFUSED;
        }
        if (!t->level) return no_description(name);
        target = t->level;
    }
    sdb_inspect_clear();
    scmd_show_level(target);
    return SCH_MACRO_DONE;
}

SchMacroResult scmd_level_up() {
    SchematicDatabase& db = sdb_state();
    Level* current = db.current_level;
    if (!current || current == db.root_level) {
        show("You ARE at the top level, can't go any higher.");
        return SCH_MACRO_AT_TOP;
    }
    Level* target = nullptr;
    while (!target && sdb_inspect_last()) {
        Placement* p = sdb_inspect_pop();
        if (p && p->page && p->page->level && p->page->level != current) target = p->page->level;
    }
    if (!target && current->type)
        ring_for_each<Level>(db.levels, [&](Level* l) {
            if (target || l == current) return;
            ring_for_each<Component>(l->components, [&](Component* c) {
                if (!target && c->type == current->type) target = l;
            });
        });
    scmd_show_level(target ? target : db.root_level);
    return SCH_MACRO_DONE;
}

SchMacroResult scmd_level_top() {
    SchematicDatabase& db = sdb_state();
    if (db.current_level == db.root_level) {
        show("You ARE at the top level, can't go any higher.");
        return SCH_MACRO_AT_TOP;
    }
    sdb_inspect_clear();
    scmd_show_level(db.root_level);
    return SCH_MACRO_DONE;
}

SchMacroResult scmd_set_expand_mode(CompType* t, int mode) {
    if (!t || !t->level) return no_description(t ? t->name : std::string());
    static const char* const messages[] = {"\nThe standard expand rules will be applied for %s.",
                                           "\n%s will be expanded before simulating.",
                                           "\n%s will NOT be expanded before simulating."};
    if (mode < 0 || mode > 2) return SCH_MACRO_REFUSED;
    t->level->expand = static_cast<uint8_t>(mode);
    char text[200];
    std::snprintf(text, sizeof text, messages[mode], t->name.c_str());
    show(text);
    sch_mark_modified();
    return SCH_MACRO_DONE;
}

SchMacroResult scmd_erase_macro(CompType*& t) {
    if (!t) return SCH_MACRO_FAILED;
    SchematicDatabase& db = sdb_state();
    if (t->level && t->level == db.current_level) {
        show("\nYou are INSPECTing " + t->name + ", can't delete it");
        return SCH_MACRO_INSPECTED;
    }
    if (t->instance_count > 0) {
        std::string user = LIB_ROOT_TYPE;
        bool found = false;
        ring_for_each<Level>(db.levels, [&](Level* l) {
            ring_for_each<Component>(l->components, [&](Component* c) {
                if (found || c->type != t) return;
                found = true;
                user = l->type ? l->type->name : std::string(LIB_ROOT_TYPE);
            });
        });
        show("\n" + t->name + " is used (" + user + "), can't delete it!");
        return SCH_MACRO_USED;
    }
    if (Level* l = t->level) {
        sdb_inspect_drop_level(l);
        ring_unlink(l);
        sdb_free_level(l);
    }
    ring_unlink(t);
    sdb_delete_component_type(t);
    sch_mark_modified();
    return SCH_MACRO_DONE;
}
