// The automatic router on small maps, worked by hand: the page is 10 rows by 60 columns with
// band width 4 and reference width 2, so the margin width M is 3 and the trunk band is columns
// 20 .. 32. Every case compares the legs (byte/state and points, "p" at a pin) and the cells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "base/mem.h"
#include "route_fixture.h"
#include "schematic/kernel/conndraw.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/router.h"
#include "schematic/kernel/rtr.h"
#include "schematic/kernel/sdb.h"

namespace {

using schtest::RoutePage;
using Legs = std::vector<std::string>;

constexpr int kNoIdentity = SCH_CONNECTION_NO_IDENTITY;

class RouterTest : public ::testing::Test {
protected:
    RoutePage page_{10, 60, 4, 2};
};

// Cells changed on a row: the row, the first column, the codes from there.
using Change = std::tuple<int, int, std::string>;

// Every row of the 10 x 60 map.
std::vector<std::string> whole_map() {
    std::vector<std::string> rows;
    for (int r = 1; r <= 10; ++r) rows.push_back(RoutePage::cells(r, 0, 60));
    return rows;
}

// Every cell of the map is as it was before, but for the changes.
void expect_map(const std::vector<std::string>& before, const std::vector<Change>& changes, const std::string& what = "") {
    std::vector<std::string> expected = before;
    for (const auto& [row, column, cells] : changes)
        expected[static_cast<size_t>(row - 1)].replace(static_cast<size_t>(column), cells.size(), cells);
    std::vector<std::string> after = whole_map();
    for (size_t r = 0; r < after.size(); ++r) EXPECT_EQ(after[r], expected[r]) << what << " row " << r + 1;
}

// ---- The pieces --------------------------------------------------------------------------

TEST_F(RouterTest, JogOffsetsFollowTheirOrdersWithTheRotationCounter) {
    struct Case {
        bool small;
        int k, counter, offset, counter_after;
    };
    const Case cases[] = {
        {false, 1, 0, 2, 0},   {false, 15, 0, 30, 0},  {false, 16, 0, 3, 0},   {false, 31, 0, 1, 0},
        {false, 32, 0, 0, 0},  {false, 1, 5, 12, 5},   {false, 30, 5, 6, -27}, // 35 wraps to entry 3
        {false, 1, 40, 2, 0},  {false, 2, -5, 4, 0},                            // out of range: reset
        {true, 1, 0, 2, 0},    {true, 5, 0, 1, 0},     {true, 9, 0, 0, 0},     {true, 10, 0, 9, 0},
        {true, 3, 8, 2, -2},   {true, 1, 11, 2, 0},
    };
    for (const Case& c : cases) {
        int counter = c.counter;
        int offset = c.small ? rtr_offset_step_small(c.k, &counter) : rtr_offset_step(c.k, &counter);
        EXPECT_EQ(offset, c.offset) << c.small << " k " << c.k << " counter " << c.counter;
        EXPECT_EQ(counter, c.counter_after) << c.small << " k " << c.k << " counter " << c.counter;
    }
}

TEST_F(RouterTest, JogDirectionsAndTheTrunkBand) {
    const RtrPage pg = rtr_page();
    ASSERT_EQ(pg.margin, 3);
    ASSERT_EQ(pg.band, 4);
    struct Case {
        int c, other, d, od, jog;
    };
    const Case cases[] = {
        {10, 20, 0, 2, 0},    // no direction
        {2, 20, 2, 1, -1},    // at the left edge
        {58, 20, 2, 1, -1},   // beyond C - M
        {10, 5, 2, 1, 1},     {10, 20, 1, 2, -1},
        {10, 20, 3, 4, 1},    {10, 5, 4, 3, -1}, {10, 10, 3, 3, -1},   // toward the other vertical end
        {10, 20, 3, 2, 0},    // vertical toward a horizontal end: none yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtr_jog_direction(pg, c.c, c.other, c.d, c.od), c.jog) << c.c << " " << c.other << " " << c.d;
    EXPECT_FALSE(rtr_column_allowed(pg, 19, 1));
    EXPECT_TRUE(rtr_column_allowed(pg, 20, 1));
    EXPECT_TRUE(rtr_column_allowed(pg, 32, 1));
    EXPECT_FALSE(rtr_column_allowed(pg, 33, 1));
    // Band 1 (columns 24 .. 27) taken: mode 2 refuses it, mode 1 does not look.
    sch_grid().bands[1] = 1;
    EXPECT_TRUE(rtr_column_allowed(pg, 23, 2));
    EXPECT_FALSE(rtr_column_allowed(pg, 24, 2));
    EXPECT_FALSE(rtr_column_allowed(pg, 27, 2));
    EXPECT_TRUE(rtr_column_allowed(pg, 28, 2));
    EXPECT_TRUE(rtr_column_allowed(pg, 24, 1));
}

TEST_F(RouterTest, RowRunsPassFreeCellsAndCrossedWiresUpToTheirEnd) {
    sch_grid_set_cell(5, 5, SCH_CELL_VERTICAL);
    sch_grid_set_cell(5, 9, SCH_CELL_HORIZONTAL);
    sch_grid_set_cell(5, 13, SCH_CELL_JUNCTION);
    sch_grid_set_cell(3, 21, SCH_CELL_OBSTACLE);
    struct Case {
        int row, from, to;
        bool own, free;
    };
    const Case cases[] = {
        {5, 0, 9, false, true},     // the end column is not tested
        {5, 0, 10, false, false},   // a wire along the row is not crossed
        {5, 10, 9, false, true},
        {5, 13, 20, false, false},  {5, 13, 20, true, true},   // the run's own junction
        {5, 20, 13, true, true},    {5, 14, 14, false, true},
        // Whole free words are passed at once, either way; the block in the middle is found.
        {3, 0, 40, false, false},   {3, 0, 21, false, true},   {3, 40, 21, false, true},
        {3, 40, 20, false, false},  {3, 60, 22, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtr_row_run_free(c.row, c.from, c.to, c.own), c.free) << c.row << ": " << c.from << " -> " << c.to;
}

TEST_F(RouterTest, TextCellsAndTheRowsOfVerticalEnds) {
    const RtrPage pg = rtr_page();
    // A name of two characters at column 20 needs columns 20 .. 25 (2 x 1.95 + 22).
    EXPECT_TRUE(rtr_cell_free_for_text(pg, 5, 20, 2));
    sch_grid_set_cell(5, 26, SCH_CELL_OBSTACLE);
    EXPECT_TRUE(rtr_cell_free_for_text(pg, 5, 20, 2));
    sch_grid_set_cell(5, 25, SCH_CELL_OBSTACLE);
    EXPECT_FALSE(rtr_cell_free_for_text(pg, 5, 20, 2));
    // The margins look at one cell further in: column 14 on the left, C - M on the right.
    sch_grid_set_cell(6, 14, SCH_CELL_OBSTACLE);
    sch_grid_set_cell(7, 57, SCH_CELL_OBSTACLE);
    EXPECT_FALSE(rtr_cell_free_for_text(pg, 6, 0, 9));
    EXPECT_TRUE(rtr_cell_free_for_text(pg, 7, 0, 9));
    EXPECT_FALSE(rtr_cell_free_for_text(pg, 7, 60, 9));
    EXPECT_TRUE(rtr_cell_free_for_text(pg, 6, 60, 9));

    // A vertical end at (3, 10) leaving upward toward a jog at column 12.
    EXPECT_EQ(rtr_free_row_for_vertical_end(pg, 3, 12, 10, 4), 3);
    sch_grid_set_cell(3, 11, SCH_CELL_OBSTACLE);           // row 3 cannot run to the jog
    EXPECT_EQ(rtr_free_row_for_vertical_end(pg, 3, 12, 10, 4), 4);
    sch_grid_set_cell(4, 10, SCH_CELL_HORIZONTAL);         // a wire along row 4 is passed over
    EXPECT_EQ(rtr_free_row_for_vertical_end(pg, 3, 12, 10, 4), 5);
    sch_grid_set_cell(4, 10, SCH_CELL_OBSTACLE);           // anything else ends the search
    EXPECT_EQ(rtr_free_row_for_vertical_end(pg, 3, 12, 10, 4), 3);
    EXPECT_EQ(rtr_free_row_for_vertical_end(pg, 3, 12, 10, 2), 3);   // a horizontal end
    EXPECT_EQ(rtr_free_row_for_vertical_end(pg, 8, 10, 10, 3), 8);   // no jog, its cell free
}

TEST_F(RouterTest, CollinearPointsGoAndCrossingPathsAreJoined) {
    std::vector<RtrCell> p = {{1, 1}, {1, 3}, {1, 3}, {1, 5}, {4, 5}};
    rtr_drop_collinear(p);
    EXPECT_EQ(p, (std::vector<RtrCell>{{1, 1}, {1, 5}, {4, 5}}));
    p = {{1, 1}, {1, 5}, {1, 3}};
    rtr_drop_collinear(p);
    EXPECT_EQ(p, (std::vector<RtrCell>{{1, 1}, {1, 3}}));

    const std::vector<std::vector<RtrCell>> recorded = {{{5, 4}, {5, 14}}};
    // The new path's upright segment crosses the recorded row at (5, 12): the path now follows
    // the recorded one from its start to there.
    p = {{5, 14}, {5, 12}, {8, 12}, {8, 14}};
    EXPECT_TRUE(rtr_join_crossing_path(p, recorded));
    EXPECT_EQ(p, (std::vector<RtrCell>{{5, 4}, {5, 12}, {8, 12}, {8, 14}}));
    // A path rebuilt on a longer recorded one grows past seven points: here to ten.
    p = {{8, 14}, {8, 11}, {2, 11}, {2, 16}, {4, 16}, {4, 20}};
    EXPECT_TRUE(rtr_join_crossing_path(p, {{{1, 1}, {1, 5}, {3, 5}, {3, 9}, {5, 9}, {5, 13}}}));
    EXPECT_EQ(p, (std::vector<RtrCell>{{1, 1}, {1, 5}, {3, 5}, {3, 9}, {5, 9}, {5, 11}, {2, 11}, {2, 16}, {4, 16}, {4, 20}}));
    // Meeting at a point both paths have is no crossing.
    p = {{5, 14}, {8, 14}};
    EXPECT_FALSE(rtr_join_crossing_path(p, recorded));
    EXPECT_EQ(p, (std::vector<RtrCell>{{5, 14}, {8, 14}}));
}

TEST_F(RouterTest, RoutePointsSortByColumnThenByRowsFromTheFirst) {
    RingNode* list = sdb_state().route_scratch1;
    const float points[][2] = {{8, 20}, {2, 10}, {6, 10}, {4, 10}, {1, 30}, {3, 20}, {1, 20}};
    for (const auto& xy : points) {
        RoutePoint* p = sdb_new_route_point(nullptr);
        p->x = xy[0];
        p->y = xy[1];
        ring_insert_before(p, list);
    }
    sch_sort_route_points(list);
    std::vector<std::pair<float, float>> order;
    ring_for_each<RoutePoint>(list, [&](RoutePoint* p) { order.push_back({p->x, p->y}); });
    // Row 2 is the first point's; (1, 20) and (3, 20) are one row from it: the lower first.
    EXPECT_EQ(order, (std::vector<std::pair<float, float>>{{2, 10}, {4, 10}, {6, 10}, {1, 20}, {3, 20}, {8, 20}, {1, 30}}));
    sch_clear_route_points();
}

// ---- Whole connections -------------------------------------------------------------------

TEST_F(RouterTest, AStraightRouteRunsAlongTheRowOfBothPins) {
    // From (5, 4) leaving right to (5, 14) leaving left: the first jogs (2 columns in) meet on
    // row 5, the straight points drop out.
    Connection* c = page_.connection(page_.signal("N", {page_.pin(5.5, 4.5, 2), page_.pin(5.5, 14.5, 1)}, kNoIdentity));
    const std::vector<std::string> before = whole_map();
    page_.route(c);
    EXPECT_EQ(RoutePage::legs(c), (Legs{"1/0: 5.5,4.5p 5.5,14.5p"}));
    expect_map(before, {{5, 4, std::string(11, '6')}});
    EXPECT_EQ(c->flags & 7, 0);
}

TEST_F(RouterTest, PathCasesWorkedByHand) {
    struct Case {
        const char* name;
        double a[3], t[3];             // row, column, direction of the two pins
        std::vector<std::array<int, 5>> blocks;   // cells closed first: rows, columns, code
        Legs legs;
        std::vector<std::pair<int, std::string>> rows;   // row, cells of columns 3 .. 15
    };
    const Case cases[] = {
        {"jog: down column 6 (two in from the start), along row 8",
         {5.5, 4.5, 2}, {8.5, 14.5, 1}, {},
         {"1/0: 5.5,4.5p 5.5,6.5 8.5,6.5 8.5,14.5p"},
         {{5, ".665........."}, {6, "...8........."}, {7, "...8........."}, {8, "...566666666."}}},
        {"jog around a block: column 6 is closed, the target's column 12 takes the turn",
         {5.5, 4.5, 2}, {8.5, 14.5, 1}, {{6, 5, 7, 8, 15}},
         {"1/0: 5.5,4.5p 5.5,12.5 8.5,12.5 8.5,14.5p"},
         {{5, ".666666665..."}, {6, "..ffff...8..."}, {7, "..ffff...8..."}, {8, ".........566."}}},
        {"middle row: column 6 reaches row 7, column 12 row 6; row 6 joins them",
         {5.5, 4.5, 2}, {8.5, 14.5, 1}, {{8, 5, 8, 8, 15}, {5, 12, 5, 12, 15}},
         {"1/0: 5.5,4.5p 5.5,6.5 6.5,6.5 6.5,12.5 8.5,12.5 8.5,14.5p"},
         {{5, ".665.....f..."}, {6, "...5666665..."}, {7, ".........8..."}, {8, "..ffff...566."}}},
        {"U-detour: a wall across rows 3 .. 7 at column 9, passed above in the second pass",
         {5.5, 4.5, 2}, {5.5, 14.5, 1}, {{3, 9, 7, 9, 15}},
         {"1/0: 5.5,4.5p 5.5,6.5 8.5,6.5 8.5,12.5 5.5,12.5 5.5,14.5p"},
         {{5, ".665..f..566."}, {6, "...8..f..8..."}, {7, "...8..f..8..."}, {8, "...5666665..."}}},
        {"vertical start: up column 4 from row 3, then along row 8",
         {3.5, 4.5, 4}, {8.5, 14.5, 1}, {},
         {"1/0: 3.5,4.5p 8.5,4.5 8.5,14.5p"},
         {{3, ".8..........."}, {4, ".8..........."}, {5, ".8..........."}, {6, ".8..........."},
          {7, ".8..........."}, {8, ".56666666666."}}},
        {"a wall across the page leaves only a dotted line half a cell inside the pins",
         {5.5, 4.5, 2}, {5.5, 14.5, 1}, {{1, 9, 10, 9, 15}},
         {"3/0: 5.5,4 5.5,15"},
         {{5, "......f......"}, {1, "......f......"}}},
    };
    for (const Case& k : cases) {
        RoutePage page(10, 60, 4, 2);
        for (const auto& b : k.blocks) RoutePage::block(b[0], b[1], b[2], b[3], b[4]);
        Connection* c = page.connection(page.signal(
            "N", {page.pin(k.a[0], k.a[1], static_cast<int>(k.a[2])), page.pin(k.t[0], k.t[1], static_cast<int>(k.t[2]))},
            kNoIdentity));
        // The rows listed are as given from column 3 on; every other cell stays as it was.
        const std::vector<std::string> before = whole_map();
        std::vector<Change> changes;
        for (const auto& [row, cells] : k.rows) changes.emplace_back(row, 3, cells);
        page.route(c);
        EXPECT_EQ(RoutePage::legs(c), k.legs) << k.name;
        expect_map(before, changes, k.name);
    }
}

TEST_F(RouterTest, CrossingAWireLeavesCode7AndNoPoint) {
    // A wire of another connection along column 9; the pins' exact ends lie on cell corners.
    RoutePage::block(1, 9, 10, 9, SCH_CELL_VERTICAL);
    Connection* c = page_.connection(page_.signal("N", {page_.pin(5, 4, 2), page_.pin(5, 14, 1)}, kNoIdentity));
    const std::vector<std::string> before = whole_map();
    page_.route(c);
    EXPECT_EQ(RoutePage::legs(c), (Legs{"1/0: 5,4p 5.5,4.5 5.5,14.5 5,14p"}));
    expect_map(before, {{5, 4, "66666766666"}});
    EXPECT_EQ(RoutePage::column_cells(9, 1, 10), "8888788888");
}

TEST_F(RouterTest, AThirdPinLeavesTheFirstWireAtAJunction) {
    // B lies within 5 columns of C and closer to it than the root A: C is routed from B; its
    // path crosses A-B's row at (5, 12) and is rebuilt to follow it from A, leaving it there.
    PinInstance* a = page_.pin(5.5, 4.5, 2);
    PinInstance* b = page_.pin(5.5, 14.5, 1);
    PinInstance* c = page_.pin(8.5, 14.5, 1);
    Connection* k = page_.connection(page_.signal("N", {c, a, b}, kNoIdentity));
    const std::vector<std::string> before = whole_map();
    page_.route(k);
    EXPECT_EQ(RoutePage::legs(k), (Legs{"1/0: 5.5,4.5p 5.5,14.5p", "1/1: 5.5,12.5 8.5,12.5 8.5,14.5p"}));
    expect_map(before, {{5, 4, "66666666466"}, {6, 12, "8"}, {7, 12, "8"}, {8, 12, "566"}});
}

TEST_F(RouterTest, TwoPinsInOneCellAreJoinedByHalfCellLegs) {
    // B (leaving left) and C (leaving right) end in cell (5, 10).
    PinInstance* b = page_.pin(5.5, 10.3, 1);
    PinInstance* c = page_.pin(5.5, 10.7, 2);
    Connection* k = page_.connection(page_.signal("N", {b, c}, kNoIdentity));
    std::vector<std::string> before = whole_map();
    page_.route(k);
    EXPECT_EQ(RoutePage::legs(k), (Legs{"1/0: 5.5,11 5.5,10.5", "1/0: 5.5,10.5 5.5,10"}));
    expect_map(before, {{5, 10, "9"}});

    // With the root A before them the wire from A passes the cell: 9 becomes 5 and the second
    // half-cell leg gets state bit 1.
    RoutePage other(10, 60, 4, 2);
    PinInstance* a = other.pin(5.5, 4.5, 2);
    b = other.pin(5.5, 10.3, 1);
    c = other.pin(5.5, 10.7, 2);
    k = other.connection(other.signal("N", {a, b, c}, kNoIdentity));
    before = whole_map();
    other.route(k);
    EXPECT_EQ(RoutePage::legs(k),
              (Legs{"1/0: 5.5,11 5.5,10.5", "1/1: 5.5,10.5 5.5,10", "1/0: 5.5,4.5p 5.5,10.5 5.5,10.3p"}));
    expect_map(before, {{5, 4, "6666665"}});
}

TEST_F(RouterTest, ReferencesLeadTheWireToTheMarginWhereItEndsAtColumnM) {
    // One pin at (5, 30) leaving left and one reference text for the left margin; the identity
    // was switched off and comes on.
    Connection* c = page_.connection(page_.signal("N1", {page_.pin(5.5, 30.5, 1)}, kNoIdentity));
    ReferenceText* t = sdb_new_reference_text(page_.page);
    ASSERT_EQ(t->text.size(), 2u);
    t->text = "N1";
    ring_insert_before(t, sdb_state().reference_texts1);
    const std::vector<std::string> before = whole_map();
    sch_collect_route_points(c);
    sch_route_connection(c);
    sch_clear_route_points();
    EXPECT_EQ(RoutePage::legs(c), (Legs{"1/0: 5.5,30.5p 5.5,3.5"}));
    // The text's box (rows 4.45 .. 5.55, columns 0 .. 3.9) is closed over the wire's end.
    expect_map(before, {{4, 0, "ffff"}, {5, 0, "ffff" + std::string(27, '6')}});
    EXPECT_EQ(c->x, 5.0f);
    EXPECT_EQ(c->y, 0.0f);
    EXPECT_EQ(ring_count(c->page_refs), 1);
    EXPECT_TRUE(ring_is_empty(sdb_state().reference_texts1));
    EXPECT_EQ(c->flags & kNoIdentity, 0);
}

TEST_F(RouterTest, WithoutReferencesTheIdentityGetsADashedWireAndItsPlace) {
    // The pair as in the straight route, then from its right end (5, 14) to the identity
    // column 14 + 6: the dashed leg leaves the wire at a junction and ends three columns before
    // its last cell; the name "N1" stands at (5, 22) in a closed box 2 x 1.6 columns long.
    Connection* c = page_.connection(page_.signal("N1", {page_.pin(5.5, 4.5, 2), page_.pin(5.5, 14.5, 1)}));
    const std::vector<std::string> before = whole_map();
    page_.route(c);
    EXPECT_EQ(RoutePage::legs(c), (Legs{"1/0: 5.5,4.5p 5.5,14.5p", "2/2: 5.5,14.5 5.5,18.5"}));
    expect_map(before, {{4, 22, "ffff"}, {5, 4, std::string(10, '6') + "5" + std::string(7, '6') + "ffff"}});
    EXPECT_EQ(c->x, 5.0f);
    EXPECT_EQ(c->y, 22.0f);
}

TEST_F(RouterTest, SupplyNetsGetSymbolCellsAndNoWires) {
    testutil::ScopedEnv env;
    testutil::TempDir dir;
    env.set("CAE_DIALOGUE_LOG", dir.file("dialogue.txt"));
    sch_grid_set_cell(7, 20, SCH_CELL_HORIZONTAL);
    Signal* gnd = page_.signal("GND", {page_.pin(5.5, 10.5, 2), page_.pin(7.5, 20.5, 1), page_.pin(3.5, 30.5, 1)});
    gnd->flags |= SCH_SIGNAL_SYMBOLS;
    Connection* c = page_.connection(gnd);
    const std::vector<std::string> before = whole_map();
    page_.route(c);
    EXPECT_TRUE(ring_is_empty(c->legs));
    // The taken cell (7, 20) keeps its wire.
    expect_map(before, {{5, 10, "2"}, {3, 30, "2"}});
    EXPECT_NE(testutil::read_file(dir.file("dialogue.txt")).find("\nCan't draw conn. symbol for: GND"), std::string::npos);
}

TEST_F(RouterTest, ASupplyNetsOwnSymbolIsNoTakenCell) {
    // Two pins of GND end in one cell, and the net is routed a second time: one symbol cell,
    // and nothing to complain of.
    testutil::ScopedEnv env;
    testutil::TempDir dir;
    env.set("CAE_DIALOGUE_LOG", dir.file("dialogue.txt"));
    Signal* gnd = page_.signal("GND", {page_.pin(5.5, 10.5, 2), page_.pin(5.5, 10.5, 1), page_.pin(3.5, 30.5, 1)});
    gnd->flags |= SCH_SIGNAL_SYMBOLS;
    Connection* c = page_.connection(gnd);
    const std::vector<std::string> before = whole_map();
    page_.route(c);
    page_.route(c);
    EXPECT_TRUE(ring_is_empty(c->legs));
    expect_map(before, {{5, 10, "2"}, {3, 30, "2"}});
    EXPECT_EQ(testutil::read_file(dir.file("dialogue.txt")).find("Can't draw conn. symbol"), std::string::npos);
}

TEST_F(RouterTest, PinsFarOffThePageOrWithoutNumbersGetDottedLines) {
    // Pin lines of a damaged library may put a pin anywhere: its cell is held just beyond the
    // largest map, reads as an obstacle, and the pair is left unrouted.
    PinInstance* far = page_.pin(1.0e30, 1.0e30, 2);
    PinInstance* nan = page_.pin(std::nan(""), 20.5, 1);
    Connection* c = page_.connection(page_.signal("N", {far, page_.pin(5.5, 14.5, 1), nan}, kNoIdentity));
    const std::vector<std::string> before = whole_map();
    page_.route(c);
    expect_map(before, {});
    ASSERT_EQ(ring_count(c->legs), 2);
    ring_for_each<RouteLeg>(c->legs, [](RouteLeg* leg) { EXPECT_EQ(leg->byte, SCH_LEG_DOTTED); });
    // From the root at (5, 14), half a cell inside its pin line: to the centre of the cell of
    // the pin without a row (row held at -10001; its line has no direction), then, starting
    // again from the root, to the far pin (cell 10001, 10001), whose line lost its length to
    // the float's precision and so counts as leaving toward smaller columns.
    EXPECT_EQ(RoutePage::legs(c), (Legs{"3/0: 5.5,15 -10000.5,20.5", "3/1: 5.5,15 10001.5,10002"}));
}

TEST_F(RouterTest, NothingIsRoutedWithoutAMap) {
    Connection* c = page_.connection(page_.signal("N", {page_.pin(5.5, 4.5, 2), page_.pin(5.5, 14.5, 1)}, 1));
    sch_grid_reset();
    page_.route(c);
    EXPECT_TRUE(ring_is_empty(c->legs));
    EXPECT_EQ(c->flags & 7, 1);
}

}  // namespace
