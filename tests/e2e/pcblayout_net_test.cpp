// The layout program renaming a net and changing track widths headless from a script, saved by
// EXIT: the saved board compared with the fixture's words as changed by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcblayout_script.h"
#include "tests/pcb/board_invariants.h"
#include "testutil/testutil.h"

namespace {

using namespace pcbscript;
using testutil::read_file;
using testutil::write_file;

// allkinds.pcb (tests/fixtures/pcb/make_fixtures.py) on its 4000 x 3000 board: T1 (R17-R18)
// from (1000, 1000) to (1500, 1000), width 14 (code 7), its label CLOCK_SIGNAL_A the last of
// four long texts; 29 records and the end record.
constexpr size_t kRecordsEnd = 30 * 64;
const std::vector<std::string> kTexts = {"DEMONSTRATION BOARD", "THIS IS A LONG TEXT", "74LS00-QUAD"};

void set_word(std::string& bytes, int record, int word, int32_t value) {
    const size_t at = static_cast<size_t>(record - 1) * 64 + 2 * static_cast<size_t>(word);
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The long-text table behind the records: the count, then each text's length with its NUL,
// the text and the NUL.
void set_texts(std::string& bytes, const std::vector<std::string>& texts) {
    bytes.resize(kRecordsEnd);
    const uint32_t n = static_cast<uint32_t>(texts.size());
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((n >> (8 * k)) & 0xFF);
    for (const std::string& t : texts) {
        const uint16_t len = static_cast<uint16_t>(t.size() + 1);
        bytes += static_cast<char>(len & 0xFF);
        bytes += static_cast<char>(len >> 8);
        bytes += t;
        bytes += '\0';
    }
}

TEST(PcblayoutNet, RenameANetAndChangeTheWidthOfAGroup) {
    testutil::TempDir dir;
    write_file(dir.file("cae.lgn"), local_names());
    for (const char* ext : {".lib", ".pin", ".par", ".sym", ".mac", ".sch", ".pcs", ".cif", ".spc"})
        std::filesystem::copy_file(testutil::fixture(std::string("schematic/board/board") + ext),
                                   dir.file(std::string("board") + ext));
    write_file(dir.file("board.pcb"), read_file(testutil::fixture("pcb/allkinds.pcb")));
    write_file(dir.file("def1.tmp"), handover("board"));
    auto pick = [](double x, double y) { return board_pick(x, y, 4000, 3000); };
    const std::string rename = item(850, 2750);
    const std::string width_group = item(900, 3027.0);
    const auto r = run_pcblayout(dir, std::string(kBackupNo) + kConnection + rename + pick(1250, 1000) + "type clk\n" +
                                          width_group + pick(900, 900) + pick(1600, 1100) + "type 0.014\ntype 0.02\n" +
                                          kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string dialogue = read_file(dir.file("dialogue.log"));
    EXPECT_NE(dialogue.find("\nOld identity = CLOCK_SIGNAL_A\nNew identity = "), std::string::npos) << dialogue;

    std::string want = read_file(testutil::fixture("pcb/allkinds.pcb"));
    // T1's label "CLK" in its own words, two characters a word, the first in the high byte; its
    // long text leaves the table.
    set_word(want, 17, 20, ('C' << 8) | 'L');
    set_word(want, 17, 21, 'K' << 8);
    set_word(want, 17, 22, 0);
    set_word(want, 17, 23, 0);
    set_word(want, 2, 12, 3);
    // Width 20: q = 20 / 29 rounded = 1, r = 20 / 2 = 10, code 256 + 10.
    set_word(want, 17, 16, 266);
    set_word(want, 17, 17, 20);
    set_texts(want, kTexts);
    EXPECT_EQ(read_file(dir.file("board.pcb")), want);

    ws_reset_for_tests();
    pcb_install_store_layout();
    WordStore* s = ws_open("check.tmp", dir.file("board.pcb").c_str(), WS_LOAD);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(board_faults(s), std::vector<std::string>{});
    ws_free(s);
}

}  // namespace
