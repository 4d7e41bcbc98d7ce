// Cleanup: the tie-up of free ends, the repair pass in its two forms, square-up, renumbering and
// the pad ties to ground planes, each on a small board built here and checked with the board
// invariants.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/board/pads.h"
#include "pcb/commands/pcleanup.h"
#include "pcb/editor/pdialog.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class Cleanup : public CommandTest {
protected:
    void fresh() {
        b_ = std::make_unique<Board>(4000, 3000);
        use(b_->s);
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        b_.reset();
        CommandTest::TearDown();
    }
    int32_t w(int32_t r, int32_t k) const { return ws_peek(b_->s, r, k); }
    // A one-pad component at (x, y), land radius 28, with its 32 connection words.
    int32_t pad(int32_t number, int32_t x, int32_t y) {
        return b_->add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y},
                       std::vector<int32_t>(32, 0));
    }
    // A free copper track of the given vertices (x, y pairs), width 14.
    int32_t track(int32_t number, int32_t layer, const std::vector<int32_t>& xy) {
        int32_t box[4] = {99999, 99999, 0, 0};
        for (size_t i = 0; i < xy.size(); i += 2) {
            box[0] = std::min(box[0], std::abs(xy[i]));
            box[1] = std::min(box[1], xy[i + 1]);
            box[2] = std::max(box[2], std::abs(xy[i]));
            box[3] = std::max(box[3], xy[i + 1]);
        }
        const int32_t segments = static_cast<int32_t>(xy.size() / 2) - 1;
        return b_->add({id(PCB_TRACK, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 0, layer, segments, 0, 0, 0,
                        0, 7, 14},
                       xy);
    }
    // A square ground plane on a layer.
    int32_t plane(int32_t number, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return b_->add({id(PCB_PLANE, number), 0, x1, y1, x2, y2, 0, 0, 0, 0, layer, 4},
                       {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1});
    }
    // Ties an end of a track to an element (words 6/7, 8/9, 12/13, 18/19).
    void tie(int32_t t, int end, int32_t element, int32_t index, int32_t slot) {
        b_->put(t, 6 + end, {element});
        b_->put(t, 8 + end, {w(element, 0)});
        b_->put(t, 12 + end, {index});
        b_->put(t, 18 + end, {slot});
    }
    std::vector<std::string> no_faults() const { return {}; }
    std::unique_ptr<Board> b_;
};

// ---- Tie-up ---------------------------------------------------------------------------------------

TEST_F(Cleanup, TieUpTable) {
    // P1 at (1000, 1000), land radius 28; F1 a flat pack on side N (pads 40 x 40: reach 20);
    // V1 a via whose four words are internal ties (full); Ta on layer 0 from (2000, 2000) to
    // (3000, 2000). The tested track Tb runs from (500, 500) to the point given, its end free.
    enum Target { NONE, PAD, FLAT, VIA, TRACK };
    struct Case {
        const char* what;
        int32_t layer, x, y;
        PchkTie result;
        Target target;
        int32_t index;            // pad or vertex index the end takes
        int32_t moved_x, moved_y; // the end vertex afterwards
    } table[] = {
        {"inside the land", 0, 1020, 1000, PCHK_TIE_DONE, PAD, 1, 1000, 1000},
        {"on the land's edge", 0, 1028, 1000, PCHK_TIE_DONE, PAD, 1, 1000, 1000},
        {"beyond the land (no half width added)", 0, 1029, 1000, PCHK_TIE_NOTHING, NONE, 0, 1029, 1000},
        {"a through-hole pad from side N", 7, 1000, 1010, PCHK_TIE_DONE, PAD, 1, 1000, 1000},
        {"flat-pack pad from its own side", 7, 3000, 500, PCHK_TIE_DONE, FLAT, 1, 0, 0},
        {"flat-pack pad from the other side", 0, 3000, 500, PCHK_TIE_NOTHING, NONE, 0, 3000, 500},
        {"a full via", 0, 1500, 1000, PCHK_TIE_FULL, NONE, 0, 1500, 1000},
        {"the middle of a track", 0, 2500, 2005, PCHK_TIE_DONE, TRACK, 1, 2500, 2000},
        {"a track's first vertex", 0, 2000, 2000, PCHK_TIE_DONE, TRACK, 0, 2000, 2000},
        {"a track on another layer", 7, 2500, 2000, PCHK_TIE_NOTHING, NONE, 0, 2500, 2000},
    };
    for (const Case& k : table) {
        SCOPED_TRACE(k.what);
        fresh();
        start("", 323);
        const int32_t p1 = pad(1, 1000, 1000);
        // Side N (word 10 = 3), pads 40 x 40.
        const int32_t f1 = b_->add({id(PCB_FLAT_PACK, 1), 0, 2850, 350, 3150, 650, 0, 0, 0, 100, 3, 2, 3000, 500, 40, 40},
                                   std::vector<int32_t>(8, 0));
        const int32_t v1 = b_->add({id(PCB_VIA, 1), 0, 1472, 972, 1528, 1028, 0, 0, 0, 0, 0, 1, 1500, 1000, 1472, 972,
                                    1528, 1028, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -11, -11, -11, -11});
        const int32_t ta = track(1, 0, {2000, 2000, 3000, 2000});
        const int32_t tb = track(2, k.layer, {500, 500, k.x, k.y});
        int32_t fx = 0, fy = 0;
        ASSERT_EQ(pcb_pad_position_at(b_->s, f1, PCB_FLAT_PACK, 1, &fx, &fy), 1);
        const bool aim_flat = k.x == 3000 && k.y == 500;
        if (aim_flat) {
            // The flat pack's pad 1 lies where its own geometry puts it: aim the end 5 mils off it.
            b_->put(tb, 34, {fx + 5, fy});
        }
        ASSERT_EQ(board_faults(b_->s), no_faults());

        EXPECT_EQ(pchk_tie_floating_ends(tb, 1), k.result);
        const int32_t expected[] = {0, p1, f1, v1, ta};
        const int32_t on = k.target == NONE ? 0 : expected[k.target];
        EXPECT_EQ(w(tb, 7), on);
        EXPECT_EQ(w(tb, 9), on ? w(on, 0) : 0);
        EXPECT_EQ(w(tb, 13), k.index);
        if (aim_flat) {
            EXPECT_EQ(w(tb, 34), k.target == FLAT ? fx : fx + 5);
            EXPECT_EQ(w(tb, 35), fy);
        } else {
            EXPECT_EQ(std::abs(w(tb, 34)), k.moved_x);
            EXPECT_EQ(w(tb, 35), k.moved_y);
        }
        if (k.target == PAD) { EXPECT_EQ(w(p1, 32), tb); }
        if (k.target == FLAT) { EXPECT_EQ(w(f1, 32), tb); }
        if (k.target == TRACK) { EXPECT_LT(w(ta, 32 + 2 * k.index), 0) << "junction mark"; }
        if (k.result == PCHK_TIE_FULL) { EXPECT_TRUE(dialogue_has("No more connections possible. V1,1")); }
        // The start lies on nothing: it stays free.
        EXPECT_EQ(pchk_tie_floating_ends(tb, 0), PCHK_TIE_NOTHING);
        EXPECT_EQ(w(tb, 6), 0);
        EXPECT_EQ(board_faults(b_->s), no_faults());
    }
}

TEST_F(Cleanup, TieUpTakesNoHoleAndNoTrackTiedToIt) {
    fresh();
    start("", 323);
    // G1 on layer 0 with the hole G2; Tb ends in the hole; Ta's start is tied to Tb's end point.
    const int32_t g1 = plane(1, 0, 0, 0, 2000, 2000);
    const int32_t g2 = plane(2, 0, 900, 900, 1100, 1100);
    b_->put(g1, 26, {g2});
    b_->put(g2, 24, {g1, w(g1, 0)});
    const int32_t tb = track(1, 0, {3000, 2500, 900, 1000});
    EXPECT_EQ(pchk_tie_floating_ends(tb, 1), PCHK_TIE_NOTHING);
    const int32_t tc = track(2, 0, {3000, 2500, 3000, 2800});
    const int32_t td = track(3, 0, {3000, 2800, 3500, 2800});
    tie(td, 0, tc, 1, 0);
    // Tc's end lies on Td's start, but Td is tied to Tc: not taken.
    EXPECT_EQ(pchk_tie_floating_ends(tc, 1), PCHK_TIE_NOTHING);
    EXPECT_EQ(board_faults(b_->s), no_faults());
}

// ---- The repair pass --------------------------------------------------------------------------

TEST_F(Cleanup, RepairPassTable) {
    struct Case {
        const char* what;
        PchkForm form;
    };
    // Every case builds: P1 at (1000, 1000) and P2 at (2000, 1000); T1 from P1 to P2, tied both
    // ways; then breaks one thing.
    enum Fault {
        ZERO_TRACK,        // a zero-length one-segment track tied to P1: erased, P1's word freed
        STALE_PAD_WORD,    // P2's second word names T2, which does not end on P2: cleared
        UNCONNECTED_END,   // T2's start names P1 with a negative identity: cleared
        STALE_IDENTITY,    // T2's start names P1 with P2's identity: freed (quick form)
        WRONG_SLOT,        // T1's end names slot 3 of P2, which does not hold it: tied again (full)
        OFF_SEGMENT,       // T3's end names T1's segment but lies 100 mils off: freed (full)
        ZERO_SEGMENT,      // T3's end names a zero-length segment of T4, off it: freed (full)
    };
    struct Row {
        const char* what;
        Fault fault;
        PchkForm form;
    } table[] = {
        {"zero-length track", ZERO_TRACK, PCHK_QUICK},     {"stale pad word", STALE_PAD_WORD, PCHK_QUICK},
        {"unconnected end", UNCONNECTED_END, PCHK_QUICK}, {"stale identity", STALE_IDENTITY, PCHK_QUICK},
        {"wrong slot", WRONG_SLOT, PCHK_FULL},             {"end off its segment", OFF_SEGMENT, PCHK_FULL},
        {"zero-length segment", ZERO_SEGMENT, PCHK_FULL},
    };
    for (const Row& k : table) {
        SCOPED_TRACE(k.what);
        fresh();
        start("", 323);
        const int32_t p1 = pad(1, 1000, 1000), p2 = pad(2, 2000, 1000);
        const int32_t t1 = track(1, 0, {1000, 1000, 2000, 1000});
        tie(t1, 0, p1, 1, 0);
        tie(t1, 1, p2, 1, 0);
        b_->put(p1, 32, {t1});
        b_->put(p2, 32, {t1});
        int32_t removed_expected = 0;
        int32_t t = 0;
        switch (k.fault) {
        case ZERO_TRACK:
            t = track(2, 0, {1000, 1000, 1000, 1000});
            tie(t, 0, p1, 1, 1);
            b_->put(p1, 33, {t});
            removed_expected = 1;
            break;
        case STALE_PAD_WORD:
            t = track(2, 0, {2000, 1500, 2500, 1500});
            b_->put(p2, 33, {t});
            break;
        case UNCONNECTED_END:
            t = track(2, 0, {1000, 1000, 1000, 1500});
            b_->put(t, 6, {p1, 0, -w(p1, 0)});
            break;
        case STALE_IDENTITY:
            t = track(2, 0, {1000, 1000, 1000, 1500});
            b_->put(t, 6, {p1, 0, w(p2, 0)});
            break;
        case WRONG_SLOT:
            b_->put(t1, 19, {3});
            b_->put(p2, 32, {0});
            break;
        case OFF_SEGMENT:
            t = track(2, 0, {1500, 1500, 1500, 1100});
            tie(t, 1, t1, 1, 0);
            break;
        case ZERO_SEGMENT: {
            const int32_t t4 = track(4, 0, {3000, 2000, 3000, 2000, 3500, 2000});
            t = track(2, 0, {3100, 2500, 3100, 2100});
            tie(t, 1, t4, 1, 0);
            break;
        }
        }
        EXPECT_EQ(pchk_check_consistency(k.form), removed_expected);
        switch (k.fault) {
        case ZERO_TRACK:
            EXPECT_EQ(w(t, 0), PCB_ERASED_ID);
            EXPECT_EQ(w(p1, 33), 0);
            EXPECT_EQ(w(p1, 32), t1);
            break;
        case STALE_PAD_WORD:
            EXPECT_EQ(w(p2, 33), 0);
            EXPECT_EQ(w(p2, 32), t1);
            break;
        case UNCONNECTED_END:
        case STALE_IDENTITY:
            EXPECT_EQ(record_words(b_->s, t, 6, 9), (std::vector<int32_t>{0, 0, 0, 0}));
            break;
        case WRONG_SLOT:
            EXPECT_EQ(w(t1, 7), p2);
            EXPECT_EQ(w(t1, 19), 0);
            EXPECT_EQ(w(p2, 32), t1);
            break;
        case OFF_SEGMENT:
        case ZERO_SEGMENT:
            EXPECT_EQ(w(t, 7), 0);
            EXPECT_EQ(w(t, 9), 0);
            break;
        }
        // T1 itself is sound and stays tied at both ends.
        EXPECT_EQ(record_words(b_->s, t1, 6, 9), (std::vector<int32_t>{p1, p2, w(p1, 0), w(p2, 0)}));
        EXPECT_EQ(board_faults(b_->s), no_faults());
    }
}

TEST_F(Cleanup, FullFormKeepsSoundEndsAndPlaneTies) {
    fresh();
    start("", 323);
    // T2's end lies on T1's segment 1, 10 mils off (T1 is 14 wide): sound. P1 inside G1 is tied
    // to it; P2 outside names G1 too: that word goes.
    const int32_t t1 = track(1, 0, {1000, 1000, 2000, 1000});
    const int32_t t2 = track(2, 0, {1500, 1500, 1500, 1010});
    tie(t2, 1, t1, 1, 0);
    b_->put(t1, 34, {-2000});
    const int32_t g1 = plane(1, 1, 0, 2000, 1000, 2900);
    const int32_t p1 = pad(1, 500, 2500), p2 = pad(2, 2500, 2500);
    b_->put(p1, 32, {g1});
    b_->put(p1, 25, {128});
    b_->put(p2, 32, {g1});
    b_->put(p2, 25, {128});
    EXPECT_EQ(pchk_check_consistency(PCHK_FULL), 0);
    EXPECT_EQ(record_words(b_->s, t2, 7, 7), (std::vector<int32_t>{t1}));
    EXPECT_EQ(w(t2, 13), 1);
    EXPECT_EQ(w(p1, 32), g1);
    EXPECT_EQ(w(p1, 25), 128);
    EXPECT_EQ(w(p2, 32), 0);
    EXPECT_EQ(w(p2, 25), 0);
    EXPECT_EQ(board_faults(b_->s), no_faults());
}

TEST_F(Cleanup, SquareUpPutsJunctionsOnTheirSegment) {
    fresh();
    start("", 323);
    // T1 from (1000, 1000) to (2000, 1200); T2 ends at (1500, 1110), tied to segment 1. The foot
    // of the perpendicular: t = (500 x 1000 + 110 x 200) / (1000^2 + 200^2) = 522000 / 1040000
    // = 0.50192; the point (1501.92, 1100.38) rounds to (1502, 1100).
    const int32_t t1 = track(1, 0, {1000, 1000, 2000, 1200});
    const int32_t t2 = track(2, 0, {1500, 1500, 1500, 1110});
    tie(t2, 1, t1, 1, 0);
    b_->put(t1, 34, {-2000});
    EXPECT_EQ(pchk_square_up(t2), 1);
    EXPECT_EQ(record_words(b_->s, t2, 34, 35), (std::vector<int32_t>{1502, 1100}));
    EXPECT_EQ(pchk_square_up(t2), 0);
    // A zero-length segment is left alone (and divides nothing).
    const int32_t t3 = track(3, 0, {3000, 2000, 3000, 2000, 3500, 2000});
    const int32_t t4 = track(4, 0, {3100, 2500, 3100, 2100});
    tie(t4, 1, t3, 1, 0);
    EXPECT_EQ(pchk_square_up(t4), 0);
    EXPECT_EQ(record_words(b_->s, t4, 34, 35), (std::vector<int32_t>{3100, 2100}));
}

TEST_F(Cleanup, RenumberingKeepsEveryReference) {
    fresh();
    start("", 323);
    const int32_t p9 = pad(9, 1000, 1000);
    const int32_t t7 = track(7, 0, {1000, 1000, 1500, 1000});
    const int32_t p4 = pad(4, 2000, 1000);
    const int32_t t3 = track(3, 0, {1500, 1000, 2000, 1000});
    const int32_t g5 = plane(5, 1, 0, 2000, 1000, 2900);
    const int32_t g6 = plane(6, 1, 100, 2100, 200, 2200);
    b_->put(g5, 26, {g6});
    b_->put(g6, 24, {g5, w(g5, 0)});
    tie(t7, 0, p9, 1, 0);
    b_->put(p9, 32, {t7});
    tie(t3, 0, t7, 1, 0);
    tie(t3, 1, p4, 1, 0);
    b_->put(p4, 32, {t3});
    b_->put(t7, 34, {-1500});
    ASSERT_EQ(board_faults(b_->s), no_faults());
    pchk_renumber();
    EXPECT_EQ(w(p9, 0), id(PCB_COMPONENT, 1));
    EXPECT_EQ(w(p4, 0), id(PCB_COMPONENT, 2));
    EXPECT_EQ(w(t7, 0), id(PCB_TRACK, 1));
    EXPECT_EQ(w(t3, 0), id(PCB_TRACK, 2));
    EXPECT_EQ(w(g5, 0), id(PCB_PLANE, 1));
    EXPECT_EQ(w(g6, 0), id(PCB_PLANE, 2));
    EXPECT_EQ(record_words(b_->s, t3, 8, 9), (std::vector<int32_t>{id(PCB_TRACK, 1), id(PCB_COMPONENT, 2)}));
    EXPECT_EQ(w(t7, 8), id(PCB_COMPONENT, 1));
    EXPECT_EQ(w(g6, 25), id(PCB_PLANE, 1));
    EXPECT_EQ(pcb_editor().highest[PCB_TRACK], 2);
    EXPECT_EQ(pcb_editor().highest[PCB_COMPONENT], 2);
    EXPECT_EQ(board_faults(b_->s), no_faults());
}

// ---- Pads and ground planes -----------------------------------------------------------------------

TEST_F(Cleanup, ConnectOneTiesAndUnties) {
    fresh();
    start("", 418);
    const int32_t g1 = plane(1, 1, 0, 0, 2000, 2000);
    const int32_t p1 = pad(1, 500, 500), p2 = pad(2, 2500, 500);
    EXPECT_EQ(pchk_connect_pad_to_plane(p1, 1, g1, true, false, true), PCHK_PLANE_CONNECTED);
    EXPECT_TRUE(dialogue_has("Pad connected to ground plane"));
    EXPECT_EQ(w(p1, 32), g1);
    EXPECT_EQ(w(p1, 25), 128);
    EXPECT_EQ(pchk_connect_pad_to_plane(p1, 1, g1, true, false, true), PCHK_PLANE_DISCONNECTED);
    EXPECT_TRUE(dialogue_has("Pad disconnected from ground plane"));
    EXPECT_EQ(w(p1, 32), 0);
    EXPECT_EQ(w(p1, 25), 0);
    EXPECT_EQ(pchk_connect_pad_to_plane(p2, 1, g1, true, false, true), PCHK_PLANE_NOT_INSIDE);
    EXPECT_TRUE(dialogue_has("Pad not inside that ground plane"));
    // A label clash: copper labelled CLK on the pad, the plane is GND.
    ws_put_text(b_->s, g1, 20, "GND", 8);
    const int32_t t1 = track(1, 1, {500, 500, 500, 900});
    ws_put_text(b_->s, t1, 20, "CLK", 8);
    tie(t1, 0, p1, 1, 0);
    b_->put(p1, 32, {t1});
    EXPECT_EQ(pchk_connect_pad_to_plane(p1, 1, g1, true, false, true), PCHK_PLANE_CLASH);
    EXPECT_TRUE(dialogue_has("Can't connect. Label clash: Pad = CLK, Plane = GND"));
    // "0V" and GND are one net.
    ws_put_text(b_->s, t1, 20, "0V", 8);
    EXPECT_EQ(pchk_connect_pad_to_plane(p1, 1, g1, true, false, true), PCHK_PLANE_CONNECTED);
    EXPECT_EQ(w(p1, 33), g1);
    EXPECT_EQ(board_faults(b_->s), no_faults());
}

TEST_F(Cleanup, ConnectAllSkipsHolesOtherNetsAndBigElements) {
    fresh();
    start("", 419);
    // G1 (GND) on layer 1 with the hole G2 around (1500, 1500); the blocking area G3.
    const int32_t g1 = plane(1, 1, 0, 0, 2000, 2000);
    ws_put_text(b_->s, g1, 20, "GND", 8);
    const int32_t g2 = plane(2, 1, 1400, 1400, 1600, 1600);
    b_->put(g1, 26, {g2});
    b_->put(g2, 24, {g1, w(g1, 0)});
    const int32_t g3 = plane(3, 0, 2500, 0, 3500, 1000);
    b_->put(g3, 13, {1});
    const int32_t inside = pad(1, 500, 500), in_hole = pad(2, 1500, 1500), outside = pad(3, 2500, 2500);
    const int32_t other_net = pad(4, 1000, 300), blocked = pad(5, 3000, 500);
    const int32_t t1 = track(1, 0, {1000, 300, 1000, 100});
    ws_put_text(b_->s, t1, 20, "CLK", 8);
    tie(t1, 0, other_net, 1, 0);
    b_->put(other_net, 32, {t1});
    const int32_t via = b_->add({id(PCB_VIA, 1), 0, 672, 1472, 728, 1528, 0, 0, 0, 0, 0, 1, 700, 1500, 672, 1472, 728, 1528});
    EXPECT_EQ(pchk_connect_all_planes(), 2);
    EXPECT_EQ(w(inside, 32), g1);
    EXPECT_EQ(w(via, 28), g1);
    for (int32_t r : {in_hole, outside, blocked}) EXPECT_EQ(w(r, 32), 0) << r;
    EXPECT_EQ(w(other_net, 33), 0);
    // Run again: nothing new.
    EXPECT_EQ(pchk_connect_all_planes(), 0);
    EXPECT_EQ(board_faults(b_->s), no_faults());
}

TEST_F(Cleanup, CommandAllTracksRenumbersTiesAndSquaresUp) {
    fresh();
    // P1 numbered 7; T5 ends 10 mils inside P1's land, free.
    const int32_t p1 = pad(7, 1000, 1000);
    const int32_t t5 = track(5, 0, {1500, 1500, 1010, 1000});
    start("key Y\nkey Y\n", 323);
    pchk_cleanup();
    EXPECT_EQ(w(p1, 0), id(PCB_COMPONENT, 1));
    EXPECT_EQ(w(t5, 0), id(PCB_TRACK, 1));
    EXPECT_EQ(record_words(b_->s, t5, 7, 9), (std::vector<int32_t>{p1, 0, id(PCB_COMPONENT, 1)}));
    EXPECT_EQ(record_words(b_->s, t5, 34, 35), (std::vector<int32_t>{1000, 1000}));
    EXPECT_TRUE(dialogue_has("Trying to tie up floating ends"));
    EXPECT_TRUE(dialogue_has("(OK)"));
    EXPECT_EQ(board_faults(b_->s), no_faults());
}

}  // namespace
