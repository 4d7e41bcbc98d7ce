// Page geometry: distances with the route tolerance, pin ends and directions under rotation,
// mirroring and scale, text and symbol extents, snapping.
#include <gtest/gtest.h>

#include <cmath>

#include "base/mem.h"
#include "sch_support.h"
#include "schematic/kernel/defaults.h"
#include "schematic/kernel/geometry.h"
#include "schematic/kernel/sdb.h"

namespace {

TEST(Distance, PointsCoincideWithinTheRouteTolerance) {
    // 0.3 apart in both: 0.18; 0.4 apart in both: 0.32 (not coincident, though each axis is
    // within the tolerance); 0.6 apart in one axis: far.
    EXPECT_NEAR(sch_point_distance_squared(0, 0, 0.3, 0.3, SCH_ROUTE_TOLERANCE), 0.18, 1e-12);
    EXPECT_LT(sch_point_distance_squared(0, 0, 0.3, 0.3, SCH_ROUTE_TOLERANCE), SCH_COINCIDE);
    EXPECT_NEAR(sch_point_distance_squared(0, 0, 0.4, 0.4, SCH_ROUTE_TOLERANCE), 0.32, 1e-12);
    EXPECT_GT(sch_point_distance_squared(0, 0, 0.4, 0.4, SCH_ROUTE_TOLERANCE), SCH_COINCIDE);
    EXPECT_EQ(sch_point_distance_squared(0, 0, 0.6, 0, SCH_ROUTE_TOLERANCE), SCH_FAR);
}

TEST(Distance, PointToSegment) {
    struct Case {
        double r, c, r1, c1, r2, c2;
        double expected;   // SCH_FAR: not near
    };
    const Case cases[] = {
        {0.3, 5, 0, 0, 0, 10, 0.3},              // beside the middle
        {0, 10.2, 0, 0, 0, 10, 0.0},             // beyond the end: 10.2 + 0.2 <= 10.5
        {0, 10.3, 0, 0, 0, 10, SCH_FAR},         // 10.3 + 0.3 > 10.5
        {1, 5, 0, 0, 0, 10, SCH_FAR},            // outside the widened box
        {2, 2.2, 0, 0, 4, 4, 0.2 / std::sqrt(2.0)},
        {5.3, 5.4, 5, 5, 5, 5, 0.5},             // a segment without length: the distance to its point
        {5.6, 5, 5, 5, 5, 5, SCH_FAR},
    };
    for (const Case& k : cases) {
        double d = sch_point_segment_distance(k.r, k.c, k.r1, k.c1, k.r2, k.c2, SCH_ROUTE_TOLERANCE);
        if (k.expected == SCH_FAR)
            EXPECT_EQ(d, SCH_FAR) << k.r << " " << k.c;
        else
            EXPECT_NEAR(d, k.expected, 1e-9) << k.r << " " << k.c;
    }
}

// A part of three columns (its width given negative, with a height of 2) with a pin on each
// side: A left, B right, C up, D down, E without length and F slanted.
class PinGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        schtest::reset_editor();
        part_ = sdb_new_func_part(1, 4, 2);
        auto pin = [&](int slot, int number, float r1, float c1, float r2, float c2) {
            PinDef* d = sdb_new_pin_def(number, 0);
            d->x1 = r1, d->y1 = c1, d->x2 = r2, d->y2 = c2;
            part_->pins[static_cast<size_t>(slot)] = d;
        };
        pin(0, -1, 1, 0, 1, -1);        // A
        pin(1, -2, 2, 1.5f, 3, 1.5f);   // C
        pin(2, -3, 0, 1.5f, -1, 1.5f);  // D
        pin(3, -4, 0.5f, 0.5f, 0.5f, 0.5f);   // E
        pin(4, 1, 1, 3, 1, 4);          // B
        pin(5, 2, 0, 0, 1, 1);          // F
        part_->symbol = sdb_new_symbol(1.0);
        part_->symbol->width = -3;
        part_->symbol->height = 2.0f;
        placement_ = sdb_new_placement(nullptr, part_, 6);
        for (int i = 0; i < 6; ++i) placement_->pins[static_cast<size_t>(i)] = sdb_new_pin_instance(placement_, part_->pins[static_cast<size_t>(i)]);
        placement_->grid_x = 10;
        placement_->grid_y = 20;
    }
    void TearDown() override {
        for (PinInstance* p : placement_->pins) mem_delete(p);
        mem_delete(placement_);
        for (PinDef*& d : part_->pins) sdb_free_pin_def(d);
        sdb_free_symbol(part_->symbol);
        mem_delete(part_);
        schtest::clear_editor();
    }
    PinInstance* pin(int slot) { return placement_->pins[static_cast<size_t>(slot)]; }
    FuncPart* part_ = nullptr;
    Placement* placement_ = nullptr;
};

TEST_F(PinGeometry, EndsAndDirectionsFollowRotationMirroringAndScale) {
    struct Case {
        int orientation, flags;
        float scale;
        double a_row, a_column;   // the end of pin A
        int a, b, c, d;           // directions of A, B, C, D
    };
    // Worked out from the placement rule: the column taken from the other side of the width
    // (3) when mirrored, scaled, turned counter-clockwise by quarter turns, moved to (10, 20).
    const Case cases[] = {
        {0, 0, 1.0f, 11, 19, SCH_PIN_LEFT, SCH_PIN_RIGHT, SCH_PIN_UP, SCH_PIN_DOWN},
        {0, 1, 1.0f, 11, 24, SCH_PIN_RIGHT, SCH_PIN_LEFT, SCH_PIN_UP, SCH_PIN_DOWN},
        {90, 0, 1.0f, 9, 19, SCH_PIN_DOWN, SCH_PIN_UP, SCH_PIN_LEFT, SCH_PIN_RIGHT},
        {180, 0, 1.0f, 9, 21, SCH_PIN_RIGHT, SCH_PIN_LEFT, SCH_PIN_DOWN, SCH_PIN_UP},
        {270, 0, 1.0f, 11, 21, SCH_PIN_UP, SCH_PIN_DOWN, SCH_PIN_RIGHT, SCH_PIN_LEFT},
        {90, 1, 1.0f, 14, 19, SCH_PIN_UP, SCH_PIN_DOWN, SCH_PIN_LEFT, SCH_PIN_RIGHT},
        {0, 0, 2.0f, 12, 18, SCH_PIN_LEFT, SCH_PIN_RIGHT, SCH_PIN_UP, SCH_PIN_DOWN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.orientation << " " << k.flags << " " << k.scale);
        placement_->orientation = static_cast<int16_t>(k.orientation);
        placement_->flags = static_cast<int16_t>(k.flags);
        placement_->scale = k.scale;
        double r = 0, c = 0;
        ASSERT_EQ(sch_pin_position(&r, &c, pin(0), 10, 20), 1);
        EXPECT_NEAR(r, k.a_row, 1e-9);
        EXPECT_NEAR(c, k.a_column, 1e-9);
        EXPECT_EQ(sch_pin_direction(pin(0)), k.a);
        EXPECT_EQ(sch_pin_direction(pin(4)), k.b);
        EXPECT_EQ(sch_pin_direction(pin(1)), k.c);
        EXPECT_EQ(sch_pin_direction(pin(2)), k.d);
    }
    // A pin without length counts as leaving to the left; a slanted one has no direction.
    placement_->orientation = 0;
    placement_->flags = 0;
    placement_->scale = 1.0f;
    EXPECT_EQ(sch_pin_direction(pin(3)), SCH_PIN_LEFT);
    EXPECT_EQ(sch_pin_direction(pin(5)), SCH_PIN_NONE);
    // Mirrored, the pin without length leaves to the right, as every pin along a row turns.
    placement_->flags = 1;
    EXPECT_EQ(sch_pin_direction(pin(3)), SCH_PIN_RIGHT);
    placement_->flags = 0;
    EXPECT_EQ(sch_pin_direction(nullptr), SCH_PIN_NONE);
    // Another grid position is no position of this part.
    double r = -1, c = -1;
    EXPECT_EQ(sch_pin_position(&r, &c, pin(0), 10, 21), 0);
    EXPECT_EQ(r, -1);
    // The point cell takes the end.
    RoutePoint* p = sdb_new_route_point(nullptr);
    ASSERT_TRUE(sch_pin_point(pin(4), p));
    EXPECT_FLOAT_EQ(p->x, 11.0f);
    EXPECT_FLOAT_EQ(p->y, 24.0f);
    mem_delete(p);
}

TEST_F(PinGeometry, TheSymbolBodyUsesTheWidthsMagnitude) {
    double box[4];
    ASSERT_TRUE(sch_symbol_box(placement_, box));
    EXPECT_DOUBLE_EQ(box[0], 10);
    EXPECT_DOUBLE_EQ(box[1], 20);
    EXPECT_DOUBLE_EQ(box[2], 12);
    EXPECT_DOUBLE_EQ(box[3], 23);
    placement_->flags = 1;   // mirrored in place: the same columns
    ASSERT_TRUE(sch_symbol_box(placement_, box));
    EXPECT_DOUBLE_EQ(box[1], 20);
    EXPECT_DOUBLE_EQ(box[3], 23);
}

TEST(Extent, TextsAndPolylines) {
    schtest::reset_editor();
    Text* t = sdb_new_text(5, 10, 1.0, 0.8);
    t->spacing = 0.2f;
    t->string = "ABC";   // 3 x 1.0 - 0.2 = 2.8 columns long
    double box[4];
    sch_text_extent(t, box);
    EXPECT_DOUBLE_EQ(box[0], 5);
    EXPECT_NEAR(box[1], 10, 1e-6);
    EXPECT_DOUBLE_EQ(box[2], 6);
    EXPECT_NEAR(box[3], 12.8, 1e-6);
    int cells[4];
    sch_item_grid_box(t, nullptr, cells);
    EXPECT_EQ(cells[0], 5);
    EXPECT_EQ(cells[1], 10);
    EXPECT_EQ(cells[2], 6);
    EXPECT_EQ(cells[3], 12);
    t->orientation = 90;   // up along the rows, the letters standing toward smaller columns
    sch_text_extent(t, box);
    EXPECT_NEAR(box[0], 5, 1e-6);
    EXPECT_NEAR(box[1], 9, 1e-6);
    EXPECT_NEAR(box[2], 7.8, 1e-6);
    EXPECT_NEAR(box[3], 10, 1e-6);
    const float xy[] = {1.5f, 2.5f, 3.2f, 0.7f};
    Polyline* p = sdb_new_polyline(1, 0, xy, 4);
    sch_item_grid_box(nullptr, p, cells);
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], 0);
    EXPECT_EQ(cells[2], 3);
    EXPECT_EQ(cells[3], 2);
    sch_offset_polyline(p, 10, 5, true);
    const double moved[] = {11.5, -2.5, 13.2, -4.3};
    ASSERT_EQ(p->points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(p->points[i], moved[i], 1e-5) << i;
    sdb_free_text(t);
    sdb_free_polyline(p);
    schtest::clear_editor();
}

TEST(Snap, PointsGoToTheSnapGridAndPartsToThePageGrid) {
    schtest::reset_editor();
    struct Case {
        int snap_x, snap_y;
        double r, c, er, ec;
    };
    const Case cases[] = {
        {2, 5, 3.2, 7.4, 4, 5},
        {2, 5, 2.9, 7.6, 2, 10},
        {0, 5, 3.2, 7.4, 3.2, 5},
        {0, 0, 3.2, 7.4, 3.2, 7.4},   // no snap grid: no snapping
    };
    for (const Case& k : cases) {
        sch_defaults().snap_x = static_cast<int16_t>(k.snap_x);
        sch_defaults().snap_y = static_cast<int16_t>(k.snap_y);
        double r = k.r, c = k.c;
        sch_snap_point(&r, &c);
        EXPECT_DOUBLE_EQ(r, k.er);
        EXPECT_DOUBLE_EQ(c, k.ec);
    }
    double r = 3.4, c = 7.6;
    sch_defaults().grid = SCH_GRID_FINE;
    sch_snap_part_point(&r, &c);
    EXPECT_DOUBLE_EQ(r, 3);
    EXPECT_DOUBLE_EQ(c, 8);
    sch_defaults().grid = SCH_GRID_COARSE;
    r = 2.9, c = 5.1;
    sch_snap_part_point(&r, &c);
    EXPECT_DOUBLE_EQ(r, 2);
    EXPECT_DOUBLE_EQ(c, 6);
    schtest::clear_editor();
}

}  // namespace
