// AM29C983: a port following another port's input latch bit by bit, both latches closing
// and opening, and the output enable.
#include <gtest/gtest.h>

#include <vector>

#include "device_bench.h"
#include "simulation/simulator/models/am29c983.h"

namespace {

constexpr int X = LEVEL_X, Z = LEVEL_Z;

int data(int p, int i) { return -(9 * p + i + 1); }
int s0(int p) { return -37 - 2 * p; }
int s1(int p) { return -38 - 2 * p; }
int ile(int p) { return -45 - 2 * p; }
int ole(int p) { return -46 - 2 * p; }
int oe(int p) { return -53 - p; }

class Am29c983Test : public modeltest::DeviceBench {
protected:
    // Every output enabled, every latch open, every data input 0; port 2 selects port 3
    // (S1 S0 = 11), the others port 0.
    Element* build() {
        Element* a = build_device("AM29C983", 56, 36, "");
        for (int p = 0; p < 4; ++p) {
            set_all({{oe(p), 0}, {ile(p), 1}, {ole(p), 1}, {s0(p), p == 2 ? 1 : 0}, {s1(p), p == 2 ? 1 : 0}});
        }
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < 9; ++i) set(data(p, i), 0);
        }
        return a;
    }
    static std::vector<int> port_out(Element* a, int p) { return outputs(a, 9 * p + 1, 9 * p + 9); }
};

TEST_F(Am29c983Test, AnOpenPortFollowsTheSelectedInputLatchBitByBit) {
    Element* a = build();
    EXPECT_EQ(port_out(a, 2), std::vector<int>(9, 0));
    std::vector<int> expected(9, 0);
    for (int i : {0, 4, 8}) {
        set(data(3, i), 1);
        expected[i] = 1;
        EXPECT_EQ(port_out(a, 2), expected) << "bit " << i;
    }
    EXPECT_EQ(port_out(a, 0), std::vector<int>(9, 0));   // the others show port 0
    EXPECT_EQ(port_out(a, 3), std::vector<int>(9, 0));
}

TEST_F(Am29c983Test, ClosedLatchesHoldTheirLevels) {
    Element* a = build();
    set(data(3, 1), 1);
    set(ile(3), 0);   // port 3's input latch closes on bit 1 = 1
    set(data(3, 1), 0);
    set(data(3, 2), 1);
    EXPECT_EQ(port_out(a, 2), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    set(ile(3), 1);   // and opens on the new levels
    EXPECT_EQ(port_out(a, 2), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 0}));
    set(ole(2), 0);   // port 2's output register closes
    set(data(3, 5), 1);
    set_all({{s0(2), 0}, {s1(2), 0}});   // a new source while closed changes nothing
    EXPECT_EQ(port_out(a, 2), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 0}));
    set(ole(2), 1);   // opening copies the source now selected: port 0, all 0
    EXPECT_EQ(port_out(a, 2), std::vector<int>(9, 0));
    set_all({{s0(2), X}});
    EXPECT_EQ(port_out(a, 2), std::vector<int>(9, X));
}

TEST_F(Am29c983Test, TheOutputEnableFloatsOrUndefinesAPort) {
    Element* a = build();
    set(oe(1), 1);
    EXPECT_EQ(port_out(a, 1), std::vector<int>(9, Z));
    set(oe(1), X);
    EXPECT_EQ(port_out(a, 1), std::vector<int>(9, X));
    set(oe(1), 0);
    EXPECT_EQ(port_out(a, 1), std::vector<int>(9, 0));
}

}  // namespace
