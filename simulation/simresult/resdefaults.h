// The display defaults file "<design>.tx": the time windows, the layout of diagram and
// dialogue lines, and the testpoint list of the timing diagram, kept per design between
// runs of the analysis. Lines end in a line feed:
//   DEFAULT VALUES 1
//   window start, stop, second start, stop, shown start, stop (ns, "%lf"), layout set,
//   lower edge, dialogue lines ("%d")
//   the testpoints in display order: "0 <signal>", or "<highest bit> <bus>" followed by the
//   bit signals' names from the highest bit down to bit 0, one a line
#pragma once

#include <string>

#include "simulation/simresult/resdisplay.h"

// Reads the file into d for a result of the span: window starts not below the span become
// span - 1, stops above it the span (and values below 0 become 0); a line 2 that ends
// early or holds a value that does not read leaves the rest as it was; the layout values
// are held within their limits; testpoints are appended when every signal they name is
// in the network and their name is not shown already (others are passed over without a
// message). Prints "\n\n\n*** %3ld %% of total simulated time displayed ***\n" once line 1
// has read. 0 when the file cannot be opened (d unchanged), else 1.
int resdefaults_load(const std::string& file, double span, const ResultNetwork& net, ResDisplay& d);
// Writes the file (a new file renamed over the old one). 0 when it cannot be written.
int resdefaults_save(const std::string& file, const ResDisplay& d);
// The display defaults of the loaded result (`res_display_defaults`): flag 1 loads
// "<design>.tx" (design lower-cased) into res_display(), flag 0 saves it. 0 when the file
// cannot be opened or written, or no result is loaded; else 1.
int res_display_defaults(int flag);
// The name of a design's display defaults file: "<design>.tx", lower-cased.
std::string resdefaults_file(const std::string& design);
// The bytes resdefaults_save writes.
std::string resdefaults_text(const ResDisplay& d);
