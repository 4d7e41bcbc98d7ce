// AMDPORT: the two bytes clocked, enabled and shown (straight or inverted), the register
// loading of the stimuli, and the console trace of data-input changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device_bench.h"
#include "simulation/simulator/models/amdport.h"

namespace {

constexpr int X = LEVEL_X, Z = LEVEL_Z;
constexpr int CLKL = -17, CEL = -18, OEL = -19, CLKH = -20, CEH = -21, OEH = -22;

std::string& console_text() {
    static std::string text;
    return text;
}
void capture(const char* text) { console_text() += text; }

class AmdPortTest : public modeltest::DeviceBench {
protected:
    // Clocks low, clock enables and output enables active (0), the data inputs 0x00A5
    // (bit k of the low byte at data input -(k + 1)).
    Element* build(const char* group) {
        Element* p = build_device("AMDPORT", 22, 16, group);
        sim_run().hooks.console = capture;
        set_all({{CLKL, 0}, {CLKH, 0}, {CEL, 0}, {CEH, 0}, {OEL, 0}, {OEH, 0}});
        for (int k = 0; k < 16; ++k) set(-(k + 1), (0x00A5 >> k) & 1);
        console_text().clear();
        return p;
    }
};

const std::vector<int> kA5 = {1, 0, 1, 0, 0, 1, 0, 1}, k5A = {0, 1, 0, 1, 1, 0, 1, 0}, kAllX(8, X), kAllZ(8, Z), kNone(8, -1);

TEST_F(AmdPortTest, EachByteTakesItsDataAtItsClock) {
    Element* p = build("1");
    EXPECT_EQ(outputs(p, 1, 8), kNone);   // X, the outputs' first level, is not driven
    set(CLKL, 1);
    EXPECT_EQ(outputs(p, 1, 8), kA5);
    EXPECT_EQ(outputs(p, 9, 16), kNone);   // the high byte was not clocked
    set_all({{CLKL, 0}, {CLKH, 1}});
    EXPECT_EQ(outputs(p, 9, 16), std::vector<int>(8, 0));
    // The clock enable at 1 holds the byte; the output enable at 1 floats it.
    set_all({{CEL, 1}, {-1, 0}, {CLKL, 1}});
    EXPECT_EQ(outputs(p, 1, 8), kA5);
    set(OEL, 1);
    EXPECT_EQ(outputs(p, 1, 8), kAllZ);
    set(OEL, 0);
    EXPECT_EQ(outputs(p, 1, 8), kA5);
    set(OEH, X);
    EXPECT_EQ(outputs(p, 9, 16), kAllX);
}

TEST_F(AmdPortTest, AnotherPolarityShowsTheRegisterInverted) {
    Element* p = build("2");
    set(CLKL, 1);
    EXPECT_EQ(outputs(p, 1, 8), k5A);
}

// A clock rising from X makes every bit that differs from its data input X.
TEST_F(AmdPortTest, AClockFromXMakesDifferingBitsX) {
    Element* p = build("1");
    set_all({{CLKL, 1}, {CLKL, 0}, {-1, 0}, {CLKL, X}});
    EXPECT_EQ(outputs(p, 1, 8), (std::vector<int>{X, 0, 1, 0, 0, 1, 0, 1}));
}

TEST_F(AmdPortTest, StimuliLoadTheRegisters) {
    auto* p = static_cast<AmdPort*>(build("1"));
    EXPECT_EQ(p->cls->stimuli_set(p, 1, 5), 1);
    EXPECT_EQ(std::vector<int>(p->reg, p->reg + 8), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p->reg[8], X);
    EXPECT_EQ(p->cls->stimuli_set(p, 2, 1), 1);
    EXPECT_EQ(std::vector<int>(p->reg + 8, p->reg + 16), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p->cls->stimuli_set(p, 0, 0), 1);
    EXPECT_EQ(std::vector<int>(p->reg, p->reg + 16), std::vector<int>(16, 0));
    EXPECT_EQ(p->cls->stimuli_set(p, 3, 5), 0);
    // The next evaluation shows them.
    set(-16, 1);
    EXPECT_EQ(outputs(p, 1, 16), std::vector<int>(16, 0));
}

TEST_F(AmdPortTest, EveryDataChangeIsTracedOnTheConsole) {
    build("1");
    set_all({{CEH, 1}, {-3, 0}});   // only the data input is traced
    char first[128];
    std::snprintf(first, sizeof first, "\nci=-3,p_lev=0,ces=1,cer=0,oes=0,oer=0,time=%lf", sqs_now() - 0.5);
    EXPECT_EQ(console_text(), first);
    console_text().clear();
    set(-3, 1);
    char expected[128];
    std::snprintf(expected, sizeof expected, "\nci=-3,p_lev=1,ces=1,cer=0,oes=0,oer=0,time=%lf", sqs_now() - 0.5);
    EXPECT_EQ(console_text(), expected);
}

}  // namespace
