// Main-menu commands of the kernel: EXIT, REDRAW and Redraw.
#include "schematic/commands/commands.h"

#include <cstdio>
#include <string>

#include "base/fs.h"
#include "base/text.h"
#include "graphics/gk.h"
#include "graphics/tw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/pagedraw.h"
#include "schematic/kernel/schprog.h"
#include "schematic/kernel/sdb.h"

namespace {

// Does nothing when there is no current page.
void erase_current_page() {
    SchematicDatabase& db = sdb_state();
    if (db.current_page) sch_erase_page_segments(db.current_page, 1);
}

// Asks for the name the design is saved under; 1 with the name, 0 when none was given.
int choose_save_name(char* name, size_t cap) {
    // Repeats until the user gives a name whose library file is absent, or agrees to supersede it;
    // a refused supersede asks for the name again.
    for (;;) {
        if (!sch_ask_design_name(name, cap)) return 0;
        // The check uses the lower-cased name plus ".lib", so "ALU" tests "alu.lib", while the
        // name handed back is left as given.
        std::string library = std::string(name) + ".lib";
        text_lower(library.data());
        if (!fs_file_exists(library.c_str())) return 1;
        char question[160];
        // A longer library name is cut short to fit the 160-byte question.
        std::snprintf(question, sizeof question, "%s already exists, supersede it?", library.c_str());
        if (sch_ask_yes_no(SCH_VIEW_ANSWER, question)) return 1;
    }
}

}  // namespace

void sch_exit_command() {
    SchProgram& p = sch_program();
    p.save_defaults = true;
    sch_draw_menu_item(menu_state().current_item, 1);
    menu_highlight_item(nullptr);
    sch_flush_prompt();
    sch_select_view(SCH_VIEW_ANSWER);
    // An unmodified design leaves at once, without asking whether to save.
    if (p.design_state < SCH_DESIGN_MODIFIED) {
        if (!p.keep_segments) erase_current_page();
        p.quit = SCH_QUIT_LEAVE;
        return;
    }
    if (!sch_ask_yes_no(SCH_VIEW_ANSWER, "Design is modified, save it?")) {
        // Answering no here returns with quit unchanged, so the session goes on.
        if (!sch_ask_yes_no(SCH_VIEW_ANSWER, "Are you sure?")) return;
        sch_show_prompt("\nNo update done.");
        erase_current_page();
        // Only this discard path turns off the saving of defaults that was set above.
        p.save_defaults = false;
        p.quit = SCH_QUIT_LEAVE;
        return;
    }
    char name[sizeof p.design];
    // When no name is given the exit is cancelled and quit stays unchanged.
    if (!choose_save_name(name, sizeof name)) return;
    text_copy(p.saving, sizeof p.saving, name);
    erase_current_page();
    sch_flush_prompt();
    p.quit = SCH_QUIT_SAVE;
}

void sch_redraw_command() {
    gk_clear_workstation(1);
    // With no current segment an empty name is passed.
    gk_redraw_segments(gk_state().current ? gk_state().current->name : "");
    tw_redraw(1);
    sch_flush_prompt();
}

void sch_regenerate_command() {
    SchematicDatabase& db = sdb_state();
    gk_clear_viewport(SCH_VIEW_PAGE);
    // Page segments are erased before the redraw unless keep_segments is set.
    if (db.current_page && !sch_program().keep_segments) sch_erase_page_segments(db.current_page, 1);
    sch_redraw_all();
}
