// artwork [device-file] [instance]: a board's manufacturing files (plots, drill tapes, tables).
#include "manufacturing/artwork/artwork.h"
#include "platform/process.h"

int main(int argc, char** argv) { plat_exit(art_main(argc, argv)); }
