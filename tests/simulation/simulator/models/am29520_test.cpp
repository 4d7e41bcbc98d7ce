// AM29520: the four instructions with and without the overwrite variant, the output selects
// and enable, the register loading of the stimuli, and the clock going to X.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "device_bench.h"
#include "simulation/simulator/models/am29520.h"

namespace {

constexpr int X = LEVEL_X, Z = LEVEL_Z;
constexpr int CLK = -9, I0 = -10, I1 = -11, S0 = -12, S1 = -13, OE = -14;

using Bits = std::array<int, 8>;

Bits bits_of(const Am29520* a, int reg) {
    Bits b{};
    for (int i = 0; i < 8; ++i) b[i] = a->reg[reg - 1][i];
    return b;
}

class Am29520Test : public modeltest::DeviceBench {
protected:
    // Registers 1 .. 4 loaded with one bit each (bit 0, 1, 2, 3), the data inputs showing
    // bit 7, the instruction set, the clock low.
    Am29520* build(const char* group, int i1, int i0) {
        auto* a = static_cast<Am29520*>(build_device("AM29520", 14, 8, group));
        set_all({{OE, 0}, {S0, 0}, {S1, 0}, {I0, i0}, {I1, i1}, {CLK, 0}});
        for (int b = 1; b <= 8; ++b) set(-b, b == 8 ? 1 : 0);
        // Bit i of a register takes bit 2i of the value: 1, 4, 16, 64 set bits 0, 1, 2, 3.
        EXPECT_EQ(a->cls->stimuli_set(a, 1, 1), 1);
        EXPECT_EQ(a->cls->stimuli_set(a, 2, 4), 1);
        EXPECT_EQ(a->cls->stimuli_set(a, 3, 16), 1);
        EXPECT_EQ(a->cls->stimuli_set(a, 4, 64), 1);
        return a;
    }
};

const Bits kBit0 = {1, 0, 0, 0, 0, 0, 0, 0}, kBit1 = {0, 1, 0, 0, 0, 0, 0, 0}, kBit2 = {0, 0, 1, 0, 0, 0, 0, 0},
           kBit3 = {0, 0, 0, 1, 0, 0, 0, 0}, kData = {0, 0, 0, 0, 0, 0, 0, 1}, kAllX = {X, X, X, X, X, X, X, X};

TEST_F(Am29520Test, StimuliLoadBitIFromBit2I) {
    auto* a = static_cast<Am29520*>(build_device("AM29520", 14, 8, "0"));
    EXPECT_EQ(a->cls->stimuli_set(a, 1, 5), 1);
    EXPECT_EQ(bits_of(a, 1), (Bits{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a->cls->stimuli_set(a, 5, 5), 0);
    EXPECT_EQ(a->cls->stimuli_set(a, 0, 5), 0);
}

TEST_F(Am29520Test, EachInstructionAtARisingEdge) {
    struct Case {
        const char* name;
        const char* group;
        int i1, i0;
        std::array<Bits, 4> regs;   // registers 1 .. 4 after the edge
    };
    const Case cases[] = {
        {"00 shifts every level on", "0", 0, 0, {kData, kBit0, kBit1, kBit2}},
        {"01 loads register 3, 4 takes 3", "0", 0, 1, {kBit0, kBit1, kData, kBit2}},
        {"01 overwriting register 3", "1", 0, 1, {kBit0, kBit1, kData, kBit3}},
        {"10 loads register 1, 2 takes 1", "0", 1, 0, {kData, kBit0, kBit2, kBit3}},
        {"10 overwriting register 1", "1", 1, 0, {kData, kBit1, kBit2, kBit3}},
        {"11 holds", "0", 1, 1, {kBit0, kBit1, kBit2, kBit3}},
        {"an instruction at X makes everything X", "0", X, 0, {kAllX, kAllX, kAllX, kAllX}},
    };
    for (const Case& c : cases) {
        Am29520* a = build(c.group, c.i1, c.i0);
        set(CLK, 1);
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(bits_of(a, r), c.regs[r - 1]) << c.name << ", register " << r;
        sim_reset_for_tests();
    }
}

// After the shift (00), S1 S0 = 00 shows register 4, the former register 3; 11 register 1,
// 10 register 2, 01 register 3; S0 at X gives X, the enable at 1 Z.
TEST_F(Am29520Test, TheSelectsChooseTheRegisterShown) {
    Element* a = build("0", 0, 0);
    set(CLK, 1);
    std::vector<int> shown = outputs(a, 1, 8);
    EXPECT_EQ(shown, (std::vector<int>(kBit2.begin(), kBit2.end())));
    struct Step {
        int pin, level;
        Bits out;
    };
    const Step steps[] = {
        {S0, 1, kBit1},                          // 01: register 3 (the former 2)
        {S1, 1, kData},                          // 11: register 1
        {S0, 0, kBit0},                          // 10: register 2 (the former 1)
        {S0, X, kAllX},
        {S0, 0, kBit0},
        {OE, 1, {Z, Z, Z, Z, Z, Z, Z, Z}},
        {OE, 0, kBit0},
    };
    for (const Step& s : steps) {
        set(s.pin, s.level);
        EXPECT_EQ(outputs(a, 1, 8), (std::vector<int>(s.out.begin(), s.out.end()))) << s.pin << " " << s.level;
    }
}

TEST_F(Am29520Test, AClockAtXWarnsAndMarksWhatTheInstructionLoads) {
    Am29520* a = build("0", 1, 0);   // code 2: registers 1 and 2
    sim_run().params.warnings = 1;
    simtest::run_until(60.0);
    sim_run().start_time = 50.0;
    int warnings = sim_run().counters.warnings;
    set(CLK, X);
    EXPECT_EQ(bits_of(a, 1), kAllX);
    EXPECT_EQ(bits_of(a, 2), kAllX);
    EXPECT_EQ(bits_of(a, 3), kBit2);
    EXPECT_EQ(bits_of(a, 4), kBit3);
    EXPECT_EQ(sim_run().counters.warnings, warnings + 1);
    EXPECT_NE(simtest::messages().find("\n** WARNING **  CLOCK input to undefined at time=         11.0 IC=U1 pin= -9\n"),
              std::string::npos)
        << simtest::messages();
}

}  // namespace
