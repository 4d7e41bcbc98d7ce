// Copy and &Step, Polarity, Hole size, Space outline, Swap and the Hidden pads report, run
// from scripts on the fixture board and on boards built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pcomp.h"

using namespace edtest;
using namespace cmdtest;

namespace {


using Comp = AllkindsTest;

// allkinds.pcb: P1 R14 (IC1, 4 pads at (1000, 1000), its type name the long text
// "74LS00-QUAD", pad 1 tied to T1), V1 R16, J1 R21 (U5) with members P2 R23 and P3 R24 at
// (2950, 2000) and (3050, 2000), F1 R27 (U7). The end record is 30.
TEST_F(Comp, CopyOfAComponentHasItsOwnIdentityAndNoTies) {
    // A label in use is refused; then IC9, typed at (1000, 400), clear of IC1's label text.
    start(at(1000, 1000) + "type ic1\ntype ic9\ntype 1.0, 0.4\n" + at(1500, 1500) + menu_pick(), 204);
    pcmd_copy_component();
    EXPECT_TRUE(dialogue_has("Ambiguous identity."));
    const int32_t r = 30;
    ASSERT_EQ(w(r, 0), id(PCB_COMPONENT, 4));   // P3 was the highest
    EXPECT_EQ(pcb_element_records(s_, r), 2);
    const std::vector<int32_t> first = {972, 372, 1128, 728};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w(r, 2 + k), first[k]) << k;
    EXPECT_EQ(w(r, 6), chars('I', 'C'));
    EXPECT_EQ(w(r, 7), chars('9', 0));
    EXPECT_EQ(w(r, 29), chars('I', 'C'));
    EXPECT_EQ(w(r, 13), 400);
    EXPECT_EQ(w(r, 15), 333);
    EXPECT_EQ(w(r, 24), 0);           // no label text
    for (int k = 32; k < 48; ++k) EXPECT_EQ(w(r, k), 0) << k;   // no track on its pads
    EXPECT_EQ(ws_text_field(s_, r, 20, 8), "74LS00-QUAD");
    EXPECT_EQ(ws_text_field(s_, 14, 20, 8), "74LS00-QUAD");
    EXPECT_EQ(ws_text_field(s_, 14, 6, 6), "IC1");
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Comp, CopyOfAPadGroupHasMembersOfItsOwn) {
    // Picked at a member; the copy of J1 at (3000, 1000).
    start(at(3050, 2000) + "type U9\ntype 3.0, 1.0\n" + at(1500, 1500) + menu_pick(), 204);
    pcmd_copy_component();
    const int32_t g = 30;
    ASSERT_EQ(w(g, 0), id(PCB_PAD_GROUP, 2));
    EXPECT_EQ(ws_text_field(s_, g, 6, 6), "U9");
    EXPECT_EQ(w(g, 13), 1000);
    const int32_t m1 = w(g, 26);
    ASSERT_EQ(m1, 32);
    const int32_t m2 = w(m1, 26);
    EXPECT_EQ(w(m1, 0), id(PCB_COMPONENT, 4));
    EXPECT_EQ(w(m2, 0), id(PCB_COMPONENT, 5));
    for (int32_t m : {m1, m2}) {
        EXPECT_EQ(w(m, 7), id(PCB_PAD_GROUP, 2)) << m;
        EXPECT_EQ(w(m, 8), g) << m;
        EXPECT_EQ(w(m, 13), 1000) << m;
    }
    EXPECT_EQ(w(m2, 26), 0);
    EXPECT_EQ(w(g, 28), m2 + 1);
    // The original is as it was.
    EXPECT_EQ(w(23, 7), id(PCB_PAD_GROUP, 1));
    EXPECT_EQ(w(23, 8), 21);
    EXPECT_EQ(w(21, 26), 23);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Comp, StepPlacesFurtherCopiesAtTheSameOffset) {
    // The first copy 500 above P1; one more, 500 higher; 31 asks first (NO, then 1).
    start(at(1000, 1000) + "type A1\ntype 1.0, 1.5\n" + at(1500, 1500) + "type 31\nkey N\ntype 1\ntype A2\n" + menu_pick(),
          215);
    pcmd_copy_component();
    EXPECT_EQ(w(30, 13), 1500);
    EXPECT_EQ(w(32, 13), 2000);
    EXPECT_EQ(ws_text_field(s_, 32, 6, 6), "A2");
    EXPECT_EQ(pcb_end_record(s_), 34);
    EXPECT_FALSE(pcb_editor().quit);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Comp, StepEndsAtTheFirstConflict) {
    // The first copy goes to (1500, 500); the next, 500 further right and down, at (2000, 0),
    // would leave the board's bottom: "No room.", the series ends, and the quit flag is cleared
    // for the next command.
    start(at(1000, 1000) + "type B1\ntype 1.5, 0.5\n" + at(1500, 1500) + "type 3\ntype B2\n" + menu_pick(), 215);
    pcmd_copy_component();
    EXPECT_EQ(w(30, 12), 1500);
    EXPECT_EQ(pcb_end_record(s_), 32);
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_FALSE(pcb_editor().quit);
}

TEST_F(Comp, PolarityOfTwoPadComponentsAndGroups) {
    Board b(4000, 3000);
    use(b.s);
    // P1 of 2 pads, P2 of 3 pads.
    const int32_t p1 = b.add({id(PCB_COMPONENT, 1), 0, 972, 972, 1428, 1028, 0, 0, 0, 28, 39, 2, 1000, 1000, 972, 972,
                              1428, 1028, 400, 0},
                             std::vector<int32_t>(8, 0));
    const int32_t p2 = b.add({id(PCB_COMPONENT, 2), 0, 972, 1972, 1228, 2028, 0, 0, 0, 28, 39, 3, 1000, 2000, 972, 1972,
                              1228, 2028, 100, 0},
                             std::vector<int32_t>(12, 0));
    start(at(1000, 1000) + at(1000, 2000) + at(1400, 1000) + menu_pick(), 211);
    pcmd_polarity();
    EXPECT_EQ(ws_peek(b.s, p1, 25), 0);      // picked twice: on, then off again
    EXPECT_EQ(ws_peek(b.s, p2, 25), 0);      // 3 pads: unchanged
    pcb_editor().work_store = nullptr;
}

TEST_F(Comp, PolarityOfAPadGroupAtItsFirstPad) {
    // J1 has 2 pads: picked at P3 (pad 2) nothing; at P2 (pad 1) its sign goes on.
    start(at(3050, 2000) + at(2950, 2000) + menu_pick(), 211);
    pcmd_polarity();
    EXPECT_EQ(w(21, 25), 0x20);
    EXPECT_EQ(w(23, 25), 0);
}

TEST_F(Comp, HoleSizeOfAComponent) {
    // P1: hole 39, land 56; typed 0.030 and 0.060 (no oval pads).
    start(at(1000, 1000) + "type 0.030\ntype 0.060\n" + menu_pick(), 214);
    pcmd_hole_size();
    EXPECT_TRUE(dialogue_has("Current Hole diameter : 0.039"));
    EXPECT_TRUE(dialogue_has("Current Land diameter : 0.056"));
    EXPECT_EQ(w(14, 10), 30);
    EXPECT_EQ(w(14, 9), 30);
}

TEST_F(Comp, HoleSizeOfAGroupGoesToEveryPadMember) {
    // J1's members with oval pads: the pad length is the member's word 27; word 26 is their
    // chain and stays.
    for (int32_t m : {23, 24}) {
        ws_seek(s_, m, 25);
        ws_put_word(s_, 0x10);
        ws_seek(s_, m, 27);
        ws_put_word(s_, 104);
    }
    start(at(3050, 2000) + "key ENTER\n" + at(3050, 2000) + "type 0.040\ntype 0.070\ntype 0.120\n" + menu_pick(), 214);
    pcmd_hole_size();
    EXPECT_TRUE(dialogue_has("Current Pad length : 0.104"));
    for (int32_t m : {23, 24}) {
        EXPECT_EQ(w(m, 10), 40) << m;
        EXPECT_EQ(w(m, 9), 35) << m;
        EXPECT_EQ(w(m, 27), 120) << m;
    }
    EXPECT_EQ(w(23, 26), 24);
    EXPECT_EQ(w(24, 26), 0);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Comp, HoleSizeRefusesAPadWithoutLand) {
    ws_seek(s_, 14, 9);
    ws_put_word(s_, -1);
    start(at(1000, 1000) + menu_pick(), 214);
    pcmd_hole_size();
    EXPECT_TRUE(dialogue_has("You missed"));
    EXPECT_EQ(w(14, 10), 39);
}

TEST_F(Comp, SpaceOutlineIsClippedToTheBoardAndWidenedToTheBody) {
    // From inside P1's body to beyond the board's right edge: the box is clipped to 4000 and
    // widened to the body, 972..4000 x 972..2990, which V1 and others lie in: "No room.". Then a
    // box inside the body: widened to the body box 972..1128 x 972..1328.
    start(at(1000, 1000) + at(1010, 1010) + at(4100, 2990) + at(1000, 1000) + at(1010, 1100) + at(1020, 1200) +
              menu_pick(),
          209);
    pcmd_space_outline();
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_EQ(w(14, 14), 972);
    EXPECT_EQ(w(14, 15), 972);
    EXPECT_EQ(w(14, 16), 1128);
    EXPECT_EQ(w(14, 17), 1328);
}

TEST_F(Comp, SwapRefusals) {
    // F1 to the other side: layer 7 is a voltage layer of allkinds. P1 is no flat pack.
    start(at(1000, 1000) + at(1975, 1815) + menu_pick(), 202);
    pcmd_swap_side();
    EXPECT_TRUE(dialogue_has("Only flatpacks and edge connectors may be swapped."));
    EXPECT_TRUE(dialogue_has("Sorry, that is a voltage layer."));
    EXPECT_EQ(w(27, 10), 4);
}

TEST_F(Comp, SwapOfAFlatPackWithoutTracks) {
    Board b(4000, 3000);
    use(b.s);
    // F1 and F2 (8 pads, 2 a row, body 400 x 400) at (1000, 1000) and (2000, 1000); F2 has a
    // track on pad 3 (at (2200, 975)).
    auto flat = [&](int32_t number, int32_t x) {
        return b.add({id(PCB_FLAT_PACK, number), 0, x - 200, 800, x + 200, 1200, 0, 0, 0, 50, 4, 8, x, 1000, 25, 70},
                     std::vector<int32_t>(32, 0));
    };
    const int32_t f1 = flat(1, 1000);
    const int32_t f2 = flat(2, 2000);
    const int32_t t = b.add({id(PCB_TRACK, 1), 0, 2200, 500, 2500, 975, f2, 0, id(PCB_FLAT_PACK, 2), 0, 0, 1, 3},
                            {2200, 975, 2500, 500});
    b.put(f2, 32 + 8, {t});
    ASSERT_EQ(board_faults(b.s), std::vector<std::string>{});
    start(at(975, 815) + at(1975, 815) + menu_pick(), 202);
    pcmd_swap_side();
    EXPECT_EQ(ws_peek(b.s, f1, 10), 5);
    EXPECT_EQ(ws_peek(b.s, f2, 10), 4);
    EXPECT_TRUE(dialogue_has("Only unconnected components may be swapped."));
    pcb_editor().work_store = nullptr;
}

TEST_F(Comp, HiddenPadsUnderComponents) {
    Board b(4000, 3000);
    use(b.s);
    // P1 a DIL of 8 pads (box 972..1328 x 972..1328, label U1); under it a single pad P2, a via
    // V1, and a pad-group member P4 (not reported); P3 a single pad outside.
    b.add({id(PCB_COMPONENT, 1), 0, 972, 972, 1328, 1328}, std::vector<int32_t>(32, 0), nullptr);
    ws_put_text(b.s, 12, 6, "U1", 6);
    b.put(12, 9, {28, 39, 8, 1000, 1000, 972, 972, 1328, 1328, 100, 300});
    b.add({id(PCB_COMPONENT, 2), 0, 1072, 1072, 1128, 1128, 0, 0, 0, 28, 39, 1, 1100, 1100}, std::vector<int32_t>(32, 0));
    b.add({id(PCB_VIA, 1), 0, 1172, 1172, 1228, 1228, 0, 0, 0, 0, 0, 1, 1200, 1200});
    b.add({id(PCB_COMPONENT, 3), 0, 2072, 2072, 2128, 2128, 0, 0, 0, 28, 39, 1, 2100, 2100}, std::vector<int32_t>(32, 0));
    b.add({id(PCB_COMPONENT, 4), 0, 1072, 1172, 1128, 1228, -1, 0, 0, 28, 39, 1, 1100, 1200});
    const std::vector<PcmdHiddenPad> hidden = pcmd_find_hidden_pads();
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_EQ(hidden[0].record, 14);
    EXPECT_EQ(hidden[0].cover, 12);
    EXPECT_EQ(hidden[1].record, 16);
    // The report in a file: "Report file = temp.rpt" answered YES.
    start("key N\nkey Y\n", 1008);
    menu_state().last_event = {PCB_VIEW_MENU, '1', 2800.0, 1115.0};
    pcmd_report_hidden_pads();
    const std::string report = testutil::read_file(screen_->dir.file("temp.rpt"));
    EXPECT_NE(report.find("Hidden Pads Under Components"), std::string::npos) << report;
    EXPECT_NE(report.find("P2 is under P1  <U1>\r\nV1 is under P1  <U1>\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("P4"), std::string::npos);
    // Without any: the message.
    b.put(14, 0, {PCB_ERASED_ID});
    b.put(16, 0, {PCB_ERASED_ID});
    start("key N\n", 1008);
    pcmd_report_hidden_pads();
    EXPECT_TRUE(dialogue_has("No pads or vias under components."));
    pcb_editor().work_store = nullptr;
}

}  // namespace
