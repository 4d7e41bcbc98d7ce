// The dialogue side of the graphics kernel: fonts and the display's text routines, the
// picture-file writer and the input journal, installed into the kernel's hooks.
#pragma once

// Installs every hook of the dialogue side (the kernel calls it when it opens; tests call
// it after resetting the kernel).
void dlg_install_hooks();
