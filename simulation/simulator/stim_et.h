// The stimuli connection file (<design>.et) as the stimuli elements read it: blank-separated
// fields read across lines, numbers in the C locale, and its headings.
#pragma once

#include <cstdint>
#include <string>

#include "base/cfg.h"

struct StimConnectionFile {
    TextStream* stream = nullptr;
    std::string name;             // the file's name, for messages
    char line[256] = {};          // the line in hand
    int column = 1;               // where the next field starts in it
};

// Opens the file; false when it cannot be opened. Its first line is read into line.
bool stim_et_open(StimConnectionFile* f, const char* name);
void stim_et_close(StimConnectionFile* f);
// The next field (empty at the end of the file).
std::string stim_et_field(StimConnectionFile* f);
// The next field as a number ("%lf") or a whole number ("%d"); false when the field is
// missing or is not one.
bool stim_et_real(StimConnectionFile* f, double* value);
bool stim_et_integer(StimConnectionFile* f, int32_t* value);
// Skips to the line after the heading (compared with trailing blanks removed), which is
// read into line. False when the heading is missing.
bool stim_et_find(StimConnectionFile* f, const char* heading);

// The stimuli connection file the builder has opened and read up to the counts of the
// "%STIMULI DATA" line; a stimuli element reads its parameters on from there.
void stim_set_connection_file(StimConnectionFile* f);
StimConnectionFile* stim_connection_file();
