// The start-up of a graphic program: the dialogue side of the graphics kernel (the dialogue
// window, fonts and the display's text routines, the picture-file writer and the input
// journal) installed into the kernel's hooks, and the terminal set-up.
#pragma once

#include <cstddef>

struct TerminalSettings;

// Installs every hook of the dialogue side. A graphic program calls it once at start-up,
// before it reads its device file (gk_read_device_ini) and so opens the kernel; without it
// there is no dialogue window on the display, no fonts, no picture files and no journal.
// Tests call it after resetting the kernel (which forgets the hooks).
void dlg_install_hooks();

// The terminal set-up of a graphic program: gk_open_device (gk_device.h) with the same
// arguments, then the dialogue window's default shape (80 characters a line, 3 of 10 lines
// shown, hidden, near the top left) and text precision 0. The terminal type replaces the
// name as gk_open_device describes. 1 when the workstation is open and active, else 0.
int gk_read_device_ini(char* name, size_t capacity, const char* program, TerminalSettings* settings);

// The title of a graphic program's window (ras_set_title_source): "<program> - <design>", or
// the program alone while no design is named (design null, empty or "<unspec>").
void dlg_window_title(char* out, size_t cap, const char* program, const char* design);
