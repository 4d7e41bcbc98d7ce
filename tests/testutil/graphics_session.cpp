// A graphics session on the headless display (see graphics_session.h).
#include "testutil/graphics_session.h"

#include "base/lgn.h"
#include "graphics/backup.h"
#include "graphics/dialogue.h"
#include "graphics/fonts.h"
#include "graphics/forms.h"
#include "graphics/gk.h"
#include "graphics/help.h"
#include "graphics/tw.h"
#include "platform/raster/raster.h"

namespace testutil {

void reset_graphics() {
    form_reset_for_tests();
    help_reset_for_tests();
    bk_reset_for_tests();
    gk_reset_for_tests();
    tw_reset_for_tests();
    pixfont_free_all();
    ras_reset_for_tests();
    lgn_reset_for_tests();
    // A graphic program installs the dialogue side before it opens the kernel.
    dlg_install_hooks();
}

bool open_headless_display(const char* program) {
    if (gk_open_kernel() != 1) return false;
    char terminal[32] = "FLASH";
    GkOpenArgs args{program, 1.0, nullptr};
    if (gk_open_workstation(terminal, &args) != 1) return false;
    gk_activate_workstation("FLASH");
    // The dialogue window as a program's start-up leaves it.
    tw_set_line_length(80);
    tw_set_visible_lines(3);
    tw_set_line_count(10);
    tw_allocate_lines(1);
    tw_set_position(0.004, 0.6582393);
    tw_set_char_size(0.0131868, 0.0017094, 0.0200244);
    tw_clear();
    return true;
}

}  // namespace testutil
