// Board files: the input is loaded as a board; a board that loads is read through (header,
// drawing, every element with its texts), edited (a via stored, the first element erased),
// saved and loaded again, which must succeed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "fuzz_support.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"

namespace {

void walk(WordStore* s) {
    PcbHeader h;
    pcb_read_header(s, &h);
    pcb_header_is_legal(&h);
    PcbBoardDrawing d;
    pcb_read_board_drawing(s, &d);
    char text[128];
    for (const PcbTextField& f : PCB_RECORD1_TEXTS) ws_get_text(s, 1, f.word, text, sizeof text, f.capacity);
    for (const PcbTextField& f : PCB_RECORD2_TEXTS) ws_get_text(s, 2, f.word, text, sizeof text, f.capacity);
    int guard = 0;
    for (int32_t r = pcb_first_element(s); r > 0 && guard < 40000; r = pcb_next_element(s, r), ++guard) {
        ws_read_record(s, r);
        int32_t words[WS_RECORD_WORDS];
        for (int k = 0; k < WS_RECORD_WORDS; ++k) words[k] = ws_buffer_word(s, k);
        PcbTextField fields[3];
        int n = pcb_element_text_fields(words, fields);
        for (int i = 0; i < n; ++i) ws_get_text(s, r, fields[i].word, text, sizeof text, fields[i].capacity);
        pcb_id_text(text, sizeof text, words[0]);
        pcb_element_records(s, r);
        int32_t first;
        pcb_pad_connection_words(pcb_id_type(words[0]), words[6], words[11], 1, &first);
    }
    VoltageLayerTable v;
    pcb_read_voltage_table(s, &v);
    for (int type = 0; type <= PCB_VIA; ++type) pcb_highest_number(s, type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch();
    ws_reset_for_tests();
    mem_reset_for_tests();
    mem_enable_warnings(0);
    fuzz::write_file("in.pcb", data, size);
    WordStore* s = ws_open("out.pcb", "in.pcb", WS_LOAD);
    if (!s) return 0;
    walk(s);
    // An edit: a via of the next number, then the first element erased.
    int32_t highest = pcb_highest_number(s, PCB_VIA);
    ElementId id = pcb_new_element_id(s, PCB_VIA, &highest);
    if (id) {
        std::memset(s->record_buffer, 0, sizeof s->record_buffer);
        ws_buffer_word(s, 0) = id;
        const int32_t continuation[4] = {1, 2, 3, 4};
        pcb_store_element(s, 40, PCB_STORE_REUSE, "A LONG VIA LABEL", continuation, 4);
    }
    if (int32_t first = pcb_first_element(s)) pcb_erase_element(s, first);
    WsSaveResult saved = ws_save(s, WS_KEEP_PAGES);
    ws_free(s);
    if (saved == WS_SAVED) {
        // What this program saved, it loads again.
        WordStore* again = ws_open("out.pcb", "out.pcb", WS_LOAD);
        if (!again) std::abort();
        walk(again);
        ws_free(again);
    }
    return 0;
}
