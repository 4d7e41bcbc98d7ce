// The mark of a changed board on a board that holds something: the board the rows need (layer 3
// carrying 5 V, the pad P1 at 1000, 1000 on the empty EURO board) is made once by a session of
// the layout program that saves it under "setup". Each row fetches it as start-up does, which
// leaves it unmarked, runs a command from its script and reads the mark. FETCH DESIGN runs once
// a run, so a board fetched so cannot be asked about by a later FETCH DESIGN; the rows on a
// fresh board, where that question shows the mark, are in tests/e2e/pcblayout_modified_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pfile.h"
#include "pcb/editor/pnav.h"
#include "tests/e2e/pcblayout_script.h"

using namespace edtest;
using namespace cmdtest;

namespace {

// The empty board of the default format EURO, 6299 x 3937, shown whole after the fetch.
std::string on_board(double x, double y) { return pcbscript::board_pick(x, y, 6299, 3937); }
const std::string kPad = on_board(1000, 1000);

// The item of a label of the command table.
MenuItem* item_labelled(const char* label) {
    MenuItem* items = pcb_menu_items();
    for (int i = 0; i < PCB_MENU_ITEMS; ++i)
        if (items[i].label && std::strcmp(items[i].label, label) == 0) return &items[i];
    return nullptr;
}

struct Row {
    const char* name;
    const char* item;     // the label of the command's item
    std::string script;   // what the command reads; a pick off every item follows
    const char* shown;    // said on the dialogue line when the command did what the row says
    bool modified;        // the command must have marked the board
};

std::vector<Row> table() {
    using pcbscript::form_cancel;
    using pcbscript::form_field;
    using pcbscript::form_ok;
    const char* kPowerConnect = "Power connect    ";
    const char* kPowerPlanes = "POWER PLANES     ";
    return {
        {"Power connect of P1's pad", kPowerConnect, "type 5\n" + kPad, "P1, pad 1 connected", true},
        // The pad's connection word is tied and freed again: the board is as it was.
        {"Power connect of P1's pad, then the same pad again", kPowerConnect, "type 5\n" + kPad + kPad,
         "P1, pad 1 disconnected", false},
        {"Power connect of P1's pad three times", kPowerConnect, "type 5\n" + kPad + kPad + kPad,
         "P1, pad 1 disconnected", true},
        {"Power connect missing every pad", kPowerConnect, "type 5\n" + on_board(3000, 3000),
         "Pick the pads you want to connect/disconnect", false},
        // On P1: "Accept space violation" answered NO, then no coordinates.
        {"NEW_pad-1 refused for room", "NEW_pad-1", "type p2\n" + form_ok() + "type 1.0, 1.0\n" + kPad + "key N\ntype\n",
         "Coordinates (x, y) = 1.0, 1.0", false},
        // Layer 3 carries 5 V already: OK on the form as it is writes the same table.
        {"POWER PLANES answered OK without a change", kPowerPlanes, form_ok(), "", false},
        {"POWER PLANES given 5 V again for layer 3, OK", kPowerPlanes,
         form_field(8, true, 3) + "type 5\n" + form_ok(), "", false},
        {"POWER PLANES given 12 V for layer 3, OK", kPowerPlanes, form_field(8, true, 3) + "type 12\n" + form_ok(), "",
         true},
        {"POWER PLANES given 12 V for layer 3, CANCEL", kPowerPlanes,
         form_field(8, true, 3) + "type 12\n" + form_cancel(), "", false},
        {"POWER PLANES with layer 3 made ordinary, OK", kPowerPlanes, form_field(8, true, 3) + "type\n" + form_ok(), "",
         true},
    };
}

class BoardMark : public CommandTest {
protected:
    // The set-up session: the program itself gives the empty board its power layer and pad
    // and saves it as "setup" on EXIT.
    static void SetUpTestSuite() {
        setup_ = std::make_unique<testutil::TempDir>();
        testutil::write_file(setup_->file("cae.lgn"), pcbscript::local_names());
        using namespace pcbscript;
        const std::string script = std::string(kBackupNo) + kPowerPlanes + form_field(8, true, 3) + "type 5\n" +
                                   form_ok() + kComponent + item(1000, 2750) + "type p1\n" + form_ok() +
                                   "type 1.0, 1.0\n" + kPad + kExit + "key Y\ntype setup\n";
        setup_run_ = run_pcblayout(*setup_, script);
    }
    static void TearDownTestSuite() { setup_.reset(); }
    void TearDown() override {
        pui_remove_status_panel();
        pui_remove_navigation();
        ws_free(pcb_editor().work_store);
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
    }
    static std::unique_ptr<testutil::TempDir> setup_;
    static testutil::RunResult setup_run_;
};
std::unique_ptr<testutil::TempDir> BoardMark::setup_;
testutil::RunResult BoardMark::setup_run_;

TEST_F(BoardMark, AFetchedBoardIsMarkedExactlyWhenACommandChangedIt) {
    ASSERT_EQ(setup_run_.exit_code, 0) << setup_run_.err;
    const std::string board = testutil::read_file(setup_->file("setup.pcb"));
    ASSERT_FALSE(board.empty()) << "the set-up session saved no board";
    for (const Row& r : table()) {
        SCOPED_TRACE(r.name);
        pui_remove_status_panel();
        pui_remove_navigation();
        ws_free(pcb_editor().work_store);
        pcb_editor_reset();
        delete screen_;
        screen_ = new Screen(r.script + menu_pick());
        ASSERT_TRUE(screen_->ok);
        menu_reset_for_tests();
        menu_install(pcb_menu_configuration());
        testutil::write_file(screen_->dir.file("setup.pcb"), board);
        // Start-up: the empty board, then FETCH DESIGN of the hand-over file's design.
        EditorState& e = pcb_editor();
        e.work_store = ws_new("pcb1.tmp");
        ASSERT_NE(e.work_store, nullptr);
        pcb_write_fresh_header(e.work_store, 0);
        e.design_name = "setup";
        e.design_named = true;
        MenuItem start_up{0, 0, "", nullptr, -1, ""};
        menu_state().current_item = &start_up;
        pfile_fetch_design();
        ASSERT_NE(e.fetch_flags & PCB_FETCHED_BOARD, 0);
        ASSERT_FALSE(e.design_modified) << "the fetched board is marked";
        ASSERT_EQ(ws_peek(e.work_store, 1, 4), 6299);
        MenuItem* command = item_labelled(r.item);
        ASSERT_NE(command, nullptr) << r.item;
        menu_state().current_item = command;
        tw_clear();
        command->handler();
        if (r.shown[0]) {
            EXPECT_TRUE(dialogue_has(r.shown)) << r.shown;
        }
        EXPECT_EQ(e.design_modified, r.modified);
    }
}

}  // namespace
