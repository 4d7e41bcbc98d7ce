// pcbdraw: draws a board file on the layout editor's screen and writes the screen as PNG,
// for the tests (headless and in an SDL2 window). Not part of the suite.
//
//   pcbdraw BOARD.pcb OUT.png     prints "driver <name>" and exits 0; 1 when the device file
//                                 or the board cannot be opened
#include <cstdio>

#include "graphics/dialogue.h"
#include "graphics/gk.h"
#include "graphics/gk_device.h"
#include "graphics/tw.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcb/editor/pdraw.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pscreen.h"
#include "platform/raster/raster.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pcbdraw BOARD.pcb OUT.png\n");
        return 2;
    }
    dlg_install_hooks();
    char terminal[32] = "";
    if (!gk_read_device_ini(terminal, sizeof terminal, "pcblayout", nullptr)) return 1;
    pcb_editor_reset();
    pcb_install_store_layout();
    WordStore* store = ws_open("pcb1.tmp", argv[1], WS_LOAD);
    if (!store) return 1;
    pcb_editor().work_store = store;
    pcb_screen_setup();
    tw_show(1);
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    ras_present();
    const bool written = ras_write_png(argv[2]);
    std::printf("driver %s\n", ras_driver_name());
    pcb_screen_teardown();
    pcb_editor().work_store = nullptr;
    ws_free(store);
    pcb_editor_reset();
    gk_close_kernel();
    return written ? 0 : 1;
}
