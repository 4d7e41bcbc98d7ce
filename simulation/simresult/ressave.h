// Save diagram (501): the timing diagram as a picture file that the laser plotter prints.
//
// The picture file's header is followed by the record "GKSM 500 A4 292 198 1.0 0.75" (an A4
// sheet of 292 x 198 mm for the screen's extent of 1.0 x 0.75), then the screen's texts, the
// overview axis and the diagram drawn through the picture-file workstation.
#pragma once

#include <string>

// The item that tells the plotter the paper and the picture's extent.
constexpr const char* RES_PICTURE_HEADER = "GKSM 500 A4 292 198 1.0 0.75";

// Writes the picture of the loaded result's diagram to a file, into a new file beside an
// existing regular file that takes its name once whole (a port, a device or a named pipe is
// written directly): 1; 0 when the file cannot be made (nothing is written then); -1 when a
// record of it could not be written (an old file stays as it was); -2 when the old file
// cannot make room for the new one (it stays as it was).
int ressave_picture(const std::string& name);

// The menu handler: asks "\nFile name = " (lower-cased; empty: "No action......select new
// command.\n"), asks "\n%s already exists. Supersede it?" for an existing file (Y replaces
// it; "\nCan't delete the old %s", before anything is produced, when it cannot make room for
// a new file), then "\nProducing: %s", the picture and
// " (OK)\n" ("\nCan't open %s" when the file cannot be made, "\nCan't write %s" when it
// cannot be written whole).
void res_save_diagram();
