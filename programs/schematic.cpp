// schematic: the schematic editor. Arguments: device file (empty: "device.ini") and instance
// number ("1").
#include "graphics/dialogue.h"
#include "platform/raster/raster.h"
#include "schematic/commands/commands.h"
#include "schematic/kernel/editor.h"
#include "schematic/kernel/schprog.h"

namespace {

void window_title(char* out, size_t cap) { dlg_window_title(out, cap, "schematic", sch_program().design); }

}  // namespace

int main(int argc, char** argv) {
    ras_set_title_source(window_title);
    scmd_install_route_hooks();
    return sch_main(argc, argv, sch_command_table());
}
