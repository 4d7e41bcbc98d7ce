// The covariance of two transitions whose cause chains meet in memory: twice the variance
// of their latest common transition plus the terms of the same elements on the two paths
// down to it, summed from the oldest transition of the first path to its newest, each with
// the second path's from its newest on, to the bit, whether the paths are short or long.
// And where the sum of a walk is kept: for two different elements' transitions by slot only
// while lines of gates are walked, else as the last such pair.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace simtest;

class CovarianceWalk : public RunTest {};

// Two chains above one common transition, built by hand. Path a's and path b's records
// (newest first, by element) are numbered by turns from the common one up, so that a walk
// passes them in the order of their numbers; every deviation differs, so that a sum in
// another order rounds otherwise.
struct Chains {
    std::deque<TransitionRecord> records;   // stable places
    TransitionRecord* common = nullptr;
    TransitionRecord* a = nullptr;          // newest of each chain (the common one when empty)
    TransitionRecord* b = nullptr;
    std::vector<TransitionRecord*> path_a;  // newest first
    std::vector<TransitionRecord*> path_b;

    TransitionRecord* add(int32_t element, int32_t number, TransitionRecord* cause, float deviation) {
        records.emplace_back();
        TransitionRecord* r = &records.back();
        r->source_element = element;
        r->source_pin = 1;
        r->level = 1;
        r->transition_number = 1;
        r->record = number;
        r->cause = cause;
        r->cause_record = cause == sim_run().root ? 0 : cause->record;
        r->delay_deviation = deviation;
        r->variance = 2.0f + deviation;
        return r;
    }

    Chains(const std::vector<int32_t>& elements_a, const std::vector<int32_t>& elements_b, bool newest_a_unwritten,
           uint8_t exact) {
        common = add(9, 1, sim_run().root, 0.31f);
        common->variance = 3.75f;
        TransitionRecord* top_a = common;
        TransitionRecord* top_b = common;
        size_t na = elements_a.size();
        size_t nb = elements_b.size();
        int32_t number = 2;
        // Deviations of different sizes and many bits each (a fixed sequence), so that a
        // sum taken in another order rounds otherwise.
        uint32_t seed = 12345u;
        auto next_deviation = [&seed] {
            seed = seed * 1103515245u + 12345u;
            float mantissa = 1.0f + static_cast<float>((seed >> 4) & 0x7FFFFFu) / 8388608.0f;
            return std::ldexp(mantissa, static_cast<int>((seed >> 27) & 15u) - 8);   // 1/256 .. 256
        };
        // Oldest first, by turns while both have records left.
        for (size_t k = 0; k < na || k < nb; ++k) {
            if (k < na) {
                top_a = add(elements_a[na - 1 - k], number++, top_a, next_deviation());
                path_a.insert(path_a.begin(), top_a);
            }
            if (k < nb) {
                top_b = add(elements_b[nb - 1 - k], number++, top_b, next_deviation());
                path_b.insert(path_b.begin(), top_b);
            }
        }
        if (newest_a_unwritten && na > 0) top_a->record = 0;
        for (TransitionRecord& r : records) r.file_exact = exact;
        a = top_a;
        b = top_b;
    }

    // What the walk must give: the terms summed in the order described above, then added
    // to the common transition's variance.
    double expected() const {
        double terms = 0.0;
        for (auto x = path_a.rbegin(); x != path_a.rend(); ++x) {
            for (const TransitionRecord* y : path_b) {
                if (y->source_element != (*x)->source_element) continue;
                double c = static_cast<double>((*x)->delay_deviation) * y->delay_deviation;
                if (c > SIM_CORRELATION_THRESHOLD) terms += c;
            }
        }
        double sum = 0.0;
        sum += common->variance;
        sum += terms;
        return 2.0 * sum;
    }
};

std::vector<int32_t> by_turns(size_t length, int32_t elements) {
    std::vector<int32_t> v;
    for (size_t k = 0; k < length; ++k) v.push_back(1 + static_cast<int32_t>(k * 7 % 5) % elements);
    return v;
}

TEST_F(CovarianceWalk, ChainsMeetingInMemoryGiveTheCommonVarianceAndTheTermsInPathOrder) {
    struct Case {
        const char* name;
        std::vector<int32_t> a;
        std::vector<int32_t> b;
        bool newest_a_unwritten;
        bool terms;   // the paths share an element
    };
    const std::vector<Case> cases = {
        {"short paths sharing two elements", {1, 2, 1}, {2, 1, 1, 2}, false, true},
        {"one element on both paths, several times", {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, false, true},
        {"newest of a not yet written", {2, 1, 2}, {1, 2, 2, 1, 2}, true, true},
        {"paths of different elements", {1, 2}, {3, 4, 5}, false, false},
        {"a is the common transition", {}, {1, 2, 1}, false, false},
        {"more pairs than are paired directly", by_turns(20, 3), by_turns(20, 3), false, true},
        {"a path longer than a short walk keeps", by_turns(40, 2), by_turns(2, 2), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run(10, 0);
        Element* e = make_element("INV", 1, 1, 1, true, nullptr, "U1", "INV");
        for (int32_t n = 2; n <= 9; ++n) make_element("INV", n, 1, 1, true, nullptr, "U", "INV");
        // Not exact as written: no sum is kept, so each ask walks.
        Chains chains(c.a, c.b, c.newest_a_unwritten, 0);
        double expected = chains.expected();
        if (c.terms) {
            EXPECT_GT(expected, 2.0 * chains.common->variance + 0.01);
        } else {
            EXPECT_EQ(expected, 2.0 * chains.common->variance);
        }
        EXPECT_EQ(tim_transition_covariance(e, 1, chains.a, chains.b), expected);
        EXPECT_FALSE(tim_shared_output());
        sim_reset_for_tests();
    }
}

// The common transition's element is the one asked about: its output is shared.
TEST_F(CovarianceWalk, ACommonTransitionOfTheElementAskedAboutIsItsSharedOutput) {
    fresh_run(10, 0);
    Element* u9 = nullptr;
    for (int32_t n = 1; n <= 9; ++n) {
        Element* made = make_element("INV", n, 1, 1, true, nullptr, "U", "INV");
        if (n == 9) u9 = made;
    }
    Chains chains({1, 2}, {2, 3}, false, 0);
    EXPECT_EQ(tim_transition_covariance(u9, 1, chains.a, chains.b), chains.expected());
    EXPECT_TRUE(tim_shared_output());
}

TEST_F(CovarianceWalk, TheSumOfTwoDifferentElementsIsKeptBySlotOnlyWhileLinesAreWalked) {
    fresh_run(10, 0);
    Element* e = make_element("INV", 1, 1, 1, true, nullptr, "U1", "INV");
    for (int32_t n = 2; n <= 9; ++n) make_element("INV", n, 1, 1, true, nullptr, "U", "INV");
    // Every record reads back exact: the walk's sum may be kept.
    Chains chains({1, 2, 3}, {4, 2, 5}, false, 1);
    double expected = chains.expected();
    EXPECT_EQ(tim_transition_covariance(e, 1, chains.a, chains.b), expected);
    EXPECT_EQ(chains.b->has_kept_sum, 0) << "a pair of different elements written into the table of sums";

    // Asked again at once, the pair is answered from the sum of its walk, not walked: the
    // deviations of U2 on both paths changed since (which a walk would sum) leave the answer.
    ASSERT_EQ(chains.path_a[1]->source_element, 2);
    ASSERT_EQ(chains.path_b[1]->source_element, 2);
    chains.path_a[1]->delay_deviation *= 2.0f;
    chains.path_b[1]->delay_deviation *= 2.0f;
    ASSERT_NE(chains.expected(), expected);
    EXPECT_EQ(tim_transition_covariance(e, 1, chains.a, chains.b), expected);
    // The same later transition with another partner is walked: with the common transition
    // itself there are no terms, only its variance.
    EXPECT_EQ(tim_transition_covariance(e, 1, chains.common, chains.b), 2.0 * chains.common->variance);
    // Another pair is walked.
    Chains other({3, 6}, {6, 7}, false, 1);
    EXPECT_EQ(tim_transition_covariance(e, 1, other.a, other.b), other.expected());
    EXPECT_EQ(other.b->has_kept_sum, 0);
    // A later transition made in the same place (a new record number) with the same partner
    // is walked too: the U6 deviations changed since give another sum.
    ASSERT_EQ(other.path_a[1]->source_element, 6);
    ASSERT_EQ(other.path_b[0]->source_element, 6);
    double other_expected = other.expected();
    other.path_a[1]->delay_deviation *= 2.0f;
    other.path_b[0]->delay_deviation *= 2.0f;
    ASSERT_NE(other.expected(), other_expected);
    other.b->record = 99;
    EXPECT_EQ(tim_transition_covariance(e, 1, other.a, other.b), other.expected());

    // Once lines are walked, the sum is kept by slot for the walks that step down to it.
    tim_expect_line_walks();
    Chains kept({1, 8}, {8, 2}, false, 1);
    double kept_expected = kept.expected();
    EXPECT_EQ(tim_transition_covariance(e, 1, kept.a, kept.b), kept_expected);
    ASSERT_EQ(kept.b->has_kept_sum, 1);
    EXPECT_EQ(tim_kept_sum(kept.b).owner, kept.b->record);
    EXPECT_EQ(tim_kept_sum(kept.b).partner, kept.a->record);
    EXPECT_EQ(2.0 * (tim_kept_sum(kept.b).common_variance + tim_kept_sum(kept.b).terms), kept_expected);
}

// A walk whose common transition does not read back from the file as it is in memory keeps
// no sum, even while lines are walked: asked again, the pair is walked again.
TEST_F(CovarianceWalk, AWalkWhoseCommonTransitionIsNotExactKeepsNoSum) {
    fresh_run(10, 0);
    Element* e = make_element("INV", 1, 1, 1, true, nullptr, "U1", "INV");
    for (int32_t n = 2; n <= 9; ++n) make_element("INV", n, 1, 1, true, nullptr, "U", "INV");
    for (bool lines : {false, true}) {
        SCOPED_TRACE(lines ? "lines walked" : "no lines walked");
        if (lines) tim_expect_line_walks();
        Chains chains({1, 2, 3}, {4, 2, 5}, false, 1);
        chains.common->file_exact = 0;
        EXPECT_EQ(tim_transition_covariance(e, 1, chains.a, chains.b), chains.expected());
        EXPECT_EQ(chains.b->has_kept_sum, 0);
        chains.path_a[1]->delay_deviation *= 2.0f;
        chains.path_b[1]->delay_deviation *= 2.0f;
        EXPECT_EQ(tim_transition_covariance(e, 1, chains.a, chains.b), chains.expected());
    }
}

// Two transitions of one element (in a loop, so that no walk steps down to their causes)
// have their sum kept by slot whether or not lines are walked.
TEST_F(CovarianceWalk, TheSumOfOneElementsTwoTransitionsIsKeptBySlot) {
    fresh_run(10, 0);
    Element* e = make_element("INV", 1, 1, 1, true, nullptr, "U1", "INV");
    for (int32_t n = 2; n <= 9; ++n) make_element("INV", n, 1, 1, true, nullptr, "U", "INV");
    Chains chains({3, 1, 2}, {3, 2}, false, 1);
    ASSERT_FALSE(sim_element(3)->loop_free);
    double expected = chains.expected();
    EXPECT_EQ(tim_transition_covariance(e, 1, chains.a, chains.b), expected);
    ASSERT_EQ(chains.b->has_kept_sum, 1);
    EXPECT_EQ(tim_kept_sum(chains.b).partner, chains.a->record);
    EXPECT_EQ(2.0 * (tim_kept_sum(chains.b).common_variance + tim_kept_sum(chains.b).terms), expected);
}

}  // namespace
