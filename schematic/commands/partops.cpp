// Component operations: placing, erasing, moving, mirroring, rotating, renaming,
// reallocating and redefining parts, and the routes and signals at their pins.
#include "schematic/commands/partops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/mem.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/signalroute.h"
#include "schematic/library/libcodec.h"

namespace {

// The two low flag bits hold the kind tested here: value 1 for is_bus and value 2 for is_member. A
// null signal is neither.
bool is_bus(const Signal* s) { return s && (s->flags & 3) == 1; }
bool is_member(const Signal* s) { return s && (s->flags & 3) == 2; }
// A route state of 3 or more counts as manual. Move and Mirror keep such connections and stretch
// them, and unroute every other one.
int route_state(const Connection* c) { return c->flags & SCH_ROUTE_STATE_MASK; }
bool manually_routed(const Connection* c) { return route_state(c) >= 3; }

// The walk never stops early. The result is true when any reference cell in the ring targets the
// pin.
bool lists_pin(const Signal* s, const PinInstance* pin) {
    bool found = false;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) { found = found || r->target == pin; });
    return found;
}

// Falls back to the current level when the placement, its page or the page's level is missing, so
// an unplaced part resolves against the level being edited.
Level* level_of(const Placement* p) {
    if (p && p->page && p->page->level) return p->page->level;
    return sdb_state().current_level;
}

// Adds a signal to a scratch list once.
void list_signal(std::vector<Signal*>& list, Signal* s) {
    // A null signal is ignored. Entries keep the order they were first added in, which is the
    // order as_ring hands them to the route update.
    if (s && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

// The listed signals as a reference ring for the route updates (null without memory).
RingNode* as_ring(const std::vector<Signal*>& list) {
    // Each listed signal goes in through sdb_add_unique_ref. An empty list still gives a ring with
    // no entries.
    RingNode* ring = ring_new();
    if (!ring) return nullptr;
    for (Signal* s : list) sdb_add_unique_ref(ring, s);
    return ring;
}

// A null or unplaced placement is never on the current page.
bool on_current_page(const Placement* p) { return p && p->page && p->page == sdb_state().current_page; }

void redraw_part(Placement* p) {
    // Parts on other pages are not drawn; they are drawn when their page is shown.
    if (on_current_page(p)) sch_draw_part_under_wires(p);
}

// Takes a part off its page: its segment goes, the page forgets it.
void unplace(Placement* p) {
    // The grid position, orientation and flags are passed back unchanged, so the part can later be
    // placed again where it stood.
    sch_clear_segment(p->segment);
    sdb_place(p, nullptr, p->grid_x, p->grid_y, p->orientation, p->flags);
}

void rebuild_grid_and_update(const std::vector<Signal*>& signals) {
    // The grid is refreshed before the signals are updated. If the ring cannot be allocated, only
    // the grid refresh happens.
    sch_refresh_routing_grid();
    RingNode* ring = as_ring(signals);
    if (ring) sch_update_signal_list(ring, true);
}

// False for a pin whose definition gives no symbolic name (its sixth PIN text empty or "#"):
// Move leaves the connection at such a pin as it is on the pin's page.
bool has_symbolic_name(const PinInstance* pin) {
    // A pin with no definition counts as named, so Move takes its connection along.
    return !pin->def || (!pin->def->texts[5].empty() && pin->def->texts[5] != "#");
}

// The pin of a placement with that name (first PIN text), or null.
PinInstance* pin_named(Placement* p, const std::string& name) {
    // A null placement or an empty name gives null. With several pins of that name, the first in
    // pin order wins.
    if (!p || name.empty()) return nullptr;
    for (PinInstance* pin : p->pins)
        if (pin && pin->def && pin->def->texts[0] == name) return pin;
    return nullptr;
}

}  // namespace

// ---- Orientation and scale -------------------------------------------------------------

int scmd_rotated_orientation(int code, int a, int n) {
    // Assumes the current angle a lies in 0..359, and every case returns a value in that range.
    // For example, code 217 snaps down to a multiple of 90 and adds 90: a=135 gives 90+90=180, and
    // a=270 gives 360%360=0.
    switch (code) {
    case 217: return ((a - a % 90) + 90) % 360;
    // Steps back to the previous multiple of 90, a full 90 when already on one: a=135 gives r=45
    // and 90; a=90 gives r=90 and 0; a=0 gives -90, which wraps to 270.
    case 218: {
        int r = a % 90;
        if (r == 0) r = 90;
        int b = a - r;
        return b < 0 ? b + 360 : b;
    }
    // Adds the increment n with one wrap: a=10 and n=-30 give -20, then 340. One +360 is enough
    // only because n is kept within -359..359.
    case 219: {
        int b = a + n;
        if (b < 0) b += 360;
        return b % 360;
    }
    // Turns by one degree, with 359 wrapping to 0.
    case 220: return (a + 1) % 360;
    // Turns back by one degree, with 0 wrapping to 359.
    case 221: return a - 1 < 0 ? a - 1 + 360 : a - 1;
    // Any other code leaves the angle as it is.
    default: return a;
    }
}

// This bound keeps a+n above -360, so the single +360 wrap in scmd_rotated_orientation always ends
// non-negative.
bool scmd_rotation_increment_ok(int n) { return n > -360 && n < 360; }

// Zero and negative scales are refused; 10.0 itself is allowed.
bool scmd_scale_ok(double s) { return s > 0.0 && s <= 10.0; }

// ---- Routes at pins --------------------------------------------------------------------

namespace {

// The pin's net, or the bus that lists it for a member; null when there is none.
Signal* page_signal(Level* level, PinInstance* pin) {
    // A plain net or a bus is returned as it is. A member net is resolved to the first bus of the
    // level whose pin list holds this very pin.
    if (!pin || !pin->signal) return nullptr;
    if (!is_member(pin->signal)) return pin->signal;
    if (level)
        for (Signal* s : sdb_level_buses(level))
            if (lists_pin(s, pin)) return s;
    return nullptr;
}

}  // namespace

Signal* scmd_pin_page_signal(Level* level, PinInstance* pin) {
    Signal* s = page_signal(level, pin);
    // Reports only when the pin has a signal but no bus lists it. A pin without a signal gives
    // null silently.
    if (!s && pin && pin->signal) sch_report("TVK036 Missing bus connection.");
    return s;
}

// Cuts the pin's leg out of its signal's connection on the given page. If the connection has fewer
// than two wire legs, the whole connection is unrouted instead.
void scmd_detach_pin_route(PinInstance* pin, Page* page) {
    if (!pin || !page) return;
    Signal* s = scmd_pin_page_signal(page->level, pin);
    Connection* c = s ? sdb_signal_connection_on_page(s, page, 0) : nullptr;
    if (!c) return;
    RouteLeg* at = nullptr;
    int wires = 0;
    // Wire legs (low nibble of the leg byte equal to 1) are counted over every leg. The early
    // return only stops the search for the pin's leg once it is found.
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        if ((leg->byte & 15) == 1) ++wires;
        if (at) return;
        auto* first = ring_first_as<RoutePoint>(leg->points);
        auto* last = ring_last_as<RoutePoint>(leg->points);
        // The first leg that starts or ends at the pin is taken; a pin in the middle of a leg is
        // not matched.
        if ((first && first->pin == pin) || (last && last->pin == pin)) at = leg;
    });
    if (!at) return;
    // With one wire leg or none, trimming is not attempted and the connection's route is dropped
    // as a whole.
    if (wires < 2) {
        sdb_unroute_connection(c);
        return;
    }
    auto* first = ring_first_as<RoutePoint>(at->points);
    // The free end is the leg's other end. Its coordinates are copied before the leg is freed,
    // because the point goes with the leg.
    RoutePoint* free_end = first->pin == pin ? ring_last_as<RoutePoint>(at->points) : first;
    const double fx = free_end->x, fy = free_end->y;
    // The change is noted while the leg still belongs to the connection.
    sdb_note_change(SDB_CONNECTION_CHANGED, c);
    sdb_free_route_leg(at);
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            // Any point still naming the pin on another leg loses that reference, so no route
            // point refers to the detached pin.
            if (p->pin == pin) p->pin = nullptr;
        });
        // A junction the removed leg made on this leg goes when the leg runs straight through.
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            auto* prev = static_cast<RoutePoint*>(ring_prev(p));
            auto* next = static_cast<RoutePoint*>(ring_next(p));
            // End points and points without neighbours are never removed, so each leg keeps its
            // two ends.
            if (p == ring_first(leg->points) || p == ring_last(leg->points) || !prev || !next) return;
            // Only a point that coincides with the removed leg's free end is a candidate, for
            // example a tee where the leg joined.
            if (sch_point_distance_squared(p->x, p->y, fx, fy, SCH_ROUTE_TOLERANCE) >= SCH_COINCIDE) return;
            // Straight means the neighbours line up with the point horizontally or vertically.
            // Then the point is a mere bend-free joint and can go; a point at a pin stays.
            bool straight = (prev->x == p->x && p->x == next->x) || (prev->y == p->y && p->y == next->y);
            if (straight && !p->pin) {
                ring_unlink(p);
                mem_delete(p);
            }
        });
    });
}

// The pin also leaves every bus of the level, so no bus keeps listing it. A signal left with no
// pins is freed here.
void scmd_remove_pin_from_signal(Level* level, Signal*& s, PinInstance* pin) {
    if (!s || !pin) return;
    // A route of the signal still ending at the pin (one the detach did not reach, as on a
    // member net that no bus lists the pin for) goes with it.
    sdb_unroute_at_pin(s, pin);
    sdb_remove_pin_from_signal(s, pin);
    if (level)
        for (Signal* b : sdb_level_buses(level)) sdb_remove_pin_from_signal(b, pin);
    // The pin's own signal pointer is cleared only while it still points at this signal.
    if (pin->signal == s) pin->signal = nullptr;
    // When exactly one pin remains and its placement's component equals the level, that pin is
    // removed too, which lets the signal empty and be freed below.
    if (ring_count(s->pins) == 1) {
        auto* last = static_cast<PinInstance*>(ring_first_as<ReferenceCell>(s->pins)->target);
        if (last && last->placement && level && last->placement->component == level) sdb_remove_pin_from_signal(s, last);
    }
    if (!ring_is_empty(s->pins)) return;
    // The highlighted-connections count is lowered for a signal with bit 128 set, but never below
    // zero.
    if ((s->flags & 128) && sch_group_state().highlighted_connections > 0) --sch_group_state().highlighted_connections;
    sdb_free_signal(s);
}

// Returns one record for each route point that sits at one of the part's pins, on the connections
// of the part's own page. An unplaced or null part gives an empty list.
std::vector<SchAttachedRoute> scmd_attach_routes(Placement* p, bool only_manual) {
    std::vector<SchAttachedRoute> out;
    if (!p || !p->page) return out;
    for (PinInstance* pin : p->pins) {
        if (!pin || !pin->signal) continue;
        // The commands that collect these have resolved the pins already (and reported a
        // member that no bus lists); they are not reported again.
        Signal* s = page_signal(p->page->level, pin);
        Connection* c = s ? sdb_signal_connection_on_page(s, p->page, 0) : nullptr;
        // With only_manual set, connections in an automatic route state are left out.
        if (!c || (only_manual && !manually_routed(c))) continue;
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
                if (q->pin == pin) out.push_back(SchAttachedRoute{q, pin, c, p});
            });
        });
    }
    return out;
}

// Moves each recorded point to where its pin now lies. Each connection touched is noted and drawn
// once, and the list is emptied at the end.
void scmd_stretch_attached_routes(std::vector<SchAttachedRoute>& routes) {
    std::vector<Connection*> touched;
    for (SchAttachedRoute& a : routes) {
        double row, column;
        // A record whose pin position cannot be computed is skipped, and its connection is then
        // not marked as changed.
        if (!sch_pin_position(&row, &column, a.pin, a.placement->grid_x, a.placement->grid_y)) continue;
        // The shift of the point is kept so a bus branch can follow it. For example, a point at
        // (10,4) whose pin is now at (12,4) gives dr=2 and dc=0.
        const double dr = row - a.point->x, dc = column - a.point->y;
        a.point->x = static_cast<float>(row);
        a.point->y = static_cast<float>(column);
        if (RouteLeg* leg = sdb_find_route_leg(a.connection, a.point)) {
            // On a bus the leg's last point moves by the same shift, so the branch keeps its
            // shape. On a net the leg's low nibble is set to 3 and the other bits are kept.
            if (is_bus(a.connection->signal)) {
                auto* last = ring_last_as<RoutePoint>(leg->points);
                if (last && last != a.point) {
                    last->x = static_cast<float>(last->x + dr);
                    last->y = static_cast<float>(last->y + dc);
                }
            } else {
                leg->byte = static_cast<uint8_t>((leg->byte & ~15) | 3);
            }
        }
        if (std::find(touched.begin(), touched.end(), a.connection) == touched.end()) touched.push_back(a.connection);
    }
    for (Connection* c : touched) {
        sdb_note_change(SDB_CONNECTION_CHANGED, c);
        // Only connections on the shown page are drawn; the others are just noted as changed.
        if (c->page == sdb_state().current_page) sch_draw_connection(c);
    }
    routes.clear();
}

// ---- Components ------------------------------------------------------------------------

bool scmd_is_connector(const Component* c) { return c && c->type && c->type->name.rfind("_GEC", 0) == 0; }

// Gives the first placement that is not on any page. A null component, or one whose placements are
// all placed, gives null.
Placement* scmd_first_unplaced(Component* c) {
    if (!c) return nullptr;
    for (Placement* p : c->placements)
        if (p && !p->page) return p;
    return nullptr;
}

// Searches depth first from the type's own level down through the levels of every component type
// below it. It is true when the target level is met, that is, when placing the type there would
// put the level inside itself.
bool scmd_macro_would_recurse(const Level* level, const CompType* type) {
    if (!level || !type || !type->level) return false;
    std::vector<const Level*> todo{type->level};
    std::unordered_set<const Level*> seen;
    while (!todo.empty()) {
        const Level* l = todo.back();
        todo.pop_back();
        if (l == level) return true;
        // seen stops shared or looping sub-levels from being expanded twice, so the search ends
        // even on a looping hierarchy.
        if (!seen.insert(l).second) continue;
        ring_for_each<Component>(l->components, [&](Component* c) {
            if (c->type && c->type->level) todo.push_back(c->type->level);
        });
    }
    return false;
}

namespace {

// Depth-first walk down from a level; true when it meets a level of its own path again.
bool loops_below(const Level* l, std::unordered_set<const Level*>& path, std::unordered_set<const Level*>& done) {
    // path holds the levels of the current descent, and meeting one of them again is a loop. done
    // holds levels already explored without a loop, which answer false at once.
    if (path.count(l)) return true;
    if (done.count(l)) return false;
    path.insert(l);
    bool loop = false;
    ring_for_each<Component>(l->components, [&](Component* c) {
        // After the first loop is found, the remaining components are passed over.
        if (!loop && c->type && c->type->level) loop = loops_below(c->type->level, path, done);
    });
    // The level leaves the path once its subtree is finished, so a sibling that reaches it again
    // is not mistaken for a loop.
    path.erase(l);
    done.insert(l);
    return loop;
}

}  // namespace

// A type without its own level cannot loop. Otherwise the answer is true only for a cycle
// reachable from that level.
bool scmd_macro_hierarchy_loops(const CompType* type) {
    if (!type || !type->level) return false;
    std::unordered_set<const Level*> path, done;
    return loops_below(type->level, path, done);
}

// The checks run in this order: recursion, then an existing component of that identity (skipped
// for SCH_DEFINE_KNOWN_NEW), then creation. *out is set only for EXISTING and NEW.
SchDefineResult scmd_define_component(Level* level, CompType* type, const std::string& identity, Component** out,
                                      SchDefineLookup lookup) {
    *out = nullptr;
    // The message is cut at 200 bytes by snprintf when the name is long.
    char message[200];
    if (scmd_macro_would_recurse(level, type)) {
        std::snprintf(message, sizeof message, "\nTVK041 %s can't be placed inside its own description.",
                      type->name.c_str());
        sdb_report(message);
        return SCH_DEFINE_RECURSIVE;
    }
    // An existing component of the same type that still has an unplaced part is handed back as
    // EXISTING, and the drawing is not marked modified.
    if (Component* c = lookup == SCH_DEFINE_KNOWN_NEW ? nullptr : sdb_find_component(level, identity)) {
        if (c->type != type) {
            std::snprintf(message, sizeof message, "\n%s already exists, but is a different type.", identity.c_str());
            sch_show_prompt(message);
            return SCH_DEFINE_OTHER_TYPE;
        }
        if (!scmd_first_unplaced(c)) {
            std::snprintf(message, sizeof message, "\nAll func. parts used in %s", identity.c_str());
            sch_show_prompt(message);
            return SCH_DEFINE_ALL_USED;
        }
        *out = c;
        return SCH_DEFINE_EXISTING;
    }
    Component* c = sdb_add_component(level, type, identity);
    if (!c) return SCH_DEFINE_FAILED;
    // A newly made component with no unplaced placement is dropped again, along with its type if
    // that type is now unused, not the root type and not a macro.
    if (!scmd_first_unplaced(c)) {
        std::snprintf(message, sizeof message, "\nSomething wrong with PIN parameters for %s", type->name.c_str());
        sch_show_prompt(message);
        scmd_drop_defined_component(c);
        return SCH_DEFINE_NO_PARTS;
    }
    *out = c;
    // Only a newly created component marks the drawing modified here.
    sch_mark_modified();
    return SCH_DEFINE_NEW;
}

// Takes the smallest n such that no type name starts with prefix+n+"_". For example, with prefix P
// and a type P1_X present, the head P2_ is free and P2_ plus the identity is returned.
std::string scmd_connector_type_name(const std::string& prefix, const std::string& identity) {
    for (int n = 1;; ++n) {
        const std::string head = prefix + std::to_string(n) + "_";
        bool taken = false;
        ring_for_each<CompType>(sdb_state().types, [&](CompType* t) {
            taken = taken || t->name.compare(0, head.size(), head) == 0;
        });
        if (!taken) return head + identity;
    }
}

namespace {

// Searches every func part of the component's type for a pin definition whose first PIN text
// equals the name.
bool connector_has_pin(const Component* c, const std::string& name) {
    if (!c || !c->type) return false;
    for (const FuncPart* f : c->type->parts)
        if (f)
            for (const PinDef* d : f->pins)
                if (d && d->texts[0] == name) return true;
    return false;
}

// A connector's func part: one input pin, numbered one below the type's lowest pin number so
// that numbers never repeat, on a symbol 8.0 high carrying the four standard texts.
FuncPart* new_connector_part(const CompType* type, int number, const std::string& pin_identity) {
    // Starting from 0 keeps the new number at -1 or below. For example, existing pin numbers 3 and
    // -1 give lowest -1 and a new pin number of -2.
    int lowest = 0;
    if (type)
        for (const FuncPart* f : type->parts)
            if (f)
                for (const PinDef* d : f->pins)
                    if (d) lowest = std::min<int>(lowest, d->number);
    FuncPart* f = sdb_new_func_part(number, 1, 0);
    if (!f) return nullptr;
    PinDef* d = sdb_new_pin_def(lowest - 1, 0);
    // The symbol is made only when the pin definition was. If either fails, whatever was made is
    // freed and null is returned.
    Symbol* s = d ? sdb_new_symbol(1.0) : nullptr;
    if (!s) {
        sdb_free_pin_def(d);
        mem_delete(f);
        return nullptr;
    }
    d->texts[0] = pin_identity;
    // The pin line runs from (0,4) to (-2,4), at half the 8.0 height and two units outside the
    // symbol's edge.
    d->x1 = 0.0f;
    d->y1 = 4.0f;
    d->x2 = -2.0f;
    d->y2 = 4.0f;
    f->pins[0] = d;
    s->width = -2;   // negative: the height below is saved with the symbol
    s->height = 8.0f;
    const char* preset[4] = {"<none>", "IC1", "<none>", "<none>"};
    for (int k = 0; k < 4; ++k) {
        // The four texts sit at y 6.5, 4.5, 2.5 and 0.5. Each carries an index from -1 to -4, and
        // only the second is preset to IC1.
        Text* t = sdb_new_text(0.5, 6.5 - 2.0 * k, 1.0, 0.8);
        if (!t) continue;
        t->carried = static_cast<int16_t>(-1 - k);
        t->string = preset[k];
        ring_insert_before(t, s->texts);
    }
    f->symbol = s;
    return f;
}

// Frees the pins, the symbol and the part, then nulls the caller's pointer. A null part is
// ignored.
void free_connector_part(FuncPart*& f) {
    if (!f) return;
    for (PinDef*& d : f->pins) sdb_free_pin_def(d);
    sdb_free_symbol(f->symbol);
    mem_delete(f);
    f = nullptr;
}

}  // namespace

// Gives the smallest positive number whose decimal string is not yet a pin name of the connector.
// For example, pins 1, 2 and 4 give 3; a null component gives 1.
int scmd_connector_pin_proposal(const Component* c) {
    int n = 1;
    while (connector_has_pin(c, std::to_string(n))) ++n;
    return n;
}

SchDefineResult scmd_define_connector(Level* level, const std::string& prefix, const std::string& identity,
                                      const std::string& pin_identity, Component** out) {
    *out = nullptr;
    // Both names must pass sdb_check_name, and the pin identity may not be empty.
    if (!sdb_check_name(identity) || !sdb_check_name(pin_identity) || pin_identity.empty()) return SCH_DEFINE_FAILED;
    // An existing connector gets one more func part holding the new pin, a placement for it, and a
    // type renamed to a fresh prefix+n+"_"+identity name.
    if (Component* c = sdb_find_component(level, identity)) {
        if (!scmd_is_connector(c)) {
            char message[200];
            std::snprintf(message, sizeof message, "\n%s already exists, but is a different type.", identity.c_str());
            sch_show_prompt(message);
            return SCH_DEFINE_OTHER_TYPE;
        }
        // A pin name the connector already has is refused.
        if (connector_has_pin(c, pin_identity)) return SCH_DEFINE_FAILED;
        CompType* t = c->type;
        const std::string name = scmd_connector_type_name(prefix, identity);
        if (!sdb_check_name(name)) return SCH_DEFINE_FAILED;
        // The new part's number is one more than the current number of parts.
        FuncPart* f = new_connector_part(t, static_cast<int>(t->parts.size()) + 1, pin_identity);
        Placement* p = f ? sdb_new_placement(c, f, 1) : nullptr;
        PinInstance* pin = p ? sdb_new_pin_instance(p, f->pins[0]) : nullptr;
        // All allocations come before anything is attached. On failure the type and the component
        // are left unchanged.
        if (!pin) {
            if (p) mem_delete(p);
            free_connector_part(f);
            return SCH_DEFINE_FAILED;
        }
        p->pins[0] = pin;
        t->parts.push_back(f);
        c->placements.push_back(p);
        // The renamed type is marked with own bit 1 and the macro pick list is refreshed so it
        // shows the new name.
        t->name = name;
        t->own |= 1;
        sch_refresh_macro_pick_list();
        *out = c;
        sch_mark_modified();
        return SCH_DEFINE_EXISTING;
    }
    // A new connector type is named with an empty identity, for example P3_, and holds one func
    // part.
    const std::string name = scmd_connector_type_name(prefix, "");
    CompType* t = sdb_new_component_type(name, 1);
    if (!t) return SCH_DEFINE_FAILED;
    t->parts[0] = new_connector_part(t, 1, pin_identity);
    if (!t->parts[0]) {
        sdb_free_component_type(t);
        return SCH_DEFINE_FAILED;
    }
    t->library_name = "EDGE";
    t->own |= 1;
    // Every key of the type is set to "#".
    for (std::string& k : t->keys) k = "#";
    // The type is linked into the global type ring before the component is added. If adding fails,
    // it is unlinked and deleted again.
    ring_insert_before(t, sdb_state().types);
    Component* c = sdb_add_component(level, t, identity);
    if (!c) {
        ring_unlink(t);
        sdb_delete_component_type(t);
        return SCH_DEFINE_FAILED;
    }
    sch_refresh_macro_pick_list();
    *out = c;
    sch_mark_modified();
    return SCH_DEFINE_NEW;
}

// Deletes the component, then its type as well when no instances remain, the type is not the root
// type and it has no level of its own.
void scmd_drop_defined_component(Component*& c) {
    if (!c) return;
    CompType* t = c->type;
    sdb_delete_component(c);
    if (t && t->instance_count == 0 && t != sdb_state().root_type && !t->level) {
        ring_unlink(t);
        sdb_delete_component_type(t);
    }
}

bool scmd_place_part(Placement* p, Page* page, int row, int column) {
    if (!p || !page) return false;
    // If sdb_place fails, nothing is drawn or marked.
    if (!sdb_place(p, page, row, column, p->orientation, p->flags)) return false;
    sch_apply_text_visibility(p);
    // Drawing and grid marking happen only for the shown page.
    if (page == sdb_state().current_page) {
        sch_draw_part(p, 1);
        sch_mark_part_in_grid(p, p->grid_x, p->grid_y, 1);
    }
    sch_mark_modified();
    return true;
}

// Builds the report first, while the component and part still exist, for example "U1, part 2
// removed" for a multi-part type and "R3 removed" for a single part. It then takes each pin off
// its signals, clears the part from the page, and frees signals that were left empty.
std::string scmd_erase_placement(Placement* p) {
    if (!p) return std::string();
    Component* c = sdb_owner_component(p);
    Page* page = p->page;
    Level* level = level_of(p);
    std::string message = "\n" + (c ? c->identity : std::string());
    if (c && c->type && c->type->parts.size() > 1 && p->part) message += ", part " + std::to_string(p->part->number);
    message += " removed";
    std::vector<Signal*> listed;
    for (PinInstance* pin : p->pins) {
        if (!pin || !pin->signal) continue;
        Signal* s = scmd_pin_page_signal(level, pin);
        // The route is detached only when the pin resolves to a page signal. A member net no bus
        // lists keeps its route here, and scmd_remove_pin_from_signal unroutes it.
        if (s && page) scmd_detach_pin_route(pin, page);
        Signal* net = pin->signal;
        Signal* const before = net;
        // plain means the pin's page signal is its own net, that is, not a member resolved to a
        // bus.
        const bool plain = s == net;
        scmd_remove_pin_from_signal(level, net, pin);
        // A net that went with its last pin is not listed, nor kept listed from an earlier
        // pin of the same part; a bus keeps its other members.
        if (!net) listed.erase(std::remove(listed.begin(), listed.end(), before), listed.end());
        if (plain && net) list_signal(listed, net);
        if (!plain && s) list_signal(listed, s);
        // A member net that no bus lists the pin for lost its own route at the pin, and with it
        // the drawing of its connection: it is updated and drawn again like the others.
        if (!s && net) list_signal(listed, net);
    }
    // The component's macro levels are cleared before the part leaves its page.
    if (c) sdb_clear_macro_levels(c);
    // The part is unplaced only after all its pins have been processed.
    unplace(p);
    // Listed signals (buses among them) left without pins go.
    for (Signal*& s : listed)
        if (ring_is_empty(s->pins)) {
            if ((s->flags & 128) && sch_group_state().highlighted_connections > 0)
                --sch_group_state().highlighted_connections;
            sdb_free_signal(s);
        }
    // Null entries are dropped before the remaining signals are unrouted.
    listed.erase(std::remove(listed.begin(), listed.end(), nullptr), listed.end());
    for (Signal* s : listed) {
        // Each remaining listed signal loses its whole connection on this page, and its empty
        // connections go.
        if (Connection* conn = page ? sdb_signal_connection_on_page(s, page, 0) : nullptr) sdb_unroute_connection(conn);
        sdb_drop_empty_connections(s);
    }
    // A connector also loses the func part of the erased placement.
    if (c && scmd_is_connector(c)) sdb_remove_func_part(c, p);
    p = nullptr;
    // The routing grid and signals are rebuilt only when the page is the shown one.
    if (page == sdb_state().current_page) rebuild_grid_and_update(listed);
    // The level of the page the part was on is the component's.
    if (c && !scmd_component_page(c)) sdb_delete_unplaced_component(c, page ? level : nullptr);
    sch_mark_modified();
    return message;
}

bool scmd_move_part(Placement* p, Page* page, int row, int column) {
    if (!p || !p->page || !page) return false;
    Page* old = p->page;
    const bool same_page = old == page;
    // On its page a pin without symbolic name keeps its connection as it is, and a supply net
    // (drawn with symbols) is re-routed, never stretched. A part going to another page takes
    // every connection along: a pin left out there would leave its signal's connection on a
    // page it no longer reaches and none where it now lies.
    std::vector<Signal*> listed;
    for (PinInstance* pin : p->pins)
        if (pin && pin->signal && (!same_page || has_symbolic_name(pin))) {
            // Pins are resolved against the level of the page the part is leaving.
            Signal* s = scmd_pin_page_signal(old->level, pin);
            // A member net that no bus lists the pin for has a stub of its own at the pin.
            list_signal(listed, s ? s : pin->signal);
        }
    // Routes are collected for stretching only on the same page and only from manually routed
    // connections. Unnamed pins and flag-4 signals are left out.
    std::vector<SchAttachedRoute> attached;
    if (same_page)
        for (const SchAttachedRoute& a : scmd_attach_routes(p, true))
            if (has_symbolic_name(a.pin) && !(a.connection->signal && (a.connection->signal->flags & 4)))
                attached.push_back(a);
    for (Signal* s : listed) {
        Connection* c = sdb_signal_connection_on_page(s, old, 0);
        // On the same page, manual connections stay to be stretched and the others are unrouted.
        // Going to another page, every listed connection is unrouted.
        if (c && (!same_page || !manually_routed(c))) sdb_unroute_connection(c);
    }
    sch_clear_segment(p->segment);
    if (!sdb_place(p, page, row, column, p->orientation, p->flags)) return false;
    for (Signal* s : listed) {
        sdb_drop_empty_connections(s);
        // On the new page each non-member signal gets a connection marked unrouted with bit 0x10.
        // A member's connection belongs to its bus.
        if (!same_page && !is_member(s)) sdb_signal_connection_on_page(s, page, 0x10 | SCH_ROUTE_UNROUTED);
    }
    redraw_part(p);
    // Stretching runs after the part stands at its new spot, because the pin positions are read
    // from the placement's new grid position.
    scmd_stretch_attached_routes(attached);
    rebuild_grid_and_update(listed);
    sch_mark_modified();
    return true;
}

// Flips bit 1 of the placement's flags. Manual routes are stretched to the mirrored pins, and
// every other connection at the part is unrouted.
void scmd_mirror_part(Placement* p) {
    if (!p || !p->page) return;
    std::vector<Signal*> listed;
    for (PinInstance* pin : p->pins)
        if (pin && pin->signal) list_signal(listed, scmd_pin_page_signal(p->page->level, pin));
    // Routes are collected before the flip, while their points still match the pins.
    std::vector<SchAttachedRoute> attached = scmd_attach_routes(p, true);
    for (Signal* s : listed) {
        Connection* c = sdb_signal_connection_on_page(s, p->page, 0);
        if (c && !manually_routed(c)) sdb_unroute_connection(c);
    }
    p->flags = static_cast<int16_t>(p->flags ^ 1);
    sdb_note_change(SDB_PLACEMENT_CHANGED, p);
    redraw_part(p);
    scmd_stretch_attached_routes(attached);
    // The grid and signals are rebuilt only when the part is on the shown page.
    if (p->page == sdb_state().current_page) rebuild_grid_and_update(listed);
    sch_mark_modified();
}

// Only the orientation changes; routes at the pins are neither unrouted nor stretched here.
void scmd_rotate_part(Placement* p, int orientation) {
    if (!p) return;
    // A turn that ends where the part stands (an increment of 0) changes nothing.
    if (sdb_normal_orientation(orientation) == p->orientation) return;
    p->orientation = sdb_normal_orientation(orientation);
    sdb_note_change(SDB_PLACEMENT_CHANGED, p);
    redraw_part(p);
    sch_mark_modified();
}

// A component whose placements lie on several pages gives the page of its first placed placement.
Page* scmd_component_page(const Component* c) {
    if (!c) return nullptr;
    for (const Placement* p : c->placements)
        if (p && p->page) return p->page;
    return nullptr;
}

// Toggles the highlight bit on every placement, so a second call restores the previous state.
void scmd_highlight_component(Component* c) {
    if (!c) return;
    for (Placement* p : c->placements) {
        if (!p) continue;
        p->flags = static_cast<int16_t>(p->flags ^ 128);
        redraw_part(p);
    }
}

namespace {

// Appends the parts of connector `from` to connector `into` (Rename's merge): each placement
// moves with its func part; a pin identity that `into` has already gets the first free number.
void merge_connectors(Component* into, Component*& from) {
    CompType* to_type = into->type;
    CompType* from_type = from->type;
    // The check reads into's current parts, including those already moved in, so renamed pins
    // never clash with each other.
    auto used = [&](const std::string& name) {
        for (FuncPart* f : to_type->parts)
            if (f)
                for (PinDef* d : f->pins)
                    if (d && d->texts[0] == name) return true;
        return false;
    };
    // Placements and func parts are paired by index, and pairing stops at the shorter list.
    for (size_t i = 0; i < from->placements.size() && i < from_type->parts.size(); ++i) {
        FuncPart* f = from_type->parts[i];
        Placement* p = from->placements[i];
        if (!f || !p) continue;
        for (PinDef* d : f->pins)
            if (d && used(d->texts[0])) {
                // The first free number is taken. For example, if into has pins 1 and 2 and from
                // brings pin 1, that pin becomes 3.
                int n = 1;
                while (used(std::to_string(n))) ++n;
                d->texts[0] = std::to_string(n);
            }
        to_type->parts.push_back(f);
        p->component = into;
        into->placements.push_back(p);
        // The moved entries are nulled in from's lists, so from no longer holds them when it is
        // deleted.
        from_type->parts[i] = nullptr;
        from->placements[i] = nullptr;
    }
    // All parts of the merged type are renumbered 1, 2, 3… in list order; the counter is 8-bit.
    uint8_t number = 0;
    for (FuncPart* f : to_type->parts)
        if (f) f->number = ++number;
    to_type->own |= 1;
    sdb_delete_component(from);
    // from's type goes only when no instance of it remains.
    if (from_type->instance_count == 0) {
        ring_unlink(from_type);
        sdb_delete_component_type(from_type);
    }
    sch_refresh_macro_pick_list();
}

}  // namespace

// Returns the hint for the first other level holding the identity, or "not found" when no level
// does.
std::string scmd_identity_not_here(const Level* level, const std::string& identity) {
    const Level* found = nullptr;
    ring_for_each<Level>(sdb_state().levels, [&](Level* l) {
        if (!found && l != level && sdb_find_component(l, identity)) found = l;
    });
    // The top level is named as Inspect takes it.
    if (found)
        return "\n" + identity + " not on this level. Look for example in macro " +
               (found->type && found != sdb_state().root_level ? found->type->name : std::string(LIB_ROOT_TYPE));
    return "\n" + identity + " not found!";
}

SchRenameResult scmd_rename_component(Component*& c, const std::string& identity) {
    if (!c) return SCH_RENAME_REFUSED;
    if (identity == c->identity) return SCH_RENAME_SAME;
    Level* level = nullptr;
    for (Placement* p : c->placements)
        if (!level) level = p && p->page ? p->page->level : nullptr;
    if (!level) level = sdb_state().current_level;
    Component* other = sdb_find_component(level, identity);
    char message[240];
    if (other) {
        // Merging is offered only when both components are connectors; any other clash is refused.
        if (!scmd_is_connector(c) || !scmd_is_connector(other)) {
            std::snprintf(message, sizeof message, "\n%s already exists!", identity.c_str());
            sch_show_prompt(message);
            return SCH_RENAME_EXISTS;
        }
        std::snprintf(message, sizeof message, "%s exists. Reallocate %s pins to %s", identity.c_str(),
                      c->identity.c_str(), identity.c_str());
        if (!sch_ask_yes_no(SCH_VIEW_ANSWER, message)) return SCH_RENAME_DECLINED;
        // c is merged into other and deleted. other's parts are then redrawn.
        merge_connectors(other, c);
        for (Placement* p : other->placements) redraw_part(p);
        sch_mark_modified();
        return SCH_RENAME_MERGED;
    }
    // A name refused by sdb_set_identity leaves the component as it was.
    if (!sdb_set_identity(c, identity)) return SCH_RENAME_REFUSED;
    for (Placement* p : c->placements) redraw_part(p);
    sch_mark_modified();
    return SCH_RENAME_DONE;
}

// Exchanges p with the target's placement at the same index. For example, c's second placement
// trades places with target's second. Both components must have the same type, and the target
// needs a placement at that index.
std::string scmd_reallocate_part(Placement* p, Component* target) {
    Component* c = sdb_owner_component(p);
    if (!c || !target) return "";
    if (target == c) return "\nThis is the same component!";
    if (target->type != c->type) return "\nDifferent type of components, can't reallocate!";
    size_t index = 0;
    while (index < c->placements.size() && c->placements[index] != p) ++index;
    if (index >= c->placements.size() || index >= target->placements.size() || !target->placements[index])
        return "\nNo matching func. part in " + target->identity + " can't reallocate!";
    Placement* q = target->placements[index];
    std::swap(c->placements[index], target->placements[index]);
    p->component = target;
    q->component = c;
    // Each takes the highlight bit of its new siblings.
    auto sibling_highlight = [](Component* owner, Placement* self) {
        for (Placement* s : owner->placements)
            if (s && s != self) return (s->flags & 128) != 0;
        return (self->flags & 128) != 0;
    };
    p->flags = static_cast<int16_t>(sibling_highlight(target, p) ? p->flags | 128 : p->flags & ~128);
    q->flags = static_cast<int16_t>(sibling_highlight(c, q) ? q->flags | 128 : q->flags & ~128);
    // Parameter values travel with the placements; the components' bits follow them.
    sdb_recount_values(c);
    sdb_recount_values(target);
    redraw_part(p);
    redraw_part(q);
    sch_mark_modified();
    return "";
}

// Builds a component of the new type with the old identity. Each new placement takes over the old
// placement with the same func part number, along with its position, values, segment, page and the
// signals of pins with the same name. The old component is then deleted.
Component* scmd_redefine_component(Component* old, CompType* type) {
    if (!old || !type) return nullptr;
    Level* level = nullptr;
    for (Placement* p : old->placements)
        if (!level && p && p->page) level = p->page->level;
    if (!level) level = sdb_state().current_level;
    // Made off the level first, so that its identity does not clash with the old one's.
    Component* c = sdb_add_component(nullptr, type, old->identity);
    if (!c) return nullptr;
    std::vector<Signal*> listed;
    for (size_t i = 0; i < c->placements.size(); ++i) {
        Placement* n = c->placements[i];
        Placement* o = nullptr;
        // If several old placements share a part number, the last one wins.
        for (Placement* q : old->placements)
            if (q && q->part && n && n->part && q->part->number == n->part->number) o = q;
        if (!n || !o) continue;
        n->flags = o->flags;
        n->orientation = o->orientation;
        n->scale = o->scale;
        n->parameter_text = o->parameter_text;
        // The values and the segment are swapped rather than copied, so the old placement keeps
        // the new placement's values and segment.
        std::swap(n->values, o->values);
        n->grid_x = o->grid_x;
        n->grid_y = o->grid_y;
        std::swap(n->segment, o->segment);
        if (o->page) {
            Page* page = o->page;
            // The old placement leaves the page before the new one takes its spot.
            sdb_place(o, nullptr, o->grid_x, o->grid_y, o->orientation, o->flags);
            sdb_place(n, page, n->grid_x, n->grid_y, n->orientation, n->flags);
        }
        for (PinInstance* np : n->pins) {
            // Pins are matched by their first PIN text. A new pin with no namesake, or whose
            // namesake has no signal, starts without a signal.
            PinInstance* op = np && np->def ? pin_named(o, np->def->texts[0]) : nullptr;
            if (!op || !op->signal) continue;
            Signal* s = op->signal;
            // The route ends and the bus lists that named the old pin name the new one.
            auto redirect = [&](Signal* sig) {
                ring_for_each<ReferenceCell>(sig->pins, [&](ReferenceCell* r) {
                    if (r->target == op) r->target = np;
                });
                ring_for_each<Connection>(sig->connections, [&](Connection* conn) {
                    ring_for_each<RouteLeg>(conn->legs, [&](RouteLeg* leg) {
                        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
                            if (q->pin == op) q->pin = np;
                        });
                    });
                });
            };
            redirect(s);
            // Every bus of the level that lists the old pin is redirected as well, so bus lists
            // stay in step with the net.
            ring_for_each<Signal>(level->signals, [&](Signal* b) {
                if (is_bus(b)) redirect(b);
            });
            np->signal = s;
            // Clearing the old pin's signal keeps the clean-up loop below from touching a pin that
            // has been handed over.
            op->signal = nullptr;
            list_signal(listed, scmd_pin_page_signal(level, np));
        }
    }
    // The old pins that found no partner are detached and taken off their signals, as Erase
    // does, before the old component is freed.
    for (Placement* o : old->placements) {
        if (!o) continue;
        for (PinInstance* op : o->pins) {
            if (!op || !op->signal) continue;
            // Only the old pins left with a signal are still reached here.
            if (o->page) scmd_detach_pin_route(op, o->page);
            Signal* s = op->signal;
            scmd_remove_pin_from_signal(level, s, op);
            if (s) list_signal(listed, s);
        }
        if (o->page) unplace(o);
    }
    // Signals no longer among the level's signals are dropped from the list, so only live signals
    // are updated.
    for (Signal*& s : listed) {
        bool alive = false;
        ring_for_each<Signal>(level->signals, [&](Signal* q) { alive = alive || q == s; });
        if (!alive) s = nullptr;
    }
    listed.erase(std::remove(listed.begin(), listed.end(), nullptr), listed.end());
    // Inserted only now, after the old component's pins and places have been released.
    ring_insert_before(c, level->components);
    sdb_delete_component(old);
    for (Placement* n : c->placements) redraw_part(n);
    // The grid and the surviving signals are refreshed whatever page is shown.
    rebuild_grid_and_update(listed);
    sch_mark_modified();
    return c;
}
