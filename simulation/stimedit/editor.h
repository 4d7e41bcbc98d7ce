// The stimuli editor's start-up and command loop.
#pragma once

// The program: start-up with the device-file name and the instance number, then the
// command loop until EXIT. Returns the exit code when the program cannot start or its
// input ends (a closed display, which keeps the backup journal).
int se_main(const char* device_file, const char* instance);

// Opens the display: the terminal of the device file (se_editor().terminal names it; "" for
// "device.ini"), the dialogue window and the screen areas. False when the terminal cannot be
// set up.
bool se_open_display();
// Draws the whole screen: the control panel, the main menu and the drawing areas of the
// current stimuli. The menu configuration must be installed.
void se_draw_screen();
