// laserplot [-p port]: prints picture files on a LaserJet-compatible printer.
#include "manufacturing/laserplot/laserplot.h"
#include "platform/process.h"

int main(int argc, char** argv) { plat_exit(laserplot_main(argc, argv)); }
