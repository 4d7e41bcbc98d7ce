// The cumulative normal distribution and its inverse, shared by the simulation control,
// the simulator and the result analysis, so that every program decides with the same
// numbers.
#pragma once

// Phi(x), the cumulative standard normal distribution, in single precision: the
// polynomial approximation of ACM Algorithm 209 with single-precision intermediates.
// Phi(0) = 0.5 exactly; x >= 6 gives exactly 1, x <= -6 exactly 0. A NaN argument
// carries no information and gives 0.5, so no NaN leaves this function.
float prob_normal_cdf(double x);

// The x with Phi(x) = p, by Newton iteration on prob_normal_cdf (single precision, at
// most 20 steps). p = 0.5 gives 0; p = 1 stops where Phi rounds to 1 (between 5 and 6),
// p = 0 near -5.9. A p outside [0, 1] is taken as the nearer end, NaN as 0.5.
float prob_normal_quantile(double p);
