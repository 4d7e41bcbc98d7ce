// The MACRO commands: pick loops over the macro hierarchy operations.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/editor/input.h"
#include "graphics/lists.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/macroops.h"
#include "schematic/commands/partops.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/group.h"
#include "schematic/kernel/pick.h"
#include "schematic/library/libcodec.h"

namespace {

using namespace scmd;

void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// What one input of a MACRO command was.
enum MacroInput : int {
    MACRO_END = 0,     // a menu pick (left for the command loop) or the end of input
    MACRO_PART = 1,    // a placed part picked on the page
    MACRO_TYPED = 2,   // a pick in the answer field: a name is typed
    MACRO_LISTED = 3,  // a type picked in the macro pick list
    MACRO_OTHER = 4,   // anything else, a miss on the page included
};

// Reads one input; a part or a listed type name is handed back.
MacroInput read_macro_input(Placement** part, std::string* listed) {
    const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
    if (in.kind == EDITOR_INPUT_CLOSED) return MACRO_END;
    SchPickLists& lists = sch_pick_lists();
    if (ListWindow* l = lists.macros; l && l->selected >= 0) {
        const int k = l->selected;
        l->selected = -1;
        if (k < lists.macro_count && lists.macro_names[k] != "<empty>") {
            *listed = lists.macro_names[k];
            return MACRO_LISTED;
        }
        return MACRO_OTHER;
    }
    if (in.kind == EDITOR_INPUT_FORM) return MACRO_OTHER;
    if (editor_input_ends_command(in)) return MACRO_END;
    if (in.kind == EDITOR_INPUT_LINE) return MACRO_TYPED;
    if (in.view != SCH_VIEW_PAGE) return MACRO_OTHER;
    *part = sch_pick_component(in.x, in.y);
    return *part ? MACRO_PART : MACRO_OTHER;
}

Level* level() { return sdb_state().current_level; }

// The macro pick list, shown while a command offers it and taken away when the command ends.
struct ShownMacroList {
    ShownMacroList() { sch_fill_macro_pick_list(1); }
    ~ShownMacroList() { sch_fill_macro_pick_list(0); }
    ShownMacroList(const ShownMacroList&) = delete;
    ShownMacroList& operator=(const ShownMacroList&) = delete;
};

// A component of the current level named on a typed line, or null (the refusal shown).
Component* typed_component() {
    std::string identity = ask_name("\nIdentity = ");
    if (identity.empty()) return nullptr;
    Component* c = sdb_find_component(level(), identity);
    if (!c) show(scmd_identity_not_here(level(), identity));
    return c;
}

// A component picked on the page or named on a typed line; null for anything else. False when
// the command ended.
bool next_component(Component** c) {
    Placement* part = nullptr;
    std::string listed;
    *c = nullptr;
    switch (read_macro_input(&part, &listed)) {
    case MACRO_END: return false;
    case MACRO_PART: *c = sdb_owner_component(part); return true;
    case MACRO_TYPED: *c = typed_component(); return true;
    default: return true;
    }
}

// The prompt of Inspect, naming the level being worked on.
void show_inspect_prompt() {
    const Level* l = level();
    const std::string name = l && l->type ? l->type->name : std::string(LIB_ROOT_TYPE);
    std::string prompt = item_prompt();
    const size_t at = prompt.find("%s");
    if (at != std::string::npos) prompt.replace(at, 2, name);
    show(prompt);
}

// The pins of a new macro's instance picked one by one: each goes to the next free place of
// its side, the pins not yet picked following in their order, until a menu pick ends it (or
// every pin has been picked).
void pick_macro_pins(Component* instance) {
    Placement* p = instance->placements.empty() ? nullptr : instance->placements[0];
    if (!p) return;
    const size_t pins = static_cast<size_t>(std::count_if(p->pins.begin(), p->pins.end(),
                                                          [](const PinInstance* pin) { return pin && pin->def; }));
    if (pins == 0) return;
    show("\nPick the pins of " + instance->type->name + " in their new order.");
    std::vector<const PinDef*> picked;
    double row, column, x, y;
    while (picked.size() < pins && next_page_point(&row, &column, &x, &y)) {
        PinInstance* pin = sch_pick_pin(x, y);
        if (!pin || pin->placement != p || !pin->def) {
            show("\nYou missed!");
            continue;
        }
        if (std::find(picked.begin(), picked.end(), pin->def) != picked.end()) {
            show("\nYou have already picked this pin.");
            continue;
        }
        picked.push_back(pin->def);
        scmd_arrange_macro_pins(instance, picked);
    }
}

}  // namespace

void scmd_macro_create() {
    sch_flush_prompt();
    std::string name;
    if (scmd_ask_new_type_name(&name)) scmd_new_macro_type(name);
}

void scmd_macro_copy() {
    sch_flush_prompt();
    show(item_prompt());
    Component* c = nullptr;
    while (next_component(&c)) {
        if (!c) continue;
        if (!c->type || !c->type->level) {
            show("\nNo internal description of that component.");
            continue;
        }
        std::string name;
        if (scmd_ask_new_type_name(&name)) scmd_copy_macro(c, name);
    }
}

void scmd_macro_define_everything() {
    sch_flush_prompt();
    if (scmd_macro_from_root_check() != SCH_MACRO_DONE) return;
    std::string name;
    if (scmd_ask_new_type_name(&name)) scmd_macro_from_root(name);
}

void scmd_macro_define_partial() {
    sch_flush_prompt();
    RingNode* group = ring_new();
    if (!group) return;
    SchGroupResult r = sch_select_group(group);
    std::vector<Placement*> parts;
    ring_for_each<ReferenceCell>(group, [&](ReferenceCell* c) { parts.push_back(static_cast<Placement*>(c->target)); });
    sdb_free_ref_list(group);
    if (r == SCH_GROUP_CANCELLED) return;
    // Only components count: a macro's own pins on its page stay where they are.
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](Placement* p) { return !sdb_owner_component(p); }),
                parts.end());
    if (parts.empty()) {
        show("\nNo components enclosed.");
        return;
    }
    std::string name, identity;
    if (!scmd_ask_new_type_name(&name)) return;
    if (!sch_ask_component_identity(&identity, false)) return;
    // The instance goes to the lowest row and column of the parts it replaces.
    int row = parts[0]->grid_x, column = parts[0]->grid_y;
    for (Placement* p : parts) {
        row = std::min<int>(row, p->grid_x);
        column = std::min<int>(column, p->grid_y);
    }
    Component* instance = nullptr;
    if (scmd_macro_from_box(sdb_state().current_page, parts, name, identity, row, column, &instance) ==
            SCH_MACRO_DONE &&
        instance)
        pick_macro_pins(instance);
}

void scmd_macro_expand() {
    sch_flush_prompt();
    show(item_prompt());
    Component* c = nullptr;
    while (next_component(&c))
        if (c) scmd_expand_macro(c);
}

void scmd_macro_level() {
    sch_flush_prompt();
    const int code = item_code();
    if (code == 610) {
        scmd_level_up();
        return;
    }
    if (code == 611) {
        scmd_level_top();
        return;
    }
    ShownMacroList list;
    if (code == 608) show_inspect_prompt();
    else show(item_prompt());
    for (;;) {
        Placement* part = nullptr;
        std::string listed;
        MacroInput in = read_macro_input(&part, &listed);
        if (in == MACRO_END) return;
        if (in == MACRO_TYPED) {
            listed = ask_name("\nType number = ");
            if (listed.empty()) continue;
        }
        if (code == 608) {
            SchMacroResult r = SCH_MACRO_REFUSED;
            if (in == MACRO_PART) r = scmd_inspect_part(part);
            else if (in == MACRO_LISTED || in == MACRO_TYPED) r = scmd_inspect_type(listed);
            if (r == SCH_MACRO_DONE) show_inspect_prompt();
            continue;
        }
        CompType* type = nullptr;
        if (in == MACRO_PART) {
            Component* c = sdb_owner_component(part);
            type = c ? c->type : nullptr;
        } else if (in == MACRO_LISTED || in == MACRO_TYPED) {
            type = sdb_find_component_type(listed);
            if (!type) show("\n" + listed + " not in library!");
        }
        if (type) scmd_set_expand_mode(type, code == 613 ? 1 : code == 614 ? 2 : 0);
    }
}

void scmd_macro_erase() {
    sch_flush_prompt();
    ShownMacroList list;
    show(item_prompt());
    for (;;) {
        Placement* part = nullptr;
        std::string name;
        MacroInput in = read_macro_input(&part, &name);
        if (in == MACRO_END) return;
        if (in == MACRO_TYPED) name = ask_name("\nType number = ");
        else if (in != MACRO_LISTED) continue;
        if (name.empty()) continue;
        CompType* type = sdb_find_component_type(name);
        if (!type || !type->level || name == LIB_ROOT_TYPE) {
            show("\n" + name + " not found!");
            continue;
        }
        if (scmd_erase_macro(type) == SCH_MACRO_DONE) sch_refresh_macro_pick_list();
    }
}
