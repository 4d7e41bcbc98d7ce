// FETCH DESIGN in the program's own process: what it takes from the board file into the editor
// (highest numbers from the whole board, the revision, the old-board mode, the parts it
// places), once a run, and what it leaves when the board file cannot be read; FORMAT without
// a usable formats file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/lgn.h"
#include "base/mem.h"
#include "graphics/editor/menu.h"
#include "graphics/tw.h"
#include "pcb/commands/pfile.h"
#include "pcb/editor/peditor.h"
#include "pcb/editor/pnav.h"
#include "pcb/editor/pstatus.h"
#include "tests/pcb/editor/editor_test_util.h"
#include "tests/pcb/editor/screen_util.h"

using namespace edtest;

namespace {

class Fetch : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        screen_ = new Screen();
        ASSERT_TRUE(screen_->ok);
        menu_reset_for_tests();
        EditorState& e = pcb_editor();
        e.work_store = ws_new("pcb1.tmp");
        pcb_write_fresh_header(e.work_store, 0);
        e.design_name = "board";
        start_up_ = MenuItem{0, 0, "", nullptr, -1, ""};
        menu_state().current_item = &start_up_;
    }
    void TearDown() override {
        pui_remove_status_panel();
        pui_remove_navigation();
        ws_free(pcb_editor().work_store);
        delete screen_;
        menu_reset_for_tests();
        EditorTest::TearDown();
    }
    Screen* screen_ = nullptr;
    MenuItem start_up_{};
};

TEST_F(Fetch, BoardFileGivesTheEditorItsFacts) {
    testutil::write_file(screen_->dir.file("board.pcb"), testutil::read_file(testutil::fixture("pcb/allkinds.pcb")));
    EditorState& e = pcb_editor();
    // Layer NC, where G1 lies, hidden: its number counts all the same.
    e.layer_active[LAYER_NC] = false;
    e.old_board_mode = 1;
    pfile_fetch_design();
    WordStore* s = e.work_store;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->file_name, "pcb1.tmp");
    EXPECT_EQ(pcb_first_element(s), 12);
    EXPECT_EQ(e.fetch_flags, PCB_FETCHED_DESIGN | PCB_FETCHED_BOARD);
    EXPECT_EQ(e.board_width, 4000);
    EXPECT_EQ(e.board_height, 3000);
    EXPECT_EQ(e.revision, -3);
    EXPECT_EQ(e.old_board_mode, 2);
    EXPECT_TRUE(e.defaults.draw_pad1_square);
    const int32_t highest[8] = {2, 1, 3, 1, 1, 1, 1, 1};
    for (int t = 0; t < 8; ++t) EXPECT_EQ(e.highest[t], highest[t]) << t;

    // Once a run.
    pfile_fetch_design();
    EXPECT_TRUE(dialogue_has("You have already fetched a design."));
    EXPECT_EQ(e.work_store, s);

}

TEST_F(Fetch, PartsOfTheNetlistAreLinkedToTheirComponents) {
    WordStore* s = ws_open("x.tmp", testutil::fixture("pcb/allkinds.pcb").c_str(), WS_LOAD);
    ASSERT_NE(s, nullptr);
    // IC1 (a pad component), X1 (an edge connector), U5 (a pad group), U7 (a flat pack) lie on
    // the board; R9 does not, and SOT23 is only the group's type.
    DesignNetlist net;
    net.parts = ring_new();
    const char* const labels[] = {"IC1", "X1", "U5", "U7", "R9", "SOT23"};
    const int32_t want[] = {14, 19, 21, 27, 0, 0};
    DlibPart parts[6]{};
    for (int i = 0; i < 6; ++i) {
        parts[i].label = labels[i];
        ring_insert_before(&parts[i], net.parts);
    }
    pfile_place_netlist_parts(s, &net);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(parts[i].placed_record, want[i]) << labels[i];
    for (DlibPart& p : parts) ring_unlink(&p);
    mem_dispose(net.parts);
    ws_free(s);
}

TEST_F(Fetch, BoardFileThatCannotBeReadLeavesTheBoard) {
    testutil::write_file(screen_->dir.file("board.pcb"),
                         testutil::read_file(testutil::fixture("pcb/bad_link_past_end.pcb")));
    EditorState& e = pcb_editor();
    WordStore* before = e.work_store;
    pfile_fetch_design();
    EXPECT_EQ(e.work_store, before);
    EXPECT_EQ(e.fetch_flags, PCB_FETCHED_DESIGN);
    EXPECT_EQ(e.unloaded_board, "board");
    const std::string log = testutil::read_file(screen_->dir.file("cae.err"));
    EXPECT_NE(log.find("board.pcb could not be read; the board on the screen is kept. Can't load board.pcb: element "
                       "chain leaves the file at record 12."),
              std::string::npos)
        << log;
}

TEST_F(Fetch, HeaderOfAGroupFileIsAnIllegalBoardFile) {
    std::string bytes = testutil::read_file(testutil::fixture("pcb/three_elements.pcb"));
    bytes[0] = 1;   // record 1 word 0: 1, a group file
    testutil::write_file(screen_->dir.file("board.pcb"), bytes);
    pfile_fetch_design();
    EXPECT_EQ(pcb_editor().fetch_flags, PCB_FETCHED_DESIGN | PCB_FETCHED_BOARD);
    EXPECT_TRUE(dialogue_has("Illegal Board file."));
}

// FORMAT with a formats file that cannot be opened, or holds no format, says so and changes
// nothing.
TEST_F(Fetch, FormatWithoutFormatsSaysWhy) {
    pcb_editor().program_name = "pcblayout";
    const struct {
        const char* content;   // null: no file
        const char* message;
    } cases[] = {
        {nullptr, "Can't open formats.frm"},
        {"#80\r\n%&\r\n", "Can't read from file formats.frm"},
        {"#x\r\n", "Can't read from file formats.frm"},
        {"", "Can't read from file formats.frm"},
    };
    for (const auto& k : cases) {
        testutil::write_file(screen_->dir.file("cae.lgn"), "%LOGICAL NAMES\r\npcblayout.frm formats.frm\r\n");
        std::filesystem::remove(screen_->dir.file("formats.frm"));
        if (k.content) testutil::write_file(screen_->dir.file("formats.frm"), k.content);
        lgn_reset_for_tests();
        pfile_format();
        EXPECT_TRUE(dialogue_has(k.message)) << k.message;
        EXPECT_EQ(pcb_first_element(pcb_editor().work_store), 0);
    }
}

}  // namespace
