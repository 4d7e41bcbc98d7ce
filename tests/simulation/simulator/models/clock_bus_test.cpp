// 82284 clock generator and I82288 bus controller.
#include <gtest/gtest.h>

#include "periph_bench.h"
#include "simulation/simulator/models/busctl82288.h"
#include "simulation/simulator/models/clock82284.h"

namespace {

using modeltest::PeriphBench;

constexpr int X = LEVEL_X;

// ---- 82284 ----

constexpr int kResetIn = -1, kSource = -4, kReady1 = -8, kReady2 = -9, kEnable1 = -10, kEnable2 = -11;
constexpr int kPhase = -12, kQualifier = -13;
constexpr int kResetOut = 1, kClockOut = 2, kReadyOut = 3, kHalf = 4;

class ClockTest : public PeriphBench {
protected:
    void SetUp() override {
        PeriphBench::SetUp();
        build("82284", CLOCK82284_INPUTS, CLOCK82284_OUTPUTS);
        set_all({{kSource, 1}, {kPhase, 1}, {kQualifier, 0}, {kReady1, 0}, {kReady2, 0}, {kEnable1, 1},
                 {kEnable2, 1}});
    }
    void phase() {
        set(kPhase, 0);
        set(kPhase, 1);
    }
};

// The clock output is the clock source inverted; the half-frequency clock starts at X and
// toggles at each rising edge of the source, X becoming 0.
TEST_F(ClockTest, ClockAndHalfFrequencyFollowTheSource) {
    EXPECT_EQ(out(kHalf), -1);
    set(kSource, 0);
    EXPECT_EQ(out(kClockOut), 1);
    const int halves[] = {0, 1, 0, 1};
    for (int half : halves) {
        set(kSource, 1);
        EXPECT_EQ(out(kClockOut), 0);
        EXPECT_EQ(out(kHalf), half);
        set(kSource, 0);
        EXPECT_EQ(out(kClockOut), 1);
        EXPECT_EQ(out(kHalf), half);
    }
    set(kSource, X);
    EXPECT_EQ(out(kClockOut), X);
}

// Reset: with the reset input at 0, output 1 goes to 1 at the phase's falling edge, output 3
// to 0 at the second such edge. After the input returns to 1, output 1 stays 1 at the first
// falling edge, goes to 0 at the second, and output 3 goes to 1 at the third.
TEST_F(ClockTest, ResetIsReleasedOverThreePhases) {
    set(kResetIn, 0);
    phase();
    EXPECT_EQ(out(kResetOut), 1);
    EXPECT_EQ(out(kReadyOut), -1);
    phase();
    EXPECT_EQ(out(kReadyOut), 0);
    set(kResetIn, 1);
    const int reset_after[] = {1, 0, 0, 0};
    const int ready_after[] = {0, 0, 1, 1};
    for (int n = 0; n < 4; ++n) {
        phase();
        EXPECT_EQ(out(kResetOut), reset_after[n]) << n;
        EXPECT_EQ(out(kReadyOut), ready_after[n]) << n;
    }
}

// Ready at the phase's falling edge (reset released): 1 when a ready input is 1 with the
// qualifier at 1, or when both enables are 0; else, with the qualifier at 1, the level of
// -9; with the qualifier at 0 it keeps its level.
TEST_F(ClockTest, ReadyFollowsItsInputsAtThePhase) {
    set(kResetIn, 1);
    struct Case {
        int ready1, ready2, qualifier, enable1, enable2;
        int before, after;
    };
    const Case cases[] = {
        {1, 0, 1, 1, 1, 0, 1},
        {0, 1, 1, 1, 1, 0, 1},
        {0, 0, 1, 1, 1, 1, 0},
        {0, X, 1, 1, 1, 1, X},
        {0, 0, 0, 0, 0, 0, 1},
        {1, 1, 0, 1, 1, 0, 0},   // qualifier 0: kept
        {0, 0, 0, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // Put output 3 at `before` first: both enables 0 give 1, -9 at 0 with qualifier 1 gives 0.
        if (c.before == 1) {
            set_all({{kEnable1, 0}, {kEnable2, 0}});
        } else {
            set_all({{kEnable1, 1}, {kEnable2, 1}, {kReady1, 0}, {kReady2, 0}, {kQualifier, 1}});
        }
        phase();
        ASSERT_EQ(out(kReadyOut), c.before);
        set_all({{kReady1, c.ready1}, {kReady2, c.ready2}, {kQualifier, c.qualifier}, {kEnable1, c.enable1},
                 {kEnable2, c.enable2}});
        phase();
        EXPECT_EQ(out(kReadyOut), c.after);
    }
}

// A clock source pulse shorter than the type's pulse-width constraint (more than 10 required
// between two edges of -4) is reported and drives the clock output to X; the half-frequency
// clock still toggles; a long pulse afterwards drives the clock again.
TEST_F(ClockTest, AShortClockSourcePulseDrivesTheClockToX) {
    // One constraint: -4 against itself, any levels, limit pair 1; worked out as
    // (4 << 23) + (4 << 15) + (1 << 8) + (2 << 5) + (2 << 2).
    dev_->component_type = simtest::read_group(
        "13 4 1 1 1 1 0\n"
        "0 0 0 0.0 0.0\n"
        "0 0 0 0 0 0 0 0\n"
        "0 0 0 0\n"
        "1 0 0 0 1 0 0 1 0 1\n"
        "33685832\n"
        "10.0 0.0\n"
        "PULSE WIDTH OF THE CLOCK SOURCE\n"
        "0 0 0 0.0 0.0\n"
        "0 0 0 0.0 0.0\n");
    ASSERT_NE(dev_->component_type, nullptr);
    wait(20.0);
    set(kSource, 0);
    EXPECT_EQ(out(kClockOut), 1);
    wait(20.0);
    set(kSource, 1);
    EXPECT_EQ(out(kClockOut), 0);
    EXPECT_EQ(out(kHalf), 0);
    EXPECT_TRUE(simtest::messages().empty()) << simtest::messages();
    set(kSource, 0);   // high for 1 only
    EXPECT_EQ(out(kClockOut), X);
    EXPECT_NE(simtest::messages().find("\nPulse width violation\n* More than:  10.00 required\n"), std::string::npos)
        << simtest::messages();
    set(kSource, 1);   // low for 1 only
    EXPECT_EQ(out(kClockOut), X);
    EXPECT_EQ(out(kHalf), 1);
    wait(20.0);
    set(kSource, 0);
    EXPECT_EQ(out(kClockOut), 1);
}

// ---- I82288 ----

constexpr int kClock = -1, kS0 = -2, kS1 = -3, kMemory = -4, kReady = -8;

class BusTest : public PeriphBench {
protected:
    void SetUp() override {
        PeriphBench::SetUp();
        build("I82288", BUSCTL82288_INPUTS, BUSCTL82288_OUTPUTS);
        set_all({{-5, 0}, {-6, 1}, {-7, 0}, {-9, 1}, {-10, 1}, {-11, 1}, {kReady, 1}, {kS0, 1}, {kS1, 1},
                 {kMemory, 1}, {kClock, 1}});
        simtest::messages().clear();
    }
    void falling_edge() {
        set(kClock, 0);
        set(kClock, 1);
    }
    std::vector<int> outputs() {
        std::vector<int> levels;
        for (int pin = 1; pin <= 9; ++pin) levels.push_back(level(pin));
        return levels;
    }
};

// A memory read (S0 1, S1 0, M/IO 1: kind 4) with one wait state: the first edge latches the
// address (output 1) with output 2 at 0; the second drops output 1, enables output 4 (0) and
// the memory read strobe (output 8); the third ends the status phase; READY at 1 at the fourth
// is a wait state; READY at 0 at the fifth ends the command: the strobes go to 1 and output 3
// to 0.
TEST_F(BusTest, AReadCycleWithAWaitState) {
    set_all({{kS0, 1}, {kS1, 0}, {kMemory, 1}});
    falling_edge();
    EXPECT_EQ(out(1), 1);
    EXPECT_EQ(out(2), 0);
    set_all({{kS0, 1}, {kS1, 1}});
    falling_edge();
    EXPECT_EQ(out(1), 0);
    EXPECT_EQ(out(4), 0);
    EXPECT_EQ(out(8), 0);
    falling_edge();
    EXPECT_EQ(out(2), 0);
    EXPECT_EQ(out(8), 0);
    falling_edge();   // READY 1: wait
    EXPECT_EQ(out(8), 0);
    set(kReady, 0);
    falling_edge();
    const std::vector<int> after = {0, 0, 0, 0, 1, 1, 1, 1, 1};
    EXPECT_EQ(outputs(), after);
    EXPECT_TRUE(simtest::messages().empty());
    // The next edges with the status idle change nothing.
    set(kReady, 1);
    falling_edge();
    EXPECT_EQ(outputs(), after);
}

// Each command kind drives its own strobe; writes raise output 3 in the first command phase
// and output 4 in the second; kind 0 (status 1 1 with M/IO 0 after a command) drives none.
TEST_F(BusTest, CommandKindsDriveTheirStrobes) {
    struct Case {
        int s0, s1, m;
        int strobe;
        bool write;
    };
    const Case cases[] = {
        {0, 0, 0, 9, false}, {1, 0, 0, 6, false}, {0, 1, 0, 5, true}, {1, 0, 1, 8, false}, {0, 1, 1, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strobe);
        set_all({{kS0, c.s0}, {kS1, c.s1}, {kMemory, c.m}, {kReady, 1}});
        falling_edge();
        EXPECT_EQ(out(1), 1);
        EXPECT_EQ(out(2), c.m == 0 ? 1 : 0);
        if (c.write) {
            EXPECT_EQ(out(3), 1);
        }
        set_all({{kS0, 1}, {kS1, 1}});
        falling_edge();
        EXPECT_EQ(out(c.strobe), 0);
        EXPECT_EQ(out(4), c.write ? 1 : 0);
        for (int pin = 5; pin <= 9; ++pin) {
            if (pin != c.strobe) {
                EXPECT_NE(out(pin), 0) << pin;
            }
        }
        falling_edge();
        set(kReady, 0);
        falling_edge();
        EXPECT_EQ(out(c.strobe), 1);
        if (!c.write) {
            EXPECT_EQ(out(3), 0);
        }
        falling_edge();   // status state: a write's output 3 goes to 0
        EXPECT_EQ(out(3), 0);
    }
}

// The clock at X, READY at X in the wait state and status leaving 1 1 in the end state reset
// the machine: every output X, idle.
TEST_F(BusTest, UndefinedInputsResetTheMachine) {
    set_all({{kS0, 1}, {kS1, 0}});
    falling_edge();
    set_all({{kS0, 1}, {kS1, 1}});
    falling_edge();
    falling_edge();
    set(kReady, X);
    falling_edge();
    EXPECT_EQ(outputs(), std::vector<int>(9, X));
    // Idle again: a new cycle starts normally.
    set(kReady, 1);
    set_all({{kS0, 1}, {kS1, 0}});
    falling_edge();
    EXPECT_EQ(out(1), 1);
    set(kClock, X);
    EXPECT_EQ(outputs(), std::vector<int>(9, X));
}

// A mode input at a level the model does not implement warns whenever it changes.
TEST_F(BusTest, UnimplementedModesWarn) {
    struct Case {
        int pin, level;
        bool warns;
    };
    const Case cases[] = {{-5, 1, true}, {-5, 0, false}, {-7, X, true}, {-7, 0, false},
                          {-6, 0, true}, {-6, 1, false}, {-9, X, true}, {-9, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin * 10 + c.level);
        simtest::messages().clear();
        set(c.pin, c.level);
        EXPECT_EQ(simtest::messages().find("**WARNING**  Unimplemented operating mode for BUS CONTROLLER") !=
                      std::string::npos,
                  c.warns);
    }
}

}  // namespace
