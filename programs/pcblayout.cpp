// pcblayout [device file] [instance | -old]: the printed-circuit-board layout editor.
#include "graphics/dialogue.h"
#include "pcb/commands/pmain.h"
#include "pcb/editor/peditor.h"
#include "platform/raster/raster.h"

namespace {

void window_title(char* out, size_t cap) {
    const EditorState& e = pcb_editor();
    dlg_window_title(out, cap, "pcblayout", e.design_named ? e.design_name.c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
    ras_set_title_source(window_title);
    return pcb_main(argc, argv);
}
