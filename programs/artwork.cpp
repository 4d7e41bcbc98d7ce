// artwork [device-file] [instance]: a board's manufacturing files (plots, drill tapes, tables).
#include "graphics/dialogue.h"
#include "manufacturing/artwork/artwork.h"
#include "platform/process.h"
#include "platform/raster/raster.h"

namespace {

void window_title(char* out, size_t cap) { dlg_window_title(out, cap, "artwork", art_state().design_name.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    ras_set_title_source(window_title);
    plat_exit(art_main(argc, argv));
}
