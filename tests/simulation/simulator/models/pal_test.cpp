// PAL from a hand-written JEDEC map: the register columns of array 1, the output enable in
// the output pass, stimuli_set, a set-up violation, TVK620 and refused groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "pal_bench.h"

namespace {

using modeltest::ProgBench;

constexpr int X = LEVEL_X;

// A 20-pin PAL with four registers: array 1 has 16 inputs, the registers in the positions
// 5, 7, 9 and 11 (from 0), the pins -1 .. -12 in the others (positions 0-4, 6, 8, 10, 12-15);
// the clock is pin -13, the output enable pin -14. Array 1's four terms (from the
// content) set registers 0 .. 3 (OR rows 0x80, 0x40, 0x20, 0x10). Array 2 reads the four
// registers and the output enable: output k is register k while the enable is 0; its terms
// (5 inputs: input k in bits 9-2k and 8-2k, the enable in bits 1-0) are 258, 66, 18 and 6.
std::string group(const std::string& sizes = "16 4 5 4", const std::string& oe = "14", int n = 4) {
    return "3 0 4\n2 20 0 4 1\n0\n1 2151686160\n4 258 66 18 6\n1 2151686160\n0\n" + sizes + "\n1 0 1 4\n" + oe +
           "\n" + std::to_string(n) + " 3 CLK";
}

// 32 fuses a term (true, complement per position). Register 0 takes pin -1 (position 0: fuse
// 0), register 1 register 0 (position 5: fuse 32 + 10), register 2 pin -2 and not pin -7
// (positions 1 and 8: fuses 64 + 2 and 64 + 17), register 3 pin -12 (position 15: 96 + 30).
const char* const kJedec = "\x02PAL test*\nQF128*F1*\nL0 0*\nL42 0*\nL66 0*L81 0*\nL126 0*\n\x03";

class PalTest : public ProgBench {
protected:
    Element* part(ComponentType* (*type)() = nullptr) {
        Element* e = build("PAL", group(), 14, 4, kJedec, type);
        start(e);
        all_low();
        return e;
    }
    void cycle() { apply({{-13, 0}, {-13, 1}}); }
};

TEST_F(PalTest, TheRegistersLoadTheirArraysAtTheClockAndTheEnableGatesTheOutputs) {
    Element* e = part();
    apply({{-1, 1}, {-13, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, X, 0, 0}));
    cycle();
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1, 0, 0}));
    apply({{-2, 1}});
    cycle();
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1, 1, 0}));
    apply({{-7, 1}, {-12, 1}, {-1, 0}});
    cycle();
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 1, 0, 1}));
    // The enable acts without the clock.
    apply({{-14, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0, 0, 0}));
    apply({{-14, 0}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 1, 0, 1}));
}

// stimuli_set loads 5 (registers 0 and 2); the outputs show it at the next evaluation.
TEST_F(PalTest, StimuliSetPresetsTheRegisters) {
    Element* e = part();
    EXPECT_EQ(e->cls->stimuli_set(e, 0, 5), 1);
    EXPECT_EQ(e->cls->stimuli_set(e, 5, 1), 0);
    apply({{-14, 1}, {-14, 0}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(e->cls->stimuli_set(e, 4, 1), 1);
    apply({{-14, 1}, {-14, 0}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 0, 1, 1}));
}

// Pin -1 must be stable 5 before the rising clock (-13): 2 before it, register 0 and the
// output it drives go to X, with the violation reported; 10 before it, they load the 1.
TEST_F(PalTest, ASetUpViolationDrivesX) {
    struct Case {
        double lead;
        int out;
        int reports;
    };
    const Case cases[] = {{2.0, X, 1}, {10.0, 1, 0}};
    for (const Case& c : cases) {
        Element* e = part([] {
            ComponentType* t = ctype_new(14, 4, 1, 1, 1, 1, 0);
            // Pin 1 before pin 13, pin 1 at any level, pin 13 at 1, limit 1, "more than".
            t->constraint_table[0] = 1u << 23 | 13u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
            t->extra[0][1] = 5.0f;
            return t;
        });
        simtest::messages().clear();
        simtest::drive(sim_element(2), 1, 1, 1.0, 0.25);
        simtest::drive(sim_element(14), 1, 1, 1.0 + c.lead, 0.25);
        simtest::run_until(sqs_now() + 40.0);
        EXPECT_EQ(outputs(e)[0], c.out) << c.lead;
        std::string m = simtest::messages();
        EXPECT_EQ(m.find("Set-up time violation") != std::string::npos ? 1 : 0, c.reports) << c.lead << m;
        sim_reset_for_tests();
    }
}

// The race analysis at the clock (-13): pins -1 and -3 must be stable 5 before its rise.
// The registers start at 0; then one pin rises `lead` before the clock. Pin -1 reaches
// register 0 alone (register 1 takes register 0 as the edge found it, 0), so a violation
// makes only register 0 X; pin -3 (array 1's position 2) is read by no term, so its late
// change races nothing and is not even checked.
TEST_F(PalTest, ASetUpViolationMakesXOnlyTheNextValuesThatTheLatePinReaches) {
    struct Case {
        int pin;
        double lead;
        std::vector<int> outs;
        bool reported;
    };
    const Case cases[] = {
        {-1, 2.0, {X, 0, 0, 0}, true},
        {-1, 10.0, {1, 0, 0, 0}, false},
        {-3, 2.0, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Element* e = part([] {
            ComponentType* t = ctype_new(14, 4, 2, 1, 1, 1, 0);
            // Pins 1 and 3 before pin 13 at 1, limit 1 (5), "more than".
            t->constraint_table[0] = 1u << 23 | 13u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
            t->constraint_table[1] = 3u << 23 | 13u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
            t->extra[0][1] = 5.0f;
            return t;
        });
        EXPECT_EQ(e->cls->stimuli_set(e, 0, 0), 1);
        apply({{-14, 1}, {-14, 0}});
        ASSERT_EQ(outputs(e), (std::vector<int>{0, 0, 0, 0}));
        bool violated = reported({{c.pin, 1, 1.0}, {-13, 1, 1.0 + c.lead}}, "Set-up time violation");
        EXPECT_EQ(outputs(e), c.outs) << c.pin << " " << c.lead;
        EXPECT_EQ(violated, c.reported) << c.pin << " " << c.lead << simtest::messages();
        sim_reset_for_tests();
    }
}

// The hold of pins -1 and -3 after the rising clock (-13) is 5. With pin -1 at 1 and the
// registers at 0 the edge loads 1 into register 0; then the pin falls `lag` after it. Too
// soon, the value the edge took is uncertain: register 0 and its output go X. Registers 1 ..
// 3 did not depend on the pin, and pin -3 is read by no term.
TEST_F(PalTest, AHoldViolationMakesXOnlyTheRegistersThatTheChangedPinReaches) {
    struct Case {
        int pin;
        double lag;
        std::vector<int> outs;
        bool reported;
    };
    const Case cases[] = {
        {-1, 2.0, {X, 0, 0, 0}, true},
        {-1, 10.0, {1, 0, 0, 0}, false},
        {-3, 2.0, {1, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Element* e = part([] {
            ComponentType* t = ctype_new(14, 4, 2, 1, 1, 1, 0);
            // Pin 13 at 1 before pins 1 and 3, limit 1 (5), "more than".
            t->constraint_table[0] = 13u << 23 | 1u << 15 | 1u << 8 | 1u << 5 | 2u << 2;
            t->constraint_table[1] = 13u << 23 | 3u << 15 | 1u << 8 | 1u << 5 | 2u << 2;
            t->extra[0][1] = 5.0f;
            return t;
        });
        EXPECT_EQ(e->cls->stimuli_set(e, 0, 0), 1);
        apply({{-1, 1}, {-3, 1}});
        ASSERT_EQ(outputs(e), (std::vector<int>{0, 0, 0, 0}));
        bool violated = reported({{-13, 1, 1.0}, {c.pin, 0, 1.0 + c.lag}}, "Hold time violation");
        EXPECT_EQ(outputs(e), c.outs) << c.pin << " " << c.lag;
        EXPECT_EQ(violated, c.reported) << c.pin << " " << c.lag << simtest::messages();
        sim_reset_for_tests();
    }
}

// After stimuli_set the register loads at the first rise of a clock (-13) that never had a
// known level; pin -1 rising 2 before it violates its set-up of 5 there as at any other edge.
TEST_F(PalTest, TheFirstEdgeAfterStimuliSetIsChecked) {
    struct Case {
        double lead;
        std::vector<int> outs;
        bool reported;
    };
    const Case cases[] = {{2.0, {X, 0, 0, 0}, true}, {10.0, {1, 0, 0, 0}, false}};
    for (const Case& c : cases) {
        Element* e = build("PAL", group(), 14, 4, kJedec, [] {
            ComponentType* t = ctype_new(14, 4, 1, 1, 1, 1, 0);
            t->constraint_table[0] = 1u << 23 | 13u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
            t->extra[0][1] = 5.0f;
            return t;
        });
        start(e);
        for (int k = 1; k <= 14; ++k) {
            if (k != 13) apply({{-k, 0}});
        }
        EXPECT_EQ(e->cls->stimuli_set(e, 0, 0), 1);
        apply({{-14, 1}, {-14, 0}});
        ASSERT_EQ(outputs(e), (std::vector<int>{0, 0, 0, 0}));
        bool violated = reported({{-1, 1, 1.0}, {-13, 1, 1.0 + c.lead}}, "Set-up time violation");
        EXPECT_EQ(outputs(e), c.outs) << c.lead;
        EXPECT_EQ(violated, c.reported) << c.lead << simtest::messages();
        sim_reset_for_tests();
    }
}

// A PAL16R8: 16 inputs, eight registers. The registers take array 1's positions 1, 3, .. 15
// (from 0), the data pins -1 .. -8 the positions 0, 2, .. 14; the clock is pin -9, the
// output enable pin -10. Array 1's two terms: pin -8 (position 14, fuse 28) into register 0,
// register 7 (position 15, fuse 32 + 30) into register 1 (OR rows 0x80, 0x40). Array 2 reads
// the eight registers and the enable (9 inputs: register k in bits 17-2k and 16-2k, the
// enable in bits 1-0): output k is register k while the enable is 0.
TEST_F(PalTest, EightRegistersTakeTheOddColumnsAndTheClockIsNoData) {
    const std::string group8 =
        "3 0 8\n2 24 0 8 2\n0\n1 2151677952\n8 65538 16386 4098 1026 258 66 18 6\n"
        "2 2151686160 134480385\n0\n16 8 9 8\n1 0 1 2\n10\n8 3 CLK";
    Element* e = build("PAL", group8, 10, 8, "\x02PAL16R8 test*\nQF64*F1*\nL28 0*\nL62 0*\n\x03");
    start(e);
    all_low();
    EXPECT_EQ(e->cls->stimuli_set(e, 0, 0), 1);
    apply({{-8, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    apply({{-9, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e->cls->stimuli_set(e, 8, 1), 1);
    apply({{-9, 0}, {-9, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
    apply({{-8, 0}, {-9, 0}, {-9, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PalTest, APartWithoutContentStopsAtItsFirstEvaluation) {
    Element* e = build("PAL", group(), 14, 4, "");
    EXPECT_EXIT((dup2(2, 1), e->cls->initial_evaluation(e)), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("TVK620  PLA/PAL data not loaded. Maybe a missing <library>.SPC file"));
}

TEST_F(PalTest, GroupsThatDoNotFitThePartAreRefused) {
    struct Case {
        std::string group;
        int inputs;
        const char* detail;
    };
    const Case cases[] = {
        {group("12 4 5 4"), 10, "PAL: array 1 reads 12 values, not 16 or 20"},
        {group("16 4 5 4", "14", 5), 13, "PAL: 5 registers, not 4, 6 or 8"},
        {group("16 4 5 4", "13"), 14, "PAL: the output enable is input 13, the part's is 14"},
        {group("16 4 4 4"), 14, "PAL: the output array reads 4 values, the register, the list and the output enable give 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((dup2(2, 1), build("PAL", c.group, c.inputs, 4, "")), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U1. ") + c.detail))
            << c.detail;
    }
}

}  // namespace
