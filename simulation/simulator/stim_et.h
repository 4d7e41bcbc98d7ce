// The stimuli connection file (<design>.et) as the stimuli elements read it: a field file
// (field_file.h) that the builder opens and hands on.
#pragma once

#include "simulation/common/field_file.h"

using StimConnectionFile = FieldFile;

inline bool stim_et_open(StimConnectionFile* f, const char* name) { return ff_open(f, name); }
void stim_et_close(StimConnectionFile* f);
inline std::string stim_et_field(StimConnectionFile* f) { return ff_field(f); }
inline bool stim_et_real(StimConnectionFile* f, double* value) { return ff_real(f, value); }
inline bool stim_et_integer(StimConnectionFile* f, int32_t* value) { return ff_integer(f, value); }
inline bool stim_et_find(StimConnectionFile* f, const char* heading) { return ff_find(f, heading); }

// The stimuli connection file the builder has opened and read up to the counts of the
// "%STIMULI DATA" line; a stimuli element reads its parameters on from there.
void stim_set_connection_file(StimConnectionFile* f);
StimConnectionFile* stim_connection_file();
