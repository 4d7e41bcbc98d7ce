// FETCH DESIGN: a saved design is read in place of the new one the session started with.
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/fetch.h"
#include "schematic/kernel/schprog.h"
#include "schematic/library/libcodec.h"

namespace {

// The list of designs in the working directory (NDC), at most 16 rows shown.
const float kListBox[4] = {0.30f, 0.05f, 0.54f, 0.56f};
constexpr double kRowHeight = 0.03;
constexpr int kMaxRows = 16;
constexpr int kNameWidth = 20;

void no_action() { sch_show_prompt("\nNo action --- select new command."); }

// The names of the "*.mac" files of the working directory, lower-cased, without ".mac".
std::vector<std::string> design_names() {
    std::vector<std::string> names;
    for (const std::string& file : plat_find_files("*.mac")) {
        std::string name = ascii_lower_copy(file);
        if (name.size() > 4) name.resize(name.size() - 4);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

enum Choice { kQuit, kOther, kName };

// Shows "<QUIT>", "<other>" and the names; a pick in the menus counts as <QUIT> and is left
// for the command loop.
Choice choose(const std::vector<std::string>& names, std::string* chosen) {
    std::vector<std::string> shown = {"<QUIT>", "<other>"};
    shown.insert(shown.end(), names.begin(), names.end());
    int k = sch_choose_from_list(shown, kListBox, kRowHeight, kMaxRows, kNameWidth, true);
    if (k < 1) return kQuit;
    if (k == 1) return kOther;
    *chosen = shown[static_cast<size_t>(k)];
    return kName;
}

}  // namespace

void sch_fetch_command() {
    SchProgram& p = sch_program();
    sch_draw_menu_item(menu_state().current_item, 1);
    menu_highlight_item(nullptr);
    sch_flush_prompt();
    sch_select_view(SCH_VIEW_ANSWER);
    if (p.design_state > SCH_DESIGN_NEW) {
        sch_show_prompt("\nYou already are editing a design. Can't supersede it.");
        no_action();
        return;
    }
    std::string name;
    if (std::string(p.design) != LIB_UNSPEC) {
        char question[120];
        std::snprintf(question, sizeof question, "Design = %s", p.design);
        if (sch_ask_yes_no(SCH_VIEW_ANSWER, question)) name = p.design;
    }
    if (name.empty()) {
        std::vector<std::string> names = design_names();
        Choice c = names.empty() ? kOther : choose(names, &name);
        if (c == kQuit) {
            if (!menu_state().input_pending) no_action();
            return;
        }
        if (c == kOther) {
            char answer[81];
            if (sch_read_line("\nDesign = ", answer, sizeof answer) == 0) {
                no_action();
                return;
            }
            char base[81];
            text_strip_extension(base, sizeof base, answer);
            name = base;
        }
    }
    if (sch_fetch_design(name) != SCH_FETCH_DONE) return;
    sch_show_fetched_design();
}
