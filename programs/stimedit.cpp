// stimedit [device file] [instance]: the stimuli editor.
#include "simulation/stimedit/editor.h"

int main(int argc, char** argv) { return se_main(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "1"); }
