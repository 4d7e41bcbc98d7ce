// Carrying a net's label and voltage over joined copper: through track ends, pads, planes and
// their holes, never onto silk lines or blocking areas, stopping only at copper that carries
// both already; and the command loop clearing the refused flag before every command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_util.h"
#include "pcb/commands/ptrack.h"

using namespace edtest;
using namespace cmdtest;

namespace {

class Spread : public EmptyBoardTest {
protected:
    // A track from (x1, y1) to (x2, y2) on a layer with its ends on the given elements (0: free;
    // the pad or segment number 1), labelled.
    int32_t track(int32_t number, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t start,
                  int32_t end, const char* label) {
        const int32_t r = b_.add({id(PCB_TRACK, number), 0, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2), start, end, start ? w(start, 0) : 0, end ? w(end, 0) : 0, layer, 1,
                                  start ? 1 : 0, end ? 1 : 0, 0, 0, 7, 14},
                                 {x1, y1, x2, y2});
        ws_put_text(b_.s, r, 20, label, 8);
        return r;
    }
    // A one-pad component at (x, y) whose first connection words name the tracks given.
    int32_t pad(int32_t number, int32_t x, int32_t y) {
        return b_.add({id(PCB_COMPONENT, number), 0, x - 28, y - 28, x + 28, y + 28, 0, 0, 0, 28, 39, 1, x, y},
                      std::vector<int32_t>(32, 0));
    }
    // Rewrites word 6 or 7 (and 8 or 9) of a track: its end on an element.
    void end_on(int32_t track_record, int end, int32_t element) {
        b_.put(track_record, 6 + end, {element});
        b_.put(track_record, 8 + end, {w(element, 0)});
        b_.put(track_record, 12 + end, {1});
    }
    void voltage(int32_t r, int32_t v) { b_.put(r, 14, {1, v}); }
    std::string label(int32_t r) { return ws_text_field(b_.s, r, 20, 8); }
};

TEST_F(Spread, VoltageReachesPastCopperThatHasTheLabelOnly) {
    // T1 - T2 - T3 all labelled A, none with a voltage: T2 already carries the label but not the
    // voltage, so the walk goes through it.
    const int32_t t1 = track(1, 0, 100, 100, 500, 100, 0, 0, "A");
    const int32_t t2 = track(2, 0, 500, 100, 900, 100, 0, 0, "A");
    const int32_t t3 = track(3, 0, 900, 100, 1300, 100, 0, 0, "A");
    end_on(t2, 0, t1);
    end_on(t3, 0, t2);
    EXPECT_EQ(pcmd_spread_net_attributes(t1, "A", 5), 3);
    for (int32_t r : {t1, t2, t3}) {
        EXPECT_EQ(w(r, 14), 1) << r;
        EXPECT_EQ(w(r, 15), 5) << r;
        EXPECT_EQ(label(r), "A");
    }
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Spread, StopsAtCopperCarryingLabelAndVoltage) {
    // T2 carries A at 5 V already: T3 behind it is not reached (its stale label stays).
    const int32_t t1 = track(1, 0, 100, 100, 500, 100, 0, 0, "#1");
    const int32_t t2 = track(2, 0, 500, 100, 900, 100, 0, 0, "A");
    const int32_t t3 = track(3, 0, 900, 100, 1300, 100, 0, 0, "B");
    voltage(t2, 5);
    end_on(t1, 1, t2);
    end_on(t3, 0, t2);
    EXPECT_EQ(pcmd_spread_net_attributes(t1, "A", 5), 1);
    EXPECT_EQ(label(t1), "A");
    EXPECT_EQ(label(t3), "B");
    EXPECT_EQ(w(t3, 14), 0);
}

TEST_F(Spread, ThroughPadsPlanesAndHolesButNeverSilkOrBlockingAreas) {
    // P1 holds T1 and T2; T2's end lies on the plane G1 (layer 7) with the hole G2; a silk line
    // S3 starts on T1; the blocking area G3 is named by P1's third connection word.
    const int32_t p1 = pad(1, 1000, 1000);
    const int32_t t1 = track(1, 0, 1000, 1000, 1500, 1000, 0, 0, "#4");
    const int32_t g1 = b_.add({id(PCB_PLANE, 1), 0, 2000, 0, 3000, 1000, 0, 0, 0, 0, 7, 4},
                              {2000, 0, 3000, 0, 3000, 1000, 2000, 1000, 2000, 0});
    const int32_t g2 = b_.add({id(PCB_PLANE, 2), 0, 2100, 100, 2200, 200, 0, 0, 0, 0, 7, 3},
                              {2100, 100, 2200, 100, 2200, 200, 2100, 100});
    b_.put(g1, 26, {g2});
    b_.put(g2, 24, {g1});
    const int32_t t2 = track(2, 7, 1000, 1000, 2000, 500, 0, 0, "");
    const int32_t s3 = track(3, LAYER_SC, 1500, 1000, 1500, 1500, 0, 0, "");
    const int32_t g3 = b_.add({id(PCB_PLANE, 3), 0, 3000, 2000, 3500, 2500, 0, 0, 0, 0, 0, 4, 0, 1},
                              {3000, 2000, 3500, 2000, 3500, 2500, 3000, 2500, 3000, 2000});
    end_on(t1, 0, p1);
    end_on(t2, 0, p1);
    b_.put(t2, 19, {0});
    end_on(t2, 1, g1);
    end_on(s3, 0, t1);
    b_.put(p1, 32, {t1, t2, g3});
    ASSERT_EQ(board_faults(b_.s), std::vector<std::string>{});
    EXPECT_EQ(pcmd_is_copper(t1), 1);
    EXPECT_EQ(pcmd_is_copper(s3), 0);
    EXPECT_EQ(pcmd_is_copper(g3), 0);
    EXPECT_EQ(pcmd_is_copper(p1), 0);

    EXPECT_EQ(pcmd_spread_net_attributes(t1, "GND", 0), 4);
    for (int32_t r : {t1, t2, g1, g2}) {
        EXPECT_EQ(label(r), "GND") << r;
        EXPECT_EQ(w(r, 14), 1) << r;
        EXPECT_EQ(w(r, 15), 0) << r;
    }
    for (int32_t r : {s3, g3}) {
        EXPECT_EQ(label(r), "") << r;
        EXPECT_EQ(w(r, 14), 0) << r;
    }
    // From the pad-like element: every pad's copper; no voltage given leaves the voltages.
    EXPECT_EQ(pcmd_spread_net_attributes(p1, "0V", PCMD_NO_VOLTAGE), 4);
    EXPECT_EQ(label(g2), "0V");
    EXPECT_EQ(w(g2, 14), 1);
    EXPECT_EQ(board_faults(b_.s), std::vector<std::string>{});
}

TEST_F(Spread, LoopOfTracksEndsAndLongLabelsFollow) {
    // T1 and T2 end on each other at both ends: the walk visits each once.
    const int32_t t1 = track(1, 0, 100, 100, 500, 100, 0, 0, "");
    const int32_t t2 = track(2, 0, 500, 100, 100, 100, 0, 0, "");
    end_on(t1, 0, t2);
    end_on(t1, 1, t2);
    end_on(t2, 0, t1);
    end_on(t2, 1, t1);
    EXPECT_EQ(pcmd_spread_net_attributes(t2, "CLOCK_SIGNAL_A", PCMD_NO_VOLTAGE), 2);
    EXPECT_EQ(label(t1), "CLOCK_SIGNAL_A");
    EXPECT_EQ(w(t1, 20), 128);   // the long form
    EXPECT_EQ(pcmd_spread_net_attributes(t2, "CLOCK_SIGNAL_A", PCMD_NO_VOLTAGE), 0);
}

TEST_F(Spread, EveryCommandStartsWithTheRefusedAndQuitFlagsClear) {
    start("", 302);
    EditorState& e = pcb_editor();
    e.refused = true;
    e.quit = true;
    const MenuConfig* c = pcb_menu_configuration();
    const MenuItem& fetch = c->items[c->ranges[0].first];
    ASSERT_EQ(menu_dispatch_pick(1, PCB_VIEW_MENU, fetch.column + 5.0, fetch.row + 10.0, 0), MENU_HIT);
    EXPECT_FALSE(e.refused);
    EXPECT_FALSE(e.quit);
}

}  // namespace
