// The clearance test on a hand-built board: each rule of the test with worked boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor_test_util.h"
#include "pcb/editor/pspace.h"

using namespace edtest;

namespace {

class Space : public EditorTest {
protected:
    Board b{4000, 3000};
    int32_t p1 = 0, v1 = 0, j1 = 0, l1 = 0, l2 = 0, f1 = 0, e1 = 0, member = 0;

    void SetUp() override {
        EditorTest::SetUp();
        // P1: DIL of 8 pads at (1000, 1000), pitch 100, rows 300 apart, land radius 28:
        // pads on y 1000 and 1300, box 972..1328, space-test box 933..1367.
        p1 = b.add({id(2, 1), 0, 972, 972, 1328, 1328, 0, 0, 0, 28, 39, 8, 1000, 1000, 933, 933, 1367, 1367, 100, 300},
                   std::vector<int32_t>(32, 0));
        v1 = b.add({id(7, 1), 0, 2972, 2472, 3028, 2528, 0, 0, 0, 0, 0, 1, 3000, 2500});
        const int32_t erased = b.add({id(0, 9), 0, 1900, 1900, 2100, 2100});
        b.put(erased, 0, {PCB_ERASED_ID});
        j1 = b.add({id(4, 1), 0, 2000, 500, 2400, 900, 0, 0, 0, 2, 0, 1, 2200, 700}, {2000, 500, 2400, 900});
        l1 = b.add({id(0, 1), 0, 500, 2500, 800, 2600, 0, 0, 0, 3, 7, 100, 500, 2500});   // copper text, NC side
        l2 = b.add({id(0, 2), 0, 1500, 2500, 1800, 2600, 0, 0, 0, 3, 0, 100, 1500, 2500, 0, 0, 0, 0, 1});   // silk
        // F1: flat pack of 16 pads on the NC side (word 10 = 4 x 2 + 1), pad depth 70.
        f1 = b.add({id(6, 1), 0, 3000, 1000, 3400, 1400, 0, 0, 0, 50, 9, 16, 3200, 1200, 25, 70},
                   std::vector<int32_t>(64, 0));
        // E1: labelled edge connector; its space-test box reaches 39 beyond its body.
        e1 = b.add({id(3, 1), 0, 1970, 0, 2330, 275, 'X' * 256 + '1', 0, 0, 100, 4, 4, 2000, 0, 1931, 0, 2369, 314},
                   std::vector<int32_t>(16, 0));
        // A pad-group member (word 6 negative), its space-test box on its land.
        member = b.add({id(2, 2), 0, 2500, 2000, 2556, 2056, -1, id(4, 1), 0, 28, 39, 1, 2528, 2028, 2500, 2000,
                        2556, 2056});
        // P4: two pads in one row at (500, 1500) and (700, 1500): its bands lie across x,
        // (472, 542) and (658, 728), 2 x 28 + 14 wide.
        b.add({id(2, 4), 0, 472, 1472, 728, 1528, 0, 0, 0, 28, 39, 2, 500, 1500, 472, 1472, 728, 1528, 200, 0},
              std::vector<int32_t>(32, 0));
        // P5: DIL of 4 oval pads (word 25 bit 4) at (500, 300), rows 300 apart, ovals 112 long
        // along y: box 472..628 x 244..656, bands on y 112 + 14 wide, (244, 370) and (530, 656).
        b.add({id(2, 5), 0, 472, 244, 628, 656, 0, 0, 0, 28, 39, 4, 500, 300, 472, 244, 628, 656, 100, 300, 0, 0, 0,
               0, 0, 0x10, 112},
              std::vector<int32_t>(32, 0));
        use_board(b);
    }
};

struct Case {
    const char* name;
    int32_t x1, y1, x2, y2;
    int filter, component;
    PcbSpaceMode mode;
    PcbViewSide side;
    int work_layer;
    int32_t excluded;
    int result;
};

}  // namespace

TEST_F(Space, EachRuleOfTheTest) {
    const PcbSpaceMode L = PGEO_SPACE_LAYER, S = PGEO_SPACE_SIDE;
    const PcbViewSide C = PCB_SIDE_C, N = PCB_SIDE_N;
    const int ANY = PGEO_FILTER_ANY, PAD = PGEO_FILTER_NEW_PAD;
    const Case cases[] = {
        {"far from everything", 100, 100, 200, 200, ANY, 0, L, C, 0, 0, -1},
        {"on the DIL", 1100, 1100, 1150, 1150, ANY, 0, L, C, 0, 0, 2},
        {"touching the right board edge", 3900, 2800, 4000, 3000, ANY, 0, L, C, 0, 0, -1},
        {"one mil beyond the right edge", 3900, 2800, 4001, 3000, ANY, 0, L, C, 0, 0, -8},
        {"one mil above the top edge", 3900, 2800, 3950, 3001, ANY, 0, L, C, 0, 0, -8},
        {"left of the board, non-component side", -5, 100, 50, 200, ANY, 0, S, N, 0, 0, -8},
        {"at x 0 on the non-component side", 0, 100, 50, 200, ANY, 0, S, N, 0, 0, -1},
        {"exactly the tolerance from the DIL", 1381, 1100, 1400, 1150, ANY, 0, L, C, 0, 0, 2},
        {"one mil more than the tolerance", 1382, 1100, 1400, 1150, ANY, 0, L, C, 0, 0, -1},
        {"over an erased element", 1950, 1950, 2050, 2050, ANY, 0, L, C, 0, 0, -1},
        {"new via between the DIL rows", 1122, 1122, 1178, 1178, PAD, 0, L, C, 0, 0, -1},
        {"any element between the DIL rows", 1122, 1122, 1178, 1178, ANY, 0, L, C, 0, 0, 2},
        {"new pad inside a pad band", 1100, 980, 1150, 1010, PAD, 0, L, C, 0, 0, 2},
        {"new pad straddling both bands", 1100, 960, 1150, 1400, PAD, 0, L, C, 0, 0, 2},
        {"new pad inside a pad group", 2100, 600, 2200, 700, PAD, 0, L, C, 0, 0, -1},
        {"new component inside a pad group", 2100, 600, 2200, 700, ANY, 0, L, C, 0, 0, 4},
        {"NC text, side test for NC", 600, 2520, 700, 2580, ANY, 0, S, N, 0, 0, 0},
        {"NC text, side test for C", 600, 2520, 700, 2580, ANY, 0, S, C, 0, 0, -1},
        {"NC text by layer, working layer C", 600, 2520, 700, 2580, ANY, 0, L, C, 0, 0, -1},
        {"NC text by layer, working layer NC", 600, 2520, 700, 2580, ANY, 0, L, C, 7, 0, 0},
        {"NC text with the component flag", 600, 2520, 700, 2580, ANY, 1, L, C, 0, 0, 0},
        {"silk text outside side mode", 1600, 2520, 1700, 2580, ANY, 1, L, C, 0, 0, -1},
        {"silk text, side mode on silk layer SC", 1600, 2520, 1700, 2580, 0, 0, S, C, 8, 0, 0},
        {"NC flat pack, working layer C", 3100, 1100, 3200, 1200, ANY, 0, L, C, 0, 0, -1},
        {"NC flat pack, working layer NC", 3100, 1100, 3200, 1200, ANY, 0, L, C, 7, 0, 6},
        {"NC flat pack with the component flag", 3100, 1100, 3200, 1200, ANY, 1, L, C, 0, 0, 6},
        {"new pad in the middle of a flat pack", 3100, 1100, 3200, 1200, PAD, 0, L, C, 0, 0, -1},
        {"new pad on a flat pack's pad band", 3010, 1100, 3050, 1200, PAD, 0, L, C, 0, 0, 6},
        {"near the edge connector's space box only", 1940, 290, 1960, 310, ANY, 0, L, C, 0, 0, 3},
        {"on a pad-group member", 2510, 2010, 2540, 2040, ANY, 0, L, C, 0, 0, -1},
        {"walk stopped at the DIL", 1100, 1100, 1150, 1150, ANY, 0, L, C, 0, -12, -1},
        {"the DIL skipped", 1100, 1100, 1150, 1150, ANY, 0, L, C, 0, 12, -1},
        {"the DIL skipped, via found", 2990, 2490, 3010, 2510, ANY, 0, L, C, 0, 12, 7},
        {"only vias asked for", 1100, 1100, 1150, 1150, 7, 0, L, C, 0, 0, -1},
        {"new via on a via", 2990, 2490, 3010, 2510, PAD, 0, L, C, 0, 0, 7},
        {"new via between two pads in a row", 570, 1480, 630, 1520, PAD, 0, L, C, 0, 0, -1},
        {"new via on the band of the first pad", 520, 1480, 560, 1520, PAD, 0, L, C, 0, 0, 2},
        {"any element between two pads in a row", 570, 1480, 630, 1520, ANY, 0, L, C, 0, 0, 2},
        {"new via in an oval pad band", 530, 330, 570, 360, PAD, 0, L, C, 0, 0, 2},
        {"new via between the oval rows", 530, 380, 570, 520, PAD, 0, L, C, 0, 0, -1},
    };
    ASSERT_EQ(p1, 12);
    for (const Case& c : cases) {
        pcb_editor().work_layer = c.work_layer;
        EXPECT_EQ(pgeo_space_test(c.excluded, c.filter, c.x1, c.y1, c.x2, c.y2, c.component, c.mode, c.side), c.result)
            << c.name;
        EXPECT_EQ(pgeo_space_test_indexed(c.excluded, c.filter, c.x1, c.y1, c.x2, c.y2, c.component, c.mode, c.side),
                  c.result)
            << c.name << " (indexed)";
    }
}

TEST_F(Space, ConflictingElementIsLeftInTheRecordBuffer) {
    ws_read_record(b.s, 1);
    EXPECT_EQ(pgeo_space_test(0, PGEO_FILTER_ANY, 1100, 1100, 1150, 1150, 0, PGEO_SPACE_LAYER, PCB_SIDE_C), 2);
    EXPECT_EQ(b.s->buffer_record, p1);
    EXPECT_EQ(ws_buffer_word(b.s, 0), id(2, 1));
}

TEST_F(Space, ToleranceComesFromTheWorkingDefaults) {
    pcb_editor().defaults.space_tolerance = 200;
    EXPECT_EQ(pgeo_space_test(0, PGEO_FILTER_ANY, 1500, 1100, 1550, 1150, 0, PGEO_SPACE_LAYER, PCB_SIDE_C), 2);
    EXPECT_EQ(pgeo_space_test(0, PGEO_FILTER_ANY, 1568, 1100, 1600, 1150, 0, PGEO_SPACE_LAYER, PCB_SIDE_C), -1);
}

namespace {

// A small deterministic generator, so that the board and the boxes are the same on every run.
struct Lcg {
    uint32_t v;
    int32_t next(int32_t lo, int32_t hi) {
        v = v * 1664525u + 1013904223u;
        return lo + static_cast<int32_t>((v >> 8) % static_cast<uint32_t>(hi - lo + 1));
    }
};

// A board crowded with every kind of element the test weighs (texts of both sides and the
// silk screen, components with pad rows, edge connectors, pad groups, flat packs, vias, and
// tracks and planes that never conflict), some reaching past the board's edges.
class SpaceIndex : public EditorTest {
protected:
    Board b{6000, 4000};
    Lcg rng{12345};

    int32_t add_random() {
        static const int kinds[] = {PCB_TEXT, PCB_TRACK, PCB_COMPONENT, PCB_EDGE, PCB_PAD_GROUP,
                                    PCB_PLANE, PCB_FLAT_PACK, PCB_VIA, PCB_TEXT, PCB_COMPONENT};
        const int type = kinds[rng.next(0, 9)];
        std::vector<int32_t> w(32, 0);
        w[0] = id(type, rng.next(1, 4000));
        const int32_t x1 = rng.next(-300, 6100), y1 = rng.next(-300, 4100);
        const int32_t x2 = x1 + rng.next(0, 900), y2 = y1 + rng.next(0, 700);
        w[2] = x1, w[3] = y1, w[4] = x2, w[5] = y2;
        w[6] = rng.next(-1, 1) * 0x5831;
        w[9] = rng.next(0, 50);
        static const int layers[] = {0, 7, 3, 8, 9};
        w[10] = layers[rng.next(0, 4)];
        w[11] = rng.next(0, 20);
        w[12] = (x1 + x2) / 2, w[13] = (y1 + y2) / 2;
        const int32_t grow = rng.next(0, 60);
        w[14] = x1 - grow, w[15] = type == PCB_FLAT_PACK ? rng.next(10, 90) : y1 - grow;
        w[16] = x2 + grow, w[17] = y2 + grow;
        w[18] = rng.next(0, 1);
        w[25] = rng.next(0, 0x1F);
        return b.add(w, std::vector<int32_t>(32, 0));
    }

    // Asks both tests the same random boxes, in every mode, filter and working layer, and
    // compares the results and the element each leaves in the record buffer.
    void compare(int boxes, const char* when) {
        static const int filters[] = {PGEO_FILTER_ANY, PGEO_FILTER_NEW_PAD, PCB_TEXT, PCB_COMPONENT, PCB_VIA};
        static const int work_layers[] = {0, 7, 8, 9};
        int conflicts = 0;
        for (int k = 0; k < boxes; ++k) {
            const int32_t x1 = rng.next(-20, 6000), y1 = rng.next(-20, 4000);
            const int32_t x2 = std::min(6020, x1 + rng.next(0, 400)), y2 = std::min(4020, y1 + rng.next(0, 400));
            const int filter = filters[rng.next(0, 4)];
            const int component = rng.next(0, 1);
            const PcbSpaceMode mode = rng.next(0, 1) ? PGEO_SPACE_SIDE : PGEO_SPACE_LAYER;
            const PcbViewSide side = rng.next(0, 1) ? PCB_SIDE_N : PCB_SIDE_C;
            pcb_editor().work_layer = work_layers[rng.next(0, 3)];
            const int pick = rng.next(0, 9);
            const int32_t excluded = pick == 0 ? rng.next(12, 400) : pick == 1 ? -rng.next(12, 400) : 0;
            ws_read_record(b.s, 1);
            const int walk = pgeo_space_test(excluded, filter, x1, y1, x2, y2, component, mode, side);
            const int32_t walk_record = b.s->buffer_record;
            ws_read_record(b.s, 1);
            const int indexed = pgeo_space_test_indexed(excluded, filter, x1, y1, x2, y2, component, mode, side);
            ASSERT_EQ(indexed, walk) << when << ": box " << k << " (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2
                                     << ") filter " << filter << " excluded " << excluded;
            ASSERT_EQ(b.s->buffer_record, walk_record) << when << ": box " << k;
            conflicts += walk >= 0;
        }
        // Both answers occur, so the comparison weighs conflicts as well as free boxes (a few
        // boxes asked between single changes are not counted).
        if (boxes >= 200) {
            EXPECT_GT(conflicts, boxes / 10) << when;
            EXPECT_LT(conflicts, boxes - boxes / 10) << when;
        }
    }
};

}  // namespace

TEST_F(SpaceIndex, AnswersAsTheWalkOverTheBoard) {
    for (int k = 0; k < 300; ++k) add_random();
    use_board(b);
    compare(3000, "as built");
}

TEST_F(SpaceIndex, FollowsChangesToTheStore) {
    std::vector<int32_t> records;
    for (int k = 0; k < 200; ++k) records.push_back(add_random());
    use_board(b);
    compare(500, "as built");
    // Elements erased, moved and widened behind the index's back: the store's stamp changes,
    // so the next test builds the index again.
    for (size_t k = 0; k < records.size(); k += 7) b.put(records[k], 0, {PCB_ERASED_ID});
    for (size_t k = 3; k < records.size(); k += 5) {
        const int32_t x = rng.next(0, 5500), y = rng.next(0, 3600);
        b.put(records[k], 2, {x, y, x + 400, y + 300});
    }
    for (size_t k = 4; k < records.size(); k += 11) b.put(records[k], 14, {2000, 1500, 2400, 1900});
    compare(1000, "after the changes");
    // The board's size changes without a word of the store: off the board is off the new one.
    pcb_editor().board_width = 3000;
    compare(500, "on a narrower board");
    pcb_editor().board_width = 6000;
    // Elements stored one by one, each told to the index with the stamp from before it.
    for (int k = 0; k < 60; ++k) {
        const uint64_t before = b.s->stamp;
        pgeo_space_index_added(add_random(), before);
        compare(20, "after an element was added");
    }
    compare(1000, "after the elements were added");
}

TEST_F(SpaceIndex, AnAdditionToAStaleIndexIsNotTakenAsTheWholeChange) {
    for (int k = 0; k < 100; ++k) add_random();
    use_board(b);
    compare(200, "as built");
    // A text across the whole board, stored while the index still holds the board before it,
    // and then an element told to the index with a stamp the index was not built at.
    const uint64_t before = b.s->stamp;
    const int32_t wide = b.add({id(PCB_TEXT, 4001), 0, 0, 0, 6000, 4000, 0, 0, 0, 0, 0});
    const int32_t small = b.add({id(PCB_VIA, 4001), 0, 10, 10, 60, 60});
    ASSERT_NE(b.s->stamp, before);
    pgeo_space_index_added(small, before + 1);
    pcb_editor().work_layer = 0;
    EXPECT_EQ(pgeo_space_test_indexed(0, PGEO_FILTER_ANY, 3000, 2000, 3010, 2010, 0, PGEO_SPACE_LAYER, PCB_SIDE_C),
              PCB_TEXT);
    EXPECT_EQ(b.s->buffer_record, wide);
    compare(500, "after the two elements");
}
