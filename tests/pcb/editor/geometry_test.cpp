// Plane geometry of the layout editor: intersections, snapping, vertex cleaning, nearest
// points, measuring against polylines and bounding boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "editor_test_util.h"
#include "pcb/editor/pgeom.h"

using namespace edtest;

namespace {

struct IntersectCase {
    const char* name;
    NumPoint p1, p2, p3, p4;
    int result;
    double x, y;
};

const IntersectCase kIntersect[] = {
    {"right angle at 100,100", {100, 0}, {100, 200}, {0, 100}, {200, 100}, PGEO_CROSSING, 100, 100},
    {"touching at an end", {0, 0}, {100, 100}, {100, 100}, {200, 0}, PGEO_CROSSING, 100, 100},
    {"parallel", {0, 0}, {100, 100}, {0, 10}, {100, 110}, PGEO_PARALLEL, 0, 0},
    {"on one line", {0, 0}, {100, 100}, {200, 200}, {300, 300}, PGEO_PARALLEL, 0, 0},
    {"lines cross outside both", {0, 0}, {10, 10}, {100, 0}, {90, 10}, PGEO_OUTSIDE, 50, 50},
    {"both vertical", {0, 0}, {0, 100}, {10, 0}, {10, 100}, PGEO_PARALLEL, 0, 0},
    {"both horizontal", {0, 0}, {100, 0}, {0, 5}, {100, 5}, PGEO_PARALLEL, 0, 0},
    {"a point", {5, 5}, {5.05, 5.05}, {0, 0}, {10, 0}, PGEO_PARALLEL, 0, 0},
    {"vertical across a diagonal", {50, 0}, {50, 100}, {0, 0}, {100, 100}, PGEO_CROSSING, 50, 50},
    {"vertical short of a diagonal", {50, 60}, {50, 100}, {0, 0}, {100, 100}, PGEO_OUTSIDE, 50, 50},
    {"horizontal beside a vertical", {0, 100}, {200, 100}, {100, 0}, {100, 50}, PGEO_OUTSIDE, 100, 100},
    {"slopes within a degree", {0, 0}, {1000, 10}, {0, 100}, {1000, 105}, PGEO_PARALLEL, 0, 0},
    {"shallow crossing", {0, 0}, {1000, 10}, {0, 100}, {1000, -100}, PGEO_CROSSING, 100 / 0.21, 1.0 / 0.21},
};

}  // namespace

TEST(Geometry, IntersectSegments) {
    for (const IntersectCase& c : kIntersect) {
        double x = -1, y = -1;
        EXPECT_EQ(pgeo_intersect_segments(&x, &y, c.p1, c.p2, c.p3, c.p4), c.result) << c.name;
        EXPECT_NEAR(x, c.x, 1e-6) << c.name;
        EXPECT_NEAR(y, c.y, 1e-6) << c.name;
    }
}

class Snap : public EditorTest {};

TEST_F(Snap, RoundsToWholeMilsThenToTheGrid) {
    struct Case {
        const char* name;
        int snap;
        int32_t pitch, ox, oy;
        double x, y, sx, sy;
    } cases[] = {
        {"snap on", 1, 100, 0, 0, 149.4, 151.0, 100, 200},
        {"halves go up", 1, 100, 0, 0, 150.0, 250.0, 200, 300},
        {"negative coordinates", 1, 100, 0, 0, -149.0, -151.0, -100, -200},
        {"grid origin", 1, 100, 25, 10, 149.0, 151.0, 125, 110},
        {"snap off", 0, 100, 0, 0, 149.4, 151.0, 149, 151},
        {"grid pitch 0", 1, 0, 0, 0, 149.4, 151.0, 149, 151},
        {"negative grid pitch", 1, -100, 0, 0, 149.4, 151.0, 149, 151},
    };
    for (const Case& c : cases) {
        EditorState& e = pcb_editor();
        e.defaults.snap = c.snap;
        e.defaults.grid_pitch = c.pitch;
        e.grid_origin[0] = c.ox;
        e.grid_origin[1] = c.oy;
        double x = c.x, y = c.y;
        pcb_snap_to_grid(&x, &y);
        EXPECT_EQ(x, c.sx) << c.name;
        EXPECT_EQ(y, c.sy) << c.name;
        // The last digitised point is the pick rounded, before the grid.
        EXPECT_EQ(e.last_point[0], std::floor(c.x + 0.5)) << c.name;
        EXPECT_EQ(e.last_point[1], std::floor(c.y + 0.5)) << c.name;
    }
}

TEST(Geometry, SimplifyVertices) {
    // A point on the straight line between its neighbours goes.
    int32_t x1[] = {0, 50, 100}, y1[] = {0, 0, 0};
    int n = 3;
    EXPECT_EQ(pgeo_simplify_vertices(x1, y1, &n), 1);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(x1[1], 100);
    // Repeated points go; a right angle stays.
    int32_t x2[] = {0, 0, 10, 10}, y2[] = {0, 0, 0, 10};
    n = 4;
    EXPECT_EQ(pgeo_simplify_vertices(x2, y2, &n), 1);
    EXPECT_EQ(n, 3);
    // Folding back goes.
    int32_t x3[] = {0, 100, 50}, y3[] = {0, 0, 0};
    n = 3;
    pgeo_simplify_vertices(x3, y3, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(x3[1], 50);
}

TEST(Geometry, OutlineCornersUseWiderLimits) {
    // The corner at (1000, 0) measures 177.1 degrees: kept by the simplification (179.5),
    // corrected as an outline corner (175).
    int32_t x[] = {0, 1000, 2000}, y[] = {0, 0, 50};
    int n = 3;
    EXPECT_EQ(pgeo_simplify_vertices(x, y, &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(pgeo_check_outline_corners(x, y, &n), 1);
    EXPECT_EQ(n, 2);
    // A corner of exactly 5 degrees or less is flagged too; 90 is fine.
    int32_t sx[] = {0, 100, 100, 0}, sy[] = {0, 0, 100, 100};
    n = 4;
    EXPECT_EQ(pgeo_check_outline_corners(sx, sy, &n), 0);
    EXPECT_EQ(n, 4);
}

TEST(Geometry, MeasurePolyline) {
    const PcbPoint p[] = {{0, 0}, {100, 0}, {100, 100}};
    PcbLineHit h{};
    ASSERT_EQ(pcb_measure_polyline(p, 3, 3, 4, 10, &h), 1);
    EXPECT_EQ(h.vertex, 1);
    EXPECT_EQ(h.index, 1);
    EXPECT_EQ(h.x, 0);
    ASSERT_EQ(pcb_measure_polyline(p, 3, 50.4, 6, 10, &h), 1);
    EXPECT_EQ(h.vertex, 0);
    EXPECT_EQ(h.index, 1);
    EXPECT_EQ(h.x, 50);
    EXPECT_EQ(h.y, 0);
    ASSERT_EQ(pcb_measure_polyline(p, 3, 104, 50, 10, &h), 1);
    EXPECT_EQ(h.index, 2);
    EXPECT_EQ(h.x, 100);
    EXPECT_EQ(h.y, 50);
    EXPECT_EQ(pcb_measure_polyline(p, 3, 50, 11, 10, &h), 0);
}

class Store : public EditorTest {};

TEST_F(Store, NearestPointOnTrackSegment) {
    Board b(4000, 3000);
    const int32_t t = b.add({id(1, 1), 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 14},
                            {0, 0, 100, 0, 100, 100, 5, 5, 5, 5});
    ws_read_record(b.s, t);
    int32_t x = 0, y = 0;
    EXPECT_EQ(pcb_nearest_point_on_track_segment(b.s, 1, 0, 30, 20, &x, &y), 0);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(pcb_nearest_point_on_track_segment(b.s, 2, 0, 150, 80, &x, &y), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);
    // Beyond the end the foot stays on the segment.
    EXPECT_EQ(pcb_nearest_point_on_track_segment(b.s, 1, 0, -40, 10, &x, &y), 0);
    EXPECT_EQ(x, 0);
    // Segment 3 does not exist (vertex 4 is not part of the track).
    x = y = 77;
    EXPECT_EQ(pcb_nearest_point_on_track_segment(b.s, 3, 0, 5, 5, &x, &y), -1);
    EXPECT_EQ(x, 77);
    // A zero-length segment answers with the chosen end.
    const int32_t z = b.add({id(1, 2), 0, 5, 5, 5, 5, 0, 0, 0, 0, 0, 1}, {5, 5, 5, 5});
    ws_read_record(b.s, z);
    EXPECT_EQ(pcb_nearest_point_on_track_segment(b.s, 1, 1, 50, 50, &x, &y), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
}

TEST_F(Store, BoundingBoxOfLineElement) {
    Board b(4000, 3000);
    // The first vertex carries the junction mark (negative x); it counts by its size.
    const int32_t t = b.add({id(1, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, {-100, 50, 300, 20, 200, 400});
    ws_read_record(b.s, t);
    pgeo_update_bounding_box(b.s, t);
    EXPECT_EQ(ws_peek(b.s, t, 2), 100);
    EXPECT_EQ(ws_peek(b.s, t, 3), 20);
    EXPECT_EQ(ws_peek(b.s, t, 4), 300);
    EXPECT_EQ(ws_peek(b.s, t, 5), 400);
    EXPECT_EQ(ws_buffer_word(b.s, 4), 300);
}

TEST_F(Store, VertexWalkStopsAtTheElementsOwnRecords) {
    Board b(4000, 3000);
    // Word 11 claims 201 vertices; the element owns one continuation record (16 vertices).
    std::vector<int32_t> cont;
    for (int i = 0; i < 16; ++i) {
        cont.push_back(10 + i);
        cont.push_back(20);
    }
    const int32_t t = b.add({id(1, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}, cont);
    // The element after it has coordinates far away that must not count.
    b.add({id(7, 1), 0, 5000, 5000, 5000, 5000, 0, 0, 0, 0, 0, 1, 5000, 5000});
    PcbElementView e;
    pcb_element_view(b.s, t, &e);
    EXPECT_EQ(pcb_vertex_count(e), 16);
    pgeo_update_bounding_box(b.s, t);
    EXPECT_EQ(ws_peek(b.s, t, 4), 25);
    EXPECT_EQ(ws_peek(b.s, t, 5), 20);
}

TEST(Geometry, TurnsAndAngles) {
    double x = 100, y = 0;
    pcb_rotate_translate(&x, &y, 0.0, 1.0, 10, 20);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 120);
    EXPECT_DOUBLE_EQ(pcb_distance(0, 0, 30, 40), 50);
    // Nearly vertical vectors count as vertical.
    EXPECT_DOUBLE_EQ(pgeo_direction_angle(0, 0, 0.0005, 10), 90);
    EXPECT_DOUBLE_EQ(pgeo_direction_angle(0, 0, -0.0005, -10), 270);
    EXPECT_NEAR(pgeo_direction_angle(0, 0, -10, -10), 225, 1e-9);
    EXPECT_DOUBLE_EQ(pgeo_normalize_angle(-90), 270);
    EXPECT_EQ(pgeo_sign(-0.5), -1);
    EXPECT_EQ(pcb_point_within_segment_span(105, 0, 100, 5), 1);
    EXPECT_EQ(pcb_point_within_segment_span(105.5, 0, 100, 5), 0);
}

TEST_F(Store, SnapTakesTheGridOriginFromTheHeader) {
    Board b(4000, 3000);
    b.put(2, 14, {25, 10});
    use_board(b);
    // A later change of the header (a board format) counts at once.
    b.put(2, 14, {50, 0});
    double x = 149, y = 151;
    pcb_snap_to_grid(&x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 200);
}
