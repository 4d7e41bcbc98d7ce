// The same-element terms of a covariance over long paths in which one element comes back
// many times: the sum runs from the oldest transition of the first path to its newest, each
// with the second path's transitions of the same element from its newest on, to the bit.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"

namespace {

using namespace simtest;

class CovarianceTerms : public RunTest {};

// Two chains of 24 records each, both on elements 1 and 2 by turns with deviations that
// all differ (so that another order of the sum rounds otherwise), numbered by turns and
// without a common transition.
TEST_F(CovarianceTerms, LongPathsSumTheirTermsInPathOrder) {
    fresh_run(2, 0);
    Element* e = make_element("INV", 1, 1, 1, true, nullptr, "U1", "INV");
    make_element("INV", 2, 1, 1, true, nullptr, "U2", "INV");
    constexpr int kLength = 24;
    std::vector<TransitionRecord> a(kLength), b(kLength);
    for (int k = 0; k < kLength; ++k) {
        for (auto* chain : {&a, &b}) {
            TransitionRecord& r = (*chain)[static_cast<size_t>(k)];
            r = TransitionRecord{};
            r.source_element = 1 + k % 3 % 2;   // 1, 2, 1, 1, 2, 1, ...
            r.source_pin = 1;
            r.level = 1;
            r.transition_number = chain == &a ? 1 : 2;
            r.record = 10 + 2 * k + (chain == &a ? 0 : 1);
            r.cause_record = k > 0 ? r.record - 2 : 0;
            r.cause = k > 0 ? &(*chain)[static_cast<size_t>(k - 1)] : sim_run().root;
            r.delay_deviation = 0.1f + 0.0137f * static_cast<float>(k) + (chain == &a ? 0.0f : 0.0071f);
            r.variance = 1.0f;
        }
    }
    // Paths from the newest record down; the sum takes path a from its oldest.
    double expected = 0.0;
    for (int i = 0; i < kLength; ++i) {
        const TransitionRecord& x = a[static_cast<size_t>(i)];
        for (int j = kLength - 1; j >= 0; --j) {
            const TransitionRecord& y = b[static_cast<size_t>(j)];
            if (y.source_element != x.source_element) continue;
            double c = static_cast<double>(x.delay_deviation) * y.delay_deviation;
            if (c > SIM_CORRELATION_THRESHOLD) expected += c;
        }
    }
    double got = tim_transition_covariance(e, 1, &a.back(), &b.back());
    EXPECT_EQ(got, 2.0 * expected);
    EXPECT_GT(expected, 1.0);
    // Swapped, the sum runs over the other path first.
    double swapped = 0.0;
    for (int i = 0; i < kLength; ++i) {
        const TransitionRecord& x = b[static_cast<size_t>(i)];
        for (int j = kLength - 1; j >= 0; --j) {
            const TransitionRecord& y = a[static_cast<size_t>(j)];
            if (y.source_element != x.source_element) continue;
            double c = static_cast<double>(x.delay_deviation) * y.delay_deviation;
            if (c > SIM_CORRELATION_THRESHOLD) swapped += c;
        }
    }
    EXPECT_EQ(tim_transition_covariance(e, 1, &b.back(), &a.back()), 2.0 * swapped);
}

}  // namespace
