// Picking every element kind on the fixture board "allkinds.pcb" (see
// tests/fixtures/pcb/make_fixtures.py for its words).
#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "pcb/editor/ppick.h"

using namespace edtest;

namespace {

class Pick : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        store_ = load_allkinds();
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override {
        unload(store_);
        EditorTest::TearDown();
    }
    WordStore* store_ = nullptr;
};

struct PickCase {
    const char* name;
    int type;
    double px, py;
    int found;
    int32_t record, index;
    double x, y;
};

}  // namespace

TEST_F(Pick, EachElementKind) {
    const PickCase cases[] = {
        // P1 pads at (1000, 1000), (1100, 1000), (1100, 1300), (1000, 1300), land radius 28.
        {"pad 2 of the DIL", 2, 1110.3, 1010, 1, 14, 2, 1100, 1000},
        {"pad 4 of the DIL", 31, 990, 1290, 1, 14, 4, 1000, 1300},
        {"between the DIL's pads", 2, 1050, 1150, 0, 0, 0, 1050, 1150},
        // V1: a via is hit anywhere in its box; the contact is the picked point.
        {"via", 7, 1520.4, 990, 1, 16, 1, 1520, 990},
        // L2: free copper text, origin (500, 2500).
        {"copper text", 0, 600, 2550, 1, 13, 0, 500, 2500},
        // T1 from (1000, 1000) to (1500, 1000), width 14: the point on it.
        {"track segment", 1, 1250, 1005, 1, 17, 1, 1250, 1000},
        {"track end vertex", 1, 1498, 1003, 1, 17, 2, 1500, 1000},
        // G1: outline 100..3900 x 100..2900 on layer 7.
        {"ground plane edge", 5, 2000, 105, 1, 25, 1, 2000, 100},
        {"any element finds the plane", 31, 3000, 2896, 1, 25, 3, 3000, 2900},
        // F1: pad 2 at (2025, 1800), pads 25 wide and 70 deep.
        {"flat pack pad", 6, 2030, 1810, 1, 27, 2, 2025, 1800},
        {"inside the flat pack, off its pads", 6, 2000, 1900, 0, 0, 0, 2000, 1900},
        // J1's member P2 at (2950, 2000).
        {"pad-group member", 4, 2955, 2001, 1, 23, 1, 2955, 2001},
        {"member not found as a plain pick of type 4 elsewhere", 4, 1100, 1000, 0, 0, 0, 1100, 1000},
        // The board outline: the first polyline of record 3, aperture 78.
        {"board outline", 8, 2000, 30, 1, 2, 1, 2000, 0},
        {"nothing there", 31, 3950, 2950, 0, 0, 0, 3950, 2950},
    };
    for (const PickCase& c : cases) {
        int32_t index = -1;
        double x = -1, y = -1;
        ws_read_record(store_, 1);
        EXPECT_EQ(pcb_pick_element(c.type, 0, &index, &x, &y, c.px, c.py, PCB_SCOPE_ACTIVE), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
        if (c.found) {
            EXPECT_EQ(store_->buffer_record, c.record) << c.name;
        }
    }
}

TEST_F(Pick, EdgeConnectorNearestContactInScope) {
    // E1: 4 contacts, type 2, at (2000, 0): contacts 1 and 4 at (2000, 245), 2 and 3 at
    // (2100, 245); 1 and 2 on the component side, 3 and 4 on the other.
    int32_t index = 0;
    double x = 0, y = 0;
    ASSERT_EQ(pcb_pick_element(3, 0, &index, &x, &y, 2010, 20, PCB_SCOPE_ACTIVE), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 245);
    // Only the working layer NC: contact 4 at the same place.
    pcb_editor().work_layer = LAYER_NC;
    ASSERT_EQ(pcb_pick_element(3, 0, &index, &x, &y, 2010, 20, PCB_SCOPE_WORK), 1);
    EXPECT_EQ(index, 4);
    // Far from every contact but inside the connector's box: still the nearest.
    ASSERT_EQ(pcb_pick_element(3, 0, &index, &x, &y, 2320, 5, PCB_SCOPE_WORK), 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(x, 2100);
}

TEST_F(Pick, LayersDecide) {
    int32_t index = 0;
    double x = 0, y = 0;
    // G1 lies on layer 7: not on the working layer C.
    EXPECT_EQ(pcb_pick_element(5, 0, &index, &x, &y, 2000, 105, PCB_SCOPE_WORK), 0);
    pcb_editor().layer_active[LAYER_NC] = false;
    EXPECT_EQ(pcb_pick_element(5, 0, &index, &x, &y, 2000, 105, PCB_SCOPE_ACTIVE), 0);
    // A text on an inactive layer is not hit.
    pcb_editor().layer_active[LAYER_C] = false;
    EXPECT_EQ(pcb_pick_element(0, 0, &index, &x, &y, 600, 2550, PCB_SCOPE_ACTIVE), 0);
}

TEST_F(Pick, LinePickRecordHints) {
    int32_t index = 0;
    double x = 0, y = 0;
    // A positive hint is never taken; -R tries R first.
    EXPECT_EQ(pcb_pick_element(1, 17, &index, &x, &y, 1250, 1005, PCB_SCOPE_ACTIVE), 0);
    EXPECT_EQ(pcb_pick_element(1, -17, &index, &x, &y, 1250, 1005, PCB_SCOPE_ACTIVE), 1);
    // The wide aperture of the second walk: twice the tolerance (14) plus half the width.
    EXPECT_EQ(pcb_pick_element(1, 0, &index, &x, &y, 1250, 1034, PCB_SCOPE_ACTIVE), 1);
    EXPECT_EQ(pcb_pick_element(1, 0, &index, &x, &y, 1250, 1036, PCB_SCOPE_ACTIVE), 0);
}
