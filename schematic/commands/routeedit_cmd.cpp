// The CONNECTION commands that edit routes, identities and page references: the margin
// commands, Unroute-1, Identity ON/OFF, Name-add/-erase, Pageref-ON/-OFF, Fix references,
// Route manually and Move-point, Move-line and Make-point.
#include <string>
#include <vector>

#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/partops.h"
#include "schematic/commands/routeedit.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/routebuild.h"
#include "schematic/kernel/schprog.h"

namespace {

using namespace scmd;

Level* level() { return sdb_state().current_level; }
Page* page() { return sdb_state().current_page; }
void show(const std::string& text) { sch_show_prompt(text.c_str()); }
// A signal counts as a bus only when the two low bits of its flags are exactly 01; a null signal
// is never a bus.
bool is_bus(const Signal* s) { return s && (s->flags & 3) == 1; }

// A picked connection, or "\nYou did not pick any connection!" and null.
Connection* picked_connection(double row, double column) {
    Connection* c = connection_at_point(row, column);
    if (!c) show("\nYou did not pick any connection!");
    return c;
}

// Every edit result can be passed here unchecked, because SCH_EDIT_DONE prints nothing.
void refuse(SchRouteEdit r) {
    if (r != SCH_EDIT_DONE) show(scmd_route_edit_message(r));
}

// The route line picked at a page point, or the miss message (with or without its '!') and
// a line without connection.
SchRouteLine picked_line(double row, double column, const char* miss) {
    // A null connection filter searches every connection of the current page, and the first line
    // within tolerance wins.
    SchRouteLine line = scmd_find_route_line(nullptr, row, column);
    if (!line.connection) show(miss);
    return line;
}

// "\nDigitize the new location." and the page point digitised, false when the command ended.
bool new_location(double* row, double* column) {
    show("\nDigitize the new location.");
    return next_page_point(row, column);
}

}  // namespace

void scmd_connection_force() {
    sch_flush_prompt();
    // The item code is read before the grid check, so the choice of margin belongs to the menu
    // item that started this command.
    const int code = item_code();
    // Without a grid map the command ends before any prompt, because scmd_force_margin cannot
    // reroute without one.
    if (!grid_or_refusal()) return;
    show(item_prompt());
    // Codes 411, 412 and 413 force left, right and inside; any other item of this command releases
    // the references to free.
    int margin = SCH_MARGIN_FREE;
    if (code == 411) margin = SCH_MARGIN_LEFT;
    else if (code == 412) margin = SCH_MARGIN_RIGHT;
    else if (code == 413) margin = SCH_MARGIN_INSIDE;
    double row, column;
    // A miss only reports and waits for the next pick; the loop ends only when input ends.
    while (next_page_point(&row, &column))
        if (Connection* c = picked_connection(row, column)) scmd_force_margin(c, margin);
}

void scmd_connection_unroute_line() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        SchRouteLine line = picked_line(row, column, "\nYou did not pick any connection!");
        if (!line.connection) continue;
        // A bus line is refused with the signal's name and the loop goes on to the next pick.
        if (is_bus(line.connection->signal)) {
            show("\nSorry, " + line.connection->signal->name + " is a bus!");
            continue;
        }
        scmd_remove_route_line(line);
    }
}

void scmd_connection_identity() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Connection* c = picked_connection(row, column);
        if (!c) continue;
        // With the NO_IDENTITY bit clear the identity is showing, so a pick switches it off at
        // once and asks for no location.
        if (!(c->flags & SCH_CONNECTION_NO_IDENTITY)) {
            scmd_identity_off(c);
            continue;
        }
        double r, k;
        // Ending input here ends the whole command, not just this pick, and leaves the identity
        // off.
        if (!new_location(&r, &k)) return;
        // Points off the sheet are refused and asked again until one lands in a grid cell.
        while (!scmd_on_sheet(r, k)) {
            refuse(SCH_EDIT_OFF_SHEET);
            if (!next_page_point(&r, &k)) return;
        }
        scmd_identity_on(c, r, k);
    }
}

void scmd_connection_names() {
    sch_flush_prompt();
    const int code = item_code();
    show(item_prompt());
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        // Code 425 is Name-add; any other item of this command erases a copy.
        if (code == 425) {   // Name-add
            Connection* c = picked_connection(row, column);
            // The design state is taken before the copy exists, so dropping an unplaced copy can
            // restore it exactly.
            const int16_t state = sch_program().design_state;
            // The copy is first made at (0, 0), the page's corner, and then moved to the place the
            // user digitises.
            if (!c || !scmd_add_identity_copy(c, 0, 0)) continue;
            // The new copy is the last point of the connection's points ring, so it is the one the
            // move below works on.
            Point* cell = ring_last_as<Point>(c->points);
            double r, k;
            bool placed = false;
            while (!placed && new_location(&r, &k)) {
                SchRouteEdit e = scmd_move_identity(c, cell, r, k);
                refuse(e);
                placed = e == SCH_EDIT_DONE;
            }
            // If input ends before a valid place is given, the copy is taken back and the command
            // ends.
            if (!placed) {
                scmd_drop_unplaced_identity_copy(c, cell, state);
                return;
            }
            continue;
        }
        Point* cell = nullptr;
        // Copies are picked by the window coordinates wx and wy; cell stays null when the main
        // identity was hit.
        Connection* c = sch_pick_connection_identity(wx, wy, &cell);
        if (!c) {
            show("\nYou did not pick any connection!");
        } else if (is_bus(c->signal)) {
            show("\nSorry, " + c->signal->name + " is a bus!");
        } else if (!cell) {
            show("\nThis is the main identity. Use the command Identity ON/OFF instead.");
        } else {
            // scmd_erase_identity_copy takes cell by reference.
            scmd_erase_identity_copy(c, cell);
        }
    }
}

void scmd_connection_page_references() {
    sch_flush_prompt();
    // Code 434 means Pageref-ON; any other item of this command switches the references off.
    const bool on = item_code() == 434;
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column))
        if (Connection* c = picked_connection(row, column)) scmd_set_page_references(level(), c->signal, on);
}

void scmd_fix_references_command() {
    sch_flush_prompt();
    show(item_prompt());
    scmd_fix_references(level());
    show(" (OK)");
}

void scmd_route_manually() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        SchConnectionPick hit = sch_pick_connection(wx, wy);
        Connection* c = hit.connection;
        // A pin hit with no connection is turned into the connection of the pin's signal on the
        // current page.
        if (!c && hit.pin) {
            Signal* s = scmd_pin_page_signal(level(), hit.pin);
            c = s ? sdb_signal_connection_on_page(s, page(), 0) : nullptr;
            if (!c) {
                show("\nThat pin is not connected!");
                continue;
            }
        }
        if (!c) {
            show("\nYou did not pick any connection!");
            continue;
        }
        if (is_bus(c->signal)) {
            show("\nSorry, " + c->signal->name + " is a bus!");
            continue;
        }
        show("\nDigitize the next point.");
        // The legs start at the picked page point; the grid is rebuilt and the design marked
        // modified only when at least one leg was made.
        if (sch_build_route_legs(c, row, column) > 0) {
            sch_clear_routing_grid();
            sch_build_routing_grid();
            sch_draw_connection(c);
            sch_mark_modified();
        }
        // A menu pick that ended the route is the command loop's.
        if (menu_state().input_pending) return;
        // The prompt is shown again so each connection routed in turn starts from the same
        // instruction.
        show(item_prompt());
    }
}

void scmd_route_move_point() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column, wx, wy;
    while (next_page_point(&row, &column, &wx, &wy)) {
        // The vertex pick fills this ring with references to every route point at the hit vertex;
        // if the ring cannot be allocated the command ends.
        RingNode* refs = ring_new();
        if (!refs) return;
        double vr = 0, vc = 0;
        Connection* c = sch_pick_route_vertex(wx, wy, 0.5, false, refs, &vr, &vc);
        Point* cell = nullptr;
        // An identity text is tried only when no vertex was hit, so vertices take priority over
        // texts under the same cursor.
        Connection* named = c ? nullptr : sch_pick_connection_identity(wx, wy, &cell);
        std::vector<RoutePoint*> points;
        // The point pointers are copied out before the reference list is freed, and the refs'
        // targets are used as route points.
        ring_for_each<ItemRef>(refs, [&](ItemRef* r) { points.push_back(static_cast<RoutePoint*>(r->target)); });
        sdb_free_ref_list(refs);
        if (!c && !named) {
            show("\nYou did not pick any connection.");
            continue;
        }
        // A refused move asks for a new place for the same item; ending input ends the whole
        // command.
        for (;;) {
            double r, k;
            if (!new_location(&r, &k)) return;
            SchRouteEdit e = c ? scmd_move_route_points(c, points, r, k) : scmd_move_identity(named, cell, r, k);
            refuse(e);
            if (e == SCH_EDIT_DONE) break;
        }
        show(item_prompt());
    }
}

void scmd_route_move_line() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        SchRouteLine line = picked_line(row, column, "\nYou did not pick any connection.");
        if (!line.connection) continue;
        for (;;) {
            double r, k;
            if (!new_location(&r, &k)) return;
            SchRouteEdit e = scmd_move_route_line(line, r, k);
            refuse(e);
            // A slanted line stops the retries, since no other location can help, and the loop
            // goes on to the next pick.
            if (e == SCH_EDIT_DONE || e == SCH_EDIT_SLANTED) break;
        }
        show(item_prompt());
    }
}

void scmd_route_make_point() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        SchRouteLine line = picked_line(row, column, "\nYou did not pick any connection.");
        if (!line.connection) continue;
        // The vertex goes into the picked line nearest the pick itself; null means no memory, and
        // that pick is skipped.
        RoutePoint* p = scmd_make_route_point(line, row, column);
        if (!p) continue;
        for (;;) {
            double r, k;
            if (!new_location(&r, &k)) {
                // Ended before the point was put anywhere: it goes again.
                scmd_drop_straight_points(line.connection);
                return;
            }
            // The new vertex is moved alone, as a one-element list, like a Move-point pick.
            SchRouteEdit e = scmd_move_route_points(line.connection, {p}, r, k);
            refuse(e);
            if (e == SCH_EDIT_DONE) break;
        }
        show(item_prompt());
    }
}
