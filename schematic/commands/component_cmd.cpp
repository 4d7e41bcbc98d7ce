// The COMPONENT commands: pick loops over the component operations, and the shared pick loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace scmd {

Input read(double* row, double* column, double* wx, double* wy) {
    int view = -1;
    double x = 0, y = 0;
    if (sch_read_input(&view, &x, &y) == 0) return INPUT_END;
    if (wx) *wx = x;
    if (wy) *wy = y;
    if (view == SCH_VIEW_MENU) {
        sch_pass_pick_to_main_loop();
        return INPUT_END;
    }
    if (view == SCH_VIEW_ANSWER) return INPUT_TYPED;
    if (view != SCH_VIEW_PAGE) return INPUT_OTHER;
    sch_world_to_page(x, y, row, column);
    return INPUT_PAGE;
}

bool next_page_point(double* row, double* column, double* wx, double* wy) {
    for (;;) {
        Input in = read(row, column, wx, wy);
        if (in == INPUT_END) return false;
        if (in == INPUT_PAGE) return true;
    }
}

std::string ask_name(const char* prompt) {
    for (;;) {
        char answer[81];
        if (sch_read_line(prompt, answer, sizeof answer) == 0) return std::string();
        text_upper(answer);
        std::string name = answer;
        if (name.find(' ') == std::string::npos) return name;
        sch_show_prompt("\nSpace not allowed here.");
    }
}

}  // namespace scmd

namespace {

using namespace scmd;

Level* level() { return sdb_state().current_level; }
Page* page() { return sdb_state().current_page; }

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// The grid point of a page pick for a part: beside another part of the same component when
// the point falls on one, else snapped to the page grid.
void part_point(const Placement* p, double row, double column, int* grow, int* gcolumn) {
    double wx, wy;
    sch_page_to_world(row, column, &wx, &wy);
    if (sch_place_part_beside(p, wx, wy, grow, gcolumn)) return;
    sch_snap_part_point(&row, &column);
    *grow = static_cast<int>(std::lround(row));
    *gcolumn = static_cast<int>(std::lround(column));
}

// A placed part picked at a page point ("You did not hit any component." on a miss).
Placement* pick_part(double row, double column) {
    double wx, wy;
    sch_page_to_world(row, column, &wx, &wy);
    return sch_pick_component(wx, wy);
}

// A component type by name: the design's, else read from the source libraries.
CompType* find_type(const std::string& name) {
    if (CompType* t = sdb_find_component_type(name)) return t;
    return lib_read_component(name, "", nullptr);
}

// Waits for the page point where a part goes and places it there; false when the command
// ended first.
bool drop_part(Placement* p) {
    double row, column;
    if (!next_page_point(&row, &column)) return false;
    int grow, gcolumn;
    part_point(p, row, column, &grow, &gcolumn);
    return scmd_place_part(p, page(), grow, gcolumn);
}

// Places the next unplaced part of a component (Define steps 7 and 8). False when the command
// ended.
bool place_next_part(Component*& c, bool fresh) {
    Placement* p = scmd_first_unplaced(c);
    if (!p) return true;
    const std::string& kind = c->type->symbol_kind;
    if (fresh && !kind.empty() && kind != "#" && kind != "SYMBOL") {
        if (lib_read_special_data(p, nullptr) == LIB_SPECIAL_CANCELLED) {
            scmd_drop_defined_component(c);
            return true;
        }
    }
    int row, column;
    scmd_lineup_position(page(), c, 0, &row, &column);
    if (drop_part(p)) return true;
    if (fresh && !scmd_component_page(c)) scmd_drop_defined_component(c);
    // A connector part added for nothing goes again.
    else if (!fresh && scmd_is_connector(c) && !p->page) sdb_remove_func_part(c, p);
    return false;
}

// The pin identity of a connector's new part: the first free number proposed ("Pin identity =
// /%d/") as the Answer setting says, else typed; empty when cancelled.
std::string ask_pin_identity(const Component* c) {
    const std::string proposal = std::to_string(scmd_connector_pin_proposal(c));
    const int mode = sch_status_value(SCH_STATUS_ANSWER);
    if (mode == SCH_ANSWER_YES) {
        show("\nPin identity = " + proposal);
        return proposal;
    }
    if (mode == SCH_ANSWER_QUE) {
        char question[80];
        std::snprintf(question, sizeof question, "Pin identity = /%d/", scmd_connector_pin_proposal(c));
        if (sch_ask_yes_no(SCH_VIEW_ANSWER, question)) return proposal;
    }
    return ask_name("\nPin identity = ");
}

// Define's generated connector path for a typed name beginning "_GEC": the identity, then the
// pin identity of the new one-pin part. False when nothing was made.
bool define_connector(const std::string& prefix, Component** c, bool* fresh) {
    std::string identity;
    if (!sch_ask_component_identity(&identity, false) || !sdb_check_name(identity)) return false;
    for (;;) {
        std::string pin = ask_pin_identity(sdb_find_component(level(), identity));
        if (pin.empty()) return false;
        SchDefineResult r = scmd_define_connector(level(), prefix, identity, pin, c);
        if (r == SCH_DEFINE_NEW || r == SCH_DEFINE_EXISTING) {
            *fresh = r == SCH_DEFINE_NEW;
            return true;
        }
        if (r != SCH_DEFINE_FAILED) return false;
    }
}

}  // namespace

void scmd_component_define() {
    sch_flush_prompt();
    lib_special_data_begin_command();
    show(item_prompt());
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        Component* c = nullptr;
        bool fresh = false;
        if (in == INPUT_PAGE) {
            // A placed part: its component is completed.
            Placement* hit = pick_part(row, column);
            if (!hit) continue;
            c = sdb_owner_component(hit);
            if (!c || !scmd_first_unplaced(c)) {
                if (c) show("\nAll func. parts used in " + c->identity);
                continue;
            }
        } else if (in == INPUT_TYPED) {
            std::string name = ask_name("\nType number = ");
            if (name.empty()) continue;
            if (name.compare(0, 4, "_GEC") == 0) {
                if (!define_connector(name, &c, &fresh)) continue;
                if (!place_next_part(c, fresh)) return;
                continue;
            }
            CompType* type = find_type(name);
            if (!type) {
                show("\n" + name + " not in library!");
                continue;
            }
            sdb_state().current_type = type;
            std::string identity;
            if (!sch_ask_component_identity(&identity, true)) continue;
            SchDefineResult r = scmd_define_component(level(), type, identity, &c);
            if (r != SCH_DEFINE_NEW && r != SCH_DEFINE_EXISTING) continue;
            fresh = r == SCH_DEFINE_NEW;
        } else {
            continue;
        }
        if (!place_next_part(c, fresh)) return;
    }
}

void scmd_component_redefine() {
    sch_flush_prompt();
    show(item_prompt());
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        Component* c = nullptr;
        if (in == INPUT_PAGE) {
            c = sdb_owner_component(pick_part(row, column));
        } else if (in == INPUT_TYPED) {
            std::string identity = ask_name("\nIdentity = ");
            if (identity.empty()) continue;
            c = sdb_find_component(level(), identity);
            if (!c) show(scmd_identity_not_here(level(), identity));
        }
        if (!c) continue;
        for (;;) {
            std::string name = ask_name(("\nCurrent type = " + c->type->name + ", New type = ").c_str());
            if (name.empty()) break;
            CompType* type = find_type(name);
            if (!type) {
                show("\n" + name + " not in library!");
                continue;
            }
            scmd_redefine_component(c, type);
            break;
        }
    }
}

void scmd_component_erase() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Placement* p = pick_part(row, column);
        if (p) show(scmd_erase_placement(p));
    }
}

void scmd_component_move() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Placement* p = pick_part(row, column);
        if (!p) continue;
        if (!next_page_point(&row, &column)) return;
        int grow, gcolumn;
        part_point(p, row, column, &grow, &gcolumn);
        scmd_move_part(p, page(), grow, gcolumn);
    }
}

void scmd_component_move_group() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Placement* reference = pick_part(row, column);
        if (!reference) continue;
        RingNode* group = ring_new();
        if (!group) return;
        SchGroupResult r;
        while ((r = sch_select_group(group)) == SCH_GROUP_EMPTY) show("\nNo symbols selected.");
        if (r == SCH_GROUP_CANCELLED) {
            sdb_free_ref_list(group);
            return;
        }
        std::vector<Placement*> parts;
        ring_for_each<ReferenceCell>(group, [&](ReferenceCell* c) { parts.push_back(static_cast<Placement*>(c->target)); });
        sdb_free_ref_list(group);
        if (std::find(parts.begin(), parts.end(), reference) == parts.end()) parts.push_back(reference);
        for (;;) {
            if (!next_page_point(&row, &column)) return;
            int grow, gcolumn;
            part_point(reference, row, column, &grow, &gcolumn);
            const int dr = grow - reference->grid_x, dc = gcolumn - reference->grid_y;
            const SheetFormat* f = page()->format;
            bool off = false;
            for (Placement* p : parts) {
                int r2 = p->grid_x + dr, c2 = p->grid_y + dc;
                off = off || r2 < 0 || c2 < 0 || (f && (r2 > f->rows || c2 > f->columns));
            }
            if (off) {
                show("\nAt least one symbol is off sheet. Try a new place.");
                continue;
            }
            for (Placement* p : parts) scmd_move_part(p, page(), p->grid_x + dr, p->grid_y + dc);
            break;
        }
    }
}

namespace {

// The edits that act on one picked part.
void edit_part(Placement* p, int code) {
    Component* c = sdb_owner_component(p);
    char text[160];
    switch (code) {
    case 206: {   // Reallocate
        std::string identity = ask_name("\nNew identity = ");
        if (identity.empty()) return;
        Component* target = sdb_find_component(level(), identity);
        if (!target) {
            show("\n" + identity + " does not exist!");
            return;
        }
        std::string refusal = scmd_reallocate_part(p, target);
        if (!refusal.empty()) show(refusal);
        return;
    }
    case 207: {   // Rename
        if (!c) return;
        show("\nOld identity = " + c->identity);
        std::string identity = ask_name("\nNew identity = ");
        if (!identity.empty()) scmd_rename_component(c, identity);
        return;
    }
    case 208: scmd_mirror_part(p); return;
    case 217: case 218: case 220: case 221: {
        scmd_rotate_part(p, scmd_rotated_orientation(code, p->orientation));
        if (code == 220 || code == 221) {
            std::snprintf(text, sizeof text, "\n%d degrees", p->orientation);
            show(text);
        }
        return;
    }
    case 219: {
        for (;;) {
            std::snprintf(text, sizeof text, "\nCurrent orientation = %d degrees, Increment = ", p->orientation);
            char answer[40];
            if (sch_read_line(text, answer, sizeof answer) == 0) return;
            char* end = nullptr;
            long n = std::strtol(answer, &end, 10);
            if (end == answer || *end || !scmd_rotation_increment_ok(static_cast<int>(n))) {
                show("\n-359 to +359 degrees, please");
                continue;
            }
            scmd_rotate_part(p, scmd_rotated_orientation(219, p->orientation, static_cast<int>(n)));
            return;
        }
    }
    case 209: {   // Change parameter
        const std::string& kind = c && c->type ? c->type->symbol_kind : std::string();
        if (!kind.empty() && kind != "#" && kind != "SYMBOL") {
            LibSpecialResult r = lib_read_special_data(p, nullptr);
            if (r != LIB_SPECIAL_FAILED) {
                if (r == LIB_SPECIAL_STORED) sch_draw_part(p, 1);
                return;
            }
        }
        std::string prompt = p->parameter_text.empty() || p->parameter_text == "#"
                                 ? std::string("\nText string = ")
                                 : "\nOld text string = " + p->parameter_text + ", New text string = ";
        std::string value = ask_name(prompt.c_str());
        if (value.empty() || !sdb_check_name(value)) return;
        p->parameter_text = value;
        p->flags = static_cast<int16_t>(p->flags & ~8);
        sch_draw_part(p, 1);
        sch_mark_modified();
        return;
    }
    case 210: scmd_highlight_component(c); return;
    case 211: case 212: case 213: case 214: case 215: case 216: {
        static const int bits[] = {4, 4, 2, 2, 8, 8};
        int bit = bits[code - 211];
        p->flags = static_cast<int16_t>((code - 211) % 2 == 0 ? p->flags & ~bit : p->flags | bit);
        sch_draw_part(p, 1);
        sch_mark_modified();
        return;
    }
    case 222: {   // Scale
        std::snprintf(text, sizeof text, "\nCurrent scale = %f", p->scale);
        show(text);
        for (;;) {
            char answer[40];
            if (sch_read_line("\n", answer, sizeof answer) == 0) return;
            char* end = nullptr;
            double s = std::strtod(answer, &end);
            if (end == answer || *end || !scmd_scale_ok(s)) {
                show("\nIllegal value");
                continue;
            }
            p->scale = static_cast<float>(s);
            sch_draw_part(p, 1);
            sch_mark_modified();
            return;
        }
    }
    default: return;
    }
}

}  // namespace

void scmd_component_edit() {
    sch_flush_prompt();
    const int code = item_code();
    show(item_prompt());
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return;
        if (in == INPUT_TYPED && (code == 210 || code == 207)) {
            std::string identity = ask_name(code == 207 ? "\nOld identity = " : "\nIdentity = ");
            if (identity.empty()) continue;
            Component* c = sdb_find_component(level(), identity);
            if (!c) {
                show(code == 210 ? scmd_identity_not_here(level(), identity) : "\n" + identity + " not found!");
                continue;
            }
            if (code == 210) {
                Placement* here = nullptr;
                for (Placement* p : c->placements)
                    if (p && p->page == page()) here = p;
                if (!here) {
                    Page* other = scmd_component_page(c);
                    show("\n" + identity + " not on this page.");
                    if (other) show("Look for example on page " + other->name + ".");
                    continue;
                }
                scmd_highlight_component(c);
            } else if (Placement* p = c->placements.empty() ? nullptr : c->placements[0]) {
                edit_part(p, code);
            }
            continue;
        }
        if (in != INPUT_PAGE) continue;
        if (Placement* p = pick_part(row, column)) edit_part(p, code);
    }
}
