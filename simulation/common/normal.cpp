// The cumulative normal distribution and its inverse.
#include "simulation/common/normal.h"

#include <cmath>

float prob_normal_cdf(double x) {
    // The argument is rounded to float first, so every later step works on the single-precision
    // value.
    float xs = static_cast<float>(x);
    if (std::isnan(xs)) return 0.5f;
    float z;
    if (xs == 0.0f) {
        z = 0.0f;
    } else {
        float y = std::fabs(xs) / 2.0f;
        // y = |x|/2, so |x| >= 6 sets z to 1 and the result to exactly 1 or 0.
        if (y >= 3.0f) {
            z = 1.0f;
        } else if (y < 1.0f) {
            float w = y * y;
            double wd = w;
            double p = ((((((((0.000124818987 * wd - 0.001075204047) * wd + 0.005198775019) * wd -
                              0.019198292004) * wd + 0.059054035642) * wd - 0.151968751364) * wd +
                           0.319152932694) * wd - 0.531923007300) * wd + 0.797884560593);
            z = static_cast<float>(p * y * 2.0);
        } else {
            double yd = static_cast<double>(y) - 2.0;
            double p = (((((((((((((-0.000045255659 * yd + 0.000152529290) * yd - 0.000019538132) * yd -
                                  0.000676904986) * yd + 0.001390604284) * yd - 0.000794620820) * yd -
                               0.002034254874) * yd + 0.006549791214) * yd - 0.010557625006) * yd +
                            0.011630447319) * yd - 0.009279453341) * yd + 0.005353579108) * yd -
                         0.002141268741) * yd + 0.000535310849) * yd + 0.999936657524;
            z = static_cast<float>(p);
        }
    }
    // z covers both tails of |x|, and the sign folds it: z = 0.6 gives 0.8 for x > 0 and 0.2 for x
    // < 0.
    return xs > 0.0f ? (z + 1.0f) / 2.0f : (1.0f - z) / 2.0f;
}

float prob_normal_quantile(double p) {
    if (std::isnan(p)) p = 0.5;
    if (p < 0.0) p = 0.0;
    if (p > 1.0) p = 1.0;
    const double pf = static_cast<float>(p);
    // For p = 0.5 the guess is 0 and Phi(0) is exactly 0.5, so the first step returns 0.
    float x0 = static_cast<float>((pf - 0.5) * 2.506628275);
    for (int iteration = 1;; ++iteration) {
        float half_square = -x0 * x0 / 2.0f;
        double density = std::exp(static_cast<double>(half_square) - 0.9189385332);
        float x1;
        if (density > 0.0) {
            x1 = static_cast<float>(x0 - (prob_normal_cdf(x0) - pf) / density);
        } else {
            // Far out in a tail the density underflows; the step cannot be taken.
            return x0;
        }
        if (std::fabs(x1 - x0) < 1e-5) return x1;
        // After 20 steps with no step below 1e-5, the midpoint of the last two iterates is
        // returned.
        if (iteration == 20) return (x0 + x1) / 2.0f;
        x0 = x1;
    }
}
