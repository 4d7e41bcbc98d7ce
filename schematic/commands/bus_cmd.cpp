// The BUS commands: pick loops over the bus operations (Make to NAME-erase, Show config).
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "graphics/editor/input.h"
#include "schematic/commands/busops.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/routeedit.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/routebuild.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/schprog.h"

namespace {

using namespace scmd;

// Bus commands work on the current level, unlike back annotation, which works on the root level.
Level* level() { return sdb_state().current_level; }
void show(const std::string& text) { sch_show_prompt(text.c_str()); }

bool contains(const std::vector<Signal*>& list, const Signal* s) {
    for (const Signal* m : list)
        if (m == s) return true;
    return false;
}

// Reads the "Bus signals: " line and adds its names in order; a name that cannot join skips
// the rest of the line.
void add_typed_members(std::vector<Signal*>& members) {
    // The line is upper-cased and split on whitespace. Names before a refused one stay added; a
    // repeated name draws a message and is not added twice.
    char line[256];
    if (sch_read_line("\nBus signals: ", line, sizeof line) == 0) return;
    text_upper(line);
    std::istringstream words(line);
    std::string name;
    while (words >> name) {
        Signal* s = nullptr;
        if (scmd_check_bus_member(level(), name, &s) != SCH_MEMBER_OK) return;
        if (contains(members, s)) show("\nYou already have " + name + ", no action.");
        else members.push_back(s);
    }
}

// Make (301).
void make_bus() {
    // Members gathered from page picks and typed names until a bus is made; cleared after each
    // naming attempt.
    std::vector<Signal*> members;
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        if (in == INPUT_PAGE) {
            Connection* c = connection_at_point(row, column);
            // A signal with either of the two low flag bits set is refused as an already picked
            // bus.
            if (!c || !c->signal) show("\nYou missed!");
            else if (c->signal->flags & 3) show("\nYou have already picked a bus!");
            else if (contains(members, c->signal)) show("\nYou already have " + c->signal->name + ", no action.");
            else {
                members.push_back(c->signal);
                show("\nOK, you got " + c->signal->name + ". Please continue!");
            }
            continue;
        }
        // Only typed input goes on to naming; any other kind of input is ignored.
        if (in != INPUT_TYPED) continue;
        add_typed_members(members);
        if (members.empty()) {
            show("\nNo bus signals, no bus made.");
            continue;
        }
        // Asks for a name again unless the bus was made, had no members, or the name was empty.
        for (;;) {
            std::string name = ask_name("\nBus name = ");
            if (name.empty()) break;
            SchBusResult r = scmd_make_bus(level(), members, name, nullptr);
            if (r == SCH_BUS_DONE || r == SCH_BUS_NO_MEMBERS) break;
        }
        members.clear();
    }
}

// The bus connection picked at a page point: a miss says "\nYou missed!", another connection
// the message given ("%s" the name).
Connection* picked_bus(double row, double column, const std::string& not_a_bus) {
    // Only the first "%s" in the message is replaced by the signal name.
    Connection* c = connection_at_point(row, column);
    if (!c || !c->signal) {
        show("\nYou missed!");
        return nullptr;
    }
    if (!scmd_is_bus(c->signal)) {
        std::string message = not_a_bus;
        if (size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, c->signal->name);
        show(message);
        return nullptr;
    }
    return c;
}

// FLIP and MOVE (303-306): a breakout picked by its outer end.
void breakouts(int code) {
    // 303 and 304 flip, 305 and 306 move; 304 and 306 act on the whole breakout group.
    const bool flip = code == 303 || code == 304;
    const bool all = code == 304 || code == 306;
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        double vr = row, vc = column;
        // vr and vc start at the click and may be changed by the pick. The breakout is sought at
        // the click first, then at that returned point.
        Connection* c = sch_pick_route_vertex(wx, wy, SCH_ROUTE_TOLERANCE, false, nullptr, &vr, &vc);
        RouteLeg* picked = nullptr;
        if (c && scmd_is_bus(c->signal)) {
            picked = scmd_breakout_at(c, row, column);
            if (!picked) picked = scmd_breakout_at(c, vr, vc);
        }
        if (!picked) {
            show("\nYou did not pick any breakout.");
            continue;
        }
        std::vector<RouteLeg*> group = scmd_breakout_group(c, picked, all);
        if (flip) {
            scmd_flip_breakouts(c, group);
            continue;
        }
        // The leg's first point is the outer end that the rubber band starts from.
        RoutePoint* outer = ring_first_as<RoutePoint>(picked->points);
        double nr, nc;
        int view = 0;
        // Cancelling the rubber band ends the whole command, not just this pick.
        if (!sch_rubber_band_point(outer->x, outer->y, &nr, &nc, &view)) return;
        // Only one offset is passed: the new column minus the outer end's y.
        scmd_move_breakouts(c, group, nc - outer->y);
    }
}

// UNDO-1 (307).
void undo_line() {
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        Connection* c = sch_pick_connection_route(nullptr, wx, wy, SCH_ROUTE_PICK_FIND, nullptr);
        if (!c) show("\nYou missed!");
        else if (!scmd_is_bus(c->signal)) show("\nThis is not a bus!");
        else if (!scmd_remove_bus_line(c, row, column)) show("\nYou missed!");
    }
}

// Autoroute (309): the bus picked by a line, else by a vertex.
void autoroute() {
    // Autorouting is refused before any pick when there is no grid.
    if (!grid_or_refusal()) return;
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        Connection* c = sch_pick_connection_route(nullptr, wx, wy, SCH_ROUTE_PICK_FIND, nullptr);
        if (!c) {
            show("\nYou missed!");
            continue;
        }
        if (!scmd_is_bus(c->signal)) {
            show("\nThis is not a bus!");
            continue;
        }
        scmd_autoroute_bus(c, SchBusPick{scmd_bus_line_at(c, row, column), row, column});
    }
}

// Manual (310): a route digitised by hand becomes bus lines.
void manual() {
    double row, column;
    while (next_page_point(&row, &column)) {
        Connection* c = picked_bus(row, column, "\n%s is not a bus.");
        if (!c) continue;
        show("\nDigitize the start point for the route.");
        double sr, sc;
        if (!next_page_point(&sr, &sc)) return;
        // The start goes where the rubber band puts the points after it.
        sch_place_route_point(&sr, &sc);
        show("\nGive me the next point.");
        // When legs were built, the last one is marked as a bus line and the grid is rebuilt. The
        // connection is redrawn and marked modified either way.
        if (sch_build_route_legs(c, sr, sc) > 0) {
            // The new leg is the last; the member pins it passes get their breakouts.
            if (RouteLeg* leg = ring_last_as<RouteLeg>(c->legs)) {
                leg->byte = static_cast<uint8_t>(leg->byte | SCH_LEG_BUS);
                scmd_add_passing_breakouts(c, leg);
            }
            sch_clear_routing_grid();
            sch_build_routing_grid();
        }
        sch_draw_connection(c);
        sch_mark_modified();
        // A menu pick that ended the route is the command loop's.
        if (menu_state().input_pending) return;
    }
}

// Identity ON/OFF, NAME-add and NAME-erase (311-313) on buses.
void identities(int code) {
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        // 313 erases an identity copy; a pick on the main identity is refused.
        if (code == 313) {
            Point* cell = nullptr;
            Connection* c = sch_pick_connection_identity(wx, wy, &cell);
            if (!c) show("\nYou missed!");
            else if (!scmd_is_bus(c->signal)) show("\nThis is not a bus!");
            else if (!cell) show("\nThis is the main identity. Use the command Identity ON/OFF instead.");
            else scmd_erase_identity_copy(c, cell);
            continue;
        }
        Connection* c = picked_bus(row, column, "\nThis is not a bus!");
        if (!c) continue;
        // For 311, an identity that is on is turned off at once; one that is off is placed at a
        // digitised point.
        const bool off = (c->flags & SCH_CONNECTION_NO_IDENTITY) != 0;
        if (code == 311 && !off) {
            scmd_identity_off(c);
            continue;
        }
        // Saved before a copy is added, so an unplaced copy can be dropped back to this state.
        const int16_t state = sch_program().design_state;
        if (code == 312 && !scmd_add_identity_copy(c, 0, 0)) continue;
        // A copy added by 312 is the last point of the connection.
        Point* cell = code == 312 ? ring_last_as<Point>(c->points) : nullptr;
        show("\nDigitize the new location.");
        double r, k;
        bool placed = false;
        // Repeats until a point is accepted; an off-sheet point or a failed move asks again.
        while (!placed && next_page_point(&r, &k)) {
            if (code == 311) {
                if (!(placed = scmd_on_sheet(r, k))) show(scmd_route_edit_message(SCH_EDIT_OFF_SHEET));
                else scmd_identity_on(c, r, k);
                continue;
            }
            SchRouteEdit e = scmd_move_identity(c, cell, r, k);
            if (e != SCH_EDIT_DONE) show(scmd_route_edit_message(e));
            placed = e == SCH_EDIT_DONE;
        }
        // Input ended before placement: any new copy is dropped and the command ends.
        if (!placed) {
            if (cell) scmd_drop_unplaced_identity_copy(c, cell, state);
            return;
        }
    }
}

}  // namespace

// Codes 302 and 308 are not in the switch and fall through to the shared pick loop below.
void scmd_bus_commands() {
    sch_flush_prompt();
    const int code = item_code();
    show(item_prompt());
    switch (code) {
    case 301: make_bus(); return;
    case 303: case 304: case 305: case 306: breakouts(code); return;
    case 307: undo_line(); return;
    case 309: autoroute(); return;
    case 310: manual(); return;
    case 311: case 312: case 313: identities(code); return;
    default: break;
    }
    // Un-make (302) and UNDO -all (308).
    double row, column;
    while (next_page_point(&row, &column)) {
        Connection* c = picked_bus(row, column, "\n%s is not a bus!");
        if (!c) continue;
        if (code == 302) {
            Signal* bus = c->signal;
            scmd_unmake_bus(bus);
        } else {
            scmd_undo_bus_routing(c);
        }
    }
}

namespace {

const float kConfigListBox[4] = {0.30f, 0.20f, 0.54f, 0.56f};

}  // namespace

// Only the first bus found is configured; the function returns after it.
void scmd_bus_show_config() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Connection* c = connection_at_point(row, column);
        if (!c || !c->signal) {
            show("\nYou missed!");
            continue;
        }
        // A member's own stubs lead to its bus.
        Signal* bus = scmd_is_bus_member(c->signal) ? scmd_bus_of_member(level(), c->signal) : c->signal;
        if (!scmd_is_bus(bus)) {
            show("\nNot a bus.");
            continue;
        }
        std::vector<Signal*> members = scmd_bus_configuration(bus);
        if (members.empty()) continue;
        // Edits go to this copy, which the list redisplays; members are changed only after the
        // list closes.
        std::vector<int> bits;
        for (Signal* m : members) bits.push_back(m->bit);
        // The list is headed by the bus name; an entry picked asks for its new bit number.
        for (;;) {
            std::vector<std::string> names{bus->name};
            for (size_t i = 0; i < members.size(); ++i) names.push_back(scmd_bus_config_entry(bits[i], members[i]->name));
            // A negative result closes the list. Index 0 is the bus name heading and is ignored;
            // index k is member k-1.
            int k = sch_choose_from_list(names, kConfigListBox, 0.03, 17, 20, false);
            if (k < 0) break;
            if (k == 0) continue;
            for (;;) {
                char answer[32];
                // An empty answer leaves the bit unchanged.
                if (sch_read_line("\n New bit number = ", answer, sizeof answer) == 0) break;
                int bit = 0;
                if (scmd_parse_bit_number(answer, &bit)) {
                    bits[static_cast<size_t>(k - 1)] = bit;
                    break;
                }
                show("\nIllegal value.");
            }
        }
        // Only changed bits are written, narrowed to int16_t, and each such change marks the
        // design modified.
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i]->bit != bits[i]) {
                members[i]->bit = static_cast<int16_t>(bits[i]);
                sch_mark_modified();
            }
        sch_regenerate_command();
        // The list was left by a menu pick (or the end of the input): the pick runs now.
        editor_hand_over_menu_input();
        return;
    }
}
