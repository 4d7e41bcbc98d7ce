// Reshaping tracks and planes: each command driven by picks, then the words of the edited
// element and of the tracks tied to it as worked out by hand, and the board's rules after
// every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command_util.h"
#include "reshape_util.h"
#include "pcb/commands/preshape.h"
#include "pcb/commands/ptrack.h"
#include "pcb/board/pads.h"
#include "pcb/editor/pdialog.h"
#include "pcb/editor/pstore.h"

using namespace edtest;
using namespace cmdtest;
using namespace reshapetest;

namespace {

// Each case rebuilds the board, runs move-point with two picks (the point to take, then where it
// goes) and any typed answers, then checks the message and the element's words. Where two elements
// meet at a pick, the one listed first on the board is the one taken.
TEST_F(Reshape, MovePoint) {
    // These ids are captured by reference in every lambda, so each set-up must reassign the ones
    // its checks read. Otherwise a check would read a record number from an earlier case's board.
    int32_t t1 = 0, t2 = 0, t3 = 0, p = 0, v = 0, g = 0;
    const std::vector<Case> cases = {
        {"an inner vertex moves; an end on its segment keeps its place along it",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {600, 500, 600, 1000}, "A");
             // T2's end 1 is tied to T1's segment 1, the piece from (100, 1000) to (1000, 1000)
             // that holds (600, 1000). The moved vertex closes that segment, so T2's end has to
             // slide onto the new line.
             tie(t2, 1, t1, 1);
         },
         [&] { return at(1000, 1000) + at(1200, 1200); }, "",
         [&] {
             // T2's end (600, 1000) goes to the nearest point of (100, 1000)-(1200, 1200): 0.44 of
             // it, (584, 1088).
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -1200, 1200, 1000, 2000}));
             // The box lists min x, min y, max x, max y. Max x grows to 1200 from the moved
             // vertex, while y still spans 1000..2000.
             EXPECT_EQ(box(t1), (Points{100, 1000, 1200, 2000}));
             EXPECT_EQ(vertices(t2), (Points{600, 500, 584, 1088}));
             EXPECT_EQ(box(t2), (Points{584, 500, 600, 1088}));
             // The end still names segment 1, which now runs to (1200, 1200).
             EXPECT_EQ(w(t2, 13), 1);
         }},
        {"an end leaves a junction for a free point: the stale mark goes",
         [&] {
             fresh();
             // T2 first, so that the pick on its end finds it before T1.
             t2 = track(2, 0, {600, 500, 600, 1000}, "A");
             t1 = track(1, 0, {100, 1000, 1000, 1000, 1000, 2000}, "A");
             tie(t2, 1, t1, 1);
         },
         [&] { return at(600, 1000) + at(2000, 500); }, "",
         [&] {
             // The end is dropped on a free point at (2000, 500). Its tie words and segment index
             // are cleared, not left naming T1.
             EXPECT_EQ(vertices(t2), (Points{600, 500, 2000, 500}));
             EXPECT_EQ(w(t2, 7), 0);
             EXPECT_EQ(w(t2, 9), 0);
             EXPECT_EQ(w(t2, 13), 0);
             EXPECT_EQ(w(t1, 34), 1000);   // no mark left on T1's vertex 1
         }},
        {"a pad whose copper is of another net asks; no keeps the track",
         [&] {
             fresh();
             p = pad(1, 2000, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t3 = track(3, 0, {2000, 1000, 2000, 1500}, "B");
             // T3 of net B already holds the pad, so the pad counts as net B when T1's end, of net
             // A, arrives on it.
             tie(t3, 0, p, 1);
         },
         [&] { return at(1500, 1000) + at(2000, 1000) + "key N\n"; }, "",
         [&] {
             // Answering N leaves T1's end in place and the pad's second connection word empty.
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000}));
             EXPECT_EQ(w(t1, 7), 0);
             EXPECT_EQ(w(p, 33), 0);
         }},
        {"yes ties the end to the pad in the next free word; the track keeps its net",
         [&] {
             fresh();
             p = pad(1, 2000, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t3 = track(3, 0, {2000, 1000, 2000, 1500}, "B");
             tie(t3, 0, p, 1);
         },
         [&] { return at(1500, 1000) + at(2000, 1000) + "key Y\n"; }, "",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 2000, 1000}));
             // The end moves to the pad centre and both sides of the tie are written. The track
             // names the pad's record and identity. The pad names T1 in word 33, since T3 holds
             // the first word, 32.
             EXPECT_EQ(w(t1, 7), p);
             EXPECT_EQ(w(t1, 9), id(PCB_COMPONENT, 1));
             EXPECT_EQ(w(t1, 13), 1);
             EXPECT_EQ(w(t1, 19), 1);
             EXPECT_EQ(w(p, 33), t1);
             // Accepting the violation rewrites neither label, so the two nets stay apart.
             EXPECT_EQ(label(t1), "A");
             EXPECT_EQ(label(t3), "B");
         }},
        {"a pad whose net is an alias of the track's takes the end without a question",
         [&] {
             fresh();
             p = pad(1, 2000, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "VCC");
             t3 = track(3, 0, {2000, 1000, 2000, 1500}, "+5V");
             tie(t3, 0, p, 1);
         },
         [&] { return at(1500, 1000) + at(2000, 1000); }, "",
         [&] {
             // VCC and +5V count as one net, so no question is asked and none is scripted.
             EXPECT_FALSE(dialogue_has("Accept netlist violation"));
             EXPECT_EQ(w(t1, 7), p);
             EXPECT_EQ(w(p, 33), t1);
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 2000, 1000}));
         }},
        {"onto a track of another net: refused",
         [&] {
             fresh();
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             t2 = track(2, 0, {2000, 500, 2000, 1500}, "B");
         },
         [&] { return at(1500, 1000) + at(2000, 1000); }, "Sorry, not the same track.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000}));
             EXPECT_EQ(w(t1, 7), 0);
             // T2's vertex 1 stays positive at 2000, so the refused move left no junction mark on
             // T2.
             EXPECT_EQ(w(t2, 34), 2000);
         }},
        {"a via moves with the ends on it",
         [&] {
             fresh();
             // The via record has one point, its centre (2000, 2000), and a box 28 out each way,
             // written in both box slots.
             v = b_->add({id(PCB_VIA, 1), 0, 1972, 1972, 2028, 2028, 0, 0, 0, 0, 0, 1, 2000, 2000, 1972, 1972, 2028, 2028});
             t1 = track(1, 0, {1000, 2000, 2000, 2000}, "A");
             tie(t1, 1, v, 1);
         },
         [&] { return at(2000, 2000) + at(2500, 2100); }, "",
         [&] {
             // The via's centre takes the drop point and its box shifts by (500, 100). The tied
             // end of T1 follows, and the via still names T1.
             EXPECT_EQ(w(v, 12), 2500);
             EXPECT_EQ(w(v, 13), 2100);
             EXPECT_EQ(box(v), (Points{2472, 2072, 2528, 2128}));
             EXPECT_EQ(vertices(t1), (Points{1000, 2000, 2500, 2100}));
             EXPECT_EQ(w(v, 28), t1);
         }},
        {"a vertex dropped off the board: refused, the track as it was",
         [&] {
             fresh();
             // The drop at (-400, 1000) lies off the board, so no vertex is written.
             t1 = track(1, 0, {100, 1000, 1000, 1000, 1000, 2000}, "A");
         },
         [&] { return at(1000, 1000) + at(-400, 1000); }, "No room.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 1000, 1000, 1000, 1000, 2000})); }},
        {"an end dropped off the board keeps its tie",
         [&] {
             fresh();
             p = pad(1, 500, 1000);
             t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
             tie(t1, 0, p, 1);
         },
         [&] { return at(500, 1000) + at(-400, 1000); }, "No room.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 1500, 1000}));
             // The refusal also keeps both sides of the tie: T1's start names the pad, and the
             // pad's first word names T1.
             EXPECT_EQ(w(t1, 6), p);
             EXPECT_EQ(w(p, 32), t1);
         }},
        {"an end of an N track dropped on an N plane while C is worked on ties to it",
         [&] {
             fresh();
             // A closed square on NC, five points with the last repeating the first; its left edge
             // is x 2000 from y 500 to 1500.
             g = plane(1, LAYER_NC, {2000, 500, 3000, 500, 3000, 1500, 2000, 1500, 2000, 500});
             t1 = track(1, LAYER_NC, {500, 1000, 1500, 1000}, "A");
         },
         [&] { return at(1500, 1000) + at(2000, 1000); }, "",
         [&] {
             // The left edge runs from vertex 3 (2000, 1500) to vertex 4 (2000, 500): segment 4.
             EXPECT_EQ(vertices(t1), (Points{500, 1000, 2000, 1000}));
             EXPECT_EQ(w(t1, 7), g);
             EXPECT_EQ(w(t1, 9), id(PCB_PLANE, 1));
             EXPECT_EQ(w(t1, 13), 4);
             // The unlabelled plane takes the label A of the track tied to it.
             EXPECT_EQ(label(g), "A");
         }},
    };
    // The board is passed as a lambda so that it is read after each case's set-up, not once before
    // the cases run.
    run_cases(cases, 303, pcmd_move_track_point, [&] { return b_->s; });
    (void)t3;
}

TEST_F(Reshape, MoveLine) {
    int32_t t1 = 0, t2 = 0;
    const std::vector<Case> cases = {
        {"a horizontal piece moves in y with the end on it",
         [&] {
             fresh();
             // Segment 2, from (100, 1000) to (1000, 1000), is the only horizontal middle piece.
             // Segments 1 and 3 are vertical; they keep their x while their shared ends follow.
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {500, 2500, 500, 1000}, "A");
             // T2's end (500, 1000) lies on segment 2.
             tie(t2, 1, t1, 2);
         },
         [&] { return at(700, 1000) + at(700, 1300); }, "",
         [&] {
             // Both vertices of segment 2 take y 1300, the picks' y difference of 300. Vertex 2
             // keeps T2's junction mark, and T2's end moves the same 300.
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1300, -1000, 1300, 1000, 2000}));
             EXPECT_EQ(vertices(t2), (Points{500, 2500, 500, 1300}));
             // The box is unchanged, since y 1300 stays within 100..2000.
             EXPECT_EQ(box(t1), (Points{100, 100, 1000, 2000}));
         }},
        {"the first segment is an end",
         [&] {
             fresh();
             // The pick (100, 500) lies on segment 1, which begins at the track's free start (100,
             // 100).
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
         },
         [&] { return at(100, 500) + at(300, 500); }, "Use move - point to move a track end.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1000, 1000, 2000})); }},
        {"a diagonal piece does not move",
         [&] {
             fresh();
             // Segment 2, from (100, 1000) to (1000, 1900), runs at 45 degrees; the pick (550,
             // 1450) is its midpoint.
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1900, 1000, 2500}, "A");
         },
         [&] { return at(550, 1450) + at(800, 1450); }, "Sorry, can only move 90-degree-tracks.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1900, 1000, 2500})); }},
        {"a piece moved off the board: refused",
         [&] {
             fresh();
             // The pick (1000, 1500) is on segment 3, a vertical middle piece. Moving it to x -400
             // puts it off the board.
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000, 2000, 2000}, "A");
         },
         [&] { return at(1000, 1500) + at(-400, 1500); }, "No room.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1000, 1000, 2000, 2000, 2000})); }},
    };
    run_cases(cases, 340, pcmd_move_track_line, [&] { return b_->s; });
}

TEST_F(Reshape, MakePoint) {
    int32_t t1 = 0, t2 = 0, t3 = 0, t9 = 0;
    const std::vector<Case> cases = {
        {"a vertex in the middle of a segment; the ends beyond it count on",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1100, 1000}, "A");
             t2 = track(2, 0, {900, 500, 900, 1000}, "A");
             t3 = track(3, 0, {1100, 2000, 1100, 1000}, "A");
             tie(t2, 1, t1, 1);
             // Both ties name segment 1: T2 at (900, 1000), and T3 at T1's last vertex (1100,
             // 1000).
             tie(t3, 1, t1, 1);
         },
         [&] { return at(500, 1000) + at(500, 1400); }, "",
         [&] {
             // T2 lay beyond the new vertex: on segment 2, (500, 1400)-(1100, 1000) now, whose
             // nearest point to (900, 1000) is 10/13 along it, (962, 1092).
             EXPECT_EQ(vertices(t1), (Points{100, 1000, 500, 1400, -1100, 1000}));
             // T1 now has three vertices and two segments.
             EXPECT_EQ(w(t1, 11), 2);
             EXPECT_EQ(box(t1), (Points{100, 1000, 1100, 1400}));
             EXPECT_EQ(w(t2, 13), 2);
             EXPECT_EQ(vertices(t2), (Points{900, 500, 962, 1092}));
             EXPECT_EQ(w(t3, 13), 2);
             // T3 sat on the end vertex, which keeps its place as vertex 2, so only its index
             // counts on.
             EXPECT_EQ(vertices(t3), (Points{1100, 2000, 1100, 1000}));
         }},
        {"a track whose reserved room is full refuses, the next element untouched",
         [&] {
             fresh();
             t1 = track(1, 0, stairs(100), "A", 16);
             // T9 follows T1, whose room is full; a write past T1's record would show up as a
             // changed T9.
             t9 = track(9, 0, {2000, 100, 2000, 900}, "B");
         },
         [&] { return at(150, 1000) + at(150, 900); }, "Too many bends.",
         [&] {
             EXPECT_EQ(vertices(t1), stairs(100));
             EXPECT_EQ(w(t9, 0), id(PCB_TRACK, 9));
             EXPECT_EQ(vertices(t9), (Points{2000, 100, 2000, 900}));
         }},
        {"a new vertex off the board: refused, the ends keep their index",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 1000, 1100, 1000}, "A");
             t2 = track(2, 0, {900, 500, 900, 1000}, "A");
             tie(t2, 1, t1, 1);
         },
         [&] { return at(500, 1000) + at(-400, 1000); }, "No room.",
         [&] {
             // The mark on vertex 1 (-1100) remains, and T2's tie keeps index 1.
             EXPECT_EQ(vertices(t1), (Points{100, 1000, -1100, 1000}));
             EXPECT_EQ(w(t2, 13), 1);
             EXPECT_EQ(vertices(t2), (Points{900, 500, 900, 1000}));
         }},
    };
    run_cases(cases, 339, pcmd_make_point, [&] { return b_->s; });
}

TEST_F(Reshape, Unbend) {
    int32_t t1 = 0, t2 = 0, t3 = 0;
    const std::vector<Case> cases = {
        {"the stretch between the picks becomes one segment; an end beyond keeps its place",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {1500, 1800, 1000, 1800}, "A");
             // T2's end (1000, 1800) lies on segment 3, beyond the second pick.
             tie(t2, 1, t1, 3);
         },
         [&] { return at(100, 500) + at(1000, 1500); }, "",
         [&] {
             // Vertices 1 and 2 give way to the two pick points, so there are still four. Segment
             // 3 is now (1000, 1500)-(1000, 2000) and still holds T2's end, hence the mark on
             // vertex 3.
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 500, 1000, 1500, -1000, 2000}));
             EXPECT_EQ(box(t1), (Points{100, 100, 1000, 2000}));
             EXPECT_EQ(w(t2, 13), 3);
             EXPECT_EQ(vertices(t2), (Points{1500, 1800, 1000, 1800}));
         }},
        {"a track ending inside the stretch refuses",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000}, "A");
             t2 = track(2, 0, {100, 1500, 100, 1000}, "A");
             // T2 ends at vertex 1 (100, 1000), inside the stretch between the picks that unbend
             // would remove.
             tie(t2, 1, t1, 1);
         },
         [&] { return at(100, 500) + at(1000, 1500); }, "Tracks still attached.",
         [&] { EXPECT_EQ(vertices(t1), (Points{100, 100, -100, 1000, 1000, 1000, 1000, 2000})); }},
        {"vertex picks remove the vertex between; the ends after it count one less",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000, 1000, 2000, 2000, 2000}, "A");
             t2 = track(2, 0, {1500, 2500, 1500, 2000}, "A");
             t3 = track(3, 0, {2000, 2500, 2000, 2000}, "A");
             tie(t2, 1, t1, 4);
             // Both ties name segment 4, from (1000, 2000) to (2000, 2000); T3 sits at its end
             // vertex.
             tie(t3, 1, t1, 4);
         },
         [&] { return at(100, 1000) + at(1000, 2000); }, "",
         [&] {
             // Vertex 2 (1000, 1000) goes; T2 on the last segment and T3 at the last vertex name
             // vertex 3 now.
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 2000, -2000, 2000}));
             // Five vertices become four, that is three segments.
             EXPECT_EQ(w(t1, 11), 3);
             EXPECT_EQ(w(t2, 13), 3);
             EXPECT_EQ(w(t3, 13), 3);
             EXPECT_EQ(vertices(t2), (Points{1500, 2500, 1500, 2000}));
         }},
        {"a track whose reserved room is full refuses, the next element untouched",
         [&] {
             fresh();
             t1 = track(1, 0, stairs(200), "A", 16);
             // T3 follows T1, so a write past T1's full room would show up in T3.
             t3 = track(3, 0, {3000, 100, 3000, 900}, "B");
         },
         // Inside segment 1 and inside segment 2: vertex 1 goes, two come, 17 in all.
         [&] { return at(200, 1000) + at(300, 1100); }, "Too many bends.",
         [&] {
             EXPECT_EQ(vertices(t1), stairs(200));
             EXPECT_EQ(w(t3, 0), id(PCB_TRACK, 3));
             EXPECT_EQ(vertices(t3), (Points{3000, 100, 3000, 900}));
         }},
        {"picks on two tracks",
         [&] {
             fresh();
             t1 = track(1, 0, {100, 100, 100, 1000, 1000, 1000}, "A");
             // Both tracks are of net A, so sharing a net does not make two tracks one.
             t3 = track(3, 0, {2000, 100, 2000, 1000, 3000, 1000}, "A");
         },
         [&] { return at(100, 500) + at(2500, 1000); }, "Sorry, not the same track.",
         [&] {
             EXPECT_EQ(vertices(t1), (Points{100, 100, 100, 1000, 1000, 1000}));
             EXPECT_EQ(vertices(t3), (Points{2000, 100, 2000, 1000, 3000, 1000}));
         }},
    };
    run_cases(cases, 314, pcmd_unbend, [&] { return b_->s; });
}

TEST_F(Reshape, SwapTrack) {
    int32_t t1 = 0, t2 = 0, p = 0, g = 0;
    // All cases share this set-up. T1 runs from pad P's centre to the plane's left edge, segment 4
    // from (1500, 1500) to (1500, 500). T2 ends on T1's segment 1 at (1000, 1000).
    auto build = [&] {
        fresh();
        p = pad(1, 500, 1000);
        g = plane(1, 0, {1500, 500, 2500, 500, 2500, 1500, 1500, 1500, 1500, 500});
        t1 = track(1, 0, {500, 1000, 1500, 1000}, "A");
        t2 = track(2, 0, {1000, 2000, 1000, 1000}, "A");
        tie(t1, 0, p, 1);
        tie(t1, 1, g, 4);
        tie(t2, 1, t1, 1);
    };
    const std::vector<Case> cases = {
        {"the track and the track tied to it go to N; ties to copper left behind go",
         build, [&] { return at(700, 1000) + "type N\n"; }, "",
         [&] {
             for (int32_t r : {t1, t2}) EXPECT_EQ(w(r, 10), LAYER_NC) << r;
             EXPECT_EQ(w(t1, 6), p);        // the through pad holds on every layer
             EXPECT_EQ(w(p, 32), t1);
             EXPECT_EQ(w(t1, 7), 0);        // the plane stays on C
             EXPECT_EQ(w(t1, 9), 0);
             EXPECT_EQ(w(t2, 7), t1);
             EXPECT_EQ(w(t1, 34), -1500);   // T2's junction
             EXPECT_EQ(label(t1), "A");
         }},
        {"to the layer it is on: nothing changes, the tie to the plane stays",
         build, [&] { return at(700, 1000) + "type C\n"; }, "",
         [&] {
             for (int32_t r : {t1, t2}) EXPECT_EQ(w(r, 10), LAYER_C) << r;
             EXPECT_EQ(w(t1, 7), g);
             EXPECT_EQ(w(t1, 9), id(PCB_PLANE, 1));
             EXPECT_EQ(w(t1, 13), 4);
         }},
        {"a letter that is no layer, then an empty answer",
         build, [&] { return at(700, 1000) + "type X\n" + "type \n"; }, "Illegal layer.",
         [&] { EXPECT_EQ(w(t1, 10), 0); }},
        {"a voltage layer",
         [&] {
             build();
             VoltageLayerTable v{};
             pcb_read_voltage_table(b_->s, &v);
             // The table is read first so that the board's other entries are written back as they
             // were; only layer 2 is set, at 5 V.
             v.flag[2] = 1;
             v.voltage[2] = 5;
             pcb_write_voltage_table(b_->s, &v);
         },
         [&] { return at(700, 1000) + "type 2\n" + "type \n"; }, "Sorry, that is a voltage layer.",
         [&] { EXPECT_EQ(w(t1, 10), 0); }},
    };
    run_cases(cases, 311, pcmd_swap_track_layer, [&] { return b_->s; });
}

class ReshapePlane : public Reshape {
protected:
    // Record numbers set by build(), so each case rebuilds before its checks read them.
    int32_t g1 = 0, g2 = 0, t1 = 0;
    // G1 (1000, 1000)-(2000, 2000) with the hole G2, T1 ending on G1's bottom edge.
    void build() {
        fresh();
        g1 = plane(1, 0, {1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000});
        g2 = plane(2, 0, {1200, 1200, 1400, 1200, 1400, 1400, 1200, 1200});
        // The hole is linked both ways: G1 names G2 as its hole, and G2 names G1.
        b_->put(g1, 26, {g2});
        b_->put(g2, 24, {g1});
        t1 = track(1, 0, {1500, 500, 1500, 1000}, "A");
        // T1's end (1500, 1000) lies on G1's segment 1, the bottom edge.
        tie(t1, 1, g1, 1);
    }
};

TEST_F(ReshapePlane, MoveEntireTakesTheHoles) {
    const std::vector<Case> cases = {
        {"moved by (300, 300)", [&] { build(); }, [&] { return at(2000, 1500) + at(2300, 1800); }, "",
         [&] {
             // Every vertex of G1 and of its hole G2 shifts by (300, 300), the picks' difference.
             // T1's tied end follows, and its free start stays.
             EXPECT_EQ(vertices(g1), (Points{1300, 1300, 2300, 1300, 2300, 2300, 1300, 2300, 1300, 1300}));
             EXPECT_EQ(box(g1), (Points{1300, 1300, 2300, 2300}));
             EXPECT_EQ(vertices(g2), (Points{1500, 1500, 1700, 1500, 1700, 1700, 1500, 1500}));
             EXPECT_EQ(box(g2), (Points{1500, 1500, 1700, 1700}));
             EXPECT_EQ(vertices(t1), (Points{1500, 500, 1800, 1300}));
             EXPECT_EQ(w(t1, 7), g1);
         }},
        {"off the board", [&] { build(); }, [&] { return at(2000, 1500) + at(2000, 2800); }, "No room.",
         [&] {
             // A shift of 1300 in y would take G1's top to 3300; after the refusal neither outline
             // has moved.
             EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000}));
             EXPECT_EQ(vertices(g2), (Points{1200, 1200, 1400, 1200, 1400, 1400, 1200, 1200}));
         }},
    };
    run_cases(cases, 411, pcmd_move_plane, [&] { return b_->s; });
}

TEST_F(ReshapePlane, PointLineAndMakePoint) {
    build();
    // MOVE-point: the first corner, which is also the last.
    start(at(1000, 1000) + at(900, 900) + menu_pick(), 403);
    pcmd_move_plane_point();
    EXPECT_EQ(vertices(g1), (Points{900, 900, 2000, 1000, 2000, 2000, 1000, 2000, 900, 900}));
    EXPECT_EQ(box(g1), (Points{900, 900, 2000, 2000}));
    // T1's end (1500, 1000) goes to the nearest point of (900, 900)-(2000, 1000): 67/122 along
    // it, (1504, 955).
    EXPECT_EQ(vertices(t1), (Points{1500, 500, 1504, 955}));
    EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
    EXPECT_EQ(tie_faults(), std::vector<std::string>{});

    // A corner off the board is refused.
    build();
    start(at(2000, 2000) + at(-400, 2000) + menu_pick(), 403);
    pcmd_move_plane_point();
    EXPECT_TRUE(dialogue_has("No room."));
    EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2000, 1000, 2000, 2000, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
    EXPECT_EQ(tie_faults(), std::vector<std::string>{});

    build();
    // -line: the right edge to x 2200; T1 is not on it.
    start(at(2000, 1500) + at(2200, 1500) + menu_pick(), 404);
    pcmd_move_plane_line();
    EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2200, 1000, 2200, 2000, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(vertices(t1), (Points{1500, 500, 1500, 1000}));
    // MAKE-point on the top edge at (1500, 2000), placed at (1500, 2300).
    start(at(1500, 2000) + at(1500, 2300) + menu_pick(), 415);
    pcmd_make_point();
    EXPECT_EQ(vertices(g1), (Points{1000, 1000, 2200, 1000, 2200, 2000, 1500, 2300, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(box(g1), (Points{1000, 1000, 2200, 2300}));
    // T1 lies on segment 1, before the new vertex, so its index stays 1.
    EXPECT_EQ(w(t1, 13), 1);
    EXPECT_EQ(board_faults(b_->s), std::vector<std::string>{});
    EXPECT_EQ(tie_faults(), std::vector<std::string>{});
}

TEST_F(ReshapePlane, SwapLayerUntiesTracksLeftBehind) {
    const std::vector<Case> cases = {
        {"to N with its hole", [&] { build(); }, [&] { return at(2000, 1500) + "type N\n"; }, "",
         [&] {
             // G1 and its hole G2 go to NC together. T1 stays on layer 0, so it loses its tie
             // words and segment index.
             EXPECT_EQ(w(g1, 10), LAYER_NC);
             EXPECT_EQ(w(g2, 10), LAYER_NC);
             EXPECT_EQ(w(t1, 7), 0);
             EXPECT_EQ(w(t1, 9), 0);
             EXPECT_EQ(w(t1, 13), 0);
         }},
        {"a voltage layer", [&] {
             build();
             VoltageLayerTable v{};
             pcb_read_voltage_table(b_->s, &v);
             // Only layer 4's flag is set; the flag alone is enough to refuse the swap.
             v.flag[4] = 1;
             pcb_write_voltage_table(b_->s, &v);
         },
         [&] { return at(2000, 1500) + "type 4\n" + "type \n"; }, "Sorry, can't swap to a voltage layer",
         [&] {
             // After the refusal the empty answer ends the command. G1 stays on layer 0 and T1
             // keeps its tie to it.
             EXPECT_EQ(w(g1, 10), 0);
             EXPECT_EQ(w(t1, 7), g1);
         }},
    };
    run_cases(cases, 406, pcmd_swap_plane_layer, [&] { return b_->s; });
}

}  // namespace
