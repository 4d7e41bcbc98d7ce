// SILK SCREEN TEXT-new run from scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/ptext.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class Silk : public EmptyBoardTest {
protected:
    void SetUp() override {
        EmptyBoardTest::SetUp();
        pcb_editor().defaults.digitise_by_default = 0;
        pcb_editor().defaults.text_size = 117;
    }
    // A one-pad component labelled `label` with the box given; its record.
    int32_t component(int32_t number, const char* label, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<int32_t> words(32, 0);
        words[0] = id(PCB_COMPONENT, number);
        words[2] = x1, words[3] = y1, words[4] = x2, words[5] = y2;
        words[9] = 30, words[10] = 28, words[11] = 1;   // a land of 60 about the centre
        words[12] = (x1 + x2) / 2, words[13] = (y1 + y2) / 2;
        words[14] = x1, words[15] = y1, words[16] = x2, words[17] = y2;
        const int32_t r = b_.add(words, std::vector<int32_t>(32, 0));
        ws_put_text(b_.s, r, 6, label, 6);
        pcb_editor_count_highest();
        return r;
    }
    // A pick in the message strip ("THIS AREA"), right of the dialogue window.
    static std::string this_area() { return "pick 600 690\n"; }
    // The cursor resting there: keys typed then are inputs in the strip.
    static std::string over_this_area() { return "move 600 690\n"; }
    // The elements of the store from the first, by record.
    std::vector<int32_t> elements() const { return pcb_element_starts(b_.s); }
};

TEST_F(Silk, TextNewAttachesTheComponentLabel) {
    const int32_t r1 = component(1, "R1", 1000, 1000, 1400, 1200);
    // Typed start (2003, 1507), not snapped; the pick keeps the orientation.
    start(at(1200, 1100) + "type 2.003, 1.507\n" + at(1500, 1500) + menu_pick(), 901);
    pcmd_text_new();
    EXPECT_EQ(pcb_editor().work_layer, LAYER_SC);
    EXPECT_TRUE(dialogue_has("Note! Working layer set to Silk screen, Component side"));
    const int32_t l = w(r1, 24);
    ASSERT_GT(l, r1);
    EXPECT_EQ(w(l, 0), id(PCB_TEXT, 1));
    // "R1": length round(1.667 x 117) = 195, height 117.
    const std::vector<int32_t> want = {2003, 1507, 2198, 1624, 0, 0, 0, 2, 0, 117, 2003, 1507,
                                       0, 0, 0, 0, 1, 0, 0, 0, 0, 0, r1, 0};
    EXPECT_EQ(record_words(b_.s, l, 2, 25), want);
    EXPECT_EQ(w(l, 28), chars('R', '1'));
    EXPECT_EQ(ws_text_field(b_.s, l, 28, 8), "R1");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Silk, TextNewRefusesASecondLabelAndALabelOffTheBoard) {
    const int32_t r1 = component(1, "R1", 1000, 1000, 1400, 1200);
    // First off the board (x 3900 + 195 > 4000): refused, positioned again at (0.5, 0.5).
    start(at(1200, 1100) + "type 3.9, 1.0\n" + at(1500, 1500) + "type 0.5, 0.5\n" + at(1500, 1500) +
              at(1200, 1100) + menu_pick(),
          901);
    pcmd_text_new();
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_TRUE(dialogue_has("Sorry, this component already has an attached label."));
    const int32_t l = w(r1, 24);
    ASSERT_GT(l, 0);
    EXPECT_EQ(record_words(b_.s, l, 2, 5), (std::vector<int32_t>{500, 500, 695, 617}));
    EXPECT_EQ(elements().size(), 2u);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Silk, TextNewPutsAFreeTextOnEitherSide) {
    struct Case {
        int layer;
        const char* at;
        std::vector<int32_t> box;
        int32_t side;
    };
    // "HELLO": length round(4.667 x 117) = 546, height 117; mirrored in x on the far side.
    const std::vector<Case> cases = {
        {LAYER_SC, "0.5, 0.4", {500, 400, 1046, 517}, 0},
        {LAYER_SNC, "1.0, 1.0", {454, 1000, 1000, 1117}, 7},
        {LAYER_C, "0.5, 1.6", {500, 1600, 1046, 1717}, 0},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        pcb_editor().work_layer = c.layer;
        start(this_area() + "type HELLO\ntype " + c.at + "\n" + at(3500, 2500) + menu_pick(), 901);
        pcmd_text_new();
        const std::vector<int32_t> el = elements();
        ASSERT_EQ(el.size(), k + 1) << c.layer;
        const int32_t l = el[k];
        EXPECT_EQ(w(l, 0), id(PCB_TEXT, static_cast<int32_t>(k + 1)));
        EXPECT_EQ(record_words(b_.s, l, 2, 5), c.box) << c.layer;
        EXPECT_EQ(w(l, 9), 5);
        EXPECT_EQ(w(l, 10), c.side) << c.layer;
        EXPECT_EQ(w(l, 12), c.side ? 1000 : 500);
        EXPECT_EQ(w(l, 13), c.box[1]);
        EXPECT_EQ(w(l, 18), 1);
        EXPECT_EQ(w(l, 24), 0);
        EXPECT_EQ(ws_text_field(b_.s, l, 28, 8), "HELLO");
        EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
    }
}

TEST_F(Silk, TextNewAsksAboutAFreeTextOverAComponent) {
    component(1, "R1", 1000, 1000, 1400, 1200);
    // Over R1: NO positions again, at (0.2, 0.2) it is free.
    start(this_area() + "type AB\ntype 1.1, 1.1\n" + at(1500, 1500) + "key N\ntype 0.2, 0.2\n" + at(1500, 1500) +
              menu_pick(),
          901);
    pcmd_text_new();
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 2u);
    // "AB": round(1.667 x 117) = 195.
    EXPECT_EQ(record_words(b_.s, el[1], 2, 5), (std::vector<int32_t>{200, 200, 395, 317}));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Silk, TextNewRefusesAFreeTextLongerThanTheBoard) {
    // 36 characters: (36 - 0.333) x 117 = 4173, beyond 4000 x 3000 either way: refused at once,
    // no position asked; the next text "AB" is placed at (0.2, 0.2).
    const std::string text(36, 'X');
    start(this_area() + "type " + text + "\n" + this_area() + "type AB\ntype 0.2, 0.2\n" + at(1500, 1500) +
              menu_pick(),
          901);
    pcmd_text_new();
    EXPECT_TRUE(dialogue_has("No room."));
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(w(el[0], 9), 2);
    EXPECT_EQ(record_words(b_.s, el[0], 2, 5), (std::vector<int32_t>{200, 200, 395, 317}));
}

// A letter typed in the strip asks for the text and is its first letter (the user who picked
// the strip where the dialogue window took the pick just starts typing); a key that is no
// letter (Enter) only asks, and an empty answer then ends the command (the free text "ZZ"
// after it is never read).
TEST_F(Silk, TextNewKeyInTheStripOnlyAsksForTheText) {
    start(over_this_area() + "key H\ntype ELLO\ntype 0.5, 0.4\n" + at(3500, 2500) + over_this_area() +
              "key ENTER\nkey ENTER\n" + this_area() + "type ZZ\ntype 0.2, 0.2\n" + at(1500, 1500) + menu_pick(),
          901);
    pcmd_text_new();
    const std::vector<int32_t> el = elements();
    ASSERT_EQ(el.size(), 1u);
    EXPECT_EQ(w(el[0], 9), 5);
    EXPECT_EQ(ws_text_field(b_.s, el[0], 28, 8), "HELLO");
    // "HELLO": round(4.667 x 117) = 546 long from (500, 400).
    EXPECT_EQ(record_words(b_.s, el[0], 2, 5), (std::vector<int32_t>{500, 400, 1046, 517}));
}

// A pick beside the board (the drawing shows 154 mils either side) only rings the bell; one on
// the board that hits nothing answers "You missed.".
TEST_F(Silk, TextNewPickBesideTheBoardIsNoMiss) {
    component(1, "R1", 1000, 1000, 1400, 1200);
    start(at(4100, 1500) + menu_pick(), 901);
    pcmd_text_new();
    EXPECT_FALSE(dialogue_has("You missed"));
    start(at(600, 2500) + menu_pick(), 901);
    pcmd_text_new();
    EXPECT_TRUE(dialogue_has("You missed."));
    EXPECT_EQ(elements().size(), 1u);
}

// Digitised, the label's start point is where the pick was, not the nearest point of the
// 100-mil grid (1200, 1600 here).
TEST_F(Silk, TextNewDigitisedLabelIsNotSnapped) {
    const int32_t r1 = component(1, "R1", 1000, 1000, 1400, 1200);
    EditorState& e = pcb_editor();
    e.defaults.digitise_by_default = 1;
    e.defaults.snap = 1;
    e.defaults.grid_pitch = 100;
    std::string pick = at(1237, 1562);
    int px = 0, py = 0;
    ASSERT_EQ(std::sscanf(pick.c_str(), "pick %d %d", &px, &py), 2);
    double bx = 0, by = 0;
    pixel_board(px, py, 0, 0, 4000, 3000, &bx, &by);
    start(at(1200, 1100) + pick + menu_pick(), 901);
    pcmd_text_new();
    const int32_t l = w(r1, 24);
    ASSERT_GT(l, 0);
    EXPECT_NEAR(w(l, 12), bx, 1.0);
    EXPECT_NEAR(w(l, 13), by, 1.0);
    EXPECT_EQ(w(l, 4) - w(l, 2), 195);
    EXPECT_EQ(w(l, 5) - w(l, 3), 117);
}

// A hidden silk layer is noted; a silk layer already chosen is kept without the first note.
TEST_F(Silk, TextNewNotesAHiddenSilkLayer) {
    EditorState& e = pcb_editor();
    e.work_layer = LAYER_SNC;
    e.layer_active[LAYER_SNC] = false;
    start(menu_pick(), 901);
    pcmd_text_new();
    EXPECT_EQ(e.work_layer, LAYER_SNC);
    EXPECT_TRUE(dialogue_has("Note! Working layer not visible"));
    EXPECT_FALSE(dialogue_has("Note! Working layer set to Silk screen, Component side"));
}

// On the fixture board: the label of an edge connector, a flat pack and a pad group (picked on
// its member P2) each becomes an attached text; IC1 has its label already.
class SilkAllkinds : public AllkindsTest {
protected:
    void SetUp() override {
        AllkindsTest::SetUp();
        pcb_editor().defaults.digitise_by_default = 0;
        pcb_editor().defaults.text_size = 117;
    }
};

TEST_F(SilkAllkinds, TextNewAttachesToEdgeConnectorFlatPackAndPadGroup) {
    struct Case {
        double x, y;
        int32_t owner;
        const char* label;
    };
    // The flat pack is picked on its pad 1 (70 deep, its middle on the body's lower edge), inside
    // the body (its body between the pads is no hit).
    int32_t fx = 0, fy = 0;
    ASSERT_EQ(pcb_pad_position_at(s_, 27, PCB_FLAT_PACK, 1, &fx, &fy), 1);
    const std::vector<Case> cases = {{2000, 137, 19, "X1"}, {double(fx), fy + 20.0, 27, "U7"}, {2950, 2000, 21, "U5"}};
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        ASSERT_EQ(w(c.owner, 24), 0) << c.label;
        start(at(c.x, c.y) + "type 0.5, 0.5\n" + at(1500, 1500) + menu_pick(), 901);
        pcmd_text_new();
        const int32_t l = w(c.owner, 24);
        ASSERT_GT(l, 29) << c.label;
        // L1 and L2 are on the board already.
        EXPECT_EQ(w(l, 0), id(PCB_TEXT, static_cast<int32_t>(3 + k)));
        EXPECT_EQ(w(l, 24), c.owner);
        EXPECT_EQ(w(l, 9), 2);
        EXPECT_EQ(record_words(s_, l, 2, 5), (std::vector<int32_t>{500, 500, 695, 617})) << c.label;
        EXPECT_EQ(ws_text_field(s_, l, 28, 8), c.label);
    }
    start(at(1000, 1000) + menu_pick(), 901);
    pcmd_text_new();
    EXPECT_TRUE(dialogue_has("Sorry, this component already has an attached label."));
    EXPECT_EQ(w(14, 24), 12);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

}  // namespace
