// The defaults file "<design>.ex": the form's texts and flags kept per design.
//
// Text, lines ended by a line feed: "DEFAULT VALUES 1"; the texts of the 36 form items in
// form order (title first; an item without text gives an empty line); the simulated time,
// quality factor, After, Deadline, Max cpu time, Priority, Max pages, Job identity, File
// protection, Core, Batch queue and average wire length texts; then the numbers one a line:
// maximum processor time, queue length, the race, chip-design, correlation, notes,
// warnings and corrections bytes, X-transition limit, "Build simulator" and "Compressed
// result" flags, supply voltage and temperature. 62 lines in all.
#pragma once

#include <string>

// The file's text for the present state.
std::string sc_defaults_text();

// Reads a defaults file's bytes into the state. Nothing is read unless the first line
// reads "DEFAULT VALUES <n>". The item lines set only the batch fields' texts (an empty
// line keeps the text; the design field keeps the current design); the other fields
// show the values read after them. Every text and number goes through the checks of a
// typed answer (scvalues.h) and a refused one leaves the value as it was; a file that ends
// early, or a number that is not an integer, ends the reading there. Chip design YES with
// correlation NO reads as correlation YES. 1 when the first line was right, else 0.
int sc_defaults_read(const std::string& bytes);

// load 1: reads "<design>.ex" of the current design (nothing for an unset design or a file
// that cannot be opened); 1 when a file was read. load 0: writes the file for the present
// state (design name lower-cased), replacing the old one only when complete; 1 when
// written.
int sc_load_save_defaults(int load);
