// GAL from hand-written JEDEC maps in its simple, complex and registered modes: XOR
// inversion, the output-enable term giving Z or X, the feedback each mode selects, the
// register with its output enable, the race analysis of its set-up and hold checks, the delay
// row of the second pass, and refused groups.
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
std::string group(const std::string& sizes = "16 16", const std::string& tail = "128 146",
                  const std::string& ors = "2147500032 536875008") {
    return "#1 3 0 8\n1 32 0 4 2\n0\n2 " + ors + "\n0\n" + sizes + "\n1 0 1 4\n0\n8 3 CLK " + tail;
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

// The race analysis of the registered mode (SYN 0, AC0 1; macrocells 0 and 1 registered,
// AC1 0, XOR 0; 2 .. 7 AC1 1 with no terms: Z). Array 1's four terms: pin -1 into macrocell
// 0's first term (output 1), pin -2 into macrocell 1's first (output 3), pin -3 into both
// macrocells' others (outputs 2 and 4), pin -4 and macrocell 0's feedback /Q0 (position 1)
// into macrocell 1's others (output 4). OR rows 0x8000, 0x2000, 0x5000, 0x1000. So
// Q0' = -1 + -3 and Q1' = -2 + -3 + -4 /Q0; output pins 1 and 2 show /Q0 and /Q1 while the
// enable -17 is 0. Pin -5 is read by no term. The clock is -18.
class GalRaceTest : public GalTest {
protected:
    // Every pin low but the clock when `clock_known` is false: the clock then has never had a
    // known level.
    // `fourth` is the fuse of the fourth term's second input: 108 (position 6, pin -4).
    Element* registered(ComponentType* (*type)(), bool clock_known = true, const std::string& fourth = "108") {
        Element* e = build("GAL", group("16 16", "128 146", "2147491840 1342181376"), 18, 8,
                           "\x02GAL race*\nQF274*F1*\nL0 0*L36 0*L72 0*L98 0*L" + fourth +
                               " 0*\nL128 00000000*\nL200 00111111*\nL272 01*\n\x03",
                           type);
        start(e);
        for (int k = 1; k <= 18; ++k) {
            if (k != 18 || clock_known) apply({{-k, 0}});
        }
        return e;
    }
    // stimuli_set of the register, shown through a toggle of the enable.
    void preset(Element* e, int value) {
        EXPECT_EQ(e->cls->stimuli_set(e, 0, value), 1);
        apply({{-17, 1}, {-17, 0}});
    }
};

// Constraint words over the clock (-18, at 1) and pins -1 .. -5 (any level), limit 1 (5),
// "more than": set-up with the pin first, hold with the clock first.
ComponentType* set_up_type() {
    ComponentType* t = ctype_new(18, 8, 5, 1, 1, 1, 0);
    for (uint32_t pin = 1; pin <= 5; ++pin) t->constraint_table[pin - 1] = pin << 23 | 18u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
    t->extra[0][1] = 5.0f;
    return t;
}
ComponentType* hold_type() {
    ComponentType* t = ctype_new(18, 8, 5, 1, 1, 1, 0);
    for (uint32_t pin = 1; pin <= 5; ++pin) t->constraint_table[pin - 1] = 18u << 23 | pin << 15 | 1u << 8 | 1u << 5 | 2u << 2;
    t->extra[0][1] = 5.0f;
    return t;
}

// The register at 0; then one pin rises `lead` before the clock. A late pin makes X only the
// macrocells whose next value it changes: -1 macrocell 0, -2 macrocell 1, -3 both, -4
// macrocell 1 (the feedback /Q0 is 1); -5 reaches none and is not even checked.
TEST_F(GalRaceTest, ASetUpViolationMakesXOnlyTheMacrocellsThatTheLatePinReaches) {
    struct Case {
        int pin;
        double lead;
        std::vector<int> outs;     // output pins 1 and 2: /Q0, /Q1
        bool reported;
    };
    const Case cases[] = {
        {-1, 2.0, {X, 1}, true},  {-1, 10.0, {0, 1}, false}, {-2, 2.0, {1, X}, true},
        {-3, 2.0, {X, X}, true},  {-4, 2.0, {1, X}, true},   {-5, 2.0, {1, 1}, false},
    };
    for (const Case& c : cases) {
        Element* e = registered(set_up_type);
        preset(e, 0);
        ASSERT_EQ(first_two(e), (std::vector<int>{1, 1}));
        bool violated = reported({{c.pin, 1, 1.0}, {-18, 1, 1.0 + c.lead}}, "Set-up time violation");
        EXPECT_EQ(first_two(e), c.outs) << c.pin << " " << c.lead;
        EXPECT_EQ(violated, c.reported) << c.pin << " " << c.lead << simtest::messages();
        sim_reset_for_tests();
    }
}

// The fourth term reads position 5 (fuse 106) in place of pin -4: the feedback of macrocell 2,
// which in the registered mode with its AC1 at 1 is its own I/O pin -14. So Q1' = -2 + -3 +
// -14 /Q0, and a late I/O pin races macrocell 1 as a late input pin does; pin -4 now reaches
// nothing. The register at 0, the pin rises `lead` before the clock.
TEST_F(GalRaceTest, AnIoPinFedBackRacesLikeAnInputPin) {
    struct Case {
        int pin;
        double lead;
        std::vector<int> outs;     // output pins 1 and 2: /Q0, /Q1
        bool reported;
    };
    const Case cases[] = {
        {-14, 2.0, {1, X}, true},
        {-14, 10.0, {1, 0}, false},
        {-4, 2.0, {1, 1}, false},
    };
    for (const Case& c : cases) {
        Element* e = registered(
            [] {
                // Pins -4 and -14 (any level) before the clock (-18, at 1), limit 1 (5), "more than".
                ComponentType* t = ctype_new(18, 8, 2, 1, 1, 1, 0);
                t->constraint_table[0] = 4u << 23 | 18u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
                t->constraint_table[1] = 14u << 23 | 18u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
                t->extra[0][1] = 5.0f;
                return t;
            },
            true, "106");
        preset(e, 0);
        ASSERT_EQ(first_two(e), (std::vector<int>{1, 1}));
        bool violated = reported({{c.pin, 1, 1.0}, {-18, 1, 1.0 + c.lead}}, "Set-up time violation");
        EXPECT_EQ(first_two(e), c.outs) << c.pin << " " << c.lead;
        EXPECT_EQ(violated, c.reported) << c.pin << " " << c.lead << simtest::messages();
        sim_reset_for_tests();
    }
}

// The register preset to `preset`, the pins of `high` at 1; the clock rises and then `pin`
// falls `lag` after it. The race pass works from the register the edge found: with Q0 = 1
// before the edge /Q0 fed back was 0, so pin -4 did not reach macrocell 1 then, although it
// does once Q0 has loaded 0, and its hold is not checked.
TEST_F(GalRaceTest, AHoldViolationMakesXOnlyTheMacrocellsThatTheChangedPinReaches) {
    struct Case {
        int preset;
        std::vector<int> high;
        int pin;
        double lag;
        std::vector<int> outs;
        bool reported;
    };
    const Case cases[] = {
        {0, {-1, -2}, -1, 2.0, {X, 0}, true},
        {0, {-1, -2}, -1, 10.0, {0, 0}, false},
        {0, {-1, -2}, -2, 2.0, {0, X}, true},
        {1, {-4}, -4, 2.0, {1, 1}, false},
        {0, {-1, -5}, -5, 2.0, {0, 1}, false},
    };
    for (const Case& c : cases) {
        Element* e = registered(hold_type);
        preset(e, c.preset);
        for (int pin : c.high) apply({{pin, 1}});
        bool violated = reported({{-18, 1, 1.0}, {c.pin, 0, 1.0 + c.lag}}, "Hold time violation");
        EXPECT_EQ(first_two(e), c.outs) << c.pin << " " << c.lag;
        EXPECT_EQ(violated, c.reported) << c.pin << " " << c.lag << simtest::messages();
        sim_reset_for_tests();
    }
}

// After stimuli_set the register loads at the first rise of a clock that never had a known
// level; that edge is checked like any other and keeps the register it found for the hold
// checks after it (Q0 = 1 there, so pin -4's fall races nothing).
TEST_F(GalRaceTest, TheFirstEdgeAfterStimuliSetIsCheckedAndKeepsItsRegister) {
    {
        Element* e = registered(set_up_type, false);
        preset(e, 0);
        ASSERT_EQ(first_two(e), (std::vector<int>{1, 1}));
        EXPECT_TRUE(reported({{-1, 1, 1.0}, {-18, 1, 3.0}}, "Set-up time violation")) << simtest::messages();
        EXPECT_EQ(first_two(e), (std::vector<int>{X, 1}));
        sim_reset_for_tests();
    }
    {
        Element* e = registered(hold_type, false);
        preset(e, 1);
        apply({{-4, 1}});
        ASSERT_EQ(first_two(e), (std::vector<int>{0, 1}));
        EXPECT_FALSE(reported({{-18, 1, 1.0}, {-4, 0, 3.0}}, "Hold time violation")) << simtest::messages();
        EXPECT_EQ(first_two(e), (std::vector<int>{1, 1}));
    }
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
