// SHIFTCOUNT: a 4-bit counter with an active-low reset described by two arrays, counted by
// hand; stimuli_set; the clock warning in SHIFTCOUNT's form; refused groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/models/logic_array.h"
#include "simulation/simulator/models/shiftcount.h"

namespace {

using modeltest::ModelBench;

constexpr int X = LEVEL_X, NONE = -1;

// An array's term words and OR words as the group writes them: each term a pattern over the
// inputs ('1' must be 1, '0' must be 0, '-' any) and the output it sets.
std::string array_words(int inputs, int outputs, const std::vector<std::pair<std::string, int>>& terms) {
    std::vector<uint32_t> words(terms.size() * static_cast<size_t>(la_words_per_term(inputs)), 0u);
    std::vector<uint32_t> ors(static_cast<size_t>(la_or_words(static_cast<int>(terms.size()), outputs)), 0u);
    for (size_t t = 0; t < terms.size(); ++t) {
        uint32_t* term = words.data() + t * static_cast<size_t>(la_words_per_term(inputs));
        for (int i = 0; i < inputs; ++i) {
            char c = terms[t].first[static_cast<size_t>(i)];
            la_set_term_code(term, inputs, i, c == '1' ? LA_MUST_BE_1 : c == '0' ? LA_MUST_BE_0 : LA_DONT_CARE);
        }
        la_set_or_bit(ors.data(), outputs, static_cast<int>(t), terms[t].second);
    }
    std::string text = std::to_string(words.size());
    for (uint32_t w : words) text += " " + std::to_string(w);
    text += "\n" + std::to_string(ors.size());
    for (uint32_t w : ors) text += " " + std::to_string(w);
    return text + "\n";
}

// Array 1 over RST, CLK, Q1 .. Q4: the next count. Array 2: the outputs Q1 .. Q4.
std::string counter_group(const std::string& head = "4 0 4", const std::string& tail = "4 4 0 3 2 1 1 CLK") {
    std::string next = array_words(6, 4, {{"--0---", 0},
                                          {"--10--", 1},
                                          {"--01--", 1},
                                          {"--110-", 2},
                                          {"--0-1-", 2},
                                          {"---01-", 2},
                                          {"--1110", 3},
                                          {"--0--1", 3},
                                          {"---0-1", 3},
                                          {"----01", 3}});
    std::string out = array_words(4, 4, {{"1---", 0}, {"-1--", 1}, {"--1-", 2}, {"---1", 3}});
    return head + "\n2 10 0 10 3\n" + next + out + "0\n6 4\n4 4\n" + tail;
}

class ShiftCountTest : public ModelBench {
protected:
    Element* build(const std::string& group, int inputs = 2, int outputs = 4) {
        run_of(inputs + 2);
        Element* c = device("SHIFTCOUNT", 1, inputs, outputs, "SC");
        for (int k = 1; k <= inputs; ++k) simtest::link(source(k + 1, 1), 1, c, -k);
        Element* k = sink(inputs + 2, outputs);
        for (int p = 1; p <= outputs; ++p) simtest::link(c, p, k, -p);
        read_model_group(c, group);
        c->cls->initial_evaluation(c);
        sim_run().start_time = 0.5;
        return c;
    }
    void apply(const std::vector<std::pair<int, int>>& changes) {
        for (const auto& [pin, level] : changes) {
            simtest::drive(sim_element(1 - pin), 1, level, 1.0, 0.25);
            simtest::run_until(sqs_now() + 20.0);
        }
    }
    static std::vector<int> outputs(Element* c) {
        std::vector<int> v;
        for (int p = 1; p <= 4; ++p) v.push_back(newest_level(c, p));
        return v;
    }
    static std::vector<int> nibble(int value) {
        std::vector<int> v;
        for (int i = 0; i < 4; ++i) v.push_back((value >> i) & 1);
        return v;
    }
};

TEST_F(ShiftCountTest, AFourBitCounterCountsEveryRisingEdge) {
    Element* c = build(counter_group());
    apply({{-2, 0}, {-1, 0}});
    EXPECT_EQ(outputs(c), nibble(0));
    apply({{-1, 1}});
    for (int k = 1; k <= 17; ++k) {
        apply({{-2, 1}});
        EXPECT_EQ(outputs(c), nibble(k % 16)) << k;
        apply({{-2, 0}});
        EXPECT_EQ(outputs(c), nibble(k % 16)) << k;
    }
    // Reset in the middle of a count.
    apply({{-1, 0}});
    EXPECT_EQ(outputs(c), nibble(0));
}

TEST_F(ShiftCountTest, StimuliSetAndAnUndefinedClock) {
    Element* c = build(counter_group());
    EXPECT_EQ(c->cls->stimuli_set(c, 0, 6), 1);
    EXPECT_EQ(c->cls->stimuli_set(c, 5, 1), 0);
    // The remembered clock is 0, the loaded 6 counts on the first edge.
    apply({{-1, 1}, {-2, 0}, {-2, 1}});
    EXPECT_EQ(outputs(c), nibble(7));
    EXPECT_EQ(c->cls->stimuli_set(c, 4, 1), 1);
    apply({{-2, 0}, {-2, 1}});
    EXPECT_EQ(outputs(c), nibble(0));   // 1111 + 1 wraps to 0
    // Changes came at 1, 21, ..., 81; the clock goes to X at 101, 100.5 after settling.
    simtest::messages().clear();
    apply({{-2, X}});
    EXPECT_EQ(outputs(c), (std::vector<int>{X, X, X, X}));
    EXPECT_EQ(simtest::messages(), "\n**WARNING**  CLK undefined  time=        100.5 IC=SC pin= -2\n");
}

// After stimuli_set the remembered clock level is 0: a clock whose first transition goes
// straight to 1 is an edge and counts the loaded 6 to 7.
TEST_F(ShiftCountTest, AFirstClockTransitionAfterStimuliSetCounts) {
    Element* c = build(counter_group());
    EXPECT_EQ(c->cls->stimuli_set(c, 0, 6), 1);
    apply({{-1, 1}, {-2, 1}});
    EXPECT_EQ(outputs(c), nibble(7));
    // Without stimuli_set the same first transition has no known clock before it.
    sim_reset_for_tests();
    c = build(counter_group());
    apply({{-1, 1}, {-2, 1}});
    EXPECT_EQ(outputs(c), (std::vector<int>{NONE, NONE, NONE, NONE}));
}

TEST_F(ShiftCountTest, BadGroupsAreRefused) {
    struct Case {
        const char* name;
        std::string group;
        const char* detail;
    };
    const std::string one_array =
        "4 0 4\n1 10 0 4 1\n" + array_words(6, 4, {{"--0---", 0}}) + "0\n6 4\n4 4 0 3 2 1 1 CLK";
    const Case cases[] = {
        {"one array", one_array, "SHIFTCOUNT: 1 array, at least 2 needed"},
        {"next values", counter_group("3 0 4"),
         "SHIFTCOUNT: array 1 gives 4 values and the group says 3, the register needs 4"},
        {"two-data needs eight", counter_group("4 0 4", "4 4 1 3 2 1 1 CLK"),
         "SHIFTCOUNT: array 1 gives 4 values and the group says 4, the register needs 8"},
        {"register inputs", counter_group("4 0 4", "5 4 0 3 2 1 1 CLK"), "SHIFTCOUNT: 5 register inputs of 4 bits"},
        {"output array", counter_group("4 1 5", "1\n4 4 0 3 2 1 1 CLK"),
         "SHIFTCOUNT: the output array reads 4 values, the register and the list give 5"},
        {"list entry", counter_group("4 1 4", "7\n4 4 0 3 2 1 1 CLK"), "SHIFTCOUNT output list entry: 7 is outside 1..6"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((dup2(2, 1), build(c.group), _exit(0)), testing::ExitedWithCode(1),
                    testing::HasSubstr(std::string("TVK626  Bad model group !!!!!\" for: SC. ") + c.detail))
            << c.name;
    }
}

}  // namespace
