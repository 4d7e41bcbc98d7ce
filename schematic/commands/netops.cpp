// Connection, page and macro-type operations under the CONNECTION and PAGE commands.
#include "schematic/commands/netops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "base/mem.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/pinstubs.h"
#include "schematic/kernel/routebuild.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/signalroute.h"

namespace {

// The low two bits of a signal's flags hold its kind: 1 marks a bus and 2 a bus member; any other
// value is a plain net. Both tests answer false for null.
bool is_bus(const Signal* s) { return s && (s->flags & 3) == 1; }
bool is_member(const Signal* s) { return s && (s->flags & 3) == 2; }

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// The bus that lists any pin of a member signal (null for other signals).
Signal* bus_of(Level* level, Signal* s) {
    if (!is_member(s) || !level) return nullptr;
    Signal* found = nullptr;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        // The first pin that yields a page signal decides, and the rest are skipped. So a member
        // whose pins no bus lists gets null, and callers treat it as a plain net.
        if (!found) found = scmd_pin_page_signal(level, static_cast<PinInstance*>(r->target));
    });
    return found;
}

bool alive(Level* level, const Signal* s) {
    // Only compares pointers and never reads through s. That lets it check a signal after removals
    // that may have taken it off the level's ring.
    bool found = false;
    if (level) ring_for_each<Signal>(level->signals, [&](Signal* q) { found = found || q == s; });
    return found;
}

void rebuild_grid() { sch_refresh_routing_grid(); }

void set_supply_flag(Signal* s) {
    // Supply names get the symbol flag unless the signal is a bus; every other signal loses it. A
    // change is recorded only when the flags really differ. For example, a plain net renamed "VCC"
    // gains the flag, and one renamed from "VCC" to "N1" loses it.
    const uint8_t before = s->flags;
    if (scmd_is_supply_name(s->name) && !is_bus(s)) s->flags |= SCH_SIGNAL_SYMBOLS;
    else s->flags = static_cast<uint8_t>(s->flags & ~SCH_SIGNAL_SYMBOLS);
    if (s->flags != before) sdb_note_change(SDB_SIGNAL_CHANGED, s);
}

bool named_pin(const PinInstance* pin) {
    // A pin whose first text is empty or "#" counts as unnamed, so it is never listed on a bus.
    return pin && pin->def && !pin->def->texts[0].empty() && pin->def->texts[0] != "#";
}

// A member net that gained pins is drawn through its bus: its named pins that the bus does not
// list yet are listed there and those on the current page get stubs in the bus connection of
// the page (the grid map rebuilt first, cleared after). The member's own route on the page,
// wires it may have brought from a plain net, goes first. The caller rebuilds the map and draws
// the bus.
void join_member_to_bus(Signal* bus, Signal* member) {
    Page* page = sdb_state().current_page;
    // Wires the member drew as a plain net on this page are taken away first; from now on it is
    // drawn only through the bus.
    if (Connection* own = page ? sdb_signal_connection_on_page(member, page, 0) : nullptr)
        if (!ring_is_empty(own->legs)) sdb_unroute_connection(own);
    RingNode* fresh = ring_new();
    if (!fresh) return;
    ring_for_each<ReferenceCell>(member->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        // Skips unnamed pins and pins that have already moved to another signal.
        if (!named_pin(pin) || pin->signal != member) return;
        // Pins the bus already lists are neither noted again nor given stubs, so joining twice
        // adds nothing.
        if (sdb_add_unique_ref(bus->pins, pin) != SDB_REF_ADDED) return;
        sdb_note_change(SDB_SIGNAL_CHANGED, bus);
        // Only pins on the current page get stubs now; pins on other pages are only listed on the
        // bus.
        if (pin->placement && pin->placement->page == page)
            if (ReferenceCell* cell = sdb_new_ref_cell(pin)) ring_insert_before(cell, fresh);
    });
    if (page && !ring_is_empty(fresh)) {
        if (Connection* c = sdb_signal_connection_on_page(bus, page, 0x10 | SCH_ROUTE_UNROUTED)) {
            sch_autoroute_pins(fresh, c, true);
            // The map is cleared after the stubs are routed. The caller rebuilds it and redraws
            // the bus, as the comment above says.
            sch_clear_routing_grid();
        }
    }
    sdb_free_ref_list(fresh);
}

}  // namespace

bool scmd_is_supply_name(const std::string& name) {
    // The match is exact and case-sensitive, so "gnd" or "Vcc" is not a supply name.
    static const char* const names[] = {"GND", "ZERO-REF", "VSS", "VCC", "VDD"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

std::string scmd_propose_signal_name(Level* level, const std::string& prefix) {
    std::unordered_set<std::string> used;
    if (level) ring_for_each<Signal>(level->signals, [&](Signal* s) { used.insert(s->name); });
    // Takes the smallest n from 1 whose name is free. For example, with N1, N2 and N4 on the level
    // and prefix "N", the result is "N3". A null level gives prefix + "1".
    for (int n = 1;; ++n) {
        std::string name = prefix + std::to_string(n);
        if (!used.count(name)) return name;
    }
}

bool scmd_connect_macro_pin(Level* level, RingNode* pins, const std::string& name) {
    if (!level || !pins) return false;
    bool found = false;
    for (Placement* p : level->placements) {
        if (!p) continue;
        for (PinInstance* pin : p->pins)
            if (pin && pin->def && pin->def->texts[0] == name) {
                sdb_add_unique_ref(pins, pin);
                found = true;
            }
    }
    return found;
}

void scmd_index_signals(SchConnectRun& run, Level* level) {
    // Names may repeat: every signal of the level is indexed, and scmd_connect_pins counts the
    // duplicates to detect ambiguity.
    run.names.clear();
    run.level = level;
    if (level) ring_for_each<Signal>(level->signals, [&](Signal* s) { run.names.emplace(s->name, s); });
}

Signal* scmd_run_signal(const SchConnectRun& run, const std::string& name) {
    // When several signals share the name, this returns one of them without saying which. Callers
    // that must detect ambiguity count the entries instead.
    auto it = run.names.find(name);
    return it == run.names.end() ? nullptr : it->second;
}

void scmd_end_connect_run(SchConnectRun& run) {
    // The map is rebuilt once, only if a deferred connect left it stale. This must run before
    // anything reads the map after a run of connects.
    if (run.grid_stale) rebuild_grid();
    run.grid_stale = false;
}

namespace {

void unindex_signal(SchConnectRun* run, const Signal* s) {
    if (!run || !s) return;
    auto [first, last] = run->names.equal_range(s->name);
    // Only the entry that points to s is erased, so another signal with the same name stays
    // indexed.
    for (auto it = first; it != last; ++it)
        if (it->second == s) {
            run->names.erase(it);
            return;
        }
}

}  // namespace

SchNetResult scmd_connect_pins(Level* level, RingNode* pins, const std::string& name, Signal** out,
                               SchConnectRun* run) {
    // Cleared first, so every refusal leaves the caller with null.
    if (out) *out = nullptr;
    if (!level || !pins || ring_is_empty(pins)) {
        show("\nFirst pick some pins, please!");
        return SCH_NET_NO_PINS;
    }
    // An index made for another level is rebuilt before any lookup, so names from a different
    // level are never matched.
    if (run && run->level != level) scmd_index_signals(*run, level);
    size_t named = 0;
    Signal* target = nullptr;
    if (run) {
        named = run->names.count(name);
        target = scmd_run_signal(*run, name);
    } else {
        ring_for_each<Signal>(level->signals, [&](Signal* s) {
            if (s->name == name) {
                ++named;
                target = s;
            }
        });
    }
    // Two signals already carry the name, so the pins cannot tell which one to join; nothing
    // changes.
    if (named > 1) {
        show("\nAmbiguous identity.");
        return SCH_NET_AMBIGUOUS;
    }
    // The buses the pins and the signal are members of: at most one.
    Signal* bus = bus_of(level, target);
    // The target's own bus starts the search. A target that is itself a bus can never take pins
    // and is refused here.
    bool clash = is_bus(target);
    ring_for_each<ReferenceCell>(pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        // The member's bus, found through any of its pins: a member pin that no bus lists
        // still belongs to its member's bus.
        Signal* b = pin && is_member(pin->signal) ? bus_of(level, pin->signal) : nullptr;
        if (pin && is_bus(pin->signal)) clash = true;
        if (!b) return;
        // For example, a pin on a member of bus B1 with a target that is a member of bus B2
        // clashes. Two pins on members of the same bus do not.
        if (bus && b != bus) clash = true;
        bus = b;
    });
    if (clash) {
        show("\nCan't merge bus connections .... no action.");
        return SCH_NET_TWO_BUSES;
    }
    if (!target) {
        // A missing signal is made under the name, listed on the level, given the supply flag its
        // name calls for, and indexed at once. That way a later entry with the same name finds it.
        target = sdb_new_signal(name);
        if (!target) return SCH_NET_REFUSED;
        sdb_list_signal(level, target);
        set_supply_flag(target);
        if (run) run->names.emplace(target->name, target);
    }
    std::vector<PinInstance*> list;
    ring_for_each<ReferenceCell>(pins, [&](ReferenceCell* r) { list.push_back(static_cast<PinInstance*>(r->target)); });
    // A pin already on the target is skipped. A pin on another signal brings that whole signal in
    // by merge, and an unconnected pin is connected alone.
    for (PinInstance* pin : list) {
        if (!pin || pin->signal == target) continue;
        if (pin->signal) {
            Signal* from = pin->signal;
            // Taken out of the index before the merge, so the index holds no entry for the signal
            // that the merge absorbs.
            unindex_signal(run, from);
            sdb_merge_signals(target, from, true);
        } else {
            sdb_connect_pin(target, pin);
        }
    }
    Page* page = sdb_state().current_page;
    // Bus stubs are drawn only when the current page shows this level.
    const bool through_bus = is_member(target) && bus && page && page->level == level;
    // Outside automatic routing nothing reads the map until the run ends, except a bus's stubs.
    const bool defer = run && sch_routing_mode() != SCH_ROUTING_AUTOMATIC && !through_bus;
    if (through_bus) {
        // A map left stale by deferred connects is rebuilt first, because the member's stubs are
        // routed on it at once.
        if (run && run->grid_stale) rebuild_grid();
        join_member_to_bus(bus, target);
    }
    if (page && page->level == level) {
        // Makes sure the page has a connection for what is drawn: the member's bus, or the signal
        // itself.
        sdb_signal_connection_on_page(is_member(target) && bus ? bus : target, page, 0x10 | SCH_ROUTE_UNROUTED);
        if (defer) {
            // The rebuild waits for scmd_end_connect_run, so a long run of connects rebuilds the
            // map once rather than after every entry.
            run->grid_stale = true;
        } else {
            rebuild_grid();
            if (run) run->grid_stale = false;
        }
        sch_update_signal(is_member(target) && bus ? bus : target, true);
    }
    if (out) *out = target;
    sch_mark_modified();
    return SCH_NET_DONE;
}

void scmd_orthogonal_point(double previous_row, double previous_column, double* row, double* column) {
    // The point is snapped first. Then, if it moved more than 0.1 along both axes, the axis with
    // the smaller move is pinned to the previous point. For example, previous (10, 10) and a
    // snapped (11, 15) give dr 1 and dc 5, so the point becomes (10, 15).
    sch_place_route_point(row, column);
    const double dr = std::fabs(*row - previous_row), dc = std::fabs(*column - previous_column);
    if (dr <= 0.1 || dc <= 0.1) return;
    if (dr < dc) *row = previous_row;
    else *column = previous_column;
}

int scmd_add_manual_route(Connection* c, const std::vector<SchDigitisedPoint>& route) {
    if (!c) return 0;
    int made = 0;
    size_t from = 0;
    // Each pin point closes a leg and opens the next, so consecutive legs share that point. For
    // example, points P(pin), A, B(pin), C give the legs P-A-B and B-C. A route of one point makes
    // no leg.
    for (size_t i = 1; i <= route.size(); ++i) {
        if (i < route.size() && !route[i].pin) continue;
        // route[from .. i] (the last one a pin, or the route's end) is one leg.
        const size_t to = std::min(i, route.size() - 1);
        RingNode* points = to > from ? ring_new() : nullptr;
        bool whole = points != nullptr;
        for (size_t k = from; whole && k <= to; ++k) {
            RoutePoint* q = sdb_new_route_point(route[k].pin);
            whole = q != nullptr;
            if (!q) break;
            q->x = static_cast<float>(route[k].row);
            q->y = static_cast<float>(route[k].column);
            ring_insert_before(q, points);
        }
        RouteLeg* leg = whole ? sdb_new_route_leg(points, SCH_ROUTE_MANUAL, SCH_LEG_SOLID) : nullptr;
        if (leg) {
            ring_insert_before(leg, c->legs);
            sdb_note_change(SDB_CONNECTION_CHANGED, c);
            ++made;
        } else if (points) {
            ring_for_each<RoutePoint>(points, [](RoutePoint* q) {
                ring_unlink(q);
                mem_delete(q);
            });
            mem_dispose(points);
        }
        from = i;
    }
    // The route state becomes manual only when at least one leg was made. The design is marked
    // modified either way.
    if (made) c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | SCH_ROUTE_MANUAL);
    sch_mark_modified();
    return made;
}

bool scmd_disconnect_pin(PinInstance* pin) {
    if (!pin || !pin->signal || !pin->placement) return false;
    Page* page = pin->placement->page;
    // The pin's own page decides the level; an unplaced part falls back to the current level.
    Level* level = page ? page->level : sdb_state().current_level;
    Signal* shown = scmd_pin_page_signal(level, pin);
    // Without a bus that lists the pin there is no route of it to detach (and the missing bus
    // is reported once); the member net's own route at the pin goes with the pin, so that net
    // is the one to update.
    if (page && shown) scmd_detach_pin_route(pin, page);
    Signal* net = pin->signal;
    scmd_remove_pin_from_signal(level, net, pin);
    // Without a bus, the net itself is updated; once the removal has emptied it, it is no longer
    // on the level and is left alone.
    if (!shown) shown = net;
    if (shown && !alive(level, shown)) shown = nullptr;
    if (shown) sdb_drop_empty_connections(shown);
    // Redrawing happens only when the pin's page is on screen; otherwise only the data changes.
    if (page == sdb_state().current_page) {
        rebuild_grid();
        if (shown) sch_update_signal(shown, true);
        if (pin->placement) sch_draw_part_under_wires(pin->placement);
    }
    sch_mark_modified();
    return true;
}

std::string scmd_erase_connection(Connection* c) {
    if (!c || !c->signal) return std::string();
    Signal* s = c->signal;
    Page* page = c->page;
    Level* level = page ? page->level : sdb_state().current_level;
    // The name is copied before anything else, because the signal may be freed below and the name
    // is what the caller gets.
    std::string name = s->name;
    // Flag bit 128 is the highlight that scmd_highlight_signal toggles. Erasing a highlighted
    // connection lowers the shared count, but never below zero.
    if ((s->flags & 128) && sch_group_state().highlighted_connections > 0) --sch_group_state().highlighted_connections;
    sdb_unroute_connection(c);
    // The pins on this page are collected first, since removing them changes the signal's pin
    // ring.
    std::vector<PinInstance*> on_page;
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (pin && pin->placement && pin->placement->page == page) on_page.push_back(pin);
    });
    const bool bus = is_bus(s);
    for (PinInstance* pin : on_page) {
        if (bus) {
            // A bus member's pin leaves its net too.
            Signal* member = pin->signal;
            scmd_remove_pin_from_signal(level, member, pin);
            if (!alive(level, s)) break;
            sdb_remove_pin_from_signal(s, pin);
        } else {
            scmd_remove_pin_from_signal(level, s, pin);
        }
        if (!s) break;
    }
    if (s && alive(level, s)) {
        // A signal left without pins is freed; otherwise only its connections that hold nothing
        // are dropped.
        if (ring_is_empty(s->pins)) sdb_free_signal(s);
        else sdb_drop_empty_connections(s);
    }
    if (page == sdb_state().current_page) {
        rebuild_grid();
        sch_redraw_page_connections();
    }
    sch_mark_modified();
    return name;
}

SchNetResult scmd_rename_signal(Signal* s, const std::string& name) {
    if (!s) return SCH_NET_REFUSED;
    // An unchanged name succeeds without any checks or redraw.
    if (name == s->name) return SCH_NET_DONE;
    Level* level = sdb_state().current_level;
    // Clashes are looked for on the current level only.
    if (level && sdb_find_signal(level, name)) {
        show("\n" + name + " already exists!");
        return SCH_NET_EXISTS;
    }
    if (is_bus(s) && scmd_is_supply_name(name)) {
        show("\nSorry, " + name + " is not a valid bus name.");
        return SCH_NET_BAD_BUS_NAME;
    }
    const bool was = (s->flags & SCH_SIGNAL_SYMBOLS) != 0;
    if (!sdb_rename_signal(s, name)) return SCH_NET_REFUSED;
    set_supply_flag(s);
    const bool now = (s->flags & SCH_SIGNAL_SYMBOLS) != 0;
    Page* page = sdb_state().current_page;
    // Gaining or losing supply symbols changes how every page draws the net, so all its routes are
    // removed and made again. Otherwise only the current page's connection is redrawn under the
    // new name.
    if (was != now) {
        // Supply nets are drawn with symbols: the routes are made anew.
        ring_for_each<Connection>(s->connections, [&](Connection* c) { sdb_unroute_connection(c); });
        rebuild_grid();
        sch_update_signal(s, true);
    } else if (Connection* c = page ? sdb_signal_connection_on_page(s, page, 0) : nullptr) {
        sch_draw_connection(c);
    }
    sch_mark_modified();
    return SCH_NET_DONE;
}

SchNetResult scmd_merge_signals(Signal* main, Signal*& second) {
    if (!main || !second) return SCH_NET_REFUSED;
    if (main == second) {
        show("\nYou picked the same connection twice! .... no action.");
        return SCH_NET_SAME;
    }
    Level* level = sdb_state().current_level;
    Signal* b1 = bus_of(level, main);
    Signal* b2 = bus_of(level, second);
    // Merging is refused when either signal is a bus or when they belong to two different buses. A
    // member and a plain net may merge.
    if (is_bus(main) || is_bus(second) || (b1 && b2 && b1 != b2)) {
        show("\nCan't merge bus connections .... no action.");
        return SCH_NET_TWO_BUSES;
    }
    sdb_merge_signals(main, second, true);
    // A plain net merged with a bus member is drawn through that bus.
    if (Signal* bus = b1 ? b1 : b2; bus && is_member(main)) join_member_to_bus(bus, main);
    rebuild_grid();
    sch_update_signal(b1 ? b1 : (b2 ? b2 : main), true);
    sch_mark_modified();
    return SCH_NET_DONE;
}

namespace {

// The signals joined to s through macro pins, one level in or out: for a pin of a macro's
// instance, the macro level's own pin of that name; for a level's own pin, the namesake pin of
// every instance of its type.
void macro_pin_neighbours(Signal* s, std::vector<Signal*>& out) {
    // Results are appended and may repeat or include s itself. Callers filter them through a
    // visited set or an inequality test.
    ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        if (!pin || !pin->placement || !pin->def) return;
        const std::string& pin_name = pin->def->texts[0];
        PartOwner* owner = pin->placement->component;
        if (!owner) return;
        // A component instance looks into its macro level's placements for pins of the same name.
        // A level's own placement instead looks out at the namesake pin of every instance of its
        // type.
        if (owner->kind & SDB_KIND_COMPONENT) {
            Level* inside = static_cast<Component*>(owner)->macro_level;
            if (!inside) return;
            for (Placement* p : inside->placements)
                if (p)
                    for (PinInstance* q : p->pins)
                        if (q && q->def && q->def->texts[0] == pin_name && q->signal) out.push_back(q->signal);
        } else {
            Level* inside = static_cast<Level*>(owner);
            if (!inside->type) return;
            ring_for_each<ReferenceCell>(inside->type->instances, [&](ReferenceCell* ir) {
                auto* k = static_cast<Component*>(ir->target);
                if (PinInstance* q = k ? sdb_find_component_pin(k, pin_name) : nullptr)
                    if (q->signal) out.push_back(q->signal);
            });
        }
    });
}

}  // namespace

int scmd_highlight_signal(Signal* start) {
    if (!start) return 0;
    std::unordered_set<Signal*> visited;
    std::vector<Signal*> todo{start};
    int count = 0;
    while (!todo.empty()) {
        Signal* s = todo.back();
        todo.pop_back();
        // The visited set stops cycles through macro pins, so each reachable signal is toggled and
        // counted exactly once.
        if (!s || !visited.insert(s).second) continue;
        // This toggles rather than sets: calling it again on the same connected set takes the
        // highlight off again.
        s->flags = static_cast<uint8_t>(s->flags ^ 128);
        sch_highlight_connection(s);
        ++count;
        macro_pin_neighbours(s, todo);
    }
    return count;
}

bool scmd_highlight_through_macro_pins(Signal* signal) {
    // Acts only on a signal that is not highlighted yet, while some connection is highlighted. It
    // then sets the highlight, not toggles it, when a neighbour other than itself is highlighted.
    if (!signal || (signal->flags & 128) || sch_group_state().highlighted_connections <= 0) return false;
    std::vector<Signal*> joined;
    macro_pin_neighbours(signal, joined);
    const bool reached = std::any_of(joined.begin(), joined.end(),
                                     [&](const Signal* q) { return q != signal && (q->flags & 128); });
    if (!reached) return false;
    signal->flags = static_cast<uint8_t>(signal->flags | 128);
    sch_highlight_connection(signal);
    return true;
}

void scmd_reroute_page(bool all) {
    Page* page = sdb_state().current_page;
    if (!page) return;
    // Every connection to redo is taken off first, so the map is rebuilt without any of them;
    // then they are routed again one after the other, each seeing the wires of those before it.
    // A bus keeps its breakouts and gets new bus lines through them; a member is drawn through
    // its bus (stubs only for pins no breakout reaches), never with wires of its own.
    std::vector<Connection*> redo;
    ring_for_each<ReferenceCell>(page->connections, [&](ReferenceCell* r) {
        auto* c = static_cast<Connection*>(r->target);
        if (!c || !c->signal) return;
        // Unless all is asked for, connections in route state 2 are kept as they are and take no
        // part below.
        if (!all && (c->flags & SCH_ROUTE_STATE_MASK) == 2) return;
        if (is_bus(c->signal)) {
            ring_for_each<RouteLeg>(c->legs, [](RouteLeg* leg) {
                const int kind = leg->state & 7;
                // Every bus leg except kinds 4 and 5 is freed.
                if (kind != 4 && kind != 5) sdb_free_route_leg(leg);
            });
            sdb_note_change(SDB_CONNECTION_CHANGED, c);
            sch_clear_segment(c->segment);
            c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | SCH_ROUTE_UNROUTED);
        } else {
            sdb_unroute_connection(c);
        }
        redo.push_back(c);
    });
    // A single rebuild, made after every connection to redo is off the map.
    rebuild_grid();
    // The map now holds none of these routes, so the pin ends they will start from are free
    // cells that an earlier connection's wires or identity could take. They are held closed
    // until their own connection is routed.
    std::vector<std::pair<int, int>> held;
    auto pin_cells = [&](const Connection* c, auto&& each) {
        ring_for_each<ReferenceCell>(c->signal->pins, [&](ReferenceCell* r) {
            auto* pin = static_cast<PinInstance*>(r->target);
            Point end{};
            if (pin && pin->placement && pin->placement->page == page && sch_pin_point(pin, &end))
                each(sch_grid_unit(end.x), sch_grid_unit(end.y));
        });
    };
    for (Connection* c : redo) {
        if (is_bus(c->signal)) continue;
        pin_cells(c, [&](int row, int column) {
            // Only free cells are held; a cell that something else already occupies stays as it is
            // and is not released later.
            if (sch_grid_cell(row, column) != SCH_CELL_FREE) return;
            sch_grid_set_cell(row, column, SCH_CELL_OBSTACLE);
            held.emplace_back(row, column);
        });
    }
    for (Connection* c : redo) {
        if (!is_bus(c->signal))
            pin_cells(c, [&](int row, int column) {
                // A held pin cell is freed just before its own connection routes. When two
                // connections share the cell, the first one to route releases it.
                auto at = std::find(held.begin(), held.end(), std::pair{row, column});
                if (at == held.end()) return;
                sch_grid_set_cell(row, column, SCH_CELL_FREE);
                held.erase(at);
            });
        if (is_member(c->signal)) {
            scmd_route_unreached_pins(c);
            // A member gets stubs only for the pins no breakout reaches, and its route state bits
            // are cleared.
            c->flags = static_cast<uint8_t>(c->flags & ~SCH_ROUTE_STATE_MASK);
            continue;
        }
        // A bus that kept no legs gets stubs before it is autorouted.
        if (is_bus(c->signal) && ring_is_empty(c->legs)) scmd_route_unreached_pins(c);
        sch_autoroute_connection(c);
    }
    // Whatever is still held is freed, but only if it is still an obstacle, so a cell a route has
    // taken keeps its state.
    for (auto [row, column] : held)
        if (sch_grid_cell(row, column) == SCH_CELL_OBSTACLE) sch_grid_set_cell(row, column, SCH_CELL_FREE);
    sch_redraw_page_connections();
    sch_mark_modified();
}

// ---- Pages -----------------------------------------------------------------------------

bool scmd_page_name_ok(const std::string& name) {
    // A space gets its own message before the database's general name check.
    if (name.find(' ') != std::string::npos) {
        show("\nSpace not allowed here.");
        return false;
    }
    return sdb_check_name(name);
}

Page* scmd_add_page(Level* level, const std::string& name, SheetFormat* format) {
    if (!level || !scmd_page_name_ok(name)) return nullptr;
    // An existing page of that name is returned instead of a new one; netimport's sheet_new tells
    // the two apart only by comparing with the current page.
    if (Page* p = sdb_find_page(level, name)) return p;
    Page* p = sdb_new_page(name, format, level);
    if (p) sch_mark_modified();
    return p;
}

bool scmd_rename_page(Page* page, const std::string& name) {
    if (!page || !scmd_page_name_ok(name)) return false;
    // Keeping the same name succeeds without marking the design modified.
    if (page->name == name) return true;
    if (sdb_find_page(page->level, name)) {
        show("\n" + name + " already exists!");
        return false;
    }
    page->name = name;
    sch_mark_modified();
    return true;
}

Page* scmd_erase_page(Page*& page) {
    if (!page) return nullptr;
    SchematicDatabase& db = sdb_state();
    Level* level = page->level;
    const bool current = page == db.current_page;
    const std::string name = page->name;
    SheetFormat* format = page->format;
    // Parts that stay on a component placed elsewhere lose their pins' signals and routes
    // here; the cascade frees the rest.
    std::vector<Placement*> parts;
    ring_for_each<ReferenceCell>(page->placements, [&](ReferenceCell* r) { parts.push_back(static_cast<Placement*>(r->target)); });
    // Each pin with a signal loses its route on this page and its signal before the page is freed.
    for (Placement* p : parts)
        for (PinInstance* pin : p->pins) {
            if (!pin || !pin->signal) continue;
            scmd_detach_pin_route(pin, page);
            Signal* s = pin->signal;
            scmd_remove_pin_from_signal(level, s, pin);
        }
    if (current) {
        sch_erase_page_segments(page, 1);
        db.current_page = nullptr;
    }
    sdb_free_page(page);
    page = nullptr;
    sch_mark_modified();
    // Erasing a page that is not shown returns null. Erasing the current page puts a fresh empty
    // page of the same name and format in its place and returns it.
    if (!current) return nullptr;
    Page* fresh = sdb_new_page(name, format, level);
    db.current_page = fresh;
    return fresh;
}

// ---- Macro types -----------------------------------------------------------------------

CompType* scmd_create_macro_type(const std::string& name, SheetFormat* format) {
    if (!sdb_check_name(name) || sdb_find_component_type(name)) return nullptr;
    CompType* t = sdb_new_component_type(name, 1);
    if (!t) return nullptr;
    FuncPart* f = sdb_new_func_part(1, 0, 0);
    Level* level = f ? sdb_new_level(1) : nullptr;
    Placement* own = level ? sdb_new_placement(level, f, 0) : nullptr;
    Page* page = own ? sdb_new_page("1", format, level) : nullptr;
    // Any step that fails undoes the ones before it. The level's slot is cleared before
    // sdb_free_level, so the placement already deleted here is not reached through it.
    if (!page) {
        if (own) mem_delete(own);
        if (level) level->placements[0] = nullptr;
        sdb_free_level(level);
        if (f) mem_delete(f);
        sdb_free_component_type(t);
        return nullptr;
    }
    t->parts[0] = f;
    t->level = level;
    t->own |= 1;
    // Every key becomes "#", so has_macro_key in netimport never treats a macro made here as a
    // library macro.
    for (std::string& k : t->keys) k = "#";
    level->type = t;
    // The own placement sits at index 0, where signal_define and sch_make_macro_pin look for it.
    level->placements[0] = own;
    ring_insert_before(t, sdb_state().types);
    ring_insert_before(level, sdb_state().levels);
    sch_refresh_macro_pick_list();
    sch_mark_modified();
    return t;
}

PinDef* scmd_add_pin_definition(CompType* type, int part, int number, const std::string& name) {
    if (!type || part < 1 || part > static_cast<int>(type->parts.size()) || !type->parts[part - 1]) return nullptr;
    if (!sdb_check_name(name)) return nullptr;
    FuncPart* f = type->parts[part - 1];
    PinDef* d = sdb_new_pin_def(number, 0);
    if (!d) return nullptr;
    d->texts[0] = name;
    // Inputs (negative numbers) come first.
    auto at = number < 0 ? f->pins.begin() + f->negative : f->pins.end();
    size_t index = static_cast<size_t>(at - f->pins.begin());
    f->pins.insert(at, d);
    if (number < 0) ++f->negative;
    else ++f->positive;
    auto add_to = [&](Placement* p) {
        if (!p) return;
        PinInstance* pin = sdb_new_pin_instance(p, d);
        // The index is clamped, so a placement with fewer pins than the part still gets the pin,
        // at its end.
        p->pins.insert(p->pins.begin() + static_cast<std::ptrdiff_t>(std::min(index, p->pins.size())), pin);
    };
    ring_for_each<ReferenceCell>(type->instances, [&](ReferenceCell* r) {
        auto* c = static_cast<Component*>(r->target);
        // Every instance's placement of that part and the level's own placement get an instance of
        // the new pin; an instance with too few placements is skipped.
        if (c && part - 1 < static_cast<int>(c->placements.size())) add_to(c->placements[part - 1]);
    });
    if (type->level && part - 1 < static_cast<int>(type->level->placements.size()))
        add_to(type->level->placements[part - 1]);
    type->own |= 1;
    sch_mark_modified();
    return d;
}
