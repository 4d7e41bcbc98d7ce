// Parts of the network compiler shared by its files (not for callers).
#pragma once

#include <string>
#include <vector>

#include "simulation/simcontrol/netc.h"

// Reads the stimuli connection file of the design into the compiler's stimuli.
// False after a fatal message.
bool netc_read_stimuli(NetworkCompiler& c, const std::string& design);

// Lays out the network file's records (model pins of 0 are logged with TVK228
// and set model_pin_error).
std::vector<std::string> netc_network_records(NetworkCompiler& c, const std::string& stamp,
                                              bool& model_pin_error);
// Writes the records (each trimmed, CR LF) to the file under a temporary name and renames
// it over the old one. False after a fatal message; the old file then stays.
bool netc_write_records(const std::string& name, const std::vector<std::string>& records);
