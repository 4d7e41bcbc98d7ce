// promgen [device file] [instance]: creates and edits PROM files.
#include "utilities/promgen/promgen.h"

int main(int argc, char** argv) { promgen_main(argc, argv); }
