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

// How the entries that cannot be added are treated.
enum ResTestpointReport : int {
    RES_TP_QUIET = 0,     // passed over without a message (the defaults file, the design's file)
    RES_TP_REPORT = 1,    // reported: "%s is already a testpoint", "%s already a testpoint" (a
                          // bus), "%s not found" (Read testpoint)
};
// Adds the entries of the lines from line `at` on to the end of d's testpoints. A 0 line that
// names a signal adds it (unless a testpoint of that name exists); one that names no signal
// goes to the definition of testpoints from names (resselect_define), which knows the other
// forms (a component output among them). A bus line adds the bus when its name is not a
// bus shown already and every bit names a signal; a highest bit below 0 or not below the
// network's signal count refuses the line without reading bit lines for it.
void restp_read_lines(const std::vector<std::string>& lines, size_t at, const ResultNetwork& net, ResDisplay& d,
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
