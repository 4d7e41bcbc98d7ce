// The route and identity edits of the CONNECTION commands on the demo design: moving route
// vertices and lines (never off the sheet, over another connection or onto a dashed wire),
// inserting vertices, removing lines, forced margins, identities and page references.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "demo_ops.h"
#include "schematic/commands/routeedit.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/engine.h"
#include "schematic/kernel/gridmap.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

Points points_of(const RouteLeg* leg) {
    Points out;
    ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) { out.push_back({p->x, p->y}); });
    return out;
}

std::vector<Points> legs_of(const Connection* c) {
    std::vector<Points> out;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) { out.push_back(points_of(leg)); });
    return out;
}

RoutePoint* point_at(Connection* c, float row, float column) {
    RoutePoint* found = nullptr;
    ring_for_each<RouteLeg>(c->legs, [&](RouteLeg* leg) {
        ring_for_each<RoutePoint>(leg->points, [&](RoutePoint* p) {
            if (!found && p->x == row && p->y == column) found = p;
        });
    });
    return found;
}

// OUT and IN on page 1 with routes of our own, drawn by hand (state 3), free of every part.
class RouteEdits : public DemoOps {
protected:
    void SetUp() override {
        DemoOps::SetUp();
        out_ = sdb_signal_connection_on_page(signal("OUT"), page1_, 0);
        in_ = sdb_signal_connection_on_page(signal("IN"), page1_, 0);
        ASSERT_NE(out_, nullptr);
        ASSERT_NE(in_, nullptr);
        for (Connection* c : {out_, in_}) {
            sdb_unroute_connection(c);
            sdb_free_route_lists(c);
            c->flags = static_cast<uint8_t>((c->flags & ~SCH_ROUTE_STATE_MASK) | 3);
        }
        schtest::add_route_leg(out_, 0, 1, {30.5f, 70.5f, 30.5f, 80.5f, 40.5f, 80.5f}, nullptr);
        schtest::add_route_leg(out_, 0, 2, {20.5f, 70.5f, 20.5f, 75.5f}, nullptr);
        schtest::add_route_leg(in_, 0, 1, {60.5f, 70.5f, 60.5f, 90.5f}, nullptr);
        // The A3 format: grid rows 1..80, columns 0..116, margins 19 columns wide.
        ASSERT_EQ(sch_page_view().rows, 80);
        ASSERT_EQ(sch_page_view().columns, 116);
        ASSERT_EQ(static_cast<int>(sch_page_view().reference_width), 19);
    }
    Connection* out_ = nullptr;
    Connection* in_ = nullptr;
};

TEST_F(RouteEdits, AMovedVertexGoesToTheCellCentreAndNeverLeavesTheSheet) {
    struct Case {
        double row, column;
        SchRouteEdit result;
    };
    const Case refused[] = {
        {81.2, 80.0, SCH_EDIT_OFF_SHEET},  {0.6, 80.0, SCH_EDIT_OFF_SHEET},  {30.0, 117.1, SCH_EDIT_OFF_SHEET},
        {30.0, -0.4, SCH_EDIT_OFF_SHEET},  {60.9, 80.2, SCH_EDIT_OVER_OTHER}, {20.7, 72.3, SCH_EDIT_ON_DASHED},
    };
    RoutePoint* corner = point_at(out_, 30.5f, 80.5f);
    ASSERT_NE(corner, nullptr);
    for (const Case& c : refused) {
        EXPECT_EQ(scmd_move_route_points(out_, {corner}, c.row, c.column), c.result) << c.row << ", " << c.column;
        EXPECT_EQ(corner->x, 30.5f);
        EXPECT_EQ(corner->y, 80.5f);
    }
    EXPECT_STREQ(scmd_route_edit_message(SCH_EDIT_OFF_SHEET), "\nYou must put it somewhere on the sheet.");
    // The corners of the sheet itself are on it.
    for (auto [r, k] : {std::pair{1.0, 0.0}, {80.9, 116.9}}) EXPECT_TRUE(scmd_on_sheet(r, k)) << r << ", " << k;
    ASSERT_EQ(scmd_move_route_points(out_, {corner}, 33.2, 84.9), SCH_EDIT_DONE);
    EXPECT_EQ(legs_of(out_)[0], (Points{{30.5f, 70.5f}, {33.5f, 84.5f}, {40.5f, 80.5f}}));
    EXPECT_EQ(out_->flags & SCH_ROUTE_STATE_MASK, 3);
}

TEST_F(RouteEdits, APointLeftInLineWithItsNeighboursGoes) {
    RouteLeg* leg = schtest::add_route_leg(out_, 0, 1, {50.5f, 30.5f, 52.5f, 34.5f, 50.5f, 40.5f}, nullptr);
    RoutePoint* middle = point_at(out_, 52.5f, 34.5f);
    ASSERT_EQ(scmd_move_route_points(out_, {middle}, 50.3, 34.9), SCH_EDIT_DONE);
    EXPECT_EQ(points_of(leg), (Points{{50.5f, 30.5f}, {50.5f, 40.5f}}));
}

TEST_F(RouteEdits, AMovedLineStaysParallelAndKeepsTheEndOfItsLeg) {
    SchRouteLine line = scmd_find_route_line(nullptr, 35.0, 80.6);
    ASSERT_EQ(line.connection, out_);
    EXPECT_EQ(scmd_move_route_line(line, 33.0, 117.5), SCH_EDIT_OFF_SHEET);
    // The first line, along row 30.5, moved onto IN's line along row 60.5.
    EXPECT_EQ(scmd_move_route_line(scmd_find_route_line(out_, 30.5, 75.0), 60.7, 75.0), SCH_EDIT_ON_OTHER);
    ASSERT_EQ(scmd_move_route_line(line, 33.0, 85.2), SCH_EDIT_DONE);
    EXPECT_EQ(legs_of(out_)[0], (Points{{30.5f, 70.5f}, {30.5f, 85.5f}, {40.5f, 85.5f}, {40.5f, 80.5f}}));
    // A slanted line is refused.
    schtest::add_route_leg(out_, 0, 1, {5.5f, 5.5f, 8.5f, 9.5f}, nullptr);
    SchRouteLine slanted = scmd_find_route_line(out_, 7.0, 7.5);
    ASSERT_NE(slanted.leg, nullptr);
    EXPECT_EQ(scmd_move_route_line(slanted, 7.0, 12.0), SCH_EDIT_SLANTED);
}

TEST_F(RouteEdits, MakePointInsertsAVertexOnThePickedLine) {
    SchRouteLine line = scmd_find_route_line(out_, 30.7, 74.2);
    ASSERT_NE(line.leg, nullptr);
    RoutePoint* p = scmd_make_route_point(line, 30.7, 74.2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 30.5f);
    EXPECT_FLOAT_EQ(p->y, 74.2f);
    ASSERT_EQ(scmd_move_route_points(out_, {p}, 33.1, 74.9), SCH_EDIT_DONE);
    EXPECT_EQ(legs_of(out_)[0], (Points{{30.5f, 70.5f}, {33.5f, 74.5f}, {30.5f, 80.5f}, {40.5f, 80.5f}}));
}

TEST_F(RouteEdits, UnrouteOneTakesALineOutOfItsLeg) {
    struct Case {
        double row, column;   // a point on the line removed
        std::vector<Points> legs;
    };
    const std::vector<float> route{10.5f, 90.5f, 10.5f, 95.5f, 15.5f, 95.5f, 15.5f, 100.5f};
    const Case cases[] = {
        {12.0, 95.5, {Points{{10.5f, 90.5f}, {10.5f, 95.5f}}, Points{{15.5f, 95.5f}, {15.5f, 100.5f}}}},   // inner: split
        {10.5, 92.0, {Points{{10.5f, 95.5f}, {15.5f, 95.5f}, {15.5f, 100.5f}}}},                          // first line
        {15.5, 98.0, {Points{{10.5f, 90.5f}, {10.5f, 95.5f}, {15.5f, 95.5f}}}},                           // last line
    };
    for (const Case& c : cases) {
        sdb_free_route_lists(in_);
        schtest::add_route_leg(in_, 0, 1, route, nullptr);
        SchRouteLine line = scmd_find_route_line(in_, c.row, c.column);
        ASSERT_NE(line.leg, nullptr) << c.row << ", " << c.column;
        scmd_remove_route_line(line);
        EXPECT_EQ(legs_of(in_), c.legs) << c.row << ", " << c.column;
    }
    // A leg of one line goes altogether.
    sdb_free_route_lists(in_);
    schtest::add_route_leg(in_, 0, 1, {10.5f, 90.5f, 10.5f, 95.5f}, nullptr);
    scmd_remove_route_line(scmd_find_route_line(in_, 10.5, 93.0));
    EXPECT_TRUE(ring_is_empty(in_->legs));
}

TEST_F(RouteEdits, IdentityPlacesSetTheMarginAndMarginsHoldTheirIdentities) {
    struct Case {
        double column;
        int margin;
    };
    // M = 19, C = 116: left up to 19.5, right from 96.5.
    for (Case c : {Case{10.0, SCH_MARGIN_LEFT}, {19.5, SCH_MARGIN_LEFT}, {19.6, SCH_MARGIN_INSIDE},
                   {96.4, SCH_MARGIN_INSIDE}, {96.5, SCH_MARGIN_RIGHT}, {100.0, SCH_MARGIN_RIGHT}}) {
        out_->flags = static_cast<uint8_t>(out_->flags | SCH_CONNECTION_NO_IDENTITY);
        scmd_identity_on(out_, 40.0, c.column);
        EXPECT_FALSE(out_->flags & SCH_CONNECTION_NO_IDENTITY);
        EXPECT_EQ(sch_margin_mode(out_->flags), c.margin) << c.column;
        EXPECT_EQ(out_->y, static_cast<float>(c.column));
    }
    // Forced right: the identity stays in the right margin, and on the sheet.
    EXPECT_EQ(scmd_move_identity(out_, nullptr, 40.0, 90.0), SCH_EDIT_RIGHT_MARGIN);
    EXPECT_EQ(scmd_move_identity(out_, nullptr, 90.0, 100.0), SCH_EDIT_OFF_SHEET);
    EXPECT_EQ(scmd_move_identity(out_, nullptr, 42.0, 101.0), SCH_EDIT_DONE);
    EXPECT_EQ(out_->x, 42.0f);
    scmd_identity_on(out_, 40.0, 5.0);
    EXPECT_EQ(scmd_move_identity(out_, nullptr, 40.0, 30.0), SCH_EDIT_LEFT_MARGIN);
    // Copies: added while on, refused and all gone once off.
    EXPECT_TRUE(scmd_add_identity_copy(out_, 35.0, 40.0));
    EXPECT_EQ(ring_count(out_->points), 1);
    scmd_identity_off(out_);
    EXPECT_TRUE(ring_is_empty(out_->points));
    EXPECT_FALSE(scmd_add_identity_copy(out_, 35.0, 40.0));
    EXPECT_EQ(last_line(), "OUT has identity OFF. Can't make more copies of the identity.");
}

TEST_F(RouteEdits, ForcedMarginsAreRoutedAndKeptInStateTwo) {
    ASSERT_NE(sch_grid().words, nullptr);
    Connection* clk = sdb_signal_connection_on_page(signal("CLK"), page1_, 0);
    for (int margin : {SCH_MARGIN_LEFT, SCH_MARGIN_RIGHT, SCH_MARGIN_INSIDE, SCH_MARGIN_FREE}) {
        ASSERT_TRUE(scmd_force_margin(clk, margin));
        EXPECT_EQ(sch_margin_mode(clk->flags), margin);
        EXPECT_EQ(clk->flags & SCH_ROUTE_STATE_MASK, 2);
        EXPECT_FALSE(ring_is_empty(clk->legs)) << margin;
    }
}

TEST_F(RouteEdits, PageReferencesAreSwitchedOnEveryPage) {
    Signal* clk = signal("CLK");
    Connection* on1 = sdb_signal_connection_on_page(clk, page1_, 0);
    Connection* on2 = sdb_signal_connection_on_page(clk, page2_, 0);
    scmd_set_page_references(root_, clk, false);
    EXPECT_TRUE(clk->flags & SCH_SIGNAL_NO_REFERENCES);
    EXPECT_TRUE(ring_is_empty(on1->page_refs));
    EXPECT_TRUE(ring_is_empty(on2->page_refs));
    scmd_set_page_references(root_, clk, true);
    EXPECT_FALSE(clk->flags & SCH_SIGNAL_NO_REFERENCES);
    // Each page names the signal and the other page.
    auto texts = [](Connection* c) {
        std::string all;
        ring_for_each<ReferenceText>(c->page_refs, [&](ReferenceText* t) { all += t->text + "|"; });
        return all;
    };
    EXPECT_NE(texts(on1).find("CLK"), std::string::npos) << texts(on1);
    EXPECT_NE(texts(on1).find("2"), std::string::npos) << texts(on1);
    EXPECT_NE(texts(on2).find("1"), std::string::npos) << texts(on2);
}

}  // namespace

namespace {

// OUT's wire leg drawn as a staircase between the same two ends as the fixture's corner leg.
void staircase(Connection* out) {
    sdb_free_route_lists(out);
    schtest::add_route_leg(out, 0, 1,
                           {30.5f, 70.5f, 30.5f, 74.5f, 34.5f, 74.5f, 34.5f, 78.5f, 40.5f, 78.5f, 40.5f, 80.5f},
                           nullptr);
    schtest::add_route_leg(out, 0, 2, {20.5f, 70.5f, 20.5f, 75.5f}, nullptr);
    sch_clear_routing_grid();
    sch_build_routing_grid();
}

const Points kStairs = {{30.5f, 70.5f}, {30.5f, 74.5f}, {34.5f, 74.5f}, {34.5f, 78.5f}, {40.5f, 78.5f}, {40.5f, 80.5f}};

}  // namespace

TEST_F(RouteEdits, CleanUpWalksALegAnewAlongTheRowOfItsFirstLineAndKeepsItWhenAsked) {
    for (bool restore : {false, true}) {
        staircase(out_);
        out_->flags = static_cast<uint8_t>(out_->flags & ~SCH_ROUTE_STATE_MASK);   // automatic
        RingNode* old = nullptr;
        ASSERT_EQ(scmd_clean_up_route(out_, &old), SCH_CLEANUP_DONE);
        ASSERT_NE(old, nullptr);
        // From (30.5, 70.5) along row 30 to the end's column, then along column 80 to row 40;
        // the dashed leg to the identity stays as it was.
        std::vector<Points> cleaned = legs_of(out_);
        ASSERT_EQ(cleaned.size(), 2u);
        EXPECT_EQ(cleaned[0], (Points{{30.5f, 70.5f}, {30.5f, 80.5f}, {40.5f, 80.5f}}));
        EXPECT_EQ(cleaned[1], (Points{{20.5f, 70.5f}, {20.5f, 75.5f}}));
        scmd_clean_up_finish(out_, old, restore);
        EXPECT_EQ(old, nullptr);
        std::vector<Points> kept = legs_of(out_);
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0], restore ? kStairs : cleaned[0]) << restore;
        EXPECT_EQ(out_->flags & SCH_ROUTE_STATE_MASK, restore ? 0 : 3) << restore;
        // The map holds the route kept: the corner cell of the new leg is a wire cell or free.
        EXPECT_EQ(sch_grid_cell(34, 74) != SCH_CELL_FREE, restore) << restore;
    }
}

TEST_F(RouteEdits, CleanUpRefusesASlantedRouteAndCrossesOtherWiresAtRightAngles) {
    // A slanted wire: nothing changes.
    sdb_free_route_lists(out_);
    schtest::add_route_leg(out_, 0, 1, {30.5f, 70.5f, 35.5f, 75.5f, 40.5f, 75.5f}, nullptr);
    RingNode* old = nullptr;
    EXPECT_EQ(scmd_clean_up_route(out_, &old), SCH_CLEANUP_SLANTED);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(legs_of(out_), (std::vector<Points>{{{30.5f, 70.5f}, {35.5f, 75.5f}, {40.5f, 75.5f}}}));

    // A detour around IN's wire along row 60 (columns 70..90), its first line along row 50: the
    // walk starts along that row (one cell, where column 86 opens downward), runs down column 86
    // across IN's wire and back along row 70 to the end: as many points, 22 long instead of 40.
    sdb_free_route_lists(out_);
    schtest::add_route_leg(out_, 0, 1, {50.5f, 85.5f, 50.5f, 95.5f, 70.5f, 95.5f, 70.5f, 85.5f}, nullptr);
    sch_clear_routing_grid();
    sch_build_routing_grid();
    ASSERT_EQ(sch_grid_cell(60, 86), SCH_CELL_HORIZONTAL);
    ASSERT_EQ(scmd_clean_up_route(out_, &old), SCH_CLEANUP_DONE);
    EXPECT_EQ(legs_of(out_),
              (std::vector<Points>{{{50.5f, 85.5f}, {50.5f, 86.5f}, {70.5f, 86.5f}, {70.5f, 85.5f}}}));
    scmd_clean_up_finish(out_, old, false);
    EXPECT_EQ(sch_grid_cell(60, 86), SCH_CELL_CROSSING);
    EXPECT_EQ(sch_grid_cell(60, 85), SCH_CELL_HORIZONTAL);
}

TEST_F(RouteEdits, CleanUpTurnsToTheNextDirectionOfTheCycleWhenBlocked) {
    // From (60.5, 60.5) along row 60 toward (50.5, 95.5): IN's wire begins at column 70, so the
    // walk stops at column 69 and turns along the column (rows growing), the next direction after
    // "along a row", one cell to row 61 where the row opens again; along row 61 to column 95,
    // then back along column 95 up to row 50. Five points instead of six.
    sdb_free_route_lists(out_);
    schtest::add_route_leg(
        out_, 0, 1,
        {60.5f, 60.5f, 60.5f, 65.5f, 55.5f, 65.5f, 55.5f, 100.5f, 50.5f, 100.5f, 50.5f, 95.5f}, nullptr);
    sch_clear_routing_grid();
    sch_build_routing_grid();
    RingNode* old = nullptr;
    ASSERT_EQ(scmd_clean_up_route(out_, &old), SCH_CLEANUP_DONE);
    EXPECT_EQ(legs_of(out_), (std::vector<Points>{{{60.5f, 60.5f},
                                                   {60.5f, 69.5f},
                                                   {61.5f, 69.5f},
                                                   {61.5f, 95.5f},
                                                   {50.5f, 95.5f}}}));
    scmd_clean_up_finish(out_, old, true);
    EXPECT_EQ(legs_of(out_).front().size(), 6u);
}

// Two legs of OUT from (30.5, 70.5): a staircase to (34.5, 80.5), rebuilt first along row 30
// and up column 80; and a leg to (30.5, 78.5) whose first line leaves along row 30 too. Walked
// after the first, the second sees its new wire on row 30 (a cell along a row is no way along
// that row), so it turns up one row, runs along row 31 and comes back down to its end, instead
// of lying on top of the first.
TEST_F(RouteEdits, CleanUpWalksEachLegAroundTheLegsRebuiltBeforeIt) {
    sdb_free_route_lists(out_);
    schtest::add_route_leg(out_, 0, 1, {30.5f, 70.5f, 30.5f, 74.5f, 34.5f, 74.5f, 34.5f, 80.5f}, nullptr);
    schtest::add_route_leg(out_, 0, 1, {30.5f, 70.5f, 30.5f, 72.5f, 25.5f, 72.5f, 25.5f, 78.5f, 30.5f, 78.5f},
                           nullptr);
    sch_clear_routing_grid();
    sch_build_routing_grid();
    RingNode* old = nullptr;
    ASSERT_EQ(scmd_clean_up_route(out_, &old), SCH_CLEANUP_DONE);
    EXPECT_EQ(legs_of(out_), (std::vector<Points>{{{30.5f, 70.5f}, {30.5f, 80.5f}, {34.5f, 80.5f}},
                                                   {{30.5f, 70.5f}, {31.5f, 70.5f}, {31.5f, 78.5f}, {30.5f, 78.5f}}}));
    scmd_clean_up_finish(out_, old, false);
    // Both wires are in the map: row 30 and row 31 along, column 80 up.
    EXPECT_EQ(sch_grid_cell(30, 75), SCH_CELL_HORIZONTAL);
    EXPECT_EQ(sch_grid_cell(31, 75), SCH_CELL_HORIZONTAL);
    EXPECT_EQ(sch_grid_cell(32, 80), SCH_CELL_VERTICAL);
}
