// The dialogue side of the graphics kernel: fonts and the display's text routines, the
// picture-file writer and the input journal, installed into the kernel's hooks.
#pragma once

// Installs every hook of the dialogue side. A graphic program calls it once at start-up,
// before it reads its device file (gk_read_device_ini) and so opens the kernel; without it
// there are no fonts, no picture files and no journal. Tests call it after resetting the
// kernel (which forgets the hooks).
void dlg_install_hooks();
