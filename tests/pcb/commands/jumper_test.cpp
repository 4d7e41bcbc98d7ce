// Jumper and Neck: a stretch of track between two picks put on another layer through two vias,
// or given another width. Each case: the picks and answers, then the words of the pieces, of the
// vias and of the tracks tied to them, worked out by hand, and the board's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reshape_util.h"

using namespace edtest;
using namespace cmdtest;
using namespace reshapetest;

namespace {

class Split : public Reshape {
protected:
    // The live element of an identity, 0 when there is none.
    int32_t find(int32_t identity) {
        for (int32_t r : pcb_element_starts(b_->s))
            if (w(r, 0) == identity) return r;
        return 0;
    }
    // The vias but V9.
    int vias() {
        int n = 0;
        for (int32_t r : pcb_element_starts(b_->s)) n += pcb_id_type(w(r, 0)) == PCB_VIA && w(r, 0) != id(PCB_VIA, 9);
        return n;
    }
    // The end words of a track: element (6/7), identity (8/9), index (12/13), slot (18/19).
    Points end_words(int32_t r, int end) { return {w(r, 6 + end), w(r, 8 + end), w(r, 12 + end), w(r, 18 + end)}; }

    // T1 (100, 1000)-(1000, 1000)-(2000, 1000), label A, from pad P1 at its start to pad P2 at
    // its end; T2 ends on T1's segment 2 at (1500, 1000), T3 on segment 1 at (300, 1000).
    int32_t t1 = 0, t2 = 0, t3 = 0, p1 = 0, p2 = 0;
    void three_ties() {
        fresh();
        p1 = pad(1, 100, 1000);
        p2 = pad(2, 2000, 1000);
        t1 = track(1, 0, {100, 1000, 1000, 1000, 2000, 1000}, "A");
        t2 = track(2, 0, {1500, 2000, 1500, 1000}, "A");
        t3 = track(3, 0, {300, 2000, 300, 1000}, "A");
        tie(t1, 0, p1, 1);
        tie(t1, 1, p2, 1);
        tie(t2, 1, t1, 2);
        tie(t3, 1, t1, 1);
    }
    // A via V9 at (1200, 1060), over the place of a second via at (1200, 1000).
    void obstacle() {
        b_->add({id(PCB_VIA, 9), 0, 1172, 1032, 1228, 1088, 0, 0, 0, 0, 0, 1, 1200, 1060, 1172, 1032, 1228, 1088});
    }
    void unchanged() {
        EXPECT_EQ(vertices(t1), (Points{100, 1000, -1000, 1000, -2000, 1000}));
        EXPECT_EQ(w(t1, 10), LAYER_C);
        EXPECT_EQ(end_words(t1, 1), (Points{p2, id(PCB_COMPONENT, 2), 1, 0}));
        EXPECT_EQ(w(p2, 32), t1);
        EXPECT_EQ(find(id(PCB_TRACK, 4)), 0);
        EXPECT_EQ(vias(), 0);
    }
};

TEST_F(Split, Jumper) {
    const std::vector<Case> cases = {
        {"the stretch goes to N through two vias; the ends tied beyond go with the last piece",
         [&] { three_ties(); }, [&] { return at(500, 1000) + at(1200, 1000) + "type \n"; }, "",
         [&] {
             const int32_t v1 = find(id(PCB_VIA, 1)), v2 = find(id(PCB_VIA, 2));
             const int32_t t4 = find(id(PCB_TRACK, 4)), t5 = find(id(PCB_TRACK, 5));
             ASSERT_TRUE(v1 && v2 && t4 && t5);
             EXPECT_EQ(w(v1, 12), 500);
             EXPECT_EQ(w(v2, 12), 1200);
             // T1 keeps its start and T3 (at 300, on its segment 1 now ending at the via).
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -500, 1000}));
             EXPECT_EQ(box(t1), (Points{100, 1000, 500, 1000}));
             EXPECT_EQ(end_words(t1, 0), (Points{p1, id(PCB_COMPONENT, 1), 1, 0}));
             EXPECT_EQ(end_words(t1, 1), (Points{v1, id(PCB_VIA, 1), 1, 0}));
             EXPECT_EQ(w(t1, 10), LAYER_C);
             EXPECT_EQ(end_words(t3, 1), (Points{t1, id(PCB_TRACK, 1), 1, 0}));
             // The stretch on N, via to via, of T1's width and net.
             EXPECT_EQ(vertices(t4), (Points{500, 1000, 1000, 1000, 1200, 1000}));
             EXPECT_EQ(w(t4, 10), LAYER_NC);
             EXPECT_EQ(w(t4, 17), 14);
             EXPECT_EQ(w(t4, 16), 7);
             EXPECT_EQ(label(t4), "A");
             EXPECT_EQ(end_words(t4, 0), (Points{v1, id(PCB_VIA, 1), 1, 1}));
             EXPECT_EQ(end_words(t4, 1), (Points{v2, id(PCB_VIA, 2), 1, 0}));
             // The rest on C, from the second via to P2, with T2 on its segment 1.
             EXPECT_EQ(vertices(t5), (Points{1200, 1000, -2000, 1000}));
             EXPECT_EQ(w(t5, 10), LAYER_C);
             EXPECT_EQ(label(t5), "A");
             EXPECT_EQ(end_words(t5, 0), (Points{v2, id(PCB_VIA, 2), 1, 1}));
             EXPECT_EQ(end_words(t5, 1), (Points{p2, id(PCB_COMPONENT, 2), 1, 0}));
             EXPECT_EQ(end_words(t2, 1), (Points{t5, id(PCB_TRACK, 5), 1, 0}));
             EXPECT_EQ(record_words(b_->s, v1, 28, 31), (std::vector<int32_t>{t1, t4, 0, 0}));
             EXPECT_EQ(record_words(b_->s, v2, 28, 31), (std::vector<int32_t>{t4, t5, 0, 0}));
             EXPECT_EQ(w(p2, 32), t5);
             EXPECT_EQ(w(p1, 32), t1);
         }},
        {"a track ending inside the stretch refuses",
         [&] { three_ties(); }, [&] { return at(200, 1000) + at(1200, 1000); }, "Tracks still attached.",
         [&] { unchanged(); }},
        {"a second pick on another track, then on the same one",
         [&] { three_ties(); }, [&] { return at(500, 1000) + at(1500, 1500) + at(1200, 1000) + "type 3\n"; },
         "Not the same track, try again.",
         [&] {
             const int32_t t4 = find(id(PCB_TRACK, 4));
             ASSERT_NE(t4, 0);
             EXPECT_EQ(w(t4, 10), 3);
             EXPECT_EQ(vias(), 2);
         }},
        {"a via off the board: refused, nothing changes",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 0, 2000, 0}, "A");
         },
         [&] { return at(500, 0) + at(1200, 0) + "type \n"; }, "No room for Via.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{100, 0, 2000, 0}));
             EXPECT_EQ(vias(), 0);
             EXPECT_EQ(find(id(PCB_TRACK, 2)), 0);
         }},
        {"the second via too close to another via, not accepted: the first goes again",
         [&] {
             three_ties();
             obstacle();
         },
         [&] { return at(500, 1000) + at(1200, 1000) + "type \n" + "key N\n"; }, "",
         [&] { unchanged(); }},
        // The question is the yes/no box "Accept space violation": its answer decides.
        {"accepted, the vias stand",
         [&] {
             three_ties();
             obstacle();
         },
         [&] { return at(500, 1000) + at(1200, 1000) + "type \n" + "key Y\n"; }, "",
         [&] {
             EXPECT_EQ(vias(), 2);
             EXPECT_EQ(w(find(id(PCB_TRACK, 4)), 10), LAYER_NC);
         }},
        {"a voltage layer, a letter that is no layer and the track's own layer are asked again",
         [&] {
             three_ties();
             VoltageLayerTable v{};
             pcb_read_voltage_table(b_->s, &v);
             v.flag[2] = 1;
             pcb_write_voltage_table(b_->s, &v);
         },
         [&] { return at(500, 1000) + at(1200, 1000) + "type 2\n" + "type X\n" + "type C\n" + "type \n"; },
         "Sorry, that is a voltage layer.",
         [&] {
             EXPECT_TRUE(dialogue_has("Illegal layer."));
             EXPECT_EQ(w(find(id(PCB_TRACK, 4)), 10), LAYER_NC);
         }},
        {"the offered layer N used as a voltage layer: an empty answer is refused, then 3",
         [&] {
             three_ties();
             VoltageLayerTable v{};
             pcb_read_voltage_table(b_->s, &v);
             v.flag[LAYER_NC] = 1;
             pcb_write_voltage_table(b_->s, &v);
         },
         [&] { return at(500, 1000) + at(1200, 1000) + "type \n" + "type 3\n"; }, "Sorry, that is a voltage layer.",
         [&] {
             const int32_t t4 = find(id(PCB_TRACK, 4));
             ASSERT_NE(t4, 0);
             EXPECT_EQ(w(t4, 10), 3);
             EXPECT_EQ(w(t1, 10), LAYER_C);
             EXPECT_EQ(vias(), 2);
         }},
        {"a pick at the end of the track",
         [&] { three_ties(); }, [&] { return at(100, 1000) + at(200, 1000); }, "Sorry, can't jumper at a track end.",
         [&] { unchanged(); }},
    };
    run_cases(cases, 312, pcmd_jumper, [&] { return b_->s; });
}

// Points 79 units apart are too close, 80 are not: picks on vertices (501, 1000) and
// (580, 1000) or (581, 1000).
TEST_F(Split, JumperNeedsPointsEightyApart) {
    for (int32_t far : {580, 581}) {
        SCOPED_TRACE(far);
        fresh();
        t1 = track(1, 0, {100, 1000, 501, 1000, far, 1000, 1000, 1000}, "A");
        start(at(501, 1000) + at(far, 1000) + "type \n" + menu_pick(), 312);
        pcb_editor_count_highest();
        pcmd_jumper();
        EXPECT_EQ(dialogue_has("Points too close, try again."), far == 580);
        EXPECT_EQ(vias(), far == 580 ? 0 : 2);
        EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
        EXPECT_EQ(tie_faults(), std::vector<std::string>{});
    }
}

TEST_F(Split, Neck) {
    const std::vector<Case> cases = {
        {"the stretch takes the new width; the pieces are tied end to track",
         [&] { three_ties(); }, [&] { return at(500, 1000) + at(1200, 1000) + "type 0.03\n"; }, "",
         [&] {
             const int32_t t4 = find(id(PCB_TRACK, 4)), t5 = find(id(PCB_TRACK, 5));
             ASSERT_TRUE(t4 && t5);
             // T1 ends at (500, 1000), where T4 starts: its vertex 1 is a junction for T3 and T4.
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -500, 1000}));
             EXPECT_EQ(w(t1, 17), 14);
             EXPECT_EQ(end_words(t1, 1), (Points{0, 0, 0, 0}));
             // 30 mils: q = 1, r = 15, code 256 + 15.
             EXPECT_EQ(vertices(t4), (Points{500, 1000, 1000, 1000, -1200, 1000}));
             EXPECT_EQ(w(t4, 17), 30);
             EXPECT_EQ(w(t4, 16), 271);
             EXPECT_EQ(w(t4, 10), LAYER_C);
             EXPECT_EQ(end_words(t4, 0), (Points{t1, id(PCB_TRACK, 1), 1, 0}));
             EXPECT_EQ(end_words(t4, 1), (Points{0, 0, 0, 0}));
             EXPECT_EQ(vertices(t5), (Points{1200, 1000, -2000, 1000}));
             EXPECT_EQ(w(t5, 17), 14);
             EXPECT_EQ(end_words(t5, 0), (Points{t4, id(PCB_TRACK, 4), 2, 0}));
             EXPECT_EQ(end_words(t5, 1), (Points{p2, id(PCB_COMPONENT, 2), 1, 0}));
             EXPECT_EQ(w(p2, 32), t5);
             EXPECT_EQ(end_words(t2, 1), (Points{t5, id(PCB_TRACK, 5), 1, 0}));
             EXPECT_EQ(end_words(t3, 1), (Points{t1, id(PCB_TRACK, 1), 1, 0}));
             EXPECT_EQ(vias(), 0);
         }},
        {"from the start vertex: two pieces, the first keeps the pad",
         [&] { three_ties(); }, [&] { return at(100, 1000) + at(200, 1000) + "type 0.02\n"; }, "",
         [&] {
             // T3 at (300, 1000) lies beyond the stretch: on the new piece's segment 1.
             const int32_t t4 = find(id(PCB_TRACK, 4));
             ASSERT_NE(t4, 0);
             EXPECT_EQ(find(id(PCB_TRACK, 5)), 0);
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -200, 1000}));
             EXPECT_EQ(w(t1, 17), 20);
             EXPECT_EQ(end_words(t1, 0), (Points{p1, id(PCB_COMPONENT, 1), 1, 0}));
             EXPECT_EQ(vertices(t4), (Points{200, 1000, -1000, 1000, -2000, 1000}));
             EXPECT_EQ(w(t4, 17), 14);
             EXPECT_EQ(end_words(t4, 0), (Points{t1, id(PCB_TRACK, 1), 1, 0}));
             EXPECT_EQ(end_words(t4, 1), (Points{p2, id(PCB_COMPONENT, 2), 1, 0}));
             EXPECT_EQ(end_words(t3, 1), (Points{t4, id(PCB_TRACK, 4), 1, 0}));
             EXPECT_EQ(end_words(t2, 1), (Points{t4, id(PCB_TRACK, 4), 2, 0}));
         }},
        {"the old width again, then beyond the limit, then nothing",
         [&] { three_ties(); },
         [&] { return at(500, 1000) + at(1200, 1000) + "type 0.014\n" + "type 0.251\n" + "type \n"; },
         "Not the same width as before, please.",
         [&] {
             EXPECT_TRUE(dialogue_has("Sorry, must be between"));
             unchanged();
         }},
        {"a track ending inside the stretch refuses",
         [&] { three_ties(); }, [&] { return at(1200, 1000) + at(1800, 1000); }, "Tracks still attached.",
         [&] { unchanged(); }},
    };
    run_cases(cases, 313, pcmd_neck, [&] { return b_->s; });
}

}  // namespace

namespace {

// A full store: the board is left as it was when the store takes the vias but not every piece.
// A via takes one record, a piece of one or two segments two (32 words and 9 reserved vertices).
// Jumper of T1 at (500, 1000) and (1200, 1000) stores two vias and two pieces, 6 records; Neck
// stores two pieces, 4 records. One record less refuses; exactly enough succeeds.
TEST_F(Split, AFullStoreLeavesTheBoardAsItWas) {
    const struct {
        const char* name;
        int code;
        void (*handler)();
        std::string answer;
        int32_t room;
        bool done;
    } cases[] = {
        {"jumper, one record short", 312, pcmd_jumper, "type \n", 5, false},
        {"jumper, room enough", 312, pcmd_jumper, "type \n", 6, true},
        {"neck, one record short", 313, pcmd_neck, "type 0.03\n", 3, false},
        {"neck, room enough", 313, pcmd_neck, "type 0.03\n", 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        three_ties();
        // A blocking area filling the store up to `room` records before its end.
        const int32_t records = WS_MAX_RECORD - pcb_end_record(b_->s) - c.room;
        std::vector<int32_t> outline(static_cast<size_t>((records - 1) * 32), 0);
        const std::vector<int32_t> square = {3000, 2000, 3100, 2000, 3100, 2100, 3000, 2100, 3000, 2000};
        std::copy(square.begin(), square.end(), outline.begin());
        ASSERT_NE(b_->add({id(PCB_PLANE, 9), 0, 3000, 2000, 3100, 2100, 0, 0, 0, 0, LAYER_C, 4, 0, 1}, outline), 0);
        ASSERT_EQ(WS_MAX_RECORD - pcb_end_record(b_->s), c.room);
        start(at(500, 1000) + at(1200, 1000) + c.answer + menu_pick(), c.code);
        pcb_editor_count_highest();
        c.handler();
        if (c.done) {
            EXPECT_EQ(vertices(t1), (Points{100, 1000, -500, 1000}));
            EXPECT_NE(find(id(PCB_TRACK, 5)), 0);
        } else {
            unchanged();
            EXPECT_EQ(vertices(t2), (Points{1500, 2000, 1500, 1000}));
            EXPECT_EQ(end_words(t2, 1), (Points{t1, id(PCB_TRACK, 1), 2, 0}));
            EXPECT_EQ(end_words(t3, 1), (Points{t1, id(PCB_TRACK, 1), 1, 0}));
            EXPECT_EQ(end_words(t1, 0), (Points{p1, id(PCB_COMPONENT, 1), 1, 0}));
            EXPECT_EQ(w(t1, 17), 14);
        }
        EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
        EXPECT_EQ(tie_faults(), std::vector<std::string>{});
    }
}

}  // namespace
