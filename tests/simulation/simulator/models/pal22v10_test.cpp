// PAL22V10 from hand-written JEDEC maps: the S0 and S1 fuses, the reset and preset terms,
// stimuli_set, the delay rows of the two paths, TVK620 and refused groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "pal_bench.h"

namespace {

using modeltest::ProgBench;

constexpr int X = LEVEL_X;

// Two macrocells. Array 1 (22 inputs, 4 outputs, terms from the content) has four terms:
// pin -3 into macrocell 0, pin -5 into macrocell 1, pin -7 into the reset term, pin -9 into
// the preset term (OR rows 0x80, 0x40, 0x20, 0x10: the word 2151686160). Array 2 reads the
// two macrocell values and the clock: term "1--" (code 1 in bits 5-4: 16) into output 1,
// "-1-" (4) into output 2 (rows 0x80 and 0x40 in the two high bytes: 2151677952). The
// architecture fuses follow the 176 fuses of the four terms.
std::string group(int n = 2, const std::string& sizes = "22 4 3 2", const std::string& tail = "176 4",
                  const std::string& oe = "0") {
    return "#1 3 0 2\n2 26 0 8 1\n0\n1 2151686160\n2 16 4\n1 2151677952\n0\n" + sizes + "\n1 0 1 4\n" + oe + "\n" +
           std::to_string(n) + " 3 CLK " + tail;
}

// Each term: every fuse blown but the true fuse of its input (44 fuses a term, 2 an input):
// fuses 4 (term 0, position 2), 52, 100 and 148. S0, S1 of macrocell 0, then of macrocell 1.
std::string jedec(const std::string& architecture) {
    return "\x02PAL22V10 test*\nQP24* QF180*\nF1*\nL4 0*\nL52 0*\nL100 0*\nL148 0*\nL176 " + architecture + "*\n\x03";
}

class Pal22V10Test : public ProgBench {
protected:
    Element* part(const std::string& architecture, ComponentType* (*type)() = nullptr) {
        Element* e = build("PAL22V10", group(), 22, 2, jedec(architecture), type);
        start(e);
        all_low();
        return e;
    }
};

// S0 = 0 inverts, S1 = 1 is combinational. The steps: pins -3 and -5 to 1; the clock rises;
// both back to 0; the clock falls and rises. A registered macrocell is X until the first edge.
TEST_F(Pal22V10Test, TheArchitectureFusesChoosePathAndPolarity) {
    struct Case {
        const char* architecture;
        std::vector<std::vector<int>> steps;   // outputs after all-low and each step
    };
    const Case cases[] = {
        // Macrocell 0 registered, active high; macrocell 1 registered, inverted.
        {"1000", {{X, X}, {X, X}, {1, 0}, {1, 0}, {0, 1}}},
        // Macrocell 0 combinational, active high; macrocell 1 combinational, inverted.
        {"1101", {{0, 1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        Element* e = part(c.architecture);
        std::vector<std::vector<int>> seen{outputs(e)};
        apply({{-3, 1}, {-5, 1}});
        seen.push_back(outputs(e));
        apply({{-1, 1}});
        seen.push_back(outputs(e));
        apply({{-3, 0}, {-5, 0}});
        seen.push_back(outputs(e));
        apply({{-1, 0}, {-1, 1}});
        seen.push_back(outputs(e));
        EXPECT_EQ(seen, c.steps) << c.architecture;
        sim_reset_for_tests();
    }
}

// The reset term clears the registers at once, without the clock; the preset term sets them
// at the next rising edge only.
TEST_F(Pal22V10Test, ResetActsAtOnceAndPresetAtTheClock) {
    Element* e = part("1010");
    apply({{-3, 1}, {-5, 1}, {-1, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1}));
    apply({{-7, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0}));
    apply({{-7, 0}, {-3, 0}, {-5, 0}, {-9, 1}, {-1, 0}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0}));
    apply({{-1, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1}));
    apply({{-9, 0}, {-1, 0}, {-1, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0}));
    // A reset term at X leaves a 0 and makes a 1 X.
    apply({{-3, 1}, {-1, 0}, {-1, 1}, {-7, X}});
    EXPECT_EQ(outputs(e), (std::vector<int>{X, 0}));
}

// stimuli_set loads macrocell 0 with 0 and macrocell 1 with 1 (value 2); the outputs follow at
// the next evaluation.
TEST_F(Pal22V10Test, StimuliSetPresetsTheRegister) {
    Element* e = part("1010");
    EXPECT_EQ(outputs(e), (std::vector<int>{X, X}));
    EXPECT_EQ(e->cls->stimuli_set(e, 0, 2), 1);
    EXPECT_EQ(e->cls->stimuli_set(e, 3, 1), 0);
    apply({{-10, 0}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 1}));
    EXPECT_EQ(e->cls->stimuli_set(e, 1, 1), 1);
    apply({{-10, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1}));
    apply({{-3, 0}, {-5, 0}, {-7, 0}, {-9, 0}, {-1, 1}});
    EXPECT_EQ(outputs(e), (std::vector<int>{0, 0}));
}

// Delay rows: 5, 10, 20 and 30 in rows 0 .. 3. Macrocell 0 registered changes with the clock
// along row 3 (30 after the edge), macrocell 1 combinational along row 1 (10).
TEST_F(Pal22V10Test, ClockedAndCombinationalOutputsTakeTheirDelayRows) {
    Element* e = part("1011", [] {
        ComponentType* t = ctype_new(22, 2, 0, 4, 4, 0, 0);
        const float rows[] = {5.0f, 10.0f, 20.0f, 30.0f};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t->mean_table[r * 4 + c] = rows[r];
        return t;
    });
    apply({{-3, 1}});
    double edge = sqs_now() + 1.0;
    apply({{-1, 1}});
    simtest::run_until(sqs_now() + 40.0);
    EXPECT_EQ(newest_row(1), 3);
    EXPECT_NEAR(simtest::records_of(1, 1).back().time, edge + 30.0, 1e-6);
    edge = sqs_now() + 1.0;
    apply({{-5, 1}});
    EXPECT_EQ(newest_row(2), 1);
    EXPECT_NEAR(simtest::records_of(1, 2).back().time, edge + 10.0, 1e-6);
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1}));
}

// Pin -3 must be stable 5 before the rising clock (-1). Pins -3 and -5 rise together 2 or
// 10 before it: a violation makes X macrocell 0 only, whose term reads -3; macrocell 1, whose
// term reads -5 alone, loads its 1 either way.
TEST_F(Pal22V10Test, ASetUpViolationMakesXTheMacrocellsReadingThatInput) {
    struct Case {
        double lead;
        std::vector<int> outs;
        int reports;
    };
    const Case cases[] = {{2.0, {X, 1}, 1}, {10.0, {1, 1}, 0}};
    for (const Case& c : cases) {
        Element* e = part("1010", [] {
            ComponentType* t = ctype_new(22, 2, 1, 1, 1, 1, 0);
            // Pin 3 before pin 1, pin 3 at any level, pin 1 at 1, limit 1, "more than".
            t->constraint_table[0] = 3u << 23 | 1u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
            t->extra[0][1] = 5.0f;
            return t;
        });
        simtest::messages().clear();
        simtest::drive(sim_element(4), 1, 1, 1.0, 0.25);
        simtest::drive(sim_element(6), 1, 1, 1.0, 0.25);
        simtest::drive(sim_element(2), 1, 1, 1.0 + c.lead, 0.25);
        simtest::run_until(sqs_now() + 40.0);
        EXPECT_EQ(outputs(e), c.outs) << c.lead;
        std::string m = simtest::messages();
        EXPECT_EQ(m.find("Set-up time violation") != std::string::npos ? 1 : 0, c.reports) << c.lead << m;
        sim_reset_for_tests();
    }
}

// After stimuli_set the register loads at the first rise of a clock (-1) that never had a
// known level; pin -3 rising 2 before it violates its set-up of 5 there as at any other edge
// and makes macrocell 0 X, while macrocell 1 loads pin -5.
TEST_F(Pal22V10Test, TheFirstEdgeAfterStimuliSetIsChecked) {
    Element* e = build("PAL22V10", group(), 22, 2, jedec("1010"), [] {
        ComponentType* t = ctype_new(22, 2, 1, 1, 1, 1, 0);
        t->constraint_table[0] = 3u << 23 | 1u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
        t->extra[0][1] = 5.0f;
        return t;
    });
    start(e);
    for (int k = 2; k <= 22; ++k) apply({{-k, 0}});
    EXPECT_EQ(e->cls->stimuli_set(e, 0, 0), 1);
    apply({{-2, 1}, {-2, 0}});
    ASSERT_EQ(outputs(e), (std::vector<int>{0, 0}));
    EXPECT_TRUE(reported({{-3, 1, 1.0}, {-5, 1, 1.0}, {-1, 1, 3.0}}, "Set-up time violation")) << simtest::messages();
    EXPECT_EQ(outputs(e), (std::vector<int>{X, 1}));
}

// A rise of the clock from no known level is no edge: without stimuli_set a clock that never
// had a level, or one that went to X, loads X at its rise, and pin -3 rising 2 before it has no
// set-up checked.
TEST_F(Pal22V10Test, ARiseFromNoKnownLevelIsNoEdge) {
    const bool through_x[] = {false, true};
    for (bool x : through_x) {
        Element* e = build("PAL22V10", group(), 22, 2, jedec("1010"), [] {
            ComponentType* t = ctype_new(22, 2, 1, 1, 1, 1, 0);
            t->constraint_table[0] = 3u << 23 | 1u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
            t->extra[0][1] = 5.0f;
            return t;
        });
        start(e);
        for (int k = 2; k <= 22; ++k) apply({{-k, 0}});
        if (x) apply({{-1, 0}, {-1, X}});
        EXPECT_FALSE(reported({{-3, 1, 1.0}, {-5, 1, 1.0}, {-1, 1, 3.0}}, "Set-up time violation"))
            << x << simtest::messages();
        EXPECT_EQ(outputs(e), (std::vector<int>{X, X})) << x;
        sim_reset_for_tests();
    }
}

// The checks around the reset term (pin -7) and the clock (-1), each with a limit of 5: the
// recovery of the reset term's release before the rising clock (7 before 1) and after it (1
// before 7, the clock at 1), and the hold of pin -3 after the rising clock (1 before 3).
ComponentType* recovery_and_hold() {
    ComponentType* t = ctype_new(22, 2, 3, 1, 1, 1, 0);
    t->constraint_table[0] = 1u << 23 | 3u << 15 | 1u << 8 | 1u << 5 | 2u << 2;
    t->constraint_table[1] = 1u << 23 | 7u << 15 | 1u << 8 | 1u << 5 | 2u << 2;
    t->constraint_table[2] = 7u << 23 | 1u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
    t->extra[0][1] = 5.0f;
    return t;
}

// Both macrocells registered, pins -3 and -5 at 1 and the registers cleared by the reset
// term. The term is released `lead` before the rising clock: too close, the edge's load is
// uncertain and both go X; in time they load their 1s. Released 2 after an edge that the term
// masked, the registers may have taken their 1s after all: X.
TEST_F(Pal22V10Test, TheResetTermsReturnIsCheckedForRecoveryAgainstTheClock) {
    struct Case {
        double release;     // the reset term's release, after the start of the case
        double clock;       // the rising clock
        std::vector<int> outs;
        bool reported;
    };
    const Case cases[] = {
        {1.0, 3.0, {X, X}, true},
        {1.0, 11.0, {1, 1}, false},
        {3.0, 1.0, {X, X}, true},
        {11.0, 1.0, {0, 0}, false},
    };
    for (const Case& c : cases) {
        Element* e = part("1010", recovery_and_hold);
        apply({{-3, 1}, {-5, 1}, {-7, 1}});
        ASSERT_EQ(outputs(e), (std::vector<int>{0, 0}));
        bool violated = reported({{-7, 0, c.release}, {-1, 1, c.clock}}, "Recovery time violation");
        EXPECT_EQ(outputs(e), c.outs) << c.release << " " << c.clock;
        EXPECT_EQ(violated, c.reported) << c.release << " " << c.clock << simtest::messages();
        sim_reset_for_tests();
    }
}

// Pins -3 and -5 at 1, the clock rises and loads both macrocells; then pin -3 falls `lag`
// after it. Too soon, macrocell 0, whose term reads it, goes X; macrocell 1 keeps its 1. A
// change of pin -3 while the reset term holds the registers is not checked.
TEST_F(Pal22V10Test, AnInputChangingTooSoonAfterTheClockMakesItsReadersX) {
    struct Case {
        double lag;
        bool reset;
        std::vector<int> outs;
        bool reported;
    };
    const Case cases[] = {
        {2.0, false, {X, 1}, true},
        {10.0, false, {1, 1}, false},
        {2.0, true, {0, 0}, false},
    };
    for (const Case& c : cases) {
        Element* e = part("1010", recovery_and_hold);
        apply({{-3, 1}, {-5, 1}});
        std::vector<Timed> changes = {{-1, 1, 1.0}, {-3, 0, 1.0 + c.lag}};
        if (c.reset) changes.push_back({-7, 1, 1.5});
        bool violated = reported(changes, "Hold time violation");
        EXPECT_EQ(outputs(e), c.outs) << c.lag << " " << c.reset;
        EXPECT_EQ(violated, c.reported) << c.lag << " " << c.reset << simtest::messages();
        sim_reset_for_tests();
    }
}

// The reset term reads pins -7 and -11 (a second fuse of term 2: 88 + 2 x 10 = 108). Pin -11
// releases it, then -7 falls, and -11 rises again 2 before the rising clock: the term stays 0
// (-7 is 0), so that rise is no release and the recovery limit (-11 before the clock, 5) does
// not apply; the edge loads both 1s.
TEST_F(Pal22V10Test, AnInputOfTheResetTermChangingAfterItsReleaseIsNoNewRelease) {
    Element* e = build("PAL22V10", group(), 22, 2,
                       "\x02PAL22V10 test*\nQP24* QF180*\nF1*\nL4 0*\nL52 0*\nL100 0*\nL108 0*\nL148 0*\nL176 1010*\n\x03",
                       [] {
                           ComponentType* t = ctype_new(22, 2, 1, 1, 1, 1, 0);
                           t->constraint_table[0] = 11u << 23 | 1u << 15 | 1u << 8 | 2u << 5 | 1u << 2;
                           t->extra[0][1] = 5.0f;
                           return t;
                       });
    start(e);
    all_low();
    apply({{-3, 1}, {-5, 1}, {-7, 1}, {-11, 1}});
    ASSERT_EQ(outputs(e), (std::vector<int>{0, 0}));
    apply({{-11, 0}, {-7, 0}});
    bool violated = reported({{-11, 1, 1.0}, {-1, 1, 3.0}}, "Recovery time violation");
    EXPECT_FALSE(violated) << simtest::messages();
    EXPECT_EQ(outputs(e), (std::vector<int>{1, 1}));
}

TEST_F(Pal22V10Test, APartWithoutContentStopsAtItsFirstEvaluation) {
    Element* e = build("PAL22V10", group(), 22, 2, "");
    EXPECT_EXIT((dup2(2, 1), e->cls->initial_evaluation(e)), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("TVK620  PLA/PAL data not loaded. Maybe a missing <library>.SPC file"));
}

// Group sizes that do not fit the part are refused before the run.
TEST_F(Pal22V10Test, GroupsThatDoNotFitThePartAreRefused) {
    struct Case {
        std::string group;
        int inputs, outputs;
        const char* detail;
    };
    const Case cases[] = {
        {group(11), 22, 11, "PAL22V10: 11 macrocells, not 1..10"},
        {group(2, "21 4 3 2"), 21, 2, "PAL22V10: array 1 reads 21 values, not 22"},
        {group(1), 22, 1, "PAL22V10: array 1 gives 4 values, 1 macrocells and the reset and preset terms need 3"},
        {group(2, "22 4 3 2", "176 3"), 22, 2, "PAL22V10: 3 architecture fuses, 2 macrocells need 4"},
        {group(2, "22 4 3 2", "176 4", "23"), 22, 2, "PAL22V10: the output enable is input 23 of 22"},
        {group(2, "22 4 3 3"), 22, 3, "PAL22V10: the output array gives 3 values for 2 macrocells"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((dup2(2, 1), build("PAL22V10", c.group, c.inputs, c.outputs, "")), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: U1. ") + c.detail))
            << c.detail;
    }
}

}  // namespace
