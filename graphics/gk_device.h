// The device file and palette file of a graphic program.
//
// The device file (by default "device.ini") is looked for as named in the working
// directory; when it is not there, the name is translated through the logical names, so the
// installation's copy is found through the system file's line "device.ini /korvin/device.ini".
// The palette file is the terminal type translated as a logical name ("flash" for FLASH).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int GK_COLOUR_TABLE = 42;

struct TerminalSettings {
    double window_factor;                   // 0 < factor <= 1, default 1.0
    int16_t colours[GK_COLOUR_TABLE];       // the program's colour table (program defaults)
    uint8_t capabilities[3];                // bits 0, 1 and 2 of the workstation's capabilities
};

// Reads the device file named in name (an empty name means "device.ini"), opens the kernel
// and opens and activates the workstation of its terminal type. The terminal type,
// upper-cased and cut to capacity - 1 characters, replaces the name. Colour indexes outside
// 0..255 are reported in the error log and skipped. 1 when the workstation is open and
// active, else 0. A graphic program calls gk_read_device_ini (dialogue.h), which goes on to
// set up the dialogue window.
int gk_open_device(char* name, size_t capacity, const char* program, TerminalSettings* settings);

// Reads the program's section of the terminal type's palette file and sets the colour
// representations of that workstation. Indexes and palette entries outside 0..255 are
// reported and skipped. 0 when the file or the section is missing.
int gk_load_palette(const char* terminal_type, const char* program);
