// GROUND PLANE Make, Hole, Slot and Round corner and CONNECTION BLOCK-set run from scripts,
// and the digitising geometry they share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/pdigit.h"
#include "pcb/commands/pelement.h"
#include "pcb/commands/pplane.h"
#include "pcb/editor/peditor.h"

using namespace edtest;
using namespace cmdtest;

namespace {

std::vector<int32_t> square(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
}

class Plane : public EmptyBoardTest {
protected:
    std::vector<int32_t> vertices(int32_t r) const {
        std::vector<int32_t> v;
        for (int32_t k = 0; k <= (w(r, 11) & 0xFF); ++k) {
            v.push_back(w(r, 32 + 2 * k));
            v.push_back(w(r, 33 + 2 * k));
        }
        return v;
    }
    // A plane on layer 0 with a square outline, labelled GND; its record.
    int32_t add_plane(int32_t number, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<int32_t> words(32, 0);
        words[0] = id(PCB_PLANE, number);
        words[2] = x1, words[3] = y1, words[4] = x2, words[5] = y2;
        words[11] = 4;
        const int32_t r = b_.add(words, square(x1, y1, x2, y2));
        ws_put_text(b_.s, r, 20, "GND", 8);
        pcb_editor_count_highest();
        return r;
    }
    // The pick on the RIP-UP button.
    static std::string rip_up() {
        return "pick " + std::to_string(ndc_x(2575.0 / 2700.0 * 0.84375)) + " " + std::to_string(ndc_y(0.675)) + "\n";
    }
    // Picks at the corners of a square outline, then a pick on the first corner closing it.
    static std::string square_picks(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return at(x1, y1) + at(x2, y1) + at(x2, y2) + at(x1, y2) + at(x1, y1);
    }
};

TEST_F(Plane, MakeStoresTheOutlineWithTheLastIndexInWordEleven) {
    start(square_picks(1000, 1000, 2000, 2000) + "key N\nkey Y\ntype gnd\n", 401);
    pcmd_plane_outline();
    const int32_t r = pcb_first_element(b_.s);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w(r, 0), id(PCB_PLANE, 1));
    const std::vector<int32_t> box = {1000, 1000, 2000, 2000};
    EXPECT_EQ(cmdtest::record_words(b_.s, r, 2, 5), box);
    EXPECT_EQ(w(r, 10), 0);
    EXPECT_EQ(w(r, 11), 4);   // five points, the first repeated: last index 4
    EXPECT_EQ(w(r, 12), 0);   // YES: fill inside
    EXPECT_EQ(w(r, 13), 0);
    EXPECT_EQ(w(r, 19), 0);
    EXPECT_EQ(w(r, 24), 0);
    EXPECT_EQ(w(r, 28), 0);
    EXPECT_EQ(vertices(r), square(1000, 1000, 2000, 2000));
    EXPECT_EQ(ws_text_field(b_.s, r, 20, 8), "GND");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Plane, BlockSetMarksTheAreaAndNoAnswerFillsOutside) {
    start(square_picks(500, 500, 1500, 1000) + "key N\nkey N\ntype\n", 336);
    pcmd_plane_outline();
    const int32_t r = pcb_first_element(b_.s);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w(r, 12), 1);
    EXPECT_EQ(w(r, 13), 1);
    EXPECT_EQ(ws_text_field(b_.s, r, 20, 8), "");
}

TEST_F(Plane, OutlineEndRules) {
    struct Case {
        const char* what;
        std::string picks;
        bool stored;
        int32_t last_index;
    };
    const std::vector<Case> cases = {
        {"three vertices closed on the first", at(1000, 1000) + at(2000, 1000) + at(2000, 2000) + at(1000, 1000), false, 0},
        {"four vertices closed on the first", square_picks(1000, 1000, 2000, 2000), true, 4},
        {"a second pick at the previous place ends it", at(1000, 1000) + at(2000, 1000) + at(2000, 2000) + at(1000, 2000) + at(1000, 2000), true, 4},
        {"three vertices and a repeated pick", at(1000, 1000) + at(2000, 1000) + at(2000, 2000) + at(2000, 2000), false, 0},
    };
    for (const Case& c : cases) {
        Board fresh(4000, 3000);
        use(fresh.s);
        start(c.picks + "key N\nkey Y\ntype\n" + menu_pick(), 401);
        pcmd_plane_outline();
        const int32_t r = pcb_first_element(fresh.s);
        EXPECT_EQ(r > 0, c.stored) << c.what;
        if (r > 0) {
            EXPECT_EQ(ws_peek(fresh.s, r, 11), c.last_index) << c.what;
        }
        pcb_editor().work_store = nullptr;
    }
    use(b_.s);
}

TEST_F(Plane, RipUpOnTheFirstVertexLeavesAnEmptyOutline) {
    // The first pick at (300, 300) is taken back; the square that follows is the plane.
    start(at(300, 300) + rip_up() + square_picks(1000, 1000, 2000, 2000) + "key N\nkey Y\ntype\n", 401);
    pcmd_plane_outline();
    const int32_t r = pcb_first_element(b_.s);
    ASSERT_GT(r, 0);
    EXPECT_EQ(vertices(r), square(1000, 1000, 2000, 2000));
}

TEST_F(Plane, SlotIsNotBuilt) {
    start(menu_pick(), 416);
    pcmd_plane_outline();
    EXPECT_TRUE(dialogue_has("This command is not yet implemented"));
    EXPECT_EQ(pcb_first_element(b_.s), 0);
}

TEST_F(Plane, HolesChainAtTheFrontOfTheirPlane) {
    const int32_t g = add_plane(1, 1000, 1000, 3000, 2000);
    pcmd_put(b_.s, g, 14, 1);
    pcmd_put(b_.s, g, 15, 5);
    // The first hole picked at the plane's edge; the second at the first hole's edge.
    start(at(1000, 1500) + square_picks(1200, 1200, 1400, 1400) + "key N\nkey Y\n" + menu_pick(), 408);
    pcmd_plane_outline();
    const int32_t h1 = pcb_next_element(b_.s, g);
    ASSERT_GT(h1, 0);
    start(at(1200, 1300) + square_picks(2000, 1200, 2400, 1600) + "key N\nkey Y\n" + menu_pick(), 408);
    pcmd_plane_outline();
    const int32_t h2 = pcb_next_element(b_.s, h1);
    ASSERT_GT(h2, 0);
    EXPECT_EQ(w(h1, 0), id(PCB_PLANE, 2));
    EXPECT_EQ(w(h2, 0), id(PCB_PLANE, 3));
    EXPECT_EQ(w(g, 26), h2);
    EXPECT_EQ(w(h2, 26), h1);
    EXPECT_EQ(w(h1, 26), 0);
    for (int32_t h : {h1, h2}) {
        EXPECT_EQ(w(h, 24), g) << h;
        EXPECT_EQ(w(h, 25), id(PCB_PLANE, 1)) << h;
        EXPECT_EQ(w(h, 14), 1) << h;
        EXPECT_EQ(w(h, 15), 5) << h;
        EXPECT_EQ(w(h, 10), 0) << h;
        EXPECT_EQ(ws_text_field(b_.s, h, 20, 8), "GND") << h;
    }
    EXPECT_EQ(vertices(h1), square(1200, 1200, 1400, 1400));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Plane, RoundCornerMakesANewElementThatTakesOverItsReferences) {
    const int32_t g = add_plane(1, 1000, 1000, 2000, 2000);
    pcmd_put(b_.s, g, 12, 1);
    pcmd_put(b_.s, g, 14, 1);
    pcmd_put(b_.s, g, 15, 12);
    pcmd_put(b_.s, g, 28, 1);
    // A hole of the plane and a track ending on it.
    std::vector<int32_t> hw(32, 0);
    hw[0] = id(PCB_PLANE, 2);
    hw[2] = 1200, hw[3] = 1200, hw[4] = 1400, hw[5] = 1400;
    hw[11] = 4;
    hw[24] = g;
    hw[25] = id(PCB_PLANE, 1);
    const int32_t h = b_.add(hw, square(1200, 1200, 1400, 1400));
    pcmd_put(b_.s, g, 26, h);
    std::vector<int32_t> tw(32, 0);
    tw[0] = id(PCB_TRACK, 1);
    tw[2] = 500, tw[3] = 1500, tw[4] = 1000, tw[5] = 1500;
    tw[7] = g;
    tw[9] = id(PCB_PLANE, 1);
    tw[11] = 1;
    tw[16] = 7, tw[17] = 14;
    const int32_t t = b_.add(tw, {500, 1500, 1000, 1500});
    pcb_editor_count_highest();
    // The corner (2000, 1000), radius 0.1 in: tangent 100 on each edge, the arc about
    // (1900, 1100) from 270 to 360 degrees in 3 segments: 300 and 330 degrees inside.
    start(at(2000, 1000) + "type 0.1\n" + menu_pick(), 410);
    pcmd_plane_outline();
    const int32_t r = pcb_next_element(b_.s, t);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w(r, 0), id(PCB_PLANE, 3));
    EXPECT_EQ(pcb_id_type(w(g, 0)), 15);   // the old one erased
    EXPECT_EQ(w(r, 11), 7);
    const std::vector<int32_t> want = {1000, 1000, 1900, 1000, 1950, 1013, 1987, 1050,
                                       2000, 1100, 2000, 2000, 1000, 2000, 1000, 1000};
    EXPECT_EQ(vertices(r), want);
    EXPECT_EQ(w(r, 12), 1);
    EXPECT_EQ(w(r, 14), 1);
    EXPECT_EQ(w(r, 15), 12);
    EXPECT_EQ(w(r, 19), 1);
    EXPECT_EQ(w(r, 28), 1);
    EXPECT_EQ(w(r, 26), h);
    EXPECT_EQ(ws_text_field(b_.s, r, 20, 8), "GND");
    EXPECT_EQ(w(h, 24), r);
    EXPECT_EQ(w(h, 25), id(PCB_PLANE, 3));
    EXPECT_EQ(w(t, 7), r);
    EXPECT_EQ(w(t, 9), id(PCB_PLANE, 3));
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Plane, RoundCornerRefusesARadiusTooBig) {
    const int32_t g = add_plane(1, 1000, 1000, 2000, 2000);
    start(at(2000, 1000) + "type 1.5\n" + menu_pick(), 410);
    pcmd_plane_outline();
    EXPECT_TRUE(dialogue_has("Can't do it, too big radius"));
    EXPECT_EQ(pcb_next_element(b_.s, g), 0);
    EXPECT_EQ(w(g, 0), id(PCB_PLANE, 1));
    EXPECT_EQ(vertices(g), square(1000, 1000, 2000, 2000));
}

TEST(PlaneGeometry, LineAngleConstraint) {
    struct Case {
        int angle;
        bool snap;
        double x, y, want_x, want_y;
    };
    // The previous vertex is (0, 0); pitch 100.
    const std::vector<Case> cases = {
        {PCB_ANGLE_45, true, 100, 90, 100, 100},    // 42 degrees -> 45, length 134.5 -> (95.1, 95.1) -> grid
        {PCB_ANGLE_45, false, 100, 90, 95, 95},
        {PCB_ANGLE_45, false, 100, 30, 104, 0},     // 16.7 degrees -> 0, length 104.4
        {PCB_ANGLE_45, false, -30, 100, 0, 104},    // 106.7 degrees -> 90
        {PCB_ANGLE_90, true, 100, 90, 100, 0},
        {PCB_ANGLE_90, true, 30, -100, 0, -100},
        {PCB_ANGLE_90, true, 50, 50, 50, 0},        // equal offsets keep x
        {PCB_ANGLE_ANY, true, 37, 12, 37, 12},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        pcmd_constrain_point(c.angle, 0, 0, c.snap, 100, &x, &y);
        EXPECT_EQ(x, c.want_x) << c.angle << " " << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.angle << " " << c.x << "," << c.y;
    }
}

TEST(PlaneGeometry, ArcSegmentCounts) {
    struct Case {
        double r, sweep;
        int segments;
    };
    const std::vector<Case> cases = {
        {100, 90, 3},       // one per 30 degrees
        {100, -90, 3},
        {100, 10, 1},       // rounds to 0: at least 1
        {100, 45, 2},       // 1.5 rounds up
        {200000, 90, 31},   // 200000 x 90 x 0.0174532 / 10000 = 31.4
        {100000000, 360, 99},
    };
    for (const Case& c : cases) {
        int32_t x[128], y[128];
        int n = 0;
        pcb_editor_reset();
        EXPECT_EQ(pcmd_arc_points(x, y, &n, 0, 0, c.r, 0, c.sweep), c.segments) << c.r << " " << c.sweep;
        EXPECT_EQ(n, c.segments - 1);
    }
    // A table that would pass 100 points is left alone and the quit flag set.
    int32_t x[128], y[128];
    int n = 99;
    pcb_editor_reset();
    EXPECT_EQ(pcmd_arc_points(x, y, &n, 0, 0, 100, 0, 90), 0);
    EXPECT_EQ(n, 99);
    EXPECT_TRUE(pcb_editor().quit);
    pcb_editor_reset();
}

TEST(PlaneGeometry, ClosingVertexIsRoundedByStartingOneLater) {
    int32_t x[128] = {0, 1000, 1000, 0, 0}, y[128] = {0, 0, 1000, 1000, 0};
    int n = 5;
    pcb_editor_reset();
    ASSERT_EQ(pcmd_round_outline_vertex(x, y, &n, 0, 100), PCMD_ROUNDED);
    // (0, 0) turns left from 270 to 0 degrees: tangents (0, 100) and (100, 0), centre (100, 100),
    // arc points at 210 and 240 degrees.
    const std::vector<int32_t> wx = {1000, 1000, 0, 0, 13, 50, 100, 1000}, wy = {0, 1000, 1000, 100, 50, 13, 0, 0};
    ASSERT_EQ(n, 8);
    EXPECT_EQ(std::vector<int32_t>(x, x + n), wx);
    EXPECT_EQ(std::vector<int32_t>(y, y + n), wy);
}

}  // namespace

namespace {

// A closed outline of 129 points (the most a digitised outline holds) cannot be rounded: the
// table of 100 points would overflow. Its closing vertex is refused like an inner one, and the
// outline is left as it was.
TEST(PlaneGeometry, AnOutlineLongerThanTheArcTableIsLeftAlone) {
    int32_t x[PCB_VERTEX_BUFFER], y[PCB_VERTEX_BUFFER];
    // A staircase of 128 corners up and right, closed back to the first point.
    for (int k = 0; k < 128; ++k) {
        x[k] = 1000 + 100 * ((k + 1) / 2);
        y[k] = 1000 + 100 * (k / 2);
    }
    x[128] = x[0];
    y[128] = y[0];
    const std::vector<int32_t> before_x(x, x + 129), before_y(y, y + 129);
    for (int i : {0, 128, 5}) {
        pcb_editor_reset();
        int n = 129;
        EXPECT_EQ(pcmd_round_outline_vertex(x, y, &n, i, 10), PCMD_ROUND_FULL) << i;
        EXPECT_EQ(n, 129) << i;
        EXPECT_TRUE(pcb_editor().quit) << i;
        EXPECT_EQ(std::vector<int32_t>(x, x + 129), before_x) << i;
        EXPECT_EQ(std::vector<int32_t>(y, y + 129), before_y) << i;
    }
    pcb_editor_reset();
}

// A hole in the middle of its plane's chain is rounded: the hole before it in the chain now
// names the new record, the new one keeps the plane and the rest of the chain.
TEST_F(Plane, RoundingAHoleRelinksThePlanesChain) {
    const int32_t g = add_plane(1, 1000, 1000, 3000, 2000);
    std::vector<int32_t> hw(32, 0);
    hw[0] = id(PCB_PLANE, 2);
    hw[2] = 1200, hw[3] = 1200, hw[4] = 1400, hw[5] = 1400;
    hw[11] = 4;
    hw[24] = g;
    hw[25] = id(PCB_PLANE, 1);
    const int32_t h1 = b_.add(hw, square(1200, 1200, 1400, 1400));
    hw[0] = id(PCB_PLANE, 3);
    hw[2] = 2000, hw[4] = 2400, hw[5] = 1600;
    hw[26] = h1;
    const int32_t h2 = b_.add(hw, square(2000, 1200, 2400, 1600));
    pcmd_put(b_.s, g, 26, h2);
    ws_put_text(b_.s, h1, 20, "GND", 8);
    ws_put_text(b_.s, h2, 20, "GND", 8);
    pcb_editor_count_highest();
    // The hole h1's corner (1400, 1200), radius 0.05 in: tangents (1350, 1200) and (1400, 1250),
    // centre (1350, 1250), arc points at 300 and 330 degrees: (1375, 1207) and (1393, 1225).
    start(at(1400, 1200) + "type 0.05\n" + menu_pick(), 410);
    pcmd_plane_outline();
    const int32_t r = pcb_next_element(b_.s, h2);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w(r, 0), id(PCB_PLANE, 4));
    EXPECT_EQ(pcb_id_type(w(h1, 0)), 15);
    const std::vector<int32_t> want = {1200, 1200, 1350, 1200, 1375, 1207, 1393, 1225,
                                       1400, 1250, 1400, 1400, 1200, 1400, 1200, 1200};
    EXPECT_EQ(vertices(r), want);
    EXPECT_EQ(w(g, 26), h2);
    EXPECT_EQ(w(h2, 26), r);
    EXPECT_EQ(w(r, 26), 0);
    EXPECT_EQ(w(r, 24), g);
    EXPECT_EQ(w(r, 25), id(PCB_PLANE, 1));
    EXPECT_EQ(ws_text_field(b_.s, r, 20, 8), "GND");
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

// A pad tied to the plane (its record in the pad's connection word) follows the plane to its
// rounded copy. allkinds.pcb: G1 at record 25 (moved here to the component side, as layer 7 is
// a voltage layer), P1 at record 14 (pad 2 from word 36).
using RoundTies = AllkindsTest;
TEST_F(RoundTies, APadTiedToThePlaneNamesTheRoundedPlane) {
    pcmd_put(s_, 14, 36, 25);
    pcmd_put(s_, 25, 10, 0);
    pcb_editor().work_layer = 0;
    // Corner (3900, 100), radius 0.1 in.
    start(at(3900, 100) + "type 0.1\n" + menu_pick(), 410);
    pcmd_plane_outline();
    EXPECT_EQ(pcb_id_type(w(25, 0)), 15);
    int32_t r = 0;
    for (int32_t k = pcb_first_element(s_); k > 0; k = pcb_next_element(s_, k))
        if (pcb_id_type(w(k, 0)) == PCB_PLANE) r = k;
    ASSERT_GT(r, 25);
    EXPECT_EQ(w(r, 0), id(PCB_PLANE, 2));
    EXPECT_EQ(w(r, 11), 7);
    EXPECT_EQ(w(14, 36), r);
    EXPECT_EQ(w(r, 10), 0);
    EXPECT_EQ(w(r, 28), 1);
    EXPECT_EQ(ws_text_field(s_, r, 20, 8), "GND");
    EXPECT_EQ(board_faults(s_), std::vector<std::string>{});
}

}  // namespace
