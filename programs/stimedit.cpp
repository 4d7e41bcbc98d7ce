// stimedit [device file] [instance]: the stimuli editor.
#include "graphics/dialogue.h"
#include "platform/raster/raster.h"
#include "simulation/stimedit/editor.h"
#include "simulation/stimedit/state.h"

namespace {

// The stimuli being edited stand for the design.
void window_title(char* out, size_t cap) {
    const Stimuli* current = se_editor().current;
    dlg_window_title(out, cap, "stimedit", current ? current->name.c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
    ras_set_title_source(window_title);
    return se_main(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "1");
}
