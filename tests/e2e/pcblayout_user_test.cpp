// The layout program as a user meets it, headless from scripts: CONNECTION Make's buttons, the
// overview of the board while the window moves, COMPONENT Define typed at from the menus, the
// LIBRARY lists and their submenu, a free text begun where the dialogue window lies, Place with a
// footprint of no known kind or of a flat body box, the picture after a Move, and Cleanup on a
// damaged track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pcb/board/board.h"
#include "pcb/board/wordstore.h"
#include "pcblayout_script.h"
#include "tests/pcb/netlist/libbuild.h"
#include "testutil/png_read.h"
#include "testutil/testutil.h"
#include "testutil/walk.h"

namespace {

using namespace pcbscript;
using testutil::PixelBox;
using testutil::read_file;
using testutil::write_file;

std::string pick_board(double x, double y) { return board_pick(x, y, 4000, 3000); }

// Items beside those pcblayout_script.h names.
const std::string kMake = item(1350, 2750);
const std::string kCleanup = item(550, 2750);
const std::string kTextNew = item(1350, 2750);
const std::string kLibraryAdd = item(1350, 2750);
const std::string kListAll = item(1300, 2750);
const std::string kZoom = "pick 902 24\n";

// The drawing and the overview on the screen (README, "The layout editor's screen").
constexpr PixelBox kDrawing = {0, 64, 862, 664};
constexpr PixelBox kOverview = {867, 49, 1019, 172};
// Make's buttons in the message strip, inside their frames: VIA, then RIP-UP.
constexpr PixelBox kViaInside = {700, 674, 773, 707};
constexpr PixelBox kRipUpInside = {787, 674, 859, 707};
constexpr PixelBox kButtons = {695, 669, 863, 712};

// Pixels of a box that are not the background (black).
long lit(const std::vector<uint8_t>& rgb, PixelBox b) {
    long n = 0;
    for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x) {
            const std::vector<int> c = testutil::screen_rgb(rgb, x, y);
            if (c[0] || c[1] || c[2]) ++n;
        }
    return n;
}

class PcblayoutUser : public ::testing::Test {
protected:
    void SetUp() override { write_file(dir_.file("cae.lgn"), local_names()); }
    testutil::RunResult run(const std::string& script) { return run_pcblayout(dir_, script); }
    std::string dialogue() const { return read_file(dir_.file("dialogue.log")); }
    std::vector<uint8_t> screen(const std::string& name) const { return testutil::read_png_rgb(dir_.file(name)); }
    // The design "board" of the schematic fixtures with a board file of tests/fixtures/pcb.
    void design(const std::string& board_fixture) { lay_out_board_design(dir_, board_fixture); }
    // A design of parts U1, U2, ... of the types, their footprints from the library `library`.
    void footprint_design(const std::string& name, const TestFootprints& types, const std::string& library) {
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        write_footprint_design(name, types, library);
        std::filesystem::current_path(here);
        write_file(dir_.file("def1.tmp"), handover(name));
    }
    // The texts (word 28 on) of the text elements of a saved board.
    std::vector<std::string> texts_of(const std::string& file) {
        ws_reset_for_tests();
        pcb_install_store_layout();
        WordStore* s = ws_open("check.tmp", dir_.file(file).c_str(), WS_LOAD);
        std::vector<std::string> out;
        if (!s) return out;
        for (int32_t r : pcb_element_starts(s))
            if (pcb_id_type(ws_peek(s, r, 0)) == PCB_TEXT) out.push_back(ws_text_field(s, r, 28, ws_peek(s, r, 9)));
        ws_free(s);
        return out;
    }
    testutil::TempDir dir_;
};

TEST_F(PcblayoutUser, MakesButtonsCarryTheirLabelsAndLeaveWithTheCommand) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kConnection + kMake + "snap make.png\n" + kComponent + "snap after.png\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const std::vector<uint8_t> during = screen("make.png"), after = screen("after.png");
    // Inside each frame, clear of it, the label's strokes.
    EXPECT_GT(lit(during, kViaInside), 20);
    EXPECT_GT(lit(during, kRipUpInside), 20);
    // Once the command is left, nothing of either button stays.
    EXPECT_EQ(lit(after, kButtons), 0);
}

// The overview keeps one frame, the drawing window's, however the window moved (a zoom, the key 2
// in the drawing, a chord of the left and right buttons): what a full redraw, built from the
// overview's own data, shows. At the whole board the board itself is there inside the frame.
TEST_F(PcblayoutUser, OverviewShowsTheBoardAndOnlyTheCurrentFrame) {
    design("allkinds.pcb");
    const std::string chord = "pick 500 300 left\nwait 100\npick 500 300 right\n";
    auto r = run(std::string(kBackupNo) + "snap whole.png\n" + kZoom + pick_board(500, 500) + pick_board(1500, 1200) +
                 "move 300 300\nkey 2\n" + chord + "snap moved.png\n" + kRedraw + "snap redraw.png\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const std::vector<uint8_t> whole = screen("whole.png"), moved = screen("moved.png"), redraw = screen("redraw.png");
    const testutil::ScreenDiff d = testutil::screen_diff(moved, redraw, kOverview);
    EXPECT_EQ(d.count, 0) << "first stale pixel at (" << d.x << ", " << d.y << ")";
    // The middle of the overview is the board, not the background.
    EXPECT_EQ(lit(whole, {940, 105, 946, 115}), 7 * 11);
    // The window did move: the frame is not where it was at the whole board.
    EXPECT_GT(testutil::screen_diff(whole, moved, kOverview).count, 0);
}

// Right after Define is picked the cursor rests on the menus; a key typed there asks for the
// component's name, and only a pick in the menus ends the command.
TEST_F(PcblayoutUser, DefineTakesAKeyTypedOverTheMenus) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kComponent + kDefine + "key N\ntype NOSUCH\n" + kRedraw);
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const std::string d = dialogue();
    EXPECT_NE(d.find("\nComponent name = "), std::string::npos) << d;
    EXPECT_NE(d.find("\nNOSUCH not found"), std::string::npos) << d;
}

// LIST-all of one library shows one line of the height a full list has, and the LIBRARY items
// answer picks while and after the list is shown.
TEST_F(PcblayoutUser, LibraryListOfOneLineAndItsSubmenuStaysReady) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kLibrary + "snap before.png\n" + kListAll + "snap list.png\n" + kLibraryAdd +
                 "type\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const std::vector<uint8_t> before = screen("before.png"), list = screen("list.png");
    // The list's one row lies just under its top edge (y 573): the board below it is untouched.
    const PixelBox row = {634, 517, 839, 573};
    const PixelBox below = {634, 100, 839, 510};
    EXPECT_GT(testutil::screen_diff(before, list, row).count, 0);
    EXPECT_EQ(testutil::screen_diff(before, list, below).count, 0);
    // Add, picked while the list was shown, ran: the submenu stayed open.
    EXPECT_NE(dialogue().find("\nLibrary name = "), std::string::npos) << dialogue();
}

// "Pick COMPONENT ... or THIS AREA for free text": a pick on the strip where the dialogue window
// lies scrolls that window, and the user then types the text; its first letter is kept.
TEST_F(PcblayoutUser, FreeTextBegunOverTheDialogueWindowKeepsItsFirstLetter) {
    design("allkinds.pcb");
    // The text goes to (3000, 1000), a pick there takes its orientation, a yes accepts it over
    // the plane.
    auto r = run(std::string(kBackupNo) + kSilkScreen + kTextNew + "pick 200 690\ntype HELLO\ntype 3.0, 1.0\n" +
                 pick_board(3000, 1000) + "key Y\n" + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err << dialogue();
    const std::vector<std::string> texts = texts_of("board.pcb");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "HELLO"), texts.end()) << dialogue();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "ELLO"), texts.end());
}

// A pick on the message strip says that the user types the answer: the command reads the line
// and works with it.
TEST_F(PcblayoutUser, APickOnTheMessageStripLetsACommandReadATypedLine) {
    struct Case {
        const char* what;
        std::string script;                  // the command's item, the strip pick and the line
        std::vector<std::string> dialogue;   // what the dialogue shows, in order
        const char* saved_text;              // a text the saved board holds (null: not saved)
    };
    const std::string strip = "pick 600 690\n";
    const std::string connection_item = kConnection + item(800, 2750);   // Highlight
    const std::string erase_net = kConnection + item(1100, 2951.455);
    const Case cases[] = {
        {"Highlight: the typed name is the net's", connection_item + strip + "type clk\n",
         {"\nPick a track or a pad", "\nNetwork name = ", "\nNetwork label: CLK"}, nullptr},
        {"Erase -net: a typed label no track has", erase_net + strip + "type nosuch\n",
         {"\nPick the net to erase", "\nNetwork label = ", "\nNOSUCH not found."}, nullptr},
        {"TEXT-new: the typed line is a free text", kSilkScreen + kTextNew + strip + "type WORLD\ntype 3.0, 1.0\n" +
             pick_board(3000, 1000) + "key Y\n",
         {"\nText = "}, "WORLD"},
    };
    // The board is saved by the last case only.
    design("allkinds.pcb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir_.file("dialogue.log").c_str());
        auto r = run(std::string(kBackupNo) + c.script + (c.saved_text ? kExitSaving : kExitWithoutSaving));
        ASSERT_EQ(r.exit_code, 0) << r.err << dialogue();
        const std::string d = dialogue();
        EXPECT_EQ(testutil::first_missing_in_order(d, c.dialogue), "") << d;
        if (c.saved_text) {
            const std::vector<std::string> texts = texts_of("board.pcb");
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.saved_text), texts.end()) << d;
        }
    }
}

// A footprint of a kind the engine does not build places nothing and the part counts as done:
// the message comes once, the slot is not offered again, and the command goes on reading input.
TEST_F(PcblayoutUser, PlaceCountsAFootprintOfNoKnownKindAsPlaced) {
    footprint_design("odd", {{"ODDT", {"ODD"}}, {"DIPT", {"DIL8"}}}, "fplib");
    std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), dir_.file("fplib.pcs"));
    // U1's slot: ODD's 100 x 100 outline and its margin at the top left of the choice area.
    auto r = run(std::string(kBackupNo) + kComponent + kPlace + "key Y\n" + choice_pick(89, 14911) +
                 choice_pick(89, 14911) + kRedraw);
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const std::string d = dialogue();
    const std::string message = "\nPcb symbol ODD is of an unknown kind (9).";
    const size_t first = d.find(message);
    ASSERT_NE(first, std::string::npos) << d;
    EXPECT_EQ(d.find(message, first + 1), std::string::npos) << d;
}

// That part stays placed after the command: a later Place does not count it among the
// unplaced components.
TEST_F(PcblayoutUser, AFootprintOfNoKnownKindStaysPlacedForTheNextPlace) {
    footprint_design("odd", {{"ODDT", {"ODD"}}, {"DIPT", {"DIL8"}}}, "fplib");
    std::filesystem::copy_file(testutil::fixture("pcb/fplib.pcs"), dir_.file("fplib.pcs"));
    auto r = run(std::string(kBackupNo) + kComponent + kPlace + "key Y\n" + choice_pick(89, 14911) + kRedraw +
                 kComponent + kPlace + "key N\ntype U1\n" + kRedraw);
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const std::string d = dialogue();
    ASSERT_NE(d.find("\nPcb symbol ODD is of an unknown kind (9)."), std::string::npos) << d;
    EXPECT_NE(d.find("\nNo more unplaced components with prefix U1"), std::string::npos) << d;
}

// A component footprint whose first two outline points share an x has no body to test
// clearances against; Place refuses it with the reason and stores nothing.
TEST_F(PcblayoutUser, PlaceRefusesAFootprintOfAFlatBodyBox) {
    footprint_design("flat", {{"FLATT", {"FLAT14"}}}, "flatlib");
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    write_test_library("flatlib", {},
                       {{"%FLAT14", "FLAT14 2 1", " 2 0.95 0.95 0.95 1.05 0", " 14 0.1 0.3 0.039 0.056 0.0 0 0 0"}});
    std::filesystem::current_path(here);
    auto r = run(std::string(kBackupNo) + kComponent + kPlace + "key Y\n" + choice_pick(89, 14911) + "type 1.0, 1.0\n" +
                 "pick 300 300\n" + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string d = dialogue();
    EXPECT_NE(d.find("\nIllegal pcb symbol FLAT14: body box of zero width or height"), std::string::npos) << d;
    ws_reset_for_tests();
    pcb_install_store_layout();
    WordStore* s = ws_open("check.tmp", dir_.file("flat.pcb").c_str(), WS_LOAD);
    ASSERT_NE(s, nullptr);
    for (int32_t e : pcb_element_starts(s)) EXPECT_NE(pcb_id_type(ws_peek(s, e, 0)), PCB_COMPONENT) << "R" << e;
    ws_free(s);
}

// The plane's hatch and the copper under a moved component's old place come back at once.
TEST_F(PcblayoutUser, MovedComponentLeavesNoGapInThePlanesUnderIt) {
    design("allkinds.pcb");
    auto r = run(std::string(kBackupNo) + kComponent + kMove + pick_board(1000, 1000) + "type 2.0, 0.5\n" +
                 pick_board(2500, 2500) + "snap moved.png\n" + kRedraw + "snap redraw.png\n");
    ASSERT_EQ(r.exit_code, 3) << r.err;
    const testutil::ScreenDiff d = testutil::screen_diff(screen("moved.png"), screen("redraw.png"), kDrawing);
    EXPECT_EQ(d.count, 0) << "first difference at (" << d.x << ", " << d.y << ")";
}

// Cleanup on a damaged track (allkinds.pcb's T1 at R17-R18): its start is tied to itself and its
// word 11 claims 60 segments where its two records hold 16 vertices. The quick form frees the
// self-tie and cuts the count to 15; then "Pick track" mode is left with a menu pick.
TEST_F(PcblayoutUser, CleanupUntiesASelfTieAndCapsTheSegmentCount) {
    design("allkinds.pcb");
    std::string bytes = read_file(dir_.file("board.pcb"));
    auto set = [&](int record, int word, int32_t v) {
        const size_t at = static_cast<size_t>(record - 1) * 64 + 2 * static_cast<size_t>(word);
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    set(17, 6, 17);
    set(17, 8, 4096 + 1);
    set(17, 11, 60);
    write_file(dir_.file("board.pcb"), bytes);
    auto r = run(std::string(kBackupNo) + kConnection + kCleanup + "key N\nkey N\n" + kExitSaving);
    ASSERT_EQ(r.exit_code, 0) << r.err << dialogue();
    const std::string saved = read_file(dir_.file("board.pcb"));
    EXPECT_EQ(board_word(saved, 17, 6), 0);
    EXPECT_EQ(board_word(saved, 17, 8), 0);
    EXPECT_EQ(board_word(saved, 17, 11), 15);
    // Its end on the via stays tied.
    EXPECT_EQ(board_word(saved, 17, 7), 16);
}

}  // namespace
