// Pad positions and sides, worked out by hand.
#include "board_test_util.h"
#include "pcb/board/pads.h"

using boardtest::fixture_bytes;
using boardtest::messages;
using boardtest::StoreTest;

namespace {

struct Words {
    int32_t w[32] = {};
    Words& set(int word, int32_t value) {
        w[word] = value;
        return *this;
    }
};

// A pad component: n pads, pitch, row distance, orientation word, origin.
Words component(int32_t n, int32_t pitch, int32_t rows, int32_t orient, int32_t ox = 0,
                int32_t oy = 0) {
    return Words{}
        .set(0, pcb_make_id(PCB_COMPONENT, 1))
        .set(11, n)
        .set(12, ox)
        .set(13, oy)
        .set(18, pitch)
        .set(19, rows)
        .set(25, orient);
}

struct PadCase {
    int32_t pad;
    int32_t x, y;
};

void expect_pads(const Words& e, int type, std::initializer_list<PadCase> cases) {
    for (const PadCase& c : cases) {
        int32_t x = -99999, y = -99999;
        EXPECT_EQ(pcb_pad_position_words(e.w, type, c.pad, &x, &y), 1) << "pad " << c.pad;
        EXPECT_EQ(x, c.x) << "pad " << c.pad;
        EXPECT_EQ(y, c.y) << "pad " << c.pad;
    }
}

TEST(PadPosition, DualInLine) {
    // 14 pads, pitch 100, rows 300 apart: the second row is numbered back.
    expect_pads(component(14, 100, 300, 0), PCB_COMPONENT,
                {{1, 0, 0}, {2, 100, 0}, {7, 600, 0}, {8, 600, 300}, {13, 100, 300}, {14, 0, 300}});
    // Quarter turns counter-clockwise.
    expect_pads(component(14, 100, 300, 1), PCB_COMPONENT, {{1, 0, 0}, {7, 0, 600}, {8, -300, 600}});
    expect_pads(component(14, 100, 300, 2), PCB_COMPONENT, {{7, -600, 0}, {8, -600, -300}});
    expect_pads(component(14, 100, 300, 3), PCB_COMPONENT, {{7, 0, -600}, {8, 300, -600}});
    // The origin is added after turning.
    expect_pads(component(14, 100, 300, 1, 1000, 2000), PCB_COMPONENT, {{7, 1000, 2600}, {14, 700, 2000}});
}

TEST(PadPosition, SingleRowAndOddCounts) {
    expect_pads(component(5, 100, 0, 0), PCB_COMPONENT, {{1, 0, 0}, {5, 400, 0}});
    // An odd count with two rows: the first row has the extra pad.
    expect_pads(component(5, 100, 300, 0), PCB_COMPONENT, {{3, 200, 0}, {4, 100, 300}, {5, 0, 300}});
    // One pad sits at the origin.
    expect_pads(component(1, 100, 300, 0, 40, 50), PCB_COMPONENT, {{1, 40, 50}});
}

TEST(PadPosition, StaggeredRows) {
    // Bit 2: the second row is offset by half a pitch, back for an even count.
    expect_pads(component(14, 100, 300, 4), PCB_COMPONENT, {{7, 600, 0}, {8, 550, 300}, {14, -50, 300}});
    expect_pads(component(13, 100, 300, 4), PCB_COMPONENT, {{7, 600, 0}, {8, 550, 300}, {13, 50, 300}});
}

TEST(PadPosition, ViaIsOnePadAtItsCentre) {
    Words via = Words{}.set(0, pcb_make_id(PCB_VIA, 1)).set(11, 1).set(12, 1500).set(13, 1000);
    expect_pads(via, PCB_VIA, {{1, 1500, 1000}});
}

Words edge(int32_t n, int32_t pitch, int32_t type, int32_t side, int32_t length, int32_t quadrant,
           int32_t ox = 0, int32_t oy = 0) {
    return Words{}
        .set(0, pcb_make_id(PCB_EDGE, 1))
        .set(9, pitch)
        .set(10, type * 2 + side)
        .set(11, n)
        .set(12, ox)
        .set(13, oy)
        .set(25, quadrant)
        .set(28, length);
}

TEST(PadPosition, EdgeConnectorContacts) {
    // 50 contacts, pitch 100, contact length 275: contacts 245 from the edge line.
    expect_pads(edge(50, 100, 0, 0, 275, 0), PCB_EDGE, {{1, 0, 245}, {26, 2500, 245}, {50, 4900, 245}});
    // Type 1: contacts alternate between the faces.
    expect_pads(edge(50, 100, 1, 0, 275, 0), PCB_EDGE, {{1, 0, 245}, {2, 0, 245}, {3, 100, 245}, {50, 2400, 245}});
    // Type 2: the second half runs back; 50 faces 1 and 26 faces 25.
    expect_pads(edge(50, 100, 2, 0, 275, 0), PCB_EDGE, {{1, 0, 245}, {25, 2400, 245}, {26, 2400, 245}, {50, 0, 245}});
    // Type 3: the second half runs on from the start; 26 faces 1.
    expect_pads(edge(50, 100, 3, 0, 275, 0), PCB_EDGE, {{25, 2400, 245}, {26, 0, 245}, {27, 100, 245}, {50, 2400, 245}});
    // Any other type puts every contact at the first position.
    expect_pads(edge(50, 100, 5, 0, 275, 0), PCB_EDGE, {{40, 0, 245}});
    // A pitch above 100 takes 10 more off: 235.
    expect_pads(edge(4, 102, 0, 0, 275, 0), PCB_EDGE, {{2, 102, 235}});
    // On the right edge (quadrant 1) the contacts lie inside the board.
    expect_pads(edge(4, 100, 0, 0, 275, 1, 4000, 1000), PCB_EDGE, {{2, 3755, 1100}});
}

Words flat_pack(int32_t n, int32_t per_row, int32_t pitch, int32_t side, int32_t orient,
                int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Words{}
        .set(0, pcb_make_id(PCB_FLAT_PACK, 1))
        .set(2, x1)
        .set(3, y1)
        .set(4, x2)
        .set(5, y2)
        .set(9, pitch)
        .set(10, per_row * 2 + side)
        .set(11, n)
        .set(12, (x1 + x2) / 2)
        .set(13, (y1 + y2) / 2)
        .set(25, orient);
}

TEST(PadPosition, FlatPackRowsGoRoundTheBody) {
    // 8 pads, 2 a row, pitch 50, body 400 x 400 around (2000, 2000): row 0 along the
    // bottom left to right, row 1 up the right, row 2 along the top right to left, row 3
    // down the left.
    expect_pads(flat_pack(8, 2, 50, 0, 0, 1800, 1800, 2200, 2200), PCB_FLAT_PACK,
                {{1, 1975, 1800}, {2, 2025, 1800}, {3, 2200, 1975}, {4, 2200, 2025},
                 {5, 2025, 2200}, {6, 1975, 2200}, {7, 1800, 2025}, {8, 1800, 1975}});
    // 20 pads, 5 a row, pitch 50: pad 3 is the middle of the bottom row.
    expect_pads(flat_pack(20, 5, 50, 0, 0, 0, 0, 400, 400), PCB_FLAT_PACK,
                {{1, 100, 0}, {3, 200, 0}, {6, 400, 100}, {11, 300, 400}, {16, 0, 300}, {20, 0, 100}});
}

TEST(PadPosition, FlatPackTurnedMirroredAndRenumbered) {
    // A body 400 wide and 200 deep turned a quarter: the stored box is 200 x 400, so the
    // body's own width is the box's height. Pad 1 goes from the bottom edge's left end to
    // the right edge's lower end.
    expect_pads(flat_pack(8, 2, 50, 0, 1, 1900, 1800, 2100, 2200), PCB_FLAT_PACK,
                {{1, 2100, 1975}, {3, 2025, 2200}});
    // On the non-component side x is mirrored about the centre.
    expect_pads(flat_pack(8, 2, 50, 1, 0, 1800, 1800, 2200, 2200), PCB_FLAT_PACK,
                {{1, 2025, 1800}, {3, 1800, 1975}});
    // A pin-1 offset of 1 (word 25 from bit 2) moves pad 1 to the second place.
    expect_pads(flat_pack(8, 2, 50, 0, 4, 1800, 1800, 2200, 2200), PCB_FLAT_PACK,
                {{1, 2025, 1800}, {8, 1975, 1800}});
    // The highlight mark (bit 15) does not count as an offset.
    expect_pads(flat_pack(8, 2, 50, 0, 0x8000, 1800, 1800, 2200, 2200), PCB_FLAT_PACK,
                {{1, 1975, 1800}});
    // An odd count lowers row 2 by half a pitch more.
    expect_pads(flat_pack(7, 2, 50, 0, 0, 1800, 1800, 2200, 2200), PCB_FLAT_PACK,
                {{4, 2050, 2200}, {5, 2000, 2200}});
    // Two pads take no pitch; one pad lies at the centre.
    expect_pads(flat_pack(2, 1, 50, 0, 0, 1800, 1800, 2200, 2200), PCB_FLAT_PACK,
                {{1, 2000, 1800}, {2, 2000, 2200}});
    expect_pads(flat_pack(1, 0, 50, 0, 0, 1800, 1800, 2200, 2200), PCB_FLAT_PACK, {{1, 2000, 2000}});
}

TEST(PadPosition, OtherTypesLeaveTheOutputsAlone) {
    Words text = Words{}.set(0, 1).set(12, 5).set(13, 5);
    for (int type : {PCB_TEXT, PCB_TRACK, PCB_PLANE, PCB_OUTLINE, PCB_ERASED}) {
        int32_t x = 7, y = 8;
        EXPECT_EQ(pcb_pad_position_words(text.w, type, 1, &x, &y), 0);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
    }
    int32_t x = 7, y = 8;
    EXPECT_EQ(pcb_pad_position_words(component(4, 100, 0, 0).w, PCB_COMPONENT, 0, &x, &y), 0);
    EXPECT_EQ(x, 7);
}

class BoardPadTest : public StoreTest {
protected:
    testutil::TempDir dir{true};
    void SetUp() override {
        StoreTest::SetUp();
        testutil::write_file(dir.file("a.pcb"), fixture_bytes("allkinds.pcb"));
        store = ws_open("a.pcb", "a.pcb", WS_LOAD);
        ASSERT_NE(store, nullptr) << messages();
    }
};

TEST_F(BoardPadTest, PadsOfTheBoardElements) {
    struct Case {
        int32_t record;
        int type;
        int32_t pad, x, y;
    } cases[] = {
        {14, PCB_COMPONENT, 1, 1000, 1000}, {14, PCB_COMPONENT, 2, 1100, 1000},
        {14, PCB_COMPONENT, 3, 1100, 1300}, {14, PCB_COMPONENT, 4, 1000, 1300},
        {16, PCB_VIA, 1, 1500, 1000},
        // E1: type 2, 4 contacts on the bottom edge at (2000, 0), length 275.
        {19, PCB_EDGE, 1, 2000, 245},       {19, PCB_EDGE, 2, 2100, 245},
        {19, PCB_EDGE, 3, 2100, 245},       {19, PCB_EDGE, 4, 2000, 245},
        // J1: pads 1 and 2 are the members at R23 and R24.
        {21, PCB_PAD_GROUP, 1, 2950, 2000}, {21, PCB_PAD_GROUP, 2, 3050, 2000},
        {27, PCB_FLAT_PACK, 1, 1975, 1800}, {27, PCB_FLAT_PACK, 5, 2025, 2200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R" << c.record << " pad " << c.pad);
        int32_t x = 0, y = 0;
        EXPECT_EQ(pcb_pad_position_at(store, c.record, c.type, c.pad, &x, &y), 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // The same through the record buffer.
        ws_read_record(store, c.record);
        x = y = 0;
        EXPECT_EQ(pcb_pad_position(store, c.type, c.pad, &x, &y), 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(BoardPadTest, LocatePadInAGroup) {
    int32_t member = 0, pad = 0, n = 2;
    EXPECT_EQ(ws_locate_pad_record(store, 21, &member, &pad, &n), 1);
    EXPECT_EQ(member, 24);
    EXPECT_EQ(pad, 1);
    EXPECT_EQ(n, 2);
    for (int32_t bad : {0, 3, -1}) {
        n = bad;
        member = pad = 77;
        EXPECT_EQ(ws_locate_pad_record(store, 21, &member, &pad, &n), 0);
        EXPECT_EQ(n, -1);
        EXPECT_EQ(member, 77);
    }
    int32_t x = 5, y = 6;
    ws_read_record(store, 21);
    EXPECT_EQ(pcb_pad_position(store, PCB_PAD_GROUP, 3, &x, &y), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

TEST_F(BoardPadTest, GroupWithALoopedMemberChainEnds) {
    ws_seek(store, 24, 26);
    ws_put_word(store, 23);  // the last member points back at the first
    int32_t member = 0, pad = 0, n = 9;
    EXPECT_EQ(ws_locate_pad_record(store, 21, &member, &pad, &n), 0);
    EXPECT_EQ(n, -1);
}

TEST_F(BoardPadTest, PadSides) {
    // Edge connector type 2 of 4 contacts: 1-2 on the component side, 3-4 on the other.
    EXPECT_EQ(pcb_pad_side(store, 19, PCB_EDGE, 1), 0);
    EXPECT_EQ(pcb_pad_side(store, 19, PCB_EDGE, 2), 0);
    EXPECT_EQ(pcb_pad_side(store, 19, PCB_EDGE, 3), 7);
    EXPECT_EQ(pcb_pad_side(store, 19, PCB_EDGE, 4), 7);
    struct Case {
        int32_t word10;
        int32_t pad;
        int side;
    } edge_cases[] = {
        {0, 1, 0}, {1, 1, 7},                // type 0: the element's side
        {2, 1, 0}, {2, 2, 7}, {3, 3, 0},     // type 1: odd pads C, even NC
        {6, 25, 0}, {6, 26, 7},              // type 3 of 50: halves
        {8, 40, 0}, {9, 40, 0},              // other types: C
    };
    ws_seek(store, 19, 11);
    ws_put_word(store, 50);
    for (const Case& c : edge_cases) {
        ws_seek(store, 19, 10);
        ws_put_word(store, c.word10);
        EXPECT_EQ(pcb_pad_side(store, 19, PCB_EDGE, c.pad), c.side) << c.word10 << " " << c.pad;
    }
    // Flat packs and the rest: word 10 bit 0.
    EXPECT_EQ(pcb_pad_side(store, 27, PCB_FLAT_PACK, 1), 0);
    ws_seek(store, 27, 10);
    ws_put_word(store, 5);
    EXPECT_EQ(pcb_pad_side(store, 27, PCB_FLAT_PACK, 1), 7);
}

TEST(QuarterTurns, TurnCounterClockwise) {
    int32_t x, y;
    pcb_turn_quadrant(100, 0, 1, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
    pcb_turn_quadrant(100, 20, 2, &x, &y);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -20);
    pcb_turn_quadrant(100, 20, 3, &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, -100);
    pcb_turn_quadrant(100, 20, 5, &x, &y);  // only the low two bits count
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, 100);
}

}  // namespace
