// Configuration text: the line reading, heading search and token reading of the suite's
// configuration files (device and palette files, logical names, defaults). A configuration
// file is a text file of sections that start at a heading line beginning with '%'.
#pragma once

#include <cstddef>

#include "platform/files.h"

using TextStream = PlatStream;

// Size of a configuration line buffer: at most 81 characters and a NUL.
constexpr size_t CFG_LINE = 82;

// Reads one line (at most cap - 1 characters; a longer physical line comes in pieces),
// removes the line end and trailing blanks. 1, or 0 at end of file.
int cfg_read_line(char* buf, size_t cap, TextStream* s);
// Scans lines until one equals heading after trailing blanks are trimmed (the line
// already in buf is tested first when it has the heading's length), then reads the line
// after the heading into buf. 1 when both were found, 0 at end of file or for an empty
// heading.
int cfg_find_heading(TextStream* s, char* buf, size_t cap, const char* heading);
// The next blank-separated token of line from *column on, reading following lines of the
// stream into line (line_cap bytes) when the current one is used up. At end of file dest
// is empty. The column is advanced behind the token; the token is cut at dest_cap - 1.
char* cfg_next_token(char* dest, size_t dest_cap, char* line, size_t line_cap, int* column,
                     TextStream* s);
