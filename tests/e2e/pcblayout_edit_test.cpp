// The layout program editing a board headless from scripts, saved by EXIT: a component moved
// (its rewritten words worked out by hand, every other byte of the board as it was), a
// component erased (its track left floating, the long texts numbered anew), a track erased,
// and components placed from a footprint library (a pad component in inches with an adjusted
// hole after two refused answers, its second shape in millimetres, a flat pack in millimetres
// and a pad group). Each saved board passes the board checker.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// A board file's bytes with words set (record and word 1-based and 0-based as the store counts).
struct BoardBytes {
    std::string bytes;
    void set(int record, int word, int32_t value) {
        const size_t at = static_cast<size_t>(record - 1) * 64 + 2 * static_cast<size_t>(word);
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
    // Replaces the long-text table behind the records with these texts.
    void texts(size_t records_end, const std::vector<std::string>& list) {
        bytes.resize(records_end);
        const uint32_t n = static_cast<uint32_t>(list.size());
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((n >> (8 * k)) & 0xFF);
        for (const std::string& t : list) {
            const uint16_t len = static_cast<uint16_t>(t.size() + 1);
            bytes += static_cast<char>(len & 0xFF);
            bytes += static_cast<char>(len >> 8);
            bytes += t;
            bytes += '\0';
        }
    }
};

int16_t word_of(const std::string& bytes, int record, int word) { return board_word(bytes, record, word); }

std::vector<int32_t> words_of(const std::string& bytes, int record, int from, int to) {
    std::vector<int32_t> v;
    for (int k = from; k <= to; ++k) v.push_back(word_of(bytes, record, k));
    return v;
}

int32_t chars(char a, char b) { return static_cast<int16_t>((static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b)); }

class PcblayoutEdit : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir_.file("cae.lgn"), local_names()); }
    testutil::RunResult run(const std::string& script) { return run_pcblayout(dir_, script); }
    std::string dialogue() const { return read_file(dir_.file("dialogue.log")); }
    std::string file(const std::string& name) const { return read_file(dir_.file(name)); }
    // The fixture design library "board" with a fixture board, named in the hand-over file.
    void design(const std::string& board_fixture) { lay_out_board_design(dir_, board_fixture); }
    // The faults of a saved board, as the board checker finds them.
    std::vector<std::string> faults(const std::string& name) {
        ws_reset_for_tests();
        pcb_install_store_layout();
        WordStore* s = ws_open("check.tmp", dir_.file(name).c_str(), WS_LOAD);
        if (!s) return {"cannot be loaded"};
        std::vector<std::string> f = board_faults(s);
        ws_free(s);
        return f;
    }
    testutil::TempDir dir_;
};

// allkinds.pcb (tests/fixtures/pcb/make_fixtures.py) on the 4000 x 3000 board: P1 R14 (IC1, 4
// pads at (1000, 1000)) with its label L1 R12 and T1 R17 from its pad 1 to V1 R16. Long texts:
// 0 the title, 1 L2's text, 2 P1's type name, 3 T1's label.
const std::vector<std::string> kTexts = {"DEMONSTRATION BOARD", "THIS IS A LONG TEXT", "74LS00-QUAD", "CLOCK_SIGNAL_A"};
constexpr size_t kRecordsEnd = 30 * 64;   // 29 records and the end record

std::string pick_board(double x, double y) { return board_pick(x, y, 4000, 3000); }

TEST_F(PcblayoutEdit, MoveAComponentWithItsTrackAndLabel) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kComponent + kMove + pick_board(1000, 1000) + "type 1.0, 0.5\n" +
                 pick_board(1500, 1500) + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nPick component to move"), std::string::npos) << dialogue();
    BoardBytes want{read_file(testutil::fixture("pcb/allkinds.pcb"))};
    // P1 500 lower: its box (y 972..1328 to 472..828), origin and space-test box (933..1367).
    want.set(14, 3, 472);
    want.set(14, 5, 828);
    want.set(14, 13, 500);
    want.set(14, 15, 433);
    want.set(14, 17, 867);
    // Its label text L1 with it: box y 850..967 and origin (1000, 850).
    want.set(12, 3, 350);
    want.set(12, 5, 467);
    want.set(12, 13, 350);
    // T1's start vertex (R18) on pad 1's new place, and its box from its vertices.
    want.set(18, 1, 500);
    want.set(17, 3, 500);
    EXPECT_EQ(file("board.pcb"), want.bytes);
    EXPECT_EQ(faults("board.pcb"), std::vector<std::string>{});
}

TEST_F(PcblayoutEdit, EraseAComponent) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kComponent + kEraseComponent + pick_board(1000, 1000) + "key Y\n" + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    BoardBytes want{read_file(testutil::fixture("pcb/allkinds.pcb"))};
    // P1 and its label text erased; P1's type name (text 2) gone with it, so T1's label is now
    // text 2 of 3.
    want.set(14, 0, PCB_ERASED_ID);
    want.set(12, 0, PCB_ERASED_ID);
    want.set(14, 20, 0);
    want.set(14, 21, 0);
    want.set(14, 22, 0);
    // T1's start floats on the erased pad: record 0, P1's identity negated.
    want.set(17, 6, 0);
    want.set(17, 8, -(2 * 4096 + 1));
    want.set(17, 21, 2);
    want.set(2, 12, 3);
    want.texts(kRecordsEnd, {kTexts[0], kTexts[1], kTexts[3]});
    EXPECT_EQ(file("board.pcb"), want.bytes);
    EXPECT_EQ(faults("board.pcb"), std::vector<std::string>{});
}

TEST_F(PcblayoutEdit, EraseATrack) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kConnection + kEraseTrack + pick_board(1250, 1000) + "key Y\n" + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dialogue().find("\nPick the track to erase"), std::string::npos) << dialogue();
    BoardBytes want{read_file(testutil::fixture("pcb/allkinds.pcb"))};
    // T1 erased with its label (text 3); P1's pad 1 lets it go; V1 names no other track and goes.
    want.set(17, 0, PCB_ERASED_ID);
    want.set(17, 20, 0);
    want.set(17, 21, 0);
    want.set(15, 0, 0);
    want.set(16, 0, PCB_ERASED_ID);
    want.set(16, 28, 0);
    want.set(2, 12, 3);
    want.texts(kRecordsEnd, {kTexts[0], kTexts[1], kTexts[2]});
    EXPECT_EQ(file("board.pcb"), want.bytes);
    EXPECT_EQ(faults("board.pcb"), std::vector<std::string>{});
}

// CONNECTION Make from a free point at (500, 500) to (1500, 500), VIA there (the new via V2 at
// R30), on inner layer 1 up to V1 at (1500, 1000), then EXIT. The first track T2 (R31-R32) takes
// the generated label #1; the second, T3 (R33-R34), meets T1's net on V1 and carries its label
// CLOCK_SIGNAL_A over the via to T2. Each track of 2 points reserves 9 vertices (50 words, two
// records); the working width is 14 (code 7).
TEST_F(PcblayoutEdit, MakeATrackWithAViaMidRoute) {
    design("allkinds.pcb");
    const std::string make = item(1350, 2750);
    const std::string via_button = ndc_pick(2305.0 / 2700.0 * 0.84375, 0.675);
    auto r = run(std::string(kBackupNo) + kConnection + make + pick_board(500, 500) + pick_board(1500, 500) +
                 via_button + "type 1\n" + pick_board(1500, 1000) + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string d = dialogue();
    EXPECT_NE(d.find("\nNOTE! Unconnected end."), std::string::npos) << d;
    EXPECT_NE(d.find("\nWorking layer /NC/ = "), std::string::npos) << d;
    BoardBytes want{read_file(testutil::fixture("pcb/allkinds.pcb"))};
    want.bytes.resize(kRecordsEnd);
    want.bytes.resize(35 * 64, '\0');
    const int32_t v1 = 7 * 4096 + 1, v2 = 7 * 4096 + 2;
    auto words = [&](int record, int word, const std::vector<int32_t>& values) {
        for (size_t k = 0; k < values.size(); ++k) want.set(record, word + static_cast<int>(k), values[k]);
    };
    // V2: box (1500, 500) +- 28, one pad, centre, the box again; word 28 names T2, 29 T3.
    words(30, 0, {v2, 31, 1472, 472, 1528, 528, 0, 0, 0, 0, 0, 1, 1500, 500, 1472, 472, 1528, 528});
    words(30, 28, {31, 33});
    // T2: free start, end on V2 pad 1 in its first word; layer C; label text 4.
    words(31, 0, {4096 + 2, 33, 500, 500, 1500, 500, 0, 30, 0, v2, 0, 1, 0, 1, 0, 0, 7, 14, 0, 0, 128, 4, 0});
    words(32, 0, {500, 500, 1500, 500});
    // T3: from V2 (its second word) to V1 (its second word) on layer 1; label text 5.
    words(33, 0, {4096 + 3, 35, 1500, 500, 1500, 1000, 30, 16, v2, v1, 1, 1, 1, 1, 0, 0, 7, 14, 1, 1, 128, 5, 0});
    words(34, 0, {1500, 500, 1500, 1000});
    want.set(16, 29, 33);   // V1's second word
    want.set(2, 12, 6);
    want.texts(35 * 64, {kTexts[0], kTexts[1], kTexts[2], kTexts[3], kTexts[3], kTexts[3]});
    EXPECT_EQ(file("board.pcb"), want.bytes);
    EXPECT_EQ(faults("board.pcb"), std::vector<std::string>{});
}

class PcblayoutPlace : public PcblayoutEdit {
protected:
    void SetUp() override {
        PcblayoutEdit::SetUp();
        // The design "place": U1 DIPT (footprints DIL8, DIL8W), U2 SOT (SO8), U3 CONN (CONN14),
        // all from the footprint library fplib; no board yet.
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        write_footprint_design("place", {{"DIPT", {"DIL8", "DIL8W"}}, {"SOT", {"SO8"}}, {"CONN", {"CONN14"}}}, "fplib");
        std::filesystem::current_path(here);
        std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), dir_.file("fplib.pcs"));
        write_file(dir_.file("def1.tmp"), handover("place"));
    }
};

// The choice area's slots (README, "COMPONENT Place"): U1 478 x 478 at x 0, U2 278 x 378 at
// x 478, U3 878 x 578 at x 756, each from the top (y 15000) down.
TEST_F(PcblayoutPlace, FootprintsOfThreeKindsFromALibrary) {
    const std::string accept = "pick 300 300\n";   // in the narrowed drawing: the typed point stays
    const std::string strip = "pick 600 690\n";    // the message strip: the next shape
    auto r = run(std::string(kBackupNo) + kComponent + kPlace + "key Y\n" +
                 // U1: DIL8's hole asked, 0.07 and 0.01 refused, 0.050 taken; then given up for
                 // its second shape DIL8W, placed at (1000, 1000).
                 choice_pick(239, 14761) + "type 0.07\ntype 0.01\ntype 0.050\ntype 1.0, 1.0\n" + strip +
                 "type 1.0, 1.0\n" + accept +
                 // U2: SO8 at (2500, 1000); U3: CONN14 at (1500, 2000).
                 choice_pick(617, 14811) + "type 2.5, 1.0\n" + accept + choice_pick(1195, 14711) + "type 1.5, 2.0\n" +
                 accept + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string d = dialogue();
    EXPECT_NE(d.find("\nPlacing U1"), std::string::npos) << d;
    EXPECT_NE(d.find("Hole diameter /0.039/ (in) = "), std::string::npos) << d;
    EXPECT_NE(d.find("\nIllegal value, must be < 0.060"), std::string::npos) << d;
    EXPECT_NE(d.find("\nIllegal value, must be > 0.020"), std::string::npos) << d;
    EXPECT_NE(d.find("\nPlacing U1, shape DIL8W"), std::string::npos) << d;
    const std::string b = file("place.pcb");
    ASSERT_GT(b.size(), 23u * 64);
    // U1, DIL8W in millimetres at (1000, 1000): body (-50, -50)-(350, 450), hole 39, land 63
    // (radius 31), pitch 100, rows 400.
    EXPECT_EQ(words_of(b, 12, 0, 31),
              (std::vector<int32_t>{2 * 4096 + 1, 14, 950, 950, 1350, 1450, chars('U', '1'), 0, 0, 31, 39, 8, 1000, 1000,
                                    950, 950, 1350, 1450, 100, 400, chars('D', 'I'), chars('P', 'T'), 0, 0, 0, 0, 0, 0,
                                    0, chars('U', '1'), 0, 0}));
    // U2, SO8 at (2500, 1000): body (-100, -150)-(100, 150), pitch 50, 4 pins a row on the
    // component side, 8 pins, pads 24 x 59.
    EXPECT_EQ(words_of(b, 14, 0, 25),
              (std::vector<int32_t>{6 * 4096 + 1, 16, 2400, 850, 2600, 1150, chars('U', '2'), 0, 0, 50, 8, 8, 2500, 1000,
                                    24, 59, 0, 0, 0, 0, chars('S', 'O'), chars('T', 0), 0, 0, 0, 0}));
    // U3, CONN14: built around the window's middle (3149, 1968) of the board EURO (6299 x
    // 3937) and moved to (1500, 2000): its outline (-100, -100)-(700, 400), a row of 14 pads
    // (box widened by 55) and two holes of land 150 at (-300, 150) and (900, 150).
    EXPECT_EQ(words_of(b, 16, 0, 28),
              (std::vector<int32_t>{4 * 4096 + 1, 18, 1125, 1900, 2475, 2400, chars('U', '3'), 0, 0, 16, 0, 4, 1500,
                                    2000, chars('C', 'O'), chars('N', 'N'), 0, 0, 0, 3, chars('C', 'O'), chars('N', 'N'),
                                    0, 0, 0, 0, 18, 0, 23}));
    EXPECT_EQ(words_of(b, 17, 0, 9), (std::vector<int32_t>{-1400, 1900, 2200, 1900, 2200, 2400, 1400, 2400, 1400, 1900}));
    const int32_t j = 4 * 4096 + 1;
    EXPECT_EQ(words_of(b, 18, 0, 19), (std::vector<int32_t>{2 * 4096 + 2, 21, 1445, 1945, 2155, 2355, -1, j, 16, 30, 39, 14,
                                                             1500, 2000, 1445, 1945, 2155, 2355, 100, 300}));
    EXPECT_EQ(word_of(b, 18, 26), 21);
    EXPECT_EQ(words_of(b, 21, 0, 13), (std::vector<int32_t>{2 * 4096 + 3, 22, 1125, 2075, 1275, 2225, -15, j, 16, 75, 120,
                                                             1, 1200, 2150}));
    EXPECT_EQ(words_of(b, 22, 0, 13), (std::vector<int32_t>{2 * 4096 + 4, 23, 2325, 2075, 2475, 2225, -16, j, 16, 75, 120,
                                                             1, 2400, 2150}));
    EXPECT_EQ(word_of(b, 22, 26), 0);
    EXPECT_EQ(faults("place.pcb"), std::vector<std::string>{});
}

}  // namespace
