// The stimuli editor's start-up and command loop.
#pragma once

// The program: start-up with the device-file name and the instance number, then the
// command loop until EXIT. Returns the exit code when the program cannot start or its
// input ends (a closed display, which keeps the backup journal).
int se_main(const char* device_file, const char* instance);
