// Renaming components and networks and swapping pins and gates: the board words, the netlist
// and the back-annotation block after each edit, worked out by hand, each scenario followed by
// the board checker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/prename.h"
#include "pcb/commands/pswap.h"
#include "pcb/commands/ptrack.h"
#include "pcb/editor/pirp.h"

using namespace edtest;
using namespace cmdtest;

namespace {

// The header of the block a fresh board (no title) opens in the tests (no program name).
const std::string kHeader =
    ".HEA\n.TIM         1991 10 08 13 53 39\n.JOB         \"\"\n.APP         \"\"\n.TYP         INCREMENTAL\n";

// U7 (type GATE2, placed as P1): two func parts of three pins each, part 1 pins "1", "2", "3"
// (pins -1, -2, 3) and part 2 pins "5", "6", "7" (pins -4, -5, 6); pins "1" and "2" carry the
// equivalence classes given. U8 (type HALF, placed as P2): one func part, pins "1" and "2".
// U9 (type HALF) is in the netlist but not placed. Signals: A on U7 1, B on U7 2, Y on U7 3, C on
// U7 5, D on U7 6, Z on U7 7, E on U8 1, F on U8 2.
class Swap : public EmptyBoardTest {
protected:
    void SetUp() override {
        EmptyBoardTest::SetUp();
        pui_discard_backannotation();
        // P1: 8 pads, pitch 100, rows 300 apart at (1000, 1000): pads 1-4 at x 1000..1300, y 1000,
        // pads 5-8 back from x 1300 to 1000 at y 1300.
        p1_ = b_.add({id(PCB_COMPONENT, 1), 0, 972, 972, 1328, 1328, 0, 0, 0, 28, 39, 8, 1000, 1000, 0, 0, 0, 0, 100,
                      300},
                     std::vector<int32_t>(32, 0));
        ws_put_text(b_.s, p1_, 6, "U7", 6);
        // P2: 2 pads at (2000, 1000) and (2100, 1000).
        p2_ = b_.add({id(PCB_COMPONENT, 2), 0, 1972, 972, 2128, 1028, 0, 0, 0, 28, 39, 2, 2000, 1000, 0, 0, 0, 0, 100, 0},
                     std::vector<int32_t>(32, 0));
        ws_put_text(b_.s, p2_, 6, "U8", 6);
        // T1 from U7 pad 3 down to (1200, 600); T2 from U7 pad 5 right to (1600, 1300).
        t1_ = track(1, p1_, 3, 1200, 1000, 1200, 600, "Y");
        t2_ = track(2, p1_, 5, 1300, 1300, 1600, 1300, "C");
        pcb_editor_count_highest();
        ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    }
    void TearDown() override {
        pui_discard_backannotation();
        if (net_.libraries) dlib_free_netlist(net_);
        pcb_editor().netlist = nullptr;
        EmptyBoardTest::TearDown();
    }
    // A copper track of one segment starting on a pad (connection word 0 of the pad) with a free end.
    int32_t track(int32_t number, int32_t element, int32_t pad, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const char* label) {
        const int32_t r = b_.add({id(PCB_TRACK, number), 0, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2), element, 0, w(element, 0), 0, 0, 1, pad, 0, 0, 0, 7, 14},
                                 {x1, y1, x2, y2});
        ws_put_text(b_.s, r, 20, label, 8);
        b_.put(element, 32 + 4 * (pad - 1), {r});
        return r;
    }
    static LibPinRecord pin(int number, const char* name, const char* klass = "#") {
        LibPinRecord r;
        r.number = number;
        r.texts[0] = name;
        for (int i = 1; i < 11; ++i) r.texts[i] = "#";
        r.texts[4] = klass;
        return r;
    }
    void load(const char* class1 = "#", const char* class2 = "#") {
        TestType gate2;
        gate2.name = "GATE2";
        gate2.has_pins = true;
        gate2.pins.parts = {{2, 1}, {2, 1}};
        gate2.pins.pins = {pin(-1, "1", class1), pin(-2, "2", class2), pin(-4, "5"), pin(-5, "6"), pin(3, "3"),
                           pin(6, "7")};
        gate2.pins.texts[1] = "TTL";
        TestType half = test_type("HALF", {{-1, "1"}, {2, "2"}});
        LibMacEntry root;
        root.components = {test_component("U7", "GATE2"), test_component("U8", "HALF"), test_component("U9", "HALF")};
        root.signals = {test_signal("A", {{1, 1, -1}}), test_signal("B", {{1, 1, -2}}), test_signal("Y", {{1, 1, 3}}),
                        test_signal("C", {{1, 2, -4}}), test_signal("D", {{1, 2, -5}}), test_signal("Z", {{1, 2, 6}}),
                        test_signal("E", {{2, 1, -1}}), test_signal("F", {{2, 1, 2}})};
        write_test_library("swap", {test_root(root), gate2, half});
        dlib_init(net_);
        net_.parameter_reader = dlib_read_pcb_parameters;
        net_.show = [](const char*) {};
        net_.report = [](const char*) {};
        ASSERT_EQ(dlib_load_design("swap", net_), DLIB_OK);
        EditorState& e = pcb_editor();
        e.netlist = &net_;
        e.netlist_loaded = true;
        dlib_find_part("U7", net_.parts)->placed_record = p1_;
        dlib_find_part("U8", net_.parts)->placed_record = p2_;
    }
    std::string net_of(int32_t record, int32_t pad) {
        std::string label;
        pcmd_schematic_net_of_pad(record, pad, &label);
        return label;
    }
    std::vector<int32_t> vertex(int32_t r, int i) { return record_words(b_.s, r, 32 + 2 * i, 33 + 2 * i); }
    testutil::TempDir dir_{true};
    DesignNetlist net_;
    int32_t p1_ = 0, p2_ = 0, t1_ = 0, t2_ = 0;
};

TEST_F(Swap, PinsAtAPadFollowTheirNamesInFuncPartOrder) {
    EXPECT_TRUE(pcmd_pins_at_pad(p1_, 3).empty()) << "no netlist";
    load();
    const std::vector<PcmdPin> three = pcmd_pins_at_pad(p1_, 3);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].func_part, 1);
    EXPECT_EQ(three[0].position, 2);
    EXPECT_EQ(three[0].def->number, 3);
    const std::vector<PcmdPin> five = pcmd_pins_at_pad(p1_, 5);
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(five[0].func_part, 2);
    EXPECT_EQ(five[0].position, 0);
    EXPECT_TRUE(pcmd_pins_at_pad(p1_, 4).empty()) << "no pin is named 4";
    EXPECT_TRUE(pcmd_pins_at_pad(t1_, 1).empty()) << "a track is placed as no part";
}

TEST_F(Swap, SwapPinsMovesTheTracksTheNetsAndWritesTheRecord) {
    load();
    // Pins 3 and 5 lie in different func parts: the box is answered yes.
    start(at(1200, 1000) + at(1300, 1300) + "key Y\n" + menu_pick(), 229);
    pcmd_swap_pins();
    EXPECT_TRUE(dialogue_has("Pick the second pad"));
    // T1 now starts on pad 5 at (1300, 1300), T2 on pad 3 at (1200, 1000); slots kept.
    EXPECT_EQ(record_words(b_.s, t1_, 6, 13), (std::vector<int32_t>{p1_, 0, w(p1_, 0), 0, 0, 1, 5, 0}));
    EXPECT_EQ(vertex(t1_, 0), (std::vector<int32_t>{1300, 1300}));
    EXPECT_EQ(record_words(b_.s, t1_, 2, 5), (std::vector<int32_t>{1200, 600, 1300, 1300}));
    EXPECT_EQ(w(t2_, 12), 3);
    EXPECT_EQ(vertex(t2_, 0), (std::vector<int32_t>{1200, 1000}));
    EXPECT_EQ(record_words(b_.s, t2_, 2, 5), (std::vector<int32_t>{1200, 1000, 1600, 1300}));
    EXPECT_EQ(w(p1_, 40), t2_);
    EXPECT_EQ(w(p1_, 48), t1_);
    EXPECT_EQ(net_of(p1_, 3), "C");
    EXPECT_EQ(net_of(p1_, 5), "Y");
    EXPECT_EQ(pui_backannotation_block(), kHeader + ".SWA_PIN     U7\n             3                       5\n");
    EXPECT_TRUE(b_.s->modified);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, EquivalenceClassesAskOnlyWhenBothAreSetAndDiffer) {
    const struct {
        const char *class1, *class2;
        bool asked;
    } cases[] = {{"A", "B", true}, {"A", "#", false}, {"#", "B", false}, {"A", "A", false}};
    for (const auto& k : cases) {
        if (net_.libraries) dlib_free_netlist(net_);
        load(k.class1, k.class2);
        // Answered no, the box leaves pin 1 on A; without the box the swap is made.
        start(at(1000, 1000) + at(1100, 1000) + (k.asked ? "key N\n" : "") + menu_pick(), 229);
        pcmd_swap_pins();
        EXPECT_EQ(net_of(p1_, 1), k.asked ? "A" : "B") << k.class1 << k.class2;
        pui_discard_backannotation();
        // Back to A on pin 1 for the next case.
        if (!k.asked) {
            pcmd_swap_pin_pair(p1_, 1, pcmd_pins_at_pad(p1_, 1)[0], p1_, 2, pcmd_pins_at_pad(p1_, 2)[0]);
            pui_discard_backannotation();
        }
    }
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, RefusalsLeaveBoardNetlistAndBlockAlone) {
    load();
    const std::vector<int32_t> before = record_words(b_.s, p1_, 0, 63);
    // Pad 4 has no pin; U7 and U8 are different parts; the other-func-part box answered no.
    start(at(1300, 1000) + at(1200, 1000) + at(2000, 1000) + at(1200, 1000) + at(1300, 1300) + "key N\n" + menu_pick(),
          229);
    pcmd_swap_pins();
    EXPECT_TRUE(dialogue_has("No logical connection to that pad."));
    EXPECT_TRUE(dialogue_has("Sorry, both pins must be from the same component."));
    EXPECT_EQ(record_words(b_.s, p1_, 0, 63), before);
    EXPECT_EQ(net_of(p1_, 3), "Y");
    EXPECT_EQ(pui_backannotation_block(), "");
    // The same func part twice in Swap gates.
    start(at(1000, 1000) + at(1200, 1000) + menu_pick(), 230);
    pcmd_swap_gates();
    EXPECT_TRUE(dialogue_has("Sorry, both pins belong to the same func. part."));
    EXPECT_EQ(pui_backannotation_block(), "");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, OnePadPickedTwiceChangesNothingAndWritesNoRecord) {
    // The schematic would read ".SWA_PIN U7 / 3 3" as taking pin 3 off its net and putting it on
    // the net that pin 3 then has, which is none.
    load();
    const std::vector<int32_t> before = record_words(b_.s, p1_, 0, 63);
    start(at(1200, 1000) + at(1200, 1000) + menu_pick(), 229);
    pcmd_swap_pins();
    EXPECT_EQ(record_words(b_.s, p1_, 0, 63), before);
    EXPECT_EQ(w(t1_, 12), 3);
    EXPECT_EQ(net_of(p1_, 3), "Y");
    EXPECT_EQ(pui_backannotation_block(), "");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, WithoutANetlistNoPadHasALogicalConnection) {
    start(at(1200, 1000) + menu_pick(), 229);
    pcmd_swap_pins();
    EXPECT_TRUE(dialogue_has("No logical connection to that pad."));
    EXPECT_EQ(w(t1_, 12), 3);
}

TEST_F(Swap, SwapGatesPairsThePinsByPositionAndNamesTheComponents) {
    load();
    // A pad of part 1 (pad 1) and one of part 2 (pad 6): 1-5, 2-6 and 3-7.
    start(at(1000, 1000) + at(1200, 1300) + menu_pick(), 230);
    pcmd_swap_gates();
    EXPECT_EQ(pui_backannotation_block(), kHeader +
                                              ".SWA_GAT\n"
                                              "            U7                      U7\n"
                                              "             1                       5\n"
                                              "             2                       6\n"
                                              "             3                       7\n");
    // T1 (pad 3) goes to pad 7 at (1100, 1300); T2 (pad 5) to pad 1 at (1000, 1000).
    EXPECT_EQ(w(t1_, 12), 7);
    EXPECT_EQ(vertex(t1_, 0), (std::vector<int32_t>{1100, 1300}));
    EXPECT_EQ(w(t2_, 12), 1);
    EXPECT_EQ(vertex(t2_, 0), (std::vector<int32_t>{1000, 1000}));
    EXPECT_EQ(w(p1_, 32), t2_);
    EXPECT_EQ(w(p1_, 56), t1_);
    EXPECT_EQ(w(p1_, 40), 0);
    EXPECT_EQ(w(p1_, 48), 0);
    const char* want[9] = {"", "C", "D", "Z", "", "A", "B", "Y", ""};
    for (int pad = 1; pad <= 8; ++pad) EXPECT_EQ(net_of(p1_, pad), want[pad]) << pad;
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, GatesOfUnequalPinCountsPairOnlyUpToTheShorter) {
    load();
    // U7's part 1 (three pins) with U8's only part (two): pairs 1-1 and 2-2; pin 3 keeps Y. The
    // types differ: the first time the box is answered no and nothing changes.
    start(at(1000, 1000) + at(2000, 1000) + "key N\n" + at(1000, 1000) + at(2000, 1000) + "key Y\n" + menu_pick(),
          230);
    pcmd_swap_gates();
    EXPECT_EQ(pui_backannotation_block(), kHeader +
                                              ".SWA_GAT\n"
                                              "            U7                      U8\n"
                                              "             1                       1\n"
                                              "             2                       2\n");
    EXPECT_EQ(net_of(p1_, 1), "E");
    EXPECT_EQ(net_of(p1_, 2), "F");
    EXPECT_EQ(net_of(p1_, 3), "Y");
    EXPECT_EQ(net_of(p2_, 1), "A");
    EXPECT_EQ(net_of(p2_, 2), "B");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, CopperThatDoesNotFitIsRefusedWholly) {
    start("", 229);
    // Pads of four words each always fit: every word goes over, power ties and marks included.
    const int32_t before40 = w(p1_, 40);
    b_.put(p1_, 41, {-1, -1, -1});
    EXPECT_EQ(pcmd_swap_pad_copper({p1_, 3}, {p1_, 5}), 1) << "four words each always fit";
    EXPECT_EQ(w(p1_, 48), before40);
    EXPECT_EQ(record_words(b_.s, p1_, 49, 51), (std::vector<int32_t>{-1, -1, -1}));
    // A one-pad component has 32 words: its fifth connection has nowhere to go on a DIL pad.
    const int32_t p3 = b_.add({id(PCB_COMPONENT, 3), 0, 2972, 972, 3028, 1028, 0, 0, 0, 28, 39, 1, 3000, 1000},
                              std::vector<int32_t>(32, 0));
    b_.put(p3, 36, {-11});
    EXPECT_EQ(pcmd_swap_pad_copper({p3, 1}, {p1_, 4}), 0);
    EXPECT_TRUE(dialogue_has("No more connections to that pad."));
    EXPECT_EQ(w(p3, 36), -11);
}

// ---- Rename --------------------------------------------------------------------------------------

TEST_F(Swap, RenameAsksAgainForALabelInUseAndAnnotates) {
    load();
    start(at(1000, 1000) + "type u8\ntype r50\n" + menu_pick(), 206);
    pcmd_rename();
    EXPECT_TRUE(dialogue_has("Old label = U7, New label = "));
    EXPECT_TRUE(dialogue_has("Ambiguous label."));
    EXPECT_EQ(ws_text_field(b_.s, p1_, 6, 6), "R50");
    EXPECT_EQ(dlib_find_part("R50", net_.parts)->placed_record, p1_);
    EXPECT_EQ(pui_backannotation_block(), kHeader + ".REN_COM\n             U7                      R50\n");
    // A swap after the rename names the component by its new label.
    pcmd_swap_pin_pair(p1_, 1, pcmd_pins_at_pad(p1_, 1)[0], p1_, 2, pcmd_pins_at_pad(p1_, 2)[0]);
    EXPECT_NE(pui_backannotation_block().find(".SWA_PIN     R50\n"), std::string::npos);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, RenameRefusesTheLabelOfAPartNotYetPlaced) {
    // U9 is still to be placed: a second U9 would leave the schematic two components of one
    // identity and make the placement of U9 find U7's part.
    load();
    ASSERT_EQ(pcmd_rename_component(p1_, "U9"), 0);
    start(at(1000, 1000) + "type u9\nkey ENTER\n" + menu_pick(), 206);
    pcmd_rename();
    EXPECT_TRUE(dialogue_has("Ambiguous label."));
    EXPECT_EQ(ws_text_field(b_.s, p1_, 6, 6), "U7");
    EXPECT_EQ(dlib_find_part("U7", net_.parts)->placed_record, p1_);
    EXPECT_EQ(dlib_find_part("U9", net_.parts)->placed_record, 0);
    EXPECT_EQ(pui_backannotation_block(), "");
    // Its own netlist label is no conflict: renaming U7 to U7 changes nothing and writes nothing.
    EXPECT_EQ(pcmd_rename_component(p1_, "U7"), 1);
    EXPECT_EQ(pui_backannotation_block(), "");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Swap, RenameOfATrackRelabelsTheJoinedCopperOfTheOldLabel) {
    // T3 ends on T1 (a junction at T1's vertex 1), both labelled Y through U7 pad 3's net; T2 (C)
    // is not joined. The joined track takes the new label without a conflict.
    const int32_t t3 = b_.add({id(PCB_TRACK, 3), 0, 1200, 600, 1500, 600, t1_, 0, w(t1_, 0), 0, 0, 1, 1, 0, 0, 0, 7, 14},
                              {1200, 600, 1500, 600});
    ws_put_text(b_.s, t3, 20, "Y", 8);
    b_.put(t1_, 34, {-1200});
    pcb_editor_count_highest();
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    start(at(1200, 800) + "type clock\n" + menu_pick(), 407);
    pcmd_rename();
    EXPECT_TRUE(dialogue_has("Old label = Y, New Track label = "));
    EXPECT_TRUE(dialogue_has("   1 new label."));
    EXPECT_FALSE(dialogue_has("conflict"));
    EXPECT_EQ(ws_text_field(b_.s, t1_, 20, 8), "CLOCK");
    EXPECT_EQ(ws_text_field(b_.s, t3, 20, 8), "CLOCK");
    EXPECT_EQ(ws_text_field(b_.s, t2_, 20, 8), "C");
    EXPECT_EQ(pui_backannotation_block(), "") << "networks are not annotated";
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

}  // namespace
