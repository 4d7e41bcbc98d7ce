// Back annotation: the layout editor's renames and pin and gate swaps applied to the design.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/mem.h"
#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/commands/busops.h"
#include "schematic/commands/netfiles.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/signalroute.h"
#include "schematic/library/libcodec.h"

namespace {

// Bit in a signal's flags that net_finish_swaps sets in manual routing mode; a signal that already
// has it is not highlighted again.
constexpr uint8_t kSignalHighlight = 0x80;
// Bit ORed into the byte of every breakout leg that move_breakouts changes, including a leg it
// then frees.
constexpr uint8_t kBreakoutHighlight = 0x20;

// The format must take exactly one string argument, which is filled from `a`.
void reportf(const char* format, const std::string& a) { sch_report(text_format(format, a.c_str()).c_str()); }

// A name of the file that can be no identity or pin: "\nBad name in line %d of %s."
void report_bad(const IrpField& f, const std::string& file) {
    // The field's line number is narrowed to int for the "%d" in the format.
    sch_report(text_format("\nBad name in line %d of %s.", static_cast<int>(f.line), file.c_str()).c_str());
}

// The bus of the level whose pin list holds the pin, or null.
Signal* bus_listing(Level* level, const PinInstance* pin) {
    // Buses are tried in level order and the first one whose pin ring targets the pin wins. The
    // ring walk cannot stop early, so the check at the top of the outer loop keeps later buses
    // from being scanned.
    Signal* found = nullptr;
    for (Signal* s : sdb_level_buses(level)) {
        if (found) break;
        ring_for_each<ReferenceCell>(s->pins, [&](ReferenceCell* c) {
            if (c->target == pin) found = s;
        });
    }
    return found;
}

// Moves the breakout ends at `from` of the bus to `to` (highlighted), or with `to` null
// removes those breakouts. Each connection so changed is told to the routing map.
void move_breakouts(Signal* bus, const PinInstance* from, PinInstance* to) {
    // Each connection of the bus whose breakout legs touch `from` is reported once to the change
    // log before it is edited.
    ring_for_each<Connection>(bus->connections, [&](Connection* c) {
        // The breakout ends of this connection at the pin, gathered before any leg goes.
        std::vector<std::pair<RouteLeg*, RoutePoint*>> ends;
        // Ends are collected first because freeing a leg while its own ring is being walked would
        // break the walk.
        ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
            if (!scmd_is_breakout(leg)) return;
            ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* q) {
                if (q->pin == from) ends.emplace_back(leg, q);
            });
        });
        if (ends.empty()) return;
        sdb_note_change(SDB_CONNECTION_CHANGED, c);
        RouteLeg* freed = nullptr;
        // Ends are gathered leg by leg, so all entries for one leg are adjacent. Once that leg is
        // freed, its later entries are skipped by comparing against the last freed leg.
        for (auto [leg, q] : ends) {
            if (leg == freed) continue;
            leg->byte = static_cast<uint8_t>(leg->byte | kBreakoutHighlight);
            if (to) {
                q->pin = to;
            } else {
                sdb_free_route_leg(leg);
                freed = leg;
            }
        }
    });
}

// The bus lists of a swap brought up to date at once: a reference to a pin of the first set
// names the last of the second and the other way round (so that two pins of one bus exchange
// their places); a reference so made that names a pin on no bus member, or a pin the list
// names already, goes.
void relist(const std::vector<Signal*>& buses, const std::vector<PinInstance*>& P, const std::vector<PinInstance*>& Q) {
    // Linear membership test by pointer; the sets are the few pins that share one name on one
    // component.
    auto in = [](const std::vector<PinInstance*>& set, const void* pin) {
        for (PinInstance* p : set)
            if (p == pin) return true;
        return false;
    };
    for (Signal* b : buses) {
        std::vector<ReferenceCell*> made;
        // Cells naming a P pin are redirected to Q.back(), and cells naming a Q pin to P.back();
        // other cells are left as they are. With P={p1} and Q={q1}, a bus listing p1 then q1 ends
        // up listing q1 then p1.
        ring_for_each<ReferenceCell>(b->pins, [&](ReferenceCell* c) {
            if (in(P, c->target)) c->target = Q.back();
            else if (in(Q, c->target)) c->target = P.back();
            else return;
            made.push_back(c);
        });
        if (made.empty()) continue;
        // The bus's connections end at other pins now.
        sdb_note_change(SDB_SIGNAL_CHANGED, b);
        // Checks run only after every redirect, so the count sees the final list. If two made
        // cells name one pin, the first one checked sees 2 and goes; the second then sees 1 and
        // stays.
        for (ReferenceCell* c : made) {
            auto* pin = static_cast<PinInstance*>(c->target);
            int listed = 0;
            ring_for_each<ReferenceCell>(b->pins, [&](ReferenceCell* o) { listed += o->target == pin; });
            if (listed > 1 || !pin->signal || !scmd_is_bus_member(pin->signal)) {
                ring_unlink(c);
                mem_delete(c);
            }
        }
    }
}

// The cells are taken to target PinInstances; ring order is kept.
std::vector<PinInstance*> pins_of(RingNode* list) {
    std::vector<PinInstance*> out;
    ring_for_each<ReferenceCell>(list, [&](ReferenceCell* c) { out.push_back(static_cast<PinInstance*>(c->target)); });
    return out;
}

// Takes a pin off its signal (its routes there let go of it); the signal joins the affected.
Signal* take_off(PinInstance* pin, RingNode* affected) {
    // A pin with no signal returns null and leaves `affected` unchanged. Routes are released
    // before the pin leaves the signal.
    Signal* s = pin->signal;
    if (!s) return nullptr;
    sdb_unroute_at_pin(s, pin);
    sdb_remove_pin_from_signal(s, pin);
    sdb_add_unique_ref(affected, s);
    return s;
}

// Puts a pin on a signal and gives the signal a connection on the pin's page.
void put_on(Signal* s, PinInstance* pin) {
    // A null signal, such as the one a pin without a signal yields through take_off, leaves the
    // pin unconnected.
    if (!s) return;
    sdb_connect_pin(s, pin);
    if (pin->placement && pin->placement->page) sdb_signal_connection_on_page(s, pin->placement->page, 0x10 | 1);
}

// Only the root level is searched; components on lower levels are never found by identity here.
Component* root_component(const std::string& identity) {
    return sdb_find_component(sdb_state().root_level, identity);
}

// Asks for the file until one can be read: its bytes and lower-cased name; false when the
// user gives no name.
bool choose_file(std::string* name, std::string* bytes) {
    // The prompt repeats on a file that cannot be opened or is empty. Only an empty typed answer
    // gives up.
    for (;;) {
        sch_select_view(SCH_VIEW_ANSWER);
        std::string chosen;
        const char* design = sch_program().design;
        // The design's own "<design>.irp" is offered only when a design is named; answering no
        // falls through to a typed name.
        if (std::string(design) != LIB_UNSPEC &&
            sch_ask_yes_no(SCH_VIEW_ANSWER, text_format("Rinf file = %s.irp", design).c_str()))
            chosen = std::string(design) + ".irp";
        if (chosen.empty()) {
            char answer[81];
            if (sch_read_line("\nRinf file name = ", answer, sizeof answer) == 0) return false;
            chosen = answer;
        }
        // The lower-cased name is the one opened, returned and later remembered.
        chosen = ascii_lower_copy(chosen);
        if (plat_read_file(chosen.c_str(), *bytes) != 0) {
            sch_show_prompt(text_format("\nCan't open %s", chosen.c_str()).c_str());
            continue;
        }
        if (bytes->empty()) {
            sch_show_prompt(text_format("\nCan't read %s", chosen.c_str()).c_str());
            continue;
        }
        *name = chosen;
        return true;
    }
}

// Adds the name to the ring of files read unless an identical name is there. If no cell can be
// made, the name is silently not recorded.
void remember_file(const std::string& name) {
    SchematicDatabase& db = sdb_state();
    bool known = false;
    ring_for_each<NameCell>(db.files_read, [&](NameCell* c) { known = known || c->text == name; });
    if (known) return;
    if (NameCell* cell = sdb_new_name_cell(name)) ring_insert_before(cell, db.files_read);
}

}  // namespace

// Gathers every pin, across all placements, whose definition's first text equals the name. The
// ring is created only at the first match, so a component without such a pin returns null.
RingNode* net_find_named_pins(Component* component, const std::string& name) {
    RingNode* list = nullptr;
    for (Placement* p : component->placements) {
        if (!p) continue;
        for (PinInstance* pin : p->pins) {
            if (!pin || !pin->def || pin->def->texts[0] != name) continue;
            if (!list && !(list = ring_new())) return nullptr;
            if (ReferenceCell* c = sdb_new_ref_cell(pin)) ring_insert_before(c, list);
        }
    }
    if (list && ring_is_empty(list)) sdb_free_ref_list(list);
    return list;
}

// Does nothing but return false when the identity cannot be set. Otherwise the component is linked
// into the root level's component ring. Each placement is redrawn if its page is current and
// drawn; otherwise its segment is cleared.
bool net_rename_component(Component* component, const std::string& identity) {
    sch_select_view(SCH_VIEW_PAGE);
    if (!sdb_set_identity(component, identity)) return false;
    SchematicDatabase& db = sdb_state();
    ring_insert_before(component, db.root_level->components);
    for (Placement* p : component->placements) {
        if (!p) continue;
        if (p->page && p->page == db.current_page && sch_draw_state().drawn_page == p->page) sch_draw_part(p, 1);
        else sch_clear_segment(p->segment);
    }
    return true;
}

// Exchanges signals between two pin sets: each P pin ends on the last Q pin's old signal, and each
// Q pin on the last P pin's. Both lists are freed on every path.
void net_swap_pin_signals(RingNode*& first, RingNode*& second, RingNode* affected) {
    sch_select_view(SCH_VIEW_PAGE);
    Level* level = sdb_state().root_level;
    std::vector<PinInstance*> P = pins_of(first), Q = pins_of(second);
    if (P.empty() || Q.empty()) {
        sdb_free_ref_list(first);
        sdb_free_ref_list(second);
        return;
    }
    // The buses that list the pins, found before anything moves.
    std::vector<Signal*> p_bus, q_bus;
    // Bus listings are looked up before any pin moves, since the later steps rewrite breakouts and
    // bus lists.
    for (PinInstance* p : P) p_bus.push_back(bus_listing(level, p));
    for (PinInstance* q : Q) q_bus.push_back(bus_listing(level, q));

    Signal* s1 = nullptr;
    // s1 is whatever the last P pin yields. If that pin had no signal, s1 is null and the Q pins
    // go onto no signal.
    for (PinInstance* p : P) s1 = take_off(p, affected);
    PinInstance placeholder{};
    Signal* s2 = nullptr;
    std::vector<Signal*> held;   // buses whose breakouts stand at the placeholder
    // Same pattern as for P: s2 ends as the old signal of the last Q pin.
    for (size_t i = 0; i < Q.size(); ++i) {
        PinInstance* q = Q[i];
        s2 = take_off(q, affected);
        put_on(s1, q);
        if (s2 && scmd_is_bus_member(s2) && q_bus[i]) {
            move_breakouts(q_bus[i], q, &placeholder);
            held.push_back(q_bus[i]);
            sdb_add_unique_ref(affected, q_bus[i]);
        }
    }
    // Records whether any P breakouts were moved. Held Q breakouts go to P.back() only then, and
    // are removed otherwise.
    bool bus1 = false;
    for (size_t i = 0; i < P.size(); ++i) {
        PinInstance* p = P[i];
        put_on(s2, p);
        if (s1 && scmd_is_bus_member(s1) && p_bus[i]) {
            bus1 = true;
            // With no Q breakouts held, P's breakouts are removed rather than moved.
            move_breakouts(p_bus[i], p, held.empty() ? nullptr : Q.back());
            sdb_add_unique_ref(affected, p_bus[i]);
        }
    }
    for (Signal* b : held) move_breakouts(b, &placeholder, bus1 ? P.back() : nullptr);
    // Null entries and repeats are dropped so relist edits each bus once.
    std::vector<Signal*> buses;
    for (const std::vector<Signal*>* list : {&p_bus, &q_bus})
        for (Signal* b : *list) {
            bool known = !b;
            for (Signal* k : buses) known = known || k == b;
            if (!known) buses.push_back(b);
        }
    relist(buses, P, Q);
    sdb_free_ref_list(first);
    sdb_free_ref_list(second);
}

// Runs after each swap change in net_apply_back_annotation and returns at once when no signal was
// touched.
void net_finish_swaps(RingNode* affected) {
    if (ring_is_empty(affected)) return;
    SchematicDatabase& db = sdb_state();
    ring_for_each<ReferenceCell>(affected, [&](ReferenceCell* c) {
        sdb_drop_empty_connections(static_cast<Signal*>(c->target));
    });
    // Automatic mode unroutes every connection of the affected signals and rebuilds the routing
    // grid. Manual mode only highlights them.
    if (sch_routing_mode() == SCH_ROUTING_AUTOMATIC) {
        ring_for_each<ReferenceCell>(affected, [&](ReferenceCell* c) {
            auto* s = static_cast<Signal*>(c->target);
            ring_for_each<Connection>(s->connections, [&](Connection* k) { sdb_unroute_connection(k); });
        });
        sch_clear_routing_grid();
        sch_build_routing_grid();
        // A separate copy is made because `affected` is emptied below. The copy is freed here only
        // when the current page is not on the root level.
        RingNode* list = ring_new();
        if (list) {
            ring_for_each<ReferenceCell>(affected, [&](ReferenceCell* c) { sdb_add_unique_ref(list, c->target); });
            if (db.current_page && db.current_page->level == db.root_level) sch_update_signal_list(list, true);
            else sdb_free_ref_list(list);
        }
    } else {
        ring_for_each<ReferenceCell>(affected, [&](ReferenceCell* c) {
            auto* s = static_cast<Signal*>(c->target);
            if (s->flags & kSignalHighlight) return;
            s->flags = static_cast<uint8_t>(s->flags | kSignalHighlight);
            sch_highlight_connection(s);
        });
    }
    // Emptied so the same ring can collect the next change's signals.
    ring_clear(affected, RING_DISPOSE);
    sch_mark_modified();
}

// Renames are applied pair by pair. A pin swap uses one component for both pins, while a gate swap
// uses two. Counts of renames, swaps and skips are returned.
NetBackAnnotation net_apply_back_annotation(const std::vector<IrpChange>& changes, const std::string& file) {
    NetBackAnnotation done;
    std::vector<std::string> renamed_to;
    RingNode* affected = ring_new();
    if (!affected) return done;
    for (const IrpChange& change : changes) {
        if (change.kind == IRP_RENAME) {
            for (const IrpPair& pair : change.pairs) {
                if (pair.first.bad || pair.second.bad) {
                    report_bad(pair.first.bad ? pair.first : pair.second, file);
                    ++done.skipped;
                    continue;
                }
                // A rename to the same identity is passed over without being counted.
                if (pair.first.text == pair.second.text) continue;
                Component* c = root_component(pair.first.text);
                if (!c) {
                    reportf("\nTVK039 Missing component %s, can't rename.", pair.first.text);
                    ++done.skipped;
                    continue;
                }
                if (!net_rename_component(c, pair.second.text)) {
                    ++done.skipped;
                    continue;
                }
                sch_mark_modified();
                renamed_to.push_back(pair.second.text);
                ++done.renamed;
            }
            continue;
        }
        const bool gates = change.kind == IRP_SWAP_GATES;
        Component* a = nullptr;
        Component* b = nullptr;
        // The second component field is checked only for gate swaps; pin swaps ignore it.
        const IrpField* bad = change.first.bad ? &change.first : (gates && change.second.bad) ? &change.second : nullptr;
        if (bad) {
            report_bad(*bad, file);
            ++done.skipped;
            continue;
        }
        a = root_component(change.first.text);
        b = gates ? root_component(change.second.text) : a;
        if (!a || !b) {
            const std::string& missing = !a ? change.first.text : change.second.text;
            reportf(gates ? "\nTVK040 Missing component %s, can't swap gates." : "\nTVK042 Missing component %s, can't swap pins.",
                    missing);
            ++done.skipped;
            continue;
        }
        for (const IrpPair& pair : change.pairs) {
            if (pair.first.bad || pair.second.bad) {
                report_bad(pair.first.bad ? pair.first : pair.second, file);
                ++done.skipped;
                continue;
            }
            RingNode* first = net_find_named_pins(a, pair.first.text);
            // The second pin is searched only when the first exists, so the message names the
            // first missing pin.
            RingNode* second = first ? net_find_named_pins(b, pair.second.text) : nullptr;
            if (!first || !second) {
                const std::string& pin = !first ? pair.first.text : pair.second.text;
                const std::string& owner = !first ? a->identity : b->identity;
                sch_report(text_format("\nTVK043 No pin %s on %s.", pin.c_str(), owner.c_str()).c_str());
                sdb_free_ref_list(first);
                ++done.skipped;
                continue;
            }
            net_swap_pin_signals(first, second, affected);
            ++done.swapped;
        }
        // Called even when every pair was skipped; it then returns early on the empty ring.
        net_finish_swaps(affected);
    }
    sdb_free_ref_list(affected);
    // Renames may pass through a duplicate on their way (two identities exchanged); only those
    // that stay duplicated are worth a word. The identities are counted once, not per rename.
    std::unordered_map<std::string, int> count;
    // Identities are counted after all renames, so exchanges that pass through a duplicate are not
    // reported.
    ring_for_each<Component>(sdb_state().root_level->components, [&](Component* c) { ++count[c->identity]; });
    for (const std::string& id : renamed_to) {
        int& n = count[id];
        if (n < 2) continue;
        // If two renames both go to X and X ends on two components, X appears twice in renamed_to.
        // The first sets its count to 0, so the second is skipped.
        n = 0;   // reported once
        done.duplicated.push_back(id);
        reportf("\nWARNING, %s is the identity of more than one component.", id);
    }
    return done;
}

// The file is remembered only after its changes are applied; a cancelled choice applies nothing
// but still hides the highlight.
void net_back_annotate() {
    sch_flush_prompt();
    std::string name, bytes;
    if (choose_file(&name, &bytes)) {
        net_apply_back_annotation(irp_parse(bytes), name);
        remember_file(name);
    }
    sch_hide_highlight();
}
