// Hatching of ground planes: scan lines every 100 mils, holes left out, outside fills
// between the board outline and the plane, and a full crossing list.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "editor_test_util.h"
#include "pcb/editor/phatch.h"

using namespace edtest;

namespace {

using Line = std::tuple<int32_t, int32_t, int32_t>;

void collect(int32_t y, int32_t x1, int32_t x2, void* context) {
    static_cast<std::vector<Line>*>(context)->emplace_back(y, x1, x2);
}

std::vector<int32_t> square(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
}

// A plane on layer 0 with the outline given (closed, last point = first).
std::vector<int32_t> plane_words(int32_t number, const std::vector<int32_t>& pts, int outside, int32_t hole_of,
                                 int32_t first_hole) {
    int32_t x1 = 99999, y1 = 99999, x2 = 0, y2 = 0;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        x1 = std::min(x1, pts[i]);
        x2 = std::max(x2, pts[i]);
        y1 = std::min(y1, pts[i + 1]);
        y2 = std::max(y2, pts[i + 1]);
    }
    std::vector<int32_t> w(32, 0);
    w[0] = id(5, number);
    w[2] = x1, w[3] = y1, w[4] = x2, w[5] = y2;
    w[11] = static_cast<int32_t>(pts.size() / 2) - 1;
    w[12] = outside;
    w[24] = hole_of;
    w[26] = first_hole;
    w[28] = 1;
    return w;
}

class Hatch : public EditorTest {
protected:
    std::vector<Line> hatch(Board& b, int32_t record, double y1, double y2, int* result = nullptr) {
        PcbBoardDrawing board;
        pcb_read_board_drawing(b.s, &board);
        PcbGroupWalk walk;
        pcb_group_walk_begin(&walk, b.s, record);
        std::vector<Line> lines;
        const int r = pcmd_draw_hatch(b.s, record, board, y1, y2, &walk, collect, &lines);
        if (result) *result = r;
        return lines;
    }
};

}  // namespace

TEST_F(Hatch, InsideFillEveryHundredMils) {
    Board b(1000, 1000);
    const int32_t g = b.add(plane_words(1, square(100, 100, 500, 500), 0, 0, 0), square(100, 100, 500, 500));
    // y = 100 lies on the bottom edge: its ends move up a unit and nothing crosses; the top
    // edge's ends move above 500, so the line at 500 still meets both sides.
    const std::vector<Line> want = {{200, 100, 500}, {300, 100, 500}, {400, 100, 500}, {500, 100, 500}};
    EXPECT_EQ(hatch(b, g, 0, 1000), want);
    // The window cuts the scan range (rounded to 100).
    const std::vector<Line> cut = {{300, 100, 500}, {400, 100, 500}};
    EXPECT_EQ(hatch(b, g, 260, 420), cut);
}

TEST_F(Hatch, HolesAreLeftOut) {
    Board b(1000, 1000);
    // The hole follows the plane; the plane's word 26 names it.
    const int32_t g = b.add(plane_words(1, square(100, 100, 500, 500), 0, 0, 14), square(100, 100, 500, 500));
    ASSERT_EQ(g, 12);
    const int32_t h = b.add(plane_words(2, square(200, 200, 300, 300), 0, g, 0), square(200, 200, 300, 300));
    ASSERT_EQ(h, 14);
    const std::vector<Line> want = {{200, 100, 500}, {300, 100, 200}, {300, 300, 500}, {400, 100, 500}, {500, 100, 500}};
    EXPECT_EQ(hatch(b, g, 0, 1000), want);
}

TEST_F(Hatch, HoleChainThatLoopsOrPointsIntoAnElementIsCut) {
    Board b(1000, 1000);
    // The plane names record 13, the continuation record of its own outline; the walk must
    // not take it for a hole.
    const int32_t g = b.add(plane_words(1, square(100, 100, 500, 500), 0, 0, 13), square(100, 100, 500, 500));
    const std::vector<Line> want = {{200, 100, 500}, {300, 100, 500}, {400, 100, 500}, {500, 100, 500}};
    EXPECT_EQ(hatch(b, g, 0, 1000), want);
    // A hole that names its plane again: the plane is not counted twice.
    b.put(g, 26, {14});
    const int32_t h = b.add(plane_words(2, square(200, 200, 300, 300), 0, g, g), square(200, 200, 300, 300));
    ASSERT_EQ(h, 14);
    EXPECT_EQ(hatch(b, g, 0, 1000).size(), 5u);
}

TEST_F(Hatch, OutsideFillBetweenBoardOutlineAndPlane) {
    Board b(1000, 1000);
    // Record 3: the board outline, then empty artwork and marks groups.
    b.put(3, 0, {5, 0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0, 0, 0, 0});
    const int32_t g = b.add(plane_words(1, square(100, 100, 500, 500), 1, 0, 0), square(100, 100, 500, 500));
    const std::vector<Line> lines = hatch(b, g, 0, 1000);
    auto at = [&](int32_t y) {
        std::vector<Line> out;
        for (const Line& l : lines)
            if (std::get<0>(l) == y) out.push_back(l);
        return out;
    };
    EXPECT_TRUE(at(0).empty());
    EXPECT_EQ(at(300), (std::vector<Line>{{300, 0, 100}, {300, 500, 1000}}));
    EXPECT_EQ(at(700), (std::vector<Line>{{700, 0, 1000}}));
}

TEST_F(Hatch, FullCrossingListDrawsWhatItHas) {
    Board b(2000, 1000);
    // A comb of 60 teeth: the scan line at 200 crosses 120 edges.
    std::vector<int32_t> pts = {0, 0, 1300, 0, 1300, 100};
    for (int i = 59; i >= 0; --i) {
        const int32_t l = 20 * i + 10, r = 20 * i + 20;
        pts.insert(pts.end(), {r, 100, r, 300, l, 300, l, 100});
    }
    pts.insert(pts.end(), {0, 100, 0, 0});
    const int32_t g = b.add(plane_words(1, pts, 0, 0, 0), pts);
    int result = -1;
    const std::vector<Line> lines = hatch(b, g, 0, 1000, &result);
    EXPECT_EQ(result, PCB_HATCH_FULL);
    int at200 = 0;
    for (const Line& l : lines) at200 += std::get<0>(l) == 200;
    EXPECT_EQ(at200, PCB_HATCH_CROSSINGS / 2);
    EXPECT_FALSE(pcb_editor().quit);
}

TEST(HatchCrossing, VertexOnTheLineCountsOnce) {
    int32_t list[PCB_HATCH_CROSSINGS];
    int count = 0;
    // Two edges meeting at (50, 100) on the scan line 100: the shared end counts one unit
    // higher, so only the edge going up from it crosses.
    EXPECT_EQ(pcmd_add_edge_crossing(0, 0, 50, 100, 100, list, &count), 1);
    EXPECT_EQ(pcmd_add_edge_crossing(50, 100, 100, 200, 100, list, &count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], 50);
    // Crossings are kept in ascending order.
    EXPECT_EQ(pcmd_add_edge_crossing(10, 0, 10, 200, 100, list, &count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list[1], 50);
}

TEST_F(Hatch, WordElevenIsTheLastVertexIndex) {
    // An outline of four corners stored without the closing point: word 11 = 3 names the last of
    // four vertices, and the edge back to the first closes it. Read as a count (three vertices)
    // the hatch would be the triangle 100,100 - 500,100 - 500,500 only.
    Board b(1000, 1000);
    const std::vector<int32_t> open = {100, 100, 500, 100, 500, 500, 100, 500};
    const int32_t g = b.add(plane_words(1, open, 0, 0, 0), open);
    ASSERT_EQ(ws_peek(b.s, g, 11), 3);
    const std::vector<Line> want = {{200, 100, 500}, {300, 100, 500}, {400, 100, 500}, {500, 100, 500}};
    EXPECT_EQ(hatch(b, g, 0, 1000), want);
}
