// Board formats of the layout editor: the input is the formats file "<program>.frm" (record
// or text form). Its default format and its format names are read; each format (the first
// few) is loaded and applied to a new board as start-up applies it, and a format that the
// board takes must read back from the board as the format's drawing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pformat.h"

namespace {

constexpr size_t kFormatsTried = 6;

bool same(const std::vector<PcbPolyline>& a, const std::vector<PcbPolyline>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y) return false;
    }
    return true;
}

void apply(const BoardFormat& f) {
    WordStore* s = ws_new("pcb1.tmp");
    if (!s) return;
    s->first_element_record = WS_NEW_FIRST_ELEMENT;
    pcb_write_fresh_header(s, 0);
    pcb_editor().work_store = s;
    if (pfile_apply_board_format(s, f, PFILE_NEW_BOARD) == PFILE_OK) {
        PcbBoardDrawing d;
        pcb_read_board_drawing(s, &d);
        if (!same(d.outline, f.outline) || !same(d.inner_artwork, f.inner_artwork) ||
            !same(d.reference_marks, f.reference_marks))
            std::abort();
    }
    pcb_editor().work_store = nullptr;
    ws_free(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    fuzz::write_file("formats.frm", data, size);
    ws_reset_for_tests();
    pcb_install_store_layout();
    pcb_editor_reset();
    std::string name;
    pfile_default_format("formats.frm", &name);
    std::vector<std::string> names;
    pfile_format_names("formats.frm", &names);
    if (names.size() > static_cast<size_t>(PFILE_MAX_FORMATS)) std::abort();
    names.resize(std::min(names.size(), kFormatsTried));
    auto body = [&] {
        for (const std::string& n : names) {
            BoardFormat f;
            if (pfile_load_board_format("formats.frm", n.c_str(), &f) == PFILE_OK) apply(f);
        }
    };
    fuzz::run_trapped(body);
    pcb_editor().work_store = nullptr;
    pcb_editor_reset();
    ws_reset_for_tests();
    return 0;
}
