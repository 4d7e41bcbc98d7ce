// The back-annotation block: how names are written, the lines of each record, the header with
// the board's whole title, and the block reaching "<design>.irp" only through its close.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "pcb/editor/pirp.h"
#include "schematic/library/backanno.h"

using namespace edtest;

namespace {

// Each test starts and ends with no open block, because SetUp and TearDown both discard, so a
// record left open by one test never reaches another test's file. The program name and the board
// title set here fill the header's .APP and .JOB lines. The netlist flag is set because without it
// nothing is recorded.
class BackAnnotation : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        pui_discard_backannotation();
        use_board(board_);
        pcb_editor().program_name = "pcblayout";
        pcb_editor().netlist_loaded = true;
        ws_put_text(board_.s, 1, 6, "BOARD", 14);
    }
    void TearDown() override {
        pui_discard_backannotation();
        EditorTest::TearDown();
    }
    // pui_close_backannotation is given only "design", yet the tests read the file from this
    // directory, so they rely on the relative name resolving here.
    testutil::TempDir dir_{true};
    Board board_{4000, 3000};
};

// Each keyword is padded to 13 columns before its value, and the title on the .JOB line is put in
// double quotes.
const char kHeader[] =
    ".HEA\n"
    ".TIM         1991 10 08 13 53 39\n"
    ".JOB         \"BOARD\"\n"
    ".APP         \"pcblayout\"\n"
    ".TYP         INCREMENTAL\n";

// A character the reader would split on becomes "%" plus its code as four decimal digits: blank 32
// gives %0032, so "R 2" becomes R%00322. Tab, newline, "%", '"' and DEL are escaped the same way.
// A dot is escaped only at the start of a name, and bytes above 127 pass unchanged.
TEST_F(BackAnnotation, NamesThatTheReaderWouldTakeApartAreEscaped) {
    const struct {
        std::string name, written;
    } cases[] = {
        {"IC12", "IC12"},
        {"U_7>A", "U_7>A"},
        {"R 2", "R%00322"},
        {"R\t2", "R%00092"},
        {"50%", "50%0037"},
        {"Q\"4", "Q%00344"},
        {".C5", "%0046C5"},
        {"C.5", "C.5"},
        {std::string("A\nB", 3), "A%0010B"},
        {"\x7f", "%0127"},
        {"\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const auto& k : cases) EXPECT_EQ(pui_irp_name(k.name), k.written) << k.name;
}

// The records go into one block in the order they are made, and the header is written only once,
// before the first record.
TEST_F(BackAnnotation, RecordsAndTheirColumns) {
    ASSERT_EQ(pui_irp_rename("IC12", "IC3"), 1);
    ASSERT_EQ(pui_irp_swap_pins("U7", "3", "5"), 1);
    ASSERT_EQ(pui_irp_swap_gates("U1", "U2", {{"1", "4"}, {"2", "5"}}), 1);
    // A first name of 24 characters or more is still followed by a blank.
    ASSERT_EQ(pui_irp_rename("ABCDEFGHIJKLMNOPQRSTUVWX", "Y"), 1);
    // The names of a pin or rename line start at column 13, and the second name at column 37, so
    // 13 + "IC12" + 20 blanks. The .SWA_GAT line of gate names starts one column left, at 12,
    // which puts U2 at column 36.
    EXPECT_EQ(pui_backannotation_block(), std::string(kHeader) +
                                              ".REN_COM\n"
                                              "             IC12                    IC3\n"
                                              ".SWA_PIN     U7\n"
                                              "             3                       5\n"
                                              ".SWA_GAT\n"
                                              "            U1                      U2\n"
                                              "             1                       4\n"
                                              "             2                       5\n"
                                              ".REN_COM\n"
                                              "             ABCDEFGHIJKLMNOPQRSTUVWX Y\n");
}

// The title is written whole, past the 14 given to ws_put_text, and its quotes are escaped so the
// quoted field stays one token.
TEST_F(BackAnnotation, HeaderHoldsTheWholeTitle) {
    ws_put_text(board_.s, 1, 6, "A TITLE LONGER THAN FOURTEEN \"CHARACTERS\"", 14);
    ASSERT_EQ(pui_open_backannotation(), 1);
    EXPECT_NE(pui_backannotation_block().find(".JOB         \"A TITLE LONGER THAN FOURTEEN %0034CHARACTERS%0034\"\n"),
              std::string::npos)
        << pui_backannotation_block();
}

// Without a netlist every call refuses, returning 0 or PUI_IRP_NONE. The block stays empty and no
// file is made.
TEST_F(BackAnnotation, NothingIsWrittenWithoutANetlist) {
    pcb_editor().netlist_loaded = false;
    EXPECT_EQ(pui_open_backannotation(), 0);
    EXPECT_EQ(pui_irp_rename("R1", "R2"), 0);
    EXPECT_EQ(pui_backannotation_block(), "");
    EXPECT_EQ(pui_close_backannotation("design"), PUI_IRP_NONE);
    EXPECT_FALSE(testutil::file_exists(dir_.file("design.irp")));
}

// Records are held in memory, and the file is left as it was until the close appends the block
// followed by ".END".
TEST_F(BackAnnotation, BlocksAreAppendedOnlyWhenClosed) {
    const std::string before = "earlier text\n";
    testutil::write_file(dir_.file("design.irp"), before);
    ASSERT_EQ(pui_irp_rename("R5", "R50"), 1);
    EXPECT_EQ(testutil::read_file(dir_.file("design.irp")), before);
    EXPECT_EQ(pui_close_backannotation("design"), PUI_IRP_WRITTEN);
    const std::string block = std::string(kHeader) + ".REN_COM\n             R5                      R50\n.END\n";
    EXPECT_EQ(testutil::read_file(dir_.file("design.irp")), before + block);
    // Closed: nothing more until the next record opens a new block.
    EXPECT_EQ(pui_close_backannotation("design"), PUI_IRP_NONE);
    // The next record after a close opens a fresh block with its own header, so the same block is
    // appended a second time.
    ASSERT_EQ(pui_irp_rename("R5", "R50"), 1);
    EXPECT_EQ(pui_close_backannotation("design"), PUI_IRP_WRITTEN);
    EXPECT_EQ(testutil::read_file(dir_.file("design.irp")), before + block + block);
    // A discarded block never reaches the file.
    ASSERT_EQ(pui_irp_rename("R6", "R60"), 1);
    pui_discard_backannotation();
    EXPECT_EQ(pui_close_backannotation("design"), PUI_IRP_NONE);
    EXPECT_EQ(testutil::read_file(dir_.file("design.irp")), before + block + block);
}

TEST_F(BackAnnotation, FileThatCannotBeWrittenIsReported) {
    // A directory at the file's path makes the write fail.
    std::filesystem::create_directory(dir_.file("design.irp"));
    ASSERT_EQ(pui_irp_rename("R5", "R50"), 1);
    // The failure is logged to cae.err and the block is dropped rather than kept for a retry.
    EXPECT_EQ(pui_close_backannotation("design"), PUI_IRP_FAILED);
    EXPECT_NE(testutil::read_file(dir_.file("cae.err")).find("Can't write design.irp"), std::string::npos);
    EXPECT_EQ(pui_backannotation_block(), "");
}

// Two runs' blocks in the file, read back by the schematic's reader: every change in order,
// every name as it was given, the escaped ones included; a name with a blank comes back refused
// (no identity or pin of the schematic holds one).
TEST_F(BackAnnotation, TheSchematicReadsBackWhatTheBlocksHold) {
    const std::string longest = "ABCDEFGHIJKLMNOPQRSTUVWX";
    ASSERT_EQ(pui_irp_rename("50%", ".C5"), 1);
    ASSERT_EQ(pui_irp_rename(longest, "Q\"4"), 1);
    ASSERT_EQ(pui_irp_swap_pins("U7", "\xe9t\xe9", "5"), 1);
    ASSERT_EQ(pui_close_backannotation("design"), PUI_IRP_WRITTEN);
    ASSERT_EQ(pui_irp_swap_gates("U1", longest, {{"1", "4"}, {"2", "R 2"}}), 1);
    ASSERT_EQ(pui_irp_rename("IC12", "IC3"), 1);
    ASSERT_EQ(pui_close_backannotation("design"), PUI_IRP_WRITTEN);

    // irp_parse undoes the escapes, so names come back as they were given.
    const std::vector<IrpChange> c = irp_parse(testutil::read_file(dir_.file("design.irp")));
    ASSERT_EQ(c.size(), 5u);
    const IrpChangeKind kinds[] = {IRP_RENAME, IRP_RENAME, IRP_SWAP_PINS, IRP_SWAP_GATES, IRP_RENAME};
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].kind, kinds[i]) << i;
    struct Pair {
        size_t change, pair;
        std::string first, second;
        bool second_bad;
    };
    const Pair pairs[] = {
        {0, 0, "50%", ".C5", false},
        {1, 0, longest, "Q\"4", false},
        {2, 0, "\xe9t\xe9", "5", false},
        {3, 0, "1", "4", false},
        {3, 1, "2", "R%00322", true},
        {4, 0, "IC12", "IC3", false},
    };
    for (const Pair& p : pairs) {
        ASSERT_LT(p.pair, c[p.change].pairs.size()) << p.first;
        const IrpPair& got = c[p.change].pairs[p.pair];
        EXPECT_EQ(got.first.text, p.first);
        EXPECT_FALSE(got.first.bad) << p.first;
        EXPECT_FALSE(got.first.keyword) << p.first;
        EXPECT_EQ(got.second.text, p.second);
        EXPECT_EQ(got.second.bad, p.second_bad) << p.second;
        EXPECT_FALSE(got.second.keyword) << p.second;
    }
    // Only the gate swap, change 3, carries two pairs; every other change carries one.
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].pairs.size(), i == 3 ? 2u : 1u) << i;
    // The two named parts of a swap are read into the change's own first and second fields, not
    // into its pairs.
    EXPECT_EQ(c[2].first.text, "U7");
    EXPECT_EQ(c[3].first.text, "U1");
    EXPECT_EQ(c[3].second.text, longest);
}

}  // namespace
