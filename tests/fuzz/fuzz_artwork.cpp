// The artwork program on a board: the input is "<design>.pcb", opened read-only as the
// program opens it (a board the store or the header check refuses ends the run), scanned,
// and every output written: the parameter pages answer yes to every yes/no row and keep the
// lengths, the drill-table pages keep their categories. The plots are picture files, the
// drill tapes and tables text; all stay in the scratch directory.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "manufacturing/artwork/art_picture.h"
#include "manufacturing/artwork/artwork.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"

namespace {

void quiet(const char*) {}

int every_output() {
    for (ArtworkParameter& r : art_state().rows)
        if (r.kind == ART_YES_NO) r.value = 1;
    art_apply_parameters();
    art_write_parameters();
    return ART_PAGES_GO;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("board.pcb", data, size);
    art_reset_for_tests();
    apf_reset_for_tests();
    ws_reset_for_tests();
    pcb_install_store_layout();
    ws_set_message_hook(quiet);
    ArtState& a = art_state();
    a.message = quiet;
    a.pages = {every_output, nullptr};
    a.design_name = "board";
    auto body = [] {
        if (art_load_board("board")) art_generate();
    };
    fuzz::run_trapped(body);
    art_reset_for_tests();
    apf_reset_for_tests();
    ws_set_message_hook(nullptr);
    return 0;
}
