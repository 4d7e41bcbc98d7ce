// pcblayout [device file] [instance | -old]: the printed-circuit-board layout editor.
#include "pcb/commands/pmain.h"

int main(int argc, char** argv) { return pcb_main(argc, argv); }
