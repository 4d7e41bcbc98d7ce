// Drawing boards on the headless display: pixels checked at points worked out from the
// documented drawing viewport for the fixture board "allkinds.pcb" (board 4000 x 3000).
#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "pcb/editor/pdraw.h"
#include "screen_util.h"

using namespace edtest;

namespace {

// Colours of the pcblayout palette as the editor uses them.
constexpr int kBlack = 0, kRed = 2, kYellow = 5, kCyan = 6, kMagenta = 7, kGrey = 8;

class Draw : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        screen_ = new Screen();
        ASSERT_TRUE(screen_->ok);
        store_ = load_allkinds();
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override {
        unload(store_);
        delete screen_;
        EditorTest::TearDown();
    }
    // Device pixel of a board point with the whole board shown.
    static void at(double bx, double by, int* x, int* y, bool mirrored = false) {
        board_pixel(bx, by, 0, 0, 4000, 3000, mirrored, x, y);
    }
    static bool shows(double bx, double by, int colour, bool mirrored = false) {
        int x, y;
        at(bx, by, &x, &y, mirrored);
        return colour_near(x, y, colour);
    }
    static int pixel(double bx, double by) {
        int x, y;
        at(bx, by, &x, &y);
        return ras_get_pixel(x, y);
    }
    Screen* screen_ = nullptr;
    WordStore* store_ = nullptr;
};

}  // namespace

TEST_F(Draw, WholeBoard) {
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    // Board outline along the bottom edge.
    EXPECT_TRUE(shows(2500, 0, kYellow));
    // V1 at (1500, 1000): the right flat of its land (radius 28) in the colour of layer C
    // (its hole is looked at in the zoomed window, where it is wide enough).
    EXPECT_TRUE(shows(1528, 1000, kRed));
    // Track T1 (width 14) on layer C: its edge line 7 mils above the centre line.
    EXPECT_TRUE(shows(1250, 1007, kRed));
    // G1 on layer NC, hatched: a hatch line at y 1500 and nothing half-way to the next one.
    EXPECT_TRUE(shows(2500, 1500, kCyan));
    EXPECT_EQ(pixel(2500, 1550), kBlack);
    // L2, the long text at (500, 2500), 117 high, in the colour of layer C.
    int x1, y1, x2, y2;
    at(500, 2500, &x1, &y1);
    at(1500, 2617, &x2, &y2);
    EXPECT_GT(count_colour(x1, y1, x2, y2, kRed), 20);
    // A redraw raises the highest number of each type to the elements drawn.
    const int32_t want[8] = {2, 1, 3, 1, 1, 1, 1, 1};
    for (int t = 0; t < 8; ++t) EXPECT_EQ(pcb_editor().highest[t], want[t]) << t;
}

TEST_F(Draw, HighlightedElementAndTracedNet) {
    // P1 carries the highlight mark: its pads come out in the highlight colour (pad 3 at
    // (1100, 1300); pad 2 lies under track T1).
    PcbElementView e;
    pcb_element_view(store_, 14, &e);
    ws_seek(store_, 14, 25);
    ws_put_word(store_, e.w[25] | 0x8000);
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_TRUE(shows(1128, 1300, kMagenta));
    EXPECT_FALSE(shows(1128, 1300, kRed));
    // A traced net: only the pads the hook names.
    pcb_editor().traced_net = 1;
    pcb_editor().pad_in_traced_net = [](int32_t record, int32_t pad) { return record == 16 && pad == 1 ? 1 : 0; };
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_TRUE(shows(1528, 1000, kMagenta));
    EXPECT_FALSE(shows(1528, 1000, kRed));
    // Without a traced net the hook is not asked.
    pcb_editor().traced_net = 0;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_TRUE(shows(1528, 1000, kRed));
}

TEST_F(Draw, LayerTogglesHideWhatTheyShould) {
    EditorState& ed = pcb_editor();
    ed.layer_active[LAYER_NC] = false;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_FALSE(shows(2500, 1500, kCyan));
    EXPECT_TRUE(shows(1528, 1000, kRed));
    // With only the non-component side active the via is still drawn, in its colour.
    ed.layer_active[LAYER_NC] = true;
    ed.layer_active[LAYER_C] = false;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_TRUE(shows(1528, 1000, kCyan));
    EXPECT_FALSE(shows(1250, 1007, kRed));
    // Neither side: no pads at all.
    ed.layer_active[LAYER_NC] = false;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_EQ(pixel(1528, 1000), kBlack);
}

TEST_F(Draw, BackgroundColourErasesOneElementOnly) {
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    ASSERT_TRUE(shows(1528, 1000, kRed));
    const uint32_t before = ws_peek(store_, 16, 0);
    pcb_redraw(16, 1, 0, 0, PCB_COLOUR_BACKGROUND);
    EXPECT_FALSE(shows(1528, 1000, kRed));
    EXPECT_TRUE(shows(1250, 1007, kRed));
    EXPECT_EQ(static_cast<uint32_t>(ws_peek(store_, 16, 0)), before);
}

TEST_F(Draw, ChainOfWord26OnlyWhereItIsAChain) {
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    // P1 is no group member: its word 26 (an oval length) names V1's record here, and
    // erasing P1 with its chain must leave V1 alone.
    ws_seek(store_, 14, 26);
    ws_put_word(store_, 16);
    ASSERT_TRUE(shows(1128, 1300, kRed));
    pgeo_draw_element_chain(14, 0);
    EXPECT_FALSE(shows(1128, 1300, kRed));
    EXPECT_TRUE(shows(1528, 1000, kRed));
    // J1's chain reaches its members P2 (2950, 2000) and P3 (3050, 2000).
    ASSERT_TRUE(shows(2978, 2000, kRed));
    pgeo_draw_element_chain(21, 0);
    EXPECT_FALSE(shows(2978, 2000, kRed));
    EXPECT_FALSE(shows(3078, 2000, kRed));
}

TEST_F(Draw, NonComponentSideIsMirrored) {
    pui_set_whole_board_window();
    pui_set_view_side(PCB_SIDE_N);
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_TRUE(shows(1528, 1000, kRed, true));
    EXPECT_FALSE(shows(1528, 1000, kRed, false));
}

TEST_F(Draw, ZoomedWindow) {
    pui_set_drawing_window(PUI_WINDOW_KEEP, 1400, 900, 1600, 1100, nullptr);
    pcb_redraw(1, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    int x, y;
    board_pixel(1528, 1000, 1400, 900, 1600, 1100, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, kRed));
    // The hole's edge lies 19.5 mils from the centre, some 11 pixels at this scale.
    board_pixel(1500, 1005, 1400, 900, 1600, 1100, false, &x, &y);
    EXPECT_EQ(ras_get_pixel(x, y), kBlack);
    EXPECT_EQ(ras_get_pixel(x + 8, y), kBlack);
    board_pixel(1519.5, 1005, 1400, 900, 1600, 1100, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, kRed));
}

class EmptyBoard : public EditorTest {};

TEST_F(EmptyBoard, OutlineAndGridOnly) {
    Screen screen;
    ASSERT_TRUE(screen.ok);
    Board b(4000, 3000);
    b.put(3, 0, {5, 0, 0, 4000, 0, 4000, 3000, 0, 3000, 0, 0, 0, 0, 0});
    use_board(b);
    pcb_editor().grid_display = true;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    int x, y;
    board_pixel(1000, 1000, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_EQ(ras_get_pixel(x, y), kGrey);
    board_pixel(2000, 0, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_TRUE(colour_near(x, y, kYellow));
    board_pixel(1050, 1050, 0, 0, 4000, 3000, false, &x, &y);
    EXPECT_EQ(ras_get_pixel(x, y), kBlack);
    // A grid pitch or a displayed pitch of 0 or below draws no dots (and returns).
    for (int32_t pitch : {0, -100}) {
        pcb_editor().defaults.grid_pitch = pitch;
        pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
        board_pixel(1000, 1000, 0, 0, 4000, 3000, false, &x, &y);
        EXPECT_EQ(ras_get_pixel(x, y), kBlack) << pitch;
    }
    pcb_editor().defaults.grid_pitch = 100;
    pcb_editor().defaults.displayed_pitch = -2;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_EQ(ras_get_pixel(x, y), kBlack);
}

TEST_F(EmptyBoard, LayerOutsideTheTablesIsNotDrawn) {
    Screen screen;
    ASSERT_TRUE(screen.ok);
    Board b(4000, 3000);
    // Tracks and a plane whose layer word lies outside 0-9, and a text likewise.
    b.add({id(1, 1), 0, 1000, 1000, 3000, 1000, 0, 0, 0, 0, 12, 1, 0, 0, 0, 0, 0, 40}, {1000, 1000, 3000, 1000});
    b.add({id(1, 2), 0, 1000, 2000, 3000, 2000, 0, 0, 0, 0, -3, 1, 0, 0, 0, 0, 0, 40}, {1000, 2000, 3000, 2000});
    b.add({id(5, 1), 0, 500, 500, 900, 900, 0, 0, 0, 0, 300, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
          {500, 500, 900, 500, 900, 900, 500, 900, 500, 500});
    b.add({id(0, 1), 0, 100, 100, 500, 217, 0, 0, 0, 3, 77, 117, 100, 100}, {}, "ABC");
    use_board(b);
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    EXPECT_EQ(count_colour(0, 64, 863, 664, kBlack), 864 * 601);
}

TEST_F(EmptyBoard, TextsOfTheNonComponentSideReadMirrored) {
    Screen screen;
    ASSERT_TRUE(screen.ok);
    Board b(4000, 3000);
    // Silk texts "ABC", 117 wide, origin (2000, 1000): on the non-component side (word 10 = 7)
    // the text runs to the left of its origin, mirrored in x, over 2000 - 3 x 117 .. 2000; on
    // the component side (word 10 = 0, origin (2000, 2000)) to the right.
    b.add({id(0, 1), 0, 1649, 1000, 2000, 1117, 0, 0, 0, 3, 7, 117, 2000, 1000, 0, 0, 0, 0, 1}, {}, "ABC");
    b.add({id(0, 2), 0, 2000, 2000, 2351, 2117, 0, 0, 0, 3, 0, 117, 2000, 2000, 0, 0, 0, 0, 1}, {}, "ABC");
    use_board(b);
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    const int snc = pcb_editor().layer_colour[LAYER_SNC], sc = pcb_editor().layer_colour[LAYER_SC];
    auto count = [](double bx1, double by1, double bx2, double by2, int colour) {
        int x1, y1, x2, y2;
        board_pixel(bx1, by1, 0, 0, 4000, 3000, false, &x1, &y1);
        board_pixel(bx2, by2, 0, 0, 4000, 3000, false, &x2, &y2);
        return count_colour(x1, y1, x2, y2, colour);
    };
    EXPECT_GT(count(1660, 1000, 1990, 1117, snc), 20);
    EXPECT_EQ(count(2010, 990, 2400, 1130, snc), 0);
    EXPECT_GT(count(2010, 2000, 2340, 2117, sc), 20);
    EXPECT_EQ(count(1600, 1990, 1990, 2130, sc), 0);
}

TEST_F(EmptyBoard, ConnectionViewLeavesSilkScreenLinesAlone) {
    Screen screen;
    ASSERT_TRUE(screen.ok);
    Board b(4000, 3000);
    // A fixed copper track at y 1000, a rats-nest link (word 27 = 1) at y 1500 and a silk
    // line on layer 8 at y 2000, each from x 1000 to 3000 with width 0 (drawn as its centre
    // line).
    b.add({id(1, 1), 0, 1000, 1000, 3000, 1000, 0, 0, 0, 0, 0, 1}, {1000, 1000, 3000, 1000});
    b.add({id(1, 2), 0, 1000, 1500, 3000, 1500, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
          {1000, 1500, 3000, 1500});
    b.add({id(1, 3), 0, 1000, 2000, 3000, 2000, 0, 0, 0, 0, 8, 1}, {1000, 2000, 3000, 2000});
    use_board(b);
    pcb_editor().connection_view = PCB_SHOW_RATS_NEST;
    pcb_redraw(0, 0, 1, 1, PCB_COLOUR_BY_LAYER);
    auto shown = [](double by, int colour) {
        int x, y;
        board_pixel(2000, by, 0, 0, 4000, 3000, false, &x, &y);
        return colour_near(x, y, colour);
    };
    EXPECT_FALSE(shown(1000, kRed));
    EXPECT_TRUE(shown(1500, kRed));
    EXPECT_TRUE(shown(2000, pcb_editor().layer_colour[LAYER_SC]));
}
