// RAMFIFO: reset, writes and reads with the flags, retransmit, the half-full flag of a
// 512-word part, expanded-mode tokens and their errors, and the checks of its groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "device_bench.h"
#include "simulation/simulator/models/ramfifo.h"

namespace {

constexpr int X = LEVEL_X, Z = LEVEL_Z;
// Two data bits: the control pins follow them.
constexpr int D1 = -1, D2 = -2, R = -3, W = -4, RS = -5, XI = -6, FLRT = -7, RE = -8, WE = -9;
constexpr int EF = 3, FF = 4, HF = 5, FLAG = 6;

class RamFifoTest : public modeltest::DeviceBench {
protected:
    // Depth 4, two bits, one threshold at 1: nine inputs, six outputs. Reset in single-device
    // mode, then the read enable up (the read token).
    Element* build_reset(const char* group = "#1 1 4 2 1") {
        Element* f = build_device("RAMFIFO", 9, 6, group);
        set_all({{R, 1}, {W, 1}, {XI, 0}, {FLRT, 1}, {RE, 0}, {WE, 0}, {D1, 0}, {D2, 0}, {RS, 0}, {RS, 1}, {RE, 1}});
        return f;
    }
    void write(int d1, int d2) { set_all({{D1, d1}, {D2, d2}, {W, 0}, {W, 1}}); }
    // Data outputs, empty, full, half full, the threshold flag.
    static std::vector<int> state(Element* f) { return outputs(f, 1, 6); }
};

TEST_F(RamFifoTest, ResetWritesAndReadsDriveTheFlags) {
    Element* f = build_reset();
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 0, 1, 1, 1}));
    struct Step {
        int d1, d2;   // a word written, or -1: a read
        std::vector<int> after_strobe_low;
        std::vector<int> after_strobe_high;
    };
    const Step steps[] = {
        {1, 0, {Z, Z, 0, 1, 1, 1}, {Z, Z, 1, 1, 1, 1}},   // c = 0 before the write
        {0, 1, {Z, Z, 1, 1, 1, 1}, {Z, Z, 1, 1, 1, 1}},   // c = 1: the threshold 1 is not below it
        {1, 1, {Z, Z, 1, 1, 0, 0}, {Z, Z, 1, 1, 0, 0}},   // c = 2: half full, above the threshold
        {0, 0, {Z, Z, 1, 0, 0, 0}, {Z, Z, 1, 0, 0, 0}},   // the last room: full
        {1, 1, {Z, Z, 1, 0, 0, 0}, {Z, Z, 1, 0, 0, 0}},   // no write token while full
        {-1, -1, {1, 0, 1, 0, 0, 0}, {Z, Z, 1, 1, 0, 0}},  // reads word 0; a full part finds c = 4
        {-1, -1, {0, 1, 1, 1, 0, 0}, {Z, Z, 1, 1, 1, 0}},  // c = 3: 2c is not above depth + 2
        {-1, -1, {1, 1, 1, 1, 1, 0}, {Z, Z, 1, 1, 1, 0}},  // c = 2: still above the threshold 1
        {-1, -1, {0, 0, 0, 1, 1, 0}, {Z, Z, 0, 1, 1, 1}},  // the last word: empty; c = 1
    };
    int n = 0;
    for (const Step& s : steps) {
        int strobe = s.d1 < 0 ? R : W;
        if (s.d1 >= 0) set_all({{D1, s.d1}, {D2, s.d2}});
        set(strobe, 0);
        EXPECT_EQ(state(f), s.after_strobe_low) << "step " << n << " low";
        set(strobe, 1);
        EXPECT_EQ(state(f), s.after_strobe_high) << "step " << n << " high";
        ++n;
    }
    // Empty: the read token is gone, a read shows nothing.
    set(R, 0);
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 0, 1, 1, 1}));
}

// A full part finds all its words at the next read, not none: the pointers meet, but the
// half-full flag and a threshold flag below the depth stay 0.
TEST_F(RamFifoTest, AReadFromAFullPartFindsEveryWord) {
    Element* f = build_reset();
    write(1, 0);
    write(0, 1);
    write(1, 1);
    write(0, 0);
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 1, 0, 0, 0}));
    set_all({{R, 0}, {R, 1}});   // finds 4: 2 x 4 is above 4 + 2, 4 above the threshold 1
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 1, 1, 0, 0}));
    set_all({{R, 0}, {R, 1}});   // finds 3: 2 x 3 is not above 6
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 1, 1, 1, 0}));
}

// Retransmit after four words were written and one read: the read pointer goes back to 0;
// with wp 0 (the whole memory written) and the read token held, the part reads full.
TEST_F(RamFifoTest, RetransmitReadsFromTheFirstWordAgain) {
    Element* f = build_reset();
    write(1, 0);
    write(0, 1);
    write(1, 1);
    write(0, 0);
    set_all({{R, 0}, {R, 1}, {R, 0}, {R, 1}});
    set(FLRT, 0);
    // 2 wp = 0 is not above the depth: half full 1; the threshold 1 is not below wp 0.
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 1, 0, 1, 1}));
    set(FLRT, 1);
    set(R, 0);
    EXPECT_EQ(state(f), (std::vector<int>{1, 0, 1, 0, 1, 1}));
    set(R, 1);
    set(R, 0);
    EXPECT_EQ(state(f), (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

// Retransmit with two words written: 2 wp = 4 is not above 4, the threshold 1 is below 2.
TEST_F(RamFifoTest, RetransmitSetsTheFlagsFromTheWritePointer) {
    Element* f = build_reset();
    write(1, 1);
    write(0, 1);
    set_all({{R, 0}, {R, 1}});
    set(FLRT, 0);
    EXPECT_EQ(state(f), (std::vector<int>{Z, Z, 1, 1, 1, 0}));
    set_all({{FLRT, 1}, {R, 0}});
    EXPECT_EQ(state(f), (std::vector<int>{1, 1, 1, 1, 1, 0}));
}

// A 512-word part: half full goes to 0 at the write that finds 256 words stored and back to
// 1 at the read that finds at most 257.
TEST_F(RamFifoTest, HalfFullOfA512WordPart) {
    Element* f = build_device("RAMFIFO", 8, 4, "0 512 1");
    constexpr int R1 = -2, W1 = -3, RS1 = -4, XI1 = -5, FL1 = -6, RE1 = -7, WE1 = -8, HF1 = 4;
    set_all({{R1, 1}, {W1, 1}, {XI1, 0}, {FL1, 1}, {RE1, 0}, {WE1, 0}, {-1, 1}, {RS1, 0}, {RS1, 1}, {RE1, 1}});
    for (int i = 0; i < 256; ++i) set_all({{W1, 0}, {W1, 1}});
    EXPECT_EQ(newest_level(f, HF1), 1);
    set(W1, 0);   // finds 256
    EXPECT_EQ(newest_level(f, HF1), 0);
    set_all({{W1, 1}, {W1, 0}, {W1, 1}});   // 258 stored
    set_all({{R1, 0}, {R1, 1}});             // finds 258
    EXPECT_EQ(newest_level(f, HF1), 0);
    set(R1, 0);
    set(R1, 1);                              // finds 257
    EXPECT_EQ(newest_level(f, HF1), 1);
}

TEST_F(RamFifoTest, ExpandedModePassesTheTokens) {
    // XI at 1 during reset: expanded. FL/RT 0: this part holds both tokens.
    Element* f = build_device("RAMFIFO", 9, 6, "#1 1 4 2 1");
    set_all({{R, 1}, {W, 1}, {XI, 1}, {FLRT, 0}, {RE, 0}, {WE, 0}, {D1, 0}, {D2, 0}, {RS, 0}, {RS, 1}, {RE, 1}});
    write(1, 0);
    write(0, 1);
    write(1, 1);
    // The fourth write fills the last place: expansion out takes W's level, then 1 again.
    set(W, 0);
    EXPECT_EQ(newest_level(f, HF), 0);
    set(W, 1);
    EXPECT_EQ(newest_level(f, HF), 1);
    // A read makes room; the write enable gives the token back, but the part waits for it
    // to come round (write state 2): a write stores nothing.
    set_all({{R, 0}, {R, 1}, {WE, 1}});
    EXPECT_EQ(newest_level(f, FF), 1);
    write(1, 1);
    EXPECT_EQ(newest_level(f, FF), 1);
    // Expand in falling passes the write token (state 2 -> 3), rising with W at 1 lets the
    // part write again: word 0 is written, and the part is full once more.
    set_all({{XI, 0}, {XI, 1}});
    int errors = sim_run().counters.errors;
    write(0, 0);
    EXPECT_EQ(newest_level(f, FF), 0);
    EXPECT_EQ(sim_run().counters.errors, errors);
}

TEST_F(RamFifoTest, ExpandedModeErrors) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changes;
        const char* text;
    };
    const Case cases[] = {
        {"FL/RT changes", {{FLRT, 1}}, "FL/RT not stable in expanded mode"},
        {"XI pulses while this part holds the tokens", {{XI, 0}}, "Pulse at Expand In when device already enabled"},
    };
    for (const Case& c : cases) {
        Element* f = build_device("RAMFIFO", 9, 6, "#1 1 4 2 1");
        set_all({{R, 1}, {W, 1}, {XI, 1}, {FLRT, 0}, {RE, 0}, {WE, 0}, {D1, 1}, {D2, 1}, {RS, 0}, {RS, 1}, {RE, 1}});
        simtest::run_until(60.0);
        sim_run().start_time = 50.0;
        int errors = sim_run().counters.errors;
        set_all(c.changes);
        EXPECT_EQ(sim_run().counters.errors, errors + 1) << c.name;
        EXPECT_NE(simtest::messages().find(std::string("**ERROR**  ") + c.text), std::string::npos) << c.name;
        // Both pointers are lost: a write and a read then give X.
        write(1, 0);
        set(R, 0);
        EXPECT_EQ(outputs(f, 1, 2), (std::vector<int>{X, X})) << c.name;
        sim_reset_for_tests();
    }
}

TEST_F(RamFifoTest, ExpandInMovingInSingleDeviceModeWarns) {
    build_reset();
    simtest::run_until(60.0);
    sim_run().start_time = 50.0;
    int warnings = sim_run().counters.warnings;
    set(XI, 1);
    EXPECT_EQ(sim_run().counters.warnings, warnings + 1);
}

// The packing: ten levels to a word of 30 bits, bit b of word n at n x 3w + 3(b - 1).
TEST_F(RamFifoTest, LevelsArePackedTenToAWord) {
    auto* f = static_cast<RamFifo*>(build_device("RAMFIFO", 10, 6, "0 4 3"));
    f->cls->initial_evaluation(f);
    ramfifo_set_level(f, 0, 1, 0);
    ramfifo_set_level(f, 1, 1, 1);   // offset 9
    ramfifo_set_level(f, 3, 2, 3);   // offset 30: the second word's bits 0-2
    EXPECT_EQ(f->store[0] & 7u, 0u);
    EXPECT_EQ((f->store[0] >> 9) & 7u, 1u);
    EXPECT_EQ(f->store[1] & 7u, 3u);
    EXPECT_EQ(ramfifo_level(f, 3, 2), 3);
    EXPECT_EQ(ramfifo_level(f, 2, 3), X);
}

void stdout_to_stderr() { dup2(2, 1); }

// Counts and sizes are checked before the store is laid out.
TEST_F(RamFifoTest, GroupsThatDoNotFitAreRefused) {
    struct Case {
        const char* group;
        int inputs, outputs;
        const char* message;
    };
    const Case cases[] = {
        {"#1 1 0 2 1", 9, 6, "RAMFIFO depth: 0 is outside 1..65536"},
        {"1 4 0 1", 7, 4, "RAMFIFO width: 0 is outside 1..4096"},
        {"-1 4 2", 9, 5, "RAMFIFO threshold count: -1 is outside 0..4096"},
        {"#1 2 4 2 1 3", 9, 6, "the IC has 9 inputs and 6 outputs, the model needs 9 and 7"},
        {"1 4 2 5", 9, 6, "RAMFIFO threshold: 5 is outside 0..4"},
        {"#1 1 4 2", 9, 6, "RAMFIFO threshold: "},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((stdout_to_stderr(), build_device("RAMFIFO", c.inputs, c.outputs, c.group)),
                    ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U1. ") + c.message))
            << c.group;
    }
}

}  // namespace
