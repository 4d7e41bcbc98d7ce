// The CONNECTION and PAGE commands: pick loops over the connection and page operations.
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/gk.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/commands/routeedit.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/routebuild.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/signalroute.h"

namespace {

using namespace scmd;

Level* level() { return sdb_state().current_level; }
Page* page() { return sdb_state().current_page; }
void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// A connection picked, or a signal named after the prompt; null (message shown) when none.
Signal* pick_or_type_signal(Input in, double row, double column, const char* prompt) {
    if (in == INPUT_PAGE) {
        Connection* c = connection_at_point(row, column);
        if (!c) show("\nYou did not pick any connection!");
        return c ? c->signal : nullptr;
    }
    if (in != INPUT_TYPED) return nullptr;
    std::string name = ask_name(prompt);
    if (name.empty()) return nullptr;
    Signal* s = sdb_find_signal(level(), name);
    if (!s) show("\n" + name + " not found!");
    return s;
}

// The identity of a new connection under the Answer mode of the status panel.
std::string ask_signal_name() {
    std::string proposal = scmd_propose_signal_name(level(), sch_defaults().connection_prefix);
    switch (sch_defaults().answer) {
    case SCH_ANSWER_YES:
        show("\nIdentity = " + proposal);
        return proposal;
    case SCH_ANSWER_QUE: {
        std::string question = "\nIdentity = " + proposal;
        if (sch_ask_yes_no(SCH_VIEW_ANSWER, question.c_str())) return proposal;
        break;
    }
    default: break;
    }
    return ask_name("\nIdentity = ");
}

}  // namespace

namespace scmd {

Connection* connection_at_point(double row, double column) {
    double wx, wy;
    sch_page_to_world(row, column, &wx, &wy);
    SchConnectionPick hit = sch_pick_connection(wx, wy);
    if (hit.connection) return hit.connection;
    if (hit.pin && sdb_state().current_page) {
        Signal* s = scmd_pin_page_signal(sdb_state().current_level, hit.pin);
        return s ? sdb_signal_connection_on_page(s, sdb_state().current_page, 0) : nullptr;
    }
    return nullptr;
}

bool grid_or_refusal() {
    if (sch_grid().words) return true;
    sch_show_prompt("\nSorry, not enough memory to run this command");
    return false;
}

}  // namespace scmd

void scmd_routing_mode() {
    sch_flush_prompt();
    switch (item_code()) {
    case 429: sch_set_routing_mode(SCH_ROUTING_AUTOMATIC); show("\nRouting: AUTOMATIC"); break;
    case 430: sch_set_routing_mode(SCH_ROUTING_MANUAL); show("\nRouting: MANUAL"); break;
    default: sch_set_routing_mode(SCH_ROUTING_OFF); show("\nRouting: OFF"); break;
    }
}

void scmd_connection_make() {
    sch_flush_prompt();
    const int code = item_code();
    show(item_prompt());
    RingNode* pins = ring_new();
    if (!pins) return;
    for (;;) {
        double row, column, wx, wy;
        Input in = read(&row, &column, &wx, &wy);
        if (in == INPUT_END) break;
        if (in == INPUT_PAGE) {
            PinInstance* pin = sch_pick_pin(wx, wy);
            if (code == 403) {
                if (!pin) show("\nYou missed!");
                else if (!pin->signal) show("\nThat pin is not connected.");
                else scmd_disconnect_pin(pin);
                continue;
            }
            if (!pin) {
                show("\nYou missed!");
                continue;
            }
            if (sdb_add_pin_with_namesakes(pins, pin) == SDB_REF_PRESENT) show("\nYou have already picked this pin.");
            else show("\nOK, you got pin " + pin->def->texts[0] + ", please continue.");
            continue;
        }
        if (in != INPUT_TYPED || code == 403) continue;
        // The dialogue area ends the collection.
        if (ring_is_empty(pins)) {
            show("\nFirst pick some pins, please!");
            continue;
        }
        for (;;) {
            std::string name = ask_signal_name();
            if (name.empty()) break;
            if (scmd_connect_pins(level(), pins, name, nullptr) != SCH_NET_AMBIGUOUS) break;
        }
        ring_clear(pins, RING_DISPOSE);
    }
    sdb_free_ref_list(pins);
}

void scmd_connection_erase() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Connection* c = connection_at_point(row, column);
        if (!c) {
            show("\nYou did not pick any connection!");
            continue;
        }
        show("\nOK, " + scmd_erase_connection(c) + " deleted!");
    }
}

void scmd_connection_merge() {
    sch_flush_prompt();
    show(item_prompt());
    Signal* main = nullptr;
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        Signal* s = pick_or_type_signal(in, row, column, main ? "Second connection = " : "First connection = ");
        if (!s) continue;
        if (!main) {
            main = s;
            show("\nOK, you got " + s->name + "\nPick second connection!");
            continue;
        }
        scmd_merge_signals(main, s);
        main = nullptr;
    }
}

void scmd_connection_rename() {
    sch_flush_prompt();
    show(item_prompt());
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        Signal* s = pick_or_type_signal(in, row, column, "\nOld identity = ");
        if (!s) continue;
        show("\nOld identity = " + s->name);
        for (;;) {
            std::string name = ask_name("\nNew identity = ");
            if (name.empty()) break;
            SchNetResult r = scmd_rename_signal(s, name);
            if (r != SCH_NET_EXISTS && r != SCH_NET_BAD_BUS_NAME && r != SCH_NET_REFUSED) break;
        }
    }
}

void scmd_connection_highlight() {
    sch_flush_prompt();
    show(item_prompt());
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        if (in == INPUT_PAGE) {
            Connection* c = connection_at_point(row, column);
            if (!c) show("\nYou missed!");
            else scmd_highlight_signal(c->signal);
            continue;
        }
        if (in != INPUT_TYPED) continue;
        std::string name = ask_name("\nIdentity = ");
        if (name.empty()) continue;
        Signal* s = sdb_find_signal(level(), name);
        if (!s) {
            show("\n" + name + " not found.");
            continue;
        }
        if (!sdb_signal_connection_on_page(s, page(), 0)) {
            show("\n" + name + " not on this page.");
            if (Connection* c = ring_first_as<Connection>(s->connections))
                if (c->page) show("Look for example on page " + c->page->name + ".");
            continue;
        }
        scmd_highlight_signal(s);
    }
}

void scmd_reroute_page() {
    sch_flush_prompt();
    const int code = item_code();
    if (!grid_or_refusal()) return;
    if (code == 407 && !sch_ask_yes_no(SCH_VIEW_ANSWER, item_prompt())) return;
    scmd_reroute_page(code == 407);
}

void scmd_connection_edit() {
    sch_flush_prompt();
    const int code = item_code();
    if ((code == 408 || code == 433) && !grid_or_refusal()) return;
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Connection* c = connection_at_point(row, column);
        if (!c) {
            show("\nYou did not pick any connection!");
            continue;
        }
        Signal* s = c->signal;
        if (code == 433) {   // Clean-up
            RingNode* old = nullptr;
            if (scmd_clean_up_route(c, &old) == SCH_CLEANUP_SLANTED) {
                std::string message = "\n";
                if (s) message += s->name;
                message += " is not orthogonal. Sorry, can't clean up.";
                show(message);
                continue;
            }
            scmd_clean_up_finish(c, old, sch_ask_yes_no(SCH_VIEW_ANSWER, "Do you want the old routing back?") != 0);
            continue;
        }
        if (code == 428) {   // Unroute-all
            sdb_unroute_connection(c);
            sch_clear_routing_grid();
            sch_build_routing_grid();
            sch_draw_connection(c);
        } else {   // Route-1
            sdb_unroute_connection(c);
            c->flags = static_cast<uint8_t>(c->flags & ~SCH_ROUTE_STATE_MASK);
            sch_clear_routing_grid();
            sch_build_routing_grid();
            sch_autoroute_connection(c);
            sch_draw_connection(c);
        }
        (void)s;
        sch_mark_modified();
    }
}

// ---- PAGE --------------------------------------------------------------------------------

namespace {

// The page list over the page area: one "%c%s" entry per page, '*' marking the current one.
std::vector<std::string> page_entries() {
    std::vector<std::string> names;
    ring_for_each<Page>(level()->pages, [&](Page* p) { names.push_back((p == page() ? "*" : " ") + p->name); });
    return names;
}

const float kPageListBox[4] = {0.30f, 0.20f, 0.54f, 0.56f};

// Shows the page list and returns the page picked, or null (a menu pick is left for the
// command loop).
Page* choose_page() {
    std::vector<std::string> names = page_entries();
    int k = sch_choose_from_list(names, kPageListBox, 0.036, 10, 20, true);
    if (k < 0) return nullptr;
    return sdb_find_page(level(), names[static_cast<size_t>(k)].substr(1));
}

void make_current(Page* p) {
    if (!p || p == page()) return;
    gk_clear_viewport(SCH_VIEW_PAGE);
    if (page()) sch_erase_page_segments(page(), 1);
    sch_show_page(p);
}

// A page named after the prompt on a typed line ("\n%s not found!" when absent), or null.
Page* typed_page(const char* prompt) {
    std::string name = ask_name(prompt);
    if (name.empty()) return nullptr;
    Page* p = sdb_find_page(level(), name);
    if (!p) show("\n" + name + " not found!");
    return p;
}

}  // namespace

void scmd_page_menu() {
    menu_open_submenu();
    for (;;) {
        Page* p = choose_page();
        if (!p) return;
        make_current(p);
    }
}

void scmd_page_new() {
    sch_flush_prompt();
    for (;;) {
        std::string name = ask_name("\nNew work page = ");
        if (name.empty()) return;
        Page* p = scmd_add_page(level(), name, page() ? page()->format : sch_format_state().current);
        if (!p) continue;
        make_current(p);
        return;
    }
}

void scmd_page_rename() {
    sch_flush_prompt();
    Page* p = typed_page("\nOld page identity = ");
    if (!p) return;
    for (;;) {
        std::string name = ask_name("\nNew page identity = ");
        if (name.empty()) return;
        if (!scmd_rename_page(p, name)) continue;
        sch_report("\nWARNING! Page references may be incorrect. Use FIX REFERENCES to update.");
        if (p == page()) sch_show_page(p);
        return;
    }
}

void scmd_page_erase() {
    sch_flush_prompt();
    Page* p = typed_page("\nPage to delete = ");
    if (!p) return;
    if (!sch_ask_yes_no(SCH_VIEW_ANSWER, "Are you sure?")) return;
    const bool current = p == page();
    if (current) gk_clear_viewport(SCH_VIEW_PAGE);
    Page* fresh = scmd_erase_page(p);
    if (current && fresh) {
        sdb_state().current_page = nullptr;
        sch_show_page(fresh);
    }
}
