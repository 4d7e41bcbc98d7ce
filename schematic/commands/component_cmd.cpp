// The COMPONENT commands: pick loops over the component operations, and the shared pick loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "graphics/editor/input.h"
#include "graphics/lists.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/libreader.h"
#include "schematic/kernel/libsource.h"
#include "schematic/kernel/partdraw.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/pick.h"
#include "schematic/kernel/sdb.h"
#include "schematic/kernel/status.h"

namespace scmd {

Input read(double* row, double* column, double* wx, double* wy) {
    const EditorInput in = editor_next_input(-1, 0, 0);
    if (in.kind == EDITOR_INPUT_CLOSED) return INPUT_END;
    if (wx) *wx = in.x;
    if (wy) *wy = in.y;
    if (editor_input_ends_command(in)) return INPUT_END;
    if (in.kind == EDITOR_INPUT_LINE) return INPUT_TYPED;
    if (in.view != SCH_VIEW_PAGE) return INPUT_OTHER;
    sch_world_to_page(in.x, in.y, row, column);
    return INPUT_PAGE;
}

bool next_page_point(double* row, double* column, double* wx, double* wy) {
    for (;;) {
        Input in = read(row, column, wx, wy);
        if (in == INPUT_END) return false;
        if (in == INPUT_PAGE) return true;
    }
}

std::string ask_name(const char* prompt, char first) {
    for (;;) {
        char answer[81];
        std::string name;
        if (first) {
            // The key is shown behind the prompt; what is typed next follows it.
            const char typed[2] = {first, '\0'};
            sch_show_prompt((std::string(prompt) + typed).c_str());
            const int length = editor_read_line("", answer, sizeof answer - 1);
            // A close of the window ends the name too: the key alone is no name typed.
            if (sch_closing()) return std::string();
            name = std::string(1, first) + std::string(answer, static_cast<size_t>(length > 0 ? length : 0));
            first = 0;
            text_trim(answer, sizeof answer, name.c_str(), TEXT_TRIM_BOTH, ' ');
        } else if (editor_read_line(prompt, answer, sizeof answer) <= 0) {
            return std::string();
        }
        if (!answer[0]) return std::string();
        text_upper(answer);
        name = answer;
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

// Waits for the page point where a part goes and places it there; false when the command
// ended first.
bool drop_part(Placement* p) {
    double row, column;
    if (!next_page_point(&row, &column)) return false;
    int grow, gcolumn;
    part_point(p, row, column, &grow, &gcolumn);
    return scmd_place_part(p, page(), grow, gcolumn);
}

// The unplaced part of a component to place next: the only one, the first with Auto alloc.
// on, else the one the user picks among them, lined up at the right edge of the page. Null
// when the command ended first.
Placement* choose_unplaced_part(Component* c) {
    int unplaced = 0;
    for (Placement* p : c->placements) unplaced += p && !p->page;
    if (unplaced <= 1 || sch_defaults().auto_allocate) return scmd_first_unplaced(c);
    scmd_show_lineup(c, page());
    Placement* chosen = nullptr;
    double row, column;
    while (!chosen && next_page_point(&row, &column)) {
        chosen = scmd_lined_up_part_at(c, row, column);
        if (!chosen) show("\nYou missed the symbol, try again!");
    }
    scmd_hide_lineup(c);
    return chosen;
}

// Places the next part of a component, chosen among its unplaced ones and dropped on the page.
// False when the command ended.
// A component defined for this placement and given up before any of its parts was placed goes
// again, and the design is as modified as it was before, `state` (a definition of nothing is
// no change).
bool place_next_part(Component*& c, bool fresh, int16_t state) {
    if (!scmd_first_unplaced(c)) return true;
    Placement* p = choose_unplaced_part(c);
    // The special data go with the part chosen, before it is dragged.
    if (p && fresh && lib_type_has_special_data(c->type)) {
        if (lib_read_special_data(p, nullptr) == LIB_SPECIAL_CANCELLED) {
            scmd_drop_defined_component(c);
            sch_program().design_state = state;
            return true;
        }
    }
    if (p && drop_part(p)) return true;
    if (fresh && !scmd_component_page(c)) {
        scmd_drop_defined_component(c);
        sch_program().design_state = state;
    } else if (!fresh && scmd_is_connector(c) && (p = scmd_first_unplaced(c)) != nullptr) {
        // A connector part added for nothing goes again.
        sdb_remove_func_part(c, p);
    }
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

// Define's generated connector path for a name beginning "_GEC": the identity (a connector
// of the level gains a part), then the pin identity of the new one-pin part. False when
// nothing was made.
bool define_connector(const std::string& prefix, Component** c, bool* fresh) {
    std::string identity;
    if (!sch_ask_component_identity(&identity, false, SCH_IDENTITY_ANY) || !sdb_check_name(identity)) return false;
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

// Define's ordinary path for a type: the identity, then the component found or made. False
// when nothing is to be placed (the refusal shown).
bool define_of_type(CompType* type, bool read_now, Component** c, bool* fresh) {
    sdb_state().current_type = type;
    std::string identity;
    // A type read from a library for this Define goes again when no identity is given.
    if (!sch_ask_component_identity(&identity, read_now && !type->level, SCH_IDENTITY_ANY)) return false;
    SchDefineResult r = scmd_define_component(level(), type, identity, c);
    *fresh = r == SCH_DEFINE_NEW;
    return r == SCH_DEFINE_NEW || r == SCH_DEFINE_EXISTING;
}

// The inputs of Define: the macro-type and source-library pick lists (shown while it runs),
// the list of a picked library's types, a typed line, a pick on the page.
struct DefineInputs {
    ListWindow* types = nullptr;        // the types of the library picked last
    std::vector<std::string> type_names;
    std::vector<char*> type_entries;
    int library = -1;                   // its place among the unlocked libraries

    ~DefineInputs() { hide(); }
    // The lists are shown while a type is fetched and hidden while a part is placed, so that
    // the whole page can be picked.
    void show_lists() {
        sch_fill_macro_pick_list(1);
        sch_fill_library_pick_list(1);
    }
    void hide() {
        if (types) list_delete(types);
        types = nullptr;
        sch_fill_macro_pick_list(0);
        sch_fill_library_pick_list(0);
    }
    DefineInputs() = default;
    DefineInputs(const DefineInputs&) = delete;
    DefineInputs& operator=(const DefineInputs&) = delete;
};

enum DefineInput : int {
    DEFINE_END = 0,
    DEFINE_PAGE = 1,     // a page point
    DEFINE_TYPED = 2,    // a pick in the answer field, or a key typed (the type name follows)
    DEFINE_TYPE = 3,     // a type named in a list: *name, *library (-1 for the macro list)
};

// The entry of a list the last pick chose, or -1; the choice is cleared.
int take_selection(ListWindow* list, int count) {
    if (!list || list->selected < 0) return -1;
    int k = list->selected;
    list->selected = -1;
    return k < count ? k : -1;
}

// True for a key that begins a typed type name: any key but the mouse buttons' '1' to '3'
// (whose '2' also pans the page).
bool typing_key(int key) { return key > 0 && key != '1' && key != '2' && key != '3'; }

DefineInput read_define_input(DefineInputs& in, double* row, double* column, std::string* name, int* library,
                              char* first) {
    *first = 0;
    for (;;) {
        const EditorInput input = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        if (input.kind == EDITOR_INPUT_CLOSED) return DEFINE_END;
        const int view = input.view, key = input.key;
        const double x = input.x, y = input.y;
        SchPickLists& lists = sch_pick_lists();
        if (typing_key(key)) {
            // A key over a list is no pick of its entry.
            take_selection(lists.macros, lists.macro_count);
            take_selection(lists.libraries, lists.library_count);
            take_selection(in.types, static_cast<int>(in.type_names.size()));
            if (key >= 32 && key <= 126) *first = static_cast<char>(key);
            return DEFINE_TYPED;
        }
        int k = take_selection(lists.macros, lists.macro_count);
        if (k >= 0 && lists.macro_names[k] != "<empty>") {
            *name = lists.macro_names[k];
            *library = -1;
            return DEFINE_TYPE;
        }
        k = take_selection(lists.libraries, lists.library_count);
        if (k >= 0 && lists.library_names[k] != "<empty>") {
            if (in.types) list_delete(in.types);
            in.types = lib_list_library_types(k, in.type_names, in.type_entries);
            in.library = k;
            continue;
        }
        k = take_selection(in.types, static_cast<int>(in.type_names.size()));
        if (k >= 0) {
            *name = in.type_names[static_cast<size_t>(k)];
            *library = in.library;
            return DEFINE_TYPE;
        }
        if (input.kind == EDITOR_INPUT_FORM) continue;   // another form took the pick
        if (editor_input_ends_command(input)) return DEFINE_END;
        if (input.kind == EDITOR_INPUT_LINE) return DEFINE_TYPED;
        if (view == SCH_VIEW_PAGE) {
            sch_world_to_page(x, y, row, column);
            return DEFINE_PAGE;
        }
    }
}

// A type named in a list or typed: the design's, else read from the source libraries (the
// picked library only, for a name from its list). *read_now tells that it was read here.
CompType* type_named(const std::string& name, int library, bool* read_now) {
    *read_now = false;
    if (CompType* t = sdb_find_component_type(name)) return t;
    CompType* t = lib_read_component(name, "", library >= 0 ? lib_unlocked_library(library) : nullptr);
    *read_now = t != nullptr;
    return t;
}

}  // namespace

void scmd_component_define() {
    sch_flush_prompt();
    lib_special_data_begin_command();
    show(item_prompt());
    DefineInputs inputs;
    for (;;) {
        double row = 0, column = 0;
        std::string name;
        int library = -1;
        inputs.show_lists();
        char first = 0;
        DefineInput in = read_define_input(inputs, &row, &column, &name, &library, &first);
        inputs.hide();
        if (in == DEFINE_END) return;
        const int16_t state = sch_program().design_state;
        Component* c = nullptr;
        bool fresh = false;
        if (in == DEFINE_PAGE) {
            // A placed part: its component is completed.
            Placement* hit = pick_part(row, column);
            if (!hit) continue;
            c = sdb_owner_component(hit);
            if (!c || !scmd_first_unplaced(c)) {
                if (c) show("\nAll func. parts used in " + c->identity);
                continue;
            }
        } else {
            if (in == DEFINE_TYPED) name = ask_name("\nType number = ", first);
            if (name.empty()) continue;
            if (name.compare(0, 4, "_GEC") == 0) {
                // A connector type picked in a list gains a part under the plain prefix.
                if (!define_connector(in == DEFINE_TYPED ? name : std::string("_GEC"), &c, &fresh)) continue;
            } else {
                bool read_now = false;
                CompType* type = type_named(name, library, &read_now);
                if (!type) {
                    show("\n" + name + " not in library!");
                    continue;
                }
                if (!define_of_type(type, read_now, &c, &fresh)) continue;
            }
        }
        if (!place_next_part(c, fresh, state)) return;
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
            bool read_now = false;
            CompType* type = type_named(name, -1, &read_now);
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

namespace {

// The grid point of a part on a page of another sheet format: scaled from the one sheet to
// the other.
void scaled_point(const Page* from, const Page* to, int row, int column, int* r2, int* c2) {
    const SheetFormat* a = from ? from->format : nullptr;
    const SheetFormat* b = to ? to->format : nullptr;
    *r2 = row;
    *c2 = column;
    if (!a || !b || a->rows <= 0 || a->columns <= 0) return;
    *r2 = static_cast<int>(std::lround(static_cast<double>(row) * b->rows / a->rows));
    *c2 = static_cast<int>(std::lround(static_cast<double>(column) * b->columns / a->columns));
}

bool off_sheet(const std::vector<Placement*>& parts, int dr, int dc) {
    const SheetFormat* f = page() ? page()->format : nullptr;
    for (Placement* p : parts) {
        const int r = p->grid_x + dr, c = p->grid_y + dc;
        if (r < 0 || c < 0 || (f && (r > f->rows || c > f->columns))) return true;
    }
    return false;
}

// Moves the parts to another page chosen in the page list, the reference part to the place
// scaled from its old sheet to the new one and the others by the same offset; the new page
// is shown. False when the current page stays.
bool move_to_other_page(const std::vector<Placement*>& parts, Placement* reference) {
    Page* from = page();
    sch_select_page();
    Page* to = page();
    if (!to || to == from) return false;
    int row, column;
    scaled_point(from, to, reference->grid_x, reference->grid_y, &row, &column);
    const int dr = row - reference->grid_x, dc = column - reference->grid_y;
    // Offsets from the reference taken before any part moves.
    std::vector<std::pair<int, int>> at;
    for (Placement* p : parts) at.emplace_back(p->grid_x + dr, p->grid_y + dc);
    for (size_t i = 0; i < parts.size(); ++i) scmd_move_part(parts[i], to, at[i].first, at[i].second);
    return true;
}

// Drags parts by the reference part (Move, Move group) until a point on the page places them:
// a pick elsewhere than the page and the menus takes them to another page first, where the
// drag goes on. A group that would leave the sheet is refused. False when the command ended.
bool drag_parts(const std::vector<Placement*>& parts, Placement* reference) {
    for (;;) {
        double row, column;
        Input in = read(&row, &column);
        if (in == INPUT_END) return false;
        if (in != INPUT_PAGE) {
            move_to_other_page(parts, reference);
            // A menu pick in the page chooser ends the command.
            if (menu_state().input_pending) return false;
            continue;
        }
        int grow, gcolumn;
        part_point(reference, row, column, &grow, &gcolumn);
        const int dr = grow - reference->grid_x, dc = gcolumn - reference->grid_y;
        if (parts.size() > 1 && off_sheet(parts, dr, dc)) {
            show("\nAt least one symbol is off sheet. Try a new place.");
            continue;
        }
        std::vector<std::pair<int, int>> at;
        for (Placement* p : parts) at.emplace_back(p->grid_x + dr, p->grid_y + dc);
        for (size_t i = 0; i < parts.size(); ++i) scmd_move_part(parts[i], page(), at[i].first, at[i].second);
        return true;
    }
}

}  // namespace

void scmd_component_move() {
    sch_flush_prompt();
    show(item_prompt());
    double row, column;
    while (next_page_point(&row, &column)) {
        Placement* p = pick_part(row, column);
        if (p && !drag_parts({p}, p)) return;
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
        if (!drag_parts(parts, reference)) return;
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
            int64_t n = 0;
            if (text_parse_integer(answer, {.low = INT32_MIN, .high = INT32_MAX}, &n) != TEXT_NUMBER_OK ||
                !scmd_rotation_increment_ok(static_cast<int>(n))) {
                show("\n-359 to +359 degrees, please");
                continue;
            }
            scmd_rotate_part(p, scmd_rotated_orientation(219, p->orientation, static_cast<int>(n)));
            return;
        }
    }
    case 209: {   // Change parameter
        if (c && lib_type_has_special_data(c->type)) {
            LibSpecialResult r = lib_read_special_data(p, nullptr);
            if (r != LIB_SPECIAL_FAILED) {
                if (r == LIB_SPECIAL_STORED) sch_draw_part_under_wires(p);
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
        sch_draw_part_under_wires(p);
        sch_mark_modified();
        return;
    }
    case 210: scmd_highlight_component(c); return;
    case 211: case 212: case 213: case 214: case 215: case 216: {
        static const int bits[] = {4, 4, 2, 2, 8, 8};
        int bit = bits[code - 211];
        const int16_t before = p->flags;
        p->flags = static_cast<int16_t>((code - 211) % 2 == 0 ? p->flags & ~bit : p->flags | bit);
        // A text shown already (or hidden already) stays as it was: nothing to redraw or save.
        if (p->flags == before) return;
        sch_draw_part_under_wires(p);
        sch_mark_modified();
        return;
    }
    case 222: {   // Scale
        std::snprintf(text, sizeof text, "\nCurrent scale = %f", p->scale);
        show(text);
        for (;;) {
            char answer[40];
            if (sch_read_line("\n", answer, sizeof answer) == 0) return;
            double s = 0;
            if (text_parse_real(answer, {.finite = false}, &s) != TEXT_NUMBER_OK || !scmd_scale_ok(s)) {
                show("\nIllegal value");
                continue;
            }
            // The scale the part has already changes nothing.
            if (static_cast<float>(s) == p->scale) return;
            p->scale = static_cast<float>(s);
            sdb_note_change(SDB_PLACEMENT_CHANGED, p);
            sch_draw_part_under_wires(p);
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
