// GAL from hand-written JEDEC maps in its simple, complex and registered modes: XOR
// inversion, the output-enable term giving Z or X, the feedback each mode selects, the
// register with its output enable, the delay row of the second pass, and refused groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "pal_bench.h"

namespace {

using modeltest::ProgBench;

constexpr int X = LEVEL_X, Z = LEVEL_Z;

// A 16-input GAL: 18 input pins (-1 .. -8 the array's even positions, -9 .. -16 the I/O pins
// of macrocells 7 .. 0, -17 the output enable or dedicated input, -18 the clock or dedicated
// input) and 8 outputs. Array 1 has 16 outputs; its four terms (from the content) are pin -1
// into macrocell 0's first term (output 1), pin -2 into its others (output 2), pin -3 into
// macrocell 1's first term (output 3), macrocell 0's feedback (position 1) into its others
// (output 4). OR rows are 16 bits, two to a word: 0x80004000 and 0x20001000.
std::string group(const std::string& sizes = "16 16", const std::string& tail = "128 146") {
    return "#1 3 0 8\n1 32 0 4 2\n0\n2 2147500032 536875008\n0\n" + sizes + "\n1 0 1 4\n0\n8 3 CLK " + tail;
}

// Term fuses (32 a term): position 0 true (fuse 0), position 2 (36), position 4 (72),
// position 1 (98). Then from fuse 128: XOR 0 .. 7, at 200 AC1 0 .. 7, at 272 SYN and AC0.
std::string jedec(const std::string& xors, const std::string& ac1s, const std::string& syn_ac0) {
    return "\x02GAL test*\nQF274*F1*\nL0 0*L36 0*L72 0*L98 0*\nL128 " + xors + "*\nL200 " + ac1s + "*\nL272 " +
           syn_ac0 + "*\n\x03";
}

class GalTest : public ProgBench {
protected:
    Element* part(const std::string& content, ComponentType* (*type)() = nullptr) {
        Element* e = build("GAL", group(), 18, 8, content, type);
        start(e);
        all_low();
        return e;
    }
    std::vector<int> first_two(Element* e) const {
        std::vector<int> v = outputs(e);
        return {v[0], v[1]};
    }
};

// Simple mode (SYN 1, AC0 0): macrocells 2 .. 7 (AC1 1) are inputs and show Z. Macrocell 0
// shows /(-1 + -2); macrocell 1, XOR 1, shows -3 + its feedback, the dedicated pin -18.
TEST_F(GalTest, SimpleModeInvertsByItsXorFuseAndFeedsTheDedicatedInputBack) {
    Element* e = part(jedec("01000000", "00111111", "10"));
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 0, Z, Z, Z, Z, Z, Z}));
    apply({{-2, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 0}));
    apply({{-2, 0}, {-18, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{1, 1}));
    apply({{-18, 0}, {-3, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{1, 1}));
    apply({{-3, 0}});
    EXPECT_EQ(first_two(e), (std::vector<int>{1, 0}));
}

// Complex mode (SYN 1, AC0 1): macrocells 0 and 1 (AC1 1) take their first term as output
// enable, Z at 0 and X at X; macrocells 2 .. 7 (AC1 0) show Z. Macrocell 0 shows /(-2);
// macrocell 1, XOR 1, shows its feedback, still the dedicated pin -18.
TEST_F(GalTest, ComplexModeEnablesEachOutputByItsFirstTerm) {
    Element* e = part(jedec("01000000", "11000000", "11"));
    EXPECT_EQ(outputs(e), (std::vector<int>{Z, Z, Z, Z, Z, Z, Z, Z}));
    apply({{-1, X}});
    EXPECT_EQ(first_two(e), (std::vector<int>{X, Z}));
    apply({{-1, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{1, Z}));
    apply({{-2, 1}, {-3, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 0}));
    apply({{-18, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 1}));
    apply({{-1, 0}});
    EXPECT_EQ(first_two(e), (std::vector<int>{Z, 1}));
}

// Registered mode (SYN 0, AC0 1): macrocell 0 (AC1 0) is registered, shows /Q under the
// enable pin -17 and feeds /Q back; macrocell 1 (AC1 1, XOR 0) takes that feedback as its
// value and shows it inverted, i.e. Q, while -3 enables it. The clock is -18.
TEST_F(GalTest, RegisteredModeLoadsAtTheClockUnderTheEnablePin) {
    Element* e = part(jedec("00000000", "01111111", "01"));
    EXPECT_EQ(outputs(e), (std::vector<int>{X, Z, Z, Z, Z, Z, Z, Z}));
    apply({{-3, 1}, {-1, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{X, X}));
    apply({{-18, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 1}));
    apply({{-17, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{Z, 1}));
    apply({{-17, X}});
    EXPECT_EQ(first_two(e), (std::vector<int>{X, 1}));
    apply({{-17, 0}, {-1, 0}});
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 1}));
    apply({{-18, 0}, {-18, 1}});
    EXPECT_EQ(first_two(e), (std::vector<int>{1, 0}));
    EXPECT_EQ(e->cls->stimuli_set(e, 1, 1), 1);
    apply({{-2, 0}});
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 1}));
}

// The feedback of macrocell 0 as macrocell 1 shows it: the dedicated pin -18 in simple
// mode; in registered mode its own I/O pin -16 when its AC1 is 1, else its inverted register.
TEST_F(GalTest, EachModeSelectsItsFeedback) {
    struct Case {
        const char* name;
        std::string content;
        int pin;        // the pin set to 1 that the feedback follows
    };
    const Case cases[] = {
        {"simple", jedec("01000000", "00111111", "10"), -18},
        {"registered, macrocell 0 combinational", jedec("01000000", "11111111", "01"), -16},
    };
    for (const Case& c : cases) {
        Element* e = part(c.content);
        apply({{-3, 0}});
        int enabled = c.pin == -18 ? 0 : 1;   // macrocell 1's first term: OR input or enable
        apply({{-3, enabled}});
        EXPECT_EQ(outputs(e)[1], 0) << c.name;
        apply({{c.pin, 1}});
        EXPECT_EQ(outputs(e)[1], 1) << c.name;
        // The other candidate pins do not reach it.
        apply({{c.pin, 0}, {c.pin == -18 ? -16 : -18, 1}});
        EXPECT_EQ(outputs(e)[1], 0) << c.name;
        sim_reset_for_tests();
    }
}

// Rows 0 .. 3 of delays 5, 10, 20, 30: at the clock macrocell 0's register changes along row
// 3 and macrocell 1, fed by that register, along row 2 (its second pass).
TEST_F(GalTest, TheSecondPassTakesRowTwo) {
    Element* e = part(jedec("00000000", "01111111", "01"), [] {
        ComponentType* t = ctype_new(18, 8, 0, 4, 16, 0, 0);
        const float rows[] = {5.0f, 10.0f, 20.0f, 30.0f};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 16; ++c) t->mean_table[r * 16 + c] = rows[r];
        return t;
    });
    apply({{-3, 1}, {-1, 1}});
    double edge = sqs_now() + 1.0;
    apply({{-18, 1}});
    simtest::run_until(sqs_now() + 40.0);
    EXPECT_EQ(newest_row(1), 3);
    EXPECT_EQ(newest_row(2), 2);
    EXPECT_NEAR(simtest::records_of(1, 1).back().time, edge + 30.0, 1e-6);
    EXPECT_NEAR(simtest::records_of(1, 2).back().time, edge + 20.0, 1e-6);
    EXPECT_EQ(first_two(e), (std::vector<int>{0, 1}));
}

TEST_F(GalTest, APartWithoutContentStopsAtItsFirstEvaluation) {
    Element* e = build("GAL", group(), 18, 8, "");
    EXPECT_EXIT((dup2(2, 1), e->cls->initial_evaluation(e)), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("TVK620  PLA/PAL data not loaded. Maybe a missing <library>.SPC file"));
}

TEST_F(GalTest, GroupsThatDoNotFitThePartAreRefused) {
    struct Case {
        std::string group;
        int inputs;
        const char* detail;
    };
    const Case cases[] = {
        {group("14 16"), 18, "GAL: array 1 reads 14 values, not 16 or 20"},
        {group("16 14"), 18, "GAL: array 1 gives 14 values, the macrocells need 16"},
        {group("16 16", "128 145"), 18, "GAL: 145 architecture fuses, the part needs 146"},
        {group("16 16"), 16, "the IC has 16 inputs and 8 outputs, the model needs 18 and 8"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((dup2(2, 1), build("GAL", c.group, c.inputs, 8, "")), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U1. ") + c.detail))
            << c.detail;
    }
}

}  // namespace
