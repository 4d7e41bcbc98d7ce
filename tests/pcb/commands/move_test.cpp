// COMPONENT Move: a component with the track on its pad and its label text, typed or dragged and
// turned; a pad group with its members; an edge connector with its double-sided partner; a
// refusal that leaves the element where it was. Every other word of the board stays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pmovecmd.h"

using namespace edtest;
using namespace cmdtest;

namespace {

using Words = std::map<std::pair<int32_t, int32_t>, int32_t>;

class Move : public AllkindsTest {
protected:
    void SetUp() override {
        AllkindsTest::SetUp();
        before_ = all();
    }
    Words all() const {
        Words w;
        for (int32_t r = 1; r <= ws_record_count(s_); ++r)
            for (int32_t k = 0; k < 32; ++k) w[{r, k}] = ws_peek(s_, r, k);
        return w;
    }
    // The words that changed, as (record, word) -> new value.
    Words changed() const {
        Words now = all(), out;
        for (const auto& [at, v] : now) {
            auto it = before_.find(at);
            if (it == before_.end() ? v != 0 : it->second != v) out[at] = v;
        }
        return out;
    }
    Words before_;
};

// allkinds.pcb: P1 R14 (4 pads at (1000, 1000), pitch 100, rows 300; box 972..1128 x
// 972..1328, space-test box 933..1167 x 933..1367) with its label text L1 R12 (box 1000..1350 x
// 850..967, origin (1000, 850)) and T1 R17 from its pad 1 (vertices at R18) to V1.
TEST_F(Move, TypedComponentWithItsTrackEndAndLabel) {
    start(at(1000, 1000) + "type 1.0, 0.5\n" + at(1500, 1500) + menu_pick(), 203);
    pcmd_move();
    const Words want = {
        // P1: the boxes, the origin.
        {{14, 3}, 472}, {{14, 5}, 828}, {{14, 13}, 500}, {{14, 15}, 433}, {{14, 17}, 867},
        // L1 moved by (0, -500).
        {{12, 3}, 350}, {{12, 5}, 467}, {{12, 13}, 350},
        // T1: its start vertex on pad 1's new place, its box from its vertices.
        {{17, 3}, 500}, {{18, 1}, 500},
    };
    EXPECT_EQ(changed(), want);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Move, DraggedComponentTurnedAQuarter) {
    // Digitising by default: the drag starts at the pick; the key '2' turns it; a pick at
    // (2000, 500) (on the grid) places it.
    start(at(1000, 1000) + over(2000, 500) + "key 2\n" + at(2000, 500) + menu_pick(), 203);
    pcb_editor().defaults.digitise_by_default = 1;
    pcmd_move();
    EXPECT_EQ(ws_peek(s_, 14, 25) & 3, 1);
    EXPECT_EQ(ws_peek(s_, 14, 12), 2000);
    EXPECT_EQ(ws_peek(s_, 14, 13), 500);
    // Pad 2 (100, 0) from the origin turns to (0, 100); pad 4 (0, 300) to (-300, 0).
    int32_t x = 0, y = 0;
    ASSERT_EQ(pcb_pad_position_at(s_, 14, PCB_COMPONENT, 2, &x, &y), 1);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 600);
    ASSERT_EQ(pcb_pad_position_at(s_, 14, PCB_COMPONENT, 4, &x, &y), 1);
    EXPECT_EQ(x, 1700);
    EXPECT_EQ(y, 500);
    // The box 972..1128 x 972..1328 is -28..128 x -28..328 from the origin; turned, x -328..28
    // and y -28..128.
    EXPECT_EQ(ws_peek(s_, 14, 2), 1672);
    EXPECT_EQ(ws_peek(s_, 14, 3), 472);
    EXPECT_EQ(ws_peek(s_, 14, 4), 2028);
    EXPECT_EQ(ws_peek(s_, 14, 5), 628);
    // T1's start follows pad 1, which stays at the origin.
    EXPECT_EQ(ws_peek(s_, 18, 0), 2000);
    EXPECT_EQ(ws_peek(s_, 18, 1), 500);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Move, ViaIsTestedAsANewPad) {
    // V1 R16 typed to (1050, 1150), between P1's pad rows (y 1000 and 1300): the via's box
    // 1022..1078 x 1122..1178 misses the bands 972..1038 and 1262..1328 that the land (28)
    // and tolerance (10) give, so no question is asked (the Q left in the script would answer
    // one and give the move up). T1's end at V1 follows.
    pcb_editor().defaults.space_tolerance = 10;
    start("type 1.05, 1.15\n" + at(1500, 1500) + "key Q\n", 203);
    pcmd_move_component(16, PCB_VIA);
    const Words want = {
        {{16, 2}, 1022}, {{16, 3}, 1122}, {{16, 4}, 1078}, {{16, 5}, 1178},
        {{16, 12}, 1050}, {{16, 13}, 1150},
        {{16, 14}, 1022}, {{16, 15}, 1122}, {{16, 16}, 1078}, {{16, 17}, 1178},
        // T1 from (1000, 1000) now to (1050, 1150): its end vertex and box.
        {{18, 2}, 1050}, {{18, 3}, 1150}, {{17, 4}, 1050}, {{17, 5}, 1150},
    };
    EXPECT_EQ(changed(), want);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Move, PadGroupByAMemberWithAllItsMembers) {
    // J1 R21 at (3000, 2000) with members P2 R23 (3000 - 50) and P3 R24; picked at P3.
    start(at(3050, 2000) + "type 3.0, 1.5\n" + at(1500, 1500) + menu_pick(), 203);
    pcmd_move();
    EXPECT_EQ(ws_peek(s_, 21, 13), 1500);
    EXPECT_EQ(ws_peek(s_, 21, 3), 1450);
    EXPECT_EQ(ws_peek(s_, 22, 1), 1450);   // the outline point
    for (int32_t m : {23, 24}) {
        EXPECT_EQ(ws_peek(s_, m, 13), 1500) << m;
        EXPECT_EQ(ws_peek(s_, m, 3), 1472) << m;
        EXPECT_EQ(ws_peek(s_, m, 15), 1472) << m;   // the member's clearance box went too
        EXPECT_EQ(ws_peek(s_, m, 17), 1528) << m;
    }
    EXPECT_EQ(ws_peek(s_, 23, 26), 24);   // the chain stays
    EXPECT_EQ(ws_peek(s_, 21, 28), 25);
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

TEST_F(Move, RefusedPlaceLeavesTheElement) {
    // P1 onto V1: "Accept space violation" answered Q.
    start(at(1000, 1000) + "type 1.5, 1.0\n" + at(1500, 1500) + "key Q\n", 203);
    pcmd_move();
    EXPECT_TRUE(pcb_editor().quit);
    EXPECT_EQ(changed(), Words{});
}

TEST_F(Move, EdgeConnectorWithItsPartner) {
    Board b(4000, 3000);
    use(b.s);
    const std::vector<int32_t> e = {0, 0, 970, 0, 1330, 275, 0, 0, 0, 100, 0, 4, 1000, 0, 931, 0, 1369, 314};
    for (int32_t side : {0, 1}) {
        std::vector<int32_t> words = e;
        words[0] = id(PCB_EDGE, side + 1);
        words[10] = side;
        b.add(words, std::vector<int32_t>(16, 0));
    }
    // Contact 1 of E1 lies at (1000, 245): picked there, moved along the edge to (2000, 0).
    start(at(1000, 240) + "type 2.0, 0.0\n" + at(1500, 1500) + menu_pick(), 203);
    pcmd_move();
    for (int32_t r : {12, 14}) {
        EXPECT_EQ(ws_peek(b.s, r, 12), 2000) << r;
        EXPECT_EQ(ws_peek(b.s, r, 2), 1970) << r;
        EXPECT_EQ(ws_peek(b.s, r, 14), 1931) << r;
    }
    pcb_editor().work_store = nullptr;
}

TEST_F(Move, AttachedLabelShiftsByTheMove) {
    start("", 203);
    pcmd_move_attached_label(14, 100, -50);
    const Words want = {{{12, 2}, 1100}, {{12, 3}, 800}, {{12, 4}, 1450}, {{12, 5}, 917}, {{12, 12}, 1100}, {{12, 13}, 800}};
    EXPECT_EQ(changed(), want);
    // An element whose label word names a text that does not name it back moves no text.
    ws_seek(s_, 16, 24);
    ws_put_word(s_, 12);
    before_ = all();
    pcmd_move_attached_label(16, 100, 0);
    EXPECT_EQ(changed(), Words{});
}

}  // namespace
