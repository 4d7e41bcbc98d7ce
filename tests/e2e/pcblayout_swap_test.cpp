// The layout program renaming a component and swapping two of its pins headless from a script:
// the back-annotation file read after EXIT saved the board, and the saved board's tracks moved
// to the swapped pads, checked by the board checker. A run that does not save leaves no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcblayout_script.h"
#include "tests/pcb/board_invariants.h"
#include "tests/pcb/netlist/libbuild.h"
#include "testutil/testutil.h"

namespace {

using namespace pcbscript;
using testutil::read_file;
using testutil::write_file;

int32_t id(int type, int32_t number) { return type * 4096 + number; }

// Appends an element: words 0.. of its first record, continuation words from word 32.
int32_t add(WordStore* s, const std::vector<int32_t>& words, const std::vector<int32_t>& continuation) {
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) s->record_buffer[k] = 0;
    for (size_t k = 0; k < words.size(); ++k) s->record_buffer[k + 1] = words[k];
    return pcb_store_element(s, 32 + static_cast<int32_t>(continuation.size()), PCB_STORE_AT_END, nullptr,
                             continuation.data(), static_cast<int32_t>(continuation.size()));
}

void put(WordStore* s, int32_t record, int32_t word, int32_t value) {
    ws_seek(s, record, word);
    ws_put_word(s, value);
}

class PcblayoutSwap : public ::testing::Test {
protected:
    // The design "board": U7 of type QUAD2 (func part 1 pins "3" and "4", part 2 pins "5" and
    // "6"), signals Y on pin 3 and C on pin 5; the board 4000 x 3000 with U7 as P1 (R12: 8 pads,
    // pitch 100, rows 300 apart at (1000, 1000)), T1 (R14) from pad 3 at (1200, 1000) down to
    // (1200, 600) and T2 (R16) from pad 5 at (1300, 1300) right to (1600, 1300).
    void SetUp() override {
        write_file(dir_.file("cae.lgn"), local_names());
        TestType quad;
        quad.name = "QUAD2";
        quad.has_pins = true;
        quad.pins.parts = {{1, 1}, {1, 1}};
        for (auto [number, name] : std::vector<std::pair<int, const char*>>{{-3, "3"}, {-5, "5"}, {4, "4"}, {6, "6"}}) {
            LibPinRecord r;
            r.number = number;
            r.texts[0] = name;
            for (int i = 1; i < 11; ++i) r.texts[i] = "#";
            quad.pins.pins.push_back(r);
        }
        LibMacEntry root;
        root.components = {test_component("U7", "QUAD2")};
        root.signals = {test_signal("Y", {{1, 1, -3}}), test_signal("C", {{1, 2, -5}})};
        write_test_library("board", {test_root(root), quad});
        write_file(dir_.file("def1.tmp"), handover("board"));

        ws_reset_for_tests();
        pcb_install_store_layout();
        WordStore* s = ws_new(dir_.file("board.pcb").c_str());
        pcb_write_fresh_header(s, 0);
        for (int record : {1, 2}) {
            put(s, record, 4, 4000);
            put(s, record, 5, 3000);
        }
        WorkingDefaults d = pcb_default_working_defaults();
        pcb_write_working_defaults(s, &d);
        const int32_t p1 =
            add(s, {id(PCB_COMPONENT, 1), 0, 972, 972, 1328, 1328, 0, 0, 0, 28, 39, 8, 1000, 1000, 0, 0, 0, 0, 100, 300},
                std::vector<int32_t>(32, 0));
        ws_put_text(s, p1, 6, "U7", 6);
        const int32_t t1 = add(s, {id(PCB_TRACK, 1), 0, 1200, 600, 1200, 1000, p1, 0, id(PCB_COMPONENT, 1), 0, 0, 1, 3, 0,
                                   0, 0, 7, 14},
                               {1200, 1000, 1200, 600});
        ws_put_text(s, t1, 20, "Y", 8);
        put(s, p1, 40, t1);
        const int32_t t2 = add(s, {id(PCB_TRACK, 2), 0, 1300, 1300, 1600, 1300, p1, 0, id(PCB_COMPONENT, 1), 0, 0, 1, 5, 0,
                                   0, 0, 7, 14},
                               {1300, 1300, 1600, 1300});
        ws_put_text(s, t2, 20, "C", 8);
        put(s, p1, 48, t2);
        ASSERT_EQ(p1, 12);
        ASSERT_EQ(t1, 14);
        ASSERT_EQ(t2, 16);
        ASSERT_EQ(board_faults(s), std::vector<std::string>{});
        s->modified = 1;
        ASSERT_EQ(ws_save(s, WS_KEEP_PAGES), WS_SAVED);
        ws_free(s);
    }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    static std::string pick(double x, double y) { return board_pick(x, y, 4000, 3000); }
    // COMPONENT, Rename-1 on U7's pad 1 to r50, then Swap pins 3 and 5 (two func parts: yes).
    std::string edits() const {
        return std::string(kBackupNo) + kComponent + item(1050, 2750) + pick(1000, 1000) + "type r50\n" +
               item(600, 2750) + pick(1200, 1000) + pick(1300, 1300) + "key Y\n";
    }
    testutil::TempDir dir_{true};
};

TEST_F(PcblayoutSwap, RenameAndPinSwapReachTheFileOnlyWithTheSavedBoard) {
    auto r = run_pcblayout(dir_, edits() + kExitWithoutSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(testutil::file_exists(dir_.file("board.irp")));

    r = run_pcblayout(dir_, edits() + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(file("board.irp"),
              ".HEA\n"
              ".TIM         1991 10 08 13 53 39\n"
              ".JOB         \"\"\n"
              ".APP         \"pcblayout\"\n"
              ".TYP         INCREMENTAL\n"
              ".REN_COM\n"
              "             U7                      R50\n"
              ".SWA_PIN     R50\n"
              "             3                       5\n"
              ".END\n");
    const std::string board = file("board.pcb");
    // P1's label; T1 now starts on pad 5 at (1300, 1300), T2 on pad 3 at (1200, 1000).
    EXPECT_EQ(board_word(board, 12, 6), ('R' << 8) | '5');
    EXPECT_EQ(board_word(board, 12, 7), '0' << 8);
    EXPECT_EQ(board_word(board, 14, 12), 5);
    EXPECT_EQ(board_word(board, 15, 0), 1300);
    EXPECT_EQ(board_word(board, 15, 1), 1300);
    EXPECT_EQ(board_word(board, 16, 12), 3);
    EXPECT_EQ(board_word(board, 17, 0), 1200);
    EXPECT_EQ(board_word(board, 17, 1), 1000);
    EXPECT_EQ(board_word(board, 13, 8), 16) << "pad 3's first word names T2";
    EXPECT_EQ(board_word(board, 13, 16), 14) << "pad 5's first word names T1";
    ws_reset_for_tests();
    pcb_install_store_layout();
    WordStore* s = ws_open("check.tmp", dir_.file("board.pcb").c_str(), WS_LOAD);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(board_faults(s), std::vector<std::string>{});
    ws_free(s);
}

}  // namespace
