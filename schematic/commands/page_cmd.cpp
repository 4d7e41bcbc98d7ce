// The PAGE commands: the page list of the PAGE menu, New, Rename and Erase.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/editor/input.h"
#include "graphics/gk.h"
#include "graphics/lists.h"
#include "schematic/commands/cmdloop.h"
#include "schematic/commands/commands.h"
#include "schematic/commands/netops.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/format.h"
#include "schematic/kernel/pages.h"
#include "schematic/kernel/sdb.h"

namespace {

using namespace scmd;

Level* level() { return sdb_state().current_level; }
Page* page() { return sdb_state().current_page; }
void show(const std::string& text) { sch_show_prompt(text.c_str()); }

// The page list over the page area: one "%c%s" entry per page, '*' marking the current one.
std::vector<std::string> page_entries() {
    std::vector<std::string> names;
    ring_for_each<Page>(level()->pages, [&](Page* p) { names.push_back((p == page() ? "*" : " ") + p->name); });
    return names;
}

const float kPageListBox[4] = {0.30f, 0.20f, 0.54f, 0.56f};
constexpr double kPageListRow = 0.036;
constexpr int kPageListRows = 10;
constexpr int kPageListWidth = 20;

// Shows the page list and returns the page picked, or null (a menu pick is left for the
// command loop).
Page* choose_page() {
    std::vector<std::string> names = page_entries();
    int k = sch_choose_from_list(names, kPageListBox, kPageListRow, kPageListRows, kPageListWidth, true);
    if (k < 0) return nullptr;
    return sdb_find_page(level(), names[static_cast<size_t>(k)].substr(1));
}

// The page a command works on: picked in the page list, shown meanwhile, or named after the
// prompt when the answer field is picked ("\n%s not found!" when absent, and the next input
// is read). Null when the command ends (a menu pick is left for the command loop) or a typed
// answer is empty.
Page* pick_or_type_page(const char* prompt) {
    std::vector<std::string> names = page_entries();
    std::vector<char*> entries;
    for (std::string& n : names) entries.push_back(n.data());
    if (entries.empty()) return nullptr;
    const int rows = std::min<int>(kPageListRows, static_cast<int>(entries.size()));
    ListWindow* list = list_create(kPageListBox[0], kPageListBox[3] - rows * kPageListRow, kPageListBox[2],
                                   kPageListBox[3], static_cast<int>(entries.size()), kPageListWidth, rows,
                                   entries.data());
    if (!list) return nullptr;
    list->modal = 0;
    list_select(list);
    Page* chosen = nullptr;
    for (;;) {
        const EditorInput in = editor_next_input(-1, 0, 0, EDITOR_FORM_PICKS_RETURNED);
        if (in.kind == EDITOR_INPUT_CLOSED) break;
        if (list->selected >= 0 && list->selected < static_cast<int>(names.size())) {
            chosen = sdb_find_page(level(), names[static_cast<size_t>(list->selected)].substr(1));
            break;
        }
        if (in.kind == EDITOR_INPUT_FORM) continue;
        if (editor_input_ends_command(in)) break;
        if (in.kind != EDITOR_INPUT_LINE) continue;
        std::string name = ask_name(prompt);
        if (name.empty()) break;
        chosen = sdb_find_page(level(), name);
        if (chosen) break;
        show("\n" + name + " not found!");
    }
    list_delete(list);
    return chosen;
}

}  // namespace

void scmd_page_menu() {
    menu_open_submenu();
    for (;;) {
        Page* p = choose_page();
        if (!p) return;
        show_other_page(p);
    }
}

void scmd_page_new() {
    sch_flush_prompt();
    for (;;) {
        std::string name = ask_name("\nNew work page = ");
        if (name.empty()) return;
        Page* p = scmd_add_page(level(), name, page() ? page()->format : sch_format_state().current);
        if (!p) continue;
        show_other_page(p);
        return;
    }
}

void scmd_page_rename() {
    sch_flush_prompt();
    Page* p = pick_or_type_page("\nOld page identity = ");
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
    Page* p = pick_or_type_page("\nPage to delete = ");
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
