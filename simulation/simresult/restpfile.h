// Testpoint files: Store testpoint (504), Read testpoint (505), the design's testpoint file
// "<design>.ntp" that the schematic writes, and the testpoint lines of the display defaults.
//
// A testpoint file begins with one line that is skipped ("TESTPOINTS" as written here), then
// one entry per line "%d %s": 0 and a name (a signal, or a component output written as its
// testpoint name "<label>.<pin>"), or the highest bit number and a bus name followed by one
// line per bit signal, from the highest bit down to bit 0. Lines end in a line feed.
#pragma once

#include <string>
#include <vector>

#include "simulation/simresult/resdisplay.h"
#include "simulation/simresult/resselect.h"

// One entry of a testpoint list: a name alone (a signal, or a name for the definition of
// testpoints from names), or a bus with the names of its bits from the highest down.
struct RestpEntry {
    std::string name;
    bool bus = false;
    std::vector<std::string> bits;
};
// The entries of the lines from line `at` on. A bus line whose highest bit is below 0 or not
// below the network's signal count is passed over without reading bit lines for it. When the
// lines end inside a bus's bit lines, *cut (when given) gets that bus's name and the entries
// before it are returned; otherwise *cut is emptied.
std::vector<RestpEntry> restp_entries(const std::vector<std::string>& lines, size_t at, const ResultNetwork& net,
                                      std::string* cut);
// Adds entries to the end of d's testpoints. A name alone that names a signal adds it (unless
// a testpoint of that name exists); one that names no signal goes to the definition of
// testpoints from names (resselect_define), which knows the other forms (a component output
// among them). A bus is added when its name is not a bus shown already and every bit names a
// signal.
void restp_add_entries(const std::vector<RestpEntry>& entries, const ResultNetwork& net, ResDisplay& d,
                       ResTestpointReport report);
// Both of the above: the entries before a cut-short bus are added.
void restp_read_lines(const std::vector<std::string>& lines, size_t at, const ResultNetwork& net, ResDisplay& d,
                      ResTestpointReport report);
// A testpoint file's bytes (its first line skipped) added to d. A file that ends inside the
// bit lines of a bus adds nothing: "\n<name> ends inside the bits of bus <bus>; nothing
// read.\n" with the bell, whatever the report mode, and false.
bool restp_read_file(const std::string& name, const std::string& bytes, const ResultNetwork& net, ResDisplay& d,
                     ResTestpointReport report);

// The bytes Store testpoint writes: "TESTPOINTS\n" and the testpoint lines of d.
std::string restp_file_text(const ResDisplay& d);

// Reads "<design>.ntp" (lower-cased) of the loaded result quietly; a missing file is passed
// over (`res_load_design_testpoints`).
void res_load_design_testpoints();

// The menu handlers: ask "Testpoint file = " (lower-cased, used as typed; empty: "No
// action......select new command.\n").
void res_store_testpoints();
void res_read_testpoints();
