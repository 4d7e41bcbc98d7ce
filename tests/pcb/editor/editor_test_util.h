// Shared set-up of the layout editor tests: boards built word by word in a working store,
// a fresh editor state, and a headless display with the installation's fonts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/lgn.h"
#include "base/mem.h"
#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcb/editor/peditor.h"
#include "testutil/testutil.h"

namespace edtest {

// A board of the given size with a fresh header and the default working defaults; elements
// are appended with add().
struct Board {
    WordStore* s = nullptr;

    Board(int32_t width, int32_t height) {
        s = ws_new("pcb1.tmp");
        pcb_write_fresh_header(s, 0);
        ws_seek(s, 1, 4);
        ws_put_word(s, width);
        ws_put_word(s, height);
        ws_seek(s, 2, 4);
        ws_put_word(s, width);
        ws_put_word(s, height);
        WorkingDefaults d = pcb_default_working_defaults();
        pcb_write_working_defaults(s, &d);
    }
    ~Board() { ws_free(s); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Stores an element: words 0.. of its first record as given (the rest 0), continuation
    // words from word 32. Returns its record.
    int32_t add(const std::vector<int32_t>& words, const std::vector<int32_t>& continuation = {},
                const char* text = nullptr) {
        for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
        for (size_t k = 0; k < words.size() && k < 32; ++k) s->record_buffer[k + 1] = words[k];
        const int32_t size = 32 + static_cast<int32_t>(continuation.size());
        return pcb_store_element(s, size, PCB_STORE_AT_END, text, continuation.data(), static_cast<int32_t>(continuation.size()));
    }
    // Writes words of a record of the store.
    void put(int32_t record, int32_t word, const std::vector<int32_t>& values) {
        ws_seek(s, record, word);
        for (int32_t v : values) ws_put_word(s, v);
    }
};

inline int32_t id(int type, int32_t number) { return type * 4096 + number; }

// Resets the editor and hands it the board's store.
inline void use_board(Board& b) {
    pcb_editor_reset();
    pcb_editor().work_store = b.s;
    pcb_editor_load_header();
}

// Loads the fixture board "allkinds.pcb" (tests/fixtures/pcb/make_fixtures.py lists its
// words) as the editor's working store; null when it cannot be read.
inline WordStore* load_allkinds() {
    WordStore* s = ws_open("pcb1.tmp", testutil::fixture("pcb/allkinds.pcb").c_str(), WS_LOAD);
    if (!s) return nullptr;
    pcb_editor().work_store = s;
    pcb_editor_load_header();
    return s;
}
// Hands the store back and frees it.
inline void unload(WordStore*& s) {
    pcb_editor().work_store = nullptr;
    ws_free(s);
}

class EditorTest : public ::testing::Test {
protected:
    testutil::ScopedEnv clock_{"CAE_CLOCK", testutil::kFixedClock};
    void SetUp() override {
        ws_reset_for_tests();
        pcb_install_store_layout();
        pcb_editor_reset();
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        pcb_editor_reset();
    }
};

}  // namespace edtest
