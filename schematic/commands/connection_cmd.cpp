// The CONNECTION commands: pick loops over the connection operations, and the shared pick of a
// connection.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netops.h"
#include "schematic/commands/partops.h"
#include "schematic/commands/routeedit.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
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

// Each call reads the current level and page from the database state afresh, so a command always
// acts on the level and page current at that moment.
Level* level() { return sdb_state().current_level; }
Page* page() { return sdb_state().current_page; }
void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// A connection picked, or a signal named after the prompt; null (message shown) when none.
Signal* pick_or_type_signal(Input in, double row, double column, const char* prompt) {
    // A page pick goes through connection_at_point, so a pin hit also counts; a typed line asks
    // for a name and looks it up on the current level; any other input (a pick in another view)
    // yields null and shows nothing.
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
    // The proposal uses the default connection prefix. YES takes it without asking, and QUE asks
    // yes or no. A No, or any other mode, falls through to a typed name, and an empty answer
    // returns empty, which finish_make treats as giving up.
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

// A hit on a connection's drawing wins. Otherwise a hit pin leads to the signal that pin carries
// on the current level, and from there to that signal's connection on the current page. Without a
// current page the result is null.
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

// Nothing happens for a null page or the page already shown. The viewport is cleared and the
// current page's segments erased before the other page is drawn, so the old drawing does not stay
// under it.
void show_other_page(Page* p) {
    if (!p || p == sdb_state().current_page) return;
    gk_clear_viewport(SCH_VIEW_PAGE);
    if (sdb_state().current_page) sch_erase_page_segments(sdb_state().current_page, 1);
    sch_show_page(p);
}

// A null word array means the routing grid map could not be built, so commands that route stop
// here with the message.
bool grid_or_refusal() {
    if (sch_grid().words) return true;
    sch_show_prompt("\nSorry, not enough memory to run this command");
    return false;
}

}  // namespace scmd

// Codes 429 and 430 choose automatic and manual routing; every other code of this item, 431 among
// them, turns routing off.
void scmd_routing_mode() {
    sch_flush_prompt();
    switch (item_code()) {
    case 429: sch_set_routing_mode(SCH_ROUTING_AUTOMATIC); show("\nRouting: AUTOMATIC"); break;
    case 430: sch_set_routing_mode(SCH_ROUTING_MANUAL); show("\nRouting: MANUAL"); break;
    default: sch_set_routing_mode(SCH_ROUTING_OFF); show("\nRouting: OFF"); break;
    }
}

namespace {

// The buttons of Make, small lists of one entry each over the lower left corner of the page.
const float kRipUpBox[4] = {0.005f, 0.005f, 0.085f, 0.04f};
const float kMacroPinBox[4] = {0.09f, 0.005f, 0.19f, 0.04f};
// The list of the level's macro pins that MACRO-PIN opens.
const float kMacroPinListBox[4] = {0.005f, 0.05f, 0.2f, 0.5f};
constexpr double kMacroPinRow = 0.036;
constexpr int kMacroPinRows = 12;

// A one-entry list shown as a button (null when it cannot be made).
struct Button {
    // label is declared before entry, so it is built first and entry can point into its buffer.
    // Copying is deleted because a copy's entry would point into the other object's label, and
    // both copies would delete the same list.
    std::string label;
    char* entry;
    ListWindow* list = nullptr;
    Button(const char* text, const float* box) : label(text), entry(label.data()) {
        list = list_create(box[0], box[1], box[2], box[3], 1, static_cast<int>(label.size()), 1, &entry);
        if (!list) return;
        list->modal = 0;
        list_select(list);
    }
    ~Button() {
        if (list) list_delete(list);
    }
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
    // True (and the choice cleared) when the last pick chose the button.
    bool picked() {
        // The selection is reset to -1, so one pick is reported only once.
        if (!list || list->selected < 0) return false;
        list->selected = -1;
        return true;
    }
};

// The macro pins of a macro level: its own placements' pins, each name once.
std::vector<std::string> macro_pin_names(Level* l) {
    // The root level and a level without a type have no macro pins. Names come from texts[0] of
    // each pin's definition and are kept in order of first appearance, each name once.
    std::vector<std::string> names;
    if (!l || !l->type || l == sdb_state().root_level) return names;
    for (Placement* p : l->placements)
        if (p)
            for (PinInstance* pin : p->pins)
                if (pin && pin->def && std::find(names.begin(), names.end(), pin->def->texts[0]) == names.end())
                    names.push_back(pin->def->texts[0]);
    return names;
}

// The whole ring is walked. A pin counts only when its name matches and its placement's component
// is the current level.
bool listed(RingNode* pins, const std::string& name) {
    bool found = false;
    ring_for_each<ReferenceCell>(pins, [&](ReferenceCell* r) {
        auto* pin = static_cast<PinInstance*>(r->target);
        found = found || (pin && pin->def && pin->def->texts[0] == name && pin->placement &&
                          pin->placement->component == level());
    });
    return found;
}

// MACRO-PIN: the list of the level's macro pins, "<-- QUIT -->" first and then one "%c %s"
// entry per pin ('*' marking those already taken); each entry picked adds that macro pin and
// its namesakes to the pins, until "<-- QUIT -->" or a pick elsewhere. False when the pick
// was in the menus (left for the command loop).
bool pick_macro_pins(RingNode* pins) {
    // pin_names is fixed for the whole loop, but the list is rebuilt on each turn, so the '*'
    // marks show the pins just added. Entry 0 is QUIT, so entry k stands for pin_names[k-1].
    const std::vector<std::string> pin_names = macro_pin_names(level());
    for (;;) {
        std::vector<std::string> names{"<-- QUIT -->"};
        for (const std::string& n : pin_names) names.push_back(std::string(listed(pins, n) ? "*" : " ") + " " + n);
        std::vector<char*> entries;
        for (std::string& n : names) entries.push_back(n.data());
        const int rows = std::min<int>(kMacroPinRows, static_cast<int>(entries.size()));
        // The bottom edge is the top edge minus one row height per visible row. For example, 5
        // entries give 0.5 - 5 * 0.036 = 0.32; more than 12 entries still show only 12 rows.
        ListWindow* list = list_create(kMacroPinListBox[0], kMacroPinListBox[3] - rows * kMacroPinRow,
                                       kMacroPinListBox[2], kMacroPinListBox[3], static_cast<int>(entries.size()), 20,
                                       rows, entries.data());
        // When the list cannot be made, MACRO-PIN ends with true, so Make goes on collecting pins.
        if (!list) return true;
        list->modal = 0;
        list_select(list);
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        // The selection is read before list_delete, because the list is gone afterwards.
        const int k = list->selected;
        list_delete(list);
        if (in.kind == EDITOR_INPUT_CLOSED) return true;
        // QUIT (k == 0), a pick outside the list that is not a menu pick, and a closed window all
        // return true.
        if (k > 0 && k < static_cast<int>(names.size())) {
            scmd_connect_macro_pin(level(), pins, pin_names[static_cast<size_t>(k - 1)]);
            show("\nOK, you got pin " + pin_names[static_cast<size_t>(k - 1)] + ", please continue.");
            continue;
        }
        // A menu pick is handed to editor_input_ends_command, and false makes Make stop, so the
        // command loop can act on that pick.
        if (k < 0 && in.kind == EDITOR_INPUT_MENU) {
            editor_input_ends_command(in);
            return false;
        }
        return true;
    }
}

// The route Make draws by hand (MANUAL mode, or no grid map): its points, and the rubber
// band from the last one.
struct HandRoute {
    std::vector<SchDigitisedPoint> points;
    void add(double row, double column, PinInstance* pin) { points.push_back({row, column, pin}); }
    // A pin without a placement, or whose position cannot be found, adds no point; the pin itself
    // is still collected by the caller.
    void add_pin(PinInstance* pin) {
        double row, column;
        if (pin->placement && sch_pin_position(&row, &column, pin, pin->placement->grid_x, pin->placement->grid_y))
            add(row, column, pin);
    }
    // The band is turned off when there is no hand route or no point yet. Otherwise it stretches
    // from the last point.
    void band(bool on) {
        if (!on || points.empty()) {
            gk_echo_rubber_band(0, 0, 0);
            return;
        }
        sch_start_rubber_band(points.back().row, points.back().column);
    }
};

// Connects the collected pins under a name (the end of Make); a route drawn by hand becomes
// the legs of the connection on this page. True when the pins were connected.
bool finish_make(RingNode* pins, Signal* joined, HandRoute& route) {
    // A joined signal's name is used as it is. An asked name that comes back SCH_NET_AMBIGUOUS is
    // asked again. Any other failure, or an ambiguous result for a joined name, gives up.
    Signal* s = nullptr;
    for (;;) {
        std::string name = joined ? joined->name : ask_signal_name();
        if (name.empty()) return false;
        SchNetResult r = scmd_connect_pins(level(), pins, name, &s);
        if (r == SCH_NET_DONE) break;
        if (r != SCH_NET_AMBIGUOUS || joined) return false;
    }
    // Only a signal whose two low flag bits are clear, with a current page, takes the hand route.
    // It needs at least two points. Once the legs are added, the grid map is rebuilt so that it
    // includes them, and then the connection is drawn.
    Connection* c = s && (s->flags & 3) == 0 && page() ? sdb_signal_connection_on_page(s, page(), 0) : nullptr;
    if (c && route.points.size() > 1 && scmd_add_manual_route(c, route.points) > 0) {
        sch_clear_routing_grid();
        sch_build_routing_grid();
        sch_draw_connection(c);
    }
    return true;
}

}  // namespace

void scmd_connection_make() {
    sch_flush_prompt();
    const int code = item_code();
    show(item_prompt());
    RingNode* pins = ring_new();
    if (!pins) return;
    // Only Make (401) draws by hand, and only in MANUAL mode or when the grid map is missing;
    // otherwise the pins are connected without a drawn route.
    const bool by_hand = code == 401 && (sch_routing_mode() == SCH_ROUTING_MANUAL || !sch_grid().words);
    std::unique_ptr<Button> rip_up, macro_pin;
    if (by_hand) rip_up = std::make_unique<Button>("RIP-UP", kRipUpBox);
    // MACRO-PIN appears only for Make and only on a level that has macro pins.
    if (code == 401 && !macro_pin_names(level()).empty()) macro_pin = std::make_unique<Button>("MACRO-PIN", kMacroPinBox);
    HandRoute route;
    Signal* joined = nullptr;
    for (;;) {
        // The rubber band is shown while waiting and removed as soon as input arrives, so its echo
        // does not stay on screen while that input is handled.
        route.band(by_hand);
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        route.band(false);
        if (in.kind == EDITOR_INPUT_CLOSED) break;
        const int view = in.view;
        const double x = in.x, y = in.y;
        // The buttons are checked before the input's kind. A button pick arrives as a form pick,
        // and the check for EDITOR_INPUT_FORM below would otherwise drop it.
        if (rip_up && rip_up->picked()) {
            // The last digitised point goes (a pin's point stays with the pin).
            if (!route.points.empty() && !route.points.back().pin) route.points.pop_back();
            continue;
        }
        if (macro_pin && macro_pin->picked()) {
            if (!pick_macro_pins(pins)) break;
            continue;
        }
        if (in.kind == EDITOR_INPUT_FORM) continue;
        if (editor_input_ends_command(in)) break;
        if (view == SCH_VIEW_PAGE) {
            PinInstance* pin = sch_pick_pin(x, y);
            // Disconnect-1 (403) acts on each picked pin at once and collects nothing.
            if (code == 403) {
                if (!pin) show("\nYou missed!");
                else if (!pin->signal) show("\nThat pin is not connected.");
                else scmd_disconnect_pin(pin);
                continue;
            }
            if (pin) {
                // The pin's namesakes are added along with it. SDB_REF_PRESENT means the pin was
                // already in the ring.
                if (sdb_add_pin_with_namesakes(pins, pin) == SDB_REF_PRESENT) {
                    show("\nYou have already picked this pin.");
                    continue;
                }
                show("\nOK, you got pin " + pin->def->texts[0] + ", please continue.");
                if (by_hand) route.add_pin(pin);
                continue;
            }
            double row, column;
            sch_world_to_page(x, y, &row, &column);
            SchConnectionPick hit = sch_pick_connection(x, y);
            // A connection whose signal has the value 1 in its two low flag bits is not joined.
            // The pick then falls through to "You missed!" or to a hand point.
            if (hit.connection && hit.connection->signal && (hit.connection->signal->flags & 3) != 1) {
                // Joining an existing connection: the route meets it where it was picked.
                joined = hit.connection->signal;
                show("\nOK, you got " + joined->name + ", please continue.");
                if (by_hand) {
                    // The picked point is placed on the route before it is stored, so the hand
                    // route meets the joined connection there.
                    sch_place_route_point(&row, &column);
                    route.add(row, column, nullptr);
                }
                continue;
            }
            if (!by_hand) {
                show("\nYou missed!");
                continue;
            }
            if (route.points.empty()) {
                show("\nNo connection selected!");
                continue;
            }
            // Each new hand point is made orthogonal to the previous one, so every leg of the
            // route is straight.
            scmd_orthogonal_point(route.points.back().row, route.points.back().column, &row, &column);
            route.add(row, column, nullptr);
            continue;
        }
        // Only a typed line ends the collection, and Disconnect-1 has no collection to end.
        if (in.kind != EDITOR_INPUT_LINE || code == 403) continue;
        // The dialogue area ends the collection.
        if (ring_is_empty(pins)) {
            show("\nFirst pick some pins, please!");
            continue;
        }
        // The pins, points and joined signal are reset whatever finish_make returns, so the next
        // Make starts empty.
        finish_make(pins, joined, route);
        ring_clear(pins, RING_DISPOSE);
        route.points.clear();
        joined = nullptr;
    }
    // The loop ends only by break, so the pin ring is freed on every way out.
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
        // scmd_erase_connection returns the name that the confirmation shows.
        show("\nOK, " + scmd_erase_connection(c) + " deleted!");
    }
}

void scmd_connection_merge() {
    sch_flush_prompt();
    show(item_prompt());
    // main holds the first signal between picks. It is cleared after each merge, so the next pick
    // starts a new pair, with the first pick as the first argument.
    Signal* main = nullptr;
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        // These prompts have no leading newline, unlike the messages around them.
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
            // The name is asked again only after these three refusals; success, or any other
            // result, ends the rename of this signal.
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
        // A signal that exists but is not on this page gets a hint naming the page of its first
        // connection, when that connection has one.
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
    // Only -ALL (407) asks for confirmation, using the item's prompt; -all (416) reroutes at once.
    if (code == 407 && !sch_ask_yes_no(SCH_VIEW_ANSWER, item_prompt())) return;
    scmd_reroute_page(code == 407);
}

void scmd_connection_edit() {
    sch_flush_prompt();
    const int code = item_code();
    // Route-1 (408) and Clean-up (433) need the grid map; Unroute-all (428) does not.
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
            // A route with slanted legs is refused. Otherwise the clean-up is finished with the
            // old routing, and a yes to the question restores that old routing.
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
        // After unrouting, the grid map is rebuilt before drawing. Route-1 also clears the
        // route-state bits so that the autorouter treats the connection as unrouted.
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
        // This is reached only for Unroute-all and Route-1; Clean-up has already continued the
        // loop above.
        sch_mark_modified();
    }
}
