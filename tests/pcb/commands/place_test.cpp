// The placement engine and COMPONENT Place: components, flat packs and pad groups built from
// the fixture footprints in inches and millimetres, an adjustable dimension with its question,
// the next shape, the working layer a side is taken from, the space question, abandoning
// without a trace, refusals, and the choice area. Every word of a placed element is worked out
// by hand from the footprint (tests/fixtures/pcb/make_fixtures.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "graphics/gk.h"
#include "pcb/commands/pgroup.h"
#include "pcb/commands/pplace.h"
#include "pcb/commands/psymbol.h"
#include "pcb/editor/pdialog.h"

using namespace edtest;
using namespace cmdtest;

namespace {

// "U1" and other texts as the store packs them: two characters a word, the first high.

// A pick in the message strip, right of the dialogue window: an input from another view than
// the drawing.
const char* kStrip = "pick 600 690\n";

class Place : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        use(board_.s);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
    }
    // Opens the screen with the script and loads the design beside it.
    void begin(const std::string& script, int code = 213) {
        start(script, code);
        ASSERT_TRUE(load_place_design());
    }
    int32_t w(int32_t r, int32_t word) { return ws_peek(board_.s, r, word); }
    std::vector<int32_t> words(int32_t r, int32_t from, int32_t to) {
        std::vector<int32_t> v;
        for (int32_t k = from; k <= to; ++k) v.push_back(w(r, k));
        return v;
    }
    Board board_{4000, 3000};
};

TEST_F(Place, ComponentWithAnAdjustedHole) {
    // Hole 0.050 asked within 0.020..0.060; typed coordinates; a pick chooses the orientation
    // (none turned) and the typed point stays.
    begin("type 0.050\ntype 1.0, 1.0\n" + at(1500, 1500));
    DlibPart* u1 = part_labelled("U1");
    ASSERT_EQ(pcmd_place_component(u1), PCMD_PLACED);
    EXPECT_TRUE(dialogue_has("Hole diameter /0.039/ (in) = "));
    const int32_t r = u1->placed_record;
    ASSERT_EQ(r, 12);
    EXPECT_EQ(pcb_element_records(board_.s, r), 2);   // 32 + 4 x 8 words
    // Body box: the outline's first two points (-50, -50), (350, 350) at (1000, 1000); land 60
    // is larger than the hole 50: land radius 30.
    EXPECT_EQ(words(r, 0, 19), (std::vector<int32_t>{id(PCB_COMPONENT, 1), 14, 950, 950, 1350, 1350, chars('U', '1'), 0, 0,
                                                      30, 50, 8, 1000, 1000, 950, 950, 1350, 1350, 100, 300}));
    EXPECT_EQ(words(r, 20, 31), (std::vector<int32_t>{chars('D', 'I'), chars('P', 'T'), 0, 0, 0, 0, 0, 0, 0,
                                                       chars('U', '1'), 0, 0}));
    for (int32_t k = 32; k < 64; ++k) EXPECT_EQ(w(r, k), 0) << k;
    EXPECT_EQ(pcb_editor().highest[PCB_COMPONENT], 1);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Place, InputFromAnotherViewGivesTheNextShape) {
    // DIL8 is given up by a pick in the message strip; DIL8W (millimetres) is placed: body
    // (-50, -50)-(350, 450), hole 1.0 mm (39), land 1.6 mm (63, radius 31), rows 10.16 mm (400).
    begin("key ENTER\ntype 1.0, 1.0\n" + std::string(kStrip) + "type 2.0, 1.0\n" + at(1500, 1500));
    DlibPart* u1 = part_labelled("U1");
    ASSERT_EQ(pcmd_place_component(u1), PCMD_NEXT_SHAPE);
    EXPECT_EQ(pcb_end_record(board_.s), 12);
    EXPECT_EQ(pcb_editor().highest[PCB_COMPONENT], 0);
    psym_next(u1->type);
    ASSERT_EQ(pcmd_place_component(u1), PCMD_PLACED);
    const int32_t r = u1->placed_record;
    EXPECT_EQ(words(r, 0, 19), (std::vector<int32_t>{id(PCB_COMPONENT, 1), 14, 1950, 950, 2350, 1450, chars('U', '1'), 0,
                                                      0, 31, 39, 8, 2000, 1000, 1950, 950, 2350, 1450, 100, 400}));
    psym_next(u1->type);
    EXPECT_EQ(psym_current(u1->type)->name, "DIL8");
}

TEST_F(Place, FlatPackOnEitherSide) {
    // SO8 in millimetres: body (-100, -150)-(100, 150), 8 pins, 4 in the first row, pitch 50,
    // pad 24 x 59.
    begin("type 1.0, 2.0\n" + at(1500, 1500) + "type 3.0, 2.0\n" + at(1500, 1500));
    DlibPart* u2 = part_labelled("U2");
    ASSERT_EQ(pcmd_place_component(u2), PCMD_PLACED);
    const int32_t r = u2->placed_record;
    EXPECT_EQ(words(r, 0, 15), (std::vector<int32_t>{id(PCB_FLAT_PACK, 1), 14, 900, 1850, 1100, 2150, chars('U', '2'), 0,
                                                      0, 50, 8, 8, 1000, 2000, 24, 59}));
    EXPECT_EQ(words(r, 20, 25), (std::vector<int32_t>{chars('S', 'O'), chars('T', 0), 0, 0, 0, 0}));
    EXPECT_EQ(pcb_element_records(board_.s, r), 2);
    // From the non-component side: the side bit in word 10, the box mirrored (it is symmetric).
    pcb_editor().work_layer = LAYER_NC;
    u2->placed_record = 0;
    ASSERT_EQ(pcmd_place_component(u2), PCMD_PLACED);
    EXPECT_EQ(words(u2->placed_record, 0, 13), (std::vector<int32_t>{id(PCB_FLAT_PACK, 2), 16, 2900, 1850, 3100, 2150,
                                                                      chars('U', '2'), 0, 0, 50, 9, 8, 3000, 2000}));
}

TEST_F(Place, SideFromAnInnerWorkingLayerIsRefused) {
    begin("");
    pcb_editor().work_layer = 3;
    for (const char* label : {"U2", "U5"}) {
        tw_clear();
        EXPECT_EQ(pcmd_place_component(part_labelled(label)), PCMD_NOT_PLACED) << label;
        EXPECT_TRUE(dialogue_has("First select C or NC side as working layer, please.")) << label;
    }
    EXPECT_EQ(pcb_end_record(board_.s), 12);
}

TEST_F(Place, PadGroupOfARowAndTwoMountingHoles) {
    // CONN14 is built around the window's middle (2000, 1500) and moved to (1000, 1000).
    begin("type 1.0, 1.0\n" + at(1500, 1500));
    DlibPart* u3 = part_labelled("U3");
    ASSERT_EQ(pcmd_place_component(u3), PCMD_PLACED);
    ASSERT_EQ(u3->placed_record, 12);
    const int32_t j = id(PCB_PAD_GROUP, 1);
    // The group: its outline (-100, -100)-(700, 400) and the members widen its box; 16 pads,
    // outline layer 0, 5 points, 3 members, the first at R14, the end record behind them R19.
    EXPECT_EQ(words(12, 0, 13), (std::vector<int32_t>{j, 14, 625, 900, 1975, 1400, chars('U', '3'), 0, 0, 16, 0, 4,
                                                       1000, 1000}));
    EXPECT_EQ(words(12, 14, 28), (std::vector<int32_t>{chars('C', 'O'), chars('N', 'N'), 0, 0, 0, 3, chars('C', 'O'),
                                                        chars('N', 'N'), 0, 0, 0, 0, 14, 0, 19}));
    EXPECT_EQ(words(12, 32, 41), (std::vector<int32_t>{-900, 900, 1700, 900, 1700, 1400, 900, 1400, 900, 900}));
    // The row: 14 pads, local box 0..600 x 0..300 widened by 60 / 2 + 25 = 55.
    EXPECT_EQ(words(14, 0, 27), (std::vector<int32_t>{id(PCB_COMPONENT, 1), 17, 945, 945, 1655, 1355, -1, j, 12, 30, 39,
                                                       14, 1000, 1000, 945, 945, 1655, 1355, 100, 300, 0, 0, 0, 0, 0, 0, 17,
                                                       0}));
    EXPECT_EQ(pcb_element_records(board_.s, 14), 3);   // 28 + 4 x 14 words
    // The holes: land 150 (radius 75) around (-300, 150) and (900, 150).
    EXPECT_EQ(words(17, 0, 13), (std::vector<int32_t>{id(PCB_COMPONENT, 2), 18, 625, 1075, 775, 1225, -15, j, 12, 75, 120,
                                                       1, 700, 1150}));
    EXPECT_EQ(w(17, 26), 18);
    EXPECT_EQ(words(18, 0, 13), (std::vector<int32_t>{id(PCB_COMPONENT, 3), 19, 1825, 1075, 1975, 1225, -16, j, 12, 75,
                                                       120, 1, 1900, 1150}));
    EXPECT_EQ(w(18, 26), 0);
    EXPECT_EQ(pcb_end_record(board_.s), 19);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Place, PadGroupOfThreeCircularPads) {
    begin("type 2.0, 1.5\n" + at(1500, 1500));
    DlibPart* u4 = part_labelled("U4");
    ASSERT_EQ(pcmd_place_component(u4), PCMD_PLACED);
    const int32_t g = u4->placed_record;
    const int32_t m1 = w(g, 26), m2 = w(m1, 26), m3 = w(m2, 26);
    EXPECT_EQ(w(m1, 6), -1);
    EXPECT_EQ(w(m2, 6), -2);
    EXPECT_EQ(w(m3, 6), -3);
    EXPECT_EQ(w(m3, 26), 0);
    // Land 40 (radius 20) around (0, 0), (100, 0) and (50, 100) from (2000, 1500).
    EXPECT_EQ(words(m3, 2, 5), (std::vector<int32_t>{2030, 1580, 2070, 1620}));
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Place, PadGroupInTheSilkScreenWithASurfaceMountRow) {
    // SMDG: style 1 first, so the outline lies in the silk screen of the working side (8); its
    // member is a flat pack of 4 pads, 2 in the first row: body 200 x 100 about (0, 0).
    begin("type 1.0, 1.0\n" + at(1500, 1500));
    DlibPart* u5 = part_labelled("U5");
    ASSERT_EQ(pcmd_place_component(u5), PCMD_PLACED);
    const int32_t g = u5->placed_record;
    EXPECT_EQ(w(g, 10), 8);
    const int32_t m = w(g, 26);
    EXPECT_EQ(words(m, 0, 15), (std::vector<int32_t>{id(PCB_FLAT_PACK, 1), m + 2, 900, 950, 1100, 1050, -1,
                                                      id(PCB_PAD_GROUP, 1), g, 50, 4, 4, 1000, 1000, 20, 40}));
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Place, AbandonedGroupLeavesNoTrace) {
    begin("type 1.0, 1.0\n" + std::string(kStrip));
    const int32_t records = ws_record_count(board_.s);
    std::vector<int32_t> before;
    for (int32_t r = 1; r <= records; ++r)
        for (int k = 0; k < 32; ++k) before.push_back(w(r, k));
    EXPECT_EQ(pcmd_place_component(part_labelled("U3")), PCMD_NEXT_SHAPE);
    EXPECT_EQ(pcb_end_record(board_.s), 12);
    std::vector<int32_t> after;
    for (int32_t r = 1; r <= records; ++r)
        for (int k = 0; k < 32; ++k) after.push_back(w(r, k));
    EXPECT_EQ(after, before);
    for (int32_t r = 12; r < ws_record_count(board_.s); ++r)
        for (int k = 0; k < 32; ++k) ASSERT_EQ(w(r, k), 0) << r << " " << k;
    EXPECT_EQ(pcb_editor().highest[PCB_PAD_GROUP], 0);
    EXPECT_EQ(pcb_editor().highest[PCB_COMPONENT], 0);
    EXPECT_EQ(part_labelled("U3")->placed_record, 0);
}

// A footprint of no known kind places nothing and the part counts as placed (Place does not
// offer it again); a missing footprint places nothing and the part stays to be placed.
TEST_F(Place, UnknownKindAndMissingFootprintPlaceNothing) {
    begin("");
    EXPECT_EQ(pcmd_place_component(part_labelled("U6")), PCMD_PLACED);
    EXPECT_TRUE(dialogue_has("Pcb symbol ODD is of an unknown kind (9)."));
    EXPECT_EQ(part_labelled("U6")->placed_record, 0);
    EXPECT_EQ(pcmd_place_component(part_labelled("U7")), PCMD_NOT_PLACED);
    EXPECT_TRUE(dialogue_has("No pcb symbol for U7."));
    EXPECT_EQ(pcb_end_record(board_.s), 12);
}

TEST_F(Place, SpaceQuestionRefusedPositionsAgainAndQuitAbandons) {
    // U1 at (1000, 1000); U2 overlapping it: NO, then a free place. Then U2 again on U1: Q.
    // Then a place off the board: "No room!" and a free one.
    begin("key ENTER\ntype 1.0, 1.0\n" + at(1500, 1500) + "type 1.1, 1.1\n" + at(1500, 1500) + "key N\n" +
          "type 3.0, 2.0\n" + at(1500, 1500) + "type 1.1, 1.1\n" + at(1500, 1500) + "key Q\n" + "type 4.0, 2.0\n" +
          at(1500, 1500) + "type 2.0, 2.0\n" + at(1500, 1500));
    ASSERT_EQ(pcmd_place_component(part_labelled("U1")), PCMD_PLACED);
    DlibPart* u2 = part_labelled("U2");
    ASSERT_EQ(pcmd_place_component(u2), PCMD_PLACED);
    EXPECT_EQ(w(u2->placed_record, 12), 3000);
    u2->placed_record = 0;
    EXPECT_EQ(pcmd_place_component(u2), PCMD_NOT_PLACED);
    EXPECT_TRUE(pcb_editor().quit);
    EXPECT_EQ(u2->placed_record, 0);
    pcb_editor().quit = false;
    const int32_t end = pcb_end_record(board_.s);
    ASSERT_EQ(pcmd_place_component(u2), PCMD_PLACED);
    EXPECT_TRUE(dialogue_has("No room!"));
    EXPECT_EQ(u2->placed_record, end);
    EXPECT_EQ(w(u2->placed_record, 12), 2000);
}

TEST_F(Place, RefusedStoreLeavesThePartUnplaced) {
    // An element of 32760 records leaves no room for a component of 2.
    begin("key ENTER\ntype 1.0, 1.0\n" + at(1500, 1500));
    ws_set_message_hook([](const char* text) { pui_message(text, 0); });
    for (int k = 1; k <= WS_RECORD_WORDS; ++k) board_.s->record_buffer[k] = 0;
    board_.s->record_buffer[1] = id(PCB_TEXT, 1);
    ASSERT_NE(pcb_store_element(board_.s, 32755 * WS_RECORD_WORDS, PCB_STORE_AT_END, "X", nullptr, 0), 0);
    DlibPart* u1 = part_labelled("U1");
    EXPECT_EQ(pcmd_place_component(u1), PCMD_NOT_PLACED);
    EXPECT_TRUE(dialogue_has("Board full."));
    EXPECT_EQ(u1->placed_record, 0);
}

TEST_F(Place, StretchOfAGroupOutline) {
    begin("");
    // A group at R12 with three outline points, the first a pen-up.
    board_.add({id(PCB_PAD_GROUP, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, {-900, 100, 1100, 100, 1300, 200});
    pcmd_stretch_group_outline(12, 1000, 100, 150);
    EXPECT_EQ(words(12, 32, 37), (std::vector<int32_t>{-850, 100, 1150, 100, 1450, 200}));
    // A library value of 0 stretches nothing.
    pcmd_stretch_group_outline(12, 1000, 0, 150);
    EXPECT_EQ(words(12, 32, 37), (std::vector<int32_t>{-850, 100, 1150, 100, 1450, 200}));
}

// ---- The command ------------------------------------------------------------------------------

// The pixel of a point of the choice area while its window shows the top band.
std::string slot_pick(double x, double y) {
    const int px = static_cast<int>(std::lround(647.36 + 0.086316 * x));
    const int py = static_cast<int>(std::lround(63.92 + 0.086288 * (y - 8037.0)));
    return "pick " + std::to_string(px) + " " + std::to_string(py) + "\n";
}

TEST_F(Place, CommandPlacesFromTheChoiceArea) {
    // All components: the slots, from the top left: U1 478 x 478 at x 0; U2 278 x 378 at x 478;
    // U3 878 x 578 at x 756; ... U7 has no footprint. A pick in U2's slot places it (typed at
    // (3000, 2000), the pick in the narrowed drawing keeps that point); a miss in the area rings
    // the bell; a pick in the menus ends Place.
    begin("key Y\n" + slot_pick(617, 14811) + "type 3.0, 2.0\npick 300 300\n" + slot_pick(2400, 9000) + menu_pick());
    menu_state().last_event = {PCB_VIEW_MENU, '1', 2800.0, 1365.0};
    pcmd_place();
    EXPECT_TRUE(dialogue_has("No pcb symbol for U7."));
    EXPECT_TRUE(dialogue_has("Placing U2"));
    DlibPart* u2 = part_labelled("U2");
    ASSERT_NE(u2->placed_record, 0);
    EXPECT_EQ(w(u2->placed_record, 12), 3000);
    EXPECT_EQ(part_labelled("U1")->placed_record, 0);
    // The drawing has its whole viewport again; the choice area is gone.
    EXPECT_FLOAT_EQ(pcb_editor().view.viewport[2], 0.84375f);
    EXPECT_EQ(gk_find_transformation(PCB_VIEW_CHOICE, 0), nullptr);
    EXPECT_TRUE(menu_state().input_pending);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Place, CommandWithAPrefixThatMatchesNothing) {
    begin("key N\ntype zz\n");
    pcmd_place();
    EXPECT_TRUE(dialogue_has("No more unplaced components with prefix ZZ"));
}

TEST_F(Place, CommandWithoutADesign) {
    start("", 213);
    pcmd_place();
    EXPECT_TRUE(dialogue_has("No design loaded (use FETCH DESIGN)"));
}

}  // namespace
