// 8254: control words, counts through the data bus, mode-0 counting, the read path, and
// control words whose fields are X or out of the modelled range.
#include <gtest/gtest.h>

#include <algorithm>

#include "periph_bench.h"
#include "simulation/simulator/models/timer8254.h"

namespace {

using modeltest::PeriphBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z;
constexpr int kRead = -15, kWrite = -16, kA0 = -17, kA1 = -18, kSelect = -19;
int clock_pin(int c) { return -9 - c; }
int out_pin(int c) { return 9 + c; }

class TimerTest : public PeriphBench {
protected:
    void SetUp() override {
        PeriphBench::SetUp();
        build("8254", TIMER8254_INPUTS, TIMER8254_OUTPUTS);
        set_all({{kSelect, 0}, {kRead, 1}, {kWrite, 1}, {-12, 1}, {-13, 1}, {-14, 1}});
        for (int c = 0; c < 3; ++c) set(clock_pin(c), 1);
    }
    void address(int a) { set_all({{kA0, a & 1}, {kA1, a >> 1}}); }
    void write(int a, int byte) {
        address(a);
        set_data(byte);
        set(kWrite, 0);
        set(kWrite, 1);
    }
    int read(int a) {
        address(a);
        set(kRead, 0);
        int byte = data_out();
        set(kRead, 1);
        return byte;
    }
    void tick(int c) {
        set(clock_pin(c), 0);
        set(clock_pin(c), 1);
    }
};

// Mode 0: the end of the count's last write drives OUT to 0; each falling clock edge counts
// down by one and OUT rises when the count reaches 0, where it stays.
TEST_F(TimerTest, ModeZeroCountsDownToOutHigh) {
    struct Case {
        int control, counter;
        std::vector<int> bytes;
        int count;
    };
    const Case cases[] = {
        {0x30, 0, {3, 0}, 3},       // counter 0, LSB then MSB, binary
        {0x50, 1, {2}, 2},          // counter 1, LSB only
        {0xB0, 2, {0x04, 0x01}, 0x104},   // counter 2, LSB then MSB: 260
        {0x31, 0, {0x12, 0x00}, 12},      // BCD: 12 counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        write(3, c.control);
        int before = out(out_pin(c.counter));
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            write(c.counter, c.bytes[i]);
            // Only the last byte completes the loading and sets OUT to 0.
            EXPECT_EQ(out(out_pin(c.counter)), i + 1 == c.bytes.size() ? 0 : before) << "after byte " << i;
        }
        for (int n = 1; n <= c.count; ++n) {
            tick(c.counter);
            ASSERT_EQ(out(out_pin(c.counter)), n == c.count ? 1 : 0) << "tick " << n;
        }
        tick(c.counter);
        EXPECT_EQ(out(out_pin(c.counter)), 1);
    }
}

// The count is read back in the control word's byte order; a counter-latch command holds
// the count until both bytes are read, and the read-back command (select bits 11) latches
// the counters its bits name without taking a fourth counter.
TEST_F(TimerTest, CountsAreReadBackAndLatched) {
    write(3, 0x30);
    write(0, 0x10);
    write(0, 0x02);   // 0x210
    tick(0);
    EXPECT_EQ(read(0), 0x0F);
    EXPECT_EQ(read(0), 0x02);
    write(3, 0x00);   // latch counter 0 at 0x20F
    tick(0);
    tick(0);
    EXPECT_EQ(read(0), 0x0F);
    EXPECT_EQ(read(0), 0x02);
    EXPECT_EQ(read(0), 0x0D);   // released: the count itself, 0x20D
    EXPECT_EQ(read(0), 0x02);
    write(3, 0xD2);   // read-back: count latch (D5 = 0) of counter 0 (D1), no status (D4 = 1)
    tick(0);
    EXPECT_EQ(read(0), 0x0D);
    EXPECT_EQ(read(0), 0x02);
    write(3, 0xE2);   // read-back: status of counter 0 (D4 = 0), then the count
    // Status: OUT 0, loaded (null count 0), control bits 5 .. 0 of 0x30.
    EXPECT_EQ(read(0), 0x30);
    EXPECT_EQ(read(0), 0x0C);
    // The control register cannot be read: the bus stays free.
    address(3);
    set(kRead, 0);
    EXPECT_TRUE(data_all(Z));
    set(kRead, 1);
}

// Counters in modes 1 to 5 (codes 6 and 7 being modes 2 and 3) are not modelled: a counting
// clock writes the console message with the counter number and changes nothing.
TEST_F(TimerTest, UnimplementedModesWriteTheConsoleMessage) {
    for (int code = 1; code <= 7; ++code) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(code * 10 + c);
            console().clear();
            write(3, c << 6 | 0x10 | code << 1);
            write(c, 5);
            tick(c);
            // Only the message, once (the console also carries the run's progress line).
            std::string message = "8254: Attempt to clock counter " + std::to_string(c) + " in unimplemented mode\n";
            size_t at = console().find(message);
            EXPECT_NE(at, std::string::npos) << console();
            EXPECT_EQ(console().find("8254", at + 1), std::string::npos) << console();
            EXPECT_EQ(out(out_pin(c)), -1);   // never driven
        }
    }
}

// A counter clocked before any control word drives its OUT to X (where it stands from the
// start), and writes no message.
TEST_F(TimerTest, AnUnprogrammedCounterDrivesOutToX) {
    console().clear();
    tick(1);
    EXPECT_EQ(level(out_pin(1)), X);
    EXPECT_EQ(console().find("8254"), std::string::npos);
    // A counter that was counting and is programmed anew keeps counting only once loaded.
    write(3, 0x50);
    write(1, 1);
    EXPECT_EQ(out(out_pin(1)), 0);
    tick(1);
    EXPECT_EQ(out(out_pin(1)), 1);
}

// X bits in the address or the control word never pick a counter or a mode: the counters
// that may have been written become undefined and their OUT pins go to X at the end of the
// write; a read at an unknown address gives X.
TEST_F(TimerTest, UndefinedAddressesAndControlWordsMakeCountersUndefined) {
    struct Case {
        int a0, a1;            // address levels
        int control;           // data written
        int x_bit;             // data bit at X, or -1
        std::vector<int> x_outs;
    };
    const Case cases[] = {
        {X, 1, 0x30, -1, {0, 1, 2}},   // address X
        {1, 1, 0x30, 7, {0, 1, 2}},    // counter select X
        {1, 1, 0x30, 6, {0, 1, 2}},
        {1, 1, 0x70, 3, {1}},          // counter 1, mode bit X
        {1, 1, 0xB0, 4, {2}},          // counter 2, read/write bit X
        {1, 1, 0x31, 0, {0}},          // BCD bit X
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control * 10 + c.x_bit);
        // Fresh, loaded counters first.
        for (int k = 0; k < 3; ++k) {
            write(3, k << 6 | 0x10);
            write(k, 9);
            EXPECT_EQ(out(out_pin(k)), 0);
        }
        set_all({{kA0, c.a0}, {kA1, c.a1}});
        set_data(c.control);
        if (c.x_bit >= 0) set(-(c.x_bit + 1), X);
        set(kWrite, 0);
        set(kWrite, 1);
        for (int k = 0; k < 3; ++k) {
            bool x = std::find(c.x_outs.begin(), c.x_outs.end(), k) != c.x_outs.end();
            EXPECT_EQ(out(out_pin(k)), x ? X : 0) << k;
        }
    }
    set_all({{kA0, X}, {kRead, 0}});
    EXPECT_TRUE(data_all(X));
}

// Chip select going to 1 lets go of the bus.
TEST_F(TimerTest, ChipSelectHighFloatsTheBus) {
    write(3, 0x10);
    write(0, 7);
    address(0);
    set(kRead, 0);
    EXPECT_EQ(data_out(), 7);
    set(kSelect, 1);
    EXPECT_TRUE(data_all(Z));
}

}  // namespace

namespace {

// The counters run on their clocks whether or not the chip is selected: a processor selects
// the timer only while it reads or writes it.
TEST_F(TimerTest, CountingGoesOnWithTheChipDeselected) {
    write(3, 0x10);
    write(0, 2);
    set(kSelect, 1);
    tick(0);
    EXPECT_EQ(out(out_pin(0)), 0);
    tick(0);
    EXPECT_EQ(out(out_pin(0)), 1);
    // Strobes are ignored while deselected: the count written here never arrives.
    set_all({{kA0, 0}, {kA1, 0}});
    set_data(5);
    set(kWrite, 0);
    set(kWrite, 1);
    set(kSelect, 0);
    EXPECT_EQ(read(0), 0);
}

}  // namespace
