// Installs the dialogue side into the kernel (see dialogue.h).
#include "graphics/dialogue.h"

#include "graphics/backup.h"
#include "graphics/fonts.h"
#include "graphics/pfwrite.h"

void dlg_install_hooks() {
    font_install_hooks();
    pf_install_hooks();
    bk_install_hooks();
}
