// NEW_pad-1, -2, -n and NEW_flatpack: the standard pad counts, the words of new pad layouts and
// flat packs worked out by hand from their forms, the land field starting with the diameter, the
// limits of counts and the pin 1 offset, the label refusals and the link to an unplaced netlist
// component; flat-pack pad positions over quadrant, side and offset worked by hand and
// cross-checked with the board's pad geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pforms.h"
#include "pcb/commands/pnewfp.h"
#include "pcb/editor/pdialog.h"
#include "graphics/editor/yesno.h"

using namespace edtest;
using namespace cmdtest;

namespace {

std::string field(int rows, int row) { return form_field_pick(rows, row); }
std::string ok() { return form_ok_pick(); }

class NewFootprint : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        use(board_.s);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
    }
    void run(int code, void (*handler)()) {
        menu_state().current_item = item_of(code);
        tw_clear();
        handler();
    }
    int32_t w(int32_t r, int32_t k) { return ws_peek(board_.s, r, k); }
    std::vector<int32_t> words(int32_t r, int32_t from, int32_t to) { return record_words(board_.s, r, from, to); }
    Board board_{4000, 3000};
};

TEST(StandardPadLayout, CountsWithTheirPitchAndRowDistance) {
    const struct {
        int32_t pins, pitch, row;
    } cases[] = {{4, 200, 300},  {6, 100, 300},  {8, 100, 300},  {14, 100, 300}, {16, 100, 300},
                 {18, 100, 300}, {20, 100, 300}, {22, 100, 400}, {24, 100, 600}, {28, 100, 600},
                 {40, 100, 600}, {48, 100, 900}, {64, 100, 900}};
    for (const auto& c : cases) {
        int32_t pitch = -1, row = -1;
        ASSERT_EQ(pcmd_standard_pad_layout(c.pins, &pitch, &row), 1) << c.pins;
        EXPECT_EQ(pitch, c.pitch) << c.pins;
        EXPECT_EQ(row, c.row) << c.pins;
    }
    for (int32_t pins : {3, 5, 10, 12, 30, 32, 63, 65}) {
        int32_t pitch = -1, row = -1;
        EXPECT_EQ(pcmd_standard_pad_layout(pins, &pitch, &row), 0) << pins;
        EXPECT_EQ(pitch, -1);
    }
}

// NEW_pad-n of 40 pins proposes pitch 100 and rows 600 apart: two rows of 20 pads from (0, 0)
// to (1900, 600), oval pads (length 104) widening the body box by 52 on every side.
TEST_F(NewFootprint, PadLayoutOfFortyPins) {
    start("type IC1\n" + field(9, 0) + "type 40\n" + ok() + "type 1.0, 1.0\n" + at(1500, 1500), 222);
    run(222, pcmd_new_pad);
    const int32_t r = 12;
    EXPECT_EQ(words(r, 0, 19), (std::vector<int32_t>{id(PCB_COMPONENT, 1), 18, 948, 948, 2952, 1652, chars('I', 'C'),
                                                      chars('1', 0), 0, 28, 39, 40, 1000, 1000, 948, 948, 2952, 1652,
                                                      100, 600}));
    EXPECT_EQ(words(r, 25, 29), (std::vector<int32_t>{0x50, 104, 0, 0, chars('I', 'C')}));
    for (int32_t k = 32; k < 192; ++k) ASSERT_EQ(w(r, k), 0) << k;
    int32_t x = 0, y = 0;
    ASSERT_EQ(pcb_pad_position_at(board_.s, r, PCB_COMPONENT, 21, &x, &y), 1);
    EXPECT_EQ(x, 2900);
    EXPECT_EQ(y, 1600);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// Accepting the form stores half the default land diameter (56 / 2), not a quarter of it; a
// default land not larger than the hole starts the field at 0. Word 9 is never -1 and every
// connection word of the single pad starts free.
TEST_F(NewFootprint, SinglePadTakesTheLandDiameter) {
    start("type P1\n" + ok() + "type 1.0, 1.0\n" + at(1500, 1500) + "type P2\n" + ok() + "type 2.0, 1.0\n" +
              at(1500, 1500),
          220);
    run(220, pcmd_new_pad);
    EXPECT_EQ(words(12, 0, 19), (std::vector<int32_t>{id(PCB_COMPONENT, 1), 14, 972, 972, 1028, 1028, chars('P', '1'), 0,
                                                       0, 28, 39, 1, 1000, 1000, 972, 972, 1028, 1028, 0, 0}));
    EXPECT_EQ(w(12, 25), 0);
    EXPECT_EQ(w(12, 26), 0) << "no oval length while oval pads are off";
    pcb_editor().defaults.pad_land_diameter = 30;
    run(220, pcmd_new_pad);
    EXPECT_EQ(words(14, 0, 11), (std::vector<int32_t>{id(PCB_COMPONENT, 2), 16, 1981, 981, 2019, 1019, chars('P', '2'), 0,
                                                       0, 0, 39, 1}));
    for (int32_t r : {12, 14})
        for (int32_t k = 32; k < 64; ++k) ASSERT_EQ(w(r, k), 0) << r << " " << k;
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// NEW_pad-2: two pads 300 apart in one row with the polarity sign.
TEST_F(NewFootprint, TwoPadsWithThePlusSign) {
    start("type C1\n" + field(6, 5) + ok() + "type 1.0, 1.0\n" + at(1500, 1500), 221);
    run(221, pcmd_new_pad);
    EXPECT_EQ(words(12, 2, 5), (std::vector<int32_t>{972, 972, 1328, 1028}));
    EXPECT_EQ(words(12, 9, 11), (std::vector<int32_t>{28, 39, 2}));
    EXPECT_EQ(words(12, 18, 19), (std::vector<int32_t>{300, 0}));
    EXPECT_EQ(w(12, 25), 0x20);
    EXPECT_EQ(pcb_element_records(board_.s, 12), 2);
}

// A flat pack of 8 pins, 2 in the first row, outline 400 x 300, pin 1 moved on by 1.
TEST_F(NewFootprint, FlatPackFromItsForm) {
    start("type F1\n" + field(9, 0) + "type 8\n" + field(9, 2) + "type 2\n" + field(9, 6) + "type 0.3\n" + field(9, 7) +
              "type 1\n" + ok() + "type 1.0, 1.0\n" + at(1500, 1500),
          223);
    run(223, pcmd_new_flatpack);
    EXPECT_EQ(words(12, 0, 15), (std::vector<int32_t>{id(PCB_FLAT_PACK, 1), 14, 800, 850, 1200, 1150, chars('F', '1'), 0,
                                                       0, 50, 4, 8, 1000, 1000, 25, 70}));
    EXPECT_EQ(words(12, 16, 25), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
    // Pin 1 lies where pin 2 would without the offset.
    int32_t x = 0, y = 0;
    ASSERT_EQ(pcb_pad_position_at(board_.s, 12, PCB_FLAT_PACK, 1, &x, &y), 1);
    EXPECT_EQ(x, 1025);
    EXPECT_EQ(y, 850);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// The counts stay within what the words hold and the offset within 0..n: a negative offset, an
// offset beyond the pins and a count beyond the limit or below 3 are refused.
TEST_F(NewFootprint, CountsAndOffsetKeepTheirLimits) {
    start("type F2\n" + field(9, 7) + "type -1\ntype 21\nkey ENTER\n" + field(9, 0) + "type 9000\ntype 2\nkey ENTER\n" + menu_pick(),
          223);
    run(223, pcmd_new_flatpack);
    EXPECT_TRUE(dialogue_has("Illegal value.", 30));
    EXPECT_TRUE(dialogue_has("Sorry, must be between 0 and 20", 30));
    EXPECT_TRUE(dialogue_has("Sorry, must be between 3 and 8191", 30));
    EXPECT_EQ(pcb_end_record(board_.s), 12) << "a menu pick leaves the form without an element";
    EXPECT_TRUE(menu_state().input_pending);
}

TEST_F(NewFootprint, LabelsRefused) {
    board_.add({id(PCB_COMPONENT, 1), 0, 100, 100, 200, 200, chars('B', '1'), 0, 0, 30, 39, 1, 150, 150});
    pcb_editor_count_highest();
    start("type LONGER7\ntype b1\ntype U1\nkey ENTER\n", 220);
    ASSERT_TRUE(load_place_design());
    const int32_t end = pcb_end_record(board_.s);
    run(220, pcmd_new_pad);
    EXPECT_TRUE(dialogue_has("Max. 6 characters, please.", 30));
    EXPECT_TRUE(dialogue_has("B1 already placed on board.", 30));
    EXPECT_TRUE(dialogue_has("Sorry, U1 already has a pcb symbol.", 30));
    EXPECT_EQ(pcb_end_record(board_.s), end);
}

// A count of 251 or more is taken only when confirmed: 250 is taken without a question; 300
// answered N (a key) asks the count again; 260 answered by a pick on YES is taken.
TEST_F(NewFootprint, LargeCountsAreConfirmed) {
    start("", 223);
    double nx = 0, ny = 0;
    editor_view_to_ndc(PCB_VIEW_MESSAGE, 100, 1950, &nx, &ny);
    YesNoLayout box;
    yn_layout(pui_yes_no_style(), "260 pins !!  Are you serious?", nx, ny, &box);
    start("type F4\n" + field(9, 0) + "type 250\n" + field(9, 0) + "type 300\nkey N\ntype 260\n" +
              ndc_box_pick(box.yes) + ok() + "type 1.0, 1.0\n" + at(1500, 1500),
          223);
    run(223, pcmd_new_flatpack);
    EXPECT_EQ(words(12, 9, 11), (std::vector<int32_t>{50, 10, 260}));
    // 32 + 4 x 260 words: 33 records and a half.
    EXPECT_EQ(pcb_element_records(board_.s, 12), 34);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

// The label of an unplaced netlist component without a footprint: NO asks the label again,
// YES links the new footprint to it, which places the component.
TEST_F(NewFootprint, LinkToAnUnplacedComponent) {
    start("type u7\nkey N\ntype U7\nkey Y\n" + ok() + "type 1.0, 1.0\n" + at(1500, 1500), 220);
    ASSERT_TRUE(load_place_design());
    ASSERT_EQ(part_labelled("U7")->placed_record, 0);
    const int32_t r = pcb_end_record(board_.s);
    run(220, pcmd_new_pad);
    EXPECT_EQ(words(r, 6, 7), (std::vector<int32_t>{chars('U', '7'), 0}));
    EXPECT_EQ(w(r, 11), 1);
    EXPECT_EQ(part_labelled("U7")->placed_record, r);
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(NewFootprint, FlatPackNeedsACopperSide) {
    start("", 223);
    pcb_editor().work_layer = 3;
    run(223, pcmd_new_flatpack);
    EXPECT_TRUE(dialogue_has("First select C or NC side as working layer, please."));
}

// Flat-pack pad positions, worked by hand: 8 pins, 2 in the first row, pitch 50, outline 400 x
// 300 (300 x 400 stored when turned a quarter) about (1000, 1000).
TEST(FlatPackPads, PositionsOverQuadrantSideAndOffset) {
    struct Case {
        int q, side, offset, pin;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 975, 850},   {0, 0, 0, 2, 1025, 850},  {0, 0, 0, 3, 1200, 975},  {0, 0, 0, 4, 1200, 1025},
        {0, 0, 0, 5, 1025, 1150}, {0, 0, 0, 6, 975, 1150},  {0, 0, 0, 7, 800, 1025},  {0, 0, 0, 8, 800, 975},
        {0, 0, 1, 1, 1025, 850},  {0, 0, 1, 8, 975, 850},   {0, 0, 8, 1, 975, 850},   {0, 0, 8, 8, 800, 975},
        {1, 0, 0, 1, 1150, 975},  {1, 0, 0, 3, 1025, 1200}, {2, 0, 0, 1, 1025, 1150}, {3, 0, 0, 1, 850, 1025},
        {0, 1, 0, 1, 1025, 850},  {0, 1, 0, 3, 800, 975},   {1, 1, 0, 1, 850, 975},   {0, 1, 3, 1, 800, 1025},
    };
    for (const Case& c : cases) {
        int32_t words[WS_RECORD_WORDS] = {};
        const bool turned = c.q % 2 != 0;
        words[2] = 1000 - (turned ? 150 : 200);
        words[3] = 1000 - (turned ? 200 : 150);
        words[4] = 1000 + (turned ? 150 : 200);
        words[5] = 1000 + (turned ? 200 : 150);
        words[9] = 50;
        words[10] = 2 * 2 + c.side;
        words[11] = 8;
        words[12] = words[13] = 1000;
        words[25] = c.q + 4 * c.offset;
        int32_t x = 0, y = 0;
        ASSERT_EQ(pcb_pad_position_words(words, PCB_FLAT_PACK, c.pin, &x, &y), 1);
        EXPECT_EQ(x, c.x) << "q " << c.q << " side " << c.side << " offset " << c.offset << " pin " << c.pin;
        EXPECT_EQ(y, c.y) << "q " << c.q << " side " << c.side << " offset " << c.offset << " pin " << c.pin;
    }
}

}  // namespace
