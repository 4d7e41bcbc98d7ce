// Text files of blank-separated fields that run across lines and are divided by heading
// lines: the network file (<design>.xr) as the simulator and the result analysis read it.
// Numbers are read in the C locale.
#pragma once

#include <cstdint>
#include <string>

#include "base/cfg.h"

struct FieldFile;
// Closes the file (nothing when it is not open).
void ff_close(FieldFile* f);

// A file left open is closed with its record, also when a fatal end unwinds through it.
struct FieldFile {
    TextStream* stream = nullptr;
    std::string name;             // the file's name, for messages
    char line[256] = {};          // the line in hand
    int column = 1;               // where the next field starts in it

    FieldFile() = default;
    FieldFile(const FieldFile&) = delete;
    FieldFile& operator=(const FieldFile&) = delete;
    ~FieldFile() { ff_close(this); }
};

// Opens the file; false when it cannot be opened. Its first line is read into line.
bool ff_open(FieldFile* f, const char* name);
// The next field (empty at the end of the file).
std::string ff_field(FieldFile* f);
// The next field as a number ("%lf") or a whole number ("%d"); false when the field is
// missing or is not one.
bool ff_real(FieldFile* f, double* value);
bool ff_integer(FieldFile* f, int32_t* value);
// Skips to the line after the heading (compared with trailing blanks removed), which is
// read into line. False when the heading is missing.
bool ff_find(FieldFile* f, const char* heading);
