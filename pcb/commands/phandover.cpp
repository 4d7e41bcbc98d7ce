// The layout program's hand-over file and its ending through the main menu program.
#include "pcb/commands/phandover.h"

#include "base/handover.h"
#include "graphics/gk.h"
#include "pcb/editor/peditor.h"

std::string pcb_handover_file() {
    char name[64];
    ho_file_name(name, sizeof name, pcb_editor().instance.c_str());
    return name;
}

void pcb_hand_over() {
    EditorState& e = pcb_editor();
    // The exit flag is set before anything is closed, so the command loop sees it whatever
    // follows.
    e.exit_requested = true;
    // The design name is written to this instance's hand-over file before the graphics are shut
    // down, and the same file name is then handed to the main menu program.
    ho_write_design(e.design_name.c_str(), pcb_handover_file().c_str());
    // Only a current workstation is deactivated and closed; with none, the kernel is still closed.
    if (WorkstationDescription* ws = gk_state().current) {
        gk_deactivate_workstation(ws->name);
        gk_close_workstation(ws->name);
    }
    gk_close_kernel();
    ho_leave_to_program("M", pcb_handover_file().c_str(), e.terminal_type, e.instance.c_str());
}
