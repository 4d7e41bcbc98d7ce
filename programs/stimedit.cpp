// stimedit [device file] [instance]: the stimuli editor.
#include "base/handover.h"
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
    const char* instance = argc > 2 && argv[2][0] ? argv[2] : "1";
    if (!ho_instance_ok(instance)) {
        ho_refuse_instance(instance);
        return 1;
    }
    ras_set_title_source(window_title);
    return se_main(argc > 1 ? argv[1] : "", instance);
}
