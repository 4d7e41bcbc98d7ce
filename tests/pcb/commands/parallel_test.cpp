// Parallel: a new track from a first to an end contact, run beside a picked track. Each case:
// the picks and answers, then the words of the new track and of the copper tied to it, worked
// out by hand, and the board's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reshape_util.h"

using namespace edtest;
using namespace cmdtest;
using namespace reshapetest;

namespace {

class Parallel : public Reshape {
protected:
    int32_t find(int32_t identity) {
        for (int32_t r : pcb_element_starts(b_->s))
            if (w(r, 0) == identity) return r;
        return 0;
    }
    Points end_words(int32_t r, int end) { return {w(r, 6 + end), w(r, 8 + end), w(r, 12 + end), w(r, 18 + end)}; }
    // A fresh board worked on layer C with tracks 14 mils wide and a tolerance of 10: the least
    // distance beside a route of 14 mils is (14 + 14 + 1) / 2 + 10 = 24.
    void board() {
        fresh();
        EditorState& e = pcb_editor();
        e.work_layer = LAYER_C;
        e.defaults.track_width = 14;
        e.defaults.space_tolerance = 10;
    }
    int32_t t1 = 0, t2 = 0, t3 = 0, p1 = 0, p2 = 0;
};

TEST_F(Parallel, Table) {
    const std::vector<Case> cases = {
        {"pad to pad beside an L at 100 mils: the corner meets, the label is asked",
         [&] {
             board();
             t1 = track(1, 0, {500, 1000, 1500, 1000, 1500, 2000}, "A");
             p1 = pad(1, 300, 1100);
             p2 = pad(2, 1400, 2200);
             ws_put_text(b_->s, p1, 6, "P1", 6);
         },
         // The offset of the route to the left (the side of P1): (500, 1100), the corner
         // (1400, 1100), (1400, 2000); the points running straight on are dropped.
         [&] { return at(300, 1100) + at(1400, 2200) + at(1000, 1000) + "type 0.1\n" + "type b\n"; },
         "Track start: P1, pad 1",
         [&] {
             t2 = find(id(PCB_TRACK, 2));
             ASSERT_NE(t2, 0);
             EXPECT_EQ(vertices(t2), (Points{300, 1100, 1400, 1100, 1400, 2200}));
             EXPECT_EQ(box(t2), (Points{300, 1100, 1400, 2200}));
             EXPECT_EQ(w(t2, 10), LAYER_C);
             EXPECT_EQ(w(t2, 17), 14);
             EXPECT_EQ(w(t2, 16), 7);
             EXPECT_EQ(label(t2), "B");
             EXPECT_EQ(end_words(t2, 0), (Points{p1, id(PCB_COMPONENT, 1), 1, 0}));
             EXPECT_EQ(end_words(t2, 1), (Points{p2, id(PCB_COMPONENT, 2), 1, 0}));
             EXPECT_EQ(w(p1, 32), t2);
             EXPECT_EQ(w(p2, 32), t2);
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000, 1500, 2000}));
         }},
        {"a distance below the least takes the least; the route runs the other way; the end on a track",
         [&] {
             board();
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t2 = track(2, 0, {300, 1024, 300, 1500}, "A");
             p1 = pad(1, 1600, 1024);
         },
         // 10 mils asked, 24 taken: (1500, 1024) and (500, 1024), joined from P1 to T2's start.
         [&] { return at(1600, 1024) + at(300, 1024) + at(1000, 1000) + "type 0.01\n"; }, "",
         [&] {
             t3 = find(id(PCB_TRACK, 3));
             ASSERT_NE(t3, 0);
             EXPECT_EQ(vertices(t3), (Points{1600, 1024, 300, 1024}));
             EXPECT_EQ(label(t3), "A");
             EXPECT_EQ(end_words(t3, 0), (Points{p1, id(PCB_COMPONENT, 1), 1, 0}));
             EXPECT_EQ(end_words(t3, 1), (Points{t2, id(PCB_TRACK, 2), 0, 0}));
             EXPECT_EQ(vertices(t2), (Points{-300, 1024, 300, 1500}));
             EXPECT_EQ(w(p1, 32), t3);
         }},
        {"0 gives the least, on the right when the contacts lie there",
         [&] {
             board();
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             p1 = pad(1, 300, 900);
             p2 = pad(2, 1700, 976);
         },
         // Below the route: (500, 976), (1500, 976); P1 joins the start.
         [&] { return at(300, 900) + at(1700, 976) + at(1000, 1000) + "type 0\n" + "type \n"; }, "",
         [&] {
             t2 = find(id(PCB_TRACK, 2));
             ASSERT_NE(t2, 0);
             EXPECT_EQ(vertices(t2), (Points{300, 900, 500, 976, 1700, 976}));
             EXPECT_EQ(label(t2).substr(0, 1), "#");
         }},
        {"nearly parallel segments: the corner is the offset vertex, and flat, it goes",
         [&] {
             board();
             // A turn of under half a degree at (1500, 1000).
             t1 = track(1, 0, {500, 1000, 1500, 1000, 2500, 1008}, "A");
             p1 = pad(1, 300, 1100);
             p2 = pad(2, 2700, 1108);
         },
         // Offsets (500, 1100), (1500, 1100) (the vertex moved 100 along the mean normal:
         // 1500 - 0.4, 1000 + 100.0), (2499, 1108); every inner point runs (nearly) straight on.
         [&] { return at(300, 1100) + at(2700, 1108) + at(1000, 1000) + "type 0.1\n" + "type c\n"; }, "",
         [&] {
             t2 = find(id(PCB_TRACK, 2));
             ASSERT_NE(t2, 0);
             EXPECT_EQ(vertices(t2), (Points{300, 1100, 2700, 1108}));
         }},
        {"a turn sharper than 90 degrees is cut off by the two offset vertices",
         [&] {
             board();
             // Right along y = 1000, then back up-left to (500, 2000): the turn at (1500, 1000)
             // is 135 degrees.
             t1 = track(1, 0, {500, 1000, 1500, 1000, 500, 2000}, "A");
             p1 = pad(1, 300, 900);
             p2 = pad(2, 400, 1800);
         },
         // On the right of the route (below, then right of the diagonal): (500, 900); at the
         // corner (1500, 900) and (1500 + 100 / sqrt 2, 1000 + 100 / sqrt 2) = (1571, 1071);
         // the end (571, 2071). P2 at (400, 1800) lies left of the diagonal's offset end.
         [&] { return at(300, 900) + at(400, 1800) + at(1000, 1000) + "type 0.1\n" + "type \n"; }, "",
         [&] {
             t2 = find(id(PCB_TRACK, 2));
             ASSERT_NE(t2, 0);
             EXPECT_EQ(vertices(t2), (Points{300, 900, 1500, 900, 1571, 1071, 571, 2071, 400, 1800}));
         }},
        {"nearly parallel at a full inch: the offset vertex, kept by the contacts' bends, not the intersection",
         [&] {
             board();
             // A turn of 4.57 degrees at (1500, 1000): direction (1000, 80) after it.
             t1 = track(1, 0, {500, 1000, 1500, 1000, 2500, 1080}, "A");
             p1 = pad(1, 100, 2030);
             p2 = pad(2, 2620, 2093);
         },
         // Offsets by 1000 to the left: (500, 2000); at the corner the mean normal
         // (-0.0399, 0.9992) gives (1460.10, 1999.20), where the intersection would be
         // (1460.06, 2000.00); the end (2500 - 79.7, 1080 + 996.8) = (2420, 2077). The corner check
         // drops (500, 2000) (a bend of 4.2 degrees from P1) and (2420, 2077) (0.1 degrees), and
         // keeps the corner, bent by 5.9 degrees between P1 and P2.
         [&] { return at(100, 2030) + at(2620, 2093) + at(1000, 1000) + "type 1\n" + "type c\n"; }, "",
         [&] {
             t2 = find(id(PCB_TRACK, 2));
             ASSERT_NE(t2, 0);
             EXPECT_EQ(vertices(t2), (Points{100, 2030, 1460, 1999, 2620, 2093}));
         }},
        {"a turn sharper than 90 degrees, offset on its inside, meets at the intersection; from a via",
         [&] {
             board();
             // The route of the case above, the new track on its left: inside the 135-degree turn.
             t1 = track(1, 0, {500, 1000, 1500, 1000, 500, 2000}, "A");
             p1 = b_->add({id(PCB_VIA, 1), 0, 272, 1072, 328, 1128, 0, 0, 0, 0, 0, 1, 300, 1100, 272, 1072, 328, 1128});
             p2 = pad(2, 300, 2058);
         },
         // Offsets by 100: y = 1100 and x + y = 2500 - 141.42 meet at (1258.58, 1100); the end
         // (500 - 70.71, 2000 - 70.71) = (429, 1929), in line with P2 at (300, 2058) and dropped,
         // as is (500, 1100) in line with the via. Moving the vertex along each normal instead,
         // (1500, 1100) then (1429, 929), would cross the route at (1458, 1000).
         [&] { return at(300, 1100) + at(300, 2058) + at(1000, 1000) + "type 0.1\n" + "type c\n"; },
         "Track starts at VIA",
         [&] {
             t2 = find(id(PCB_TRACK, 2));
             ASSERT_NE(t2, 0);
             EXPECT_EQ(vertices(t2), (Points{300, 1100, 1259, 1100, 300, 2058}));
             EXPECT_EQ(w(t2, 6), p1);
             EXPECT_EQ(w(t2, 8), id(PCB_VIA, 1));
             EXPECT_EQ(w(t2, 7), p2);
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000, 500, 2000}));
         }},
        {"a route of 100 segments gives a track of 102: refused",
         [&] {
             board();
             // A staircase of 101 vertices, steps of 20 right then up, from (100, 1000) to (1100, 2000).
             Points v;
             for (int32_t i = 0; i <= 100; ++i) {
                 v.push_back(100 + 20 * ((i + 1) / 2));
                 v.push_back(1000 + 20 * (i / 2));
             }
             t1 = track(1, 0, v, "A");
             p1 = pad(1, 100, 700);
             p2 = pad(2, 1400, 2000);
         },
         // Offset by 24 to the right (below the first step) every corner turns by 90 degrees and
         // stays: 101 points, and the two contacts bent off them, 102 segments.
         [&] { return at(100, 700) + at(1400, 2000) + at(110, 1000) + "type 0\n"; }, "Too many bends in Track.",
         [&] {
             EXPECT_EQ(find(id(PCB_TRACK, 2)), 0);
             EXPECT_EQ(w(p1, 32), 0);
             EXPECT_EQ(w(p2, 32), 0);
         }},
        {"contacts of different nets are refused",
         [&] {
             board();
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t2 = track(2, 0, {300, 1100, 300, 1500}, "A");
             t3 = track(3, 0, {1700, 1100, 1700, 1500}, "B");
         },
         [&] { return at(300, 1500) + at(1700, 1500); }, "Sorry, different connection labels (A and B)",
         [&] {
             EXPECT_TRUE(dialogue_has("Attached to old track A"));
             EXPECT_EQ(find(id(PCB_TRACK, 4)), 0);
             EXPECT_EQ(vertices(t2), (Points{300, 1100, 300, 1500}));
             EXPECT_EQ(vertices(t3), (Points{1700, 1100, 1700, 1500}));
         }},
        {"a miss, then an empty distance starts again",
         [&] {
             board();
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             p1 = pad(1, 300, 1100);
             p2 = pad(2, 1700, 1100);
         },
         [&] { return at(2000, 2500) + at(300, 1100) + at(1700, 1100) + at(1000, 1000) + "type \n"; },
         "You missed",
         [&] {
             EXPECT_EQ(find(id(PCB_TRACK, 2)), 0);
             EXPECT_EQ(w(p1, 32), 0);
         }},
    };
    run_cases(cases, 333, pcmd_parallel_track, [&] { return b_->s; });
}

}  // namespace
