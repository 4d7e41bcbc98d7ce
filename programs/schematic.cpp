// schematic: the schematic editor. Arguments: device file (empty: "device.ini") and instance
// number ("1").
#include "schematic/commands/commands.h"
#include "schematic/kernel/editor.h"

int main(int argc, char** argv) {
    scmd_install_route_hooks();
    return sch_main(argc, argv, sch_command_table());
}
