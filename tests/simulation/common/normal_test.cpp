// The normal distribution and its quantile against tabulated values.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "simulation/common/normal.h"

namespace {

struct PhiCase {
    double x;
    double phi;   // the standard normal distribution to ten decimals
};

// The approximation in single precision stays within 1e-7 of the distribution on both
// branches of the polynomial (|x| below and above 2); a mistyped coefficient shows here.
TEST(NormalCdf, MatchesTheReferenceTable) {
    const PhiCase cases[] = {
        {0.1, 0.5398278373},   {0.25, 0.5987063257},  {0.5, 0.6914624613},   {0.75, 0.7733726476},
        {1.0, 0.8413447461},   {1.5, 0.9331927987},   {1.96, 0.9750021049},  {1.99, 0.9767045322},
        {2.0, 0.9772498681},   {2.01, 0.9777844056},  {2.054, 0.9800121541}, {2.5, 0.9937903347},
        {3.0, 0.9986501020},   {3.5, 0.9997673709},   {4.0, 0.9999683288},   {5.0, 0.9999997133},
        {-0.5, 0.3085375387},  {-1.0, 0.1586552539},  {-1.99, 0.0232954678}, {-2.0, 0.0227501319},
        {-3.0, 0.0013498980},  {-4.0, 0.0000316712},
    };
    for (const PhiCase& c : cases) {
        // The 1e-7 tolerance is about the size of a float's spacing just below 1, which is near
        // 6e-8.
        EXPECT_NEAR(prob_normal_cdf(c.x), c.phi, 1e-7) << "x = " << c.x;
    }
    // The values the users read: about 0.8413, 0.9772 and 0.9987.
    EXPECT_NEAR(prob_normal_cdf(1.0), 0.8413, 5e-5);
    EXPECT_NEAR(prob_normal_cdf(2.0), 0.9772, 5e-5);
    EXPECT_NEAR(prob_normal_cdf(3.0), 0.9987, 5e-5);
}

// These results are compared exactly with float constants: exactly one half at zero of either
// sign, and exactly 0 or 1 from six outward, infinities included.
TEST(NormalCdf, ExactValuesAtTheCentreAndBeyondSix) {
    EXPECT_EQ(prob_normal_cdf(0.0), 0.5f);
    EXPECT_EQ(prob_normal_cdf(-0.0), 0.5f);
    EXPECT_EQ(prob_normal_cdf(6.0), 1.0f);
    EXPECT_EQ(prob_normal_cdf(25.0), 1.0f);
    EXPECT_EQ(prob_normal_cdf(-6.0), 0.0f);
    EXPECT_EQ(prob_normal_cdf(-1e30), 0.0f);
    EXPECT_EQ(prob_normal_cdf(std::numeric_limits<double>::infinity()), 1.0f);
    EXPECT_EQ(prob_normal_cdf(-std::numeric_limits<double>::infinity()), 0.0f);
}

// x runs from -7 to 7 in steps of 0.01, through both polynomial branches and the saturated tails.
// Each value must not fall below the one before it, and the values at x and -x must sum to 1
// within 1.2e-7.
TEST(NormalCdf, IsSymmetricAndRising) {
    float last = 0.0f;
    for (int i = -700; i <= 700; ++i) {
        double x = i / 100.0;
        float p = prob_normal_cdf(x);
        EXPECT_GE(p, last) << "x = " << x;
        EXPECT_NEAR(p + prob_normal_cdf(-x), 1.0, 1.2e-7) << "x = " << x;
        last = p;
    }
}

// NaN yields the centre value 0.5 instead of propagating.
TEST(NormalCdf, NotANumberCarriesNoInformation) {
    EXPECT_EQ(prob_normal_cdf(std::nan("")), 0.5f);
}

struct QuantileCase {
    double p;
    double x;
};

// The expected quantiles are tabulated to four decimals, so the tolerance is 5e-4.
TEST(NormalQuantile, InvertsTheDistribution) {
    const QuantileCase cases[] = {
        {0.90, 1.2816}, {0.95, 1.6449}, {0.98, 2.0537}, {0.99, 2.3263}, {0.10, -1.2816},
    };
    for (const QuantileCase& c : cases) {
        EXPECT_NEAR(prob_normal_quantile(c.p), c.x, 5e-4) << "p = " << c.p;
    }
}

TEST(NormalQuantile, HalfGivesZero) { EXPECT_EQ(prob_normal_quantile(0.5), 0.0f); }

// At p = 1 the quantile is finite, between 5 and 6, where prob_normal_cdf already returns exactly
// 1. The low end, near -5.9, likewise maps back to exactly 0.
TEST(NormalQuantile, CertaintyStopsWherePhiRoundsToItsLimit) {
    float high = prob_normal_quantile(1.0);
    EXPECT_GT(high, 5.0f);
    EXPECT_LT(high, 6.0f);
    EXPECT_EQ(prob_normal_cdf(high), 1.0f);
    float low = prob_normal_quantile(0.0);
    EXPECT_NEAR(low, -5.9, 0.1);
    EXPECT_EQ(prob_normal_cdf(low), 0.0f);
}

// Probabilities outside the range clamp to the nearer end, and NaN gives 0, the same as p = 0.5.
TEST(NormalQuantile, ProbabilitiesOutsideTheRangeTakeTheNearerEnd) {
    EXPECT_EQ(prob_normal_quantile(1.5), prob_normal_quantile(1.0));
    EXPECT_EQ(prob_normal_quantile(-0.2), prob_normal_quantile(0.0));
    EXPECT_EQ(prob_normal_quantile(std::nan("")), 0.0f);
}

}  // namespace
