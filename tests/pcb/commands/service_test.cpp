// The shared editing services: typed layer letters, the layer codes of reports and of the
// dialogue line, the connection-limit message, new net labels, the value editor with units and
// limits, and the carrying of net labels along tracks and planes with its conflict report.
#include <gtest/gtest.h>

#include <string>

#include "graphics/tw.h"
#include "pcb/commands/pservice.h"
#include "pcb/editor/peditor.h"
#include "tests/pcb/board_invariants.h"
#include "tests/pcb/editor/editor_test_util.h"
#include "tests/pcb/editor/screen_util.h"

using namespace edtest;

namespace {

class Service : public EditorTest {
protected:
    void TearDown() override {
        delete screen_;
        EditorTest::TearDown();
    }
    void open(const std::string& script = "") {
        delete screen_;
        screen_ = new Screen(script);
        ASSERT_TRUE(screen_->ok);
    }
    Screen* screen_ = nullptr;
};

TEST_F(Service, LayerLetters) {
    const struct {
        const char* text;
        int layer;
        bool quit;
    } cases[] = {
        {"c", 0, false}, {"C", 0, false}, {"n", 7, false}, {"NC", 7, false}, {"1", 1, false},
        {"6", 6, false}, {"7", -2, false}, {"0", -2, false}, {"s", -1, false}, {"SC", -1, false},
        {"q", -2, true}, {"Q", -2, true},  {"x", -2, false}, {"", -2, false},
    };
    for (const auto& k : cases) {
        pcb_editor().quit = false;
        EXPECT_EQ(pcb_parse_layer_letter(k.text), k.layer) << k.text;
        EXPECT_EQ(pcb_editor().quit, k.quit) << k.text;
    }
}

TEST_F(Service, LayerCodesOfReports) {
    const struct {
        int type;
        int32_t layer;
        int result;
        const char* code;
    } cases[] = {
        {PCB_COMPONENT, 0, 0, ""},       {PCB_VIA, 7, 0, ""},          {PCB_PAD_GROUP, 0, 0, ""},
        {PCB_PAD_GROUP, 8, 2, "C "},     {PCB_PAD_GROUP, 15, 2, "N "}, {PCB_EDGE, 1, 2, "N "},
        {PCB_EDGE, 6, 2, "C "},          {PCB_FLAT_PACK, 9, 2, "N "},  {PCB_TEXT, 0, 2, "C "},
        {PCB_TRACK, -1, 2, "SP"},        {PCB_TRACK, 0, 2, "C "},      {PCB_TRACK, 3, 2, "3 "},
        {PCB_TRACK, 7, 2, "N "},         {PCB_TRACK, 8, 2, "SC"},      {PCB_TRACK, 9, 2, "SN"},
        {PCB_PLANE, 6, 2, "6 "},         {PCB_TRACK, 12, 2, "? "},
    };
    for (const auto& k : cases) {
        char code[8] = "xx";
        EXPECT_EQ(pcmd_layer_code(k.type, k.layer, code, sizeof code), k.result) << k.type << " " << k.layer;
        EXPECT_STREQ(code, k.code) << k.type << " " << k.layer;
    }
    char small[2] = "x";
    EXPECT_EQ(pcmd_layer_code(PCB_TRACK, 8, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(Service, LayersOnTheDialogueLine) {
    open();
    const struct {
        int type;
        int32_t layer;
        const char* shown;
    } cases[] = {
        {PCB_EDGE, 1, "N"}, {PCB_TRACK, 0, "C"}, {PCB_TRACK, 7, "N"}, {PCB_TRACK, 4, "L4"},
        {PCB_TRACK, -1, "*"}, {PCB_TRACK, 9, "SN"}, {PCB_PAD_GROUP, 8, "C"},
    };
    for (const auto& k : cases) {
        tw_clear();
        pcmd_print_layer(k.type, k.layer);
        EXPECT_STREQ(tw_line_text(0), k.shown) << k.type << " " << k.layer;
    }
    tw_clear();
    pcmd_print_layer(PCB_COMPONENT, 0);
    EXPECT_STREQ(tw_line_text(0), "");
}

TEST_F(Service, ConnectionLimitNamesTheElementAndPad) {
    open();
    pcmd_report_connection_limit(id(PCB_VIA, 12), 1);
    EXPECT_STREQ(tw_line_text(0), "No more connections possible. V12,1");
    tw_clear();
    pcmd_report_connection_limit(id(PCB_COMPONENT, 4095), 14);
    EXPECT_STREQ(tw_line_text(0), "No more connections possible. P4095,14");
}

TEST_F(Service, NewNetLabelsSkipEveryLabelInUse) {
    Board b(4000, 3000);
    use_board(b);
    // Tracks labelled #1, #2 and #4, a plane labelled #3 (planes do not count).
    const int32_t t1 = b.add({id(PCB_TRACK, 1), 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 1}, {0, 0, 10, 10});
    const int32_t t2 = b.add({id(PCB_TRACK, 2), 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 1}, {0, 0, 10, 10});
    const int32_t t3 = b.add({id(PCB_TRACK, 3), 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 1}, {0, 0, 10, 10});
    const int32_t g1 = b.add({id(PCB_PLANE, 1), 0, 0, 0, 10, 10, 0, 0, 0, 0, 7, 1}, {0, 0, 10, 10});
    ws_put_text(b.s, t1, 20, "#1", 8);
    ws_put_text(b.s, t2, 20, "#2", 8);
    ws_put_text(b.s, t3, 20, "#4", 8);
    ws_put_text(b.s, g1, 20, "#3", 8);
    char label[16];
    EXPECT_EQ(pcmd_new_net_label(label, sizeof label, 1), 3);
    EXPECT_STREQ(label, "#3");
    EXPECT_EQ(pcmd_new_net_label(label, sizeof label, 4), 5);
    EXPECT_STREQ(label, "#5");
    EXPECT_EQ(pcmd_new_net_label(label, sizeof label, 7), 7);
}

TEST_F(Service, ValueEditorWithUnitsAndLimits) {
    const struct {
        int unit;
        int32_t lower, upper, current, scale;
        const char* answers;
        int result;
        int32_t value;
        const char* prompt;    // the first line of the prompt
        const char* message;   // a message shown ("" for none)
    } cases[] = {
        // Lengths (scale 1000): shown and compared in inches or millimetres.
        {0, 19, 780, 39, 1000, "type 0.050\n", 1, 50, "Current Hole diameter : 0.039", ""},
        {0, 19, 780, 39, 1000, "type 0.019\n", 1, 19, "", ""},
        {0, 19, 780, 39, 1000, "type 0.780\n", 1, 780, "", ""},
        {0, 19, 780, 39, 1000, "type 0.018\ntype 0.02\n", 1, 20, "",
         "Sorry, valid range is 0.019000 to 0.780000"},
        {1, 19, 780, 39, 1000, "type 0.4826\n", 1, 19, "Current Hole diameter : 0.99", ""},
        {1, 19, 780, 39, 1000, "type 19.812\n", 1, 780, "", ""},
        {1, 19, 780, 39, 1000, "type 19.9\ntype 1\n", 1, 39, "", "Sorry, valid range is 0.482600 to 19.812000"},
        // Plain numbers (scale 1): the limits hold as well.
        {0, 1, 20, 5, 1, "type 21\ntype 20\n", 1, 20, "Current Hole diameter : 5", "Sorry, valid range is 1.000000 to 20.000000"},
        {0, 1, 20, -1, 1, "type 0\ntype 2.6\n", 1, 3, "Hole diameter (in) : ", "Sorry, valid range"},
        // Scale 0 is a plain number too, not a division by 0.
        {0, 1, 20, -1, 0, "type 7\n", 1, 7, "Hole diameter : ", ""},
        // Not one finite number: asked again.
        {0, 19, 780, 39, 1000, "type nan\ntype 0.04\n", 1, 40, "", "Illegal value"},
        {0, 19, 780, 39, 1000, "type inf\ntype 0.04\n", 1, 40, "", "Illegal value"},
        {0, 19, 780, 39, 1000, "type -inf\ntype 0.04\n", 1, 40, "", "Illegal value"},
        {0, 19, 780, 39, 1000, "type 4x\ntype 0.04\n", 1, 40, "", "Illegal value"},
        // An empty answer keeps the value.
        {0, 19, 780, 39, 1000, "key ENTER\n", 0, -5, "", ""},
    };
    for (const auto& k : cases) {
        open(k.answers);
        pcb_editor().defaults.unit = k.unit;
        int32_t value = -5;
        EXPECT_EQ(pcmd_edit_value(&value, k.lower, k.upper, "Hole diameter", k.current, k.scale), k.result) << k.answers;
        EXPECT_EQ(value, k.value) << k.answers;
        if (k.prompt[0]) {
            EXPECT_TRUE(dialogue_has(k.prompt, 20)) << k.answers;
        }
        if (k.message[0]) {
            EXPECT_TRUE(dialogue_has(k.message, 20)) << k.answers;
        }
    }
}

// Tracks for the label propagation: two tracks tied end to start, and a third tied to a plane.
class Propagation : public Service {
protected:
    void SetUp() override {
        Service::SetUp();
        open();
        use_board(board_);
        // T1 (R12) from (100, 100) to (500, 100); T2 (R14) from there to (500, 500), its start
        // tied to T1's end (vertex index 1).
        t1_ = board_.add({id(PCB_TRACK, 1), 0, 100, 100, 500, 100, 0, 0, 0, 0, 0, 1}, {100, 100, 500, 100});
        t2_ = board_.add({id(PCB_TRACK, 2), 0, 500, 100, 500, 500, 0, 0, 0, 0, 0, 1}, {500, 100, 500, 500});
        board_.put(t2_, 6, {t1_, 0, id(PCB_TRACK, 1), 0, 0, 1, 1});
        // G1 (R16) a plane; T3 (R18) ends on it.
        g1_ = board_.add({id(PCB_PLANE, 1), 0, 1000, 1000, 2000, 2000, 0, 0, 0, 0, 7, 4},
                         {1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000});
        t3_ = board_.add({id(PCB_TRACK, 3), 0, 500, 500, 1000, 1000, 0, 0, 0, 0, 7, 1}, {500, 500, 1000, 1000});
        board_.put(t3_, 7, {g1_, 0, id(PCB_PLANE, 1)});
    }
    std::string label(int32_t r) { return ws_text_field(board_.s, r, 20, 8); }
    Board board_{4000, 3000};
    int32_t t1_ = 0, t2_ = 0, g1_ = 0, t3_ = 0;
};

TEST_F(Propagation, LabelsRunAlongTiedTracksAndOntoPlanes) {
    ws_put_text(board_.s, t2_, 20, "CLK", 8);
    ws_put_text(board_.s, t3_, 20, "GND", 8);
    // The plane's hole takes the plane's label and voltage.
    const int32_t hole = board_.add({id(PCB_PLANE, 2), 0, 1200, 1200, 1300, 1300, 0, 0, 0, 0, 7, 4, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0},
                                    {1200, 1200, 1300, 1200, 1300, 1300, 1200, 1200});
    board_.put(hole, 24, {g1_});
    board_.put(g1_, 14, {1, 5});
    board_.put(g1_, 26, {hole});
    EXPECT_EQ(pcmd_propagate_net_labels(), 2);
    EXPECT_EQ(label(t1_), "CLK");
    EXPECT_EQ(label(g1_), "GND");
    EXPECT_EQ(label(hole), "GND");
    EXPECT_EQ(ws_peek(board_.s, hole, 14), 1);
    EXPECT_EQ(ws_peek(board_.s, hole, 15), 5);
    EXPECT_FALSE(pcb_editor().quit);
    EXPECT_TRUE(dialogue_has("   2 new labels."));
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

TEST_F(Propagation, GeneratedLabelsThatMeetAreAVoltageConflict) {
    ws_put_text(board_.s, t1_, 20, "#1", 8);
    ws_put_text(board_.s, t2_, 20, "#2", 8);
    EXPECT_EQ(pcmd_propagate_net_labels(), 0);
    EXPECT_TRUE(pcb_editor().quit);
    EXPECT_TRUE(dialogue_has("Voltage conflict on "));
    EXPECT_TRUE(dialogue_has("T2"));
    EXPECT_TRUE(dialogue_has("   0 new label."));
    EXPECT_EQ(label(t1_), "#1");
    EXPECT_EQ(label(t2_), "#2");
}

TEST_F(Propagation, AFloatingEndCarriesNothing) {
    // T2's start lies on T1 unconnected (identity negated): no label passes.
    board_.put(t2_, 8, {-id(PCB_TRACK, 1)});
    ws_put_text(board_.s, t1_, 20, "CLK", 8);
    EXPECT_EQ(pcmd_propagate_net_labels(), 0);
    EXPECT_EQ(label(t2_), "");
}

TEST_F(Propagation, TracksOnOnePadShareTheLabel) {
    // P1 (one pad) with T1 and T3 tied to its pad; T1 labelled.
    const int32_t p1 = board_.add({id(PCB_COMPONENT, 1), 0, 72, 72, 128, 128, 0, 0, 0, 28, 39, 1, 100, 100},
                                  std::vector<int32_t>(32, 0));
    board_.put(p1, 32, {t1_, t3_});
    board_.put(t1_, 6, {p1, 0, id(PCB_COMPONENT, 1), 0, 0, 1, 1});
    // T3's start on the pad, its end free of the plane.
    board_.put(t3_, 6, {p1, 0, id(PCB_COMPONENT, 1), 0, 7, 1, 1});
    ws_put_text(board_.s, t1_, 20, "D0", 8);
    EXPECT_EQ(pcmd_propagate_net_labels(), 2);
    EXPECT_EQ(label(t3_), "D0");
    EXPECT_EQ(label(t2_), "D0");
    EXPECT_EQ(board_faults(board_.s), std::vector<std::string>{});
}

}  // namespace
