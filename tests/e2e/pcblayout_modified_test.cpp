// The layout editor's mark of a changed board, as the user meets it: FETCH DESIGN asks before
// it puts a board file in the place of a board that was changed ("Discard the changes to the
// board on the screen") and loads it without asking when nothing changed. Each run starts
// without a design, on the fresh board, which nothing has changed; a command is taken through
// and left by the pick on FETCH DESIGN, which fetches the design "board": a command that
// changed nothing must not have marked the board, one that changed it must have. The commands
// that need a power layer or a pad on an unmarked board are read on a fetched board, in
// tests/pcb/commands/board_mark_test.cpp: FETCH DESIGN runs once a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pcblayout_script.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace pcbscript;

// The empty board of the default format EURO, 6299 x 3937.
std::string on_board(double x, double y) { return board_pick(x, y, 6299, 3937); }

const std::string kNewPad1 = kComponent + item(1000, 2750);
const std::string kNewPadN = kComponent + item(1000, 3102.545);
const std::string kEdgeConnector = kComponent + item(900, 2750);

struct Row {
    const char* name;
    std::string script;   // after the start-up, up to the pick on FETCH DESIGN
    bool modified;        // FETCH DESIGN must ask before it discards the board
};

std::vector<Row> table() {
    return {
        {"nothing done", "", false},
        {"NEW_pad-1 at its form, QUIT", kNewPad1 + "type p2\n" + form_cancel(), false},
        {"NEW_pad-1 given empty coordinates", kNewPad1 + "type p2\n" + form_ok() + "type\n", false},
        {"NEW_pad-1 placed", kNewPad1 + "type p2\n" + form_ok() + "type 3.0, 2.0\n" + on_board(3000, 2000), true},
        {"NEW_pad-n refusing a count, then QUIT",
         kNewPadN + "type p2\n" + form_field(9, false, 0) + "type 2\ntype\n" + form_cancel(), false},
        {"NEW_edgeconnector at its position", kEdgeConnector + "type p2\n" + form_ok(), false},
        // A single-sided connector typed at 3000, 0 on the bottom edge: NO to "Placement OK",
        // then no coordinates; or YES.
        {"NEW_edgeconnector typed, its placement answered NO",
         kEdgeConnector + "type p2\n" + form_field(10, false, 4) + form_field(10, false, 8) + "type 3.0\ntype 0\n" +
             form_ok() + "key N\ntype\n",
         false},
        {"NEW_edgeconnector typed and placed",
         kEdgeConnector + "type p2\n" + form_field(10, false, 4) + form_field(10, false, 8) + "type 3.0\ntype 0\n" +
             form_ok() + "key Y\n",
         true},
        // No name: nothing is fetched, and the FETCH DESIGN that follows still fetches.
        {"FETCH DESIGN with an empty name", kFetch + "type\n", false},
        // No layer carries a voltage: OK on the form as it is writes the same table.
        {"POWER PLANES answered OK without a change", kPowerPlanes + form_ok(), false},
        {"POWER PLANES given 5 V for layer 3, OK", kPowerPlanes + form_field(8, true, 3) + "type 5\n" + form_ok(), true},
        // A new board's title is "n" and its revision number 0.
        {"BOARD IDENT given the title it has", kBoardIdent + form_field(6, false, 2) + "type n\n" + form_ok(), false},
        {"BOARD IDENT given an empty title", kBoardIdent + form_field(6, false, 2) + "type\n" + form_ok(), false},
        {"BOARD IDENT given a new title", kBoardIdent + form_field(6, false, 2) + "type EDITED\n" + form_ok(), true},
        // A new board is dated the day it was made: a date picked the same day is the one it has.
        {"BOARD IDENT's creation date picked the day the board was made",
         kBoardIdent + form_field(6, false, 3) + form_ok(), false},
        {"BOARD IDENT's last revision date picked the day the board was made",
         kBoardIdent + form_field(6, false, 4) + form_ok(), false},
        {"BOARD IDENT given the revision number it has", kBoardIdent + form_field(6, false, 5) + "type 0\n" + form_ok(),
         false},
        {"BOARD IDENT given a new revision number", kBoardIdent + form_field(6, false, 5) + "type 3\n" + form_ok(), true},
    };
}

TEST(PcblayoutModified, FetchAsksBeforeDiscardingABoardExactlyWhenACommandChangedIt) {
    for (const Row& r : table()) {
        testutil::TempDir dir;
        lay_out_board_design(dir, "allkinds.pcb");
        std::filesystem::remove(dir.file("def1.tmp"));
        testutil::write_file(dir.file("cae.lgn"), local_names());
        // FETCH DESIGN of "board"; the board kept when asked (its question is in the yes/no
        // box). Not asked, the NO is a key at the command loop, which runs FETCH DESIGN again: a
        // design is fetched already.
        const std::string fetch = kFetch + "type board\nkey N\n";
        const testutil::WalkRun w =
            testutil::run_walk(dir, "pcblayout", {}, std::string(kBackupNo) + r.script + fetch,
                               {{"CAE_CLOCK", testutil::kFixedClock}}, 30);
        const std::string tail = w.dialogue.substr(w.dialogue.size() > 400 ? w.dialogue.size() - 400 : 0);
        EXPECT_EQ(w.run.exit_code, 3) << r.name << ": " << w.run.err;
        EXPECT_NE(w.dialogue.find("\nDesign = "), std::string::npos) << r.name << "\n" << tail;
        // Kept when asked, loaded at once otherwise.
        const bool kept = testutil::read_file(dir.file("cae.err")).find("board.pcb is not loaded") != std::string::npos;
        EXPECT_EQ(kept, r.modified) << r.name << "\n" << tail;
        EXPECT_EQ(testutil::said_count(w.dialogue, "\nYou have already fetched a design."), r.modified ? 0u : 1u) << r.name;
    }
}

}  // namespace
