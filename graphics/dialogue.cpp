// The start-up of a graphic program: the dialogue side's hooks and the terminal set-up.
#include "graphics/dialogue.h"

#include <cstdio>
#include <cstring>

#include "graphics/backup.h"
#include "graphics/fonts.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/pfwrite.h"
#include "graphics/tw.h"

// Installs the hooks of the dialogue window, the fonts, the picture-file writer and the input
// journal. The journal's routines come from bk_install_hooks, which sets the kernel's three record
// and three replay routines.
void dlg_install_hooks() {
    tw_install_hooks();
    font_install_hooks();
    pf_install_hooks();
    bk_install_hooks();
}

// Returns 0 with the dialogue window untouched when the device does not open. Otherwise the window
// is shaped while hidden (tw_show(0)) and then cleared.
int gk_read_device_ini(char* name, size_t capacity, const char* program, TerminalSettings* settings) {
    if (!gk_open_device(name, capacity, program, settings)) return 0;
    tw_set_line_length(80);
    tw_set_visible_lines(3);
    tw_set_line_count(10);
    tw_show(0);
    tw_allocate_lines(1);
    tw_set_position(0.004, 0.6582393);
    tw_set_char_size(0.0131868, 0.0017094, 0.0200244);
    tw_clear();
    gk_set_text_precision(0);
    return 1;
}

// Returns at once on a null or empty buffer. A null program counts as empty, so it leaves an empty
// title when no design is named.
void dlg_window_title(char* out, size_t cap, const char* program, const char* design) {
    if (!out || cap == 0) return;
    if (!program) program = "";
    // Program "edit" with design "adder" gives "edit - adder".
    if (!design || !*design || std::strcmp(design, "<unspec>") == 0) std::snprintf(out, cap, "%s", program);
    else std::snprintf(out, cap, "%s - %s", program, design);
}
