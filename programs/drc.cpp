// drc [device file] [instance]: checks a saved design against the design rules and writes a report.
#include "utilities/drc/drc.h"

int main(int argc, char** argv) { return drc_main(argc, argv); }
