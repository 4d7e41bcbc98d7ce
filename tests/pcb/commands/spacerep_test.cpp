// The space violation report: the point and reach rules, boards built by hand with the lines
// they must give (worked out from the clearance geometry with the space tolerance 14), and
// the command as a script drives it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/gk.h"
#include "graphics/tw.h"
#include "pcb/commands/pspacerep.h"
#include "tests/pcb/commands/command_util.h"

namespace {

using cmdtest::CommandTest;
using edtest::Board;
using edtest::id;

// ---- The point test and the reaches ---------------------------------------------------------

TEST(SpacePointTest, DistanceToTheFootWithinTheWidenedSpan) {
    // Each case gives a point p, a segment from a to b and a reach; near is 1 when the point
    // counts as closer than the reach. The pairs show two things: the test is strict, so a
    // distance equal to the reach is not near, and the foot may lie past either end by up to the
    // reach.
    struct Case {
        const char* what;
        NumPoint p, a, b;
        double reach;
        int near;
    };
    const Case cases[] = {
        {"above a horizontal segment, 27 < 28", {50, 27}, {0, 0}, {100, 0}, 28, 1},
        {"28 is not closer than 28", {50, 28}, {0, 0}, {100, 0}, 28, 0},
        {"beyond the end, foot x 120 within 100 + 28", {120, 10}, {0, 0}, {100, 0}, 28, 1},
        {"beyond the end, foot x 130 outside 128", {130, 10}, {0, 0}, {100, 0}, 28, 0},
        {"nearly vertical (dx 3): foot (1.5, 50), 18.5 < 20", {20, 50}, {0, 0}, {3, 100}, 20, 1},
        {"nearly vertical: 18.5 is not closer than 18", {20, 50}, {0, 0}, {3, 100}, 18, 0},
        {"a point-like segment is its end vertex (3, 1): 19 < 20", {3, 20}, {0, 0}, {3, 1}, 20, 1},
        {"a point-like segment: 19 is not closer than 19", {3, 20}, {0, 0}, {3, 1}, 19, 0},
        {"diagonal: foot (50, 50), 70.71 < 71", {0, 100}, {0, 0}, {100, 100}, 71, 1},
        {"diagonal: 70.71 is not closer than 70", {0, 100}, {0, 0}, {100, 100}, 70, 0},
    };
    // The streamed text names the failing case. The loop goes on after a failure, so one run shows
    // every case that fails.
    for (const Case& c : cases) EXPECT_EQ(pchk_point_near_segment(c.p, c.a, c.b, c.reach), c.near) << c.what;
}

// The band reach is how far from a track's centre line other copper counts. The pad reach is how
// far from a round land's centre a track counts.
TEST(SpacePointTest, Reaches) {
    // t / 2 - 1 + trunc((t + w) / 2 + 1 + b).
    EXPECT_EQ(pchk_band_reach(14, 14, 7), 28);     // 6 + trunc(22)
    EXPECT_EQ(pchk_band_reach(14, 14, 0), 21);     // 6 + trunc(15), the board outline
    EXPECT_EQ(pchk_band_reach(14, 0, 7), 21);      // a plane tested: 6 + trunc(15)
    // With t = 15, t / 2 - 1 still gives 6, so the half of t is an integer division. The sum (15 +
    // 14) / 2 + 1 + 7 = 22.5 is cut to 22.
    EXPECT_EQ(pchk_band_reach(15, 14, 7), 28);     // 6 + trunc(22.5)
    // Half units add up here: (14 + 15) / 2 + 1 + 7.5 = 23 exactly, one more than the first line.
    EXPECT_EQ(pchk_band_reach(14, 15, 7.5), 29);   // 6 + trunc(23)
    // r + t / 2 - 1.
    EXPECT_EQ(pchk_pad_reach(14, 28), 34);
    // The integer half of t makes 28 + 15 / 2 - 1 = 28 + 7 - 1 = 34, the same as for t = 14.
    EXPECT_EQ(pchk_pad_reach(15, 28), 34);
    // A half-unit radius is kept: 19.5 + 7 - 1 = 25.5.
    EXPECT_EQ(pchk_pad_reach(14, 19.5), 25.5);
}

// ---- Boards built by hand ---------------------------------------------------------------------

// Elements of a hand-built board.
struct Maker {
    // Every helper adds its record through this board and returns the new record's number.
    Board& b;

    // The track's box is taken from the absolute x values, but the vertex words keep each x with
    // its sign.
    int32_t track(int number, std::vector<PcbPoint> pts, const char* label = "A", int layer = 0, int width = 14) {
        // The box starts inverted, so the first vertex sets it. This assumes coordinates between 0
        // and 99999.
        int32_t x1 = 99999, y1 = 99999, x2 = 0, y2 = 0;
        std::vector<int32_t> cont;
        for (const PcbPoint& p : pts) {
            const int32_t x = std::abs(p.x);
            x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
            cont.push_back(p.x);
            cont.push_back(p.y);
        }
        // The record words, in order, are: id, box at words 2 to 5, layer at word 10, last vertex
        // index at word 11, then the width code and the width. Words 6, 8 and 12 stay zero until
        // tie_start fills them.
        const int32_t r = b.add({id(PCB_TRACK, number), 0, x1, y1, x2, y2, 0, 0, 0, 0, layer,
                                 int32_t(pts.size()) - 1, 0, 0, 0, 0, pcb_width_code(width), width},
                                cont);
        // The label is written only when it is non-empty. An empty label leaves the track without
        // a net, and such tracks are reported with "()".
        if (label[0]) ws_put_text(b.s, r, 20, label, 8);
        return r;
    }
    // A rectangle outline (closed), last vertex index 4.
    int32_t plane(int number, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* label = "GND", int blocking = 0) {
        // Word 13 holds the blocking flag. The contour repeats its first vertex, so the four
        // segments are numbered 1 to 4: bottom, right, top, then left.
        const int32_t r = b.add({id(PCB_PLANE, number), 0, x1, y1, x2, y2, 0, 0, 0, 0, 0, 4, 0, blocking},
                                {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1});
        if (label[0]) ws_put_text(b.s, r, 20, label, 8);
        return r;
    }
    int32_t via(int number, int32_t x, int32_t y) {
        // The box reaches 28 to each side of the centre, and the centre is at words 12 and 13.
        // With width 14 this gives the via reach 28 + 7 - 1 = 34.
        return b.add({id(PCB_VIA, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 0, 0, 1, x, y, x - 28, y - 28, x + 28,
                      y + 28});
    }
    // A one-pad component of land radius 30 at (x, y) with the flags of word 25 and the oval
    // length of word 26.
    int32_t pad(int number, int32_t x, int32_t y, int32_t flags = 0, int32_t oval = 0) {
        // Word 9 holds the land radius 30 and word 11 the pad count 1. The 32 zero words give room
        // for the flags and oval length written at 25 and 26.
        const int32_t r = b.add({id(PCB_COMPONENT, number), 0, x - 60, y - 60, x + 60, y + 60, 0, 0, 0, 30, 20, 1, x, y,
                                 x - 60, y - 60, x + 60, y + 60},
                                std::vector<int32_t>(32, 0));
        b.put(r, 25, {flags, oval});
        return r;
    }
    // A four-pad component of two rows (pitch 100, rows 300 apart), land 30, pad 1 at (x, y).
    int32_t dil4(int number, int32_t x, int32_t y) {
        // Pads sit at x and x + 100, and at y and y + 300. The pitch and row spacing are at words
        // 18 and 19. The first box is the pad centres widened by the land 30, and the second box
        // is wider by 60.
        return b.add({id(PCB_COMPONENT, number), 0, x - 30, y - 30, x + 130, y + 330, 0, 0, 0, 30, 20, 4, x, y, x - 60,
                      y - 60, x + 160, y + 360, 100, 300},
                     std::vector<int32_t>(16, 0));
    }
    // Box elements: a text (copper: kind 0), an edge connector, a flat pack of 3 pads.
    int32_t text(int number, const int32_t box[4], int kind) {
        // The kind at word 18 picks the layer: 0 is copper, which is reported, and 1 is silk,
        // which is not.
        return b.add({id(PCB_TEXT, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 4, 0, 50, 0, 0, 0, 0, 0, 0, kind},
                     {}, "TEXT");
    }
    int32_t edge(int number, const int32_t box[4]) {
        return b.add({id(PCB_EDGE, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 100, 0, 2, box[0], box[1]},
                     std::vector<int32_t>(8, 0));
    }
    int32_t flat_pack(int number, const int32_t box[4], int side, const char* package) {
        // The side at word 10 matters: side 0 is reported against a track on layer 0, and side 1
        // is not. The package name is written after the record.
        const int32_t r = b.add({id(PCB_FLAT_PACK, number), 0, box[0], box[1], box[2], box[3], 0, 0, 0, 50, side, 3,
                                 box[0], box[1], 20, 30},
                                std::vector<int32_t>(12, 0));
        ws_put_text(b.s, r, 20, package, 8);
        return r;
    }
    // Ties the start of the track at record to pad or vertex `index` of the element at `on`.
    void tie_start(int32_t record, int32_t on, int32_t index) {
        // The tie stores the element's record in word 6 and its id in word 8. Writing a negated id
        // into word 8 instead, as the floating-end case does, leaves the end unconnected.
        b.put(record, 6, {on});
        b.put(record, 8, {ws_peek(b.s, on, 0)});
        b.put(record, 12, {index});
    }
    // The board outline as the first counted polyline of the header.
    void outline(const std::vector<int32_t>& pairs) {
        // The point count comes first, then the pairs, then three zero words. All of it is written
        // from word 0 of record 3.
        std::vector<int32_t> words{int32_t(pairs.size() / 2)};
        words.insert(words.end(), pairs.begin(), pairs.end());
        words.insert(words.end(), {0, 0, 0});
        b.put(3, 0, words);
    }
};

// The check's lines are collected through out.write, and each line begins with "\n". A single of 0
// tests the whole board; otherwise only that record is tested, against every other.
std::vector<std::string> run_check(WordStore* s, int32_t single = 0) {
    std::vector<std::string> lines;
    PchkSpaceOutput out;
    out.write = [&](const char* text) { lines.push_back(text); };
    pchk_check_spacing(s, single, out);
    return lines;
}

using Lines = std::vector<std::string>;

// There is no shared board; each PairGeometry case builds its own.
class SpaceBoards : public edtest::EditorTest {};

// One empty board of 4000 x 3000 as the editor's store.
class SpaceBoard : public edtest::EditorTest {
protected:
    void SetUp() override {
        edtest::EditorTest::SetUp();
        edtest::use_board(b);
    }
    void TearDown() override {
        // The editor's store pointer is cleared before b is destroyed with the fixture.
        pcb_editor().work_store = nullptr;
        edtest::EditorTest::TearDown();
    }
    Board b{4000, 3000};
    Maker m{b};
};

// The box edges lie 20 from the track's centre line, inside the band reach 28.
const int32_t kNearBox[4] = {1000, 480, 1200, 520};   // 20 above and below the track y = 500

TEST_F(SpaceBoards, PairGeometry) {
    struct Case {
        const char* what;
        std::function<void(Maker&)> build;
        Lines want;
    };
    // T1 of most cases: a track of width 14 along y = 500 from x 100 to 1100, net A.
    auto t1 = [](Maker& m) { return m.track(1, {{100, 500}, {1100, 500}}); };
    const Case cases[] = {
        {"parallel tracks 27 apart: the later one's ends within 6 + trunc(14 + 1 + 7) = 28",
         [&](Maker& m) { t1(m), m.track(2, {{300, 527}, {900, 527}}, "B"); },
         {"\nT1,1C  (A) too close to  T2,1 (B)"}},
        {"parallel tracks 28 apart: not closer than 28", [&](Maker& m) { t1(m), m.track(2, {{300, 528}, {900, 528}}, "B"); }, {}},
        {"parallel tracks 29 apart", [&](Maker& m) { t1(m), m.track(2, {{300, 529}, {900, 529}}, "B"); }, {}},
        {"crossing tracks of two nets: the zone's sides cross the band's",
         [&](Maker& m) { t1(m), m.track(2, {{600, 200}, {600, 800}}, "B"); },
         {"\nT1,1C  (A) too close to  T2,1 (B)"}},
        {"crossing tracks of one supply spelt two ways",
         [&](Maker& m) {
             // VCC and +5V are taken as one supply, so the crossing is not a violation.
             m.track(1, {{100, 500}, {1100, 500}}, "VCC");
             m.track(2, {{600, 200}, {600, 800}}, "+5V");
         },
         {}},
        {"crossing unlabelled tracks: two nets",
         [&](Maker& m) {
             // Two unlabelled tracks count as two nets, so their crossing is reported.
             m.track(1, {{100, 500}, {1100, 500}}, "");
             m.track(2, {{600, 200}, {600, 800}}, "");
         },
         {"\nT1,1C  () too close to  T2,1 ()"}},
        {"crossing tracks on two layers", [&](Maker& m) { t1(m), m.track(2, {{600, 200}, {600, 800}}, "B", 7); }, {}},
        {"a silk line over a track is no copper", [&](Maker& m) { t1(m), m.track(2, {{600, 200}, {600, 800}}, "B", 8); }, {}},
        {"a via 33 from the centre line: reach 28 + 7 - 1 = 34",
         [&](Maker& m) { t1(m), m.via(1, 600, 533); },
         {"\nT1,1C  (A) too close to  V1,1"}},
        {"a via 34 from the centre line", [&](Maker& m) { t1(m), m.via(1, 600, 534); }, {}},
        {"a track starting on a via leaves that via out",
         [&](Maker& m) {
             const int32_t v = m.via(1, 100, 500);
             const int32_t t = t1(m);
             m.tie_start(t, v, 1);
             // Word 28 of the via points back to the track, so the tie holds from both sides.
             m.b.put(v, 28, {t});
         },
         {}},
        {"a junction: the track ending on segment 1 of T1 is not reported against it",
         [&](Maker& m) {
             const int32_t a = m.track(1, {{100, 500}, {-1100, 500}}, "");
             const int32_t b = m.track(2, {{600, 500}, {600, 1000}}, "");
             // T2 is tied to vertex index 1 of T1, so their meeting at (600, 500) is a junction
             // and not a violation.
             m.tie_start(b, a, 1);
         },
         {}},
        {"the same tracks untied: T2's start lies on T1",
         [&](Maker& m) {
             m.track(1, {{100, 500}, {1100, 500}}, "");
             m.track(2, {{600, 500}, {600, 1000}}, "");
         },
         {"\nT1,1C  () too close to  T2,1 ()"}},
        {"a track with an unconnected end is not tested, nor compared with later copper",
         [&](Maker& m) {
             const int32_t v = m.via(1, 100, 500);
             const int32_t t = t1(m);
             // The negated id makes the start floating. T1 is then skipped, and T2 is not compared
             // with it either, so the one line is the floating-end notice.
             m.b.put(t, 6, {v});
             m.b.put(t, 8, {-id(PCB_VIA, 1)});
             m.track(2, {{600, 200}, {600, 800}}, "B");
         },
         {"\nT1C  has floating end(s). Not tested."}},
        {"a track running over the board outline",
         [&](Maker& m) {
             m.outline({100, 100, 3900, 100, 3900, 2900, 100, 2900, 100, 100});
             // The track runs from y 1000 down to 50 and crosses the outline's bottom edge at y
             // 100, which is segment 1 of B1.
             m.track(1, {{1000, 1000}, {1000, 50}});
         },
         {"\nT1,1C  (A) too close to  B1,1"}},
        {"a ground plane on the board outline",
         [&](Maker& m) {
             m.outline({100, 100, 3900, 100, 3900, 2900, 100, 2900, 100, 100});
             m.plane(1, 100, 100, 600, 600);
         },
         {}},
        {"a track into a ground plane crosses its segment 4",
         [&](Maker& m) {
             // The track along y 1500 runs from x 500 to 1100. It crosses the plane's left edge,
             // from (1000, 2000) to (1000, 1000), which is segment 4.
             m.track(1, {{500, 1500}, {1100, 1500}});
             m.plane(1, 1000, 1000, 2000, 2000);
         },
         {"\nT1,1C  (A) too close to  G1,4 (GND)"}},
        {"the plane earlier in the chain is the tested one (zone margin 0 + 14)",
         [&](Maker& m) {
             m.plane(1, 1000, 1000, 2000, 2000);
             m.track(1, {{500, 1500}, {1100, 1500}});
         },
         {"\nG1,4C  (GND) too close to  T1,1 (A)"}},
        {"a track of the plane's net", [&](Maker& m) { m.track(1, {{500, 1500}, {1100, 1500}}, "0V"), m.plane(1, 1000, 1000, 2000, 2000); }, {}},
        {"a blocking area is tested like a plane",
         [&](Maker& m) {
             m.track(1, {{500, 1500}, {1100, 1500}});
             // The blocking flag is set with no label, and it is still reported, with "()".
             m.plane(1, 1000, 1000, 2000, 2000, "", 1);
         },
         {"\nT1,1C  (A) too close to  G1,4 ()"}},
        {"a copper text 20 from the track: its box edges' ends within 28, one line",
         [&](Maker& m) { t1(m), m.text(1, kNearBox, 0); },
         {"\nT1,1C  (A) too close to  L1"}},
        {"a silk text there", [&](Maker& m) { t1(m), m.text(1, kNearBox, 1); }, {}},
        {"an edge connector there", [&](Maker& m) { t1(m), m.edge(1, kNearBox); }, {"\nT1,1C  (A) too close to  E1"}},
        {"a SOT89 flat pack there: its box", [&](Maker& m) { t1(m), m.flat_pack(1, kNearBox, 0, "SOT89"); },
         {"\nT1,1C  (A) too close to  F1"}},
        {"a SOT89 flat pack on the other side", [&](Maker& m) { t1(m), m.flat_pack(1, kNearBox, 1, "SOT89"); }, {}},
        {"a round pad of land 30 35 from the centre line: reach 30 + 6 = 36",
         [&](Maker& m) { t1(m), m.pad(1, 600, 535); },
         {"\nT1,1C  (A) too close to  P1,1"}},
        {"a round pad 36 from it", [&](Maker& m) { t1(m), m.pad(1, 600, 536); }, {}},
        {"an oval pad along x on N: its arc centre (630, 600) 35 from the track",
         [&](Maker& m) { m.track(1, {{665, 300}, {665, 900}}, "A", 7), m.pad(1, 600, 600, 0x10 | 1, 120); },
         {"\nT1,1N  (A) too close to  P1,1"}},
        {"the oval kept to N, the track on C: a round pad 65 away",
         [&](Maker& m) { m.track(1, {{665, 300}, {665, 900}}, "A", 0), m.pad(1, 600, 600, 0x10 | 0x40 | 1, 120); },
         {}},
        {"square pad 1: its corner (970, 970) 21 from the track",
         [&](Maker& m) {
             // draw_pad1_square is an editor default that outlasts each case, so every dil4 case
             // sets it. Here the track at x 949 is 21 from the square pad's corner at x 970,
             // inside 28.
             pcb_editor().defaults.draw_pad1_square = 1;
             m.track(1, {{949, 900}, {949, 1100}}), m.dil4(1, 1000, 1000);
         },
         {"\nT1,1C  (A) too close to  P1,1"}},
        {"pad 1 round: its centre 51 away, beyond 30 + 6",
         [&](Maker& m) {
             pcb_editor().defaults.draw_pad1_square = 0;
             m.track(1, {{949, 900}, {949, 1100}}), m.dil4(1, 1000, 1000);
         },
         {}},
        {"square pad 1 with its corner 27 from the track: the component's box (x from 970) misses the "
         "search box (x to 943 + 21)",
         [&](Maker& m) {
             pcb_editor().defaults.draw_pad1_square = 1;
             // The corner at x 970 is 27 from x 943, within 28. But the search box ends at 943 +
             // 21 = 964, short of the component box, so nothing is found.
             m.track(1, {{943, 900}, {943, 1100}}), m.dil4(1, 1000, 1000);
         },
         {}},
        {"a copper text 25 from the track: its box (y from 525) misses the search box (y to 521)",
         [&](Maker& m) {
             const int32_t box[4] = {1000, 525, 1200, 560};
             t1(m), m.text(1, box, 0);
         },
         {}},
        {"a via beyond the end of a diagonal track: its centre (2040, 2012) 19.8 from the foot (2026, "
         "2026), which lies within 34 of the end",
         [&](Maker& m) { m.track(1, {{1000, 1000}, {2000, 2000}}), m.via(1, 2040, 2012); },
         {"\nT1,1C  (A) too close to  V1,1"}},
        {"a track starting beyond the end of a diagonal track: (2038, 2014) 17 from the foot (2026, "
         "2026), within 28; its last segment brings its box into the search box",
         [&](Maker& m) {
             m.track(1, {{1000, 1000}, {2000, 2000}});
             m.track(2, {{2038, 2014}, {2300, 2014}, {2300, 1500}, {2015, 1500}}, "B");
         },
         {"\nT1,1C  (A) too close to  T2,1 (B)"}},
    };
    // Each case gets a fresh board, so settings made to one board's records cannot reach the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b(4000, 3000);
        edtest::use_board(b);
        Maker m{b};
        c.build(m);
        // The built board must show no faults first. A broken hand-built board then fails here,
        // and not in the check below.
        EXPECT_EQ(board_faults(b.s), std::vector<std::string>{});
        EXPECT_EQ(run_check(b.s), c.want);
        // The editor's store pointer is dropped before b goes out of scope.
        pcb_editor().work_store = nullptr;
    }
}

// An outline read as the pairs of an old board stops at the header. Read on, a count of 251
// points would take the via's words (record 12 on) as outline points, whose segments cross
// T1's zone.
TEST_F(SpaceBoard, OldOutlineCountStopsAtTheHeader) {
    // Mode 2 reads the outline as raw pairs, with no count in front.
    pcb_editor().old_board_mode = 2;
    b.put(3, 0, {100, 100, 3900, 100, 3900, 2900, 100, 2900, 100, 100});
    b.put(2, 11, {250});
    // The via must land at record 12, so its words are the ones an over-long outline read would
    // take.
    ASSERT_EQ(m.via(1, 2000, 1500), 12);
    m.track(1, {{1000, 1535}, {3000, 1535}});   // 35 from the via: clear of its reach 34
    EXPECT_EQ(run_check(b.s), Lines{});
    // The outline within the header holds: a track over its bottom edge.
    m.track(2, {{1000, 1000}, {1000, 50}});
    // Adding T2 over the bottom edge at y 100 shows the ten-word outline is still used.
    EXPECT_EQ(run_check(b.s), Lines{"\nT2,1C  (A) too close to  B1,1"});
}

// A single run tests one element against every other, earlier ones too.
TEST_F(SpaceBoard, SingleRunComparesEarlierElements) {
    m.track(1, {{100, 500}, {1100, 500}});
    const int32_t t2 = m.track(2, {{600, 200}, {600, 800}}, "B");
    // A single run starts from T2 and reports T1 even though T1 comes earlier in the chain.
    EXPECT_EQ(run_check(b.s, t2), Lines{"\nT2,1C  (B) too close to  T1,1 (A)"});
    // A full run reports the pair once, from the earlier element's side.
    EXPECT_EQ(run_check(b.s), Lines{"\nT1,1C  (A) too close to  T2,1 (B)"});
}

TEST_F(SpaceBoard, ColourTraceMarksTheSegmentOnce) {
    // The three vertices make two segments. The crossing at x 800 lies on segment 2, which runs
    // from x 600 to 1100.
    const int32_t t1 = m.track(1, {{100, 500}, {600, 500}, {1100, 500}});
    m.track(2, {{800, 200}, {800, 800}}, "B");
    b.s->modified = 0;
    ASSERT_EQ(pchk_mark_segment(b.s, t1, 2), 1);
    // Marking the same segment twice still returns 1 and adds no second entry to the ring.
    ASSERT_EQ(pchk_mark_segment(b.s, t1, 2), 1);
    const WsHighlightRing* ring = ws_ring(b.s, ws_handle_of(ws_peek(b.s, t1, 25), ws_peek(b.s, t1, 26)));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->segments, std::vector<int32_t>{2});
    // Marking does not count as a change to the board.
    EXPECT_EQ(b.s->modified, 0);
}

// ---- The command --------------------------------------------------------------------------------

class SpaceCommand : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        use(b_.s);
        Maker m{b_};
        // Two crossing pairs are built far apart: T1 with T2 near (600, 500), and T3 with T4 near
        // (2600, 1500).
        t1_ = m.track(1, {{100, 500}, {1100, 500}});
        t2_ = m.track(2, {{600, 200}, {600, 800}}, "B");
        m.track(3, {{2100, 1500}, {3100, 1500}}, "C");
        m.track(4, {{2600, 1200}, {2600, 1800}}, "D");
    }
    void TearDown() override {
        pcb_editor().work_store = nullptr;
        CommandTest::TearDown();
    }
    std::string report() { return testutil::read_file(screen_->dir.file("temp.rpt")); }
    Board b_{4000, 3000};
    int32_t t1_ = 0, t2_ = 0;
};

// Report-file lines end with "\r\n", whereas run_check lines begin with a bare "\n".
const char kLine1[] = "\r\nT1,1C  (A) too close to  T2,1 (B)";
const char kLine3[] = "\r\nT3,1C  (C) too close to  T4,1 (D)";

TEST_F(SpaceCommand, AllTracksIntoTheReportThenOkWhenMovedApart) {
    // The lower-case "a" picks all tracks, just as "A" does below.
    start("type a\nkey N\nkey Y\n", 1009);
    pchk_space_violations();
    std::string r = report();
    EXPECT_NE(r.find("Track Spacing"), std::string::npos) << r;
    EXPECT_NE(r.find(std::string(kLine1) + kLine3 + "\r\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("Track spacing OK."), std::string::npos) << r;
        // T2 and T4 moved 800 to the right, clear of T1 and T3: their box and vertex x words.
    for (int32_t r2 = pcb_first_element(b_.s); r2; r2 = pcb_next_element(b_.s, r2)) {
        if (pcb_id_number(ws_peek(b_.s, r2, 0)) % 2) continue;
        for (int32_t w : {2, 4}) b_.put(r2, w, {ws_peek(b_.s, r2, w) + 800});
        // The vertex x words are words 0 and 2 of the record after the element.
        for (int32_t w : {0, 2}) b_.put(r2 + 1, w, {ws_peek(b_.s, r2 + 1, w) + 800});
    }
    start("type A\nkey N\nkey Y\n", 1009);
    pchk_space_violations();
    r = report();
    EXPECT_NE(r.find("Track Spacing"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nTrack spacing OK.\r\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("too close"), std::string::npos) << r;
}

// A key pressed while the check runs stops it after the element being tested; the key is taken,
// the lines so far stay, and a stopped check does not call the board OK.
TEST_F(SpaceCommand, AKeyStopsTheCheck) {
    // The extra key X is still waiting when the check starts. It stops the check after T1, so T3
    // is never tested.
    start("type A\nkey N\nkey Y\nkey X\n", 1009);
    pchk_space_violations();
    const std::string r = report();
    EXPECT_NE(r.find(kLine1), std::string::npos) << r;
    EXPECT_EQ(r.find("T3,1"), std::string::npos) << r;
    EXPECT_EQ(r.find("Track spacing OK."), std::string::npos) << r;
    // The check consumes the stopping key, so none is left pending.
    EXPECT_EQ(gk_key_pressed(), 0);
}

TEST_F(SpaceCommand, OnePickedTrackWithColourTrace) {
    b_.s->modified = 0;
    // The point (600, 700) lies on T2, the vertical track at x 600, so only T2 is tested, with the
    // colour trace on.
    start("type T\n" + at(600, 700) + "key Y\nkey Y\n", 1009);
    pchk_space_violations();
    const std::string r = report();
    EXPECT_NE(r.find("\r\nT2,1C  (B) too close to  T1,1 (A)\r\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("T3"), std::string::npos) << r;
    const WsHighlightRing* ring = ws_ring(b_.s, ws_handle_of(ws_peek(b_.s, t2_, 25), ws_peek(b_.s, t2_, 26)));
    ASSERT_NE(ring, nullptr);
    // T2's crossing with T1 is at y 500 on its one segment, so only segment 1 is marked.
    EXPECT_EQ(ring->segments, std::vector<int32_t>{1});
    // T1 gets no ring, because only the tested element's segment is marked.
    EXPECT_EQ(ws_peek(b_.s, t1_, 25), 0);
    EXPECT_EQ(b_.s->modified, 0);
}

TEST_F(SpaceCommand, OtherAnswersAskAgainAndNoReportFileTestsNothing) {
    // X is none of A, G or T, so the prompt comes again.
    start("type X\ntype q\n", 1009);
    pchk_space_violations();
    EXPECT_TRUE(edtest::dialogue_has("A, G or T please."));
    // No report file is written at all.
    EXPECT_FALSE(testutil::file_exists(screen_->dir.file("temp.rpt")));
    // "Report file = temp.rpt" answered no, then no name: the command ends untested.
    start("type A\nkey N\nkey N\ntype\n", 1009);
    pchk_space_violations();
    EXPECT_FALSE(testutil::file_exists(screen_->dir.file("temp.rpt")));
    EXPECT_FALSE(edtest::dialogue_has("too close"));
}

}  // namespace
