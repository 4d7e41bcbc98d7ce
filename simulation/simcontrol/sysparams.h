// Writing the parameter block "<design>.sys" that the simulator reads once (and then
// deletes); its layout is simulation/common/sysblock.h.
#pragma once

#include <cstddef>
#include <string>

#include "simulation/simcontrol/simctl.h"

// Computes the derived fields of simctl_state().block from the texts (the normal quantile
// of the quality factor / 100, an empty factor counting as 98; the wire delay 0.06 x the
// average wire length, none when it is empty) and writes the block to the file (name
// lower-cased), replacing an old one only when the new one is complete; then shows
// "Producing <file>" and " (OK)". On failure only "TVK215 Can't write" is shown, with the
// bell, and the error flag set; the old file stays.
void sc_write_system_parameters(const std::string& file_name);
