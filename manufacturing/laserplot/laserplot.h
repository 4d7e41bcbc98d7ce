// The laser plotter program: prints picture files on a LaserJet-compatible printer.
//
// laserplot [-p port]: shows its banner, loads the stroke fonts and the printer settings,
// asks for the printer port (unless -p gave it), then for picture files ("Metafile name";
// "@list" names a file of picture names) until QUIT or an empty answer. Each picture is
// rasterised and sent to the port as a PCL page.
#pragma once

#include <string>

#include "base/bfile.h"

enum LpPrintResult {
    LP_PRINTED,
    LP_REFUSED,                // the picture was refused (message shown), nothing sent
    LP_ABANDONED,              // the port failed and the user gave up
};

// Prints one picture file on the port (number and name) with the current settings.
LpPrintResult lp_print_picture(const char* picture, int port, const std::string& port_name, BufferedFile* in,
                               BufferedFile* out);

// The whole program. Returns the exit code: 0 after QUIT or the end of input, 1 when the
// fonts or the settings could not be read or the -p port is no port.
int laserplot_main(int argc, char** argv);
