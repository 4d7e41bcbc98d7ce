#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "simulation/common/normal.h"

namespace {

struct PhiCase {
    double x;
    double phi;   // from a table of the standard normal distribution
};

// The approximation is good to the four decimals that the system relies on.
TEST(NormalCdf, MatchesTheReferenceTable) {
    const PhiCase cases[] = {
        {0.25, 0.598706}, {0.5, 0.691462}, {1.0, 0.841345}, {1.5, 0.933193},
        {1.96, 0.975002}, {1.99, 0.976705}, {2.0, 0.977250}, {2.01, 0.977784},
        {2.5, 0.993790}, {3.0, 0.998650}, {4.0, 0.999968}, {-0.5, 0.308538},
        {-1.0, 0.158655}, {-2.0, 0.022750}, {-3.0, 0.001350},
    };
    for (const PhiCase& c : cases) {
        EXPECT_NEAR(prob_normal_cdf(c.x), c.phi, 5e-5) << "x = " << c.x;
    }
}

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

TEST(NormalCdf, NotANumberCarriesNoInformation) {
    EXPECT_EQ(prob_normal_cdf(std::nan("")), 0.5f);
}

struct QuantileCase {
    double p;
    double x;
};

TEST(NormalQuantile, InvertsTheDistribution) {
    const QuantileCase cases[] = {
        {0.90, 1.2816}, {0.95, 1.6449}, {0.98, 2.0537}, {0.99, 2.3263}, {0.10, -1.2816},
    };
    for (const QuantileCase& c : cases) {
        EXPECT_NEAR(prob_normal_quantile(c.p), c.x, 5e-4) << "p = " << c.p;
    }
}

TEST(NormalQuantile, HalfGivesZero) { EXPECT_EQ(prob_normal_quantile(0.5), 0.0f); }

TEST(NormalQuantile, CertaintyStopsWherePhiRoundsToItsLimit) {
    float high = prob_normal_quantile(1.0);
    EXPECT_GT(high, 5.0f);
    EXPECT_LT(high, 6.0f);
    EXPECT_EQ(prob_normal_cdf(high), 1.0f);
    float low = prob_normal_quantile(0.0);
    EXPECT_NEAR(low, -5.9, 0.1);
    EXPECT_EQ(prob_normal_cdf(low), 0.0f);
}

TEST(NormalQuantile, ProbabilitiesOutsideTheRangeTakeTheNearerEnd) {
    EXPECT_EQ(prob_normal_quantile(1.5), prob_normal_quantile(1.0));
    EXPECT_EQ(prob_normal_quantile(-0.2), prob_normal_quantile(0.0));
    EXPECT_EQ(prob_normal_quantile(std::nan("")), 0.0f);
}

}  // namespace
