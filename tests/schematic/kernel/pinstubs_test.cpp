// Pin stubs to a common column, worked by hand on a page of 20 rows and 60 columns: the name
// "AB" needs trunc(2 x 1.95 + 4) = 7 free columns beyond the outermost pin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "route_fixture.h"
#include "schematic/kernel/gridmap.h"
#include "schematic/kernel/pinstubs.h"
#include "schematic/kernel/sdb.h"

namespace {

using schtest::RoutePage;
using Legs = std::vector<std::string>;

RingNode* pin_list(const std::vector<PinInstance*>& pins) {
    RingNode* list = ring_new();
    for (PinInstance* p : pins) ring_insert_before(sdb_new_ref_cell(p), list);
    return list;
}

std::string right_stub(const char* row, const char* outer) {
    return "1/" + std::to_string(SCH_STUB_RIGHT_STATE) + ": " + row + "," + outer + "p " + row + ",10";
}

TEST(PinStubs, TheColumnLiesBeyondEnoughFreeColumnsUnlessAnObstacleIsInTheWay) {
    // Three pins of one part leaving right, their ends at column 10 in rows 5.5, 7.5 and 9.5:
    // c0 = trunc(10 + 1 + 0.5) = 11, and the columns from 12 on are tested over rows 3 .. 11
    // (two below the lowest to two above the highest pin).
    struct Case {
        const char* what;
        int row, column, code;   // a cell set first (code 0: none)
        const char* outer;       // the stubs' outer column: stub column + 1.5
    };
    const Case cases[] = {
        {"free: columns 12 .. 18 counted, the stub column is 19", 0, 0, 0, "20.5"},
        {"an obstacle at column 15 keeps the stubs beside the pins (c0 = 11)", 8, 15, SCH_CELL_OBSTACLE, "12.5"},
        {"code 1 on row 3, two below the lowest pin, does the same", 3, 13, 1, "12.5"},
        {"a wire at column 15 restarts the count: 16 .. 22, stub column 23", 4, 15, SCH_CELL_HORIZONTAL, "24.5"},
        {"a wire on row 11, two above the highest pin, counts too: 15 .. 21", 11, 14, SCH_CELL_VERTICAL, "23.5"},
        {"a wire on row 12 lies beyond the tested rows", 12, 14, SCH_CELL_VERTICAL, "20.5"},
    };
    for (const Case& k : cases) {
        RoutePage page(20, 60, 4, 2);
        PinInstance* a = page.pin(5.5, 10, 2);
        PinInstance* b = page.part_pin(a, 7.5, 10, 2);
        PinInstance* c = page.part_pin(a, 9.5, 10, 2);
        Connection* conn = page.connection(page.signal("AB", {a, b, c}));
        if (k.code) sch_grid_set_cell(k.row, k.column, k.code);
        RingNode* list = pin_list({c, a, b});
        sch_autoroute_pins(list, conn, false);
        EXPECT_TRUE(ring_is_empty(list)) << k.what;
        sdb_free_ref_list(list);
        // In the part's pin order, each from its outer end (attached to the pin) to its end.
        EXPECT_EQ(RoutePage::legs(conn),
                  (Legs{right_stub("5.5", k.outer), right_stub("7.5", k.outer), right_stub("9.5", k.outer)}))
            << k.what;
    }
}

TEST(PinStubs, TheStubColumnStaysOnThePage) {
    RoutePage page(20, 60, 4, 2);
    // Pins leaving left with their ends at column 3: the search reaches column 0 after one free
    // column; the stub column is held at 1, so the outer ends lie at 0.5, on the page.
    PinInstance* a = page.pin(5.5, 3, 1);
    PinInstance* b = page.part_pin(a, 6.5, 3, 1);
    // Pins leaving right with their ends at column 57: held at C - 1 = 59, outer ends at 60.5.
    PinInstance* c = page.pin(12.5, 57, 2);
    Connection* conn = page.connection(page.signal("AB", {a, b, c}));
    RingNode* list = pin_list({a, b, c});
    sch_autoroute_pins(list, conn, false);
    sdb_free_ref_list(list);
    const std::string left = "1/" + std::to_string(SCH_STUB_LEFT_STATE) + ": ";
    const std::string right = "1/" + std::to_string(SCH_STUB_RIGHT_STATE) + ": ";
    EXPECT_EQ(RoutePage::legs(conn), (Legs{left + "5.5,0.5p 5.5,3", left + "6.5,0.5p 6.5,3", right + "12.5,60.5p 12.5,57"}));
}

TEST(PinStubs, BothSidesOfAPartGoOppositeWaysAndOtherPagesGetAnUnroutedConnection) {
    RoutePage page(20, 60, 4, 2);
    // Left side at column 20 (leaving left), right side at column 30, and a pin leaving upward
    // at (12, 25), which goes with the right side.
    PinInstance* l1 = page.pin(5.5, 20, 1);
    PinInstance* l2 = page.part_pin(l1, 7.5, 20, 1);
    PinInstance* r1 = page.part_pin(l1, 5.5, 30, 2);
    PinInstance* up = page.part_pin(l1, 12, 25, 4);
    Page* second = sdb_new_page("2", page.page->format, sdb_state().root_level);
    PinInstance* away = page.pin(3.5, 10, 2, second);
    Signal* s = page.signal("AB", {l1, l2, r1, up, away});
    Connection* conn = page.connection(s);
    RingNode* list = pin_list({l1, l2, r1, up, away});
    sch_autoroute_pins(list, conn, false);
    sdb_free_ref_list(list);
    // Left: c0 = trunc(20 - 1 + 0.5) = 19; columns 18 .. 12 free, stub column 11, outer ends
    // at 10.5. Right: E = 30, c0 = 31; 32 .. 38 free, stub column 39, outer ends at 40.5.
    const std::string left = "1/" + std::to_string(SCH_STUB_LEFT_STATE) + ": ";
    const std::string right = "1/" + std::to_string(SCH_STUB_RIGHT_STATE) + ": ";
    EXPECT_EQ(RoutePage::legs(conn), (Legs{left + "5.5,10.5p 5.5,20", left + "7.5,10.5p 7.5,20",
                                           right + "5.5,40.5p 5.5,30", right + "12,40.5p 12,25"}));
    Connection* there = sdb_signal_connection_on_page(s, second, 0);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->flags & 7, 1);
    EXPECT_TRUE(ring_is_empty(there->legs));
    EXPECT_EQ(ring_count(second->connections), 1);
}

}  // namespace
