// Group files: the input is loaded as a group file and checked; a legal one is recalled into a
// small board at a turn chosen by the input's first byte, its tracks tied, and the board must
// keep every rule of board_faults; the board is then saved as a group again, which must be legal.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/mem.h"
#include "fuzz_support.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcb/board_invariants.h"
#include "pcb/commands/pgroupfile.h"
#include "pcb/editor/peditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    ws_reset_for_tests();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    pcb_install_store_layout();
    pcb_editor_reset();
    if (size < 1) return 0;
    const int turn = data[0] & 3;
    fuzz::write_file("in.sub", data + 1, size - 1);
    WordStore* g = ws_open("in.sub", "in.sub", WS_LOAD);
    if (!g) return 0;
    if (!pfile_group_file_is_legal(g)) {
        ws_free(g);
        return 0;
    }
    if (!fuzz::open_display("")) {
        ws_free(g);
        return 0;
    }
    // A board of 8000 x 8000 mils, the group's reference point put in its middle.
    WordStore* board = ws_new("pcb1.tmp");
    pcb_write_fresh_header(board, 0);
    ws_seek(board, 1, 4);
    ws_put_word(board, 8000);
    ws_put_word(board, 8000);
    WorkingDefaults d = pcb_default_working_defaults();
    pcb_write_working_defaults(board, &d);
    EditorState& e = pcb_editor();
    e.work_store = board;
    pcb_editor_load_header();
    pcb_editor_count_highest();
    PfileRecallPlan plan;
    plan.quadrant = turn;
    plan.x = 4000;
    plan.y = 4000;
    plan.strip = (data[0] & 4) != 0;
    std::vector<int32_t> tracks;
    if (pfile_place_group(g, plan, &tracks) == PFILE_RECALLED) {
        pfile_tie_recalled_tracks(tracks);
        if (!board_faults(board).empty()) std::abort();
        WordStore* again = ws_new("out.sub");
        const int32_t rect[4] = {0, 0, 8000, 8000};
        pfile_collect_group(again, 4000, 4000, rect);
        if (!pfile_group_file_is_legal(again)) std::abort();
        ws_free(again);
    }
    e.work_store = nullptr;
    ws_free(board);
    ws_free(g);
    pcb_editor_reset();
    fuzz::close_display();
    return 0;
}
