// Pin names of a result's components from the design library: the parameter references of
// the network file name the pin-file key of each component type; components that they
// leave out are found by their type name in the design's ".lib" file.
#pragma once

#include "simulation/simresult/resnet.h"

enum ResPinsResult : int {
    RESPINS_ATTACHED = 0,
    RESPINS_REFUSED = 1,       // the message was given; back to the design prompt
    RESPINS_FOREIGN_LIBRARY = 2,    // "This is not a TALVEK3 network, can't read it.\n" was shown:
                               // the program ends
};

// Reads "%SYSTEM DEFINED PARAMETERS" of the network file xr (as resnet_load read it) and
// gives every component the pin names of its type from "<design>.pin";
// components not named there are looked up by type name in "<design>.lib", whose entry
// gives the pin-file key. Refusals: TVK313 (no parameter references), TVK312 (a file that
// cannot be opened), TVK311 (a key missing from the pin file), TVK317 (a type missing from
// ".lib"), and the field messages of ResXrReader. xr is emptied on every path.
ResPinsResult respins_attach(const char* design, ResultNetwork& net, XrParsed* xr);
