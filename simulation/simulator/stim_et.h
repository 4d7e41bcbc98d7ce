// The stimuli connection file (<design>.et) as the stimuli elements read it: the file
// split by the codec (et_codec.h), which the builder reads and hands on.
#pragma once

#include <string>

#include "simulation/common/et_codec.h"

struct StimConnectionFile {
    std::string name;       // the file's name, for messages
    EtFile file;
    EtData data;            // its "%STIMULI DATA" line, decoded by the builder
};

// Reads and splits the file; false when it cannot be read.
bool stim_et_read(StimConnectionFile* f, const char* name);

// The stimuli connection file the builder has read and whose "%STIMULI DATA" line it has
// decoded; a stimuli element reads its parameters from there.
void stim_set_connection_file(StimConnectionFile* f);
StimConnectionFile* stim_connection_file();
