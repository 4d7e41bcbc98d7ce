// The logic-array engine: term and OR-row layouts, evaluation with X levels, the cascade, and
// the block reader of a model group with its refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "model_bench.h"
#include "simulation/simulator/models/logic_array.h"
#include "simulation/simulator/models/mudem.h"

namespace {

using modeltest::ModelBench;

constexpr uint8_t L0 = LEVEL_LOW, L1 = LEVEL_HIGH, X = LEVEL_X, Z = LEVEL_Z;

void stdout_to_stderr() { dup2(2, 1); }

std::string zeros(int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += " 0";
    return out;
}

// A record over storage of the test's own.
struct Arrays {
    std::vector<int16_t> terms, inputs, outputs;
    std::vector<uint32_t> term_words, or_words;
    std::vector<uint8_t> work;
    LogicArray la{};

    Arrays(std::vector<int16_t> in, std::vector<int16_t> out, int term_room, int or_room, int work_size) {
        inputs = std::move(in);
        outputs = std::move(out);
        terms.assign(inputs.size(), 0);
        term_words.assign(inputs.size() * static_cast<size_t>(term_room), 0);
        or_words.assign(inputs.size() * static_cast<size_t>(or_room), 0);
        work.assign(static_cast<size_t>(work_size), X);
        la.arrays = static_cast<int16_t>(inputs.size());
        la.work_size = static_cast<int16_t>(work_size);
        la.term_room = static_cast<int16_t>(term_room);
        la.or_room = static_cast<int16_t>(or_room);
        la.terms = terms.data();
        la.inputs = inputs.data();
        la.outputs = outputs.data();
        la.term_words = term_words.data();
        la.or_words = or_words.data();
        la.work = work.data();
    }
    void set_terms(int a, const std::vector<uint32_t>& words, const std::vector<uint32_t>& ors) {
        terms[static_cast<size_t>(a)] = static_cast<int16_t>(words.size() / static_cast<size_t>(la_words_per_term(inputs[a])));
        for (size_t k = 0; k < words.size(); ++k) la_terms_of(&la, a)[k] = words[k];
        for (size_t k = 0; k < ors.size(); ++k) la_or_of(&la, a)[k] = ors[k];
    }
};

// Term codes in their bits: a full word holds inputs 1-16 from the top; a last word of m
// inputs puts its first input at bits 2m - 1 and 2m - 2.
TEST(LogicArray, TermCodesSitWhereTheLayoutPutsThem) {
    struct Case {
        int inputs;
        std::vector<uint32_t> codes;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {4, {1, 0, 2, 0}, {0x48}},                   // 01 00 10 00
        {2, {3, 1}, {0xD}},                          // 11 01
        {16, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0x80000001}},
        {17, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, {0x80000001, 0x1}},
        {33, std::vector<uint32_t>(33, 3), {0xFFFFFFFF, 0xFFFFFFFF, 0x3}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(la_words_per_term(c.inputs), static_cast<int>(c.words.size())) << c.inputs;
        std::vector<uint32_t> term(c.words.size(), 0);
        for (int i = 0; i < c.inputs; ++i) la_set_term_code(term.data(), c.inputs, i, c.codes[static_cast<size_t>(i)]);
        EXPECT_EQ(term, c.words) << c.inputs;
        for (int i = 0; i < c.inputs; ++i) EXPECT_EQ(la_term_code(c.words.data(), c.inputs, i), c.codes[static_cast<size_t>(i)]);
    }
}

// OR rows: 4 rows a word up to 8 outputs (first row in the top byte, first output in its top
// bit), 2 rows up to 16, one up to 32, more words per row beyond.
TEST(LogicArray, OrRowsArePackedByTheOutputCount) {
    struct Case {
        int outputs;
        int row;
        int output;
        int words;      // words of row + 1 rows
        int word;
        uint32_t bit;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0, 0x80000000}, {1, 1, 0, 1, 0, 0x00800000}, {3, 3, 2, 1, 0, 0x00000020},
        {8, 4, 7, 2, 1, 0x01000000}, {9, 1, 8, 1, 0, 0x00000080}, {16, 2, 0, 2, 1, 0x80000000},
        {32, 1, 31, 2, 1, 0x00000001}, {33, 1, 32, 4, 3, 0x80000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(la_or_words(c.row + 1, c.outputs), c.words) << c.outputs << " " << c.row;
        std::vector<uint32_t> ors(static_cast<size_t>(c.words), 0);
        la_set_or_bit(ors.data(), c.outputs, c.row, c.output);
        EXPECT_EQ(ors[static_cast<size_t>(c.word)], c.bit) << c.outputs << " " << c.row;
        EXPECT_TRUE(la_or_bit(ors.data(), c.outputs, c.row, c.output));
    }
}

// A 2:1 multiplexer: inputs S, A, B; terms /S.A (0x24) and S.B (0x11) into output 1, and
// optionally the consensus term A.B (0x05). X cases worked by hand.
TEST(LogicArray, TermsWithXInputsGiveXUnlessDecided) {
    struct Case {
        uint8_t s, a, b;
        bool consensus;
        uint8_t out;
    };
    const Case cases[] = {
        {L0, L1, L0, false, L1}, {L0, L0, L1, false, L0}, {L1, L0, L1, false, L1}, {L1, L1, L0, false, L0},
        {X, L1, L1, false, X},   // both terms X, no term true
        {X, L1, L1, true, L1},   // the consensus term decides
        {X, L0, L0, false, L0},  // both terms false through their data inputs
        {L0, X, L1, false, X},   {L1, X, L1, false, L1},  // A does not matter when S selects B
        {Z, L1, L1, false, X},   // Z counts as X
    };
    for (const Case& c : cases) {
        Arrays m({3}, {1}, 3, 1, 4);
        if (c.consensus) {
            m.set_terms(0, {0x24, 0x11, 0x05}, {0x80808000});
        } else {
            m.set_terms(0, {0x24, 0x11}, {0x80800000});
        }
        m.work[0] = c.s;
        m.work[1] = c.a;
        m.work[2] = c.b;
        la_evaluate(&m.la);
        EXPECT_EQ(*la_last_outputs(&m.la), c.out) << int(c.s) << int(c.a) << int(c.b) << c.consensus;
    }
}

// A term that can never be true (both bits of an input) is false at every level of that
// input, X included; an X term does not lower an output another term made 1.
TEST(LogicArray, AContradictionIsNeverTrue) {
    for (uint8_t level : {L0, L1, X}) {
        Arrays m({2}, {2}, 2, 1, 4);
        // Term 1: input 1 never (11 00) into output 1; term 2: input 2 must be 1 (00 01) into
        // both outputs.
        m.set_terms(0, {0xC, 0x1}, {0x80C00000});
        m.work[0] = level;
        m.work[1] = X;
        la_evaluate(&m.la);
        EXPECT_EQ(m.work[2], X) << int(level);
        EXPECT_EQ(m.work[3], X) << int(level);
        m.work[0] = level;
        m.work[1] = L0;
        la_evaluate(&m.la);
        EXPECT_EQ(m.work[2], L0) << int(level);
    }
    Arrays m({2}, {1}, 2, 1, 3);
    m.set_terms(0, {0x1, 0x4}, {0x80800000});   // B, and A
    m.work[0] = L1;
    m.work[1] = X;
    la_evaluate(&m.la);
    EXPECT_EQ(m.work[2], L1);
}

// A cascade of two inverters gives the input back; the outputs of array 1 are the inputs
// of array 2.
TEST(LogicArray, ACascadeFeedsEachArrayTheOutputsOfTheOneBefore) {
    Arrays m({1, 1}, {1, 2}, 1, 1, 3);
    m.set_terms(0, {0x2}, {0x80000000});   // out = /in
    m.set_terms(1, {0x2}, {0x40000000});   // out 2 = /in
    for (uint8_t level : {L0, L1, X}) {
        m.work[0] = level;
        la_evaluate(&m.la);
        const uint8_t* out = la_last_outputs(&m.la);
        EXPECT_EQ(out[0], L0) << int(level);
        EXPECT_EQ(out[1], level) << int(level);
    }
}

class LogicArrayGroup : public ModelBench {
protected:
    Element* mudem(int inputs, int outputs) {
        run_of(1);
        return device("MUDEM", 1, inputs, outputs, "U7");
    }
};

// A group read into a MUDEM: counts, words signed and unsigned, OR words not given read 0,
// words after the last whole term unused, constants of 0 and 1 digits.
TEST_F(LogicArrayGroup, TheBlockIsReadInItsOrder) {
    Element* e = mudem(3, 0);
    read_model_group(e, " 1 5 2 4 2\n 3 36 -4294967279 7 1 2155905024\n 9 101 0111\n 3 2");
    const LogicArray* la = static_cast<Mudem*>(e)->array;
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(la->arrays, 1);
    EXPECT_EQ(la->work_size, 5);
    EXPECT_EQ(la->value_count, 2);
    EXPECT_EQ(la->selector, 9);
    EXPECT_EQ(la->inputs[0], 3);
    EXPECT_EQ(la->outputs[0], 2);
    EXPECT_EQ(la->terms[0], 3);
    EXPECT_EQ(la->term_words[0], 36u);
    EXPECT_EQ(la->term_words[1], 17u);   // -4294967279 modulo 2^32
    EXPECT_EQ(la->term_words[2], 7u);
    EXPECT_EQ(la->term_words[3], 0u);
    EXPECT_EQ(la->or_words[0], 0x80808000u);
    EXPECT_EQ(la->or_words[1], 0u);
    EXPECT_EQ(la->values[0], 5u);
    EXPECT_EQ(la->values[1], 7u);
}

// Counts that do not fit the record are refused with the group refusal, naming group and IC.
TEST_F(LogicArrayGroup, CountsOutsideTheRecordAreRefused) {
    struct Case {
        std::string group;
        int inputs, outputs;
        const char* message;
    };
    const Case cases[] = {
        {" 0 5 0 4 2", 3, 1, "array count: 0 is outside 1..64"},
        {" 1 5 0 2 1 3 1 2 3 0 0 3 1", 3, 1, "term word count of array 1: 3 is outside 0..2"},
        {" 1 5 0 4 1 3 1 2 3 2 0 0 0 3 1", 3, 1, "OR word count of array 1: 2 is outside 0..1"},
        {" 1 4 0 4 1 1 0 1 0 0 3 2", 3, 2, "array 1: 3 inputs and 2 outputs do not fit a work vector of 4"},
        {" 1 9 0 20 1 20" + zeros(20) + " 0 0 3 1", 3, 1,
         "array 1: the OR rows of 20 terms take 5 words, the room is 1"},
        {" 1 5 1 1 1 0 0 0 111111111111111111111111111111111 3 1", 3, 1,
         "constant value 1 has 33 digits, at most 32"},
        {" 1 5 1 1 1 0 0 0 10a 3 1", 3, 1, "constant value 1: \"10A\" is not made of digits"},
        {" 1 5 2 1 1 0 0 0 1 1 3 1", 3, 1, "MUDEM: 2 constant values, the last array has 1 outputs"},
        {" 1 5 0 1 1 0 0 0 3 2", 3, 1, "the IC has 3 inputs and 1 outputs, the model needs 3 and 2"},
        {" 1 5 0 1 1 1 12x", 3, 1, "term word: word expected"},
    };
    for (const Case& c : cases) {
        std::string expected = std::string("TVK626  Bad model group !!!!!\" for: U7. ") + c.message;
        EXPECT_EXIT((stdout_to_stderr(), read_model_group(mudem(c.inputs, c.outputs), c.group)),
                    ::testing::ExitedWithCode(1), ::testing::HasSubstr(expected))
            << c.group;
    }
}

}  // namespace
