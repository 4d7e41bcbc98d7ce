// archive [device file] [instance]: keeps versions of a design in its archive file.
#include "utilities/archive/archive.h"

int main(int argc, char** argv) { archive_main(argc, argv); }
